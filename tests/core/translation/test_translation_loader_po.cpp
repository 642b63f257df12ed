/*
 * Tests the PO/MO translation loader by writing catalogue bytes to scratch files, loading them
 * through TranslationLoaderPO, and checking the locale, messages, plural forms and reported
 * errors. CatalogueFile owns one file for the life of a test. Its load() hands an opened
 * FileAccess straight to load_translation, so the format is read from the bytes and not from the
 * name. mo_file builds little-endian MO images whose header words the error tests then overwrite
 * at fixed byte offsets. The error tests capture reports and compare only a prefix of the last
 * one, with the file path substituted in. The last test goes through the loader's resource-format
 * interface and the ResourceLoader registry.
 */
#include "translation_fixture.h"

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/translation_loader_po.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

const char *const PO_HEADER = "msgid \"\"\n"
                              "msgstr \"\"\n"
                              "\"Language: de\\n\"\n"
                              "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";

// A catalogue file in a scratch folder, removed with the test.
class CatalogueFile {
public:
    // Engine form of the native file name, as FileAccess and the loaders take it.
    String path;

    // Defaults to a .po name. Callers pass "mo" or any other extension to test how the name
    // affects loading.
    explicit CatalogueFile(const std::string &p_bytes, const char *p_extension = "po") {
        char pattern[] = "/tmp/zyrel-po-XXXXXX";
        const int fd = mkstemp(pattern);
        // mkstemp only supplies a unique name. Its file is closed and unlinked at once, and the
        // catalogue is written under that name with the extension appended.
        close(fd);
        unlink(pattern);
        file_name = std::string(pattern) + "." + p_extension;
        // Binary mode, and operator<< writes the whole std::string, so embedded NUL bytes and MO
        // words reach the file unchanged.
        std::ofstream(file_name, std::ios::binary) << p_bytes;
        path = String::utf8(file_name.c_str());
    }
    // Removes the written file when the test's object goes out of scope.
    ~CatalogueFile() { std::remove(file_name.c_str()); }

    // r_error may be null, for tests that only check the returned reference.
    Ref<Translation> load(Error *r_error = nullptr) const {
        Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
        return TranslationLoaderPO::load_translation(f, r_error);
    }

private:
    // Native name used for writing and for removal in the destructor.
    std::string file_name;
};

// Appends the value least significant byte first. For example, 0x950412de becomes the bytes de 12
// 04 95.
void put32(std::string &r_bytes, uint32_t p_value) {
    for (int i = 0; i < 4; i++) {
        r_bytes += char((p_value >> (8 * i)) & 0xff);
    }
}

// An MO file: header, both descriptor tables, then the strings.
std::string mo_file(const std::vector<std::pair<std::string, std::string>> &p_entries, uint32_t p_revision = 0) {
    // The header is seven 32-bit words, so the source descriptor table starts at byte 28. Each
    // descriptor is 8 bytes: a length, then an offset. The translation table follows, and the
    // strings come after both tables. With two entries: sources at 28, translations at 44, first
    // string at 60.
    const uint32_t count = uint32_t(p_entries.size());
    const uint32_t sources = 28;
    const uint32_t translations = sources + 8 * count;
    uint32_t data = translations + 8 * count;
    std::string head;
    put32(head, 0x950412de);
    put32(head, p_revision);
    put32(head, count);
    put32(head, sources);
    put32(head, translations);
    // A hash table size and offset of zero: the file has no hash table.
    put32(head, 0);
    put32(head, 0);
    std::string tables_src, tables_dst, strings;
    for (const auto &entry : p_entries) {
        put32(tables_src, uint32_t(entry.first.size()));
        put32(tables_src, data);
        // Each string is stored with a NUL after it, but its descriptor records the length without
        // it. So "Hello" has length 5, and the next offset is 6 bytes further on.
        strings += entry.first + '\0';
        data += uint32_t(entry.first.size()) + 1;
    }
    // Translations are placed after all the source strings, so data carries on from where the
    // first loop stopped.
    for (const auto &entry : p_entries) {
        put32(tables_dst, uint32_t(entry.second.size()));
        put32(tables_dst, data);
        strings += entry.second + '\0';
        data += uint32_t(entry.second.size()) + 1;
    }
    return head + tables_src + tables_dst + strings;
}

// Given as the translation of the empty source string, which is where an MO file keeps its header.
const std::string MO_HEADER = "Language: fr\nPlural-Forms: nplurals=2; plural=(n > 1);\n";

} // namespace

// Covers a comment line, a fuzzy entry, a context, a message continued over several quoted lines,
// and a plural entry, all in one catalogue.
TEST_F(TranslationTest, PoFileLoads) {
    const CatalogueFile file(std::string(PO_HEADER) + "# a comment\n"
                                                      "msgid \"Hello\"\n"
                                                      "msgstr \"Hallo\"\n\n"
                                                      "#, fuzzy\n"
                                                      "msgid \"Draft\"\n"
                                                      "msgstr \"Entwurf\"\n\n"
                                                      "msgctxt \"menu\"\n"
                                                      "msgid \"Open\"\n"
                                                      "msgstr \"\u00D6ffnen\"\n\n"
                                                      "msgid \"Open\"\n"
                                                      "msgstr \"\"\n"
                                                      "\"Auf\\\"\"\n"
                                                      "\"machen\\n\" trailing text\n\n"
                                                      "msgid \"file\"\n"
                                                      "msgid_plural \"files\"\n"
                                                      "msgstr[0] \"Datei\"\n"
                                                      "msgstr[1] \"Dateien\"\n");
    // Starts as ERR_BUG so that the OK check proves the load wrote the code.
    Error error = ERR_BUG;
    Ref<Translation> t = file.load(&error);
    ASSERT_TRUE(t.is_valid());
    EXPECT_EQ(error, OK);
    EXPECT_EQ(utf8(t->get_locale()), "de");
    EXPECT_EQ(utf8(t->get_message("Hello")), "Hallo");
    // The fuzzy entry is not stored, so the lookup gives an empty StringName.
    EXPECT_EQ(t->get_message("Draft"), StringName());
    EXPECT_EQ(utf8(t->get_message("Open", "menu")), "\u00D6ffnen");
    // The continuation strings are joined after the empty msgstr, and the escapes \" and \n are
    // decoded. The text after the last closing quote does not appear in the result.
    EXPECT_EQ(utf8(t->get_message("Open")), "Auf\"machen\n");
    // With the rule (n != 1), n = 2 selects form 1.
    EXPECT_EQ(utf8(t->get_plural_message("file", "files", 2)), "Dateien");
    // Four messages: Hello, Open in context menu, Open without context, and the plural file. The
    // fuzzy Draft is not counted.
    EXPECT_EQ(t->get_message_count(), 4);
}

TEST_F(TranslationTest, PoHeaderAlone) {
    // A header-only file loads with no messages. With both Language and X-Language present, the
    // locale comes out as the X-Language value.
    const CatalogueFile file("msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"X-Language: fr\\n\"\n");
    Ref<Translation> t = file.load();
    ASSERT_TRUE(t.is_valid());
    EXPECT_EQ(utf8(t->get_locale()), "fr");
    EXPECT_EQ(t->get_message_count(), 0);
}

// Every case must give a null reference and ERR_FILE_CORRUPT, and its last report must start with
// the expected text once %s is replaced by the file's path.
TEST_F(TranslationTest, PoErrors) {
    struct Case {
        const char *name;
        std::string text;
        std::string message; // %s is the path
    };
    const std::string one_form = std::string(PO_HEADER) + "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n";
    const Case cases[] = {
        {"no header", "msgid \"a\"\nmsgstr \"b\"\n", "No config found in file: '%s'."},
        {"plural without rules", "msgid \"\"\nmsgstr \"Language: de\\n\"\n\nmsgid \"a\"\nmsgid_plural \"as\"\n",
         "PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:5."},
        {"too few forms before another entry", one_form + "\nmsgid \"b\"\nmsgstr \"c\"\n",
         "Number of 'msgstr[]' doesn't match with number of plural forms: %s:10."},
        {"too few forms at the end", one_form + "\n", "Unexpected EOF while reading PO file at: %s:10."},
        {"too many forms", one_form + "msgstr[1] \"y\"\nmsgstr[2] \"z\"\n",
         "Unexpected plural form while parsing: %s:10."},
        {"two-digit form number", one_form + "msgstr[10] \"y\"\n", "Invalid line '] \"y\"' while parsing: %s:9."},
        {"msgstr first", "msgstr \"x\"\n",
         "Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:1."},
        {"msgid twice", "msgid \"a\"\nmsgid \"b\"\n",
         "Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:2."},
        {"msgctxt too early", "msgctxt \"a\"\n",
         "Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:1."},
        {"form without plural", std::string(PO_HEADER) + "msgid \"a\"\nmsgstr[0] \"x\"\n",
         "Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' while parsing: %s:7."},
        {"plural id out of place", std::string(PO_HEADER) + "msgid \"a\"\nmsgstr \"b\"\nmsgid_plural \"as\"\n",
         "Unexpected 'msgid_plural', was expecting 'msgid' before 'msgid_plural' while parsing: %s:8."},
        {"text outside an entry", "\"loose\"\n", "Invalid line '\"loose\"' while parsing: %s:1."},
        {"unclosed string", "msgid \"abc\\\"\n", "Expected '\"' at end of message while parsing: %s:1."},
        {"byte-swapped MO magic", std::string("\x95\x04\x12\xde", 4) + "rest", "Invalid line '"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogueFile file(c.text);
        // A fresh capture for each case, so reports.back() belongs to this load only.
        ErrorCapture capture;
        // Starts at OK, so ERR_FILE_CORRUPT can only come from the load.
        Error error = OK;
        EXPECT_TRUE(file.load(&error).is_null());
        EXPECT_EQ(error, ERR_FILE_CORRUPT);
        ASSERT_FALSE(capture.reports.empty());
        std::string expected = c.message;
        // A message without %s, like the MO-magic case, is used as a bare prefix.
        const size_t at = expected.find("%s");
        if (at != std::string::npos) {
            expected.replace(at, 2, utf8(file.path));
        }
        const ErrorCapture::Report &report = capture.reports.back();
        // Uses the report's message when it has one, otherwise its condition text.
        const std::string text = report.message.empty() ? report.error : report.message;
        EXPECT_EQ(text.substr(0, expected.size()), expected);
    }
}

// The context entry joins context and source with the byte 0x04. The plural source is "file", NUL,
// "files": 10 bytes. Its translation holds three NUL-separated forms: 7 + 1 + 8 + 1 + 9 = 26
// bytes.
TEST_F(TranslationTest, MoFileLoads) {
    const CatalogueFile file(mo_file({
                                 {"", MO_HEADER},
                                 {"Hello", "Bonjour"},
                                 {std::string("menu\x04Open"), "Ouvrir"},
                                 {std::string("file\0files", 10), std::string("fichier\0fichiers\0fichiers!", 26)},
                             }),
                             "mo");
    Ref<Translation> t = file.load();
    ASSERT_TRUE(t.is_valid());
    EXPECT_EQ(utf8(t->get_locale()), "fr");
    // The header's Plural-Forms line is kept as the rules override, without its newline.
    EXPECT_EQ(utf8(t->get_plural_rules_override()), "Plural-Forms: nplurals=2; plural=(n > 1);");
    EXPECT_EQ(utf8(t->get_message("Hello")), "Bonjour");
    EXPECT_EQ(utf8(t->get_message("Open", "menu")), "Ouvrir");
    // Three forms are kept whatever the rules say.
    EXPECT_EQ(utf8(t->get_plural_message("file", "files", 0)), "fichier");
    // Five is the two singular translations plus the three plural forms.
    EXPECT_EQ(t->get_translated_message_list().size(), 5);

    // The revision's top 16 bits are the major number: 0x00010000 is major 1, minor 0, and 1 is
    // major 0, minor 1. Both load, while the case below with major 2 is refused.
    for (uint32_t revision : {0x00010000u, 0x00000001u}) {
        const CatalogueFile versioned(mo_file({{"", MO_HEADER}}, revision), "mo");
        EXPECT_TRUE(versioned.load().is_valid()) << revision;
    }
}

// Every case must fail with ERR_FILE_CORRUPT instead of reading outside the file's bytes.
TEST_F(TranslationTest, MoErrorsNeverReadPastTheFile) {
    // Two entries, so the source table is at 28, the translation table at 44 and the strings at
    // 60.
    const std::string good = mo_file({{"", MO_HEADER}, {"Hello", "Bonjour"}});
    // Copies the good image and overwrites the four bytes at p_at with p_value, least significant
    // byte first.
    auto patched = [&](size_t p_at, uint32_t p_value) {
        std::string bytes = good;
        for (int i = 0; i < 4; i++) {
            bytes[p_at + i] = char((p_value >> (8 * i)) & 0xff);
        }
        return bytes;
    };
    struct Case {
        const char *name;
        std::string bytes;
        const char *message;
    };
    // Offsets patched: 4 is the revision, 8 the entry count, and 12 the source-table offset. 36 is
    // the length field of the second source descriptor, and 48 the offset field of the first
    // translation descriptor. 40 bytes keep the header but cut into the descriptor tables.
    const Case cases[] = {
        {"major revision 2", patched(4, 0x00020003), "Unsupported MO file "},
        {"no header entry", mo_file({{"Hello", "Bonjour"}}), "No config found in file: "},
        {"entry count past the tables", patched(8, 0x40000000), "Corrupt MO file "},
        {"source table past the end", patched(12, 0xfffffff0), "Corrupt MO file "},
        {"string length past the end", patched(28 + 8, 0x7fffffff), "Corrupt MO file "},
        {"string offset past the end", patched(28 + 16 + 4, 0xffffff00), "Corrupt MO file "},
        {"cut short", good.substr(0, 40), "Corrupt MO file "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CatalogueFile file(c.bytes, "mo");
        ErrorCapture capture;
        Error error = OK;
        EXPECT_TRUE(file.load(&error).is_null());
        EXPECT_EQ(error, ERR_FILE_CORRUPT);
        ASSERT_FALSE(capture.reports.empty());
        const ErrorCapture::Report &report = capture.reports.back();
        const std::string text = report.message.empty() ? report.error : report.message;
        // Prefix match on the expected start; the full text is printed if it fails.
        EXPECT_EQ(text.substr(0, strlen(c.message)), c.message) << text;
    }
}

// Checks the loader as a resource format: the type it reports per extension, the types and
// extensions it claims, a missing file, a misnamed file and loading through the registry.
TEST_F(TranslationTest, PoLoaderAnswersForItsFormats) {
    Ref<TranslationLoaderPO> loader;
    loader.instantiate();
    // The upper-case .PO still maps to Translation, while .pot gives an empty type.
    EXPECT_EQ(utf8(loader->get_resource_type("res://lang/de.PO")), "Translation");
    EXPECT_EQ(utf8(loader->get_resource_type("res://lang/de.mo")), "Translation");
    EXPECT_EQ(utf8(loader->get_resource_type("res://lang/template.pot")), "");
    EXPECT_TRUE(loader->handles_type("Translation"));
    EXPECT_FALSE(loader->handles_type("Resource"));
    List<String> extensions;
    loader->get_recognized_extensions(&extensions);
    ASSERT_EQ(extensions.size(), 2);
    EXPECT_EQ(utf8(extensions.front()->get()), "po");
    EXPECT_EQ(utf8(extensions.back()->get()), "mo");

    ErrorCapture capture;
    Error error = OK;
    // A missing file gives a null reference, ERR_CANT_OPEN and the open error as the last report.
    EXPECT_TRUE(loader->load("/nonexistent/zyrel/de.po", "", &error).is_null());
    EXPECT_EQ(error, ERR_CANT_OPEN);
    EXPECT_EQ(capture.reports.back().message, "Cannot open file '/nonexistent/zyrel/de.po'.");

    // The extension does not decide the format: an MO file named .po loads.
    const CatalogueFile file(mo_file({{"", MO_HEADER}, {"Hello", "Bonjour"}}), "po");
    Ref<Translation> t = loader->load(file.path);
    ASSERT_TRUE(t.is_valid());
    EXPECT_EQ(utf8(t->get_message("Hello")), "Bonjour");

    // The core registration installs the loader with the registry.
    const CatalogueFile po(std::string(PO_HEADER) + "msgid \"Yes\"\nmsgstr \"Ja\"\n");
    // The file was never loaded by hand; the registry finds the PO loader for the path by itself.
    Ref<Translation> through_registry = ResourceLoader::load(po.path, "", ResourceFormatLoader::CACHE_MODE_IGNORE);
    ASSERT_TRUE(through_registry.is_valid());
    EXPECT_EQ(utf8(through_registry->get_message("Yes")), "Ja");
}
