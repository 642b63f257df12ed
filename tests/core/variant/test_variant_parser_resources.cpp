/*
 * Checks how the text variant parser resolves Resource, ExtResource and SubResource references,
 * and how the writer emits resources. Each test goes through parse_reference, which feeds a string
 * to VariantParser::parse and keeps the error, value and message together. The second test plugs
 * reference_callback into a ResourceParser, so the Error its userdata points at decides the
 * outcome. The last test writes values with VariantWriter and parses the text back.
 */
#include "core/error/error_capture.h"

#include "core/io/resource.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One parse's outcome; message holds the parser's error text as UTF-8 so gtest can compare and
// print it.
struct ReferenceParse {
    Error error = OK;
    Variant value;
    std::string message;
};

// With p_parser left null, references are resolved by path, as the first test shows.
ReferenceParse parse_reference(const String &p_text, VariantParser::ResourceParser *p_parser = nullptr) {
    VariantParser::StreamString stream;
    stream.source = p_text;
    ReferenceParse result;
    String message;
    int line = 0;
    // The parse call needs line, but no test checks it.
    result.error = VariantParser::parse(&stream, result.value, message, line, p_parser);
    result.message = message.utf8().get_data();
    return result;
}

// Stands in for a file's own references: answers with a fixed error after
// reading the rest of the reference.
Error reference_callback(void *p_self, VariantParser::Stream *p_stream, Ref<Resource> &r_res, int &line,
                         String &r_err_str) {
    VariantParser::Token token;
    // Consumes tokens through the closing parenthesis so the outer parser resumes after the
    // reference; stopping at EOF keeps a malformed reference from looping forever.
    do {
        VariantParser::get_token(p_stream, token, line, r_err_str);
    } while (token.type != VariantParser::TK_PARENTHESIS_CLOSE && token.type != VariantParser::TK_EOF);
    // p_self is the parser's userdata, which the second test points at a local Error.
    return *static_cast<Error *>(p_self);
}

TEST(VariantParserResources, DirectReferencesLoadThroughTheCache) {
    Ref<Resource> cached;
    cached.instantiate();
    cached->set_path("res://cached.tres");

    // Both spellings name the same path and resolve to the instance that cached holds, while that
    // Ref keeps it alive and its path is set.
    ReferenceParse found = parse_reference("[Resource(\"res://cached.tres\"), ExtResource(\"res://cached.tres\")]");
    ASSERT_EQ(found.error, OK) << found.message;
    EXPECT_EQ(Array(found.value)[0], Variant(cached));
    EXPECT_EQ(Array(found.value)[1], Variant(cached));

    struct Case {
        const char *text;
        const char *message;
    };
    // Each reference here must fail with ERR_PARSE_ERROR and exactly this message;
    // ExtResource("1") shows that without a callback the id is read as a path.
    const Case cases[] = {
        {"Resource(\"res://missing.tres\")", "Can't load resource at path: res://missing.tres with uid: "},
        {"ExtResource(\"1\")", "Can't load resource at path: 1 with uid: "},
        {"Resource(\"uid://a\", \"uid://b\")", "Two uid:// paths in one Resource reference"},
        {"Resource(\"res://a\", \"res://b\")", "Two non-uid paths in one Resource reference"},
        {"Resource(1)", "Expected string as argument for Resource()"},
        {"Resource(\"res://cached.tres\", 2)", "Expected string in Resource reference"},
        {"Resource(\"res://cached.tres\"]", "Expected ')'"},
        {"SubResource]", "Expected '('"},
    };
    for (const Case &c : cases) {
        const ReferenceParse result = parse_reference(c.text);
        EXPECT_EQ(result.error, ERR_PARSE_ERROR) << c.text;
        EXPECT_EQ(result.message, c.message) << c.text;
    }
}

TEST(VariantParserResources, CallbacksDecideAndMissingExternalFilesAreEmpty) {
    // The callback returns whatever answer holds when it runs, so changing answer between parses
    // switches the result.
    Error answer = ERR_FILE_NOT_FOUND;
    VariantParser::ResourceParser parser;
    parser.userdata = &answer;
    parser.ext_resource_func = &reference_callback;
    parser.sub_resource_func = &reference_callback;

    // An ExtResource whose callback answers ERR_FILE_NOT_FOUND still parses: its slot becomes a
    // null OBJECT and parsing goes on to the 2.
    const ReferenceParse external = parse_reference("[ExtResource(\"1_abc\"), 2]", &parser);
    ASSERT_EQ(external.error, OK) << external.message;
    const Array values = external.value;
    EXPECT_EQ(values[0].get_type(), Variant::OBJECT);
    EXPECT_EQ(values[0].get_validated_object(), nullptr);
    EXPECT_EQ(values[1], Variant(2));

    // SubResource passes the callback's answer on as the parse error instead of absorbing it.
    EXPECT_EQ(parse_reference("SubResource(\"2\")", &parser).error, ERR_FILE_NOT_FOUND);
    answer = OK;
    EXPECT_EQ(parse_reference("SubResource(\"2\")", &parser).error, OK);
}

TEST(VariantParserResources, WriterRefersToResourceFiles) {
    Ref<Resource> on_disk;
    on_disk.instantiate();
    on_disk->set_path("res://written.tres");
    String out;
    // A resource with a file path of its own is written as a reference, not inline.
    ASSERT_EQ(VariantWriter::write_to_string(on_disk, out), OK);
    EXPECT_EQ(out, "Resource(\"res://written.tres\")");

    // A resource inside another file has no reference of its own: inline.
    Ref<Resource> embedded;
    embedded.instantiate();
    // A path containing '::' marks a resource stored inside another file, so the writer has no
    // standalone path to cite.
    embedded->set_path_cache("res://written.tres::1");
    ASSERT_EQ(VariantWriter::write_to_string(embedded, out), OK);
    EXPECT_TRUE(out.begins_with("Object(Resource,")) << out.utf8().get_data();

    // What the writer writes, the reader reads back.
    Array holder;
    holder.push_back(on_disk);
    ASSERT_EQ(VariantWriter::write_to_string(holder, out), OK);
    // The written array text must parse back to the very same instance, through the same path
    // lookup as the first test.
    const ReferenceParse back = parse_reference(out);
    ASSERT_EQ(back.error, OK) << back.message;
    EXPECT_EQ(Array(back.value)[0], Variant(on_disk));
}

} // namespace
