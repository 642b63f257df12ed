/*
 * Tests match statements by placing branch text under "match x" inside "func f", then checking the
 * printed tree, branch and pattern flags, locals created by binds, exact error lists, and return
 * analysis. parse_match builds the source; match_of reads the match node back as the first
 * statement of the parsed body.
 */
#include "tests/modules/zyscript/zyscript_parser_test_utils.h"

#include <gtest/gtest.h>

using namespace zyscript_test;

namespace {

// A match statement inside a function whose parameter list is p_parameters.
Parsed parse_match(const std::string &p_branches, const std::string &p_parameters = "x") {
    return parse("func f(" + p_parameters + "):\n\tmatch x:\n" + p_branches);
}

// Casts without a type check, so it is valid only when the match is the first statement.
const P::MatchNode *match_of(const Parsed &p_parsed) {
    return static_cast<const P::MatchNode *>(p_parsed.body()->statements[0]);
}

// Five branches cover literals, an array with rest, a dictionary with a nested bind, a guarded
// bind and a wildcard.
TEST(ZYScriptParserMatch, PatternKinds) {
    Parsed parsed = parse_match("\t\t1, 2, 3:\n\t\t\tpass\n"
                                "\t\t[1, ..]:\n\t\t\tpass\n"
                                "\t\t{1: var v}:\n\t\t\tpass\n"
                                "\t\tvar y when y > 0:\n\t\t\tpass\n"
                                "\t\t_:\n\t\t\tpass\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    EXPECT_EQ(print_statement(parsed), "(match x (branch 1 2 3 (block pass)) (branch [1 ..] (block pass))"
                                       " (branch {(1 (var v))} (block pass))"
                                       " (branch (var y) (when (> y 0)) (block pass)) (branch _ (block pass)))");
    const P::MatchNode *node = match_of(parsed);
    ASSERT_EQ(node->branches.size(), 5);
    // A bare bind matches anything but does not count as a wildcard; only "_" sets has_wildcard.
    EXPECT_FALSE(node->branches[3]->has_wildcard);
    EXPECT_TRUE(node->branches[4]->has_wildcard);
    EXPECT_EQ(node->branches[0]->patterns[0]->pattern_type, P::PatternNode::PT_LITERAL);
    EXPECT_TRUE(node->branches[1]->patterns[0]->rest_used);

    // Binds become locals of both the guard and the body.
    const P::MatchBranchNode *guarded = node->branches[3];
    // The bound y is declared in both the guard's suite and the branch block, so both can read it.
    EXPECT_EQ(guarded->guard_body->get_local("y").type, P::SuiteNode::Local::PATTERN_BIND);
    EXPECT_EQ(guarded->block->get_local("y").type, P::SuiteNode::Local::PATTERN_BIND);
    const P::BinaryOpNode *guard = static_cast<const P::BinaryOpNode *>(guarded->guard_body->statements[0]);
    EXPECT_EQ(static_cast<const P::IdentifierNode *>(guard->left_operand)->source, P::IdentifierNode::LOCAL_BIND);
    // Nested binds collect on the top-level pattern.
    EXPECT_TRUE(node->branches[2]->patterns[0]->has_bind("v"));
}

// A key-only dictionary entry prints as (1), a newline inside brackets is ignored, and nested
// binds and constant attribute access are accepted as patterns.
TEST(ZYScriptParserMatch, PatternShapes) {
    struct Case {
        const char *branch;
        const char *tree;
    };
    const Case cases[] = {
        {"{1, 2: _}", "(branch {(1) (2 _)} (block pass))"},
        {"{\"a\": 1, ..}", "(branch {(\"a\" 1) ..} (block pass))"},
        {"[1,\n2]", "(branch [1 2] (block pass))"},
        {"[var a, [var b]]", "(branch [(var a) [(var b)]] (block pass))"},
        {"C.VALUE", "(branch (. C VALUE) (block pass))"},
    };
    for (const Case &c : cases) {
        // Each branch gets two tabs plus a "pass" body at three tabs.
        Parsed parsed = parse_match(std::string("\t\t") + c.branch + ":\n\t\t\tpass\n");
        EXPECT_EQ(parsed.errors(), std::vector<std::string>()) << c.branch;
        EXPECT_EQ(print_statement(parsed), std::string("(match x ") + c.tree + ")") << c.branch;
    }
}

// The whole error list is compared exactly. The fifth case passes parameters "x, a" so the bind
// "var a" clashes with a parameter and leaves the branch with no pattern.
TEST(ZYScriptParserMatch, PatternErrors) {
    struct Case {
        const char *branches;
        const char *parameters;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"\t\t1, var a:\n\t\t\tpass\n", "x", {"3:16: Cannot use a variable bind with multiple patterns."}},
        {"\t\tvar a, 1:\n\t\t\tpass\n", "x", {"3:16: Cannot use a variable bind with multiple patterns."}},
        {"\t\t[var a, var a]:\n\t\t\tpass\n",
         "x",
         {"3:21: Bind variable name \"a\" was already used in this pattern."}},
        {"\t\t[var a], [var a]:\n\t\t\tpass\n", "x", {"3:24: Cannot use a variable bind with multiple patterns."}},
        {"\t\tvar a:\n\t\t\tpass\n",
         "x, a",
         {"3:13: There's already a parameter named \"a\" in this scope.",
          "3:13: No pattern found for \"match\" branch."}},
        {"\t\t..:\n\t\t\tpass\n", "x", {"3:9: Rest pattern can only be used inside array and dictionary patterns."}},
        {"\t\t[.., 1]:\n\t\t\tpass\n",
         "x",
         {"3:14: The \"..\" pattern must be the last element in the pattern array."}},
        {"\t\t{.., 1: 2}:\n\t\t\tpass\n",
         "x",
         {"3:17: The \"..\" pattern must be the last element in the pattern dictionary."}},
        {"\t\t{1: ..}:\n\t\t\tpass\n", "x", {"3:13: The \"..\" pattern cannot be used as a value."}},
        {"\t\t1 print(x)\n\t\t2:\n\t\t\tpass\n", "x", {"3:9: Expected \":\" or \"when\" after \"match\" patterns."}},
        {"\t\t1 when x print(x)\n\t\t2:\n\t\t\tpass\n", "x", {"3:16: Expected \":\" after \"match\" pattern guard."}},
        {"\t\t[1:\n\t\t\tpass\n", "x", {"3:10: Expected \"]\" to close the array pattern."}},
        {"\t\tpass x\n\t\t1:\n\t\t\tpass\n",
         "x",
         {"3:9: Expected newline after \"pass\".", "3:14: Expected \":\" or \"when\" after \"match\" patterns."}},
        {"\t\t@onready\n\t\t1:\n\t\t\tpass\n", "x", {"3:9: Annotation \"@onready\" is not allowed in this level."}},
        {"\t\t1:\n\t\t\tpass\n\t\t@warning_ignore(\"unused\")\n",
         "x",
         // The report leaves the parser in panic, and recovery then skips the function's closing dedent.
         {"5:9: Annotation \"@warning_ignore\" does not precede a valid target, so it will have no effect.",
          "7:1: Missing unindent at the end of function declaration."}},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse_match(c.branches, c.parameters);
        EXPECT_EQ(parsed.errors(), c.errors) << c.branches;
    }

    // A branch whose colon is missing keeps its patterns; the next line is the next branch.
    Parsed recovered = parse_match("\t\t1 print(x)\n\t\t2:\n\t\t\tpass\n");
    EXPECT_EQ(print_statement(recovered), "(match x (branch 1 (block)) (branch 2 (block pass)))");

    // When ".." is not last, a dictionary pattern drops the entries after it ({..}), while an
    // array pattern keeps them ([.. 1]).
    Parsed dropped = parse_match("\t\t{.., 1: 2}:\n\t\t\tpass\n\t\t[.., 1]:\n\t\t\tpass\n");
    EXPECT_EQ(print_statement(dropped), "(match x (branch {..} (block pass)) (branch [.. 1] (block pass)))");

    // An annotation before a branch is accepted and attached to that branch, unlike one after the
    // last branch, which is an error above.
    Parsed annotated = parse_match("\t\t@warning_ignore(\"unused\")\n\t\t1:\n\t\t\tpass\n");
    EXPECT_EQ(annotated.errors(), std::vector<std::string>());
    EXPECT_EQ(match_of(annotated)->branches[0]->annotations.size(), 1);
}

// f's body returns on every path only when each branch returns and one unguarded branch catches
// everything ("_" or a bare bind). A guarded "_" or a catch-all without a return is not enough.
TEST(ZYScriptParserMatch, ReturnsOnEveryPathOnlyWithACatchAll) {
    struct Case {
        const char *branches;
        bool has_return;
    };
    const Case cases[] = {
        {"\t\t1:\n\t\t\treturn 1\n\t\t_:\n\t\t\treturn 2\n", true},
        {"\t\t1:\n\t\t\treturn 1\n\t\tvar v:\n\t\t\treturn 2\n", true},
        {"\t\t1:\n\t\t\treturn 1\n\t\t2:\n\t\t\treturn 2\n", false},
        {"\t\t1:\n\t\t\treturn 1\n\t\t_ when x:\n\t\t\treturn 2\n", false},
        {"\t\t1:\n\t\t\tpass\n\t\t_:\n\t\t\treturn 2\n", false},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse_match(c.branches);
        EXPECT_EQ(parsed.errors(), std::vector<std::string>()) << c.branches;
        EXPECT_EQ(parsed.body()->has_return, c.has_return) << c.branches;
    }
}

} // namespace
