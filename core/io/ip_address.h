#pragma once

#include "core/string/ustring.h"

#include <cstdint>

// One network address. IPv4 lives in the IPv4-mapped IPv6 form so every address
// has the same 16 bytes and a dual-stack socket can take any of them.
struct IPAddress {
private:
    union {
        uint8_t field8[16];
        uint16_t field16[8];
        uint32_t field32[4];
    };

    bool valid = false;
    bool wildcard = false;

public:
    bool operator==(const IPAddress &p_ip) const;
    bool operator!=(const IPAddress &p_ip) const { return !(*this == p_ip); }

    void clear();
    bool is_wildcard() const { return wildcard; }
    bool is_valid() const { return valid; }
    bool is_ipv4() const;
    const uint8_t *get_ipv4() const;
    void set_ipv4(const uint8_t *p_ip);
    const uint8_t *get_ipv6() const { return field8; }
    void set_ipv6(const uint8_t *p_buf);

    operator String() const;

    static bool is_valid_ip_address(const String &p_string);
    // Fills only the bytes; the caller owns the flags.
    static bool _parse_ipv6(const String &p_string, IPAddress &r_ip);

    IPAddress(const String &p_string);
    IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_ipv6 = false);
    IPAddress() { clear(); }
};
