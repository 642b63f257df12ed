#pragma once

#include "core/io/packet_peer_dtls.h"

// Turns the UDP peers a UDPServer hands out into server-side DTLS peers. The
// TLS back end installs the implementation; without one, create() gives null.
class DTLSServer : public RefCounted {
    ZYCLASS(DTLSServer, RefCounted);

protected:
    static void _bind_methods();

public:
    static DTLSServer *(*_create)(bool p_notify_postinitialize);
    static inline bool available = false;

    virtual Error setup(Ref<TLSOptions> p_options) = 0;
    virtual void stop() = 0;
    virtual Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP> p_peer) = 0;

    static DTLSServer *create(bool p_notify_postinitialize = true);
    static bool is_available() { return available; }
};
