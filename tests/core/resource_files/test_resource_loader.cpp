/*
 * Tests ResourceLoader through a scripted test format whose load_function each test replaces and
 * whose loads counter counts the runs. The tests cover cache modes, failure codes, load cycles on
 * one thread and across worker pool tasks, concurrent and ignoring loads of one path, and threaded
 * requests with their progress. They also cover changed-signal connections made off the main
 * thread, resource overrides for an outer load, value-text hooks, directory listing, identifiers,
 * and custom loaders from scripts. Several tests hold a load function on TestGate pairs, so that
 * another caller can act while that load is running.
 */
#include "method_table_script.h"
#include "resource_loader_fixtures.h"

#include "core/io/resource_uid.h"

#include "core/object/worker_thread_pool.h"
#include "core/variant/variant_parser.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using CacheMode = ResourceFormatLoader::CacheMode;

// Returns -1 for a null reference or anything that is not a LoaderTestResource. It also takes a
// parsed Variant, as the hooks test shows.
int64_t value_of(const Ref<Resource> &p_res) {
    const Ref<LoaderTestResource> res = p_res;
    return res.is_valid() ? res->get_value() : -1;
}

// Threaded requests and threaded cycles run on this pool, so those tests start it first with four
// threads.
void start_worker_pool() {
    WorkerThreadPool::get_singleton()->init(4);
}

TEST_F(ResourceLoaderTest, ResourceLoaderLoad_CacheModesDecideWhichInstanceIsReturned) {
    ScopedFormatLoader format({"tst"});

    // Nothing cached: loaded and entered into the cache.
    Error error = FAILED;
    const Ref<Resource> first = ResourceLoader::load("res://a.tst", "", CacheMode::CACHE_MODE_REUSE, &error);
    ASSERT_TRUE(first.is_valid());
    EXPECT_EQ(error, OK);
    // A successful load enters the instance in the cache under its local path.
    EXPECT_EQ(ResourceCache::get_ref("res://a.tst"), first);
    EXPECT_EQ(first->get_path(), "res://a.tst");

    // Reused without asking the loader.
    EXPECT_EQ(ResourceLoader::load("res://a.tst"), first);
    // The second REUSE load is served from the cache, so the loader has run only once.
    EXPECT_EQ(format.format->loads, 1);

    // Ignoring: a new instance each time that knows its path; the cache keeps the old one.
    const Ref<Resource> ignored = ResourceLoader::load("res://a.tst", "", CacheMode::CACHE_MODE_IGNORE);
    const Ref<Resource> ignored_again = ResourceLoader::load("res://a.tst", "", CacheMode::CACHE_MODE_IGNORE_DEEP);
    EXPECT_NE(ignored, first);
    EXPECT_NE(ignored, ignored_again);
    EXPECT_EQ(ignored->get_path(), "res://a.tst");
    EXPECT_EQ(ResourceCache::get_ref("res://a.tst"), first);
    // The count is 3: one REUSE run plus one run each for the two ignoring modes.
    EXPECT_EQ(format.format->loads, 3);

    // Replacing: the cached instance stays and takes the new contents.
    const Ref<Resource> replaced = ResourceLoader::load("res://a.tst", "", CacheMode::CACHE_MODE_REPLACE);
    // REPLACE gives back the cached instance, refilled, so first now reports the value 4 from the
    // fourth run.
    EXPECT_EQ(replaced, first);
    EXPECT_EQ(value_of(first), 4);
    EXPECT_EQ(format.format->loads, 4);

    // A relative path is made local first.
    EXPECT_EQ(ResourceLoader::load("dir/../a.tst"), first);
    EXPECT_EQ(format.format->loads, 4);
}

TEST_F(ResourceLoaderTest, ResourceLoaderLoad_FailuresGiveTheLoadersCodeOrWhatTheCacheHolds) {
    ScopedFormatLoader format({"tst"});
    format.format->load_function = [](const String &, Error *r_error, float *) {
        *r_error = ERR_FILE_CORRUPT;
        return Ref<Resource>();
    };
    ErrorCapture capture;
    Error error = OK;
    EXPECT_TRUE(ResourceLoader::load("res://broken.tst", "", CacheMode::CACHE_MODE_REUSE, &error).is_null());
    EXPECT_EQ(error, ERR_FILE_CORRUPT);

    // A failed reload of a cached path still answers with the cached instance.
    Ref<LoaderTestResource> cached;
    cached.instantiate();
    cached->set_path("res://kept.tst");
    // Setting the path puts this instance in the cache, so the failed REPLACE load still returns
    // it, together with the loader's error.
    EXPECT_EQ(ResourceLoader::load("res://kept.tst", "", CacheMode::CACHE_MODE_REPLACE, &error), cached);
    EXPECT_EQ(error, ERR_FILE_CORRUPT);

    // An identifier nobody registered has no local path.
    EXPECT_TRUE(ResourceLoader::load("uid://unknown", "", CacheMode::CACHE_MODE_REUSE, &error).is_null());
    EXPECT_EQ(error, FAILED);
    EXPECT_TRUE(capture.has_error("Condition \"local_path.is_empty()\" is true. Returning: Ref<LoadToken>()"));
}

// A resource whose file refers back to itself through another one.
void install_cycle(LoaderTestFormat &p_format, Error *r_inner_error, bool *r_b_got_a = nullptr) {
    // a loads b and b loads a. Each run records any error from its inner load and produces the
    // value 1 only if its dependency arrived.
    p_format.load_function = [r_inner_error, r_b_got_a](const String &p_path, Error *, float *) {
        const String next = p_path == "res://a.tst" ? "res://b.tst" : "res://a.tst";
        Error inner = OK;
        const Ref<Resource> dependency = ResourceLoader::load(next, "", CacheMode::CACHE_MODE_REUSE, &inner);
        if (inner != OK) {
            *r_inner_error = inner;
        }
        if (r_b_got_a && p_path == "res://b.tst") {
            *r_b_got_a = dependency.is_valid();
        }
        return make_test_resource(dependency.is_valid() ? 1 : 0);
    };
}

// The load of a runs b, whose load of a, still in progress on the same thread, fails with
// ERR_BUSY. b therefore gets null (value 0), and a gets a valid b (value 1).
TEST_F(ResourceLoaderTest, ResourceLoaderLoad_CycleOnOneThreadEndsWithBusy) {
    ScopedFormatLoader format({"tst"});
    Error inner_error = OK;
    bool b_got_a = true;
    install_cycle(*format.format.ptr(), &inner_error, &b_got_a);

    Error error = FAILED;
    const Ref<Resource> a = ResourceLoader::load("res://a.tst", "", CacheMode::CACHE_MODE_REUSE, &error);
    ASSERT_TRUE(a.is_valid());
    EXPECT_EQ(error, OK);
    EXPECT_EQ(inner_error, ERR_BUSY); // b's reference back to a.
    EXPECT_FALSE(b_got_a);
    EXPECT_EQ(value_of(a), 1);
    // After the outer load returns, no load is left open on this thread.
    EXPECT_FALSE(ResourceLoader::is_within_load());
}

// The cycle is still detected when the first load runs as a pool task, and the path ends with a
// single cached instance.
TEST_F(ResourceLoaderTest, ResourceLoaderLoad_CycleAcrossPoolTasksClosesOnOneThread) {
    start_worker_pool();
    ScopedFormatLoader format({"tst"});
    Error inner_error = OK;
    install_cycle(*format.format.ptr(), &inner_error);

    ASSERT_EQ(ResourceLoader::load_threaded_request("res://a.tst"), OK);
    Error error = FAILED;
    const Ref<Resource> a = ResourceLoader::load_threaded_get("res://a.tst", &error);
    ASSERT_TRUE(a.is_valid());
    EXPECT_EQ(error, OK);
    EXPECT_EQ(inner_error, ERR_BUSY);
    EXPECT_EQ(ResourceCache::get_ref("res://a.tst"), a); // One instance for the path.
}

TEST_F(ResourceLoaderTest, ResourceLoaderLoad_ConcurrentRequestsOfOnePathShareOneRun) {
    ScopedFormatLoader format({"tst"});
    TestGate started;
    TestGate finish;
    // started tells the test that the first run is inside the loader, and finish holds it there
    // until the second caller has arrived.
    format.format->load_function = [&](const String &, Error *, float *) {
        started.release();
        finish.wait();
        return make_test_resource();
    };

    Ref<Resource> from_first;
    Ref<Resource> from_second;
    std::thread first([&] { from_first = ResourceLoader::load("res://slow.tst"); });
    started.wait();
    std::thread second([&] { from_second = ResourceLoader::load("res://slow.tst"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // Lets the second join the running task.
    finish.release();
    first.join();
    second.join();
    EXPECT_TRUE(from_first.is_valid());
    EXPECT_EQ(from_first, from_second);
    // One run means the second caller waited for the first caller's task instead of loading again.
    EXPECT_EQ(format.format->loads, 1);
}

TEST_F(ResourceLoaderTest, ResourceLoaderLoad_IgnoringLoadsOfARunningPathLoadAgain) {
    ScopedFormatLoader format({"tst"});
    TestGate started;
    TestGate finish;
    // The loader counts each run before calling this function, and the function adds one more, so
    // each run adds 2. The first run sees n == 2 and blocks; the second run sees n == 4 and
    // returns while the first is still blocked.
    format.format->load_function = [&](const String &, Error *, float *) {
        const int64_t n = ++format.format->loads;
        if (n == 2) {
            started.release();
            finish.wait();
        }
        return make_test_resource(n);
    };

    Ref<Resource> running;
    std::thread loader_thread(
        [&] { running = ResourceLoader::load("res://twice.tst", "", CacheMode::CACHE_MODE_IGNORE); });
    started.wait();
    const Ref<Resource> second = ResourceLoader::load("res://twice.tst", "", CacheMode::CACHE_MODE_IGNORE);
    finish.release();
    loader_thread.join();
    ASSERT_TRUE(running.is_valid());
    ASSERT_TRUE(second.is_valid());
    // IGNORE does not join the running load, so the two calls return different instances.
    EXPECT_NE(running, second);
    EXPECT_EQ(format.format->loads, 4); // Two counted by the loader, two by the function.
}

TEST_F(ResourceLoaderTest, ResourceLoaderThreaded_RequestsAreCountedUntilCollected) {
    start_worker_pool();
    ScopedFormatLoader format({"tst"});

    // A path that was never requested reports the invalid-resource status.
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://never.tst"),
              ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    ASSERT_EQ(ResourceLoader::load_threaded_request("res://t.tst"), OK);
    // Two requests for one path need two collections before the request is gone.
    ASSERT_EQ(ResourceLoader::load_threaded_request("res://t.tst"), OK);

    Error error = FAILED;
    const Ref<Resource> first = ResourceLoader::load_threaded_get("res://t.tst", &error);
    EXPECT_TRUE(first.is_valid());
    EXPECT_EQ(error, OK);
    float progress = 0.0f;
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://t.tst", &progress), ResourceLoader::THREAD_LOAD_LOADED);
    EXPECT_EQ(progress, 1.0f);

    EXPECT_EQ(ResourceLoader::load_threaded_get("res://t.tst"), first);
    // After the second collection, the request is forgotten, and a third collection gives null
    // with ERR_INVALID_PARAMETER.
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://t.tst"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    EXPECT_TRUE(ResourceLoader::load_threaded_get("res://t.tst", &error).is_null());
    EXPECT_EQ(error, ERR_INVALID_PARAMETER);
    EXPECT_EQ(format.format->loads, 1);

    // A cached path is loaded at once.
    ASSERT_EQ(ResourceLoader::load_threaded_request("res://t.tst"), OK);
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://t.tst", &progress), ResourceLoader::THREAD_LOAD_LOADED);
    EXPECT_EQ(progress, 1.0f);
    EXPECT_EQ(ResourceLoader::load_threaded_get("res://t.tst"), first);
    EXPECT_EQ(format.format->loads, 1);
}

TEST_F(ResourceLoaderTest, ResourceLoaderThreaded_FailedLoadsAreCollectedAsNullWithTheCode) {
    start_worker_pool();
    ScopedFormatLoader format({"tst"});
    format.format->load_function = [](const String &, Error *r_error, float *) {
        *r_error = ERR_FILE_CORRUPT;
        return Ref<Resource>();
    };
    ErrorCapture capture;
    ASSERT_EQ(ResourceLoader::load_threaded_request("res://bad.tst"), OK);
    Error error = OK;
    EXPECT_TRUE(ResourceLoader::load_threaded_get("res://bad.tst", &error).is_null());
    EXPECT_EQ(error, ERR_FILE_CORRUPT);

    // A missing file: no loader knows the extension.
    ASSERT_EQ(ResourceLoader::load_threaded_request("res://missing.nope"), OK);
    EXPECT_TRUE(ResourceLoader::load_threaded_get("res://missing.nope", &error).is_null());
    EXPECT_EQ(error, ERR_FILE_UNRECOGNIZED);
}

TEST_F(ResourceLoaderTest, ResourceLoaderThreaded_ProgressCountsDependenciesAndNeverGoesBack) {
    start_worker_pool();
    ScopedFormatLoader format({"tst"});
    TestGate first_child_done;
    TestGate start_second_child;
    TestGate second_child_started;
    TestGate finish_second_child;
    format.format->load_function = [&](const String &p_path, Error *, float *r_progress) {
        // The parent reports 0.2, then loads one.tst to completion on the current thread, then
        // waits before starting two.tst.
        if (p_path == "res://parent.tst") {
            *r_progress = 0.2f;
            const Ref<ResourceLoader::LoadToken> one = ResourceLoader::_load_start(
                "res://one.tst", "", ResourceLoader::LOAD_THREAD_CURRENT, CacheMode::CACHE_MODE_REUSE);
            first_child_done.release();
            start_second_child.wait();
            const Ref<ResourceLoader::LoadToken> two = ResourceLoader::_load_start(
                "res://two.tst", "", ResourceLoader::LOAD_THREAD_CURRENT, CacheMode::CACHE_MODE_REUSE);
        } else if (p_path == "res://two.tst") {
            *r_progress = 0.5f;
            second_child_started.release();
            finish_second_child.wait();
        }
        return make_test_resource();
    };

    ASSERT_EQ(ResourceLoader::load_threaded_request("res://parent.tst"), OK);
    first_child_done.wait();
    float progress = 0.0f;
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://parent.tst", &progress),
              ResourceLoader::THREAD_LOAD_IN_PROGRESS);
    // The parent's value weighs the average of its dependencies and its own progress by half each:
    // 1.0 × 0.5 + 0.2 × 0.5 = 0.6.
    EXPECT_FLOAT_EQ(progress, 1.0f * 0.5f + 0.2f * 0.5f);

    // A new dependency at half its work lowers the computed value to 0.475;
    // the reported one stays.
    start_second_child.release();
    second_child_started.wait();
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://parent.tst", &progress),
              ResourceLoader::THREAD_LOAD_IN_PROGRESS);
    // The computed value is now (1.0 + 0.5) / 2 × 0.5 + 0.2 × 0.5 = 0.475, which is below 0.6, so
    // the reported progress stays at 0.6.
    EXPECT_FLOAT_EQ(progress, 0.6f);

    finish_second_child.release();
    EXPECT_TRUE(ResourceLoader::load_threaded_get("res://parent.tst").is_valid());
}

TEST_F(ResourceLoaderTest, ResourceLoaderThreaded_ShutdownForgetsPendingRequests) {
    start_worker_pool();
    ScopedFormatLoader format({"tst"});
    ASSERT_EQ(ResourceLoader::load_threaded_request("res://pending.tst"), OK);
    // The test waits until the task has left the in-progress status, so clearing does not race a
    // running load.
    while (ResourceLoader::load_threaded_get_status("res://pending.tst") == ResourceLoader::THREAD_LOAD_IN_PROGRESS) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Clearing drops the uncollected request, so its status becomes invalid and no cleaning
    // remains in progress.
    ResourceLoader::clear_thread_load_tasks();
    EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://pending.tst"),
              ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    EXPECT_FALSE(ResourceLoader::is_cleaning_tasks());
    // The path loads afresh.
    EXPECT_TRUE(ResourceLoader::load("res://pending.tst", "", CacheMode::CACHE_MODE_IGNORE).is_valid());
}

TEST_F(ResourceLoaderTest, ResourceLoaderConnections_ChangedConnectionsMadeOffTheMainThreadAreHandedOver) {
    start_worker_pool();
    ScopedFormatLoader format({"tst"});
    Ref<LoaderTestResource> source;
    source.instantiate();
    Ref<LoaderTestResource> listener;
    listener.instantiate();
    Ref<LoaderTestResource> dropped_listener;
    dropped_listener.instantiate();
    int hits_during_load = -1;

    // This runs on a pool thread, so the connections it makes are collected during the load
    // instead of being made at once.
    format.format->load_function = [&](const String &, Error *, float *) {
        const Callable hit(listener.ptr(), "hit");
        source->connect_changed(hit);
        // Connecting the same callable twice leaves one connection, and a connect followed by a
        // disconnect leaves none.
        source->connect_changed(hit); // Kept once.
        source->connect_changed(Callable(dropped_listener.ptr(), "hit"));
        source->disconnect_changed(Callable(dropped_listener.ptr(), "hit"));
        source->emit_changed(); // Reaches the collected callables directly.
        hits_during_load = listener->hits;
        return make_test_resource();
    };

    ASSERT_EQ(ResourceLoader::load_threaded_request("res://connects.tst"), OK);
    ASSERT_TRUE(ResourceLoader::load_threaded_get("res://connects.tst").is_valid());
    // The emit during the load reached listener once, through the collected callables.
    EXPECT_EQ(hits_during_load, 1);
    EXPECT_FALSE(source->is_connected("changed", Callable(dropped_listener.ptr(), "hit")));
    // After collection, only listener's connection exists on source, so the next emit gives it a
    // second hit and dropped_listener none.
    ASSERT_TRUE(source->is_connected("changed", Callable(listener.ptr(), "hit")));
    source->emit_changed();
    EXPECT_EQ(listener->hits, 2);
    EXPECT_EQ(dropped_listener->hits, 0);
}

TEST_F(ResourceLoaderTest, ResourceLoaderConnections_AnotherThreadWaitsUntilTheMainThreadConnected) {
    start_worker_pool();
    ScopedFormatLoader format({"tst"});
    Ref<LoaderTestResource> source;
    source.instantiate();
    Ref<LoaderTestResource> listener;
    listener.instantiate();
    format.format->load_function = [&](const String &, Error *, float *) {
        source->connect_changed(Callable(listener.ptr(), "hit"));
        return make_test_resource();
    };

    ASSERT_EQ(ResourceLoader::load_threaded_request("res://handed.tst"), OK);
    std::atomic<bool> collected{false};
    bool connected_when_collected = false;
    // The collector's load_threaded_get cannot return until the main thread has made the collected
    // connections, so the source must already be connected when it checks.
    std::thread collector([&] {
        ResourceLoader::load_threaded_get("res://handed.tst");
        connected_when_collected = source->is_connected("changed", Callable(listener.ptr(), "hit"));
        collected = true;
    });
    // The main loop's queue runs the connections and lets the collector go.
    while (!collected) {
        MessageQueue::get_main_singleton()->flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    collector.join();
    EXPECT_TRUE(connected_when_collected);
}

TEST_F(ResourceLoaderTest, ResourceLoaderOverrides_AScriptOfASceneHoldsTheInstanceTheSceneLoadReturns) {
    ScopedFormatLoader format({"tst"});
    Ref<Resource> held_by_script;
    Ref<Resource> held_again;
    Error preload_error = OK;
    format.format->load_function = [&](const String &p_path, Error *, float *) {
        // The script's own load of the scene fails with ERR_BUSY because the scene is still
        // loading. The script then obtains an override instance for that outer load, and the
        // relative path "scene.tst" names the same instance.
        if (p_path == "res://script.tst") {
            // Preloading the scene that is loading this script.
            EXPECT_TRUE(
                ResourceLoader::load("res://scene.tst", "", CacheMode::CACHE_MODE_REUSE, &preload_error).is_null());
            held_by_script =
                ResourceLoader::ensure_resource_ref_override_for_outer_load("res://scene.tst", "LoaderTestResource");
            held_again = ResourceLoader::ensure_resource_ref_override_for_outer_load("scene.tst", "LoaderTestResource");
            Ref<LoaderTestResource> script;
            script.instantiate();
            return Ref<Resource>(script);
        }
        ResourceLoader::load("res://script.tst");
        // The scene's load fills the override that the script created, so the outer load returns
        // the instance the script holds, set to 77.
        Ref<LoaderTestResource> scene = ResourceLoader::get_resource_ref_override("res://scene.tst");
        if (scene.is_null()) {
            scene.instantiate();
        }
        scene->set_value(77);
        return Ref<Resource>(scene);
    };

    const Ref<Resource> scene = ResourceLoader::load("res://scene.tst");
    EXPECT_EQ(preload_error, ERR_BUSY);
    ASSERT_TRUE(held_by_script.is_valid());
    EXPECT_EQ(held_by_script, held_again);
    EXPECT_EQ(scene, held_by_script);
    EXPECT_EQ(value_of(scene), 77);

    // Outside any load, nesting is 0, so the call returns null and reports one condition error.
    ErrorCapture capture;
    EXPECT_TRUE(
        ResourceLoader::ensure_resource_ref_override_for_outer_load("res://x.tst", "LoaderTestResource").is_null());
    EXPECT_EQ(capture.single_error(),
              "Condition \"thread_state.load_nesting == 0\" is true. Returning: Ref<Resource>()");
}

TEST_F(ResourceLoaderTest, ResourceLoaderHooks_ResourcePathsInValueTextLoadThroughTheRegistry) {
    ScopedFormatLoader format({"tst"});
    VariantParser::StreamString stream;
    // Parsing Resource("...") in value text loads the path through the registered loaders: one
    // run, value 1.
    stream.source = "Resource(\"res://from_text.tst\")";
    Variant value;
    String message;
    int line = 0;
    ASSERT_EQ(VariantParser::parse(&stream, value, message, line), OK) << message.utf8().get_data();
    EXPECT_EQ(value_of(value), 1);
    EXPECT_EQ(format.format->loads, 1);
    EXPECT_TRUE(ResourceLoadHooks::exists("res://from_text.tst"));
}

} // namespace

namespace {

TEST_F(ResourceLoaderTest, Queries_ListDirectoryNamesWhatLoadersRecognise) {
    ScopedFormatLoader format({"png", "zy"});
    // Only png and zy are recognised, so notes.txt is skipped, while the folder sub is still
    // listed.
    for (const char *name : {"icon.png", "icon.png.import", "a.zyc", "b.zy.uid", "notes.txt", "sub/x.txt"}) {
        write_res(name, "x");
    }
    const PackedStringArray listed = ResourceLoader::list_directory("res://");
    // Results are sorted: a.zyc appears as a.zy, b.zy.uid as b.zy, icon.png appears once beside
    // its import file, and the folder appears as sub/.
    ASSERT_EQ(listed.size(), 4) << String(", ").join(listed).utf8().get_data();
    EXPECT_EQ(listed[0], "a.zy");
    EXPECT_EQ(listed[1], "b.zy");
    EXPECT_EQ(listed[2], "icon.png"); // Once, with its import file.
    EXPECT_EQ(listed[3], "sub/");
    EXPECT_TRUE(ResourceLoader::list_directory("res://absent").is_empty());
}

TEST_F(ResourceLoaderTest, Queries_IdentifiersComeFromTheRegistryOrTheFileBeside) {
    ScopedFormatLoader format({"tst"});
    ResourceUID *uids = ResourceUID::get_singleton();
    const ResourceUID::ID id = uids->create_id();
    // The ".uid" file beside a resource holds the identifier text that the format loader reads.
    write_res("a.tst.uid", std::string(uids->id_to_text(id).utf8().get_data()) + "\n");
    write_res("b.tst.uid", "uid://<invalid>\n");

    EXPECT_EQ(format.format->get_resource_uid("res://a.tst"), id);
    // Invalid text and a missing ".uid" file both give INVALID_ID.
    EXPECT_EQ(format.format->get_resource_uid("res://b.tst"), ResourceUID::INVALID_ID);
    EXPECT_EQ(format.format->get_resource_uid("res://c.tst"), ResourceUID::INVALID_ID);

    // The loader registry asks only the identifier registry.
    EXPECT_EQ(ResourceLoader::get_resource_uid("res://a.tst"), ResourceUID::INVALID_ID);
    // Only after reverse lookup is enabled and the path is added does the registry answer with the
    // identifier.
    uids->set_reverse_lookup_enabled(true);
    uids->add_id(id, "res://a.tst");
    EXPECT_EQ(ResourceLoader::get_resource_uid("res://a.tst"), id);
}

TEST_F(ResourceLoaderTest, CustomLoaders_ScriptClassesRegisterOnce) {
    register_method_table_script();
    ScopedFormatLoader scripts({"mts"});
    // A path containing "plain" makes a script based on RefCounted; any other path makes a loader
    // script that recognises cst and loads a resource with value 9.
    scripts.format->load_function = [](const String &p_path, Error *, float *) {
        Ref<MethodTableScript> script;
        script.instantiate();
        script->base_type = (p_path.find("plain") != -1) ? "RefCounted" : "ResourceFormatLoader";
        script->methods["_get_recognized_extensions"] = [](Object *, const Variant **, int) {
            return Variant(PackedStringArray({"cst"}));
        };
        script->methods["_load"] = [](Object *, const Variant **, int) { return Variant(make_test_resource(9)); };
        return Ref<Resource>(script);
    };

    const int before = ResourceLoader::get_resource_format_loader_count();
    ErrorCapture capture;
    EXPECT_TRUE(ResourceLoader::add_custom_resource_format_loader("res://loader.mts"));
    // Adding the same script a second time returns false without any error report, and the loader
    // count grows by one only.
    EXPECT_FALSE(ResourceLoader::add_custom_resource_format_loader("res://loader.mts"));
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_EQ(ResourceLoader::get_resource_format_loader_count(), before + 1);
    EXPECT_EQ(value_of(ResourceLoader::load("res://made.cst")), 9);

    // A script that does not inherit ResourceFormatLoader is refused with a single report.
    EXPECT_FALSE(ResourceLoader::add_custom_resource_format_loader("res://plain.mts"));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Failed to add a custom resource loader, script 'res://plain.mts' does not "
                                          "inherit 'ResourceFormatLoader'.");

    // Removing the custom loaders brings the count back to what it was before the script was
    // added.
    ResourceLoader::remove_custom_loaders();
    EXPECT_EQ(ResourceLoader::get_resource_format_loader_count(), before);
}

} // namespace
