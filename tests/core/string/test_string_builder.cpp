#include "core/string/string_builder.h"

#include "string_test_utils.h"

#include <gtest/gtest.h>

TEST(StringBuilder, JoinsPiecesOnce) {
    StringBuilder empty;
    EXPECT_TRUE(empty.as_string().is_empty());
    empty.append(String()).append("");
    EXPECT_EQ(empty.num_strings_appended(), 1); // Only the C string is recorded.
    EXPECT_TRUE(empty.as_string().is_empty());

    String middle("cd");
    StringBuilder builder;
    builder.append("ab").append(middle).append("ef\xe9");
    const String joined = builder.as_string();
    EXPECT_EQ(joined.length(), 7);
    EXPECT_EQ(joined[6], char32_t(0xe9));
    EXPECT_EQ(string_test_utf8(joined.left(6)), "abcdef");
    // The builder keeps its own copy when the caller's string changes afterwards.
    middle += "!";
    EXPECT_EQ(builder.as_string(), joined);
}
