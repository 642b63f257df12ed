/*
 * Checks how network classes appear to scripts. The resolver is registered as the engine singleton
 * IP, and the TCP HTTP client answers class queries as HTTPClient while ClassDB lists no
 * HTTPClientTCP. StreamPeerTCP keeps an older get_status binding beside the current one. The
 * singleton test creates and frees its own Engine around registering and unregistering the core
 * singletons.
 */
#include "core/config/engine.h"
#include "core/io/http_client_tcp.h"
#include "core/io/ip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/register_core_types.h"

#include "net_test_utils.h"

#include <gtest/gtest.h>

// Scripts reach the resolver as "IP", whatever the platform's class is.
TEST(NetRegistration, ResolverIsTheIPSingleton) {
    // An Engine must exist before the core singletons can register with it. It is deleted only
    // after they are unregistered.
    Engine *engine = memnew(Engine);
    register_core_singletons();
    ASSERT_NE(IP::get_singleton(), nullptr);
    EXPECT_TRUE(engine->has_singleton("IP"));
    EXPECT_EQ(engine->get_singleton_object("IP"), IP::get_singleton());
    bool found = false;
    List<Engine::Singleton> singletons;
    engine->get_singletons(&singletons);
    for (const Engine::Singleton &singleton : singletons) {
        if (singleton.name == StringName("IP")) {
            found = true;
            // The registered class name is also IP, not the name of the platform class behind the
            // singleton.
            EXPECT_EQ(singleton.class_name, StringName("IP"));
        }
    }
    EXPECT_TRUE(found);
    unregister_core_singletons();
    memdelete(engine);
}

// The client is seen only as HTTPClient, but casts and class checks still know it.
TEST(NetRegistration, HTTPClientTCPAnswersAsHTTPClient) {
    Ref<HTTPClient> client = HTTPClient::create();
    ASSERT_TRUE(client.is_valid());
    EXPECT_EQ(client->get_class(), "HTTPClient");
    EXPECT_TRUE(client->is_class("HTTPClientTCP"));
    EXPECT_TRUE(client->is_class("HTTPClient"));
    EXPECT_TRUE(client->is_class("RefCounted"));
    EXPECT_FALSE(client->is_class("StreamPeerTCP"));
    EXPECT_NE(Object::cast_to<HTTPClientTCP>(client.ptr()), nullptr);
    EXPECT_FALSE(ClassDB::class_exists("HTTPClientTCP"));

    // Creating HTTPClient by name through ClassDB yields the TCP client.
    Object *made = ClassDB::instantiate("HTTPClient");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_class(), "HTTPClient");
    EXPECT_NE(Object::cast_to<HTTPClientTCP>(made), nullptr);
    // Wrapping the raw object in a Ref takes its reference, so it is freed when the test ends.
    Ref<RefCounted> release(Object::cast_to<RefCounted>(made));
}

namespace {

// Builds a bind of the older get_status only to learn its signature hash.
class StatusCompatProbe : public StreamPeerTCP {
public:
    // Deriving from StreamPeerTCP gives access to _get_status_bind_compat. The temporary bind
    // exists only to read its hash and is deleted right after.
    static uint32_t old_hash() {
        MethodBind *bind = create_method_bind(&StatusCompatProbe::_get_status_bind_compat);
        const uint32_t hash = bind->get_hash();
        memdelete(bind);
        return hash;
    }
};

} // namespace

// The older binding of get_status, kept under its own signature, answers the same.
TEST(NetRegistration, GetStatusCompatibilityBinding) {
    MethodBind *current = ClassDB::get_method("StreamPeerTCP", "get_status");
    ASSERT_NE(current, nullptr);
    const uint32_t old_hash = StatusCompatProbe::old_hash();
    // The two hashes must differ, or the compatibility lookup below could not tell the binds
    // apart.
    ASSERT_NE(old_hash, current->get_hash());
    bool exists = false;
    bool deprecated = false;
    MethodBind *old =
        ClassDB::get_method_with_compatibility("StreamPeerTCP", "get_status", old_hash, &exists, &deprecated);
    ASSERT_NE(old, nullptr);
    EXPECT_NE(old, current);
    // The old bind is flagged deprecated and returns the enum under its StreamPeerTCP name, while
    // the current one uses the StreamPeerSocket name.
    EXPECT_TRUE(deprecated);
    EXPECT_EQ(old->get_return_info().class_name, StringName("StreamPeerTCP.Status"));
    EXPECT_EQ(current->get_return_info().class_name, StringName("StreamPeerSocket.Status"));

    NetTcpPair pair;
    ASSERT_TRUE(pair.open());
    Callable::CallError error;
    // Both binds are called with no arguments on the pair's client socket and must return the same
    // STATUS_CONNECTED value.
    const Variant via_old = old->call(pair.client.ptr(), nullptr, 0, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(int64_t(via_old), int64_t(StreamPeerSocket::STATUS_CONNECTED));
    EXPECT_EQ(via_old, current->call(pair.client.ptr(), nullptr, 0, error));
}
