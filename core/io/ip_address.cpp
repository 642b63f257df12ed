/*
 * Parses, checks and prints network addresses held as 16 bytes, with IPv4 kept in the IPv4-mapped
 * layout: ten zero bytes, two 0xFF bytes, then the four octets. The String constructor and
 * is_valid_ip_address choose a parser the same way. Text of at most 39 characters that contains a
 * colon goes to _parse_ipv6, and anything else goes to the dotted-quad parser, which is capped at
 * 15 characters. _parse_ipv6 splits the text into colon-separated tokens, expands a single double
 * colon into zero groups and decodes each group through the hex helpers. The valid and wildcard
 * flags are set by the callers, never by the parsers.
 */
#include "core/io/ip_address.h"

#include "core/error/error_macros.h"

#include <cstring>

namespace {

// Longest IPv6 literal (eight groups of four digits) and longest dotted quad.
constexpr int IP_ADDRESS_MAX_IPV6_TEXT = 39;
constexpr int IP_ADDRESS_MAX_IPV4_TEXT = 15;

// Gives the value 0–15 of one hex character of either case, or -1 for any other character, which
// callers treat as a parse failure.
int ip_address_hex_digit(char32_t p_c) {
    if (p_c >= '0' && p_c <= '9') {
        return int(p_c - '0');
    }
    if (p_c >= 'a' && p_c <= 'f') {
        return int(p_c - 'a') + 10;
    }
    if (p_c >= 'A' && p_c <= 'F') {
        return int(p_c - 'A') + 10;
    }
    return -1;
}

// Four decimal parts of at most 255 each, split by single dots.
bool ip_address_parse_dotted(const char32_t *p_text, int p_len, uint8_t r_octets[4]) {
    int part = 0;
    int value = 0;
    int digits = 0;
    for (int i = 0; i <= p_len; i++) {
        const char32_t c = i < p_len ? p_text[i] : '.';
        if (c == '.') {
            // An empty part, as in "1..2" or a leading dot, fails here, and so does a fifth part.
            if (digits == 0 || part >= 4) {
                return false;
            }
            // Octets are written as each part completes, so a text that fails later may leave
            // earlier entries already set.
            r_octets[part++] = uint8_t(value);
            value = 0;
            digits = 0;
            continue;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + int(c - '0');
        digits++;
        // The value is checked after every digit, so leading zeros pass while it stays within 255
        // ("001" gives 1), and "256" fails on its third digit.
        if (value > 255) {
            return false;
        }
    }
    return part == 4;
}

// Half-open range [begin, end) of one colon-separated piece of the text; an empty piece marks one
// side of a double colon.
struct IPv6Token {
    int begin = 0;
    int end = 0;
    int length() const { return end - begin; }
};

bool ip_address_parse_group(const char32_t *p_text, const IPv6Token &p_token, uint16_t &r_value) {
    // One to four hex digits, so the value always fits in 16 bits; "ffff" gives 0xFFFF, and
    // "12345" is rejected by its length.
    if (p_token.length() < 1 || p_token.length() > 4) {
        return false;
    }
    int value = 0;
    for (int i = p_token.begin; i < p_token.end; i++) {
        const int digit = ip_address_hex_digit(p_text[i]);
        if (digit < 0) {
            return false;
        }
        value = value * 16 + digit;
    }
    r_value = uint16_t(value);
    return true;
}

} // namespace

bool IPAddress::operator==(const IPAddress &p_ip) const {
    // Invalid addresses never compare equal, not even to themselves, and an address built from "*"
    // stays invalid.
    if (!valid || !p_ip.valid) {
        return false;
    }
    // The bytes are compared as four 32-bit words; the flags play no further part.
    for (int i = 0; i < 4; i++) {
        if (field32[i] != p_ip.field32[i]) {
            return false;
        }
    }
    return true;
}

void IPAddress::clear() {
    memset(field8, 0, sizeof(field8));
    valid = false;
    wildcard = false;
}

bool IPAddress::is_ipv4() const {
    for (int i = 0; i < 10; i++) {
        if (field8[i] != 0) {
            return false;
        }
    }
    return field8[10] == 0xFF && field8[11] == 0xFF;
}

const uint8_t *IPAddress::get_ipv4() const {
    // On an IPv6 address this logs an error but still returns a pointer to the last four bytes.
    ERR_FAIL_COND_V_MSG(!is_ipv4(), &(field8[12]), "IPv4 requested, but current IP is IPv6.");
    return &(field8[12]);
}

void IPAddress::set_ipv4(const uint8_t *p_ip) {
    // clear() drops the wildcard flag and zeroes the prefix before the marker bytes and the octets
    // are written.
    clear();
    valid = true;
    field8[10] = 0xFF;
    field8[11] = 0xFF;
    memcpy(&field8[12], p_ip, 4);
}

void IPAddress::set_ipv6(const uint8_t *p_buf) {
    clear();
    valid = true;
    memcpy(field8, p_buf, 16);
}

IPAddress::operator String() const {
    // Wildcard is tested before validity because a "*" address is never valid.
    if (wildcard) {
        return "*";
    }
    if (!valid) {
        return String();
    }
    if (is_ipv4()) {
        return itos(field8[12]) + "." + itos(field8[13]) + "." + itos(field8[14]) + "." + itos(field8[15]);
    }
    String text;
    // Groups are printed in hex without zero compression, so ::1 prints as 0:0:0:0:0:0:0:1.
    for (int i = 0; i < 8; i++) {
        if (i > 0) {
            text += ":";
        }
        const uint16_t group = uint16_t((field8[i * 2] << 8) | field8[i * 2 + 1]);
        text += String::num_int64(group, 16);
    }
    return text;
}

bool IPAddress::_parse_ipv6(const String &p_string, IPAddress &r_ip) {
    const char32_t *text = p_string.get_data();
    const int len = p_string.length();

    // Split at every colon; a double colon leaves one empty token behind.
    IPv6Token tokens[IP_ADDRESS_MAX_IPV6_TEXT + 2];
    int count = 0;
    int start = 0;
    // i == len acts as a final separator, so count is always at least 1 and tokens[0] exists
    // below.
    for (int i = 0; i <= len; i++) {
        if (i == len || text[i] == ':') {
            // At most 41 tokens fit; text that would need more is rejected before the array is
            // overrun.
            if (count == IP_ADDRESS_MAX_IPV6_TEXT + 2) {
                return false;
            }
            tokens[count++] = {start, i};
            start = i + 1;
        }
    }
    int first = 0;
    int last = count;
    // E.g. "::1" splits into "", "", "1": both leading tokens are empty, so first moves to 1 and
    // the empty token at index 1 becomes the gap.
    if (tokens[0].length() == 0) {
        // Only a double colon may open the text.
        if (count < 3 || tokens[1].length() != 0) {
            return false;
        }
        first = 1;
    }
    // E.g. "1::" splits into "1", "", "", and the trailing empty token is dropped by moving last
    // back; the last - 1 > first test keeps tokens[last - 2] inside the remaining range.
    if (tokens[last - 1].length() == 0 && last - 1 > first) {
        // Only a double colon may close it.
        if (tokens[last - 2].length() != 0) {
            return false;
        }
        last--;
    }

    int gap = -1;
    // At most one empty token may remain, meaning one double colon; "1::2::3" fails on the second.
    for (int i = first; i < last; i++) {
        if (tokens[i].length() == 0) {
            if (gap >= 0) {
                return false;
            }
            gap = i;
        }
    }

    // An IPv4 tail is only accepted in the IPv4-mapped form.
    const IPv6Token &tail = tokens[last - 1];
    bool dotted = false;
    for (int i = tail.begin; i < tail.end; i++) {
        dotted = dotted || text[i] == '.';
    }
    if (dotted) {
        // The tail needs a group before it, and that group may not be the gap, because it has to
        // be the explicit ffff marker.
        if (last - first < 2 || last - 2 == gap) {
            return false;
        }
        int head_start = tail.begin;
        while (head_start < tail.end && text[head_start] != '.') {
            head_start++;
        }
        uint8_t octets[4];
        // head_start stops at the first dot, so the first octet is limited to three characters
        // before the full dotted parse.
        if (head_start - tail.begin > 3 || !ip_address_parse_dotted(text + tail.begin, tail.length(), octets)) {
            return false;
        }
        uint16_t marker = 0;
        if (!ip_address_parse_group(text, tokens[last - 2], marker) || marker != 0xFFFF) {
            return false;
        }
        int zeros = 0;
        for (int i = first; i < last - 2; i++) {
            if (i == gap) {
                continue;
            }
            uint16_t group = 0;
            if (!ip_address_parse_group(text, tokens[i], group) || group != 0) {
                return false;
            }
            zeros++;
        }
        if (gap < 0 ? zeros != 5 : zeros > 4) {
            return false;
        }
        memset(r_ip.field8, 0, 10);
        r_ip.field8[10] = 0xFF;
        r_ip.field8[11] = 0xFF;
        memcpy(&r_ip.field8[12], octets, 4);
        return true;
    }

    // The empty gap token is not a group, so it is left out of the count.
    const int explicit_groups = last - first - (gap >= 0 ? 1 : 0);
    // A double colon stands for at least one zero group.
    if (gap < 0 ? explicit_groups != 8 : explicit_groups > 7) {
        return false;
    }
    uint16_t groups[8] = {};
    int slot = 0;
    for (int i = first; i < last; i++) {
        if (i == gap) {
            // E.g. "::1" has one explicit group, so the gap advances slot by 7 and "1" lands in
            // groups[7].
            slot += 8 - explicit_groups;
            continue;
        }
        if (!ip_address_parse_group(text, tokens[i], groups[slot])) {
            return false;
        }
        slot++;
    }
    // Each group is stored big-endian, high byte first.
    for (int i = 0; i < 8; i++) {
        r_ip.field8[i * 2] = uint8_t(groups[i] >> 8);
        r_ip.field8[i * 2 + 1] = uint8_t(groups[i] & 0xFF);
    }
    return true;
}

bool IPAddress::is_valid_ip_address(const String &p_string) {
    const int len = p_string.length();
    // Text longer than 39 characters falls through to the IPv4 check, where its colon makes it
    // fail.
    if (len <= IP_ADDRESS_MAX_IPV6_TEXT && p_string.find_char(':') >= 0) {
        IPAddress scratch;
        return _parse_ipv6(p_string, scratch);
    }
    uint8_t octets[4];
    return len >= 1 && len <= IP_ADDRESS_MAX_IPV4_TEXT && ip_address_parse_dotted(p_string.get_data(), len, octets);
}

IPAddress::IPAddress(const String &p_string) {
    clear();
    // The wildcard leaves valid false and every byte zero.
    if (p_string == "*") {
        wildcard = true;
        return;
    }
    const int len = p_string.length();
    if (len <= IP_ADDRESS_MAX_IPV6_TEXT && p_string.find_char(':') >= 0) {
        // _parse_ipv6 leaves the flags alone, so its result is stored in valid here.
        valid = _parse_ipv6(p_string, *this);
        ERR_FAIL_COND_MSG(!valid, "Invalid IPv6 address: " + p_string);
        return;
    }
    if (len > IP_ADDRESS_MAX_IPV4_TEXT) {
        ERR_PRINT("Invalid IP address.");
        return;
    }
    // The marker bytes are written before parsing; on failure valid stays false, and is_valid()
    // and operator== go by that flag.
    field8[10] = 0xFF;
    field8[11] = 0xFF;
    valid = ip_address_parse_dotted(p_string.get_data(), len, &field8[12]);
    ERR_FAIL_COND_MSG(!valid, "Invalid IPv4 address: " + p_string);
}

IPAddress::IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_ipv6) {
    clear();
    valid = true;
    // IPv4 keeps only the low byte of each argument, so 256 becomes 0.
    if (!p_is_ipv6) {
        field8[10] = 0xFF;
        field8[11] = 0xFF;
        field8[12] = uint8_t(p_a);
        field8[13] = uint8_t(p_b);
        field8[14] = uint8_t(p_c);
        field8[15] = uint8_t(p_d);
        return;
    }
    const uint32_t words[4] = {p_a, p_b, p_c, p_d};
    // Each word is laid out big-endian, e.g. 0x12345678 as bytes 12 34 56 78.
    for (int i = 0; i < 4; i++) {
        field8[i * 4] = uint8_t(words[i] >> 24);
        field8[i * 4 + 1] = uint8_t(words[i] >> 16);
        field8[i * 4 + 2] = uint8_t(words[i] >> 8);
        field8[i * 4 + 3] = uint8_t(words[i]);
    }
}
