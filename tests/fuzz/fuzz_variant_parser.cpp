// Feeds arbitrary text to the value text reader: values, then tags and
// assignments. Whatever the reader accepts is written back and read again;
// from then on writing and reading must be stable.
#include "core/core_globals.h"
#include "core/register_core_types.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_writer.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool fuzz_setup_done = false;

// Guarded by the flag so that setup runs once per process, not once per input.
void fuzz_setup() {
    if (fuzz_setup_done) {
        return;
    }
    fuzz_setup_done = true;
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
}

// Reads one value; the error message and line are discarded.
Error read_value(const String &p_text, Variant &r_value) {
    VariantParser::StreamString stream;
    stream.source = p_text;
    String message;
    int line = 0;
    return VariantParser::parse(&stream, r_value, message, line);
}

// Plain substring search for "Object(". A match inside a string literal also counts, which only
// skips that input.
bool contains_inline_object(const String &p_text) {
    const String marker = "Object(";
    for (int i = 0; i + marker.length() <= p_text.length(); i++) {
        bool match = true;
        for (int j = 0; j < marker.length() && match; j++) {
            match = p_text[i + j] == marker[j];
        }
        if (match) {
            return true;
        }
    }
    return false;
}

// Only the first write is compared against later ones: the parsed input may differ from its
// written form, but from the first write on, text and value must stay fixed.
void check_round_trip(const Variant &p_value) {
    String first_text;
    VariantWriter::write_to_string(p_value, first_text, nullptr, nullptr, false);
    // Inline objects read back as new objects, which compare unequal.
    if (contains_inline_object(first_text)) {
        return;
    }
    Variant second;
    // Text the writer produced must always read back.
    if (read_value(first_text, second) != OK) {
        abort();
    }
    String second_text;
    VariantWriter::write_to_string(second, second_text, nullptr, nullptr, false);
    Variant third;
    if (read_value(second_text, third) != OK || second_text != first_text || !third.hash_compare(second)) {
        abort();
    }
}

void read_items(const String &p_text, bool p_simple_tags, bool p_read_ahead) {
    VariantParser::StreamString stream;
    stream.source = p_text;
    stream.read_ahead = p_read_ahead;
    VariantParser::Tag tag;
    int line = 0;
    // Caps the number of items, so one input's work stays bounded.
    for (int i = 0; i < 10000; i++) {
        String message;
        String assign;
        Variant value;
        if (VariantParser::parse_tag_assign_eof(&stream, line, message, tag, assign, value, nullptr, p_simple_tags) !=
            OK) {
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    fuzz_setup();
    String text;
    // The result is unchecked, so the text is parsed even when decoding fails.
    text.append_utf8(reinterpret_cast<const char *>(p_data), int(p_size));

    Variant value;
    if (read_value(text, value) == OK) {
        check_round_trip(value);
    }
    // The size's parity picks the flags: 6 bytes gives simple tags without read-ahead, 7 bytes
    // gives neither simple tags nor the lack of read-ahead.
    read_items(text, p_size % 2 == 0, p_size % 3 != 0);
    return 0;
}
