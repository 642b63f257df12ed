/*
 * Tests for the Variant text tokenizer, value parser, tag reader and writer, including values
 * written and then parsed back. Small helpers wrap each entry point: parse_text runs one value
 * parse, tokens_of collects tokens up to an end or error, read_items repeats tag-or-assignment
 * reads, and written runs the writer in compat or modern mode. ParserTestThing exposes three
 * properties through _set, _get and _get_property_list. The inline-object test registers it with
 * ClassDB so the parser can create it by name and the writer can list its properties.
 */
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_writer.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using variant_test::has_message;
using variant_test::text;

namespace {

// Two stored properties and one that is only for the editor.
class ParserTestThing : public RefCounted {
    ZYCLASS(ParserTestThing, RefCounted);

public:
    // Plain stored value with the PropertyInfo default usage; the object test shows the writer
    // emits it.
    Variant alpha;
    // Marked as a script variable; the writer still emits it, after alpha, following the property
    // list order.
    Variant beta;
    // Editor-only usage; the object test shows the writer skips it, so a parsed copy leaves it
    // nil.
    Variant shown_only;

protected:
    // Assigns through _slot and returns true only for the three known names, so any other property
    // is reported as not handled and left alone.
    bool _set(const StringName &p_name, const Variant &p_value) {
        Variant *slot = _slot(p_name);
        if (slot) {
            *slot = p_value;
        }
        return slot != nullptr;
    }
    // The const_cast is needed only because _slot is non-const; nothing is written here, and
    // r_value is untouched when the name is unknown.
    bool _get(const StringName &p_name, Variant &r_value) const {
        Variant *slot = const_cast<ParserTestThing *>(this)->_slot(p_name);
        if (slot) {
            r_value = *slot;
        }
        return slot != nullptr;
    }
    // The order here is the order in which the writer emits properties, which the expected text in
    // the object test depends on.
    void _get_property_list(List<PropertyInfo> *p_list) const {
        p_list->push_back(PropertyInfo(Variant::NIL, "alpha"));
        p_list->push_back(PropertyInfo(Variant::NIL, "beta", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_SCRIPT_VARIABLE));
        p_list->push_back(PropertyInfo(Variant::NIL, "shown_only", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR));
    }

private:
    // Maps a property name to its backing field; nullptr for anything else is the single signal
    // _set and _get use to report an unknown name.
    Variant *_slot(const StringName &p_name) {
        if (p_name == StringName("alpha")) {
            return &alpha;
        }
        if (p_name == StringName("beta")) {
            return &beta;
        }
        if (p_name == StringName("shown_only")) {
            return &shown_only;
        }
        return nullptr;
    }
};

// Collects one parse: the error code, the parsed value, the message as std::string, and the
// parser's line counter, which starts at 0 here.
struct ParseResult {
    Error error = OK;
    Variant value;
    std::string message;
    int line = 0;
};

// p_read_ahead sets the stream's read-ahead mode, so the same text can be parsed both ways and
// compared.
ParseResult parse_text(const String &p_text, bool p_read_ahead = true) {
    VariantParser::StreamString stream;
    stream.source = p_text;
    stream.read_ahead = p_read_ahead;
    ParseResult result;
    String message;
    result.error = VariantParser::parse(&stream, result.value, message, result.line);
    result.message = text(message);
    return result;
}

// Reads tokens until TK_EOF or TK_ERROR and keeps that final token, so the result always ends with
// one of them. The line counter starts at 1, unlike parse_text.
std::vector<VariantParser::Token> tokens_of(const String &p_text, std::string *r_error = nullptr,
                                            int *r_line = nullptr) {
    VariantParser::StreamString stream;
    stream.source = p_text;
    std::vector<VariantParser::Token> tokens;
    int line = 1;
    String message;
    // get_token must eventually yield an end or error token; nothing else stops this loop.
    while (true) {
        VariantParser::Token token;
        VariantParser::get_token(&stream, token, line, message);
        tokens.push_back(token);
        if (token.type == VariantParser::TK_EOF || token.type == VariantParser::TK_ERROR) {
            break;
        }
    }
    if (r_error) {
        *r_error = text(message);
    }
    if (r_line) {
        *r_line = line;
    }
    return tokens;
}

// Starting from "stale" makes the exact-match checks fail if the writer appended to the output
// instead of replacing it. The EXPECT is non-fatal, so the text is returned even on error.
String written(const Variant &p_value, bool p_compat = true) {
    String out = "stale";
    EXPECT_EQ(VariantWriter::write_to_string(p_value, out, nullptr, nullptr, p_compat), OK);
    return out;
}

TEST(VariantParserTokens, NumbersIdentifiersAndPunctuation) {
    struct Case {
        const char *source;
        std::vector<VariantParser::TokenType> types;
        std::string values; // Each valued token's text form, joined by '|'.
    };
    using VP = VariantParser;
    // Notable splits: "1." is the float 1.0; "1e+-5" reads "1e+" as 1.0 and then "-5" as a
    // separate number; "0x1F" has no hex form and becomes 0 plus identifier "x1F". A leading minus
    // joins an identifier, and an integer that overflows is clamped to the int64 maximum.
    const Case cases[] = {
        {"-12", {VP::TK_NUMBER, VP::TK_EOF}, "-12"},
        {"1.", {VP::TK_NUMBER, VP::TK_EOF}, "1.0"},
        {"1e5", {VP::TK_NUMBER, VP::TK_EOF}, "100000.0"},
        {"1.5.2", {VP::TK_NUMBER, VP::TK_PERIOD, VP::TK_NUMBER, VP::TK_EOF}, "1.5|2"},
        {"1e+-5", {VP::TK_NUMBER, VP::TK_NUMBER, VP::TK_EOF}, "1.0|-5"},
        {"0x1F", {VP::TK_NUMBER, VP::TK_IDENTIFIER, VP::TK_EOF}, "0|x1F"},
        {"-inf -nan -Vector2",
         {VP::TK_IDENTIFIER, VP::TK_IDENTIFIER, VP::TK_IDENTIFIER, VP::TK_EOF},
         "-inf|-nan|-Vector2"},
        {"&\"a\" @\"a\"", {VP::TK_STRING_NAME, VP::TK_STRING_NAME, VP::TK_EOF}, "a|a"},
        {"{}[]():,.=",
         {VP::TK_CURLY_BRACKET_OPEN, VP::TK_CURLY_BRACKET_CLOSE, VP::TK_BRACKET_OPEN, VP::TK_BRACKET_CLOSE,
          VP::TK_PARENTHESIS_OPEN, VP::TK_PARENTHESIS_CLOSE, VP::TK_COLON, VP::TK_COMMA, VP::TK_PERIOD, VP::TK_EQUAL,
          VP::TK_EOF},
         ""},
        {"#ff8800 ", {VP::TK_COLOR, VP::TK_EOF}, "(1.0, 0.5333, 0.0, 1.0)"},
        // A colour cannot end the source.
        {"#ff8800", {VP::TK_EOF}, ""},
        {"a ; comment\nb", {VP::TK_IDENTIFIER, VP::TK_IDENTIFIER, VP::TK_EOF}, "a|b"},
        {"9223372036854775808", {VP::TK_NUMBER, VP::TK_EOF}, "9223372036854775807"},
    };
    // ErrorCapture records engine error reports raised while the case is tokenized, such as for
    // the overflowing integer.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        ErrorCapture capture;
        const std::vector<VP::Token> tokens = tokens_of(c.source);
        // Fatal so the per-index comparison below never reads past the expected list.
        ASSERT_EQ(tokens.size(), c.types.size());
        std::string values;
        for (size_t i = 0; i < tokens.size(); i++) {
            EXPECT_EQ(tokens[i].type, c.types[i]) << i;
            const VP::TokenType t = tokens[i].type;
            // Only tokens that carry a value add to the joined text; punctuation adds nothing,
            // which is why the punctuation case expects an empty string.
            if (t == VP::TK_NUMBER || t == VP::TK_IDENTIFIER || t == VP::TK_STRING || t == VP::TK_STRING_NAME ||
                t == VP::TK_COLOR) {
                values += (values.empty() ? "" : "|") + text(tokens[i].value);
            }
        }
        EXPECT_EQ(values, c.values);
    }
    // The decimal point alone decides the type: "1.5" is FLOAT, "1" is INT.
    const std::vector<VP::Token> floats = tokens_of("1.5 1");
    EXPECT_EQ(floats[0].value.get_type(), Variant::FLOAT);
    EXPECT_EQ(floats[1].value.get_type(), Variant::INT);
}

TEST(VariantParserTokens, StringsEscapesAndErrors) {
    struct Case {
        const char *source;
        const char *value; // Expected string, or null for an error.
        const char *error;
    };
    const Case cases[] = {
        {"\"\\u00e9\"", "\xc3\xa9", ""},
        {"\"\\ud83d\\ude00\"", "\xf0\x9f\x98\x80", ""},
        {"\"\\U01F600\"", "\xf0\x9f\x98\x80", ""},
        {"\"a\\tb\\\"c\\\\\"", "a\tb\"c\\", ""},
        // The writer's escapes for BEL and VT read back as those characters.
        {"\"\\a\\v\"", "\a\v", ""},
        {"\"\\ud83dx\"", nullptr, "Invalid UTF-16 sequence in string, unpaired lead surrogate"},
        {"\"\\ude00\"", nullptr, "Invalid UTF-16 sequence in string, unpaired trail surrogate"},
        {"\"\\ud83d\\ud83d\"", nullptr, "Invalid UTF-16 sequence in string, unpaired lead surrogate"},
        {"\"\\u12g4\"", nullptr, "Malformed hex constant in string"},
        {"\"abc", nullptr, "Unterminated string"},
        {"\"\\u12", nullptr, "Unterminated string"},
        {"& \"a\"", nullptr, "Expected '\"' after '&'"},
        {"- 12", nullptr, "Unexpected character"},
        {"+12", nullptr, "Unexpected character"},
        {"$", nullptr, "Unexpected character"},
        {"\xe4\xb8\xad", nullptr, "Unexpected character"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        std::string error;
        // String::utf8 decodes the byte literals so the multi-byte case is a single character.
        const std::vector<VariantParser::Token> tokens = tokens_of(String::utf8(c.source), &error);
        // Valid cases check the first token; error cases check the last, since tokens_of stops at
        // the error token.
        if (c.value) {
            ASSERT_EQ(tokens[0].type, VariantParser::TK_STRING);
            EXPECT_EQ(text(tokens[0].value), c.value);
        } else {
            EXPECT_EQ(tokens.back().type, VariantParser::TK_ERROR);
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(VariantParserTokens, LinesAreCountedInStringsAndComments) {
    int line = 0;
    // Starting from 1, the two newlines inside the string and the one ending the comment give 1 +
    // 3.
    tokens_of("\"a\nb\nc\" ; note\n x", nullptr, &line);
    EXPECT_EQ(line, 1 + 3);
    // A NUL outside a string ends the input; inside one it is unterminated.
    String nul_text;
    nul_text.resize(2);
    nul_text.set(0, 0);
    nul_text.set(1, 0);
    // Tokenizing stops at the first NUL, so the first token is already EOF though characters
    // remain.
    EXPECT_EQ(tokens_of(nul_text).front().type, VariantParser::TK_EOF);
}

TEST(VariantParserValues, PlainValuesAndConstructors) {
    struct Case {
        const char *source;
        Variant expected;
    };
    // Legacy names Matrix32, Quat, Rect3, PoolStringArray and ColorArray are read as their current
    // types, and "nil" as null. PackedVector2Array(1, 2, 3) drops the unpaired third number,
    // PackedInt32Array truncates 2.9 to 2, and a string argument to PackedByteArray is base64, so
    // "AQID" gives 1, 2, 3. Trailing commas are accepted in arrays and in the string array.
    const Case cases[] = {
        {"true", true},
        {"false", false},
        {"null", Variant()},
        {"nil", Variant()},
        {"42", 42},
        {"\"hi\"", "hi"},
        {"&\"hi\"", StringName("hi")},
        {"Vector2(1, 2)", Vector2(1, 2)},
        {"Vector2i(1, -2)", Vector2i(1, -2)},
        {"Rect2(1, 2, 3, 4)", Rect2(1, 2, 3, 4)},
        {"Rect2i(1, 2, 3, 4)", Rect2i(1, 2, 3, 4)},
        {"Vector3(1, 2.5, 3)", Vector3(1, 2.5, 3)},
        {"Vector3i(1, 2, 3)", Vector3i(1, 2, 3)},
        {"Vector4(1, 2, 3, 4)", Vector4(1, 2, 3, 4)},
        {"Vector4i(1, 2, 3, 4)", Vector4i(1, 2, 3, 4)},
        {"Matrix32(1, 0, 0, 1, 5, 6)", Transform2D(Vector2(1, 0), Vector2(0, 1), Vector2(5, 6))},
        {"Plane(0, 1, 0, 3)", Plane(Vector3(0, 1, 0), 3)},
        {"Quat(0, 0, 0, 1)", Quaternion(0, 0, 0, 1)},
        {"Rect3(1, 2, 3, 4, 5, 6)", ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6))},
        {"Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)", Basis(1, 2, 3, 4, 5, 6, 7, 8, 9)},
        {"Color(1, 0, 0, 1)", Color(1, 0, 0, 1)},
        {"#ff0000 ", Color(1, 0, 0, 1)},
        {"NodePath(\"a/b:c\")", NodePath("a/b:c")},
        {"RID()", ::RID()},
        {"RID(5)", ::RID::from_uint64(5)},
        {"Signal()", Signal()},
        {"Callable()", Callable()},
        {"PackedVector2Array(1, 2, 3)", Vector<Vector2>({Vector2(1, 2)})},
        {"PackedInt32Array(1, 2.9, -3)", Vector<int32_t>({1, 2, -3})},
        {"PackedInt64Array(9000000000)", Vector<int64_t>({9000000000})},
        {"PackedFloat64Array(0.1, inf)", Vector<double>({0.1, INFINITY})},
        {"PackedByteArray()", Vector<uint8_t>()},
        {"PackedByteArray(\"\")", Vector<uint8_t>()},
        {"PackedByteArray(1, 2, 255)", Vector<uint8_t>({1, 2, 255})},
        {"PackedByteArray(\"AQID\")", Vector<uint8_t>({1, 2, 3})},
        {"PoolStringArray()", Vector<String>()},
        {"PackedStringArray(\"a\",)", Vector<String>({"a"})},
        {"PackedStringArray(\"a\", \"b\")", Vector<String>({"a", "b"})},
        {"ColorArray(1, 0, 0, 1)", Vector<Color>({Color(1, 0, 0, 1)})},
        {"[1, \"a\",]", Array({1, "a"})},
        {"[]", Array()},
    };
    // The type is checked on its own as well as the value, so a result of the wrong type fails
    // even if it compares equal.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        const ParseResult r = parse_text(c.source);
        EXPECT_EQ(r.error, OK) << r.message;
        EXPECT_EQ(r.value.get_type(), c.expected.get_type());
        EXPECT_TRUE(r.value == c.expected) << text(r.value);
    }

    // The nine basis numbers are read row by row: column 0 takes the 1st, 4th and 7th, and the
    // last three numbers are the origin.
    const ParseResult transform = parse_text("Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)");
    const Transform3D t = transform.value;
    EXPECT_EQ(t.basis.get_column(0), Vector3(1, 4, 7));
    EXPECT_EQ(t.origin, Vector3(10, 11, 12));
    // Projection numbers fill columns in order, so column 1 holds the 5th to 8th numbers.
    const Projection p = parse_text("Projection(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)").value;
    EXPECT_EQ(p.columns[1], Vector4(5, 6, 7, 8));

    // inf and nan are accepted as constructor arguments, giving positive infinity and NaN
    // components.
    const Vector2 special = parse_text("Vector2(inf, nan)").value;
    EXPECT_TRUE(std::isinf(special.x) && special.x > 0);
    EXPECT_TRUE(std::isnan(special.y));
    // At top level both "-inf" and the compat form "inf_neg" read as negative infinity.
    EXPECT_EQ(double(parse_text("-inf").value), -INFINITY);
    EXPECT_EQ(double(parse_text("inf_neg").value), -INFINITY);
    EXPECT_TRUE(std::isnan(double(parse_text("nan").value)));
}

TEST(VariantParserValues, ContainersKeepOrderAndLastValue) {
    // "b" appears twice: the dictionary keeps two keys, "b" stays first in key order, and its
    // value is the last one given, 4. The trailing comma is accepted.
    const ParseResult r = parse_text("{ \"b\": 1, 2: [3, {}], \"b\": 4, }");
    ASSERT_EQ(r.error, OK) << r.message;
    const Dictionary d = r.value;
    ASSERT_EQ(d.size(), 2);
    EXPECT_EQ(text(d.get_key_list()[0]), "b");
    EXPECT_EQ(int(d["b"]), 4);
    // text() prints an empty dictionary as "{  }", so the nested value reads back as an array
    // holding 3 and an empty dictionary.
    EXPECT_EQ(text(d[2]), "[3, {  }]");

    // Only what the value needs is read.
    const ParseResult first = parse_text("1 2");
    // The parse returns OK after the first value and leaves "2" unread.
    EXPECT_EQ(first.error, OK);
    EXPECT_EQ(int(first.value), 1);
}

TEST(VariantParserValues, ErrorsCarryMessageAndCode) {
    struct Case {
        const char *source;
        Error error;
        const char *message;
    };
    // Running out of input inside an open array or dictionary gives ERR_FILE_CORRUPT, but "["
    // alone is ERR_PARSE_ERROR because no value follows. Constructors refuse the trailing comma
    // that arrays accept: "Vector2(1, 2,)" wants a float.
    const Case cases[] = {
        {"Vector2(1)", ERR_PARSE_ERROR, "Expected 2 arguments for constructor"},
        {"Vector2()", ERR_PARSE_ERROR, "Expected 2 arguments for constructor"},
        {"Vector2(1, 2,)", ERR_PARSE_ERROR, "Expected float in constructor"},
        {"Vector2(1 2)", ERR_PARSE_ERROR, "Expected ',' or ')' in constructor"},
        {"Vector2 1", ERR_PARSE_ERROR, "Expected '(' in constructor"},
        {"Color(1, 0, 0)", ERR_PARSE_ERROR, "Expected 4 arguments for constructor"},
        {"Transform3D(1)", ERR_PARSE_ERROR, "Expected 12 arguments for constructor"},
        {"PackedByteArray(\"@@@\")", ERR_PARSE_ERROR, "Invalid base64-encoded string"},
        {"PackedByteArray([1])", ERR_PARSE_ERROR, "Expected base64 string, or list of numbers in constructor"},
        {"PackedByteArray(1, [)", ERR_PARSE_ERROR, "Expected number in constructor"},
        {"PackedByteArray(\"AQID\" 1", ERR_PARSE_ERROR, "Expected ')' in constructor"},
        {"PackedStringArray(1)", ERR_PARSE_ERROR, "Expected string"},
        {"PackedStringArray(\"a\" \"b\")", ERR_PARSE_ERROR, "Expected ',' or ')'"},
        {"[1 2]", ERR_PARSE_ERROR, "Expected ','"},
        {"[1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing array"},
        {"[", ERR_PARSE_ERROR, "Expected value, got 'EOF'"},
        {"{\"a\" 1}", ERR_PARSE_ERROR, "Expected ':'"},
        {"{\"a\": 1 \"b\": 2}", ERR_PARSE_ERROR, "Expected '}' or ','"},
        {"{\"a\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing dictionary"},
        {"RID(\"x\")", ERR_PARSE_ERROR, "Expected number as argument or ')'"},
        {"RID(5", ERR_PARSE_ERROR, "Expected ')'"},
        {"Signal(1)", ERR_PARSE_ERROR, "Expected ')'"},
        {"Callable", ERR_PARSE_ERROR, "Expected '('"},
        {"NodePath(&\"a\")", ERR_PARSE_ERROR, "Expected string as argument for NodePath()"},
        {")", ERR_PARSE_ERROR, "Expected value, got '')''"},
        {"bogus", ERR_PARSE_ERROR, "Unexpected identifier 'bogus'"},
        {"\"open", ERR_PARSE_ERROR, "Unterminated string"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        const ParseResult r = parse_text(c.source);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.message, c.message);
    }
    // Empty or whitespace-only input is ERR_FILE_EOF rather than a parse error.
    EXPECT_EQ(parse_text("").error, ERR_FILE_EOF);
    EXPECT_EQ(parse_text(" \n\t ").error, ERR_FILE_EOF);
}

TEST(VariantParserValues, DeepNestingIsRefusedWithItsLine) {
    String deep;
    for (int i = 0; i < 100000; i++) {
        deep += "[";
    }
    const ParseResult arrays = parse_text("\n\n" + deep);
    EXPECT_EQ(arrays.error, ERR_PARSE_ERROR);
    EXPECT_EQ(arrays.message, "Values nested more than 256 levels deep");
    EXPECT_EQ(arrays.line, 2);

    String mixed;
    for (int i = 0; i < 100000; i++) {
        // Dictionaries, typed arrays and plain arrays each add nesting levels, so this mix hits
        // the same limit.
        mixed += "{1: Array[int]([";
    }
    EXPECT_EQ(parse_text(mixed).error, ERR_PARSE_ERROR);

    // The deepest text the writer produces reads back.
    Array nested;
    // Arrays share storage on copy, so pushing into inner builds the tree under nested. One
    // hundred one levels below the outer array make 102 brackets, the writer's own limit seen in
    // the self-reference test.
    Array inner = nested;
    for (int i = 0; i < 101; i++) {
        Array next;
        inner.push_back(next);
        inner = next;
    }
    const ParseResult back = parse_text(written(nested));
    EXPECT_EQ(back.error, OK) << back.message;
}

TEST(VariantParserValues, TypedContainers) {
    // Captures reports such as the one for the unknown class name below.
    ErrorCapture capture;
    const ParseResult ints = parse_text("Array[int]([1, 2])");
    ASSERT_EQ(ints.error, OK) << ints.message;
    const Array a = ints.value;
    EXPECT_EQ(a.get_typed_builtin(), uint32_t(Variant::INT));
    EXPECT_EQ(a.size(), 2);

    const ParseResult resources = parse_text("Array[Resource]([])");
    ASSERT_EQ(resources.error, OK) << resources.message;
    EXPECT_EQ(Array(resources.value).get_typed_builtin(), uint32_t(Variant::OBJECT));
    EXPECT_EQ(text(String(Array(resources.value).get_typed_class_name())), "Resource");

    // An unknown element class leaves the array untyped but still parses and keeps its element.
    const ParseResult unknown = parse_text("Array[NoSuchClass]([1])");
    ASSERT_EQ(unknown.error, OK);
    EXPECT_FALSE(Array(unknown.value).is_typed());
    EXPECT_EQ(Array(unknown.value).size(), 1);

    // "Object" is the built-in type's name: typed to objects of any class.
    const ParseResult objects = parse_text("Array[Object]([null])");
    ASSERT_EQ(objects.error, OK) << objects.message;
    EXPECT_EQ(Array(objects.value).get_typed_builtin(), uint32_t(Variant::OBJECT));
    EXPECT_EQ(text(String(Array(objects.value).get_typed_class_name())), "");

    // SubResource as the element type is refused, with this message.
    EXPECT_EQ(parse_text("Array[SubResource]([])").message, "Expected '('");

    // The value type INT converts the literal 1.0, so the stored value is an INT.
    const ParseResult dict = parse_text("Dictionary[String, int]({\"a\": 1.0})");
    ASSERT_EQ(dict.error, OK) << dict.message;
    const Dictionary d = dict.value;
    EXPECT_EQ(d.get_typed_key_builtin(), uint32_t(Variant::STRING));
    EXPECT_EQ(d.get_typed_value_builtin(), uint32_t(Variant::INT));
    EXPECT_EQ(d["a"].get_type(), Variant::INT);

    // Variant for both key and value means no typing at all.
    const ParseResult untyped = parse_text("Dictionary[Variant, Variant]({})");
    ASSERT_EQ(untyped.error, OK);
    EXPECT_FALSE(Dictionary(untyped.value).is_typed());

    struct Case {
        const char *source;
        const char *message;
    };
    const Case errors[] = {
        {"Array(1)", "Expected '['"},
        {"Array[1]", "Expected type identifier"},
        {"Array[int)", "Expected ']'"},
        {"Array[int][", "Expected '('"},
        {"Array[int](1", "Expected '['"},
        {"Array[int]([1]", "Expected ')'"},
        {"Dictionary[String int]", "Expected ',' after key type"},
        {"Dictionary[1, int]", "Expected type identifier for key"},
        {"Dictionary[String, 1]", "Expected type identifier for value"},
        {"Dictionary[String, int)", "Expected ']'"},
        {"Dictionary[String, int]([", "Expected '{'"},
    };
    // Every malformed typed-container header fails with ERR_PARSE_ERROR; only the message differs.
    for (const Case &c : errors) {
        SCOPED_TRACE(c.source);
        const ParseResult r = parse_text(c.source);
        EXPECT_EQ(r.error, ERR_PARSE_ERROR);
        EXPECT_EQ(r.message, c.message);
    }
}

// One parse_tag_assign_eof call: its error, the tag name after the call, the assigned key, and the
// value text.
struct TagStep {
    Error error;
    std::string tag;
    std::string assign;
    std::string value;
};

// Calls parse_tag_assign_eof until it fails, reusing one Tag, and stops after 20 steps so input
// that never errors cannot loop forever. The line counter starts at 1.
std::vector<TagStep> read_items(const String &p_text, bool p_simple, std::string *r_error = nullptr,
                                int *r_line = nullptr) {
    VariantParser::StreamString stream;
    stream.source = p_text;
    VariantParser::Tag tag;
    std::vector<TagStep> steps;
    int line = 1;
    while (steps.size() < 20) {
        String assign;
        Variant value;
        String message;
        const Error err =
            VariantParser::parse_tag_assign_eof(&stream, line, message, tag, assign, value, nullptr, p_simple);
        // The value is recorded only for an OK step that assigned a key; a tag step has an empty
        // key.
        steps.push_back({err, text(tag.name), text(assign), err == OK && !assign.is_empty() ? text(value) : ""});
        if (err != OK) {
            if (r_error) {
                *r_error = text(message);
            }
            break;
        }
    }
    if (r_line) {
        *r_line = line;
    }
    return steps;
}

TEST(VariantParserTags, SimpleTagsAndAssignments) {
    int line = 0;
    // Steps are the tag, the assignment, then EOF; comment and blank lines yield no step. Four
    // newlines move the line from 1 to 5.
    std::vector<TagStep> steps = read_items("[section]\n; comment\n\nkey=1\n", true, nullptr, &line);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_EQ(steps[0].error, OK);
    EXPECT_EQ(steps[0].tag, "section");
    EXPECT_EQ(steps[0].assign, "");
    EXPECT_EQ(steps[1].assign, "key");
    EXPECT_EQ(steps[1].value, "1");
    EXPECT_EQ(steps[2].error, ERR_FILE_EOF);
    EXPECT_EQ(line, 5);

    struct Case {
        const char *source;
        const char *name; // The tag name or the assigned key.
    };
    // Spaces in a bare key are dropped ("a b" becomes "ab"), a quoted key keeps them, text before
    // a quote is discarded, and brackets stay in the key.
    const Case keys[] = {
        {"a b = 1", "ab"},
        {"\"a b\" = 1", "a b"},
        {"x\"a\" = 1", "a"},
        {"key[0] = 1", "key[0]"},
    };
    for (const Case &c : keys) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(read_items(c.source, true)[0].assign, c.name);
    }
    // Simple tag names lose outer spaces but keep inner ones, and an escaped bracket stays in the
    // name with its backslash.
    const Case tags[] = {
        {"[  my section ]", "my section"},
        {"[a\\]b]", "a\\]b"},
    };
    for (const Case &c : tags) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(read_items(c.source, true)[0].tag, c.name);
    }

    // An '=' with no key before it is still OK, with an empty key.
    const std::vector<TagStep> bare_equal = read_items("= 5", true);
    EXPECT_EQ(bare_equal[0].error, OK);
    EXPECT_EQ(bare_equal[0].assign, "");

    std::string error;
    read_items("[abc", true, &error);
    EXPECT_EQ(error, "Unexpected EOF while parsing simple tag");
    // The unterminated string becomes an error token, reported as a missing value with
    // ERR_PARSE_ERROR.
    std::vector<TagStep> open_string = read_items("key = \"never closed", true, &error);
    EXPECT_EQ(open_string.back().error, ERR_PARSE_ERROR);
    EXPECT_EQ(error, "Expected value, got 'ERROR'");
    // A key with no '=' that reaches the end of input yields ERR_FILE_EOF.
    EXPECT_EQ(read_items("k", true).back().error, ERR_FILE_EOF);
}

TEST(VariantParserTags, FullTagsReadNameAndFields) {
    VariantParser::StreamString stream;
    stream.source = "[node name=\"A\" parent=\".\"]";
    VariantParser::Tag tag;
    int line = 1;
    String message;
    ASSERT_EQ(VariantParser::parse_tag(&stream, line, message, tag), OK) << text(message);
    EXPECT_EQ(text(tag.name), "node");
    std::string fields;
    // Fields are listed in the order they appear in the tag.
    for (const KeyValue<String, Variant> &field : tag.fields) {
        fields += text(field.key) + "=" + text(field.value) + ";";
    }
    EXPECT_EQ(fields, "name=A;parent=.;");

    struct Case {
        const char *source;
        Error error;
        const char *message;
        const char *name;
    };
    // Tag names may contain '.' and ':'. Input ending after a numeric field value gives
    // ERR_FILE_CORRUPT, but after a string value it is ERR_PARSE_ERROR with "Expected identifier".
    // Empty input is ERR_FILE_EOF with no message.
    const Case cases[] = {
        {"[a.b:c]", OK, "", "a.b:c"},
        {"[node name \"A\"]", ERR_PARSE_ERROR, "Expected '=' after identifier", "node"},
        {"[node 5=1]", ERR_PARSE_ERROR, "Expected identifier", "node"},
        {"[node a=1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing tag 'node'", "node"},
        {"[node a=\"x\"", ERR_PARSE_ERROR, "Expected identifier", "node"},
        {"[5]", ERR_PARSE_ERROR, "Expected identifier (tag name)", ""},
        {"x", ERR_PARSE_ERROR, "Expected '['", ""},
        {"", ERR_FILE_EOF, "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        VariantParser::StreamString s;
        s.source = c.source;
        VariantParser::Tag t;
        String m;
        // The line counter carries over from the earlier parse; none of these cases checks it.
        EXPECT_EQ(VariantParser::parse_tag(&s, line, m, t), c.error);
        EXPECT_EQ(text(m), c.message);
        if (c.error == OK) {
            EXPECT_EQ(text(t.name), c.name);
        }
    }
}

TEST(VariantParserStreams, ReadAheadOffGivesTheSameResults) {
    // The last source has no value at all, so both modes must agree on the same error and message
    // too.
    const char *sources[] = {"{\"a\": [1, 2.5, Vector2(1, 2)]}", "PackedByteArray(1, 2)", "; only a comment"};
    for (const char *source : sources) {
        SCOPED_TRACE(source);
        const ParseResult with = parse_text(source, true);
        const ParseResult without = parse_text(source, false);
        EXPECT_EQ(with.error, without.error);
        EXPECT_EQ(with.message, without.message);
        EXPECT_TRUE(with.value == without.value);
    }
    // Tags and comments end at the input's end without read-ahead too.
    VariantParser::StreamString stream;
    stream.source = "a = 1 ; trailing";
    stream.read_ahead = false;
    VariantParser::Tag tag;
    String assign, message;
    Variant value;
    int line = 1;
    // The assignment reads despite the trailing comment, and the next call reports the end of
    // input.
    EXPECT_EQ(VariantParser::parse_tag_assign_eof(&stream, line, message, tag, assign, value), OK);
    EXPECT_EQ(VariantParser::parse_tag_assign_eof(&stream, line, message, tag, assign, value), ERR_FILE_EOF);
}

TEST(VariantWriter, FormsOfEveryKind) {
    struct Case {
        Variant value;
        const char *compat_text;
        const char *modern_text; // Null when the same.
    };
    // Inserted as "b" then 2, yet the expected text lists 2 first, so the written order is not
    // insertion order.
    Dictionary mixed;
    mixed["b"] = 1;
    mixed[2] = 0;
    Array typed_ints;
    // set_typed takes the builtin type, class name and script; INT with no class makes a plain
    // typed int array.
    typed_ints.set_typed(Variant::INT, StringName(), Variant());
    Dictionary typed_dict;
    typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
    Dictionary value_typed;
    // A NIL key type is written as "Variant" while the value type is kept.
    value_typed.set_typed(Variant::NIL, StringName(), Variant(), Variant::INT, StringName(), Variant());
    // Floats in a Variant always show a decimal or exponent, while vector components print as
    // integers when whole; -0.0 prints as 0.0 and float32 0.1 as 0.1. Only negative infinity and
    // byte arrays differ between modes: "inf_neg" and a number list in compat, "-inf" and base64
    // otherwise. A String keeps a raw newline while a StringName escapes it.
    const Case cases[] = {
        {Variant(), "null", nullptr},
        {true, "true", nullptr},
        {-7, "-7", nullptr},
        {0.0, "0.0", nullptr},
        {-0.0, "0.0", nullptr},
        {3.0, "3.0", nullptr},
        {0.5, "0.5", nullptr},
        {0.1, "0.1", nullptr},
        {double(0.1f), "0.1", nullptr},
        {1e20, "1e+20", nullptr},
        {0.00001, "1e-05", nullptr},
        {NAN, "nan", nullptr},
        {INFINITY, "inf", nullptr},
        {-INFINITY, "inf_neg", "-inf"},
        {"a\nb\"\\", "\"a\nb\\\"\\\\\"", nullptr},
        {StringName("a\nb"), "&\"a\\nb\"", nullptr},
        {NodePath("a/b"), "NodePath(\"a/b\")", nullptr},
        {Vector2(1, 0), "Vector2(1, 0)", nullptr},
        {Vector2(-0.0f, 1e7f), "Vector2(0, 10000000)", nullptr},
        {Vector3i(1, -2, 3), "Vector3i(1, -2, 3)", nullptr},
        {Rect2(1, 2, 3, 4.5), "Rect2(1, 2, 3, 4.5)", nullptr},
        {Transform2D(), "Transform2D(1, 0, 0, 1, 0, 0)", nullptr},
        {Basis(), "Basis(1, 0, 0, 0, 1, 0, 0, 0, 1)", nullptr},
        {Transform3D(), "Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)", nullptr},
        {Projection(), "Projection(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)", nullptr},
        {Color(1, 0.5, 0, 1), "Color(1, 0.5, 0, 1)", nullptr},
        {Plane(Vector3(0, 1, 0), 2), "Plane(0, 1, 0, 2)", nullptr},
        {Quaternion(), "Quaternion(0, 0, 0, 1)", nullptr},
        {::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "AABB(1, 2, 3, 4, 5, 6)", nullptr},
        {::RID(), "RID()", nullptr},
        {::RID::from_uint64(12), "RID(12)", nullptr},
        {Callable(), "Callable()", nullptr},
        {Signal(), "Signal()", nullptr},
        {Array({1, 2}), "[1, 2]", nullptr},
        {Array(), "[]", nullptr},
        {typed_ints, "Array[int]([])", nullptr},
        {Dictionary(), "{}", nullptr},
        {mixed, "{\n2: 0,\n\"b\": 1\n}", nullptr},
        {typed_dict, "Dictionary[String, int]({})", nullptr},
        {value_typed, "Dictionary[Variant, int]({})", nullptr},
        {Vector<uint8_t>({1, 2}), "PackedByteArray(1, 2)", "PackedByteArray(\"AQI=\")"},
        {Vector<uint8_t>(), "PackedByteArray()", nullptr},
        {Vector<int32_t>({1, -2}), "PackedInt32Array(1, -2)", nullptr},
        {Vector<int64_t>({-9000000000}), "PackedInt64Array(-9000000000)", nullptr},
        {Vector<float>({0.5f, 1}), "PackedFloat32Array(0.5, 1)", nullptr},
        {Vector<double>({1, 0.1}), "PackedFloat64Array(1, 0.1)", nullptr},
        {Vector<String>({"a\a", "\v"}), "PackedStringArray(\"a\\a\", \"\\v\")", nullptr},
        {Vector<Vector2>({Vector2(1, 2), Vector2(3, 4)}), "PackedVector2Array(1, 2, 3, 4)", nullptr},
        {Vector<Vector3>({Vector3(1, 2, 3)}), "PackedVector3Array(1, 2, 3)", nullptr},
        {Vector<Color>({Color(1, 1, 1, 1)}), "PackedColorArray(1, 1, 1, 1)", nullptr},
        {Vector<Vector4>({Vector4(1, 2, 3, 4)}), "PackedVector4Array(1, 2, 3, 4)", nullptr},
    };
    // Each value is written in both modes; a null modern_text means the modern form must equal the
    // compat one.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.compat_text);
        EXPECT_EQ(text(written(c.value, true)), c.compat_text);
        EXPECT_EQ(text(written(c.value, false)), c.modern_text ? c.modern_text : c.compat_text);
    }
}

TEST(VariantWriter, SelfReferenceStopsWithOneReport) {
    Array self;
    // The array now contains itself, so writing it would recurse without end but for the writer's
    // limit.
    self.push_back(self);
    ErrorCapture capture;
    const std::string out = text(written(self));
    // The writer stops at 102 levels, closing every bracket it opened, and raises exactly one
    // report.
    EXPECT_EQ(out, std::string(102, '[') + std::string(102, ']'));
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_TRUE(capture.has_error("Max recursion reached"));
    // The array holds itself: break the cycle so its storage is freed.
    self.clear();

    Array typed_self;
    // A typed array of arrays holding one empty array, written starting from level 101.
    typed_self.set_typed(Variant::ARRAY, StringName(), Variant());
    typed_self.push_back(Array());
    String depth_text;
    capture.reports.clear();
    VariantWriter::write(typed_self, depth_text, nullptr, nullptr, 101, true);
    // At that level only the outer typed array fits, so its element is left out and one report is
    // raised.
    EXPECT_EQ(text(depth_text), "Array[Array]([])");
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST(VariantWriter, WrittenValuesReadBackEqual) {
    Dictionary nested;
    nested["k"] = Array({1, 2.5, "x", StringName("n"), Vector2(1, 2)});
    nested[3] = Vector<String>({"a\tb", "\"q\""});
    Array typed_floats;
    typed_floats.set_typed(Variant::FLOAT, StringName(), Variant());
    typed_floats.push_back(1.5);
    Dictionary typed_dict;
    typed_dict.set_typed(Variant::STRING_NAME, StringName(), Variant(), Variant::VECTOR3, StringName(), Variant());
    typed_dict[StringName("p")] = Vector3(1, 2, 3);
    // Covers large and tiny numbers, negative infinity, escapes, typed containers, and the BEL and
    // VT characters inside names, paths and string arrays.
    const Variant values[] = {
        Variant(),
        12345678901234,
        -0.25,
        1e300,
        -INFINITY,
        "multi\nline \\ \"quoted\"",
        StringName("name"),
        NodePath("/root/a:b"),
        Vector2(0.1f, -3),
        Vector4i(1, 2, 3, -4),
        Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(1, 2, 3)),
        Projection(Vector4(1, 2, 3, 4), Vector4(5, 6, 7, 8), Vector4(9, 10, 11, 12), Vector4(13, 14, 15, 16)),
        Color(0.1f, 0.2f, 0.3f, 0.4f),
        ::RID::from_uint64(77),
        nested,
        typed_floats,
        typed_dict,
        Vector<uint8_t>({0, 127, 255}),
        Vector<double>({0.1, 1e-300}),
        Vector<float>({0.1f}),
        // Found by fuzzing: BEL and VT inside names and paths.
        NodePath("a2/b:odeP\\\\ath\a\a\a(/2ab"),
        StringName("\a\v"),
        Vector<String>({"\a", "\v"}),
    };
    // Each value is written in both modes and parsed back, must match the original under
    // hash_compare, and must write again to exactly the same text.
    for (const Variant &value : values) {
        for (bool compat : {true, false}) {
            const String out = written(value, compat);
            SCOPED_TRACE(text(out));
            const ParseResult back = parse_text(out);
            ASSERT_EQ(back.error, OK) << back.message;
            EXPECT_TRUE(back.value.hash_compare(value)) << text(back.value);
            EXPECT_EQ(text(written(back.value, compat)), text(out));
        }
    }
}

} // namespace

namespace {

TEST(VariantParserObjects, InlineObjectsReadAndWrite) {
    // Registration lets the parser create ParserTestThing from its name and lets the writer read
    // its property list.
    ClassDB::register_class<ParserTestThing>();
    Ref<ParserTestThing> thing;
    thing.instantiate();
    thing->alpha = Array({1, "two"});
    thing->beta = Vector2(1, 2);
    thing->shown_only = 5;
    const String out = written(Variant(thing));
    // alpha and beta are written in property list order, shown_only is left out, a "script" entry
    // is added, and the text ends with a line feed.
    EXPECT_EQ(text(out), "Object(ParserTestThing,\"alpha\":[1, \"two\"],\"beta\":Vector2(1, 2),\"script\":null)\n");

    const ParseResult back = parse_text(out);
    ASSERT_EQ(back.error, OK) << back.message;
    Ref<ParserTestThing> copy = back.value;
    ASSERT_TRUE(copy.is_valid());
    // Parsing builds a new object rather than reusing the written one.
    EXPECT_NE(copy.ptr(), thing.ptr());
    EXPECT_TRUE(copy->alpha == thing->alpha);
    EXPECT_TRUE(copy->beta == thing->beta);
    // The editor-only property was never written, so the copy keeps its default nil.
    EXPECT_EQ(copy->shown_only.get_type(), Variant::NIL);

    // An object inside a container keeps its line feed.
    EXPECT_EQ(text(written(Array({Variant(thing)}))).back(), ']');
    // The object's line feed stays before the array's closing bracket.
    EXPECT_NE(text(written(Array({Variant(thing)}))).find(")\n]"), std::string::npos);

    // A class name followed only by a comma is an object with no properties; writing it back still
    // adds the "script" entry.
    const ParseResult empty = parse_text("Object(RefCounted,)");
    ASSERT_EQ(empty.error, OK) << empty.message;
    EXPECT_TRUE(empty.value.is_ref_counted());
    EXPECT_EQ(text(written(empty.value)), "Object(RefCounted,\"script\":null)\n");

    struct Case {
        const char *source;
        Error error;
        const char *message;
    };
    // Errors inside Object() reuse the dictionary parser's messages, such as "Expected '}' or
    // ','", and an unknown class is refused by name.
    const Case errors[] = {
        {"Object(RefCounted)", ERR_PARSE_ERROR, "Expected ',' after object type"},
        {"Object(NoSuchClass,)", ERR_PARSE_ERROR, "Can't instantiate Object() of type 'NoSuchClass'"},
        {"Object(RefCounted, \"a\": 1", ERR_FILE_CORRUPT, "Unexpected EOF while parsing Object()"},
        {"Object(RefCounted, 1: 1)", ERR_PARSE_ERROR, "Expected property name as string"},
        {"Object(RefCounted, \"a\" 1)", ERR_PARSE_ERROR, "Expected ':'"},
        {"Object(RefCounted, \"a\": 1 \"b\": 2)", ERR_PARSE_ERROR, "Expected '}' or ','"},
        {"Object(5", ERR_PARSE_ERROR, "Expected identifier with type of object"},
        // A plain object that fails to read is freed, not leaked.
        {"Object(Object, \"a\": bogus)", ERR_PARSE_ERROR, "Unexpected identifier 'bogus'"},
    };
    for (const Case &c : errors) {
        SCOPED_TRACE(c.source);
        const ParseResult r = parse_text(c.source);
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.message, c.message);
    }

    // The Variant keeps the object's pointer after the object is deleted, and the writer outputs
    // null for it.
    Object *plain = memnew(Object);
    Variant freed(plain);
    memdelete(plain);
    EXPECT_EQ(text(written(freed)), "null");
}

} // namespace
