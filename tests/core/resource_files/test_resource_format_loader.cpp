/*
 * Tests ResourceFormatLoader's default answers and script overrides, and ResourceLoader's list of
 * format loaders. The list tests use ScopedFormatLoader from the fixtures, which registers a
 * counting LoaderTestFormat and removes it at scope end. Together they show the order in which
 * loaders are asked, what is reported when none loads, the capacity limit and queries that do not
 * load anything.
 */
#include "method_table_script.h"
#include "resource_loader_fixtures.h"

#include <gtest/gtest.h>

namespace {

TEST_F(ResourceLoaderTest, ResourceFormatLoader_RecognisesPathsByExtensionSuffixIgnoringCase) {
    register_loader_test_classes();
    struct Case {
        Vector<String> extensions;
        const char *handled_type;
        const char *path;
        const char *type;
        bool recognised;
    };
    // An empty type hint accepts any loader that matches the extension. An extension given with
    // its leading dot, such as ".tres", still matches.
    const Case cases[] = {
        {{"png"}, "", "res://icons/a.PNG", "", true},
        {{"png"}, "", "res://icons/apng", "", false}, // The dot belongs to the suffix.
        {{".tres"}, "", "res://a.tres", "", true},
        {{"jpg", "png"}, "", "res://b.png", "", true},
        {{"png"}, "", "res://a.png", "Texture", false}, // A type the loader does not handle.
        {{"png"}, "Texture", "res://a.png", "Texture", true},
        {{}, "", "res://a.png", "", false},
    };
    // Each case gets a fresh format, so no extensions or handled type carry over between cases.
    for (const Case &c : cases) {
        Ref<LoaderTestFormat> format;
        format.instantiate();
        format->extensions = c.extensions;
        format->handled_type = c.handled_type;
        EXPECT_EQ(format->recognize_path(c.path, c.type), c.recognised) << c.path << " as " << c.type;
    }
}

// A plain loader object whose behaviour comes from a script.
Ref<ResourceFormatLoader> make_script_loader(Ref<MethodTableScript> &r_script) {
    // Builds a bare ResourceFormatLoader whose virtual calls go to the script's methods table.
    // Entries can be added after creation, as later tests do.
    register_method_table_script();
    r_script.instantiate();
    r_script->base_type = "ResourceFormatLoader";
    Ref<ResourceFormatLoader> format;
    format.instantiate();
    format->set_script_instance(r_script->instance_create(format.ptr()));
    return format;
}

TEST_F(ResourceLoaderTest, ResourceFormatLoader_ScriptLoadAnswersAreConverted) {
    Ref<MethodTableScript> script;
    Ref<ResourceFormatLoader> format = make_script_loader(script);
    Ref<Resource> made;
    made.instantiate();

    struct Case {
        Variant answer;
        bool gives_resource;
        Error error;
    };
    // A resource answer gives that resource. A string or nil answer gives null with OK, so only an
    // integer changes the error.
    const Case cases[] = {
        {Variant(7), false, ERR_FILE_NOT_FOUND}, // An integer is the error code.
        {Variant(made), true, OK},
        {Variant("not a resource"), false, OK},
        {Variant(), false, OK},
    };
    for (const Case &c : cases) {
        Variant seen_cache_mode;
        // Replaced on each case and captures `c` by reference. It records the fourth argument, the
        // cache mode, when four are passed.
        script->methods["_load"] = [&](Object *, const Variant **p_args, int p_argcount) {
            seen_cache_mode = p_argcount == 4 ? *p_args[3] : Variant();
            return c.answer;
        };
        // Preset to ERR_BUG so the test can see it overwritten, even with OK.
        Error error = ERR_BUG;
        const Ref<Resource> res =
            format->load("res://a.x", "res://a.x", &error, false, nullptr, ResourceFormatLoader::CACHE_MODE_REPLACE);
        EXPECT_EQ(res.is_valid(), c.gives_resource) << c.answer.stringify().utf8().get_data();
        EXPECT_EQ(error, c.error) << c.answer.stringify().utf8().get_data();
        // The cache mode given to load reaches the script unchanged as its fourth argument.
        EXPECT_EQ(int(seen_cache_mode), int(ResourceFormatLoader::CACHE_MODE_REPLACE));
    }
}

TEST_F(ResourceLoaderTest, ResourceFormatLoader_ScriptOverridesReplaceTheDefaults) {
    Ref<MethodTableScript> script;
    Ref<ResourceFormatLoader> format = make_script_loader(script);

    // Defaults first: nothing recognised, no classes, no custom identifiers.
    HashSet<StringName> classes;
    // With no overrides: no classes, nothing recognised, no custom UID support, and renaming
    // dependencies reports OK.
    format->get_classes_used("res://a.abc", &classes);
    EXPECT_TRUE(classes.is_empty());
    EXPECT_FALSE(format->recognize_path("res://a.abc"));
    EXPECT_FALSE(format->has_custom_uid_support());
    EXPECT_EQ(format->rename_dependencies("res://a.abc", HashMap<String, String>()), OK);

    script->methods["_get_recognized_extensions"] = [](Object *, const Variant **, int) {
        return Variant(PackedStringArray({"abc"}));
    };
    script->methods["_get_resource_type"] = [](Object *, const Variant **, int) { return Variant("Texture"); };
    script->methods["_get_resource_uid"] = [](Object *, const Variant **, int) { return Variant(int64_t(42)); };
    Dictionary seen_renames;
    script->methods["_rename_dependencies"] = [&](Object *, const Variant **p_args, int) {
        seen_renames = *p_args[1];
        return Variant(int(ERR_FILE_CANT_WRITE));
    };

    EXPECT_TRUE(format->recognize_path("res://a.ABC"));
    format->get_classes_used("res://a.abc", &classes);
    // Once the script answers "_get_resource_type", that type is what get_classes_used adds.
    EXPECT_TRUE(classes.has("Texture")); // The type stands for the classes used.
    EXPECT_TRUE(format->has_custom_uid_support());
    // Providing "_get_resource_uid" is enough to make has_custom_uid_support true, and its integer
    // comes back as the UID.
    EXPECT_EQ(format->get_resource_uid("res://a.abc"), 42);

    HashMap<String, String> renames;
    renames["res://old_b.abc"] = "res://new_b.abc";
    renames["res://old_a.abc"] = "res://new_a.abc";
    // The script's integer answer comes back as the Error, and the renames reach it as a
    // Dictionary.
    EXPECT_EQ(format->rename_dependencies("res://a.abc", renames), ERR_FILE_CANT_WRITE);
    ASSERT_EQ(seen_renames.size(), 2);
    EXPECT_EQ(String(seen_renames.keys()[0]), "res://old_b.abc"); // In the map's order.
    EXPECT_EQ(String(seen_renames["res://old_a.abc"]), "res://new_a.abc");
}

TEST_F(ResourceLoaderTest, ResourceFormatLoader_MissingLoadOverrideIsReportedOncePerProcess) {
    ErrorCapture capture;
    for (int i = 0; i < 2; i++) {
        Ref<ResourceFormatLoader> format;
        format.instantiate();
        Error error = ERR_BUG;
        // With no script there is no "_load": load returns null and leaves the error as it was.
        // The second call adds no report.
        EXPECT_TRUE(format->load("res://a.x", "res://a.x", &error).is_null());
        EXPECT_EQ(error, ERR_BUG); // Left untouched.
    }
    ASSERT_EQ(capture.reports.size(), 1u);
    // The report names the function that carries out the virtual call.
    EXPECT_EQ(capture.reports[0].function, "_zyvirtual__load_call");
    EXPECT_EQ(capture.reports[0].error,
              "Required virtual method ResourceFormatLoader::_load must be overridden before calling.");
}

TEST_F(ResourceLoaderTest, ResourceLoaderRegistry_RecognisingLoadersAreAskedInOrderUntilOneLoads) {
    ScopedFormatLoader first({"tst"});
    ScopedFormatLoader second({"tst"});
    ScopedFormatLoader other({"zzz"});
    // The first loader fails with a code. The second has no load function, so it returns a fresh
    // test resource.
    first.format->load_function = [](const String &, Error *r_error, float *) {
        *r_error = ERR_FILE_CORRUPT;
        return Ref<Resource>();
    };

    Error error = OK;
    EXPECT_TRUE(
        ResourceLoader::_load("res://a.tst", "", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &error, false, nullptr)
            .is_valid());
    // The "zzz" loader is never asked, because only loaders matching the extension are tried.
    EXPECT_EQ(first.format->loads, 1);
    EXPECT_EQ(second.format->loads, 1);
    EXPECT_EQ(other.format->loads, 0);

    // All recognising loaders fail: the last one's code stays.
    second.format->load_function = [](const String &, Error *r_error, float *) {
        *r_error = ERR_PARSE_ERROR;
        return Ref<Resource>();
    };
    {
        ErrorCapture capture;
        EXPECT_TRUE(ResourceLoader::_load("res://a.tst", "", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &error, false,
                                          nullptr)
                        .is_null());
        EXPECT_EQ(error, ERR_PARSE_ERROR);
        ASSERT_EQ(capture.reports.size(), 1u);
        // When every matching loader fails, one report is filed at the end and the last loader's
        // error code is kept.
        EXPECT_EQ(capture.reports[0].error, "Condition \"found\" is true. Returning: Ref<Resource>()");
        EXPECT_EQ(capture.reports[0].message, "Failed loading resource: res://a.tst.");
    }

    // A loader added at the front goes before those registered earlier.
    ScopedFormatLoader front({"tst"}, true);
    EXPECT_EQ(ResourceLoader::get_resource_format_loader(0), front.format);
    EXPECT_TRUE(
        ResourceLoader::_load("res://a.tst", "", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &error, false, nullptr)
            .is_valid());
    EXPECT_EQ(front.format->loads, 1);
    // The first loader's count stays at 2 from the two earlier loads, so it was not asked once the
    // front loader succeeded.
    EXPECT_EQ(first.format->loads, 2);
}

TEST_F(ResourceLoaderTest, ResourceLoaderRegistry_UnrecognisedPathsFailAndTheThreadStateIsRestored) {
    ScopedFormatLoader format({"tst"});
    struct Case {
        const char *type_hint;
        const char *message;
    };
    const Case cases[] = {
        {"", "No loader found for resource: res://a.png (expected type: unknown)"},
        {"Texture", "No loader found for resource: res://a.png (expected type: Texture)"},
    };
    for (const Case &c : cases) {
        ErrorCapture capture;
        Error error = OK;
        // The path's extension matches no registered loader, whatever the type hint says.
        EXPECT_TRUE(ResourceLoader::_load("res://a.png", "", c.type_hint, ResourceFormatLoader::CACHE_MODE_REUSE,
                                          &error, false, nullptr)
                        .is_null());
        EXPECT_EQ(error, ERR_FILE_UNRECOGNIZED);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, c.message);
        // After the early failure the loader no longer counts as being inside a load.
        EXPECT_FALSE(ResourceLoader::is_within_load());
    }
}

TEST_F(ResourceLoaderTest, ResourceLoaderRegistry_MisuseIsReportedAndChangesNothing) {
    register_loader_test_classes();
    const int registered_before = ResourceLoader::get_resource_format_loader_count();
    Vector<Ref<LoaderTestFormat>> added;
    // Fills the list to MAX_LOADERS so the next add hits the limit.
    while (ResourceLoader::get_resource_format_loader_count() < ResourceLoader::MAX_LOADERS) {
        Ref<LoaderTestFormat> format;
        format.instantiate();
        ResourceLoader::add_resource_format_loader(format);
        added.push_back(format);
    }

    Ref<LoaderTestFormat> extra;
    extra.instantiate();
    {
        ErrorCapture capture;
        ResourceLoader::add_resource_format_loader(extra);
        ResourceLoader::add_resource_format_loader(Ref<ResourceFormatLoader>());
        ResourceLoader::remove_resource_format_loader(extra);
        ResourceLoader::remove_resource_format_loader(Ref<ResourceFormatLoader>());
        // Each of the four misuses files one report: adding past the limit, adding null, removing
        // a loader never added, and removing null.
        ASSERT_EQ(capture.reports.size(), 4u);
        EXPECT_EQ(capture.reports[0].error, "Condition \"loader_count >= MAX_LOADERS\" is true.");
        EXPECT_EQ(capture.reports[1].error, "Condition \"p_format_loader.is_null()\" is true.");
        EXPECT_EQ(capture.reports[2].error, "Condition \"i >= loader_count\" is true.");
        EXPECT_EQ(capture.reports[3].error, "Condition \"p_format_loader.is_null()\" is true.");
    }
    EXPECT_EQ(ResourceLoader::get_resource_format_loader_count(), int(ResourceLoader::MAX_LOADERS));

    // Removal keeps the order of the others.
    ResourceLoader::remove_resource_format_loader(added[1]);
    // After added[1] is taken out, added[2] moves into its slot at registered_before + 1.
    EXPECT_EQ(ResourceLoader::get_resource_format_loader(registered_before + 1), added[2]);
    // Removes the rest so later tests find the list as it was before this test.
    for (int i = 0; i < added.size(); i++) {
        if (i != 1) {
            ResourceLoader::remove_resource_format_loader(added[i]);
        }
    }
    EXPECT_EQ(ResourceLoader::get_resource_format_loader_count(), registered_before);
}

TEST_F(ResourceLoaderTest, ResourceLoaderRegistry_QueriesConsultLoadersWithoutLoading) {
    ScopedFormatLoader typed({"tst"});
    ScopedFormatLoader untyped({"tst"});
    Ref<LoaderTestResource> cached;
    cached.instantiate();
    // The test relies on set_path alone making this resource known under that path.
    cached->set_path("res://gone.tst");

    // A cached resource exists even when no file backs it.
    EXPECT_TRUE(ResourceLoader::exists("res://gone.tst"));
    EXPECT_FALSE(ResourceLoader::exists("res://absent.tst"));
    EXPECT_EQ(ResourceLoader::get_resource_type("res://gone.tst"), "");

    List<String> extensions;
    // An empty type asks every loader, so each registration contributes its extensions.
    ResourceLoader::get_recognized_extensions_for_type("", &extensions);
    int tst_count = 0;
    for (const String &extension : extensions) {
        tst_count += extension == "tst" ? 1 : 0;
    }
    EXPECT_EQ(tst_count, 2); // Duplicates stay.
    // Neither existence, type nor extension queries made a loader load.
    EXPECT_EQ(typed.format->loads + untyped.format->loads, 0);
}

} // namespace
