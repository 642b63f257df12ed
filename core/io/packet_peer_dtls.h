#pragma once

#include "core/crypto/crypto.h"
#include "core/io/packet_peer_udp.h"

// A DTLS session over a connected UDP peer. The TLS back end installs the
// implementation; without one, create() gives null.
class PacketPeerDTLS : public PacketPeer {
    ZYCLASS(PacketPeerDTLS, PacketPeer);

protected:
    static void _bind_methods();

public:
    static PacketPeerDTLS *(*_create)(bool p_notify_postinitialize);
    static inline bool available = false;

    enum Status {
        STATUS_DISCONNECTED,
        STATUS_HANDSHAKING,
        STATUS_CONNECTED,
        STATUS_ERROR,
        STATUS_ERROR_HOSTNAME_MISMATCH
    };

    virtual void poll() = 0;
    virtual Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname,
                                  Ref<TLSOptions> p_options = Ref<TLSOptions>()) = 0;
    virtual void disconnect_from_peer() = 0;
    virtual Status get_status() const = 0;

    static PacketPeerDTLS *create(bool p_notify_postinitialize = true);
    static bool is_available() { return available; }
};

VARIANT_ENUM_CAST(PacketPeerDTLS::Status);
