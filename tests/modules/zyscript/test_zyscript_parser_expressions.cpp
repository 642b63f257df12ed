/*
 * Checks that the expression parser builds the expected trees and reports the expected errors.
 * Table-driven cases parse one snippet as a statement and compare its printed prefix-notation
 * tree. Other tests cast statement nodes to read fields the printer does not show: operator enums,
 * identifier resolution, dictionary key values and coroutine flags. Error cases check the leading
 * messages, the tree kept after recovery, and the parse result code.
 */
#include "tests/modules/zyscript/zyscript_parser_test_utils.h"

#include <gtest/gtest.h>

using namespace zyscript_test;

namespace {

// One table row: the source of a single statement and its expected tree as printed by
// print_statement.
struct TreeCase {
    const char *source;
    const char *tree;
};

// Each case must produce no errors and the exact tree. EXPECT is used rather than ASSERT, so every
// case still runs after a failure, and the source is streamed into the failure message to name the
// failing row.
void expect_trees(const TreeCase *p_cases, size_t p_count) {
    for (size_t i = 0; i < p_count; i++) {
        Parsed parsed = parse_statement(p_cases[i].source);
        EXPECT_EQ(parsed.errors(), std::vector<std::string>()) << p_cases[i].source;
        EXPECT_EQ(print_statement(parsed), p_cases[i].tree) << p_cases[i].source;
    }
}

// Some rows show choices that are easy to miss. "-a ** b" gives (- (** a b)), so ** binds tighter
// than unary minus, yet "2 ** 3 ** 2" nests to the left as ((2 ** 3) ** 2). Comparisons chain to
// the left. Prefix "not" binds looser than == and "in" but tighter than "and". "&&" and "||" print
// as "and" and "or".
TEST(ZYScriptParserExpressions, PrecedenceAndGrouping) {
    const TreeCase cases[] = {
        {"a + b * c", "(+ a (* b c))"},      {"(a + b) * c", "(* (+ a b) c)"},
        {"-a ** b", "(- (** a b))"},         {"-a * b", "(* (- a) b)"},
        {"a - -b", "(- a (- b))"},           {"~a ** 2", "(~ (** a 2))"},
        {"2 ** 3 ** 2", "(** (** 2 3) 2)"},  {"a < b < c", "(< (< a b) c)"},
        {"a - b - c", "(- (- a b) c)"},      {"a & b | c ^ d", "(| (& a b) (^ c d))"},
        {"a << 1 + 2", "(<< a (+ 1 2))"},    {"a or b and c", "(or a (and b c))"},
        {"a && b || c", "(or (and a b) c)"}, {"not a == b", "(not (== a b))"},
        {"not a and b", "(and (not a) b)"},  {"!a or b", "(or (not a) b)"},
        {"not a in b", "(not (in a b))"},    {"a not in b", "(not (in a b))"},
        {"a % b * c", "(* (% a b) c)"},      {"a >= b != c <= d", "(<= (!= (>= a b) c) d)"},
    };
    expect_trees(cases, std::size(cases));
}

// "as" takes the whole operand to its left, so "a + b as int" casts the sum, but a following "+"
// uses the cast result. The conditional prints its condition first, and a nested else-branch
// conditional nests to the right.
TEST(ZYScriptParserExpressions, TypeTestsCastsAwaitAndConditionals) {
    const TreeCase cases[] = {
        {"not a is B", "(not (is a B))"},          {"a is not B", "(not (is a B))"},
        {"x is Array[int]", "(is x Array[int])"},  {"a + b as int", "(as (+ a b) int)"},
        {"x as int + 1", "(+ (as x int) 1)"},      {"x as Outer.Inner", "(as x Outer.Inner)"},
        {"await a.b()", "(await (call (. a b)))"}, {"await f() + 1", "(+ (await (call f)) 1)"},
        {"a if c else b", "(?: c a b)"},           {"a if c else b if d else e", "(?: c a (?: d b e))"},
    };
    expect_trees(cases, std::size(cases));
}

// Targets may be names, attributes, subscripts or a parenthesised name, which prints bare. The
// value of a plain "=" may itself be a conditional.
TEST(ZYScriptParserExpressions, Assignments) {
    const TreeCase cases[] = {
        {"a = b", "(= a b)"},
        {"a.b += 1", "(+= (. a b) 1)"},
        {"a[0] -= 1", "(-= ([] a 0) 1)"},
        {"(a) = 1", "(= a 1)"},
        {"a *= 2", "(*= a 2)"},
        {"a **= 2", "(**= a 2)"},
        {"a /= 2", "(/= a 2)"},
        {"a %= 2", "(%= a 2)"},
        {"a <<= 2", "(<<= a 2)"},
        {"a >>= 2", "(>>= a 2)"},
        {"a &= 2", "(&= a 2)"},
        {"a |= 2", "(|= a 2)"},
        {"a ^= 2", "(^= a 2)"},
        {"a = b if c else d", "(= a (?: c b d))"},
    };
    expect_trees(cases, std::size(cases));
}

// Each assignment form must also carry the matching Variant operator. Plain "=" carries OP_MAX
// instead of an arithmetic operator.
TEST(ZYScriptParserExpressions, AssignmentOperatorsCarryTheirVariantOperators) {
    struct Case {
        const char *source;
        P::AssignmentNode::Operation operation;
        Variant::Operator variant_op;
    };
    const Case cases[] = {
        {"a = 1", P::AssignmentNode::ASSIGN_PLAIN, Variant::OP_MAX},
        {"a **= 1", P::AssignmentNode::ASSIGN_POWER, Variant::OP_POWER},
        {"a /= 1", P::AssignmentNode::ASSIGN_DIVIDE, Variant::OP_DIVIDE},
        {"a %= 1", P::AssignmentNode::ASSIGN_MODULO, Variant::OP_MODULE},
        {"a ^= 1", P::AssignmentNode::ASSIGN_BIT_XOR, Variant::OP_BIT_XOR},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse_statement(c.source);
        // ASSERT ends the test before the cast below if the statement is not an assignment.
        ASSERT_EQ(parsed.body()->statements[0]->type, P::Node::ASSIGNMENT) << c.source;
        const P::AssignmentNode *assignment = static_cast<const P::AssignmentNode *>(parsed.body()->statements[0]);
        EXPECT_EQ(assignment->operation, c.operation) << c.source;
        EXPECT_EQ(assignment->variant_op, c.variant_op) << c.source;
    }

    // Binary "%" maps to OP_MODULE, the same operator as "%=". The node is cast without a type
    // check.
    Parsed binary = parse_statement("a % b");
    const P::BinaryOpNode *op = static_cast<const P::BinaryOpNode *>(binary.body()->statements[0]);
    EXPECT_EQ(op->operation, P::BinaryOpNode::BINARY_MODULO);
    EXPECT_EQ(op->variant_op, Variant::OP_MODULE);
}

// Trailing commas are accepted in arrays, calls and preload. Keywords such as class, match and
// when are accepted as attribute or variable names. A newline inside call parentheses is ignored.
TEST(ZYScriptParserExpressions, OperandForms) {
    const TreeCase cases[] = {
        {"[1, 2,]", "(array 1 2)"},
        {"[]", "(array)"},
        {"{a = 1, \"b\" = 2}", "(dict= (a 1) (\"b\" 2))"},
        {"{1: 2, \"k\": [3]}", "(dict: (1 2) (\"k\" (array 3)))"},
        {"f(1, 2,)", "(call f 1 2)"},
        {"(a)(1)", "(call a 1)"},
        {"a.b(1)", "(call (. a b) 1)"},
        {"a[1][2]", "([] ([] a 1) 2)"},
        {"obj.class", "(. obj class)"},
        {"obj.match", "(. obj match)"},
        {"v.PI", "(. v PI)"},
        {"self.x", "(. self x)"},
        {"x = PI + TAU", "(= x (+ PI TAU))"},
        {"x = when", "(= x when)"},
        {"preload(\"res://a.png\",)", "(preload \"res://a.png\")"},
        {"f(\n\t\t1,\n2)", "(call f 1 2)"},
        {"x = 1.5", "(= x 1.5)"},
        {"x = null", "(= x null)"},
        {"x = &\"n\"", "(= x &\"n\")"},
    };
    expect_trees(cases, std::size(cases));
}

// In "key = value" dictionaries, both a bare identifier and a string key become constant
// StringName values ("a" and "b").
TEST(ZYScriptParserExpressions, KeyEqualsDictionaryKeysBecomeNames) {
    Parsed parsed = parse_statement("x = {a = 1, \"b\" = 2}");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    const P::AssignmentNode *assignment = static_cast<const P::AssignmentNode *>(parsed.body()->statements[0]);
    // Both casts rely on the error check above and on the statement being the assignment.
    const P::DictionaryNode *dictionary = static_cast<const P::DictionaryNode *>(assignment->assigned_value);
    ASSERT_EQ(dictionary->elements.size(), 2);
    for (int i = 0; i < 2; i++) {
        const P::ExpressionNode *key = dictionary->elements[i].key;
        EXPECT_TRUE(key->is_constant);
        EXPECT_EQ(key->reduced_value.get_type(), Variant::STRING_NAME);
        EXPECT_EQ(String(key->reduced_value), i == 0 ? "a" : "b");
    }
}

// A "$" path becomes one quoted string, and a keyword such as "if" is accepted as a segment. A "."
// ends the path, so "$A.b" is attribute access on $"A". A bare "%U" prints as a plain quoted
// string without "$".
TEST(ZYScriptParserExpressions, NodePaths) {
    const TreeCase cases[] = {
        {"$A/B", "$\"A/B\""}, {"$\"A/B\"", "$\"A/B\""},   {"$/root/A", "$\"/root/A\""}, {"%U", "\"%U\""},
        {"$%U", "$\"%U\""},   {"$A/%U/C", "$\"A/%U/C\""}, {"$A/if", "$\"A/if\""},       {"$A.b", "(. $\"A\" b)"},
    };
    expect_trees(cases, std::size(cases));
}

// An implicit super(a) inside f takes the enclosing function's name, printing (super f a), while
// super.g names g itself.
TEST(ZYScriptParserExpressions, SuperCalls) {
    Parsed implicit = parse("func f(a):\n\tsuper(a)\n\tsuper.g(1)\n");
    EXPECT_EQ(implicit.errors(), std::vector<std::string>());
    EXPECT_EQ(ZYScriptTreePrinter::print(implicit.body()), "(block (super f a) (super g 1))");

    // Inside a lambda, the implicit super call gets the name "<anonymous>" and is still flagged
    // is_super. The casts follow the source: var statement, lambda initializer, then the first
    // statement of the lambda body.
    Parsed lambda = parse("func f():\n\tvar l = func(): super()\n");
    const P::VariableNode *variable = static_cast<const P::VariableNode *>(lambda.body()->statements[0]);
    const P::LambdaNode *node = static_cast<const P::LambdaNode *>(variable->initializer);
    const P::CallNode *call = static_cast<const P::CallNode *>(node->function->body->statements[0]);
    EXPECT_EQ(String(call->function_name), "<anonymous>");
    EXPECT_TRUE(call->is_super);
}

// A one-line lambda body is still wrapped in a block. A named lambda keeps its typed default
// parameter and return type.
TEST(ZYScriptParserExpressions, Lambdas) {
    const TreeCase cases[] = {
        {"foo(func(x): return x * 2, 3)", "(call foo (lambda (x) (block (return (* x 2)))) 3)"},
        {"var l = func named(a: int = 1) -> int: return a",
         "(var l = (lambda named ((a : int = 1)) -> int (block (return a))))"},
        {"func(): pass", "(lambda () (block pass))"},
    };
    expect_trees(cases, std::size(cases));

    // An indented body inside an argument list; the list goes on after it.
    Parsed block = parse("func f():\n\tfoo(func(x):\n\t\tvar y = x\n\t\treturn y\n\t, 2)\n\tbar()\n");
    EXPECT_EQ(block.errors(), std::vector<std::string>());
    EXPECT_EQ(ZYScriptTreePrinter::print(block.body()),
              "(block (call foo (lambda (x) (block (var y = x) (return y))) 2) (call bar))");
}

// "x + v + p" nests as ((x + v) + p), so the outer right operand is p and the inner operands are x
// and v. x resolves to the lambda's own parameter, v to f's local, and p to f's parameter.
TEST(ZYScriptParserExpressions, LambdaParametersAndLocalsResolve) {
    Parsed parsed = parse("func f(p):\n\tvar v = 1\n\tvar l = func(x): return x + v + p\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    const P::VariableNode *holder = static_cast<const P::VariableNode *>(parsed.body()->statements[1]);
    const P::LambdaNode *lambda = static_cast<const P::LambdaNode *>(holder->initializer);
    EXPECT_EQ(lambda->parent_function, parsed.member("f").function);
    const P::ReturnNode *ret = static_cast<const P::ReturnNode *>(lambda->function->body->statements[0]);
    const P::BinaryOpNode *outer = static_cast<const P::BinaryOpNode *>(ret->return_value);
    const P::BinaryOpNode *inner = static_cast<const P::BinaryOpNode *>(outer->left_operand);
    const P::IdentifierNode *x = static_cast<const P::IdentifierNode *>(inner->left_operand);
    const P::IdentifierNode *v = static_cast<const P::IdentifierNode *>(inner->right_operand);
    const P::IdentifierNode *p = static_cast<const P::IdentifierNode *>(outer->right_operand);
    EXPECT_EQ(x->source, P::IdentifierNode::FUNCTION_PARAMETER);
    EXPECT_EQ(x->source_function, lambda->function);
    EXPECT_EQ(v->source, P::IdentifierNode::LOCAL_VARIABLE);
    EXPECT_EQ(v->variable_source, static_cast<const P::VariableNode *>(parsed.body()->statements[0]));
    EXPECT_EQ(p->source, P::IdentifierNode::FUNCTION_PARAMETER);
    EXPECT_EQ(p->source_function, parsed.member("f").function);
    // v is used only inside the lambda, and that single use is still counted on f's local.
    EXPECT_EQ(static_cast<const P::VariableNode *>(parsed.body()->statements[0])->usages, 1);
}

// Only a function whose body contains "await" is marked as a coroutine. h calls g without await
// and stays unmarked.
TEST(ZYScriptParserExpressions, AwaitMarksTheFunctionAsCoroutine) {
    Parsed parsed = parse("func f():\n\tawait g()\nfunc h():\n\tg()\n");
    EXPECT_TRUE(parsed.member("f").function->is_coroutine);
    EXPECT_FALSE(parsed.member("h").function->is_coroutine);
}

// Expected messages use the form "line:column: text". The tree is what the parser keeps after
// recovery.
struct ErrorCase {
    const char *source;
    std::vector<std::string> errors;
    const char *tree;
};

// Example: in "a = b = c" the second "=" sits at column 11 (a=5, first "="=7, b=9). The inner
// assignment is dropped, leaving (= a c). "<null>" marks a missing operand, and "<no statement>"
// means nothing was kept.
TEST(ZYScriptParserExpressions, ErrorsAndTheirRecovery) {
    // Statements sit on line 2 after a tab, so their first column is 5.
    const ErrorCase cases[] = {
        {"a = b = c", {"2:11: Assignment is not allowed inside an expression."}, "(= a c)"},
        {"f() = 1",
         {"2:9: Only identifier, attribute access, and subscription access can be used as assignment target."},
         "1"},
        {"if a = 1: pass", {"2:10: Assignment is not allowed inside an expression."}, "(if 1 (block pass))"},
        {"a +", {"2:7: Expected expression after \"+\" operator."}, "(+ a <null>)"},
        {"x as", {"2:7: Expected type specifier after \"as\"."}, "x"},
        {"x is", {"2:7: Expected type specifier after \"is\"."}, "(is x <null>)"},
        {"x is not", {"2:10: Expected type specifier after \"is not\"."}, "(not (is x <null>))"},
        {"a not b", {"2:7: Expected \"in\" after \"not\" in content-test operator."}, "(not <null>)"},
        {"a if c",
         {"2:10: Expected \"else\" after ternary operator condition.", "2:10: Expected expression after \"else\"."},
         "(?: c a <null>)"},
        {"[,]", {"2:5: Expected expression as array element."}, "(array)"},
        {"{a b}",
         {"2:6: Expected \":\" or \"=\" after dictionary key.", "2:6: Expected \":\" after dictionary key."},
         "(dict: (a b))"},
        {"{1 = 2}",
         {"2:6: Expected identifier or string as Lua-style dictionary key (e.g \"{ key = value }\")."},
         "(dict= (1 2))"},
        {"{\"k\": 1, \"l\" = 2}",
         {"2:18: Expected \":\" after dictionary key. Mixing dictionary styles is not allowed.",
          "2:20: Expected expression as dictionary value."},
         "(dict: (\"k\" 1) (\"l\" null))"},
        {"()", {"2:5: Expected grouping expression."}, "<no statement>"},
        {"(a + b)(1)", {"2:12: Cannot call on an expression. Use \".call()\" if it's a Callable."}, "(call (+ a b) 1)"},
        {"a[0](1)", {"2:9: Cannot call on an expression. Use \".call()\" if it's a Callable."}, "(call ([] a 0) 1)"},
        {"obj.,", {"2:8: Expected identifier after \".\" for attribute access."}, "([] obj <null>)"},
        {"$A%B",
         {"2:7: \"%\" is only valid in the beginning of a node name (either after \"$\" or after \"/\")"},
         "<no statement>"},
        {"$A//B", {"2:8: \"/\" is only valid at the beginning of the path or after a node name."}, "<no statement>"},
        {"$5", {"2:5: Expected node path as string or identifier after \"$\"."}, "<no statement>"},
        {"$A/5", {"2:8: Expected node path as string or identifier after \"/\"."}, "<no statement>"},
        {"$A/+", {"2:7: Unexpected \"+\" in node path."}, "<no statement>"},
        {"preload \"p\"",
         {"2:5: Expected \"(\" after \"preload\".", "2:13: Expected \")\" after preload path."},
         "(preload \"p\")"},
        {"yield(x)", {"2:5: \"yield\" was removed in Zyrel 4. Use \"await\" instead."}, "<no statement>"},
        {"a ? b : c",
         {"2:7: Unexpected \"?\" in source. If you want a ternary operator, use \"truthy_value if true_condition "
          "else falsy_value\"."},
         "a"},
    };
    for (const ErrorCase &c : cases) {
        Parsed parsed = parse_statement(c.source);
        const std::vector<std::string> errors = parsed.errors();
        // ASSERT ends the test on the first case that reports no error at all.
        ASSERT_FALSE(errors.empty()) << c.source;
        // Only as many leading errors as the case lists are compared, so extra trailing errors
        // pass. Fewer errors than listed give a shorter head, and the comparison fails.
        std::vector<std::string> head(errors.begin(), errors.begin() + std::min(errors.size(), c.errors.size()));
        EXPECT_EQ(head, c.errors) << c.source;
        EXPECT_EQ(print_statement(parsed), c.tree) << c.source;
        // Each case, even one with a recovered tree, must set the overall result to
        // ERR_PARSE_ERROR.
        EXPECT_EQ(parsed.result, ERR_PARSE_ERROR) << c.source;
    }
}

TEST(ZYScriptParserExpressions, SuperOutsideAFunction) {
    Parsed parsed = parse("var x = super()\n");
    EXPECT_EQ(parsed.first_error(), "1:14: Cannot use implicit \"super\" call outside of a function.");
    Parsed dotted = parse_statement("super.g");
    EXPECT_EQ(dotted.first_error(), "2:11: Expected \"(\" after function name.");
}

// The error points at "self" at column 5 of the body line.
TEST(ZYScriptParserExpressions, SelfInAStaticFunction) {
    Parsed parsed = parse("static func f():\n\tself.x = 1\n");
    EXPECT_EQ(parsed.first_error(), "2:5: Cannot use \"self\" inside a static function.");
}

} // namespace
