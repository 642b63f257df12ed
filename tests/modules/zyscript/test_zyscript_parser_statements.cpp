/*
 * Checks how the ZYScript parser turns function bodies into statement nodes. Each test parses a
 * small source with the shared helpers, then compares one of three things: the printed tree, flags
 * and lookups on the resulting suites, or the exact error strings. Trees use the printer's
 * parenthesised form. Errors read line:column: message, and the expected columns show a leading
 * tab moving the column from 1 to 5.
 */
#include "tests/modules/zyscript/zyscript_parser_test_utils.h"

#include <gtest/gtest.h>

using namespace zyscript_test;

namespace {

// Used by the table tests whose sources must parse cleanly. A parse error is reported as a test
// failure tagged with the source, but the body is still printed, so the tree comparison runs as
// well.
std::string print_body(const char *p_source) {
    Parsed parsed = parse(p_source);
    EXPECT_EQ(parsed.errors(), std::vector<std::string>()) << p_source;
    return ZYScriptTreePrinter::print(parsed.body());
}

TEST(ZYScriptParserStatements, StatementKinds) {
    struct Case {
        const char *source;
        const char *tree;
    };
    // Each source is a function f whose body is printed. An elif becomes an if nested inside the
    // else block. Trailing commas in assert are dropped. Semicolons let several statements share a
    // line, and an empty statement such as the second ; in ;; produces no node. A bare literal and
    // a lambda are accepted as statements.
    const Case cases[] = {
        {"func f():\n\tpass\n\tbreakpoint\n", "(block pass breakpoint)"},
        {"func f():\n\tvar a: int = 1\n\tconst B := 2\n\tvar c\n", "(block (var a : int = 1) (const B := 2) (var c))"},
        {"func f():\n\tif a:\n\t\tb()\n\telif c:\n\t\td()\n\telse:\n\t\te()\n",
         "(block (if a (block (call b)) (block (if c (block (call d)) (block (call e))))))"},
        {"func f():\n\tfor i: int in range(3):\n\t\tcontinue\n",
         "(block (for i : int (call range 3) (block continue)))"},
        {"func f():\n\twhile true:\n\t\tbreak\n", "(block (while true (block break)))"},
        {"func f():\n\tassert(x, m,)\n\tassert(x,)\n\treturn\n", "(block (assert x m) (assert x) (return))"},
        {"func f():\n\tif x: a(); b()\n\tc()\n", "(block (if x (block (call a) (call b))) (call c))"},
        {"func f():\n\tif x: a();\n\tc()\n", "(block (if x (block (call a))) (call c))"},
        {"func f():\n\ta(); b();;\n\tc()\n", "(block (call a) (call b) (call c))"},
        {"func f():\n\t1\n\tfunc(): pass\n", "(block 1 (lambda () (block pass)))"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(print_body(c.source), c.tree) << c.source;
    }
}

TEST(ZYScriptParserStatements, ReturnAndContinueFlags) {
    // has_return is set on the enclosing suite only when every path returns, and if plus else
    // covers both paths.
    Parsed both = parse("func f():\n\tif a:\n\t\treturn 1\n\telse:\n\t\treturn 2\n");
    EXPECT_TRUE(both.body()->has_return);

    // An elif with no final else leaves a path that does not return, so the flag stays false.
    Parsed no_else = parse("func f():\n\tif a:\n\t\treturn 1\n\telif b:\n\t\treturn 2\n");
    EXPECT_FALSE(no_else.body()->has_return);

    Parsed chain = parse("func f():\n\tif a:\n\t\treturn 1\n\telif b:\n\t\treturn 2\n\telse:\n\t\treturn 3\n");
    EXPECT_TRUE(chain.body()->has_return);

    // has_continue is recorded on the loop's own body suite and does not reach the enclosing
    // function body.
    Parsed cont = parse("func f():\n\twhile x:\n\t\tif a:\n\t\t\tcontinue\n");
    const P::WhileNode *loop = static_cast<const P::WhileNode *>(cont.body()->statements[0]);
    EXPECT_TRUE(loop->loop->has_continue);
    EXPECT_FALSE(cont.body()->has_continue);
}

TEST(ZYScriptParserStatements, LoopMembershipPassesDownButNotIntoLambdas) {
    // Loop membership reaches the if, elif and else blocks inside the while body. The lambda body
    // starts a new function, so it is not in the loop even though it is written inside one.
    Parsed parsed =
        parse("func f():\n\twhile x:\n\t\tif a:\n\t\t\tpass\n\t\telif b:\n\t\t\tpass\n\t\telse:\n\t\t\tpass\n"
              "\t\tvar l = func():\n\t\t\tpass\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    const P::WhileNode *loop = static_cast<const P::WhileNode *>(parsed.body()->statements[0]);
    EXPECT_FALSE(parsed.body()->is_in_loop);
    EXPECT_TRUE(loop->loop->is_in_loop);
    const P::IfNode *n_if = static_cast<const P::IfNode *>(loop->loop->statements[0]);
    EXPECT_TRUE(n_if->true_block->is_in_loop);
    // parent_if links a branch block back to the IfNode that owns it.
    EXPECT_EQ(n_if->true_block->parent_if, n_if);
    // The elif is the first statement of the outer if's false block, matching the printed trees
    // above.
    const P::IfNode *elif = static_cast<const P::IfNode *>(n_if->false_block->statements[0]);
    EXPECT_TRUE(elif->true_block->is_in_loop);
    EXPECT_TRUE(elif->false_block->is_in_loop);
    const P::VariableNode *holder = static_cast<const P::VariableNode *>(loop->loop->statements[1]);
    EXPECT_FALSE(static_cast<const P::LambdaNode *>(holder->initializer)->function->body->is_in_loop);
}

TEST(ZYScriptParserStatements, LocalsAndTheirLookup) {
    // Declares one local of each kind: a parameter, a constant, a variable and a for iterator.
    Parsed parsed = parse("func f(p):\n\tconst C = 1\n\tvar v = C\n\tfor i in p:\n\t\tvar w = i + v\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    const P::SuiteNode *body = parsed.body();
    EXPECT_EQ(body->get_local("p").type, P::SuiteNode::Local::PARAMETER);
    EXPECT_EQ(body->get_local("C").type, P::SuiteNode::Local::CONSTANT);
    EXPECT_EQ(body->get_local("v").type, P::SuiteNode::Local::VARIABLE);
    // An unknown name does not fail; it returns a Local of type UNDEFINED whose name reads
    // <undefined>.
    EXPECT_EQ(body->get_local("missing").type, P::SuiteNode::Local::UNDEFINED);
    EXPECT_EQ(body->get_local("missing").get_name(), "<undefined>");

    const P::ForNode *loop = static_cast<const P::ForNode *>(body->statements[2]);
    EXPECT_EQ(loop->loop->get_local("i").type, P::SuiteNode::Local::FOR_VARIABLE);
    EXPECT_EQ(loop->loop->get_local("i").get_name(), "for loop iterator");
    // The loop body sees locals of the enclosing suite, but the iterator is not visible from the
    // function body.
    EXPECT_TRUE(loop->loop->has_local("v"));
    EXPECT_FALSE(body->has_local("i"));

    const P::VariableNode *w = static_cast<const P::VariableNode *>(loop->loop->statements[0]);
    const P::BinaryOpNode *sum = static_cast<const P::BinaryOpNode *>(w->initializer);
    const P::IdentifierNode *i = static_cast<const P::IdentifierNode *>(sum->left_operand);
    // The i in i + v is bound to the for loop's variable node, and that binding counts as its
    // single usage.
    EXPECT_EQ(i->source, P::IdentifierNode::LOCAL_ITERATOR);
    EXPECT_EQ(i->bind_source, loop->variable);
    EXPECT_EQ(loop->variable->usages, 1);
    const P::VariableNode *v = static_cast<const P::VariableNode *>(body->statements[1]);
    const P::IdentifierNode *c = static_cast<const P::IdentifierNode *>(v->initializer);
    EXPECT_EQ(c->source, P::IdentifierNode::LOCAL_CONSTANT);
}

// Two branches are separate scopes, so the same name may be declared in each. Redeclaring a name
// from an outer block is an error, and a Missing unindent error follows it.
TEST(ZYScriptParserStatements, SiblingBlocksMayReuseANameButInnerBlocksMayNot) {
    Parsed siblings = parse("func f():\n\tif a:\n\t\tvar x = 1\n\telse:\n\t\tvar x = 2\n");
    EXPECT_EQ(siblings.errors(), std::vector<std::string>());

    Parsed nested = parse("func f():\n\tvar x = 1\n\tif a:\n\t\tvar x = 2\n");
    EXPECT_EQ(nested.errors(),
              (std::vector<std::string>{"4:13: There is already a variable named \"x\" declared in this scope.",
                                        "6:1: Missing unindent at the end of function declaration."}));
}

TEST(ZYScriptParserStatements, ErrorTable) {
    struct Case {
        const char *source;
        std::vector<std::string> errors;
    };
    // Each source must produce exactly these errors in this order, and an empty list means the
    // parse must succeed. A break inside a lambda counts as outside a loop even when the lambda
    // sits in a while body. A trailing comma in assert, and extra spaces after a semicolon, are
    // both accepted.
    const Case cases[] = {
        {"func f():\n\tbreak\n", {"2:5: Cannot use \"break\" outside of a loop."}},
        {"func f():\n\tcontinue\n", {"2:5: Cannot use \"continue\" outside of a loop."}},
        {"func f():\n\twhile x:\n\t\tvar l = func(): break\n", {"3:25: Cannot use \"break\" outside of a loop."}},
        {"func f():\n\tvar a\n\tconst a = 1\n",
         {"3:11: There is already a variable named \"a\" declared in this scope."}},
        {"func f(b):\n\tconst b = 1\n", {"2:11: There is already a variable named \"b\" declared in this scope."}},
        {"func f(b):\n\tvar b = 1\n", {"2:9: There is already a parameter named \"b\" declared in this scope."}},
        {"func f():\n\tfor a in x:\n\t\tvar a\n",
         {"3:13: There is already a for loop iterator named \"a\" declared in this scope.",
          "5:1: Missing unindent at the end of function declaration."}},
        {"func _init():\n\treturn 1\n", {"2:5: Constructor cannot return a value."}},
        {"func f():\n\tfor i range(3):\n\t\tpass\n", {"2:9: Expected \"in\" or \":\" after \"for\" variable name."}},
        {"func f():\n\tfor i: in x:\n\t\tpass\n", {"2:10: Expected type specifier after \":\"."}},
        {"func f():\n\tassert()\n", {"2:11: Expected expression to assert."}},
        {"func f():\n\tassert(x, )\n", {}},
        {"func f():\n\telse\n", {"2:5: Expected statement, found \"else\" instead."}},
        {"func f():\n\tif x:\n\tpass\n", {"2:10: Expected indented block after \"if\" block."}},
        {"func f():\n\tvar a:\n", {"2:10: Expected type after \":\""}},
        {"func f():\n\tx = 1 2\n", {"2:9: Expected end of statement after expression, found \"Literal\" instead."}},
        {"func f():\n\tif x: a();  b()\n", {}},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse(c.source);
        EXPECT_EQ(parsed.errors(), c.errors) << c.source;
    }
}

TEST(ZYScriptParserStatements, BreakNodesSurviveTheirError) {
    // The misplaced break is reported, but its node is kept, and the statement after it still
    // parses.
    Parsed parsed = parse("func f():\n\tbreak\n\tpass\n");
    EXPECT_EQ(ZYScriptTreePrinter::print(parsed.body()), "(block break pass)");
}

TEST(ZYScriptParserStatements, SeveralErrorsComeOutInOrderAfterRecovery) {
    // The broken class-level var, the misplaced break and the bad assignment are each reported in
    // source order. Parsing then recovers: g is still declared and f still holds three statements.
    Parsed parsed = parse("var a =\nfunc f():\n\tbreak\n\tx = = 2\n\tvar ok = 1\nfunc g():\n\treturn\n");
    EXPECT_EQ(parsed.errors(),
              (std::vector<std::string>{
                  "1:7: Expected expression for variable initial value after \"=\".",
                  "3:5: Cannot use \"break\" outside of a loop.",
                  "4:7: Expected an expression after \"=\".",
                  "4:9: Only identifier, attribute access, and subscription access can be used as assignment target.",
              }));
    EXPECT_TRUE(parsed.tree()->has_member("g"));
    EXPECT_EQ(parsed.body("f")->statements.size(), 3);
}

TEST(ZYScriptParserStatements, TooManyFailedStatementsEndTheBlock) {
    // Each line holding only ) is one failed statement. With 101 of them the pass that follows is
    // still parsed. With 102 the parser abandons the block, reports Too many statement errors and
    // leaves the body empty.
    auto source_with = [](int p_failures) {
        std::string source = "func f():\n";
        for (int i = 0; i < p_failures; i++) {
            source += "\t)\n";
        }
        return source + "\tpass\n";
    };
    Parsed allowed = parse(source_with(101));
    EXPECT_FALSE(allowed.has_error("Too many statement errors."));
    EXPECT_EQ(allowed.body()->statements.size(), 1);

    Parsed refused = parse(source_with(102));
    EXPECT_TRUE(refused.has_error("Too many statement errors."));
    EXPECT_EQ(refused.body()->statements.size(), 0);
}

} // namespace
