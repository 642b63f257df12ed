// Decodes values from arbitrary bytes through both peer paths: a stream
// peer's length-prefixed get_var and a framed packet peer's get_var.
#include "core/core_globals.h"
#include "core/io/packet_peer.h"
#include "core/io/stream_peer.h"
#include "core/register_core_types.h"

#include <cstdint>
#include <cstring>

namespace {

bool fuzz_get_var_ready = false;

PackedByteArray fuzz_get_var_bytes(const uint8_t *p_data, size_t p_size) {
    PackedByteArray bytes;
    bytes.resize(int(p_size));
    memcpy(bytes.ptrw(), p_data, p_size);
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    if (!fuzz_get_var_ready) {
        fuzz_get_var_ready = true;
        CoreGlobals::print_error_enabled = false;
        CoreGlobals::print_line_enabled = false;
        register_core_types();
    }
    // Objects stay refused: decoding them would construct arbitrary classes
    // and set their properties from the input.
    const bool allow_objects = false;
    if (p_size == 0) {
        return 0;
    }
    const PackedByteArray bytes = fuzz_get_var_bytes(p_data, p_size);

    Ref<StreamPeerBuffer> stream;
    stream.instantiate();
    stream->set_data_array(bytes);
    for (int i = 0; i < 64 && stream->get_available_bytes() > 0; i++) {
        const int before = stream->get_position();
        Variant value = stream->get_var(allow_objects);
        if (stream->get_position() == before) {
            break;
        }
    }

    Ref<StreamPeerBuffer> framed;
    framed.instantiate();
    framed->set_data_array(bytes);
    Ref<PacketPeerStream> packets;
    packets.instantiate();
    packets->set_stream_peer(framed);
    for (int i = 0; i < 64; i++) {
        Variant value;
        if (packets->get_var(value, allow_objects) != OK && framed->get_available_bytes() == 0) {
            break;
        }
    }
    return 0;
}
