/*
 * Checks that plural-rule text of the form "nplurals=N; plural=expr;" parses into a PluralRules
 * object that maps a count to a form index, and that malformed text is rejected with a specific
 * report. ParsedRules wraps parse and frees the result, and its forms helper evaluates a list of
 * counts in order. Each ErrorCapture collects the reports raised while it is alive, so a test
 * opens one just before the call whose reports it inspects. The last test drives LRUCache on its
 * own, checking insertion, refresh on access, eviction and shrinking.
 */
#include "core/error/error_capture.h"
#include "core/string/plural_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Owns a parsed rule for the length of a test.
struct ParsedRules {
    // Null when parse rejects the text; the destructor allows that, but forms does not, so every
    // test asserts non-null before calling it.
    PluralRules *rules;
    explicit ParsedRules(const char *p_text) : rules(PluralRules::parse(String(p_text))) {}
    ~ParsedRules() {
        if (rules) {
            memdelete(rules);
        }
    }
    // Returns one form per count in the same order, so the result compares directly against a
    // vector literal.
    std::vector<int32_t> forms(const std::vector<int32_t> &p_counts) const {
        std::vector<int32_t> out;
        for (int32_t n : p_counts) {
            out.push_back(rules->evaluate(n));
        }
        return out;
    }
};

// counts and forms are parallel: forms[i] is the expected result of evaluating counts[i].
struct RuleCase {
    const char *rule;
    int32_t nplurals;
    std::vector<int32_t> counts;
    std::vector<int32_t> forms;
};

// In the Russian rule, 21 gives 21%10==1 and 21%100==21, so form 0; 111 fails the first test
// (111%100==11) and 111%10==1 is outside 2..4, so form 2; 12 has 12%10==2 but 12%100==12 is
// neither below 10 nor at least 20, so form 2. In the fractional case, 3 / 2.0 is 1.5, which must
// come out as form 1.
TEST(PluralRules, CountsPickTheirForms) {
    const RuleCase cases[] = {
        {"nplurals=2; plural=(n != 1);", 2, {0, 1, 2, 11}, {1, 0, 1, 1}},
        {"nplurals=1; plural=0;", 1, {0, 1, 5}, {0, 0, 0}},
        {" nplurals = 2 ;  plural = n > 1 ; ", 2, {0, 1, 2}, {0, 0, 1}},
        // Russian: conditionals split into a decision tree.
        {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         3,
         {1, 21, 111, 2, 24, 12, 5, 11, 0},
         {0, 0, 2, 1, 1, 2, 2, 2, 2}},
        // A conditional nested inside the true branch works in parentheses.
        {"nplurals=3; plural= n < 10 ? (n == 1 ? 0 : 1) : 2;", 3, {1, 5, 10}, {0, 1, 2}},
        // A fractional result goes through the Variant conversion.
        {"nplurals=2; plural=n / 2.0;", 2, {3}, {1}},
    };
    // Each case gets a fresh ParsedRules, and the rule text is streamed into every assertion so a
    // failure names its case.
    for (const RuleCase &c : cases) {
        ParsedRules parsed(c.rule);
        ASSERT_NE(parsed.rules, nullptr) << c.rule;
        EXPECT_EQ(parsed.rules->get_nplurals(), c.nplurals) << c.rule;
        EXPECT_EQ(parsed.forms(c.counts), c.forms) << c.rule;
    }
}

// Without the trailing semicolon, parse still succeeds and takes the rest of the string as the
// expression, raising one warning.
TEST(PluralRules, MissingFinalSemicolonIsAWarning) {
    ErrorCapture capture;
    ParsedRules parsed("nplurals=2; plural=(n != 1)");
    ASSERT_NE(parsed.rules, nullptr);
    EXPECT_EQ(parsed.forms({1, 2}), (std::vector<int32_t>{0, 1}));
    // Exactly one report means neither parsing nor the two evaluations raised anything besides the
    // warning.
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
    EXPECT_EQ(capture.reports[0].error, "Invalid plural rules format. Missing semicolon at the end of `plural` "
                                        "expression. Assuming ends at the end of the string.");
}

struct BadRuleCase {
    const char *rule;
    const char *message;
};

// The last report is checked because only it has to carry the specific message. A rule lacking
// nplurals fails on the integer check, and "plural=" with no semicolon reports an empty
// expression, not the missing-semicolon warning.
TEST(PluralRules, MalformedRulesGiveNull) {
    const BadRuleCase cases[] = {
        {"nplurals 2", "Invalid plural rules format. Missing equal sign for `nplurals`."},
        {"nplurals=2", "Invalid plural rules format. Missing semicolon for `nplurals`."},
        {"nplurals=two; plural=0;", "Invalid plural rules format. `nplurals` should be an integer."},
        {"plural=(n != 1);", "Invalid plural rules format. `nplurals` should be an integer."},
        {"nplurals=0; plural=0;", "Invalid plural rules format. `nplurals` should be at least 1."},
        {"nplurals=2;", "Invalid plural rules format. Missing equal sign for `plural`."},
        {"nplurals=2; plural=;", "Invalid plural rules format. `plural` expression is empty."},
        {"nplurals=2; plural=", "Invalid plural rules format. `plural` expression is empty."},
    };
    for (const BadRuleCase &c : cases) {
        ErrorCapture capture;
        EXPECT_EQ(PluralRules::parse(String(c.rule)), nullptr) << c.rule;
        ASSERT_FALSE(capture.reports.empty()) << c.rule;
        EXPECT_EQ(capture.reports.back().message, c.message) << c.rule;
    }

    // A nested conditional without parentheses has no split; it fails in
    // bounded work instead of rebuilding the same text forever.
    ErrorCapture capture;
    // Exactly one report is expected for this rule.
    EXPECT_EQ(PluralRules::parse("nplurals=3; plural=n ? n == 1 ? 0 : 1 : 2;"), nullptr);
    EXPECT_EQ(capture.reports.size(), 1u);
}

// parse accepts the text; the failure appears only at evaluate, which returns 0 and reports, and
// it is remembered per count, so repeating that count stays silent.
TEST(PluralRules, BadPiecesGiveZeroAndReportOncePerCount) {
    // The trailing assignment becomes part of the expression, which does not parse.
    ParsedRules parsed("nplurals=2; plural=(n != 1); extra=1;");
    ASSERT_NE(parsed.rules, nullptr);
    {
        ErrorCapture capture;
        EXPECT_EQ(parsed.rules->evaluate(5), 0);
        ASSERT_EQ(capture.reports.size(), 1u);
        // error holds the failed condition and its return value; message holds the parser's detail
        // with the offending text.
        EXPECT_EQ(capture.reports[0].error, "Condition \"err != OK\" is true. Returning: 0");
        EXPECT_EQ(capture.reports[0].message,
                  "Cannot parse expression \"(n != 1); extra=1\". Error: Unexpected character.");
    }
    {
        // Cached: no second report.
        ErrorCapture capture;
        EXPECT_EQ(parsed.rules->evaluate(5), 0);
        EXPECT_TRUE(capture.reports.empty());
    }

    // Adding a string to n parses, but fails at evaluation with a different message.
    ParsedRules failing("nplurals=2; plural=n + 'a';");
    ASSERT_NE(failing.rules, nullptr);
    ErrorCapture capture;
    EXPECT_EQ(failing.rules->evaluate(1), 0);
    ASSERT_FALSE(capture.reports.empty());
    EXPECT_EQ(capture.reports.back().message, "Cannot evaluate expression \"n + 'a'\".");

    // 64 counts stay cached; the 65th evicts the least recently used.
    for (int32_t n = 2; n <= 65; n++) {
        failing.rules->evaluate(n);
    }
    capture.reports.clear();
    // Counts 1 through 65 were each evaluated once, 65 distinct keys, so only 1, the oldest, was
    // dropped; 65 is still remembered and stays silent.
    failing.rules->evaluate(65);
    EXPECT_TRUE(capture.reports.empty());
    // Count 1 was evicted, so it is evaluated again and reports again.
    failing.rules->evaluate(1);
    EXPECT_FALSE(capture.reports.empty());
}

// Spaces pass the empty-expression check that rejects "plural=;", so the failure only shows at
// evaluation, returning 0.
TEST(PluralRules, WhitespaceOnlyExpressionParsesButFailsToEvaluate) {
    ParsedRules parsed("nplurals=2; plural=  ;");
    ASSERT_NE(parsed.rules, nullptr);
    ErrorCapture capture;
    EXPECT_EQ(parsed.rules->evaluate(3), 0);
    EXPECT_FALSE(capture.reports.empty());
}

TEST(LRUCache, EvictsTheLeastRecentlyUsed) {
    LRUCache<int, int> cache;
    cache.set_capacity(3);
    cache.insert(1, 10);
    cache.insert(2, 20);
    cache.insert(3, 30);
    EXPECT_EQ(cache.get(1), 10); // 1 becomes the most recent.
    cache.insert(4, 40);         // evicts 2
    EXPECT_FALSE(cache.has(2));
    EXPECT_TRUE(cache.has(1));
    // Oldest first the order was 3, 1, 4; re-inserting 3 gives 1, 4, 3 with the size unchanged.
    cache.insert(3, 33); // re-inserting replaces and refreshes
    EXPECT_EQ(cache.get_size(), 3u);
    cache.insert(5, 50); // evicts 1, the oldest now
    EXPECT_FALSE(cache.has(1));
    EXPECT_EQ(cache.get(3), 33);
    // After inserting 5 the order is 4, 3, 5, and get(3) makes it 4, 5, 3; shrinking to one entry
    // keeps only 3.
    cache.set_capacity(1);
    EXPECT_EQ(cache.get_size(), 1u);
    EXPECT_TRUE(cache.has(3));
    cache.clear();
    EXPECT_FALSE(cache.has(3));
}

} // namespace
