/*
 * Holds the factory hook through which a TLS back end supplies the real DTLS peer, and binds the
 * status constants and methods for scripts.
 */
#include "core/io/packet_peer_dtls.h"

PacketPeerDTLS *(*PacketPeerDTLS::_create)(bool p_notify_postinitialize) = nullptr;

// Gives null until a back end has set _create.
PacketPeerDTLS *PacketPeerDTLS::create(bool p_notify_postinitialize) {
    if (_create) {
        return _create(p_notify_postinitialize);
    }
    return nullptr;
}

void PacketPeerDTLS::_bind_methods() {
    ClassDB::bind_method("poll", &PacketPeerDTLS::poll);
    ClassDB::bind_method("connect_to_peer", &PacketPeerDTLS::connect_to_peer, DEFVAL(Ref<TLSOptions>()));
    ClassDB::bind_method("get_status", &PacketPeerDTLS::get_status);
    ClassDB::bind_method("disconnect_from_peer", &PacketPeerDTLS::disconnect_from_peer);

    BIND_ENUM_CONSTANT(STATUS_DISCONNECTED);
    BIND_ENUM_CONSTANT(STATUS_HANDSHAKING);
    BIND_ENUM_CONSTANT(STATUS_CONNECTED);
    BIND_ENUM_CONSTANT(STATUS_ERROR);
    BIND_ENUM_CONSTANT(STATUS_ERROR_HOSTNAME_MISMATCH);
}
