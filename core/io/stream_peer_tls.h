/*
 * Declares the abstract TLS stream interface. A back end assigns _create, and callers obtain
 * instances through create(). An instance wraps an existing StreamPeer, either through
 * accept_stream() on the server side or connect_to_stream() with a common name on the client side.
 * poll() is then called while get_status() reports the session state.
 */
#pragma once

#include "core/crypto/crypto.h"
#include "core/io/stream_peer.h"

// A TLS session over another stream peer. The TLS back end installs the
// implementation; without one, create() gives null.
class StreamPeerTLS : public StreamPeer {
    ZYCLASS(StreamPeerTLS, StreamPeer);

protected:
    static void _bind_methods();

public:
    // Stays null until a back end assigns it; is_available() tests only this pointer.
    static StreamPeerTLS *(*_create)(bool p_notify_postinitialize);

    enum Status {
        STATUS_DISCONNECTED,
        STATUS_HANDSHAKING,
        STATUS_CONNECTED,
        STATUS_ERROR,
        STATUS_ERROR_HOSTNAME_MISMATCH
    };

    virtual void poll() = 0;
    virtual Error accept_stream(Ref<StreamPeer> p_base, Ref<TLSOptions> p_options) = 0;
    virtual Error connect_to_stream(Ref<StreamPeer> p_base, const String &p_common_name,
                                    Ref<TLSOptions> p_options = Ref<TLSOptions>()) = 0;
    virtual Status get_status() const = 0;
    virtual Ref<StreamPeer> get_stream() const = 0;
    virtual void disconnect_from_stream() = 0;

    static StreamPeerTLS *create(bool p_notify_postinitialize = true);
    static bool is_available() { return _create != nullptr; }
};

VARIANT_ENUM_CAST(StreamPeerTLS::Status);
