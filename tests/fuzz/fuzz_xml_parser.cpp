// Reads arbitrary bytes as XML, both from a copy and in place from a buffer
// without a terminator, then seeks back to every recorded node offset.
#include "core/core_globals.h"
#include "core/io/xml_parser.h"
#include "core/register_core_types.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool fuzz_xml_ready = false;

void fuzz_xml_walk(XMLParser *p_parser) {
    Vector<uint64_t> offsets;
    for (int nodes = 0; nodes < 100000 && p_parser->read() == OK; nodes++) {
        offsets.push_back(p_parser->get_node_offset());
        for (int i = 0; i < p_parser->get_attribute_count(); i++) {
            p_parser->get_attribute_name(i);
            p_parser->get_attribute_value(i);
        }
    }
    for (uint64_t offset : offsets) {
        p_parser->seek(offset);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    if (!fuzz_xml_ready) {
        fuzz_xml_ready = true;
        CoreGlobals::print_error_enabled = false;
        CoreGlobals::print_line_enabled = false;
        register_core_types();
    }
    if (p_size == 0) {
        return 0;
    }
    Ref<XMLParser> parser;
    parser.instantiate();
    Vector<uint8_t> bytes;
    bytes.resize(int64_t(p_size));
    std::memcpy(bytes.ptrw(), p_data, p_size);
    parser->open_buffer(bytes);
    fuzz_xml_walk(parser.ptr());

    // In place: an exact-size heap copy, so reading one byte past it is caught.
    uint8_t *exact = static_cast<uint8_t *>(malloc(p_size));
    std::memcpy(exact, p_data, p_size);
    Ref<XMLParser> in_place;
    in_place.instantiate();
    in_place->_open_buffer(exact, p_size);
    fuzz_xml_walk(in_place.ptr());
    in_place.unref();
    free(exact);
    return 0;
}
