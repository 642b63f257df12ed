#include "core/templates/interpolated_property.h"

#include <gtest/gtest.h>

namespace interpolated_property_test {

TEST(InterpolatedPropertyFuncs, LerpInSinglePrecision) {
    EXPECT_EQ(InterpolatedPropertyFuncs::lerp(1.0f, 3.0f, 0.5f), 2.0f);
    EXPECT_EQ(InterpolatedPropertyFuncs::lerp(0.1f, 7.3f, 0.0f), 0.1f);
    // b - a rounds away the 0.1, so the far end is a + (b - a), not b.
    EXPECT_EQ(InterpolatedPropertyFuncs::lerp(1e8f, 0.1f, 1.0f), 0.0f);

    const Vector2 mid = InterpolatedPropertyFuncs::lerp(Vector2(0, 10), Vector2(4, -10), 0.25f);
    EXPECT_EQ(mid.x, 1.0f);
    EXPECT_EQ(mid.y, 5.0f);
}

} // namespace interpolated_property_test
