/*
 * Tests the DTLS front-end classes. With no back end installed, the factories and ClassDB produce
 * nothing. With a fake back end installed, calls made by method name reach it. FakeDTLSPeer and
 * FakeDTLSServer record their arguments and step through the status values the tests check.
 * FakeDTLSBackEnd sets both factories and availability flags for one test and clears them
 * afterwards. The status constants of PacketPeerDTLS and StreamPeerTLS are also checked to match
 * name by name.
 */
#include "core/error/error_capture.h"

#include "core/io/dtls_server.h"
#include "core/io/packet_peer_dtls.h"
#include "core/io/stream_peer_tls.h"
#include "core/object/call_by_name.h"
#include "core/object/class_db.h"

#include <gtest/gtest.h>

namespace {

// A DTLS stand-in that records how it was driven.
class FakeDTLSPeer : public PacketPeerDTLS {
    ZYCLASS(FakeDTLSPeer, PacketPeerDTLS);

public:
    Ref<PacketPeerUDP> base;
    String hostname;
    bool had_options = true;
    Status status = STATUS_DISCONNECTED;

    static PacketPeerDTLS *create_fake(bool) { return memnew(FakeDTLSPeer); }

    // poll completes the handshake only while a base peer is held, so a peer polled after
    // disconnect stays disconnected.
    void poll() override { status = base.is_valid() ? STATUS_CONNECTED : status; }
    Error connect_to_peer(Ref<PacketPeerUDP> p_base, const String &p_hostname, Ref<TLSOptions> p_options) override {
        base = p_base;
        hostname = p_hostname;
        // Records whether options were passed at all, so a test can see an omitted argument arrive
        // as a null reference.
        had_options = p_options.is_valid();
        status = STATUS_HANDSHAKING;
        return OK;
    }
    void disconnect_from_peer() override {
        base.unref();
        status = STATUS_DISCONNECTED;
    }
    Status get_status() const override { return status; }
    // No packets are ever queued; these tests drive only connection and status.
    int get_available_packet_count() const override { return 0; }
    Error get_packet(const uint8_t **r_buffer, int &r_buffer_size) override { return ERR_UNAVAILABLE; }
    Error put_packet(const uint8_t *p_buffer, int p_buffer_size) override { return ERR_UNAVAILABLE; }
    int get_max_packet_size() const override { return 0; }
};

class FakeDTLSServer : public DTLSServer {
    ZYCLASS(FakeDTLSServer, DTLSServer);

public:
    bool ready = false;

    static DTLSServer *create_fake(bool) { return memnew(FakeDTLSServer); }

    // setup succeeds only with valid options, and take_connection refuses every peer until it has
    // succeeded.
    Error setup(Ref<TLSOptions> p_options) override {
        ready = p_options.is_valid();
        return ready ? OK : ERR_INVALID_PARAMETER;
    }
    void stop() override { ready = false; }
    // Each accepted peer starts in the handshake state with the given UDP peer as its base.
    Ref<PacketPeerDTLS> take_connection(Ref<PacketPeerUDP> p_peer) override {
        if (!ready) {
            return Ref<PacketPeerDTLS>();
        }
        Ref<FakeDTLSPeer> peer;
        peer.instantiate();
        peer->base = p_peer;
        peer->status = PacketPeerDTLS::STATUS_HANDSHAKING;
        return peer;
    }
};

// Installs the fake back end for one scope, as the TLS module does at start.
struct FakeDTLSBackEnd {
    // Both the factory and the available flag are set for each class; the destructor resets all
    // four, so later tests again see no back end.
    FakeDTLSBackEnd() {
        PacketPeerDTLS::_create = &FakeDTLSPeer::create_fake;
        PacketPeerDTLS::available = true;
        DTLSServer::_create = &FakeDTLSServer::create_fake;
        DTLSServer::available = true;
    }
    ~FakeDTLSBackEnd() {
        PacketPeerDTLS::_create = nullptr;
        PacketPeerDTLS::available = false;
        DTLSServer::_create = nullptr;
        DTLSServer::available = false;
    }
};

} // namespace

// Runs without FakeDTLSBackEnd, so it relies on no back end being installed by other tests or the
// environment.
TEST(DTLSFrontEnds, WithoutABackEndNothingIsMade) {
    EXPECT_FALSE(PacketPeerDTLS::is_available());
    EXPECT_FALSE(DTLSServer::is_available());
    EXPECT_EQ(PacketPeerDTLS::create(), nullptr);
    EXPECT_EQ(DTLSServer::create(), nullptr);
    for (const char *name : {"PacketPeerDTLS", "DTLSServer"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ClassDB::class_exists(name));
        // The classes are registered even without a back end, but ClassDB cannot make an instance
        // of them.
        EXPECT_EQ(ClassDB::instantiate(name), nullptr);
    }

    // The two status enumerations give the same numbers for the same names.
    for (const char *name : {"STATUS_DISCONNECTED", "STATUS_HANDSHAKING", "STATUS_CONNECTED", "STATUS_ERROR",
                             "STATUS_ERROR_HOSTNAME_MISMATCH"}) {
        SCOPED_TRACE(name);
        bool dtls_valid = false;
        bool tls_valid = false;
        EXPECT_EQ(ClassDB::get_integer_constant("PacketPeerDTLS", name, &dtls_valid),
                  ClassDB::get_integer_constant("StreamPeerTLS", name, &tls_valid));
        // Both lookups must succeed, so a name missing from both classes cannot pass as two equal
        // default values.
        EXPECT_TRUE(dtls_valid && tls_valid);
        EXPECT_EQ(ClassDB::get_integer_constant_enum("PacketPeerDTLS", name), StringName("Status"));
    }
}

TEST(DTLSFrontEnds, ScriptsReachTheBackEnd) {
    FakeDTLSBackEnd back_end;
    // Instantiating by the base class name yields the fake, showing that creation goes through the
    // installed factory.
    Ref<PacketPeerDTLS> peer(Object::cast_to<PacketPeerDTLS>(ClassDB::instantiate("PacketPeerDTLS")));
    ASSERT_TRUE(peer.is_valid());
    EXPECT_EQ(peer->get_class(), "FakeDTLSPeer");

    // Without options the call passes none: the back end uses its client defaults.
    Ref<PacketPeerUDP> udp;
    udp.instantiate();
    // Results come back as Variants, so both sides are compared as int.
    EXPECT_EQ(int(call_by_name(peer.ptr(), "connect_to_peer", {udp, String("example.test")})), int(OK));
    FakeDTLSPeer *fake = Object::cast_to<FakeDTLSPeer>(peer.ptr());
    EXPECT_EQ(fake->hostname, "example.test");
    EXPECT_FALSE(fake->had_options);
    EXPECT_EQ(int(call_by_name(peer.ptr(), "get_status")), int(PacketPeerDTLS::STATUS_HANDSHAKING));
    // poll moves the fake from handshaking to connected because a base peer is now held.
    call_by_name(peer.ptr(), "poll");
    EXPECT_EQ(int(call_by_name(peer.ptr(), "get_status")), int(PacketPeerDTLS::STATUS_CONNECTED));
    call_by_name(peer.ptr(), "disconnect_from_peer");
    EXPECT_EQ(peer->get_status(), PacketPeerDTLS::STATUS_DISCONNECTED);

    Ref<DTLSServer> server(Object::cast_to<DTLSServer>(ClassDB::instantiate("DTLSServer")));
    ASSERT_TRUE(server.is_valid());
    // Before setup the fake server refuses connections, so take_connection gives a null peer.
    EXPECT_TRUE(Ref<PacketPeerDTLS>(call_by_name(server.ptr(), "take_connection", {udp})).is_null());
    // An empty options reference fails setup with ERR_INVALID_PARAMETER and leaves the server not
    // ready.
    EXPECT_EQ(int(call_by_name(server.ptr(), "setup", {Ref<TLSOptions>()})), int(ERR_INVALID_PARAMETER));
    Ref<TLSOptions> options = TLSOptions::client();
    // Any valid options satisfy the fake, client options included.
    EXPECT_EQ(int(call_by_name(server.ptr(), "setup", {options})), int(OK));
    Ref<PacketPeerDTLS> accepted = call_by_name(server.ptr(), "take_connection", {udp});
    ASSERT_TRUE(accepted.is_valid());
    // The accepted peer has not been polled, so it is still in the handshake state.
    EXPECT_EQ(accepted->get_status(), PacketPeerDTLS::STATUS_HANDSHAKING);
}
