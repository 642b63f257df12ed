// Reads arbitrary bytes as the response to one request: header block, then the
// body as declared, chunked or until the end.
#include "core/core_globals.h"
#include "core/io/http_client_tcp.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <cstdint>
#include <cstdlib>

namespace {

bool fuzz_http_ready = false;
// The client names the OS in its User-Agent header.
OS_Host *fuzz_http_os = nullptr;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    if (!fuzz_http_ready) {
        fuzz_http_ready = true;
        CoreGlobals::print_error_enabled = false;
        CoreGlobals::print_line_enabled = false;
        fuzz_http_os = new OS_Host;
        fuzz_http_os->initialize();
        register_core_types();
    }
    Ref<StreamPeerBuffer> stream;
    stream.instantiate();
    Ref<HTTPClient> client = Ref<HTTPClient>(HTTPClient::create());
    client->set_connection(stream);
    if (client->request(HTTPClient::METHOD_GET, "/", Vector<String>(), nullptr, 0) != OK) {
        abort();
    }
    // The first poll writes the request into the buffer; the response follows it.
    client->poll();
    const int request_end = stream->get_position();
    stream->put_data(p_data, int(p_size));
    stream->seek(request_end);
    for (int i = 0; i < 64 && client->get_status() == HTTPClient::STATUS_REQUESTING; i++) {
        client->poll();
    }
    for (int i = 0; i < 4096 && client->get_status() == HTTPClient::STATUS_BODY; i++) {
        client->read_response_body_chunk();
        if (stream->get_available_bytes() == 0 && client->get_status() == HTTPClient::STATUS_BODY) {
            client->read_response_body_chunk();
            break;
        }
    }
    return 0;
}
