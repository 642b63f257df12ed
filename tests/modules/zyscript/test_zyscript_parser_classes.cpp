/*
 * Exercises how the text parser builds the class tree: headers with extends, class_name and doc
 * strings, inner classes and their qualified names, class lookup, variables with properties, and
 * signals, enums and functions. Most tests are tables pairing a source either with its expected
 * printout or with expected "line:column: message" errors from the parse helper. Each source is
 * streamed into the failure message. Extra checks after each table read tree fields directly, such
 * as fqcn, start_line, has_static_data, enum value indices and the locals of a setter body.
 */
#include "tests/modules/zyscript/zyscript_parser_test_utils.h"

#include <gtest/gtest.h>

using namespace zyscript_test;

namespace {

// Empty, blank and comment-only sources still give OK and a root class with no members. With no
// class_name, fqcn falls back to the helper's default path.
TEST(ZYScriptParserClasses, EmptyAndCommentOnlySources) {
    for (const char *source : {"", "\n\n", "# only a comment\n\n# and another\n"}) {
        Parsed parsed = parse(source);
        EXPECT_EQ(parsed.result, OK) << source;
        ASSERT_NE(parsed.tree(), nullptr);
        EXPECT_TRUE(parsed.tree()->members.is_empty());
        EXPECT_EQ(zyscript_utf8(parsed.tree()->fqcn), "res://test.zy");
    }
}

TEST(ZYScriptParserClasses, Headers) {
    struct Case {
        const char *source;
        const char *tree;
    };
    // The order of extends and class_name does not matter. String paths, a path followed by an
    // inner class, and dotted names all print in their source form. Doc strings before and after
    // extends are accepted and leave no node in the printout.
    const Case cases[] = {
        {"extends Node\n", "(class (extends Node))"},
        {"class_name Player extends Node2D\n", "(class Player (extends Node2D))"},
        {"extends Node\nclass_name Player\n", "(class Player (extends Node))"},
        {"extends \"res://base.zy\"\n", "(class (extends \"res://base.zy\"))"},
        {"extends \"res://base.zy\".Inner\n", "(class (extends \"res://base.zy\".Inner))"},
        {"extends A.B.C\n", "(class (extends A.B.C))"},
        {"\"A doc string.\"\nextends Node\n\"Another.\"\nvar x\n", "(class (extends Node) (var x))"},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse(c.source);
        EXPECT_EQ(parsed.errors(), std::vector<std::string>()) << c.source;
        EXPECT_EQ(ZYScriptTreePrinter::print(parsed.tree()), c.tree) << c.source;
    }

    // The leading blank line pushes the header to the second line, and start_line follows it to 2.
    // A single-name superclass gives one extends entry.
    Parsed named = parse("\nextends Node\nclass_name Player\n");
    EXPECT_EQ(named.tree()->start_line, 2);
    EXPECT_EQ(zyscript_utf8(named.tree()->fqcn), "Player");
    EXPECT_EQ(named.tree()->extends.size(), 1);
}

TEST(ZYScriptParserClasses, HeaderErrors) {
    struct Case {
        const char *source;
        std::vector<std::string> errors;
    };
    // Columns count from 1. For example, "extends 5" reports column 9: "extends" plus a space
    // takes 8 characters, so the literal 5 sits at column 9. A second extends or class_name is
    // reported at the start of the repeated line.
    const Case cases[] = {
        {"class_name A extends B\nextends C\n", {"2:1: \"extends\" can only be used once."}},
        {"class_name A\nclass_name B\n", {"2:1: \"class_name\" can only be used once."}},
        {"extends 5\n", {"1:9: Only strings or identifiers can be used after \"extends\", found \"int\" instead."}},
        {"class_name\n", {"1:1: Expected identifier for the global class name after \"class_name\"."}},
        {"extends A.\n", {"1:10: Expected superclass name after \".\"."}},
        {"var x\nextends Node\n", {"2:1: Unexpected \"extends\" in class body."}},
        {"x = 1\nvar y\n", {"1:1: Unexpected identifier \"x\" in class body."}},
        {"export var x\n",
         {"1:1: The \"export\" keyword was removed in Zyrel 4. Use an export annotation "
          "(\"@export\", \"@export_range\", etc.) instead."}},
        {"onready var x\n",
         {"1:1: The \"onready\" keyword was removed in Zyrel 4. Use the \"@onready\" annotation "
          "instead."}},
        {"static signal s\n", {"1:1: Expected \"func\" or \"var\" after \"static\"."}},
        {"\"doc\" var x\n", {"1:1: Expected newline after comment string."}},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse(c.source);
        EXPECT_EQ(parsed.errors(), c.errors) << c.source;
    }

    // Even after the error, the literal's text is kept as extends_path.
    Parsed literal = parse("extends 5\n");
    EXPECT_EQ(zyscript_utf8(literal.tree()->extends_path), "5");

    // The signal after the stray "static" is still read.
    Parsed after_static = parse("static signal s\n");
    EXPECT_EQ(after_static.member("s").type, P::ClassNode::Member::SIGNAL);
}

TEST(ZYScriptParserClasses, HeaderOnlyParseStopsBeforeTheBody) {
    Parsed parsed;
    // With the last argument false, the parse returns OK despite the broken second line and reads
    // no members. Only class_name and extends are taken in.
    parsed.result = parsed.parser->parse("class_name A extends B\nx = = 1\nvar x\n", "res://a.zy", false, false);
    EXPECT_EQ(parsed.result, OK);
    EXPECT_EQ(zyscript_utf8(parsed.tree()->identifier->name), "A");
    EXPECT_TRUE(parsed.tree()->members.is_empty());
}

TEST(ZYScriptParserClasses, InnerClasses) {
    // Inner classes nest. A class may also put pass on its own header line, and a class whose body
    // is only pass prints with no members.
    Parsed parsed = parse("class_name Outer\nclass Inner extends Base:\n\tvar a\n\tclass Deep:\n\t\tpass\n"
                          "class Line: pass\nfunc f():\n\tpass\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    EXPECT_EQ(ZYScriptTreePrinter::print(parsed.tree()),
              "(class Outer (class Inner (extends Base) (var a) (class Deep)) (class Line) (func f () (block pass)))");

    const P::ClassNode *inner = parsed.member("Inner").m_class;
    const P::ClassNode *deep = inner->get_member("Deep").m_class;
    // outer links an inner class back to its enclosing class. fqcn joins names with "::", starting
    // from the class_name.
    EXPECT_EQ(inner->outer, parsed.tree());
    EXPECT_EQ(zyscript_utf8(inner->fqcn), "Outer::Inner");
    EXPECT_EQ(zyscript_utf8(deep->fqcn), "Outer::Inner::Deep");

    Parsed unnamed = parse("class Inner:\n\tpass\n", "res://dir/../a.zyc");
    EXPECT_EQ(zyscript_utf8(unnamed.member("Inner").m_class->fqcn), "res://a.zy::Inner");
}

TEST(ZYScriptParserClasses, InnerClassErrors) {
    // The missing indent is reported at column 9, just past the colon of "class A:". Parsing still
    // goes on, so both A and the unindented x end up as members of the root class.
    Parsed missing_indent = parse("class A:\nvar x\n");
    EXPECT_EQ(missing_indent.first_error(), "1:9: Expected indented block after class declaration.");
    EXPECT_TRUE(missing_indent.tree()->has_member("A"));
    EXPECT_TRUE(missing_indent.tree()->has_member("x"));

    // A second extends inside an inner class is its own error. The single leading tab advances the
    // column to 5, where extends begins.
    Parsed twice = parse("class A extends B:\n\textends C\n\tvar x\n");
    EXPECT_EQ(twice.first_error(), "2:5: Cannot use \"extends\" more than once in the same class.");
}

TEST(ZYScriptParserClasses, FindAndHasClass) {
    Parsed parsed = parse("class_name Outer\nclass Inner:\n\tclass Deep:\n\t\tpass\nconst K = 1\nfunc f():\n\tpass\n",
                          "res://dir/outer.zy");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    const P::ClassNode *inner = parsed.member("Inner").m_class;
    const P::ClassNode *deep = inner->get_member("Deep").m_class;
    ZYScriptParser &parser = *parsed.parser;

    // An empty name and the class_name both resolve to the root class.
    EXPECT_EQ(parser.find_class(""), parsed.tree());
    EXPECT_EQ(parser.find_class("Outer"), parsed.tree());
    EXPECT_EQ(parser.find_class("Outer::Inner"), inner);
    // An inner class is found by its full name with either the class_name or the script path as
    // prefix, or by a name relative to the root.
    EXPECT_EQ(parser.find_class("res://dir/outer.zy::Inner"), inner);
    EXPECT_EQ(parser.find_class("Inner"), inner);
    EXPECT_EQ(parser.find_class("Inner::Deep"), deep);
    // Names of constants and functions, a chain with a missing middle link, and unknown names all
    // give nullptr.
    EXPECT_EQ(parser.find_class("Outer::K"), nullptr);
    EXPECT_EQ(parser.find_class("Outer::f"), nullptr);
    EXPECT_EQ(parser.find_class("Outer::Missing::Deep"), nullptr);
    EXPECT_EQ(parser.find_class("Other"), nullptr);

    // has_class matches by identity. A class from another parse with the same fqcn does not belong
    // to this parser.
    EXPECT_TRUE(parser.has_class(parsed.tree()));
    EXPECT_TRUE(parser.has_class(deep));
    Parsed other = parse("class_name Outer\nclass Inner:\n\tpass\n");
    EXPECT_FALSE(parser.has_class(other.member("Inner").m_class));
}

TEST(ZYScriptParserClasses, VariablesAndProperties) {
    struct Case {
        const char *source;
        const char *tree;
    };
    // ":" prints before a declared type, ":=" for an inferred one and "=" before an initializer.
    // Inline set and get code becomes functions named @<var>_setter and @<var>_getter. The setter
    // prints first even when get is written first, and get() with empty parentheses is accepted.
    const Case cases[] = {
        {"var a\n", "(var a)"},
        {"var a: int\n", "(var a : int)"},
        {"var a := 1\n", "(var a := 1)"},
        {"var a: Dictionary[String, Node] = {}\n", "(var a : Dictionary[String, Node] = (dict:))"},
        {"static var s = 1\n", "(var static s = 1)"},
        {"var a: int = 1: set = set_a, get = get_a\n", "(var a : int = 1 (set set_a) (get get_a))"},
        {"var a:\n\tset = set_a,\n\tget = get_a\n", "(var a (set set_a) (get get_a))"},
        {"var a:\n\tget:\n\t\treturn 1\n\tset(value):\n\t\tpass\n",
         "(var a (set @a_setter (value) (block pass)) (get @a_getter () (block (return 1))))"},
        {"var a: get = g\n", "(var a (get g))"},
        {"var a:\n\tget():\n\t\treturn 1\n", "(var a (get @a_getter () (block (return 1))))"},
        {"const C: int = 1\n", "(const C : int = 1)"},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse(c.source);
        EXPECT_EQ(parsed.errors(), std::vector<std::string>()) << c.source;
        ASSERT_FALSE(parsed.tree()->members.is_empty()) << c.source;
        EXPECT_EQ(ZYScriptTreePrinter::print(parsed.tree()->members[0].node), c.tree) << c.source;
    }

    // The setter code is indented under the var, giving PROPERTY_INLINE. Its parameter is
    // registered as a PARAMETER local of the setter body, and export_info already carries the
    // variable name.
    Parsed property = parse("var health := 1:\n\tset(value):\n\t\thealth = value\n");
    const P::VariableNode *variable = property.member("health").variable;
    EXPECT_EQ(variable->property, P::VariableNode::PROPERTY_INLINE);
    EXPECT_EQ(variable->assignments, 1);
    EXPECT_EQ(zyscript_utf8(variable->export_info.name), "health");
    EXPECT_EQ(zyscript_utf8(variable->setter_parameter->name), "value");
    const P::SuiteNode *setter_body = variable->setter->body;
    EXPECT_EQ(setter_body->get_local("value").type, P::SuiteNode::Local::PARAMETER);

    // One static var is enough to set has_static_data, even when other members are not static.
    Parsed statics = parse("static var s\nvar t\n");
    EXPECT_TRUE(statics.tree()->has_static_data);
    Parsed no_statics = parse("var t\n");
    EXPECT_FALSE(no_statics.tree()->has_static_data);
}

TEST(ZYScriptParserClasses, DeclarationErrors) {
    struct Case {
        const char *source;
        std::vector<std::string> errors;
    };
    // Only the first reported error is compared. Worked column example: in "var a:
    // Array[Array[int]]", "var a: " is 7 characters, the two "Array[" run to column 19 and "int"
    // ends at 22, so column 23 is the inner closing bracket.
    const Case cases[] = {
        {"var a\nvar a\n", {"2:5: Variable \"a\" has the same name as a previously declared variable."}},
        {"var a\nfunc a():\n\tpass\n", {"2:6: Function \"a\" has the same name as a previously declared variable."}},
        {"var a: int = 1: set(v): pass\n", {"1:17: Property with inline code must go to an indented block."}},
        {"var a:\n\tset():\n\t\tpass\n", {"2:8: Expected parameter name after \"(\"."}},
        {"var a: set = s, set = t\n", {"1:17: Properties can only have one setter."}},
        {"var a: Array[Array[int]]\n", {"1:23: Nested typed collections are not supported."}},
        {"var a: Dictionary[int, ]\n", {"1:22: Expected type for collection after \",\"."}},
        {"var a: void\n", {"1:8: \"void\" is only allowed for a function return type."}},
        {"const C\n", {"1:7: Expected initializer after constant name."}},
        {"const C =\n", {"1:9: Expected initializer expression for constant."}},
        {"var\n", {"1:1: Expected variable name after \"var\"."}},
        {"var a:\n\tset = s\n\tget = g\n", {"2:12: Expected end of indented block for property."}},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse(c.source);
        ASSERT_FALSE(parsed.errors().empty()) << c.source;
        EXPECT_EQ(parsed.errors()[0], c.errors[0]) << c.source;
    }

    // After these errors the tree keeps what it can. The nested collection drops to plain Array, a
    // dictionary missing its value type loses its type entirely, and a constant without an
    // initializer is not added at all.
    Parsed nested = parse("var a: Array[Array[int]]\n");
    EXPECT_EQ(ZYScriptTreePrinter::print(nested.member("a").node), "(var a : Array)");
    Parsed missing = parse("var a: Dictionary[int, ]\n");
    EXPECT_EQ(ZYScriptTreePrinter::print(missing.member("a").node), "(var a)");
    Parsed constant = parse("const C\n");
    EXPECT_FALSE(constant.tree()->has_member("C"));
}

TEST(ZYScriptParserClasses, SignalsEnumsAndFunctions) {
    struct Case {
        const char *source;
        const char *tree;
    };
    // Trailing commas are accepted in signal and enum lists, and empty parentheses print like no
    // parentheses. The rest parameter prints after "...". A function with no colon or body still
    // gets an empty block and no error.
    const Case cases[] = {
        {"signal s\n", "(signal s)"},
        {"signal s()\n", "(signal s)"},
        {"signal s(a, b: int,)\n", "(signal s a (b : int))"},
        {"enum E {A, B = 2,}\n", "(enum E A (B 2))"},
        {"enum E {}\n", "(enum E)"},
        {"func f(a, b := 1, ...rest) -> void:\n\tpass\n", "(func f (a (b := 1) ... rest) -> void (block pass))"},
        {"func f(a: int = 1, ...rest):\n\tpass\n", "(func f ((a : int = 1) ... rest) (block pass))"},
        {"static func f() -> Array[int]: return []\n", "(func static f () -> Array[int] (block (return (array))))"},
        {"func f()\n", "(func f () (block))"},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse(c.source);
        EXPECT_EQ(parsed.errors(), std::vector<std::string>()) << c.source;
        ASSERT_FALSE(parsed.tree()->members.is_empty()) << c.source;
        EXPECT_EQ(ZYScriptTreePrinter::print(parsed.tree()->members[0].node), c.tree) << c.source;
    }

    // Values of an unnamed enum become members of the class itself, indexed from 0 in order. So B
    // has index 1, and A, B and x make three members.
    Parsed unnamed = parse("enum {A, B}\nvar x = A\n");
    ASSERT_EQ(unnamed.errors(), std::vector<std::string>());
    EXPECT_EQ(unnamed.member("A").type, P::ClassNode::Member::ENUM_VALUE);
    EXPECT_EQ(unnamed.member("B").enum_value.index, 1);
    EXPECT_EQ(unnamed.member("B").get_type_name(), "enum value");
    EXPECT_EQ(unnamed.tree()->members.size(), 3);
}

TEST(ZYScriptParserClasses, SignalEnumAndFunctionErrors) {
    struct Case {
        const char *source;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"signal s(a = 1)\n", {"1:14: Signal parameters cannot have a default value."}},
        {"signal s(a, a)\n", {"1:13: Parameter with name \"a\" was already declared for this signal."}},
        {"var A\nenum {A}\n", {"2:7: Name \"A\" is already used as a class variable."}},
        {"enum E {A, A, A}\n",
         {"1:12: Name \"A\" was already in this enum (at line 1).",
          "1:15: Name \"A\" was already in this enum (at line 1)."}},
        {"enum E {A =}\n", {"1:11: Expected expression value after \"=\"."}},
        {"func f(a = 1, b):\n\tpass\n", {"1:15: Cannot have mandatory parameters after optional parameters."}},
        {"func f(...r, a):\n\tpass\n", {"1:14: Cannot have parameters after the rest parameter."}},
        {"func f(...r = 1):\n\tpass\n", {"1:15: The rest parameter cannot have a default value."}},
        {"func f(a, a):\n\tpass\n", {"1:11: Parameter with name \"a\" was already declared for this function."}},
        {"func f():\n\tvar l = func(a, a): pass\n",
         {"2:21: Parameter with name \"a\" was already declared for this lambda."}},
        {"func f() ->:\n\tpass\n", {"1:10: Expected return type or \"void\" after \"->\"."}},
        {"func _static_init():\n\tpass\n", {"1:19: Static constructor must be declared static."}},
        {"static func _static_init(a):\n\tpass\n", {"1:27: Static constructor cannot have parameters."}},
        {"@onready\nenum E {A}\n",
         {"2:1: Annotation \"@onready\" cannot be applied to a enum.",
          "1:1: Annotation \"@onready\" does not precede a valid target, so it will have no effect."}},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse(c.source);
        EXPECT_EQ(parsed.errors(), c.errors) << c.source;
    }

    // _static_init counts as static data. In "f(a = 1, b, ...r)" only a is kept after the error
    // about b, yet the rest parameter is still recorded.
    Parsed statics = parse("func _static_init():\n\tpass\n");
    EXPECT_TRUE(statics.tree()->has_static_data);
    Parsed optional = parse("func f(a = 1, b, ...r):\n\tpass\n");
    EXPECT_EQ(optional.member("f").function->parameters.size(), 1);
    EXPECT_NE(optional.member("f").function->rest_parameter, nullptr);
}

} // namespace
