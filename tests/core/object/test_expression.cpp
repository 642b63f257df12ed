/*
 * Tests the Expression evaluator from start to finish: parsing text into a tree, running that tree
 * with inputs and an optional base object, and the error text and reports it produces.
 * ExpressionTest registers ExpressionTarget and makes a fresh Expression for each test. Its run
 * and run_failure helpers wrap the parse-then-execute order that execute requires; execute refuses
 * to run after a failed parse or with no parse at all. Table-driven cases pin operator priority,
 * literal forms, exact parse and runtime messages, and a nesting bound. Other tests cover calls on
 * a base object, const-only runs, reusing one parsed tree with different bases, and expressions
 * that call back into their own Expression.
 */
#include "core/error/error_capture.h"
#include "core/math/expression.h"
#include "core/math/vector2.h"
#include "core/object/class_db.h"
#include "core/variant/vformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// A base object with a const getter, a non-const counter bump and a property.
class ExpressionTarget : public RefCounted {
    ZYCLASS(ExpressionTarget, RefCounted);

    // Exposed both as the counter property and through the methods, so a test can watch bump's
    // side effects from outside.
    int64_t counter = 0;

protected:
    static void _bind_methods() {
        ClassDB::bind_method("bump", &ExpressionTarget::bump);
        ClassDB::bind_method("get_counter", &ExpressionTarget::get_counter);
        ClassDB::bind_method("set_counter", &ExpressionTarget::set_counter);
        // Binding counter as a property with these accessors lets an expression read it by bare
        // name, as in "counter * 2".
        ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "counter"), "set_counter", "get_counter");
    }

public:
    // Not const, so a const-only run refuses it, while the const get_counter is still allowed.
    int64_t bump() { return ++counter; }
    int64_t get_counter() const { return counter; }
    void set_counter(int64_t p_value) { counter = p_value; }
};

// Order matters: the name at position i is paired with inputs[i] at execute time.
Vector<String> names_of(std::initializer_list<const char *> p_names) {
    Vector<String> names;
    for (const char *name : p_names) {
        names.push_back(String(name));
    }
    return names;
}

std::string text_of(const String &p_text) {
    return p_text.utf8().get_data();
}

class ExpressionTest : public testing::Test {
protected:
    Ref<Expression> expr;

    void SetUp() override {
        ClassDB::register_class<ExpressionTarget>();
        // A fresh Expression per test keeps one test's error text and failure flag from leaking
        // into the next.
        expr.instantiate();
    }

    // Parses and runs quietly; a parse or run failure fails the test.
    Variant run(const char *p_text, const Vector<String> &p_names = Vector<String>(), const Array &p_inputs = Array(),
                Object *p_base = nullptr) {
        const Error err = expr->parse(String::utf8(p_text), p_names);
        EXPECT_EQ(err, OK) << p_text << ": " << text_of(expr->get_error_text());
        // Passing false for show-error means a failure raises no report; it is detected through
        // has_execute_failed instead.
        const Variant result = expr->execute(p_inputs, p_base, false);
        EXPECT_FALSE(expr->has_execute_failed()) << p_text << ": " << text_of(expr->get_error_text());
        return result;
    }

    // Parses, which must succeed, then runs quietly, which must fail; gives the failure text.
    std::string run_failure(const char *p_text, const Vector<String> &p_names = Vector<String>(),
                            const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_const_only = false) {
        EXPECT_EQ(expr->parse(String::utf8(p_text), p_names), OK) << p_text << ": " << text_of(expr->get_error_text());
        // p_const_only makes calls to non-const methods on the base fail, which the bump test
        // relies on.
        expr->execute(p_inputs, p_base, false, p_const_only);
        EXPECT_TRUE(expr->has_execute_failed()) << p_text;
        return text_of(expr->get_error_text());
    }
};

struct ValueCase {
    const char *text;
    Variant expected;
};

TEST_F(ExpressionTest, OperatorsFollowPriorityAndGroupFromTheLeft) {
    // Worked cases: "2 ** 3 ** 2" is (2**3)**2 = 64, not 2**9 = 512; "-2 ** 2" is -4, so ** binds
    // tighter than negation; "1 << 3 + 1" is 1 << 4 = 16; "7 / 2" stays an int, 3.
    const ValueCase cases[] = {
        {"2 + 3 * 4", 14},
        {"(2 + 3) * 4", 20},
        {"2 ** 3 ** 2", 64},
        {"-2 ** 2", -4},
        {"10 - 4 - 3", 3},
        {"2 * -3", -6},
        {"- - 3", 3},
        {"not 1 == 2", true},
        {"!true", false},
        {"false and true or true", true},
        {"1 in [1, 2] and true", true},
        {"3 in [1, 2]", false},
        {"~5", -6},
        {"6 & 3 | 8 ^ 1", 11},
        {"1 << 3 + 1", 16},
        {"256 >> 2", 64},
        {"7 % 4", 3},
        {"7 / 2", 3},
        {"7.0 / 2", 3.5},
        {"1 < 2 == true", true},
        {"2 >= 3 || 2 <= 3", true},
        {"1 != 1 && true", false},
        {"'ab' + \"cd\"", String("abcd")},
    };
    for (const ValueCase &c : cases) {
        const Variant result = run(c.text);
        // The types are compared separately, so an int result cannot pass for an expected float,
        // or the other way round.
        EXPECT_EQ(result.get_type(), c.expected.get_type()) << c.text;
        EXPECT_TRUE(result == c.expected) << c.text << " gave " << text_of(result.stringify());
    }
}

TEST_F(ExpressionTest, LiteralsAndConstants) {
    const ValueCase cases[] = {
        {"0x1F", 31},
        {"0X1f", 31},
        {"0b101", 5},
        {".5", 0.5},
        {"1e3", 1000.0},
        {"1.5e-2", 0.015},
        {"2.5E+1", 25.0},
        {"12", 12},
        {"1 2", 1},
        {"1)", 1},
        {"null", Variant()},
        {"true", true},
        {"PI", 3.141592653589793},
        {"TAU", 6.283185307179586},
        {"INF", INFINITY},
        {"'say \"hi\"'", String("say \"hi\"")},
        {"\"it's\"", String("it's")},
        {"'a\\tb\\n'", String("a\tb\n")},
        {"'\\q\\'\\\\'", String("q'\\")},
        {"'\\u00e9'", String::utf8("\xc3\xa9")},
        {"'\\U01F600'", String::utf8("\xf0\x9f\x98\x80")},
        {"'\\ud83d\\ude00'", String::utf8("\xf0\x9f\x98\x80")},
    };
    for (const ValueCase &c : cases) {
        const Variant result = run(c.text);
        EXPECT_EQ(result.get_type(), c.expected.get_type()) << c.text;
        EXPECT_TRUE(result == c.expected) << c.text << " gave " << text_of(result.stringify());
    }
    // NAN is checked on its own because NaN never compares equal to itself.
    EXPECT_TRUE(std::isnan(double(run("NAN"))));
}

TEST_F(ExpressionTest, ContainersAndConstructors) {
    // A trailing comma before the closing bracket is accepted and adds no element.
    const Variant array = run("[1, 'two', [3], ]");
    ASSERT_EQ(array.get_type(), Variant::ARRAY);
    const Array arr = array;
    ASSERT_EQ(arr.size(), 3);
    EXPECT_EQ(int64_t(arr[0]), 1);
    EXPECT_EQ(String(arr[1]), "two");
    EXPECT_EQ(Array(arr[2]).size(), 1);

    // A repeated key keeps its first position and its last value.
    const Dictionary dict = run("{'a': 1, 'b': 2, 'a': 3, }");
    ASSERT_EQ(dict.size(), 2);
    EXPECT_EQ(String(dict.keys()[0]), "a");
    EXPECT_EQ(int64_t(dict["a"]), 3);

    EXPECT_TRUE(run("Vector2(1, 2)") == Variant(Vector2(1, 2)));
    // Vector2 components are floats, so .x yields 1.0 rather than 1.
    EXPECT_TRUE(run("Vector2(1, 2).x") == Variant(1.0));
    // Dot access on a dictionary reads the key of that name.
    EXPECT_TRUE(run("{'k': 5}.k") == Variant(5));
    EXPECT_EQ(run("Array()").get_type(), Variant::ARRAY);
    EXPECT_TRUE(run("int('42')") == Variant(42));
    EXPECT_EQ(run("[]").get_type(), Variant::ARRAY);
    EXPECT_EQ(run("{}").get_type(), Variant::DICTIONARY);
}

TEST_F(ExpressionTest, InputsByNameAndPosition) {
    EXPECT_TRUE(run("x + 1", names_of({"x"}), Array{2}) == Variant(3));
    // $n indexes inputs by position and needs no names.
    EXPECT_TRUE(run("$0 * $1", Vector<String>(), Array{6, 7}) == Variant(42));
    // The first matching name wins.
    EXPECT_TRUE(run("a", names_of({"a", "a"}), Array{1, 2}) == Variant(1));
    // Words the tokenizer classifies first are never input names.
    EXPECT_EQ(expr->parse("PI", names_of({"PI"})), OK);
    // The input 1 is ignored; PI still yields its constant.
    EXPECT_TRUE(expr->execute(Array{1}, nullptr, false) == Variant(3.141592653589793));
}

struct ParseErrorCase {
    const char *text;
    const char *error;
};

TEST_F(ExpressionTest, ParseErrorsKeepTheFirstMessage) {
    const ParseErrorCase cases[] = {
        {"", "Expected expression."},
        {"+5", "Expected expression."},
        {"1 +", "Expected expression."},
        {"2 ** -2", "Unexpected two consecutive operators."},
        {"a = b", "Expected '='"},
        {"$", "Expected number after '$'"},
        {"$x", "Expected number after '$'"},
        {"[1 2]", "Expected ',' or ']'"},
        {"{1 2}", "Expected ':'"},
        {"{1: 2 3}", "Expected ',' or '}'"},
        {"f(1 2)", "Expected ',' or ')'"},
        {"(1", "Expected ')'"},
        {"int", "Expected '('"},
        {"[1][0", "Expected ']' at end of index."},
        {"obj.Vector2", "Expected identifier after '.'"},
        {"obj.", "Expected identifier after '.'"},
        {"1 # 2", "Unexpected character."},
        {"'abc", "Unterminated String"},
        {"'abc\\", "Unterminated String"},
        {"'\\u12", "Unterminated String"},
        {"'\\u12'", "Malformed hex constant in string"},
        {"'\\ud83d'", "Invalid UTF-16 sequence in string, unpaired lead surrogate"},
        {"'\\ud83dx'", "Invalid UTF-16 sequence in string, unpaired lead surrogate"},
        {"'\\ud83d\\ud83d'", "Invalid UTF-16 sequence in string, unpaired lead surrogate"},
        {"'\\ude00'", "Invalid UTF-16 sequence in string, unpaired trail surrogate"},
    };
    for (const ParseErrorCase &c : cases) {
        // Only the first message is kept; errors met later in the same parse do not overwrite it.
        EXPECT_EQ(expr->parse(String::utf8(c.text)), ERR_INVALID_PARAMETER) << c.text;
        EXPECT_EQ(text_of(expr->get_error_text()), c.error) << c.text;
    }
}

TEST_F(ExpressionTest, StrayOperatorReportsTheInternalError) {
    ErrorCapture capture;
    // ~ is only a prefix operator, so using it between operands reaches an internal branch that
    // both sets this text and raises one report from _parse_expression.
    EXPECT_EQ(expr->parse("5 ~ 3"), ERR_INVALID_PARAMETER);
    EXPECT_EQ(text_of(expr->get_error_text()), "Yet another parser bug....");
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].function, "_parse_expression");
    EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");
}

TEST_F(ExpressionTest, DeepTextsFailInsteadOfExhaustingTheStack) {
    // 50000 levels is far beyond MAX_DEPTH. Nested parentheses, a long left-grouped + chain and
    // stacked negations all hit the depth check instead of recursing.
    const int n = 50000;
    std::string parens = std::string(n, '(') + "1" + std::string(n, ')');
    std::string sum = "1";
    std::string negations;
    for (int i = 0; i < n; i++) {
        sum += "+1";
        negations += "-";
    }
    negations += "1";
    for (const std::string &text : {parens, sum, negations}) {
        EXPECT_EQ(expr->parse(String::utf8(text.c_str())), ERR_INVALID_PARAMETER);
        EXPECT_EQ(text_of(expr->get_error_text()), "Expression is nested too deeply.");
    }

    // Wide but shallow: a long flat list parses, runs and is freed.
    std::string wide = "[";
    for (int i = 0; i < n; i++) {
        wide += "1,";
    }
    wide += "]";
    // 50000 elements at a single level stay within the depth bound, so width alone is never
    // rejected.
    EXPECT_EQ(Array(run(wide.c_str())).size(), n);

    // Just inside the bound.
    std::string nested = std::string(Expression::MAX_DEPTH - 1, '[') + std::string(Expression::MAX_DEPTH - 1, ']');
    EXPECT_EQ(expr->parse(String::utf8(nested.c_str())), OK) << text_of(expr->get_error_text());
}

struct RunErrorCase {
    const char *text;
    std::string error;
};

TEST_F(ExpressionTest, EvaluationFailuresDescribeTheNode) {
    // Every case runs with the single input 5, so $1 is out of range. A bare name or call with no
    // base fails on self, and an error inside an array element fails the whole run.
    const RunErrorCase cases[] = {
        {"$1", "Invalid input 1 (not passed) in expression"},
        {"self", "self can't be used because instance is null (not passed)"},
        {"foo", "self can't be used because instance is null (not passed)"},
        {"foo()", "self can't be used because instance is null (not passed)"},
        {"1 + 'a'", "Invalid operands to operator +, int and String."},
        {"-'a'", "Invalid operands to operator unary-, String and Nil."},
        {"5[0]", "Invalid index of type int for base type int"},
        {"Vector2(1, 2).z", "Invalid named index 'z' for base type Vector2"},
        {"Vector2(1, 2, 3)", "Invalid arguments to construct 'Vector2'"},
        {"[1, 2 + 'a', 3]", "Invalid operands to operator +, int and String."},
        {"1 / 0", "Invalid operands to operator /, int and int."},
    };
    for (const RunErrorCase &c : cases) {
        EXPECT_EQ(run_failure(c.text, Vector<String>(), Array{5}), c.error) << c.text;
    }
    // With no inputs passed, even a named input fails as input 0.
    EXPECT_EQ(run_failure("x + 1", names_of({"x"})), "Invalid input 0 (not passed) in expression");
}

TEST_F(ExpressionTest, BaseObjectMembersAndCalls) {
    Ref<ExpressionTarget> target;
    target.instantiate();
    target->set_counter(4);

    // counter resolves through the base object's property: 4 * 2 = 8.
    EXPECT_TRUE(run("counter * 2", Vector<String>(), Array(), target.ptr()) == Variant(8));
    EXPECT_TRUE(run("self.get_counter()", Vector<String>(), Array(), target.ptr()) == Variant(4));
    EXPECT_TRUE(run("self", Vector<String>(), Array(), target.ptr()) == Variant(target.ptr()));

    // No short-circuit: the right side runs even when the left decides.
    EXPECT_TRUE(run("false and bump()", Vector<String>(), Array(), target.ptr()) == Variant(false));
    EXPECT_EQ(target->get_counter(), 5);

    // Const-only runs refuse the bump but allow the getter.
    EXPECT_EQ(run_failure("bump()", Vector<String>(), Array(), target.ptr(), true), "On call to 'bump':");
    EXPECT_EQ(target->get_counter(), 5);
    EXPECT_EQ(expr->parse("get_counter()"), OK);
    EXPECT_TRUE(expr->execute(Array(), target.ptr(), false, true) == Variant(5));
    EXPECT_EQ(run_failure("no_such_method()", Vector<String>(), Array(), target.ptr()), "On call to 'no_such_method':");
    EXPECT_EQ(run_failure("no_such_member", Vector<String>(), Array(), target.ptr()),
              "Invalid named index 'no_such_member' for base type Object");

    // The same tree runs again with another base.
    Ref<ExpressionTarget> other;
    other.instantiate();
    EXPECT_EQ(expr->parse("bump() + bump()"), OK);
    // bump() + bump() on the fresh other gives 1 + 2 = 3; on target, already at 5, it gives 6 + 7
    // = 13.
    EXPECT_TRUE(expr->execute(Array(), other.ptr(), false) == Variant(3));
    EXPECT_TRUE(expr->execute(Array(), target.ptr(), false) == Variant(13));
}

TEST_F(ExpressionTest, FailureStateAndReports) {
    ErrorCapture capture;

    // Quiet failure, then a success that keeps the old text.
    EXPECT_EQ(expr->parse("$0"), OK);
    // With show-error false the failed run raises no report, yet it sets the failure flag.
    EXPECT_TRUE(expr->execute(Array(), nullptr, false) == Variant());
    EXPECT_TRUE(expr->has_execute_failed());
    EXPECT_TRUE(capture.reports.empty());
    // A later successful run clears the flag but keeps the earlier error text.
    EXPECT_TRUE(expr->execute(Array{9}, nullptr, false) == Variant(9));
    EXPECT_FALSE(expr->has_execute_failed());
    EXPECT_EQ(text_of(expr->get_error_text()), "Invalid input 0 (not passed) in expression");

    // Shown failure.
    EXPECT_TRUE(expr->execute() == Variant());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_show_error\" is true. Returning: Variant()");
    EXPECT_EQ(capture.reports[0].message, "Invalid input 0 (not passed) in expression");

    // After a failed parse nothing runs; the flag of the last run stays.
    capture.reports.clear();
    EXPECT_EQ(expr->parse("1 +"), ERR_INVALID_PARAMETER);
    // After a failed parse, execute returns Nil and reports the stored parse error with a period
    // appended; the failure flag from the last run is left as it was.
    EXPECT_TRUE(expr->execute(Array{1}) == Variant());
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"error_set\" is true. Returning: Variant()");
    EXPECT_EQ(capture.reports[0].message, "There was previously a parse error: Expected expression..");
    EXPECT_TRUE(expr->has_execute_failed());

    // A successful parse clears the error text.
    EXPECT_EQ(expr->parse("1"), OK);
    EXPECT_EQ(text_of(expr->get_error_text()), "");

    // Never parsed: nothing to run.
    capture.reports.clear();
    Ref<Expression> fresh;
    fresh.instantiate();
    // An Expression never parsed also refuses to run, raising one report.
    EXPECT_TRUE(fresh->execute() == Variant());
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST_F(ExpressionTest, CallsBackIntoItselfAreRefused) {
    ErrorCapture capture;
    // Re-parsing would free the tree being walked; executing again would
    // recurse without end.
    EXPECT_EQ(expr->parse("[parse('1'), 2]"), OK);
    // The base is the Expression itself. The inner parse returns ERR_BUSY as a value, and the rest
    // of the array is still evaluated.
    const Array result = expr->execute(Array(), expr.ptr(), false);
    EXPECT_EQ(int64_t(result[0]), int64_t(ERR_BUSY));
    EXPECT_EQ(int64_t(result[1]), 2);
    EXPECT_EQ(expr->parse("execute([], self)"), OK);
    // The nested execute returns Nil without marking the outer run failed; each refused call
    // leaves one report, two in all.
    EXPECT_EQ(expr->execute(Array(), expr.ptr(), false).get_type(), Variant::NIL);
    EXPECT_FALSE(expr->has_execute_failed());
    EXPECT_EQ(capture.reports.size(), 2u);
}

TEST_F(ExpressionTest, ScriptInterface) {
    // The Expression is created by class name and driven only through its bound methods, with
    // input names passed as a PackedStringArray.
    Object *object = ClassDB::instantiate("Expression");
    ASSERT_NE(object, nullptr);
    Ref<Expression> scripted(Object::cast_to<Expression>(object));
    ASSERT_TRUE(scripted.is_valid());

    PackedStringArray names;
    names.push_back("a");
    EXPECT_EQ(int64_t(scripted->call("parse", "a * 10", names)), int64_t(OK));
    EXPECT_TRUE(scripted->call("execute", Array{4}) == Variant(40));
    EXPECT_FALSE(bool(scripted->call("has_execute_failed")));
    // "(" fails with "Expected expression." because nothing follows the opening parenthesis.
    EXPECT_EQ(int64_t(scripted->call("parse", "(")), int64_t(ERR_INVALID_PARAMETER));
    EXPECT_EQ(String(scripted->call("get_error_text")), "Expected expression.");
}

} // namespace
