/*
 * Keeps the factory hook through which a TLS back end supplies the concrete StreamPeerTLS, and
 * registers the scripting methods and status constants. create() forwards to the hook and passes
 * its flag through unchanged.
 */
#include "core/io/stream_peer_tls.h"

StreamPeerTLS *(*StreamPeerTLS::_create)(bool p_notify_postinitialize) = nullptr;

StreamPeerTLS *StreamPeerTLS::create(bool p_notify_postinitialize) {
    // Callers that cannot accept null should test is_available() first, which checks this same
    // pointer.
    if (_create) {
        return _create(p_notify_postinitialize);
    }
    return nullptr;
}

void StreamPeerTLS::_bind_methods() {
    ClassDB::bind_method("poll", &StreamPeerTLS::poll);
    ClassDB::bind_method("accept_stream", &StreamPeerTLS::accept_stream);
    ClassDB::bind_method("connect_to_stream", &StreamPeerTLS::connect_to_stream, DEFVAL(Ref<TLSOptions>()));
    ClassDB::bind_method("get_status", &StreamPeerTLS::get_status);
    ClassDB::bind_method("get_stream", &StreamPeerTLS::get_stream);
    ClassDB::bind_method("disconnect_from_stream", &StreamPeerTLS::disconnect_from_stream);

    BIND_ENUM_CONSTANT(STATUS_DISCONNECTED);
    BIND_ENUM_CONSTANT(STATUS_HANDSHAKING);
    BIND_ENUM_CONSTANT(STATUS_CONNECTED);
    BIND_ENUM_CONSTANT(STATUS_ERROR);
    BIND_ENUM_CONSTANT(STATUS_ERROR_HOSTNAME_MISMATCH);
}
