/*
 * Covers the parser's tree nodes and the DataType helpers: fixed node kind numbers, node defaults
 * and source extents, member groups, and clearing and reusing a parser. It also covers builtin
 * type lookup, and how DataType renders as text and as a PropertyInfo and answers reference and
 * container queries. Most tests parse a snippet with the shared helpers and inspect the nodes; a
 * few build nodes or DataType values by hand. ErrorCapture is used wherever a call is expected to
 * raise an engine error report, so the number of reports is part of the check. The last test
 * clears the parser's shared state and parses from several threads at once.
 */
#include "tests/core/error/error_capture.h"
#include "tests/modules/zyscript/zyscript_parser_test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zyscript_test;

namespace {

TEST(ZYScriptParserTree, NodeKindsAreFixed) {
    // Pins the numeric values of several node kinds and one kind name, so any reordering of the
    // kind enumeration makes this test fail.
    EXPECT_EQ(P::Node::ANNOTATION, 1);
    EXPECT_EQ(P::Node::CLASS, 11);
    EXPECT_EQ(P::Node::IDENTIFIER, 19);
    EXPECT_EQ(P::Node::SUITE, 33);
    EXPECT_EQ(P::Node::WHILE, 39);
    EXPECT_STREQ(P::Node::get_kind_name(P::Node::MATCH_BRANCH), "MATCH_BRANCH");
    // Each node class exposes a KIND constant equal to its entry in the enumeration.
    EXPECT_EQ(P::IdentifierNode::KIND, P::Node::IDENTIFIER);
}

TEST(ZYScriptParserTree, ParsedNodesCarryTheirKindsExtentsAndExpressionFlag) {
    Parsed parsed = parse("func f(a):\n\tvar l = func(): return a\n\treturn a + 1\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    const P::FunctionNode *function = parsed.member("f").function;
    EXPECT_EQ(function->type, P::Node::FUNCTION);
    // Declarations, suites and parameters report false from is_expression, while the lambda
    // initializer and the variable's identifier below report true.
    EXPECT_FALSE(function->is_expression());
    EXPECT_FALSE(function->body->is_expression());
    EXPECT_FALSE(function->parameters[0]->is_expression());

    const P::VariableNode *holder = static_cast<const P::VariableNode *>(function->body->statements[0]);
    EXPECT_TRUE(holder->initializer->is_expression());
    EXPECT_EQ(holder->initializer->type, P::Node::LAMBDA);
    EXPECT_TRUE(holder->identifier->is_expression());

    // "a + 1" on line 3: starts at the tab's end, ends after the 1.
    const P::ReturnNode *ret = static_cast<const P::ReturnNode *>(function->body->statements[1]);
    EXPECT_EQ(ret->return_value->start_line, 3);
    // Column 12 follows from the tab reaching column 5 and "return " taking seven more. a + 1 is
    // five characters, so end_column 17 is one past the 1.
    EXPECT_EQ(ret->return_value->start_column, 12);
    EXPECT_EQ(ret->return_value->end_column, 17);
    EXPECT_EQ(function->start_line, 1);
    EXPECT_EQ(function->end_line, 3);
    EXPECT_EQ(parsed.tree()->start_line, 1);
}

TEST(ZYScriptParserTree, FreshNodesHoldTheirDefaults) {
    P::ClassNode node;
    EXPECT_TRUE(node.members.is_empty());
    EXPECT_TRUE(node.members_indices.is_empty());
    EXPECT_EQ(node.outer, nullptr);
    EXPECT_FALSE(node.extends_used || node.onready_used || node.is_abstract || node.has_static_data);
    EXPECT_TRUE(node.fqcn.is_empty());

    P::VariableNode variable;
    EXPECT_EQ(variable.export_info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
    P::AnnotationNode annotation;
    EXPECT_EQ(annotation.export_info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
    P::BinaryOpNode op;
    EXPECT_EQ(op.variant_op, Variant::OP_MAX);
    P::DictionaryNode dictionary;
    EXPECT_EQ(dictionary.style, P::DictionaryNode::KEY_COLON);
    P::ClassNode::Member member;
    EXPECT_EQ(member.get_type_name(), "???");
    EXPECT_EQ(member.enum_value.index, -1);
}

TEST(ZYScriptParserTree, ExportGroupsGetDistinctKeys) {
    P::ClassNode node;
    P::AnnotationNode first;
    P::AnnotationNode second;
    // Groups carry no name of their own, so each is stored under a generated key, numbered 0 and 1
    // in the order added. Both stay members, typed GROUP and pointing at their annotation.
    node.add_member_group(&first);
    node.add_member_group(&second);
    ASSERT_EQ(node.members.size(), 2);
    EXPECT_TRUE(node.has_member("@group_0_"));
    EXPECT_TRUE(node.has_member("@group_1_"));
    EXPECT_EQ(node.members[1].type, P::ClassNode::Member::GROUP);
    EXPECT_EQ(node.members[1].annotation, &second);
}

TEST(ZYScriptParserTree, ClearingFreesEveryNodeAndResetsTheParser) {
    // A file with errors leaves orphan nodes; clearing frees them with the rest (checked under the
    // address sanitizer) and the parser can parse again.
    ZYScriptParser parser;
    // The source is broken in several places, so parse returns ERR_PARSE_ERROR and leaves errors
    // behind.
    EXPECT_EQ(parser.parse("func f(:\n\tvar = = (\nclass", "res://a.zy", false), ERR_PARSE_ERROR);
    EXPECT_FALSE(parser.get_errors().is_empty());
    // clear drops the tree and the error list together, and the same object then parses a new
    // source with OK.
    parser.clear();
    EXPECT_EQ(parser.get_tree(), nullptr);
    EXPECT_TRUE(parser.get_errors().is_empty());
    EXPECT_EQ(parser.parse("var x\n", "res://a.zy", false), OK);
    EXPECT_TRUE(parser.get_tree()->has_member("x"));
}

TEST(ZYScriptParserTree, BuiltinTypeNames) {
    // Only Variant builtin names map to a type. Nil, and class names such as Object and Node,
    // return VARIANT_MAX.
    EXPECT_EQ(ZYScriptParser::get_builtin_type("int"), Variant::INT);
    EXPECT_EQ(ZYScriptParser::get_builtin_type("PackedVector4Array"), Variant::PACKED_VECTOR4_ARRAY);
    EXPECT_EQ(ZYScriptParser::get_builtin_type("Object"), Variant::VARIANT_MAX);
    EXPECT_EQ(ZYScriptParser::get_builtin_type("Nil"), Variant::VARIANT_MAX);
    EXPECT_EQ(ZYScriptParser::get_builtin_type("Node"), Variant::VARIANT_MAX);
}

TEST(ZYScriptParserTree, DependedParsersAreUnknownWithoutTheScriptCache) {
    // A parser that has parsed nothing has no dependency for another path and an empty dependency
    // list.
    ZYScriptParser parser;
    EXPECT_TRUE(parser.get_depended_parser_for("res://other.zy").is_null());
    EXPECT_TRUE(parser.get_depended_parsers().is_empty());
}

TEST(ZYScriptDataType, Text) {
    DataType enum_type = of_kind(DataType::ENUM);
    enum_type.native_type = "res://a/b.zy::Inner.Mode";
    DataType meta_native = native("Node");
    meta_native.is_meta_type = true;

    struct Case {
        DataType type;
        const char *text;
    };
    // A dictionary given only a key type prints Variant for the value. A meta native type prints
    // as ZYScriptNativeClass. Both RESOLVING and a default DataType print <unresolved type>.
    const Case cases[] = {
        {builtin(Variant::NIL), "null"},
        {builtin(Variant::INT), "int"},
        {builtin(Variant::ARRAY), "Array"},
        {container(Variant::ARRAY, {builtin(Variant::INT)}), "Array[int]"},
        {container(Variant::DICTIONARY, {builtin(Variant::STRING)}), "Dictionary[String, Variant]"},
        {container(Variant::DICTIONARY, {builtin(Variant::STRING), native("Node")}), "Dictionary[String, Node]"},
        {builtin(Variant::DICTIONARY), "Dictionary"},
        {native("Node2D"), "Node2D"},
        {meta_native, "ZYScriptNativeClass"},
        {enum_type, "b.zy::Inner.Mode"},
        {of_kind(DataType::VARIANT), "Variant"},
        {of_kind(DataType::RESOLVING), "<unresolved type>"},
        {DataType(), "<unresolved type>"},
    };
    // None of these valid kinds may raise an engine error; the capture is checked once after the
    // loop.
    ErrorCapture capture;
    for (const Case &c : cases) {
        EXPECT_EQ(zyscript_utf8(c.type.to_string()), c.text);
    }
    EXPECT_TRUE(capture.reports.empty());

    DataType broken;
    // A kind outside the enumeration falls back to the unresolved text and raises exactly one
    // report.
    broken.kind = DataType::Kind(42);
    EXPECT_EQ(zyscript_utf8(broken.to_string()), "<unresolved type>");
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST(ZYScriptDataType, ClassTypesUseTheirNameOrQualifiedName) {
    // The tree is the outer class, named by class_name. The inner class takes its own declared
    // name. A class with no name prints its script path, as the unnamed case below shows.
    Parsed parsed = parse("class_name Outer\nclass Inner:\n\tpass\n");
    DataType outer = of_kind(DataType::CLASS);
    outer.class_type = const_cast<P::ClassNode *>(parsed.tree());
    outer.native_type = "Node";
    DataType inner = outer;
    inner.class_type = parsed.member("Inner").m_class;
    EXPECT_EQ(zyscript_utf8(outer.to_string()), "Outer");
    EXPECT_EQ(zyscript_utf8(inner.to_string()), "Inner");

    EXPECT_EQ(zyscript_utf8(outer.to_property_info("p").class_name), "Outer");
    // A nested class has no global name: the property names its native base.
    EXPECT_EQ(zyscript_utf8(inner.to_property_info("p").class_name), "Node");
    DataType meta = outer;
    meta.is_meta_type = true;
    // The meta type of a script class is described as class ZYScript itself.
    EXPECT_EQ(zyscript_utf8(meta.to_property_info("p").class_name), "ZYScript");

    Parsed unnamed = parse("var x\n", "res://u.zy");
    DataType anonymous = of_kind(DataType::CLASS);
    anonymous.class_type = const_cast<P::ClassNode *>(unnamed.tree());
    EXPECT_EQ(zyscript_utf8(anonymous.to_string()), "res://u.zy");
}

TEST(ZYScriptDataType, PropertyDescriptions) {
    DataType enum_type = of_kind(DataType::ENUM);
    enum_type.native_type = "Outer::Inner.Mode";

    struct Case {
        DataType type;
        Variant::Type property_type;
        const char *class_name;
        PropertyHint hint;
        const char *hint_string;
        uint32_t usage;
    };
    // An INFERRED int gives NIL with PROPERTY_USAGE_NIL_IS_VARIANT rather than INT. An enum turns
    // :: into a dot in class_name and sets PROPERTY_USAGE_CLASS_IS_ENUM. Container hints join
    // element type names with a semicolon and fill a missing dictionary value type with Variant.
    // The hint is dropped when all element types are Variant or when the value type is unresolved.
    const Case cases[] = {
        {builtin(Variant::INT, DataType::INFERRED), Variant::NIL, "", PROPERTY_HINT_NONE, "",
         PROPERTY_USAGE_NIL_IS_VARIANT},
        {native("Node"), Variant::OBJECT, "Node", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE},
        {of_kind(DataType::VARIANT), Variant::NIL, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NIL_IS_VARIANT},
        {builtin(Variant::FLOAT), Variant::FLOAT, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE},
        {enum_type, Variant::INT, "Outer.Inner.Mode", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM},
        {container(Variant::ARRAY, {builtin(Variant::INT)}), Variant::ARRAY, "", PROPERTY_HINT_ARRAY_TYPE, "int",
         PROPERTY_USAGE_NONE},
        {container(Variant::ARRAY, {of_kind(DataType::VARIANT)}), Variant::ARRAY, "", PROPERTY_HINT_NONE, "",
         PROPERTY_USAGE_NONE},
        {container(Variant::DICTIONARY, {builtin(Variant::STRING), native("Node")}), Variant::DICTIONARY, "",
         PROPERTY_HINT_DICTIONARY_TYPE, "String;Node", PROPERTY_USAGE_NONE},
        {container(Variant::DICTIONARY, {builtin(Variant::INT), of_kind(DataType::VARIANT)}), Variant::DICTIONARY, "",
         PROPERTY_HINT_DICTIONARY_TYPE, "int;Variant", PROPERTY_USAGE_NONE},
        {container(Variant::DICTIONARY, {builtin(Variant::INT)}), Variant::DICTIONARY, "",
         PROPERTY_HINT_DICTIONARY_TYPE, "int;Variant", PROPERTY_USAGE_NONE},
        {container(Variant::DICTIONARY, {of_kind(DataType::VARIANT), of_kind(DataType::VARIANT)}), Variant::DICTIONARY,
         "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE},
        {container(Variant::DICTIONARY, {builtin(Variant::INT), DataType()}), Variant::DICTIONARY, "",
         PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE},
    };
    // The row index is printed with each failure because a DataType row has no readable source
    // text.
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case &c = cases[i];
        PropertyInfo info = c.type.to_property_info("value");
        EXPECT_EQ(zyscript_utf8(info.name), "value") << i;
        EXPECT_EQ(info.type, c.property_type) << i;
        EXPECT_EQ(zyscript_utf8(info.class_name), c.class_name) << i;
        EXPECT_EQ(info.hint, c.hint) << i;
        EXPECT_EQ(zyscript_utf8(info.hint_string), c.hint_string) << i;
        EXPECT_EQ(info.usage, c.usage) << i;
    }
}

TEST(ZYScriptDataType, References) {
    DataType meta = native("Node");
    meta.is_meta_type = true;
    // A NATIVE kind whose builtin_type is OBJECT accepts a named native class but not a meta type,
    // and a named native class cannot hold it. Between named native classes, Object can hold
    // RefCounted but not the reverse.
    DataType any_object = of_kind(DataType::NATIVE);
    any_object.builtin_type = Variant::OBJECT;

    EXPECT_TRUE(builtin(Variant::INT).can_reference(builtin(Variant::INT)));
    EXPECT_FALSE(builtin(Variant::INT).can_reference(builtin(Variant::FLOAT)));
    EXPECT_TRUE(any_object.can_reference(native("Node2D")));
    EXPECT_FALSE(any_object.can_reference(meta));
    EXPECT_FALSE(native("Object").can_reference(any_object));
    EXPECT_TRUE(native("Object").can_reference(native("RefCounted")));
    EXPECT_FALSE(native("RefCounted").can_reference(native("Object")));
}

TEST(ZYScriptDataType, ContainerElements) {
    // Packed arrays count as typed containers and map to their element's builtin type, while
    // untyped Array and Dictionary answer NIL.
    EXPECT_TRUE(builtin(Variant::PACKED_INT64_ARRAY).is_typed_container_type());
    EXPECT_FALSE(builtin(Variant::ARRAY).is_typed_container_type());
    EXPECT_EQ(builtin(Variant::PACKED_INT64_ARRAY).get_typed_container_type().builtin_type, Variant::INT);
    EXPECT_EQ(builtin(Variant::PACKED_FLOAT32_ARRAY).get_typed_container_type().builtin_type, Variant::FLOAT);
    EXPECT_EQ(builtin(Variant::PACKED_VECTOR4_ARRAY).get_typed_container_type().builtin_type, Variant::VECTOR4);
    EXPECT_EQ(builtin(Variant::ARRAY).get_typed_container_type().builtin_type, Variant::NIL);
    EXPECT_EQ(builtin(Variant::DICTIONARY).get_typed_container_type().builtin_type, Variant::NIL);

    DataType array = container(Variant::ARRAY, {builtin(Variant::INT)});
    EXPECT_EQ(array.get_container_element_type(0).builtin_type, Variant::INT);
    ErrorCapture capture;
    // Index 1 is past the single element type, so the call returns an UNRESOLVED type and raises
    // one report.
    EXPECT_EQ(array.get_container_element_type(1).kind, DataType::UNRESOLVED);
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST(ZYScriptDataType, LocalsReportTheirDeclarationsTypes) {
    Parsed parsed = parse("func f(p):\n\tvar v\n\tfor i in p:\n\t\tpass\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    P::SuiteNode *body = const_cast<P::SuiteNode *>(parsed.body());
    P::VariableNode *v = static_cast<P::VariableNode *>(body->statements[0]);
    // The lookup reads the type back from the declaring node, so setting the VariableNode's
    // datatype shows through get_local. The untyped parameter and an unknown name both give
    // UNRESOLVED.
    v->set_datatype(builtin(Variant::STRING));
    EXPECT_EQ(body->get_local("v").get_datatype().builtin_type, Variant::STRING);
    EXPECT_EQ(body->get_local("p").get_datatype().kind, DataType::UNRESOLVED);
    EXPECT_EQ(body->get_local("none").get_datatype().kind, DataType::UNRESOLVED);
}

} // namespace

namespace {

TEST(ZYScriptParserTree, FirstParsersOnSeveralThreadsFillTheSharedTablesOnce) {
    // cleanup empties the parser's shared tables first, so the eight threads below race to fill
    // them on first use.
    ZYScriptParser::cleanup();
    constexpr int THREADS = 8;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int i = 0; i < THREADS; i++) {
        // failures is atomic and captured by reference because every thread may increment it at
        // once. Each thread parses annotations and looks up a builtin type, and a wrong result
        // from either counts as a failure.
        threads.emplace_back([&failures]() {
            ZYScriptParser parser;
            if (parser.parse("@tool\n@warning_ignore(\"a\")\nvar x: int\n", "res://t.zy", false) != OK ||
                ZYScriptParser::get_builtin_type("Vector2") != Variant::VECTOR2) {
                failures++;
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
    // After all threads have joined, two more parsers must list the same number of annotations,
    // with @tool first.
    ZYScriptParser parser;
    List<MethodInfo> annotations;
    parser.get_annotation_list(&annotations);
    List<MethodInfo> again;
    ZYScriptParser().get_annotation_list(&again);
    EXPECT_EQ(annotations.size(), again.size());
    EXPECT_EQ(zyscript_utf8(annotations.front()->get().name), "@tool");
}

} // namespace
