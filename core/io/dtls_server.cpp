/*
 * Defines the factory pointer, which stays null until a back end assigns it, so create() returns
 * null without one, and binds setup and take_connection for scripts.
 */
#include "core/io/dtls_server.h"

DTLSServer *(*DTLSServer::_create)(bool p_notify_postinitialize) = nullptr;

DTLSServer *DTLSServer::create(bool p_notify_postinitialize) {
    if (_create) {
        return _create(p_notify_postinitialize);
    }
    return nullptr;
}

void DTLSServer::_bind_methods() {
    ClassDB::bind_method("setup", &DTLSServer::setup);
    ClassDB::bind_method("take_connection", &DTLSServer::take_connection);
}
