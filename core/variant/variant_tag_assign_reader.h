#pragma once

#include "core/variant/variant_parser.h"

// Walks a text of "[tag]" lines and "key=value" assignments one item at a
// time, as import and remap files are read: after next() returns OK, either
// `assign` names the key of `value`, or it is empty and `tag` holds the tag.
struct VariantTagAssignReader {
    VariantParser::Stream *stream;
    int lines = 0;
    String error_text;
    String assign;
    Variant value;
    VariantParser::Tag tag;

    explicit VariantTagAssignReader(VariantParser::Stream *p_stream) : stream(p_stream) {}

    // ERR_FILE_EOF at the end; another error leaves its text in error_text.
    Error next() {
        assign = String();
        value = Variant();
        tag.fields.clear();
        tag.name = String();
        return VariantParser::parse_tag_assign_eof(stream, lines, error_text, tag, assign, value, nullptr, true);
    }
};
