#pragma once

#include "core/io/stream_peer_socket.h"

// A TCP connection: made by connect_to_host and completed by poll(), or
// handed over by a TCPServer.
class StreamPeerTCP : public StreamPeerSocket {
    ZYCLASS(StreamPeerTCP, StreamPeerSocket);

    Error _connect_to_host_name(const String &p_host, int p_port);
    Error _bind(int p_port, const String &p_host);
    String _get_connected_host() const { return get_connected_host(); }

public:
    // The older interface declared the status enumeration on this class; its
    // compatibility binding returns the same value under that name.
    enum StatusCompat : int32_t {};

protected:
    StatusCompat _get_status_bind_compat() const { return StatusCompat(get_status()); }

protected:
    static void _bind_methods();
    static void _bind_compatibility_methods();

public:
    // "network/limits/tcp/connect_timeout_seconds" until the settings registry exists.
    static constexpr int CONNECT_TIMEOUT_SECONDS_DEFAULT = 30;

    void accept_socket(Ref<NetSocket> p_sock, NetSocket::Address p_addr) override;

    Error bind(int p_port, const IPAddress &p_host);
    Error connect_to_host(const IPAddress &p_host, int p_port);
    IPAddress get_connected_host() const { return peer_address.ip(); }
    int get_connected_port() const { return peer_address.port(); }
    int get_local_port() const;
    void set_no_delay(bool p_enabled);
};

template <>
struct GetTypeInfo<StreamPeerTCP::StatusCompat> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::INT;
    static PropertyInfo get_class_info() {
        return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(),
                            PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM,
                            _zy_qualified_enum_name("StreamPeerTCP::Status"));
    }
};
