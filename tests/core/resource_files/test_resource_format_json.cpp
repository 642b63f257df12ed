/*
 * Tests the JSON resource format. A saved JSON resource is written as indented text, loaded back
 * through ResourceLoader and compared by data. The loader's refusals, its error line numbers and
 * its type queries are checked directly. The saver is shown to accept only JSON resources.
 */
#include "resource_files_fixture.h"

#include "core/io/json.h"
#include "core/io/resource_format_json.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"

namespace {

using JsonResourceTest = ResourceFilesTest;

TEST_F(JsonResourceTest, SavedFileLoadsBackEqual) {
    Ref<JSON> json;
    json.instantiate();
    Dictionary data;
    data["b"] = true; // numbers read back as floats, so only exact kinds are used
    Array list;
    list.push_back(0.1);
    list.push_back("x\ty");
    data["a"] = list;
    json->set_data(data);

    // The saver writes to the real file under the project folder, which read_file then inspects.
    ASSERT_EQ(ResourceSaver::save(json, "res://values.json"), OK);
    // Keys in insertion order, tab indentation, floats at full precision.
    EXPECT_EQ(read_file(path("project/values.json")),
              "{\n\t\"b\": true,\n\t\"a\": [\n\t\t0.1,\n\t\t\"x\\ty\"\n\t]\n}");

    Error err = FAILED;
    const Ref<JSON> loaded =
        ResourceLoader::load("res://values.json", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
    ASSERT_EQ(err, OK);
    ASSERT_TRUE(loaded.is_valid());
    EXPECT_EQ(loaded->get_data(), Variant(data));
    EXPECT_EQ(resource_files_text(loaded->get_parsed_text()), "") << "the loader keeps no text";

    // Text kept by parse is written unchanged, without a line end added.
    Ref<JSON> kept;
    kept.instantiate();
    // Passing true keeps the source text, and the saver writes it back byte for byte, spacing
    // included.
    ASSERT_EQ(kept->parse("[1,   2]", true), OK);
    ASSERT_EQ(ResourceSaver::save(kept, "res://kept.json"), OK);
    EXPECT_EQ(read_file(path("project/kept.json")), "[1,   2]");
}

TEST_F(JsonResourceTest, LoaderRefusals) {
    Ref<ResourceFormatLoaderJSON> loader;
    loader.instantiate();

    Error err = OK;
    {
        ErrorCapture capture;
        // A missing file gives ERR_FILE_NOT_FOUND with no report.
        EXPECT_TRUE(loader->load("res://missing.json", "", &err).is_null());
        EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
        EXPECT_TRUE(capture.reports.empty());
    }

    write_res("broken.json", "{\n\"a\": 1,\n\"b\": }\n");
    ErrorCapture capture;
    EXPECT_TRUE(loader->load("res://broken.json", "", &err).is_null());
    EXPECT_EQ(err, ERR_PARSE_ERROR);
    ASSERT_EQ(capture.reports.size(), 1u);
    // The line is the count of line feeds before the failure.
    EXPECT_EQ(capture.reports[0].error.rfind("Error parsing JSON file at 'res://broken.json', on line 2: ", 0), 0u)
        << capture.reports[0].error;

    struct TypeCase {
        const char *path;
        const char *type;
    };
    for (const TypeCase &c : {TypeCase{"res://a.json", "JSON"}, TypeCase{"res://a.JSON", "JSON"},
                              TypeCase{"res://a.json.txt", ""}, TypeCase{"res://json", ""}}) {
        EXPECT_EQ(resource_files_text(loader->get_resource_type(c.path)), c.type) << c.path;
    }
    EXPECT_TRUE(loader->handles_type("JSON"));
    EXPECT_FALSE(loader->handles_type("Resource"));
}

TEST_F(JsonResourceTest, SaverAcceptsOnlyJson) {
    Ref<ResourceFormatSaverJSON> saver;
    saver.instantiate();
    Ref<Resource> plain;
    plain.instantiate();
    Ref<JSON> json;
    json.instantiate();

    EXPECT_TRUE(saver->recognize(json));
    EXPECT_FALSE(saver->recognize(plain));
    List<String> extensions;
    // Asking about a non-JSON resource adds nothing. The same list is then reused, so its size of
    // 1 afterwards means only the JSON query added to it.
    saver->get_recognized_extensions(plain, &extensions);
    EXPECT_TRUE(extensions.is_empty());
    saver->get_recognized_extensions(json, &extensions);
    ASSERT_EQ(extensions.size(), 1);
    EXPECT_EQ(resource_files_text(extensions.front()->get()), "json");

    ErrorCapture capture;
    // A direct save of a plain resource fails a reported check. Through ResourceSaver no saver
    // claims it, so no report is filed and the code differs.
    EXPECT_EQ(saver->save(plain, "res://plain.json"), ERR_INVALID_PARAMETER);
    EXPECT_NE(capture.single_error().find("json.is_null()"), std::string::npos);
    EXPECT_EQ(ResourceSaver::save(plain, "res://plain.json"), ERR_FILE_UNRECOGNIZED);
    EXPECT_NE(saver->save(json, path("no_such_dir/x.json")), OK);
}

} // namespace
