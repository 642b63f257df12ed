#include "resource_files_fixture.h"

#include "core/io/json.h"
#include "core/io/resource_importer.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"

#include <set>

namespace {

// An importer of fixed answers, for the queries over the importer list.
class FixedImporter : public ResourceImporter {
    ZYCLASS(FixedImporter, ResourceImporter);

public:
    String name;
    Vector<String> extensions;
    // An empty value means the importer writes no converted file, so an import file without a path
    // is accepted for it. Once set to "res", the same file shape reads as ERR_FILE_CORRUPT, as the
    // end of ImporterList shows.
    String save_extension;
    // Only no_file sets this, to JSON, and it is the importer counted by
    // get_recognized_extensions_for_type("Resource").
    String resource_type;
    // An importer with priority 0 is never returned by get_importer_by_file, as the svg case
    // shows.
    float priority = 1.0f;
    int order = IMPORT_ORDER_DEFAULT;

    String get_importer_name() const override { return name; }
    // Appends in vector order. The registry's combined list keeps this order and treats "png" and
    // "PNG" as different entries.
    void get_recognized_extensions(List<String> *p_extensions) const override {
        for (const String &extension : extensions) {
            p_extensions->push_back(extension);
        }
    }
    String get_save_extension() const override { return save_extension; }
    String get_resource_type() const override { return resource_type; }
    float get_priority() const override { return priority; }
    int get_import_order() const override { return order; }
};

// Leaves save_extension and resource_type empty. Callers set them on the returned reference
// afterwards, and the registry sees those changes, because low's save extension is set after
// add_importer and still changes the result.
Ref<FixedImporter> make_importer(const char *p_name, std::initializer_list<const char *> p_extensions,
                                 float p_priority = 1.0f, int p_order = 0) {
    Ref<FixedImporter> importer;
    importer.instantiate();
    importer->name = p_name;
    for (const char *extension : p_extensions) {
        importer->extensions.push_back(extension);
    }
    importer->priority = p_priority;
    importer->order = p_order;
    return importer;
}

// The platform features a test grants, on top of the OS's own.
std::set<std::string> granted_features;

// Matches the exact text of the feature name after resource_files_text converts it. SetUp clears
// the set, so grants from one test do not reach the next.
bool importer_test_has_feature(const String &p_feature) {
    return granted_features.count(resource_files_text(p_feature)) != 0;
}

class ImportRemapTest : public ResourceFilesTest {
protected:
    ResourceFormatImporter *importer() { return ResourceFormatImporter::get_singleton(); }

    // The base fixture is set up before the callback is installed, and the grants are cleared
    // before any query can read them.
    void SetUp() override {
        ResourceFilesTest::SetUp();
        granted_features.clear();
        os->set_has_server_feature_callback(&importer_test_has_feature);
    }

    void TearDown() override {
        // The callback is removed before the base teardown, so nothing calls into granted_features
        // once the test has ended.
        os->set_has_server_feature_callback(nullptr);
        ResourceFilesTest::TearDown();
    }
};

TEST_F(ImportRemapTest, ImportFileLoadsTheConvertedFileInTheAssetsPlace) {
    // The converted file is written under .zyrel/imported; the asset itself is never written.
    copy_fixture("scores.csv.import", "scores.csv.import");
    write_res(".zyrel/imported/scores.csv-5d41.json", "{\"rows\": 2}");
    const String asset = "res://scores.csv";

    // The asset itself does not exist; its import file is enough.
    EXPECT_TRUE(importer()->exists(asset));
    // The path is recognised only because scores.csv.import exists. other.csv has no import file,
    // so it is not recognised.
    EXPECT_TRUE(importer()->recognize_path(asset));
    EXPECT_FALSE(importer()->recognize_path("res://other.csv"));
    // A path without an import file comes back from import_remap unchanged.
    EXPECT_EQ(resource_files_text(ResourceLoader::import_remap(asset)), "res://.zyrel/imported/scores.csv-5d41.json");
    EXPECT_EQ(resource_files_text(ResourceLoader::import_remap("res://other.csv")), "res://other.csv");

    EXPECT_EQ(resource_files_text(importer()->get_resource_type(asset)), "JSON");
    EXPECT_EQ(importer()->get_resource_uid(asset), 50); // uid://bq
    EXPECT_EQ(resource_files_text(importer()->get_import_group_file(asset)), "res://tables.group");
    EXPECT_EQ(int(Dictionary(importer()->get_resource_metadata(asset))["columns"]), 3);
    EXPECT_TRUE(importer()->is_import_valid(asset));

    Error err = FAILED;
    // The load goes through ResourceLoader, which follows the remap to the JSON file.
    const Ref<JSON> loaded = ResourceLoader::load(asset, "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
    ASSERT_EQ(err, OK);
    ASSERT_TRUE(loaded.is_valid());
    EXPECT_EQ(int(Dictionary(loaded->get_data())["rows"]), 2);
    // The loaded resource carries the asset's path, not the converted file's path.
    EXPECT_EQ(resource_files_text(loaded->get_path()), "res://scores.csv");
}

TEST_F(ImportRemapTest, FeaturePathsFollowThePlatform) {
    copy_fixture("hero.png.import", "hero.png.import");
    const String asset = "res://hero.png";

    // No listed feature: queries see no path, and the import file still reads.
    EXPECT_EQ(resource_files_text(importer()->get_internal_resource_path(asset)), "");
    EXPECT_EQ(importer()->get_resource_uid(asset), ResourceUID::INVALID_ID) << "uid://<invalid> is no identifier";
    EXPECT_EQ(resource_files_text(importer()->get_resource_type(asset)), "JSON");

    // Granting etc2 alone selects the etc2 entry.
    granted_features = {"etc2"};
    EXPECT_EQ(resource_files_text(importer()->get_internal_resource_path(asset)),
              "res://.zyrel/imported/hero.png-etc2.json");
    // With s3tc also granted, the answer moves to the s3tc path; ReadingRules shows that the first
    // matching path line in the file wins.
    granted_features = {"s3tc", "etc2"};
    EXPECT_EQ(resource_files_text(importer()->get_internal_resource_path(asset)),
              "res://.zyrel/imported/hero.png-s3tc.json");

    // The converted file is written only now, and the load follows the same feature choice as the
    // query.
    write_res(".zyrel/imported/hero.png-s3tc.json", "[1, 2]");
    const Ref<JSON> loaded = ResourceLoader::load(asset);
    ASSERT_TRUE(loaded.is_valid());
    EXPECT_EQ(Array(loaded->get_data()).size(), 2);
}

TEST_F(ImportRemapTest, ReadingRules) {
    struct Case {
        const char *what;
        const char *text;
        Error result;
        const char *path;
    };
    // A path without a type is OK only when the remap section runs to the end of the file; if
    // another section ends it, the result is ERR_FILE_CORRUPT and the path is kept. The first path
    // line that applies wins, whether it is plain or a feature path. Reading stops at the first
    // section that follows [remap].
    const Case cases[] = {
        {"remap section up to the end, no type", "[remap]\npath=\"res://a.json\"\n", OK, "res://a.json"},
        {"remap section ended by another, no type", "[remap]\npath=\"res://a.json\"\n[deps]\n", ERR_FILE_CORRUPT,
         "res://a.json"},
        {"type and importer, no path, no such importer", "[remap]\ntype=\"JSON\"\nimporter=\"nobody\"\n[deps]\n",
         ERR_FILE_CORRUPT, ""},
        {"type without importer or path", "[remap]\ntype=\"JSON\"\n[deps]\n", ERR_FILE_CORRUPT, ""},
        {"feature path before plain path wins",
         "[remap]\ntype=\"JSON\"\npath.granted=\"res://feature.json\"\npath=\"res://plain.json\"\n[deps]\n", OK,
         "res://feature.json"},
        {"plain path before feature path wins",
         "[remap]\ntype=\"JSON\"\npath=\"res://plain.json\"\npath.granted=\"res://feature.json\"\n[deps]\n", OK,
         "res://plain.json"},
        {"sections after the first other one are not read",
         "[remap]\ntype=\"JSON\"\npath=\"res://a.json\"\n[deps]\nsource=1\n[remap]\npath=\"res://b.json\"\n", OK,
         "res://a.json"},
        {"a non-text path becomes its text", "[remap]\ntype=\"JSON\"\npath=12\n[deps]\n", OK, "12"},
    };
    // This grant makes the "path.granted" lines apply.
    granted_features = {"granted"};
    for (const Case &c : cases) {
        // Every case rewrites the same import file before it is read.
        write_res("asset.bin.import", c.text);
        ResourceFormatImporter::PathAndType record;
        EXPECT_EQ(importer()->_get_path_and_type("res://asset.bin", record, false), c.result) << c.what;
        EXPECT_EQ(resource_files_text(record.path), c.path) << c.what;
    }

    // The missing import file is the open error; queries answer empty values.
    ResourceFormatImporter::PathAndType record;
    // Without an import file, the open error itself is returned.
    EXPECT_EQ(importer()->_get_path_and_type("res://missing.bin", record, false), ERR_FILE_NOT_FOUND);
    Error err = OK;
    EXPECT_TRUE(importer()->load("res://missing.bin", "", &err).is_null());
    EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
    EXPECT_FALSE(importer()->is_import_valid("res://missing.bin"));
    // A missing import file gives an identifier of -1.
    EXPECT_EQ(importer()->get_resource_uid("res://missing.bin"), -1);
}

TEST_F(ImportRemapTest, ValidityAndSyntaxErrors) {
    // The path value "[1," is never closed, so parsing fails after group_file and type have been
    // read.
    write_res("bad.bin.import", "[remap]\ngroup_file=\"res://g.group\"\ntype=\"JSON\"\npath=[1,\n");
    {
        // ErrorCapture collects the engine's error reports, so the test can expect exactly one,
        // prefixed with the importer's load and the import file path.
        ErrorCapture capture;
        ResourceFormatImporter::PathAndType record;
        EXPECT_NE(importer()->_get_path_and_type("res://bad.bin", record, false), OK);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error.rfind("ResourceFormatImporter::load - res://bad.bin.import:", 0), 0u)
            << capture.reports[0].error;
        // What was read before the error stays in the record.
        EXPECT_EQ(resource_files_text(record.type), "JSON");
    }
    {
        ErrorCapture capture;
        // The validity flag stays true through a syntax error, so the group file still answers.
        EXPECT_TRUE(importer()->is_import_valid("res://bad.bin"));
        EXPECT_EQ(resource_files_text(importer()->get_import_group_file("res://bad.bin")), "res://g.group");
    }

    // valid=false makes the import invalid, and the group file then reads as empty even though the
    // file names one.
    write_res("stale.bin.import", "[remap]\nvalid=false\ngroup_file=\"res://g.group\"\n");
    EXPECT_FALSE(importer()->is_import_valid("res://stale.bin"));
    EXPECT_EQ(resource_files_text(importer()->get_import_group_file("res://stale.bin")), "");
    // handles_type answers true both for an empty name and for a class that does not exist.
    EXPECT_TRUE(importer()->handles_type(""));
    EXPECT_TRUE(importer()->handles_type("NoSuchClass"));
}

TEST_F(ImportRemapTest, ImporterList) {
    // With no importers registered, no importer is found and the order is 0.
    EXPECT_TRUE(importer()->get_importer_by_file("res://a.png").is_null());
    EXPECT_EQ(importer()->get_import_order("res://a.png"), 0);

    // The class must be registered with ClassDB before its instances are added as importers.
    ClassDB::register_class<FixedImporter>();
    const Ref<FixedImporter> low = make_importer("low", {"png", "jpg"}, 1.0f, 5);
    const Ref<FixedImporter> high = make_importer("high", {"PNG"}, 2.0f, 100);
    const Ref<FixedImporter> same = make_importer("same", {"jpg"}, 1.0f);
    const Ref<FixedImporter> never = make_importer("never", {"svg"}, 0.0f);
    const Ref<FixedImporter> no_file = make_importer("no_file", {"cfg", "png"});
    no_file->resource_type = "JSON";
    // Registration order decides ties: low comes before same, so low wins jpg at equal priority
    // 1.0.
    for (const Ref<FixedImporter> &i : {low, high, same, never, no_file}) {
        importer()->add_importer(i);
    }

    struct Case {
        const char *path;
        const char *importer;
    };
    const Case cases[] = {
        {"res://a.png", "high"},  {"res://a.JPG", "low"}, // equal priority: the earlier importer
        {"res://apng", "high"},                           // the bare suffix is compared, without a dot
        {"res://a.svg", nullptr},                         // priority 0 is never chosen
        {"res://a.txt", nullptr},
    };
    for (const Case &c : cases) {
        const Ref<ResourceImporter> found = importer()->get_importer_by_file(c.path);
        EXPECT_EQ(found.is_valid() ? resource_files_text(found->get_importer_name()) : "", c.importer ? c.importer : "")
            << c.path;
    }
    // high is chosen for png, so its order of 100 is reported.
    EXPECT_EQ(importer()->get_import_order("res://a.png"), 100);

    // An import file names its importer; its order wins over the extension's.
    write_res("b.png.import", "[remap]\nimporter=\"low\"\ntype=\"JSON\"\npath=\"res://b.json\"\n");
    // The order comes from low, the importer named in the import file, even though high is the one
    // chosen by the png extension.
    EXPECT_EQ(importer()->get_import_order("res://b.png"), 5);

    List<String> extensions;
    importer()->get_recognized_extensions(&extensions);
    std::vector<std::string> listed;
    for (const String &e : extensions) {
        listed.push_back(resource_files_text(e));
    }
    // Each extension appears once, in registration order, compared with case: low's jpg and png
    // hide the later jpg of same and png of no_file, while PNG stays as a separate entry.
    EXPECT_EQ(listed, (std::vector<std::string>{"png", "jpg", "PNG", "svg", "cfg"}));
    extensions.clear();
    importer()->get_recognized_extensions_for_type("Resource", &extensions);
    EXPECT_EQ(extensions.size(), 2) << "only the importer of a resource type deriving from Resource";

    // With an importer that writes no converted file, a missing path is expected.
    write_res("c.cfg.import", "[remap]\nimporter=\"no_file\"\ntype=\"JSON\"\n[deps]\n");
    ResourceFormatImporter::PathAndType record;
    // This is OK because no_file has an empty save extension.
    EXPECT_EQ(importer()->_get_path_and_type("res://c.cfg", record, false), OK);
    // The same shape of import file, now naming an importer with a save extension, lacks the
    // expected path and reads as corrupt.
    low->save_extension = "res";
    write_res("d.png.import", "[remap]\nimporter=\"low\"\ntype=\"JSON\"\n[deps]\n");
    EXPECT_EQ(importer()->_get_path_and_type("res://d.png", record, false), ERR_FILE_CORRUPT);
}

TEST_F(ImportRemapTest, SaverRewritesTheIdentifierInTheImportFile) {
    copy_fixture("scores.csv.import", "scores.csv.import");
    // set_uid writes the new identifier into the asset's import file; the converted path stays
    // unchanged.
    EXPECT_EQ(ResourceSaver::set_uid("res://scores.csv", 51), OK);
    EXPECT_EQ(importer()->get_resource_uid("res://scores.csv"), 51);
    EXPECT_EQ(resource_files_text(importer()->get_internal_resource_path("res://scores.csv")),
              "res://.zyrel/imported/scores.csv-5d41.json");
    EXPECT_NE(read_file(path("project/scores.csv.import")).find("uid=\"uid://br\""), std::string::npos);

    EXPECT_EQ(ResourceSaver::set_uid("res://scores.csv", -1), OK);
    EXPECT_NE(read_file(path("project/scores.csv.import")).find("uid=\"uid://<invalid>\""), std::string::npos);

    // The saver is called directly here, without going through ResourceSaver.
    Ref<ResourceFormatImporterSaver> saver;
    saver.instantiate();
    // An asset without an import file is refused, and no import file is created for it.
    EXPECT_NE(saver->set_uid("res://no_asset.csv", 3), OK);
    EXPECT_FALSE(FileAccess::exists("res://no_asset.csv.import"));
}

} // namespace
