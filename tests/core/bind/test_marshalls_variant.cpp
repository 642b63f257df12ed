/*
 * Checks that variant_to_base64 and base64_to_variant wrap the binary Variant encoding in base64.
 * It tests a fixed int encoding, a round trip of a dictionary holding a packed array, and refusal
 * of object payloads unless the caller allows them. It also checks that a too-short buffer is
 * reported while a valid Nil is not.
 */
#include "core/error/error_capture.h"

#include "core/bind/marshalls.h"
#include "core/io/resource.h"

#include <gtest/gtest.h>

namespace {

TEST(MarshallsVariant, Base64OfTheValueEncoding) {
    CoreBind::Marshalls marshalls;
    // Header 2 (int) and the 32-bit 5.
    EXPECT_EQ(marshalls.variant_to_base64(5), "AgAAAAUAAAA=");
    EXPECT_EQ(marshalls.base64_to_variant("AgAAAAUAAAA="), Variant(5));

    Dictionary dict;
    dict["k"] = PackedVector3Array({Vector3(1, 2, 3)});
    // A nested container must survive the round trip unchanged.
    EXPECT_EQ(marshalls.base64_to_variant(marshalls.variant_to_base64(dict)), Variant(dict));

    Ref<Resource> res;
    res.instantiate();
    res->set_name("whole");
    // The second argument lets the whole object be encoded rather than refused.
    const String whole = marshalls.variant_to_base64(res, true);
    {
        ErrorCapture capture;
        // Without the allow flag the decoder returns Nil and reports the unauthorized condition.
        EXPECT_EQ(marshalls.base64_to_variant(whole), Variant());
        EXPECT_TRUE(capture.has_error("Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED"));
    }
    // With the flag set, the same text decodes to a new resource carrying the saved name.
    const Ref<Resource> back = marshalls.base64_to_variant(whole, true);
    ASSERT_TRUE(back.is_valid());
    EXPECT_EQ(back->get_name(), "whole");

    ErrorCapture capture;
    EXPECT_EQ(marshalls.base64_to_variant("AAAAAA=="), Variant()); // Four zero bytes: a Nil.
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_EQ(marshalls.base64_to_variant("AQ=="), Variant()); // One byte: too short.
    EXPECT_FALSE(capture.reports.empty());
}

} // namespace
