/*
 * Builds a socket through the platform's installed factory, or prints an error and returns a null
 * reference.
 */
#include "core/io/net_socket.h"

NetSocket *(*NetSocket::_create)() = nullptr;

Ref<NetSocket> NetSocket::create() {
    if (_create) {
        return Ref<NetSocket>(_create());
    }
    ERR_PRINT("Unable to create network socket, platform not supported");
    return Ref<NetSocket>();
}
