/*
 * Drives one non-blocking socket through the states none, connecting, connected and error:
 * _begin_connect starts a connect, and poll either completes it or times it out, then later
 * detects a closed or failed connection. write and read loop over send and recv and block on poll
 * waits only when asked; put_data and get_data use the blocking form, the partial calls the
 * non-blocking one. Any hard error closes the socket through disconnect_from_host, which resets
 * the state to none.
 */
#include "core/io/stream_peer_socket.h"

#include "core/os/os.h"

uint64_t StreamPeerSocket::_connect_deadline_msec(int p_timeout_seconds) {
    // The deadline is in engine ticks: for example a 30-second timeout at tick 5000 gives 35000.
    return OS::get_singleton()->get_ticks_msec() + uint64_t(1000) * uint64_t(p_timeout_seconds);
}

Error StreamPeerSocket::_open_non_blocking(NetSocket::Family p_family, NetSocket::Type p_type, IP::Type &r_ip_type) {
    // An already open socket, such as one opened by bind, is kept as it is.
    if (_sock->is_open()) {
        return OK;
    }
    const Error err = _sock->open(p_family, p_type, r_ip_type);
    if (err != OK) {
        return err;
    }
    _sock->set_blocking_enabled(false);
    return OK;
}

Error StreamPeerSocket::_begin_connect(const NetSocket::Address &p_addr, int p_timeout_seconds) {
    timeout = _connect_deadline_msec(p_timeout_seconds);
    const Error err = _sock->connect_to_host(p_addr);
    if (err == OK) {
        status = STATUS_CONNECTED;
    } else if (err == ERR_BUSY) {
        status = STATUS_CONNECTING;
    } else {
        ERR_PRINT("Connection to remote host failed!");
        // Closes the socket and returns to STATUS_NONE, so a new connect may be tried.
        disconnect_from_host();
        return FAILED;
    }
    peer_address = p_addr;
    return OK;
}

Error StreamPeerSocket::poll() {
    if (status == STATUS_CONNECTING) {
        // Calling connect again on the same address is how progress is checked; OK means the
        // connection finished.
        const Error err = _sock->connect_to_host(peer_address);
        if (err == OK) {
            status = STATUS_CONNECTED;
            return OK;
        }
        // A busy reply is tolerated only up to the deadline; past it, or on any other error, the
        // connect fails.
        if (err == ERR_BUSY && OS::get_singleton()->get_ticks_msec() <= timeout) {
            return OK;
        }
        disconnect_from_host();
        // Set after disconnect_from_host, which would otherwise leave STATUS_NONE.
        status = STATUS_ERROR;
        return ERR_CONNECTION_ERROR;
    }
    if (status != STATUS_CONNECTED || _sock.is_null() || !_sock->is_open()) {
        return OK;
    }

    // Readable with nothing to read: the other end closed.
    if (_sock->poll(NetSocket::POLL_TYPE_IN, 0) == OK && _sock->get_available_bytes() == 0) {
        disconnect_from_host();
        return OK;
    }
    // Busy only means nothing is ready yet, and the connection is kept.
    const Error err = _sock->poll(NetSocket::POLL_TYPE_IN_OUT, 0);
    if (err == OK || err == ERR_BUSY) {
        return OK;
    }
    disconnect_from_host();
    status = STATUS_ERROR;
    return err;
}

Error StreamPeerSocket::write(const uint8_t *p_data, int p_bytes, int &r_sent, bool p_block) {
    ERR_FAIL_COND_V(_sock.is_null(), ERR_UNAVAILABLE);
    if (status != STATUS_CONNECTED) {
        return FAILED;
    }
    int data_to_send = p_bytes;
    const uint8_t *offset = p_data;
    int total_sent = 0;
    // Zero bytes skips the loop and reports zero sent.
    while (data_to_send) {
        int sent_amount = 0;
        const Error err = _sock->send(offset, data_to_send, sent_amount);
        if (err == OK) {
            data_to_send -= sent_amount;
            offset += sent_amount;
            total_sent += sent_amount;
            continue;
        }
        if (err != ERR_BUSY) {
            disconnect_from_host();
            return FAILED;
        }
        if (!p_block) {
            // Non-blocking writes stop at the first busy reply and report what was sent so far as
            // success.
            break;
        }
        // Blocking writes wait with no time limit until the socket can send.
        if (_sock->poll(NetSocket::POLL_TYPE_OUT, -1) != OK) {
            disconnect_from_host();
            return FAILED;
        }
    }
    r_sent = total_sent;
    return OK;
}

Error StreamPeerSocket::read(uint8_t *p_buffer, int p_bytes, int &r_received, bool p_block) {
    if (status != STATUS_CONNECTED) {
        return FAILED;
    }
    int to_read = p_bytes;
    int total_read = 0;
    r_received = 0;
    while (to_read) {
        int read = 0;
        const Error err = _sock->recv(p_buffer + total_read, to_read, read);
        if (err != OK) {
            if (err != ERR_BUSY) {
                disconnect_from_host();
                return FAILED;
            }
            if (!p_block) {
                r_received = total_read;
                return OK;
            }
            if (_sock->poll(NetSocket::POLL_TYPE_IN, -1) != OK) {
                disconnect_from_host();
                return FAILED;
            }
            continue;
        }
        // A successful receive of zero bytes means the peer closed; the bytes already read are
        // still reported.
        if (read == 0) {
            disconnect_from_host();
            r_received = total_read;
            return ERR_FILE_EOF;
        }
        to_read -= read;
        total_read += read;
        // Non-blocking reads return after the first receive that yields data, even if it is short.
        if (!p_block) {
            r_received = total_read;
            return OK;
        }
    }
    r_received = total_read;
    return OK;
}

Error StreamPeerSocket::put_data(const uint8_t *p_data, int p_bytes) {
    int total = 0;
    return write(p_data, p_bytes, total, true);
}

Error StreamPeerSocket::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
    return write(p_data, p_bytes, r_sent, false);
}

Error StreamPeerSocket::get_data(uint8_t *p_buffer, int p_bytes) {
    int total = 0;
    // The received count is discarded; a failed read shows only through the returned error.
    return read(p_buffer, p_bytes, total, true);
}

Error StreamPeerSocket::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
    return read(p_buffer, p_bytes, r_received, false);
}

int StreamPeerSocket::get_available_bytes() const {
    // -1 signals that there is no socket at all.
    ERR_FAIL_COND_V(_sock.is_null(), -1);
    return _sock->get_available_bytes();
}

void StreamPeerSocket::disconnect_from_host() {
    if (_sock.is_valid() && _sock->is_open()) {
        _sock->close();
    }
    // Clearing the deadline, status and address here lets the peer start a fresh connect.
    timeout = 0;
    status = STATUS_NONE;
    peer_address = NetSocket::Address();
}

Error StreamPeerSocket::wait(NetSocket::PollType p_type, int p_timeout) {
    ERR_FAIL_COND_V(_sock.is_null() || !_sock->is_open(), ERR_UNAVAILABLE);
    return _sock->poll(p_type, p_timeout);
}

void StreamPeerSocket::_bind_methods() {
    ClassDB::bind_method("poll", &StreamPeerSocket::poll);
    ClassDB::bind_method("get_status", &StreamPeerSocket::get_status);
    ClassDB::bind_method("disconnect_from_host", &StreamPeerSocket::disconnect_from_host);

    BIND_ENUM_CONSTANT(STATUS_NONE);
    BIND_ENUM_CONSTANT(STATUS_CONNECTING);
    BIND_ENUM_CONSTANT(STATUS_CONNECTED);
    BIND_ENUM_CONSTANT(STATUS_ERROR);
}

StreamPeerSocket::StreamPeerSocket() : _sock(NetSocket::create()) {}

StreamPeerSocket::~StreamPeerSocket() {
    disconnect_from_host();
}
