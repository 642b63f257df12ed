/*
 * Checks how NodePath parses text into names and sub-names, prints it back, compares and hashes
 * paths, reports bad input and bad indices, and derives new paths by slicing, relative paths,
 * property paths and simplification. A path keeps its parts as StringNames, so every test runs in
 * a fixture that sets up the StringName table before the test and cleans it up after. Error
 * reports are captured with StringTestReports and standard output with StringTestPrints. Results
 * are compared as UTF-8 std::strings so that a failure prints readable text.
 */
#include "core/string/node_path.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

namespace {

// A NodePath holds its parts as StringNames, so the table must exist before any path is built;
// outside setup a StringName constructor reports and gives an empty name.
class NodePathTest : public testing::Test {
protected:
    void SetUp() override { StringName::setup(); }
    void TearDown() override { StringName::cleanup(); }
};

// Converts the parts to UTF-8 in order, so that whole vectors can be compared with EXPECT_EQ and
// printed on failure.
std::vector<std::string> node_path_test_names(const Vector<StringName> &p_names) {
    std::vector<std::string> out;
    for (int i = 0; i < p_names.size(); i++) {
        out.push_back(string_test_utf8(p_names[i]));
    }
    return out;
}

} // namespace

// Each case gives the text, the expected flags, the parts and the canonical printed form.
TEST_F(NodePathTest, ParseAndPrint) {
    struct Case {
        const char *text;
        bool empty;
        bool absolute;
        std::vector<std::string> names;
        std::vector<std::string> subnames;
        const char *printed;
    };
    // Repeated slashes collapse and a trailing one is dropped, so "//a///b/" prints "/a/b". "" and
    // ":" are both empty, while "/" is absolute but not empty. Only the first colon ends the
    // names, so in "a/b:c/d" the slash after it stays inside the sub-name "c/d".
    const Case cases[] = {
        {"", true, false, {}, {}, ""},
        {"/", false, true, {}, {}, "/"},
        {":", true, false, {}, {}, ""},
        {"a:", false, false, {"a"}, {}, "a"},
        {"//a///b/", false, true, {"a", "b"}, {}, "/a/b"},
        {"a//b:", false, false, {"a", "b"}, {}, "a/b"},
        {":x", false, false, {}, {"x"}, ":x"},
        {"/root/Main/Player:position:x",
         false,
         true,
         {"root", "Main", "Player"},
         {"position", "x"},
         "/root/Main/Player:position:x"},
        {"%Unique/../x", false, false, {"%Unique", "..", "x"}, {}, "%Unique/../x"},
        {"a/b:c/d", false, false, {"a", "b"}, {"c/d"}, "a/b:c/d"},
    };
    for (const Case &c : cases) {
        // The trace names the failing input, since one loop runs every case.
        SCOPED_TRACE(c.text);
        const NodePath path{String(c.text)};
        EXPECT_EQ(path.is_empty(), c.empty);
        EXPECT_EQ(path.is_absolute(), c.absolute);
        EXPECT_EQ(node_path_test_names(path.get_names()), c.names);
        EXPECT_EQ(node_path_test_names(path.get_subnames()), c.subnames);
        EXPECT_EQ(path.get_name_count(), int(c.names.size()));
        EXPECT_EQ(path.get_subname_count(), int(c.subnames.size()));
        // Converting to String gives the canonical form, which can differ from the input, as "a:"
        // prints "a".
        EXPECT_EQ(string_test_utf8(String(path)), c.printed);
    }
}

TEST_F(NodePathTest, NamesKeepTheirCodeUnits) {
    // A path is split, not decoded: a lone surrogate stays in its name without a report.
    const String text = string_test_from_units({'a', 0xdc00, '/', 'b', ':', 0xd800});
    // Capturing standard output proves that no malformed-text line is printed while the path is
    // split.
    StringTestPrints prints;
    const NodePath path(text);
    EXPECT_EQ(prints.take(), "");
    ASSERT_EQ(path.get_name_count(), 2);
    ASSERT_EQ(path.get_subname_count(), 1);
    // The lone trail unit 0xdc00 stays in the first name, and the lone lead 0xd800 becomes the
    // only sub-name.
    EXPECT_EQ(string_test_units(path.get_name(0)), (std::vector<char32_t>{'a', 0xdc00}));
    EXPECT_EQ(string_test_units(path.get_subname(0)), (std::vector<char32_t>{0xd800}));
    // Printing rebuilds exactly the original units, so the round trip through NodePath loses
    // nothing.
    EXPECT_TRUE(String(path) == text);
}

TEST_F(NodePathTest, InvalidTextReportsAndIsEmpty) {
    // Each text contains an empty part between two colons. The constructor reports once from
    // "NodePath" with the text in the message, and leaves the path empty.
    for (const char *text : {"a::b", ":a::b", "::"}) {
        SCOPED_TRACE(text);
        StringTestReports reports;
        const NodePath path{String(text)};
        EXPECT_TRUE(path.is_empty());
        ASSERT_EQ(reports.reports.size(), 1u);
        EXPECT_EQ(reports.reports[0].error, "Method/function failed.");
        EXPECT_EQ(reports.reports[0].message, std::string("Invalid NodePath '") + text + "'.");
        EXPECT_EQ(reports.reports[0].function, "NodePath");
    }
}

TEST_F(NodePathTest, EqualityAndHash) {
    const NodePath a1{String("a/b:c")};
    const NodePath a2{String("a/b:c")};
    const NodePath absolute{String("/a/b:c")};
    const NodePath other{String("a/b:d")};
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(a1.hash(), a2.hash());
    EXPECT_NE(a1, absolute);
    EXPECT_NE(a1.hash(), absolute.hash());
    EXPECT_NE(a1, other);
    EXPECT_NE(a1, NodePath());
    EXPECT_EQ(NodePath(), NodePath());
    // A default path has no data, and its hash is 0.
    EXPECT_EQ(NodePath().hash(), 0u);

    // The hash mixes the joined names and sub-names, and flips for relative paths.
    const uint32_t n = StringName("a/b").hash();
    const uint32_t s = StringName("c").hash();
    uint64_t v = (uint64_t(n) << 32) | s;
    v = (~v) + (v << 18);
    v = v ^ (v >> 31);
    v = v * 21;
    v = v ^ (v >> 11);
    v = v * 65;
    const uint32_t h = uint32_t(v ^ (v >> 22));
    // An absolute path gets h unchanged.
    EXPECT_EQ(absolute.hash(), h);
    // A relative path gets the bitwise complement of h, which is why a1 and the absolute path hash
    // differently.
    EXPECT_EQ(a1.hash(), h ^ 0xffffffffu);

    const NodePath copy = a1;
    EXPECT_EQ(copy, a1);
    Vector<StringName> names;
    names.push_back(StringName("a"));
    names.push_back(StringName("b"));
    Vector<StringName> subnames;
    subnames.push_back(StringName("c"));
    // A path built from parts equals the parsed text; the false flag makes it relative.
    EXPECT_EQ(NodePath(names, subnames, false), a1);
    EXPECT_EQ(NodePath(names, true), NodePath(String("/a/b")));
    // With no parts, a relative path is empty, while an absolute one still stands for "/" and is
    // not empty.
    EXPECT_TRUE(NodePath(Vector<StringName>(), false).is_empty());
    EXPECT_FALSE(NodePath(Vector<StringName>(), true).is_empty());
}

TEST_F(NodePathTest, AccessorsAndTheirErrors) {
    const NodePath path{String("/a/b:c:d")};
    EXPECT_EQ(path.get_name(1), StringName("b"));
    EXPECT_EQ(path.get_subname(1), StringName("d"));
    // Names are joined with '/' and sub-names with ':'.
    EXPECT_EQ(path.get_concatenated_names(), StringName("a/b"));
    EXPECT_EQ(path.get_concatenated_subnames(), StringName("c:d"));

    // Capture starts after the valid calls, so exactly the four bad calls below are recorded, in
    // order.
    StringTestReports reports;
    // An out-of-range index, including a negative one, returns an empty StringName and reports the
    // index and the size of the part list.
    EXPECT_TRUE(path.get_name(2).is_empty());
    EXPECT_TRUE(path.get_subname(-1).is_empty());
    // A default path has no data, so its accessors report a null parameter instead of an index
    // error.
    const NodePath empty;
    EXPECT_TRUE(empty.get_name(0).is_empty());
    EXPECT_TRUE(empty.get_concatenated_subnames().is_empty());
    ASSERT_EQ(reports.reports.size(), 4u);
    EXPECT_EQ(reports.reports[0].error, "Index p_idx = 2 is out of bounds (data->path.size() = 2).");
    EXPECT_EQ(reports.reports[1].error, "Index p_idx = -1 is out of bounds (data->subpath.size() = 2).");
    EXPECT_EQ(reports.reports[2].error, "Parameter \"data\" is null.");
    EXPECT_EQ(reports.reports[2].function, "get_name");
    EXPECT_EQ(reports.reports[3].function, "get_concatenated_subnames");
}

// four has two names and two sub-names, and slice indexes them as one list of four, names first.
// So slice(-1, 4) counts -1 from the end and gives the last sub-name ":d", and slice(1, 3) spans
// "b:c". On "/a/b", only a slice that starts at 0 keeps the leading "/". rel_path_to climbs with
// ".." from the first differing name, gives "." for the same path, and carries over the target's
// sub-names. get_as_property_path joins every part into sub-names and drops the absolute flag.
// simplified cancels a name followed by "..", drops ".", gives "." when nothing is left, and keeps
// a leading "..".
TEST_F(NodePathTest, PathOperations) {
    struct Case {
        NodePath result;
        const char *printed;
    };
    const NodePath four("a/b:c:d");
    const Case cases[] = {
        {four.slice(-1, 4), ":d"},
        {four.slice(1, 3), "b:c"},
        {four.slice(0, 1), "a"},
        {NodePath("/a/b").slice(0, 1), "/a"},
        {NodePath("/a/b").slice(1, 2), "b"},
        {NodePath("/root/a/b").rel_path_to(NodePath("/root/c")), "../../c"},
        {NodePath("/root").rel_path_to(NodePath("/root")), "."},
        {NodePath("/root/a").rel_path_to(NodePath("/root/a/x:pos")), "x:pos"},
        {NodePath("a/b:c").get_as_property_path(), ":a/b:c"},
        {NodePath("/a/b:c").get_as_property_path(), ":a/b:c"},
        {NodePath(":x").get_as_property_path(), ":x"},
        {NodePath("a/../b").simplified(), "b"},
        {NodePath("./a").simplified(), "a"},
        {NodePath("a/..").simplified(), "."},
        {NodePath("../a").simplified(), "../a"},
        {NodePath(".").simplified(), "."},
        {NodePath("..").simplified(), ".."},
        {NodePath("%Unique/../x").simplified(), "x"},
        {NodePath("a/b/../../c/./d").simplified(), "c/d"},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        // The index is streamed into the message because the cases have no readable name.
        EXPECT_EQ(string_test_utf8(String(cases[i].result)), cases[i].printed) << "case " << i;
    }
    // An empty range gives an empty path.
    EXPECT_TRUE(NodePath("a").slice(1, 1).is_empty());

    StringTestReports reports;
    // rel_path_to reports and returns an empty path unless both paths are absolute. The receiver
    // is checked first, then the argument, as the two messages show.
    EXPECT_TRUE(NodePath("a/b").rel_path_to(NodePath("/a")).is_empty());
    EXPECT_TRUE(NodePath("/a").rel_path_to(NodePath("a")).is_empty());
    ASSERT_EQ(reports.reports.size(), 2u);
    EXPECT_EQ(reports.reports[0].error, "Condition \"!is_absolute()\" is true. Returning: NodePath()");
    EXPECT_EQ(reports.reports[1].error, "Condition \"!p_np.is_absolute()\" is true. Returning: NodePath()");
}

// simplified returns a new path and leaves its source as it was.
TEST_F(NodePathTest, InPlaceChangesAreSharedButSimplifiedIsACopy) {
    NodePath first("a/../b");
    const NodePath second = first.simplified();
    EXPECT_EQ(string_test_utf8(String(first)), "a/../b");
    EXPECT_EQ(string_test_utf8(String(second)), "b");

    NodePath shared("a/b");
    const NodePath alias = shared;
    const uint32_t before = shared.hash();
    // Copies share their data, so prepend_period on shared also changes alias, and the cached hash
    // is recomputed.
    shared.prepend_period();
    EXPECT_EQ(string_test_utf8(String(alias)), "./a/b");
    EXPECT_NE(alias.hash(), before);
    EXPECT_EQ(alias, NodePath("./a/b"));
    // A path that already starts with "." gets no second period.
    shared.prepend_period();
    EXPECT_EQ(string_test_utf8(String(shared)), "./a/b");

    NodePath simplified_in_place("x/./y");
    // simplify works in place and updates the hash to match a freshly parsed path.
    simplified_in_place.simplify();
    EXPECT_EQ(simplified_in_place, NodePath("x/y"));
    EXPECT_EQ(simplified_in_place.hash(), NodePath("x/y").hash());
}
