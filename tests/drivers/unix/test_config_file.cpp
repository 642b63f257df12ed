/*
 * Tests ConfigFile inside the UnixFilesTest temporary-directory fixture. The cases cover section
 * and key order in the text output, quoting of odd names through a save and load, merging and
 * erasing while parsing, parse and lookup error reports, and password-encrypted files.
 */
#include "core/error/error_capture.h"
#include "unix_fixture.h"

#include "core/io/config_file.h"

namespace {

using ConfigFileTest = UnixFilesTest;

Ref<ConfigFile> new_config() {
    Ref<ConfigFile> config;
    config.instantiate();
    return config;
}

TEST_F(ConfigFileTest, SectionsKeepOrderAndTheNamelessSectionLeads) {
    Ref<ConfigFile> config = new_config();
    config->set_value("S", "a", 1);
    config->set_value("S", "b", "text");
    config->set_value("", "top", 2.5);
    config->set_value("S", "a", 3); // Replacing keeps the place.
    // The nameless section is written first with no header. Each section is followed by a blank
    // line, and strings are quoted.
    EXPECT_EQ(utf8_text(config->encode_to_text()), "top=2.5\n\n[S]\n\na=3\nb=\"text\"\n");
    config->erase_section_key("S", "a");
    config->set_value("S", "a", 4); // Erased and set again: to the end.
    EXPECT_EQ(utf8_text(config->encode_to_text()), "top=2.5\n\n[S]\n\nb=\"text\"\na=4\n");

    // Setting a key to Nil erases it, and the section goes once it has no keys left.
    config->set_value("", "top", Variant());
    EXPECT_FALSE(config->has_section(""));
    EXPECT_TRUE(config->has_section_key("S", "b"));
    EXPECT_FALSE(config->has_section_key("T", "b"));
}

TEST_F(ConfigFileTest, KeysNeedingQuotesRoundTrip) {
    Ref<ConfigFile> config = new_config();
    // The key holds a space, '=', ';', brackets, a quote and a non-ASCII character, and the
    // section name holds a ']'; both must survive saving and loading.
    String odd_key = "a b=c;[d]\"e";
    odd_key += char32_t(0xE9);
    config->set_value("sec]tion", odd_key, 7);
    config->set_value("sec]tion", "plain_key", Vector2(1, 2));
    config->set_value("sec]tion", "", 1);
    ASSERT_EQ(config->save(path("c.cfg")), OK);

    Ref<ConfigFile> back = new_config();
    ASSERT_EQ(back->load(path("c.cfg")), OK);
    EXPECT_EQ(int(back->get_value("sec]tion", odd_key)), 7);
    EXPECT_EQ(Vector2(back->get_value("sec]tion", "plain_key")), Vector2(1, 2));
    EXPECT_FALSE(back->has_section_key("sec]tion", "")); // The empty key is dropped on reading.
}

TEST_F(ConfigFileTest, ReadingMergesAndNullErases) {
    Ref<ConfigFile> config = new_config();
    config->set_value("s", "kept", 1);
    config->set_value("s", "erased", 2);
    // "erased = null" removes the key, and the unquoted "new key" is read as "newkey". The text
    // after ';' is ignored, and "[]" does not switch away from "s", so still_s lands there.
    ASSERT_EQ(config->parse("[s]\nerased = null\nnew key = 3 ; comment\n[]\nstill_s = 4\n"), OK);
    EXPECT_EQ(int(config->get_value("s", "kept")), 1);
    EXPECT_FALSE(config->has_section_key("s", "erased"));
    EXPECT_EQ(int(config->get_value("s", "newkey")), 3);
    EXPECT_EQ(int(config->get_value("s", "still_s")), 4);
}

TEST_F(ConfigFileTest, ErrorsNameTheirLineAndKeepEarlierAssignments) {
    Ref<ConfigFile> config = new_config();
    ErrorCapture capture;
    // The first assignment is kept although parsing fails on the next line.
    EXPECT_NE(config->parse("first = 1\nsecond = ]\n"), OK);
    EXPECT_EQ(int(config->get_value("", "first")), 1);
    ASSERT_FALSE(capture.reports.empty());
    // rfind with position 0 matches only at the start, so this checks that the report begins with
    // the prefix.
    EXPECT_EQ(capture.reports.back().error.rfind("ConfigFile parse error at <string>:1: ", 0), 0u)
        << capture.reports.back().error;

    // A given default is returned for a missing key. Without one the result is Nil, and the report
    // checked below is made.
    EXPECT_EQ(config->get_value("none", "x", 5).operator int(), 5);
    EXPECT_EQ(config->get_value("none", "x").get_type(), Variant::NIL);
    EXPECT_EQ(capture.reports.back().message,
              "Couldn't find the given section \"none\" and key \"x\", and no default was given.");
    config->erase_section("none");
    EXPECT_EQ(capture.reports.back().message, "Cannot erase nonexistent section \"none\".");
}

TEST_F(ConfigFileTest, EncryptedFilesNeedTheirPassword) {
    Ref<ConfigFile> config = new_config();
    config->set_value("save", "gold", 42);
    ASSERT_EQ(config->save_encrypted_pass(path("save.cfg"), "secret"), OK);
    Ref<ConfigFile> back = new_config();
    ASSERT_EQ(back->load_encrypted_pass(path("save.cfg"), "secret"), OK);
    EXPECT_EQ(int(back->get_value("save", "gold")), 42);

    ErrorCapture capture;
    Ref<ConfigFile> wrong = new_config();
    // A wrong password gives ERR_FILE_CORRUPT and loads no sections.
    EXPECT_EQ(wrong->load_encrypted_pass(path("save.cfg"), "guess"), ERR_FILE_CORRUPT);
    EXPECT_FALSE(wrong->has_section("save"));
    // A missing file gives ERR_FILE_NOT_FOUND.
    EXPECT_EQ(wrong->load(path("missing.cfg")), ERR_FILE_NOT_FOUND);
}

} // namespace
