/*
 * Exercises how ResourceLoader turns a requested path into the one actually loaded: local-path
 * normalisation, per-locale translation remaps read from a project setting, and ".remap" files
 * placed beside a resource. ResourceRemapTest installs locale hooks that read a file-scope locale
 * string and score matches with remap_test_compare, so a test switches locale just by assigning
 * that string. set_remaps writes the setting and then reloads the table, which the tests rely on
 * before any lookup. TearDown clears the table and restores the default hooks, so no later test
 * sees them.
 */
#include "resource_files_fixture.h"

#include "core/io/json.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"

namespace {

// Global rather than captured, so the captureless locale hook can read it; tests assign it to
// switch locales mid-test.
std::string remap_test_locale = "de_AT";

// Same code 10, same language 5, otherwise no match.
int remap_test_compare(const String &p_a, const String &p_b) {
    if (p_a == p_b) {
        return 10;
    }
    // Compares the text before the first underscore: "de_CH" against "de_AT" gives 5, "d" against
    // "de" gives 0.
    return p_a.get_slicec('_', 0) == p_b.get_slicec('_', 0) ? 5 : 0;
}

class ResourceRemapTest : public ResourceFilesTest {
protected:
    void SetUp() override {
        ResourceFilesTest::SetUp();
        // Reset because the variable outlives each test and a previous test may have left another
        // locale in it.
        remap_test_locale = "de_AT";
        ResourceLoader::locale_hooks.get_locale = []() { return String::utf8(remap_test_locale.c_str()); };
        ResourceLoader::locale_hooks.compare_locales = &remap_test_compare;
    }

    void TearDown() override {
        ResourceLoader::clear_translation_remaps();
        // Default-constructed hooks replace the test ones, so other suites never call into this
        // file's functions.
        ResourceLoader::locale_hooks = ResourceLoader::LocaleHooks{};
        ResourceFilesTest::TearDown();
    }

    void set_remaps(const Dictionary &p_remaps) {
        settings->set_setting("internationalization/locale/translation_remaps", p_remaps);
        ResourceLoader::load_translation_remaps();
    }

    static Array entries(std::initializer_list<const char *> p_entries) {
        Array list;
        for (const char *entry : p_entries) {
            list.push_back(entry);
        }
        return list;
    }

    static std::string remap(const char *p_path, bool *r_flag = nullptr) {
        // r_flag goes straight to _path_remap; the translation tests read it to see whether a
        // remap table applied to the path.
        return resource_files_text(ResourceLoader::_path_remap(p_path, r_flag));
    }
};

TEST_F(ResourceRemapTest, LocalPaths) {
    ResourceUID::get_singleton()->add_id(2, "res://by_id.json");
    struct Case {
        const char *path;
        const char *local;
    };
    const Case cases[] = {
        {"icons/../a.png", "res://a.png"},
        {"res://x//y/./z.png", "res://x/y/z.png"},
        {"user://save.json", "user://save.json"},
        {"uid://c", "res://by_id.json"},
        {"uid://d", ""}, // unknown identifier
    };
    for (const Case &c : cases) {
        ErrorCapture capture; // the unknown identifier is reported
        EXPECT_EQ(resource_files_text(ResourceLoader::_validate_local_path(c.path)), c.local) << c.path;
    }
    EXPECT_EQ(resource_files_text(ResourceLoader::_validate_local_path(path("project/sub/file.json"))),
              "res://sub/file.json");
}

TEST_F(ResourceRemapTest, TranslationRemapsPickTheClosestLocale) {
    // Targets must exist on disk, since a missing target falls back to the requested path, as the
    // gone.png case shows.
    for (const char *file : {"a.png", "b.png", "de.png", "de_at.png", "x:y.png"}) {
        write_res(file, "");
    }
    Dictionary remaps;
    // Under de_AT the three entries score 5, 10 and 5, so de_at.png wins with the only exact
    // match.
    remaps["res://pick.png"] = entries({"res://de.png:de", "res://de_at.png:de_AT", "res://b.png:de"});
    // Under de_CH both entries score 5 only if the spaces around " de " are ignored, and the tie
    // goes to b.png.
    remaps["res://tie.png"] = entries({"res://a.png:de", "res://b.png: de "});
    remaps["res://odd.png"] = entries({"no-colon", "res://x:y.png:de"});
    // fr scores 0 against de_CH, so nothing matches and the requested path comes back.
    remaps["res://none.png"] = entries({"res://a.png:fr"});
    remaps["res://gone.png"] = entries({"res://missing.png:de_AT"});
    set_remaps(remaps);

    bool flagged = false;
    EXPECT_EQ(remap("res://pick.png", &flagged), "res://de_at.png") << "the first exact match wins";
    EXPECT_TRUE(flagged);

    remap_test_locale = "de_CH";
    EXPECT_EQ(remap("res://tie.png"), "res://b.png") << "equal scores go to the later entry";
    EXPECT_EQ(remap("res://odd.png"), "res://x:y.png") << "entries split at the last colon";

    flagged = false;
    EXPECT_EQ(remap("res://none.png", &flagged), "res://none.png");
    EXPECT_TRUE(flagged) << "flagged even when no entry matched";

    remap_test_locale = "de_AT";
    {
        ErrorCapture capture;
        EXPECT_EQ(remap("res://gone.png"), "res://gone.png");
        EXPECT_EQ(capture.single_error(),
                  "Translation remap 'res://missing.png' does not exist. Falling back to 'res://gone.png'.");
    }

    // A locale the loader rejects as invalid stops remapping for the call and leaves the flag
    // false.
    remap_test_locale = "d";
    {
        ErrorCapture capture;
        flagged = false;
        EXPECT_EQ(remap("res://pick.png", &flagged), "res://pick.png");
        EXPECT_FALSE(flagged);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message,
                  "Could not remap path 'res://pick.png' for translation as configured locale 'd' is invalid.");
    }

    // Loading the table again gives the same table; clearing it ends the remaps.
    remap_test_locale = "de_AT";
    // Reloading while the setting still holds the table brings back the same choices.
    ResourceLoader::load_translation_remaps();
    EXPECT_EQ(remap("res://pick.png"), "res://de_at.png");
    ResourceLoader::clear_translation_remaps();
    EXPECT_EQ(remap("res://pick.png"), "res://pick.png");
}

TEST_F(ResourceRemapTest, RemapFiles) {
    struct Case {
        const char *what;
        const char *content;
        const char *result;
    };
    // Only a path key directly under the [remap] tag, with blank lines allowed between, is used.
    // Another key or tag before it, or an empty file, leaves the requested path.
    const Case cases[] = {
        {"path after the remap tag", "[remap]\n\npath=\"res://b.ctex\"\n", "res://b.ctex"},
        {"another key first", "[remap]\nimporter=\"x\"\npath=\"res://b.ctex\"\n", "res://a.png"},
        {"another tag first", "[deps]\npath=\"res://b.ctex\"\n", "res://a.png"},
        {"identifier text", "[remap]\npath=\"uid://c\"\n", "uid://c"}, // the file's value is taken as written
        {"empty file", "", "res://a.png"},
    };
    for (const Case &c : cases) {
        // Each case overwrites the same .remap file, and the differing results show the lookup
        // reads it again on each call.
        write_res("a.png.remap", c.content);
        EXPECT_EQ(remap("res://a.png"), c.result) << c.what;
    }

    // An unterminated array fails to parse: one report naming the file, and the requested path is
    // kept.
    write_res("a.png.remap", "[remap]\npath=[1,\n");
    ErrorCapture capture;
    EXPECT_EQ(remap("res://a.png"), "res://a.png");
    ASSERT_EQ(capture.reports.size(), 1u);
    // rfind with position 0 only tests whether the error text starts with that prefix.
    EXPECT_EQ(capture.reports[0].error.rfind("Parse error: res://a.png.remap:", 0), 0u) << capture.reports[0].error;
}

TEST_F(ResourceRemapTest, RemapFileRedirectsTheLoadAndKeepsTheRequestedPath) {
    write_res("level.json.remap", "[remap]\npath=\"res://build/level_final.json\"\n");
    write_res("build/level_final.json", "{\"final\": true}");
    // The data comes from build/level_final.json through the remap, yet the resource keeps the
    // requested path.
    const Ref<JSON> loaded = ResourceLoader::load("res://level.json");
    ASSERT_TRUE(loaded.is_valid());
    EXPECT_TRUE(bool(Dictionary(loaded->get_data())["final"]));
    EXPECT_EQ(resource_files_text(loaded->get_path()), "res://level.json");
}

TEST_F(ResourceRemapTest, LocaleChangeReloadsRemappedResources) {
    write_res("greeting.json", "\"hello\"");
    write_res("greeting_de.json", "\"hallo\"");
    write_res("greeting_fr.json", "\"bonjour\"");
    Dictionary remaps;
    remaps["res://greeting.json"] = entries({"res://greeting_de.json:de", "res://greeting_fr.json:fr"});
    set_remaps(remaps);

    // The locale is de_AT from SetUp, so the de entry is the one loaded.
    const Ref<JSON> greeting = ResourceLoader::load("res://greeting.json");
    ASSERT_TRUE(greeting.is_valid());
    EXPECT_EQ(resource_files_text(greeting->get_data()), "hallo");

    remap_test_locale = "fr_FR";
    // Reloads the resource already held by greeting in place, so the same reference now sees the
    // French text.
    ResourceLoader::reload_translation_remaps();
    EXPECT_EQ(resource_files_text(greeting->get_data()), "bonjour");

    // Cleared remaps leave the resource loaded but no longer reloaded.
    ResourceLoader::clear_translation_remaps();
    remap_test_locale = "de_DE";
    ResourceLoader::reload_translation_remaps();
    EXPECT_EQ(resource_files_text(greeting->get_data()), "bonjour");
}

} // namespace
