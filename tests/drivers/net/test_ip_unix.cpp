/*
 * Checks the platform resolver through the IP singleton on loopback: name and literal resolution,
 * address lists without duplicates, and the lo interface with its index and 127.0.0.1.
 */
#include "core/io/ip.h"

#include <gtest/gtest.h>

namespace {

TEST(IPUnix, ResolvesLoopbackNamesAndLiterals) {
    IP *ip = IP::get_singleton();
    ASSERT_NE(ip, nullptr);
    EXPECT_EQ(String(ip->resolve_hostname("127.0.0.1", IP::TYPE_IPV4)), "127.0.0.1");
    EXPECT_EQ(String(ip->resolve_hostname("localhost", IP::TYPE_IPV4)), "127.0.0.1");

    // One entry per distinct address, whatever the socket kinds reported.
    List<IPAddress> addresses;
    addresses.push_back(IPAddress(String("127.0.0.1")));
    ip->_resolve_hostname(addresses, "127.0.0.1", IP::TYPE_IPV4);
    EXPECT_EQ(addresses.size(), 1);
}

TEST(IPUnix, ListsTheLoopbackInterface) {
    HashMap<String, IP::Interface_Info> interfaces;
    IP::get_singleton()->get_local_interfaces(&interfaces);
    // Interfaces are keyed by name, and a lo entry must be present.
    const IP::Interface_Info *lo = interfaces.getptr("lo");
    ASSERT_NE(lo, nullptr);
    EXPECT_EQ(lo->friendly_name, "lo");
    EXPECT_GT(lo->index.to_int(), 0);
    bool has_loopback = false;
    for (const IPAddress &address : lo->addresses) {
        has_loopback = has_loopback || String(address) == "127.0.0.1";
    }
    EXPECT_TRUE(has_loopback);
}

} // namespace
