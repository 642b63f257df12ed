// Inflates arbitrary bytes as gzip and as zlib data through the compressing
// stream peer, draining the output as it goes.
#include "core/core_globals.h"
#include "core/io/stream_peer_gzip.h"
#include "core/register_core_types.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Guards the one-time setup so it runs only on the first fuzz input.
bool fuzz_gzip_ready = false;

void fuzz_gzip_inflate(const uint8_t *p_data, int p_size, bool p_zlib_format) {
    Ref<StreamPeerGZIP> peer;
    peer.instantiate();
    // 4096 is the peer's buffer size; failing to start is a fault in the harness itself, not in
    // the input, so it aborts.
    if (peer->start_decompression(p_zlib_format, 4096) != OK) {
        abort();
    }
    uint8_t out[4096];
    int at = 0;
    // The round limit bounds the loop even if the peer keeps making tiny progress.
    for (int rounds = 0; rounds < 100000 && at < p_size; rounds++) {
        int sent = 0;
        if (peer->put_partial_data(p_data + at, p_size - at, sent) != OK) {
            return;
        }
        int received = 0;
        // Draining the output each round frees room in the peer for more input; the bytes
        // themselves are discarded.
        peer->get_partial_data(out, int(sizeof(out)), received);
        // A round that takes no input and yields no output means the stream has stalled, so the
        // loop stops.
        if (sent == 0 && received == 0) {
            return;
        }
        at += sent;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    if (!fuzz_gzip_ready) {
        fuzz_gzip_ready = true;
        CoreGlobals::print_error_enabled = false;
        CoreGlobals::print_line_enabled = false;
        register_core_types();
    }
    // false inflates the bytes as gzip, true as zlib.
    fuzz_gzip_inflate(p_data, int(p_size), false);
    fuzz_gzip_inflate(p_data, int(p_size), true);
    return 0;
}
