/*
 * Checks the script-facing ResourceLoader and ResourceSaver singletons that core start-up creates.
 * Most calls go through call(), so arguments travel as Variants the way a script passes them.
 * ScriptSingletonsTest fetches both singletons after the base fixture's setup and stops early if
 * either is missing. Each test registers a ScopedFormatLoader for the "tst" extension; its load
 * function and recorded cache mode show what reached the core loader. The tests cover
 * threaded-load progress output, which load paths report failures, and values that must pass
 * through the binding unchanged.
 */
#include "resource_loader_fixtures.h"

#include "core/bind/resource_loader_bind.h"

#include <string>

namespace {

// Records the flags of every save.
class FlagRecordingSaver : public ResourceFormatSaver {
public:
    // Raw flags from the latest save, so a test can compare them with the bitmask it passed in.
    uint32_t last_flags = 0;

    Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) override {
        last_flags = p_flags;
        return OK;
    }
    // Accepts any resource, so only the path's extension decides whether this saver is used.
    bool recognize(const Ref<Resource> &p_resource) const override { return true; }
    void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override {
        p_extensions->push_back("rec");
    }
};

// The two script singletons that core start-up made.
class ScriptSingletonsTest : public ResourceLoaderTest {
protected:
    CoreBind::ResourceLoader *loader = nullptr;
    CoreBind::ResourceSaver *saver = nullptr;

    void SetUp() override {
        ResourceLoaderTest::SetUp();
        // Both getters return instances made during core start-up; the fixture only borrows them.
        loader = CoreBind::ResourceLoader::get_singleton();
        saver = CoreBind::ResourceSaver::get_singleton();
        ASSERT_NE(loader, nullptr);
        ASSERT_NE(saver, nullptr);
    }
};

TEST_F(ScriptSingletonsTest, ProgressGoesIntoTheCallersArrayOnly) {
    ScopedFormatLoader format({"tst"});
    ASSERT_EQ(loader->call("load_threaded_request", "res://p.tst"), Variant(OK));

    // Left out: the shared default array is never written.
    EXPECT_EQ(loader->call("load_threaded_get_status", "res://p.tst"),
              Variant(int(ResourceLoader::THREAD_LOAD_LOADED)));
    EXPECT_TRUE(ClassDB::get_default_array_arg().is_empty());

    // Prefilled with three entries so the size check below shows the call replaces the contents
    // with one element rather than appending.
    Array progress;
    progress.push_back(1);
    progress.push_back(2);
    progress.push_back(3);
    loader->call("load_threaded_get_status", "res://p.tst", progress);
    ASSERT_EQ(progress.size(), 1);
    EXPECT_EQ(progress[0].get_type(), Variant::FLOAT);
    // Progress arrives as a float; it is 1.0 because the status above already reported the load as
    // finished.
    EXPECT_EQ(double(progress[0]), 1.0);
    EXPECT_TRUE(Ref<Resource>(loader->call("load_threaded_get", "res://p.tst")).is_valid());
}

TEST_F(ScriptSingletonsTest, OnlyPlainLoadsReportFailures) {
    ScopedFormatLoader format({"tst"});
    // From here every load of a "tst" path fails with ERR_FILE_CORRUPT and returns a null
    // resource.
    format.format->load_function = [](const String &, Error *r_error, float *) {
        *r_error = ERR_FILE_CORRUPT;
        return Ref<Resource>();
    };
    // Registering a format must not replace the script singleton the fixture fetched.
    EXPECT_EQ(CoreBind::ResourceLoader::get_singleton(), loader);
    {
        ErrorCapture capture;
        EXPECT_TRUE(loader->load("res://bad.tst").is_null());
        ASSERT_FALSE(capture.reports.empty());
        EXPECT_EQ(capture.reports.back().message, "Error loading resource: 'res://bad.tst'.");
        EXPECT_EQ(capture.reports.back().error, "Condition \"err != OK\" is true. Returning: ret");
    }
    {
        ErrorCapture capture;
        // The threaded request itself succeeds; the failure only shows when the result is fetched
        // as null.
        ASSERT_EQ(loader->load_threaded_request("res://bad.tst"), OK);
        EXPECT_TRUE(loader->load_threaded_get("res://bad.tst").is_null());
        // Other reports may appear, but none may carry the plain-load message checked above.
        for (const ErrorCapture::Report &report : capture.reports) {
            EXPECT_EQ(report.message.find("Error loading resource"), std::string::npos) << report.message;
        }
    }
}

TEST_F(ScriptSingletonsTest, ValuesPassThroughUnchanged) {
    ScopedFormatLoader format({"tst"});

    // The cache mode goes in as a plain int, and the format must record exactly the value passed.
    loader->call("load", "res://deep.tst", "", int(ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP));
    EXPECT_EQ(format.format->last_cache_mode, 4);
    EXPECT_TRUE(PackedStringArray(loader->call("get_dependencies", "res://deep.tst")).is_empty());
    // The test's loader is registered last, after the core's own formats.
    const PackedStringArray extensions = loader->call("get_recognized_extensions_for_type", "");
    ASSERT_FALSE(extensions.is_empty());
    EXPECT_EQ(extensions[extensions.size() - 1], "tst");

    loader->call("set_abort_on_missing_resources", false);
    EXPECT_FALSE(ResourceLoader::abort_on_missing_resource);
    loader->call("set_abort_on_missing_resources", true);
    EXPECT_TRUE(ResourceLoader::abort_on_missing_resource);

    Ref<LoaderTestResource> cached;
    cached.instantiate();
    cached->set_path("res://cached.tst");
    EXPECT_EQ(loader->call("has_cached", "cached.tst"), Variant(true));
    EXPECT_EQ(loader->call("get_cached_ref", "res://cached.tst"), Variant(cached));

    Ref<FlagRecordingSaver> recording;
    recording.instantiate();
    // True puts the saver at the front, so it is asked before the core savers.
    saver->call("add_resource_format_saver", recording, true);
    const int flags = int(ResourceSaver::FLAG_COMPRESS | ResourceSaver::FLAG_CHANGE_PATH);
    EXPECT_EQ(saver->call("save", cached, "res://out.rec", flags), Variant(OK));
    // The saver receives the OR of both flags as a plain number, untouched by the binding.
    EXPECT_EQ(recording->last_flags, 36u);
    EXPECT_TRUE(PackedStringArray(saver->call("get_recognized_extensions", cached)).has("rec"));
    // The fixture does not track this saver, so it must be removed here or later tests would still
    // reach it.
    saver->call("remove_resource_format_saver", recording);
}

} // namespace
