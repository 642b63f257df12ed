/*
 * Checks String's URL and path helpers: parse_url splitting a URL into scheme, host, port, path
 * and fragment, and path simplification and dissection. It also checks joining, relative paths
 * between two locations, and the path, filename and colour predicates. The results are compared as
 * UTF-8 text.
 */
#include "core/string/ustring.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

TEST(StringPath, ParseUrl) {
    struct Case {
        const char *url;
        Error result;
        const char *scheme, *host;
        int port;
        const char *path, *fragment;
    };
    // Scheme and host are lowercased, but path and fragment are not. User info before '@' is
    // dropped, the query stays in the path, and brackets around an IPv6 host are removed. Parsing
    // fails on an empty host, a ':' with no port, port 0 or above 65535, an unbracketed IPv6
    // address, or a scheme with a space. Parts read before the failure stay written (port 65536,
    // host "a b").
    const Case cases[] = {
        {"HTTPS://usr@MyHost:8080/a/B?x=1#Top", OK, "https://", "myhost", 8080, "/a/B?x=1", "Top"},
        {"MyHost/x", OK, "", "myhost", 0, "/x", ""},
        {"[::1]:8080/x", OK, "", "::1", 8080, "/x", ""},
        {"ws://h", OK, "ws://", "h", 0, "", ""},
        {"", ERR_INVALID_PARAMETER, "", "", 0, "", ""},
        {"http://", ERR_INVALID_PARAMETER, "http://", "", 0, "", ""},
        {"http://:80", ERR_INVALID_PARAMETER, "http://", "", 0, "", ""},
        {"host:", ERR_INVALID_PARAMETER, "", "host", 0, "", ""},
        {"host:0", ERR_INVALID_PARAMETER, "", "host", 0, "", ""},
        {"host:65536", ERR_INVALID_PARAMETER, "", "host", 65536, "", ""},
        {"::1", ERR_INVALID_PARAMETER, "", "", 0, "", ""},
        {"[::1", ERR_INVALID_PARAMETER, "", "", 0, "", ""},
        {"a b://h", ERR_INVALID_PARAMETER, "", "a b", 0, "//h", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url);
        // Outputs start as "x" and -1, so any field parse_url leaves unwritten shows up; every
        // case here overwrites all of them.
        String scheme("x"), host("x"), path("x"), fragment("x");
        int port = -1;
        EXPECT_EQ(String(c.url).parse_url(scheme, host, port, path, fragment), c.result);
        EXPECT_EQ(string_test_utf8(scheme), c.scheme);
        EXPECT_EQ(string_test_utf8(host), c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(string_test_utf8(path), c.path);
        EXPECT_EQ(string_test_utf8(fragment), c.fragment);
    }
}

TEST(StringPath, TakingApartAndJoining) {
    struct Case {
        String result;
        const char *expected;
    };
    const Case cases[] = {
        {String("a/./b/../c").simplify_path(), "a/c"},
        {String("/../a").simplify_path(), "/a"},
        {String("../a/../../b").simplify_path(), "../../b"},
        {String("C:/x/../../y").simplify_path(), "C:/y"},
        {String("res://a//b/").simplify_path(), "res://a/b"},
        {String("res://../a").simplify_path(), "res://../a"},
        {String("user://../x").simplify_path(), "user://x"},
        {String("//server/share/../x").simplify_path(), "//server/x"},
        {String("\\a\\b").simplify_path(), "\\a/b"},
        {String("a/../../b").simplify_path(), "../b"},
        {String("./").simplify_path(), ""},
        {String("").simplify_path(), ""},
        {String("res://a/b/c.txt").get_base_dir(), "res://a/b"},
        {String("res://c.txt").get_base_dir(), "res://"},
        {String("/a").get_base_dir(), "/"},
        {String("a/b").get_base_dir(), "a"},
        {String("a").get_base_dir(), ""},
        {String("C:/a/b").get_base_dir(), "C:/a"},
        {String("//srv/share/d/f").get_base_dir(), "//srv/share/d"},
        {String("//server/share").get_base_dir(), "//server"},
        {String("/").get_base_dir(), "/"},
        {String("").get_base_dir(), ""},
        {String("a/b\\c").get_file(), "c"},
        {String("abc").get_file(), "abc"},
        {String("a/b.tar.gz").get_extension(), "gz"},
        {String("dir.d/file").get_extension(), ""},
        {String(".hidden").get_extension(), "hidden"},
        {String("a.").get_extension(), ""},
        {String("a/b.tar.gz").get_basename(), "a/b.tar"},
        {String(".hidden").get_basename(), ""},
        {String("dir.d/file").get_basename(), "dir.d/file"},
        {String("a").path_join("b"), "a/b"},
        {String("a/").path_join("b"), "a/b"},
        {String("a").path_join("/b"), "a/b"},
        {String("").path_join("b"), "b"},
        {String("a").path_join(""), "a/"},
        {String("/a/b").path_to("/a/c"), "../c/"},
        {String("/a").path_to("/a/b/c"), "b/c/"},
        {String("/a/b").path_to("/a"), "../"},
        {String("/a").path_to("/a"), "./"},
        {String("res://").path_to("res://x"), "x/"},
        {String("C:/a").path_to("D:/b"), "D:/b"},
        {String("C:/a").path_to("C:/b"), "../b/"},
        {String("/a").path_to("res://b"), "res://b"},
        {String("/").path_to("/a"), "a/"},
        {String("/a").path_to("/"), "../"},
        {String("/a/b").path_to_file("/a/c/f.txt"), "../c/f.txt"},
        {String("/a").path_to_file("res://f.txt"), "res://f.txt"},
        {String(" a:b?c ").validate_filename(), "a_b_c"},
    };
    // Each result is computed when the table is built, so a failure is located by its index rather
    // than by a trace.
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(string_test_utf8(cases[i].result), cases[i].expected) << "case " << i;
    }
}

TEST(StringPath, Tests) {
    // A lone slash or backslash, a drive with either slash, and a scheme all count as absolute;
    // "a:b" counts as relative.
    for (const char *absolute : {"/", "\\", "res://x", "C:\\x", "C:/x"}) {
        EXPECT_TRUE(String(absolute).is_absolute_path()) << absolute;
    }
    for (const char *relative : {"a/b", "", "a:b"}) {
        EXPECT_TRUE(String(relative).is_relative_path()) << relative;
    }
    // A network share starts with two backslashes; a single leading '/' is not one.
    EXPECT_FALSE(String("/a").is_network_share_path());
    EXPECT_TRUE(String("\\\\srv").is_network_share_path());
    EXPECT_FALSE(String("res://a.tscn::3").is_resource_file());
    EXPECT_TRUE(String("res://a.tscn").is_resource_file());
    EXPECT_FALSE(String("user://a").is_resource_file());
    for (const char *valid : {"a b", "x.txt"}) {
        EXPECT_TRUE(String(valid).is_valid_filename()) << valid;
    }
    for (const char *invalid : {" a", "a ", "", "a:b", "a%b", "a|b", "a/b", "a\\b", "a\"b"}) {
        EXPECT_FALSE(String(invalid).is_valid_filename()) << invalid;
    }
    // A '#' followed by a non-hex character fails the HTML colour check.
    EXPECT_TRUE(String("#ff00ff").is_valid_html_color());
    EXPECT_FALSE(String("#ff00fg").is_valid_html_color());
}
