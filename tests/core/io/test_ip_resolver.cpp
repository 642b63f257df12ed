/*
 * Checks the IP hostname resolver through TableIP, a subclass whose _resolve_hostname answers from
 * fixed data and counts every call, so a test can tell a cached answer from a fresh lookup.
 * Immediate lookups, queued lookups polled by wait_status, the fixed set of resolver slots and the
 * local address listing are all driven through public IP methods. The hold flag and release
 * semaphore park a lookup inside _resolve_hostname. That lets one test erase and reuse a slot
 * while its old lookup is still running.
 */
#include "core/error/error_capture.h"

#include "core/io/ip.h"
#include "core/os/semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

// Answers from a fixed table, counting lookups; a held lookup waits until released.
class TableIP : public IP {
public:
    // Atomic because queued lookups may run off the test thread while the test reads the count;
    // mutable since the override is const.
    mutable std::atomic<int> lookups{0};
    // Read on every lookup; a test sets it before queuing so that the next lookup blocks on
    // release.
    mutable std::atomic<bool> hold{false};
    // Each post lets one held lookup return.
    mutable Semaphore release;

    void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
        lookups++;
        if (hold) {
            release.wait();
        }
        if (p_hostname == "gameserver") {
            r_addresses.push_back(IPAddress(String(p_type == TYPE_IPV6 ? "fe80::1" : "10.0.0.1")));
            r_addresses.push_back(IPAddress(String("10.0.0.2")));
        } else if (p_hostname.begins_with("host")) {
            r_addresses.push_back(IPAddress(String("10.1.1.1")));
        }
    }

    void get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const override {
        Interface_Info a;
        a.name = "A";
        a.friendly_name = "A";
        a.index = "1";
        a.addresses.push_back(IPAddress(String("10.0.0.1")));
        a.addresses.push_back(IPAddress(String("10.0.0.2")));
        Interface_Info b;
        b.name = "B";
        b.friendly_name = "B";
        b.index = "2";
        b.addresses.push_back(IPAddress(String("fe80::2")));
        r_interfaces->insert("A", a);
        r_interfaces->insert("B", b);
    }
};

// Polls up to 2000 times with a 1 ms sleep, at least two seconds, and returns false on timeout so
// the caller's ASSERT fails instead of hanging.
bool wait_status(IP *p_ip, IP::ResolverID p_id, IP::ResolverStatus p_status) {
    for (int i = 0; i < 2000; i++) {
        if (p_ip->get_resolve_item_status(p_id) == p_status) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(IPResolver, ImmediateLookupsUseTheCacheByType) {
    TableIP ip;
    EXPECT_EQ(IP::get_singleton(), &ip);
    const PackedStringArray first = ip.resolve_hostname_addresses("gameserver");
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(first[0], "10.0.0.1");
    EXPECT_EQ(String(ip.resolve_hostname("gameserver")), "10.0.0.1");
    EXPECT_EQ(ip.lookups, 1);
    // Another type is a separate cache entry, so this is a second lookup; the address prints in
    // its full IPv6 form.
    EXPECT_EQ(String(ip.resolve_hostname("gameserver", IP::TYPE_IPV6)), "fe80:0:0:0:0:0:0:1");
    EXPECT_EQ(ip.lookups, 2);

    // Failures are not cached.
    EXPECT_TRUE(ip.resolve_hostname_addresses("nowhere").is_empty());
    EXPECT_FALSE(ip.resolve_hostname("nowhere").is_valid());
    EXPECT_EQ(ip.lookups, 4);

    ip.resolve_hostname("host1");
    ip.clear_cache("gameserver");
    ip.resolve_hostname("gameserver");
    ip.resolve_hostname("gameserver", IP::TYPE_IPV6);
    ip.resolve_hostname("host1");
    // Trace: host1 is lookup 5; clearing gameserver drops the entries for both its types, so the
    // next two calls are lookups 6 and 7; host1 is still cached.
    EXPECT_EQ(ip.lookups, 7);
    ip.clear_cache();
    ip.resolve_hostname("host1");
    EXPECT_EQ(ip.lookups, 8);
}

TEST(IPResolver, QueuedLookupsRunOnTheThread) {
    TableIP ip;
    const IP::ResolverID id = ip.resolve_hostname_queue_item("gameserver");
    ASSERT_EQ(id, 0);
    ASSERT_TRUE(wait_status(&ip, id, IP::RESOLVER_STATUS_DONE));
    EXPECT_EQ(String(ip.get_resolve_item_address(id)), "10.0.0.1");
    const Array all = ip.get_resolve_item_addresses(id);
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(String(all[1]), "10.0.0.2");

    // Cached: done at once, no new lookup.
    const IP::ResolverID cached = ip.resolve_hostname_queue_item("gameserver");
    EXPECT_EQ(cached, 1);
    EXPECT_EQ(ip.get_resolve_item_status(cached), IP::RESOLVER_STATUS_DONE);
    EXPECT_EQ(ip.lookups, 1);

    const IP::ResolverID failing = ip.resolve_hostname_queue_item("nowhere");
    ASSERT_TRUE(wait_status(&ip, failing, IP::RESOLVER_STATUS_ERROR));
    ErrorCapture capture;
    // An item in the error state gives no address and reports it as not complete.
    EXPECT_FALSE(ip.get_resolve_item_address(failing).is_valid());
    EXPECT_EQ(capture.single_error(), "Resolve of 'nowhere' didn't complete yet.");

    ip.erase_resolve_item(id);
    capture.reports.clear();
    EXPECT_EQ(ip.get_resolve_item_status(id), IP::RESOLVER_STATUS_NONE);
    // 256 and -1 lie outside the slot range, and each of the three status calls adds one report.
    EXPECT_EQ(ip.get_resolve_item_status(256), IP::RESOLVER_STATUS_NONE);
    EXPECT_EQ(ip.get_resolve_item_status(-1), IP::RESOLVER_STATUS_NONE);
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].error, "Condition status == IP::RESOLVER_STATUS_NONE");
    EXPECT_EQ(capture.reports[1].message, "Too many concurrent DNS resolver queries (256, but should be 256 at most). "
                                          "Try performing less network requests at once.");
    // The lowest free slot is reused.
    EXPECT_EQ(ip.resolve_hostname_queue_item("gameserver"), id);
}

// gameserver is already cached, so each queued request finishes at once and keeps its slot until
// erased, and ids fill from 0 in order until none is free.
TEST(IPResolver, FullQueueAndReusedSlots) {
    TableIP ip;
    ip.resolve_hostname("gameserver");
    for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
        ASSERT_EQ(ip.resolve_hostname_queue_item("gameserver"), i);
    }
    ErrorCapture capture;
    EXPECT_EQ(ip.resolve_hostname_queue_item("gameserver"), IP::RESOLVER_INVALID_ID);
    EXPECT_EQ(capture.single_error(), "Out of resolver queries");
    ip.erase_resolve_item(17);
    EXPECT_EQ(ip.resolve_hostname_queue_item("gameserver"), 17);
}

TEST(IPResolver, ErasedSlotNeverGetsTheOldAnswer) {
    TableIP ip;
    ip.hold = true;
    const IP::ResolverID first = ip.resolve_hostname_queue_item("host-old");
    // Wait until the thread is inside the held lookup.
    for (int i = 0; i < 2000 && ip.lookups == 0; i++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(ip.lookups, 1);
    ip.erase_resolve_item(first);
    // Cleared before queuing so the second lookup does not block.
    ip.hold = false;
    const IP::ResolverID second = ip.resolve_hostname_queue_item("nowhere");
    EXPECT_EQ(second, first);
    ip.release.post();
    ASSERT_TRUE(wait_status(&ip, second, IP::RESOLVER_STATUS_ERROR));
    EXPECT_TRUE(ip.get_resolve_item_addresses(second).is_empty());
    // The dropped answer was not cached either.
    EXPECT_EQ(ip.lookups, 2);
    ip.resolve_hostname("host-old");
    EXPECT_EQ(ip.lookups, 3);
}

TEST(IPResolver, LocalAddressesComeInReverseOrder) {
    TableIP ip;
    List<IPAddress> addresses;
    ip.get_local_addresses(&addresses);
    ASSERT_EQ(addresses.size(), 3);
    EXPECT_EQ(String(addresses.front()->get()), "fe80:0:0:0:0:0:0:2");
    EXPECT_EQ(String(addresses.back()->get()), "10.0.0.1");

    // The bound method returns an Array of Dictionaries with name, index and addresses keys.
    const Array interfaces = ip.call("get_local_interfaces");
    ASSERT_EQ(interfaces.size(), 2);
    const Dictionary b = interfaces[0];
    EXPECT_EQ(String(b["name"]), "B");
    const Dictionary a = interfaces[1];
    EXPECT_EQ(String(a["index"]), "1");
    const Array a_addresses = a["addresses"];
    EXPECT_EQ(String(a_addresses[0]), "10.0.0.2");
    EXPECT_EQ(String(ip.call("resolve_hostname", "gameserver", IP::TYPE_IPV4)), "10.0.0.1");
}

} // namespace
