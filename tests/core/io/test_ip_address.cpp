/*
 * Tests IPAddress text parsing and printing, validity, the wildcard, equality, the IPv4-mapped
 * storage and the numeric constructor. parse_cases pairs each text with its printed form or, for a
 * refused text, with its error report. ParsesAndPrintsTheTextForms checks that the constructor,
 * is_valid_ip_address and the captured reports all agree.
 */
#include "core/error/error_capture.h"

#include "core/io/ip_address.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string text_of(const IPAddress &p_ip) {
    // Prints through the String conversion, so results compare as std::string.
    return std::string(String(p_ip).utf8().get_data());
}

struct ParseCase {
    const char *text;
    const char *printed; // nullptr: refused
    const char *error;   // the report of a refused text
};

const ParseCase parse_cases[] = {
    {"127.0.0.1", "127.0.0.1", nullptr},
    {"::ffff:127.0.0.1", "127.0.0.1", nullptr},
    {"0:0:0:0:0:ffff:1.2.3.4", "1.2.3.4", nullptr},
    {"0::ffff:1.2.3.4", "1.2.3.4", nullptr},
    {"::FFFF:001.2.3.4", "1.2.3.4", nullptr},
    {"001.002.003.004", "1.2.3.4", nullptr},
    {"fe80::1", "fe80:0:0:0:0:0:0:1", nullptr},
    {"1::2", "1:0:0:0:0:0:0:2", nullptr},
    {"1::", "1:0:0:0:0:0:0:0", nullptr},
    {"::", "0:0:0:0:0:0:0:0", nullptr},
    {"::1", "0:0:0:0:0:0:0:1", nullptr},
    {"::1:2:3:4:5:6:7", "0:1:2:3:4:5:6:7", nullptr},
    {"ABCD:ef01:0:0:0:0:0:1", "abcd:ef01:0:0:0:0:0:1", nullptr},
    {"256.1.1.1", nullptr, "Condition \"!valid\" is true."},
    {"1.2.3", nullptr, "Condition \"!valid\" is true."},
    {"1.2.3.4.5", nullptr, "Condition \"!valid\" is true."},
    {"1..2.3", nullptr, "Condition \"!valid\" is true."},
    {".1.2.3", nullptr, "Condition \"!valid\" is true."},
    {"1.2.3.", nullptr, "Condition \"!valid\" is true."},
    {"a.b.c.d", nullptr, "Condition \"!valid\" is true."},
    {"", nullptr, "Condition \"!valid\" is true."},
    {"1.2.3.4.5.6.7.8.9", nullptr, "Invalid IP address."},
    {"12345::1", nullptr, "Condition \"!valid\" is true."},
    {"1:::2", nullptr, "Condition \"!valid\" is true."},
    {"1::2::3", nullptr, "Condition \"!valid\" is true."},
    {":1::2", nullptr, "Condition \"!valid\" is true."},
    {":", nullptr, "Condition \"!valid\" is true."},
    {"1:2:3:4:5:6:7:8:", nullptr, "Condition \"!valid\" is true."},
    {"1:2:3:4:5:6:7:8:9", nullptr, "Condition \"!valid\" is true."},
    {"::1:2:3:4:5:6:7:8", nullptr, "Condition \"!valid\" is true."},
    {"1::2:3:4:5:6:7:8", nullptr, "Condition \"!valid\" is true."},
    {"::1.2.3.4", nullptr, "Condition \"!valid\" is true."},
    {"::ffff:1.2.3", nullptr, "Condition \"!valid\" is true."},
    {"::ffff:0001.2.3.4", nullptr, "Condition \"!valid\" is true."},
    {"1::ffff:1.2.3.4", nullptr, "Condition \"!valid\" is true."},
    {"ffff:1.2.3.4", nullptr, "Condition \"!valid\" is true."},
    {"1:2:3:4:5:6:7:8:9:10:11:12:13:14:15:16:17", nullptr, "Invalid IP address."},
};

TEST(IPAddress, ParsesAndPrintsTheTextForms) {
    for (const ParseCase &c : parse_cases) {
        SCOPED_TRACE(c.text);
        ErrorCapture capture;
        const IPAddress ip{String::utf8(c.text)};
        // The static check must accept exactly the texts that print.
        EXPECT_EQ(IPAddress::is_valid_ip_address(String::utf8(c.text)), c.printed != nullptr);
        if (c.printed) {
            EXPECT_TRUE(ip.is_valid());
            EXPECT_EQ(text_of(ip), c.printed);
            EXPECT_TRUE(capture.reports.empty());
        } else {
            EXPECT_FALSE(ip.is_valid());
            // A refused text leaves an address that prints as empty, plus one report.
            EXPECT_EQ(text_of(ip), "");
            ASSERT_EQ(capture.reports.size(), 1u);
            EXPECT_EQ(capture.reports[0].error, c.error);
        }
    }
}

TEST(IPAddress, RefusalMessagesNameTheFamily) {
    ErrorCapture capture;
    // Each refusal message names IPv4 or IPv6 and quotes the text.
    IPAddress v4(String("1.2.3"));
    IPAddress v6(String("1:::2"));
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].message, "Invalid IPv4 address: 1.2.3");
    EXPECT_EQ(capture.reports[1].message, "Invalid IPv6 address: 1:::2");
}

TEST(IPAddress, WildcardIsNoAddressAndEqualsNothing) {
    ErrorCapture capture;
    const IPAddress any(String("*"));
    EXPECT_TRUE(any.is_wildcard());
    EXPECT_FALSE(any.is_valid());
    EXPECT_EQ(text_of(any), "*");
    // The wildcard is not equal even to itself. Neither it nor a host name counts as a valid
    // address text, and no report is raised.
    EXPECT_FALSE(any == any);
    EXPECT_FALSE(IPAddress::is_valid_ip_address("*"));
    EXPECT_FALSE(IPAddress::is_valid_ip_address("localhost"));
    EXPECT_TRUE(capture.reports.empty());
}

TEST(IPAddress, EqualityNeedsTwoValidAddresses) {
    // Two default addresses are unequal, while an IPv4 address equals its ::ffff: mapped form.
    EXPECT_FALSE(IPAddress() == IPAddress());
    EXPECT_TRUE(IPAddress(String("10.0.0.1")) == IPAddress(String("::ffff:10.0.0.1")));
    EXPECT_TRUE(IPAddress(String("10.0.0.1")) != IPAddress(String("10.0.0.2")));
}

TEST(IPAddress, MappedFormAndAccessors) {
    const IPAddress ip(String("192.168.0.1"));
    ASSERT_TRUE(ip.is_ipv4());
    // An IPv4 address is kept as 16 bytes: ten zeros, two 0xFF, then the four IPv4 bytes that
    // get_ipv4 reads.
    const uint8_t *bytes = ip.get_ipv6();
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(bytes[i], 0);
    }
    EXPECT_EQ(bytes[10], 0xFF);
    EXPECT_EQ(bytes[11], 0xFF);
    EXPECT_EQ(ip.get_ipv4()[0], 192);
    EXPECT_EQ(ip.get_ipv4()[3], 1);

    ErrorCapture capture;
    const IPAddress six(String("fe80::1"));
    EXPECT_FALSE(six.is_ipv4());
    // On an IPv6 address, get_ipv4 still returns the last four bytes and adds one report.
    EXPECT_EQ(six.get_ipv4(), six.get_ipv6() + 12);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "IPv4 requested, but current IP is IPv6.");
}

TEST(IPAddress, FourNumberConstructor) {
    EXPECT_EQ(text_of(IPAddress(10, 0, 0, 1)), "10.0.0.1");
    // With the flag set, each number fills two groups, so 1, 2, 3, 4 print as 0:1:0:2:0:3:0:4 and
    // 0xfe800000 gives fe80:0.
    EXPECT_EQ(text_of(IPAddress(1, 2, 3, 4, true)), "0:1:0:2:0:3:0:4");
    EXPECT_EQ(text_of(IPAddress(0xfe800000, 0, 0, 1, true)), "fe80:0:0:0:0:0:0:1");
}

} // namespace
