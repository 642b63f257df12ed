/*
 * Implements IP's host-name lookup and local-interface listing on top of getaddrinfo and
 * getifaddrs. Both walk the linked list that the system call returns, turn each socket address
 * into an IPAddress through the local helper, and free the list before returning. make_default
 * installs this class's factory as the IP constructor.
 */
#include "drivers/unix/ip_unix.h"

#include "core/string/print_string.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

namespace {

// Copies the address bytes out of an IPv4 or IPv6 socket address. For any other family it returns
// a default-constructed IPAddress.
IPAddress ip_unix_address_of(const struct sockaddr *p_addr) {
    IPAddress ip;
    if (p_addr->sa_family == AF_INET) {
        ip.set_ipv4(reinterpret_cast<const uint8_t *>(&reinterpret_cast<const struct sockaddr_in *>(p_addr)->sin_addr));
    } else if (p_addr->sa_family == AF_INET6) {
        ip.set_ipv6(reinterpret_cast<const struct sockaddr_in6 *>(p_addr)->sin6_addr.s6_addr);
    }
    return ip;
}

} // namespace

void IPUnix::_resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const {
    struct addrinfo hints;
    memset(&hints, 0, sizeof(hints));
    // A specific IP type restricts the family. TYPE_ANY asks for both families, and AI_ADDRCONFIG
    // drops those the host has no configured address for.
    if (p_type == TYPE_IPV4) {
        hints.ai_family = AF_INET;
    } else if (p_type == TYPE_IPV6) {
        hints.ai_family = AF_INET6;
    } else {
        hints.ai_family = AF_UNSPEC;
        hints.ai_flags = AI_ADDRCONFIG;
    }

    struct addrinfo *result = nullptr;
    const CharString name = p_hostname.utf8();
    // On a failed lookup r_addresses is left exactly as the caller passed it.
    if (getaddrinfo(name.get_data(), nullptr, &hints, &result) != 0) {
        print_verbose("getaddrinfo failed! Cannot resolve hostname.");
        return;
    }
    if (result == nullptr || result->ai_addr == nullptr) {
        print_verbose("Invalid response from getaddrinfo.");
        if (result) {
            freeaddrinfo(result);
        }
        return;
    }
    for (struct addrinfo *next = result; next != nullptr; next = next->ai_next) {
        if (next->ai_addr == nullptr) {
            continue;
        }
        const IPAddress ip = ip_unix_address_of(next->ai_addr);
        // Invalid results are skipped, and duplicates are checked against the whole list,
        // including entries the caller added before. For example, a name that yields the same IPv4
        // address for several socket types is added once.
        if (ip.is_valid() && !r_addresses.find(ip)) {
            r_addresses.push_back(ip);
        }
    }
    freeaddrinfo(result);
}

// Merges into the caller's map. An interface already present by name keeps its existing entry and
// only gains addresses.
void IPUnix::get_local_interfaces(HashMap<String, Interface_Info> *r_interfaces) const {
    struct ifaddrs *ifAddrStruct = nullptr;
    if (getifaddrs(&ifAddrStruct) != 0) {
        return;
    }
    for (struct ifaddrs *ifa = ifAddrStruct; ifa != nullptr; ifa = ifa->ifa_next) {
        if (!ifa->ifa_addr) {
            continue;
        }
        const int family = ifa->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) {
            continue;
        }
        const String name = String(ifa->ifa_name);
        HashMap<String, Interface_Info>::Iterator E = r_interfaces->find(name);
        if (!E) {
            Interface_Info info;
            info.name = name;
            info.friendly_name = name;
            // The interface index is stored as a decimal string; if_nametoindex gives 0 when the
            // name cannot be resolved.
            info.index = String::num_uint64(if_nametoindex(ifa->ifa_name));
            E = r_interfaces->insert(name, info);
            ERR_CONTINUE(!E);
        }
        // push_front puts the addresses in the reverse of the order getifaddrs lists them.
        E->value.addresses.push_front(ip_unix_address_of(ifa->ifa_addr));
    }
    freeifaddrs(ifAddrStruct);
}

IP *IPUnix::_create_unix() {
    return memnew(IPUnix);
}

// After this, IP's factory pointer builds IPUnix objects through _create_unix.
void IPUnix::make_default() {
    _create = _create_unix;
}
