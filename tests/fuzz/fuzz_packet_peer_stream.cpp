// Feeds arbitrary bytes to the stream packet framing in uneven reads and takes
// every packet it yields.
#include "core/core_globals.h"
#include "core/io/packet_peer.h"
#include "core/register_core_types.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool fuzz_packet_stream_ready = false;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    if (!fuzz_packet_stream_ready) {
        fuzz_packet_stream_ready = true;
        CoreGlobals::print_error_enabled = false;
        CoreGlobals::print_line_enabled = false;
        register_core_types();
    }
    // One byte picks the ring size; the rest is the stream.
    if (p_size < 2) {
        return 0;
    }
    Ref<StreamPeerBuffer> stream;
    stream.instantiate();
    Ref<PacketPeerStream> framer;
    framer.instantiate();
    // The first byte picks a small ring, so frames larger than it occur too.
    framer->set_input_buffer_max_size(p_data[0] * 64);
    framer->set_stream_peer(stream);
    PackedByteArray bytes;
    bytes.resize(int(p_size - 1));
    memcpy(bytes.ptrw(), p_data + 1, p_size - 1);
    stream->set_data_array(bytes);
    for (int i = 0; i < 4096; i++) {
        const int count = framer->get_available_packet_count();
        const uint8_t *packet = nullptr;
        int size = 0;
        if (framer->get_packet(&packet, size) != OK) {
            if (count > 0) {
                abort();
            }
            if (stream->get_available_bytes() == 0) {
                break;
            }
            continue;
        }
        if (size < 0 || size > framer->get_input_buffer_max_size() + 4) {
            abort();
        }
    }
    return 0;
}
