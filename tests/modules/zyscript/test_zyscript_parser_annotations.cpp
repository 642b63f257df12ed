#include "tests/modules/zyscript/zyscript_parser_test_utils.h"

#include <gtest/gtest.h>

using namespace zyscript_test;

namespace {

std::vector<std::string> annotation_names(const List<P::AnnotationNode *> &p_annotations) {
    std::vector<std::string> names;
    for (const P::AnnotationNode *annotation : p_annotations) {
        names.push_back(zyscript_utf8(annotation->name));
    }
    return names;
}

TEST(ZYScriptParserAnnotations, ErrorTable) {
    struct Case {
        const char *source;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"func f():\n\t@export\n\tvar x\n", {"2:5: Annotation \"@export\" is not allowed in this level."}},
        {"var a\n@tool\nvar b\n",
         {"2:1: Annotation \"@tool\" must be at the top of the script, before \"extends\" and \"class_name\"."}},
        {"@unknown(1, 2)\nvar x\n", {"1:1: Unrecognized annotation: \"@unknown\"."}},
        {"@deprecated\nvar x\n",
         {"1:1: \"@deprecated\" annotation does not exist. Use \"## @deprecated: Reason here.\" instead."}},
        {"@experimental\nvar x\n",
         {"1:1: \"@experimental\" annotation does not exist. Use \"## @experimental: Reason here.\" instead."}},
        {"@onready(1)\nvar x\n", {"1:12: Annotation \"@onready\" requires at most 0 arguments, but 1 were given."}},
        {"@export_range(1)\nvar x\n",
         {"1:17: Annotation \"@export_range\" requires at least 2 arguments, but 1 were given."}},
        {"@icon(NAME)\nextends Node\n", {"1:7: Argument 1 of annotation \"@icon\" must be a string literal."}},
        {"@export_group(\"g\") var x\n", {"1:18: Expected newline after a standalone annotation."}},
        {"@export\n", {"1:1: Annotation \"@export\" does not precede a valid target, so it will have no effect."}},
        {"@export_range(,)\nvar x\n", {"1:14: Expected expression as the annotation argument."}},
        {"func f():\n\t@warning_ignore_start(\"a\") pass\n", {"2:30: Expected newline after a standalone annotation."}},
        {"func f():\n\t@onready\n\tpass\n", {"2:5: Annotation \"@onready\" is not allowed in this level."}},
        {"@export\n@rpc\nvar x\n",
         {"3:1: Annotation \"@rpc\" cannot be applied to a variable.",
          "1:1: Annotation \"@export\" does not precede a valid target, so it will have no effect.",
          "2:1: Annotation \"@rpc\" does not precede a valid target, so it will have no effect."}},
        {"@rpc\n@export\nvar x\n",
         {"3:1: Annotation \"@rpc\" cannot be applied to a variable.",
          "1:1: Annotation \"@rpc\" does not precede a valid target, so it will have no effect."}},
        {"func f():\n\t@warning_ignore(\"x\")\n\t@rpc\n\tpass\n",
         {"3:5: Annotation \"@rpc\" is not allowed in this level."}},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse(c.source);
        EXPECT_EQ(parsed.errors(), c.errors) << c.source;
    }
    EXPECT_TRUE(parse("@tutorial\nvar x\n")
                    .first_error()
                    .find("1:1: \"@tutorial\" annotation does not exist. Use "
                          "\"## @tutorial(Title): ") == 0);
}

TEST(ZYScriptParserAnnotations, VarargAndDefaultsWidenTheArgumentCount) {
    for (const char *source : {"@export_range(0, 1)\nvar x\n", "@export_range(0, 1, 0.5, \"a\", \"b\", \"c\")\nvar x\n",
                               "@warning_ignore(\"a\", \"b\", \"c\",)\nvar x\n", "@rpc\nfunc f():\n\tpass\n"}) {
        EXPECT_EQ(parse(source).errors(), std::vector<std::string>()) << source;
    }
}

TEST(ZYScriptParserAnnotations, PendingAnnotationsAttachToTheirTarget) {
    Parsed parsed = parse("@tool\n@export\nvar a\n@onready @export\nvar b\n@rpc\nfunc f():\n\t@warning_ignore(\"x\")\n"
                          "\t@warning_ignore(\"y\")\n\tpass\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    EXPECT_TRUE(parsed.parser->is_tool());
    EXPECT_EQ(annotation_names(parsed.member("a").variable->annotations), std::vector<std::string>{"@export"});
    EXPECT_EQ(annotation_names(parsed.member("b").variable->annotations),
              (std::vector<std::string>{"@onready", "@export"}));
    EXPECT_EQ(annotation_names(parsed.member("f").function->annotations), std::vector<std::string>{"@rpc"});
    EXPECT_EQ(annotation_names(parsed.body()->statements[0]->annotations),
              (std::vector<std::string>{"@warning_ignore", "@warning_ignore"}));
    // Only the script-level ones act while parsing.
    EXPECT_FALSE(parsed.member("a").variable->annotations.front()->get()->is_applied);
}

TEST(ZYScriptParserAnnotations, ScriptAnnotationsAndAbstract) {
    Parsed parsed = parse("@icon(\"res://icon.svg\")\n@abstract\nclass_name A\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    EXPECT_EQ(zyscript_utf8(parsed.tree()->icon_path), "res://icon.svg");
    EXPECT_TRUE(parsed.tree()->is_abstract);
    EXPECT_EQ(annotation_names(parsed.tree()->annotations), std::vector<std::string>{"@abstract"});

    // Directly before a function at the top, "@abstract" waits for that function.
    Parsed function = parse("@abstract\nfunc f()\n");
    ASSERT_EQ(function.errors(), std::vector<std::string>());
    EXPECT_FALSE(function.tree()->is_abstract);
    EXPECT_EQ(annotation_names(function.member("f").function->annotations), std::vector<std::string>{"@abstract"});
}

TEST(ZYScriptParserAnnotations, StandaloneGroupsBecomeMembers) {
    Parsed parsed = parse("@export_group(\"First\")\n@export_group(\"Second\")\nvar x\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    ASSERT_EQ(parsed.tree()->members.size(), 3);
    EXPECT_EQ(parsed.tree()->members[0].type, P::ClassNode::Member::GROUP);
    EXPECT_EQ(parsed.tree()->members[1].type, P::ClassNode::Member::GROUP);

    // A group ends the header: a later "extends" is a stray token of the body.
    Parsed header = parse("@export_group(\"g\")\nextends Node\n");
    EXPECT_EQ(header.first_error(), "2:1: Unexpected \"extends\" in class body.");

    // The group is still made when the line goes on.
    Parsed inline_group = parse("@export_group(\"g\") var x\n");
    EXPECT_EQ(inline_group.tree()->members[0].type, P::ClassNode::Member::GROUP);
}

TEST(ZYScriptParserAnnotations, PendingAnnotationsCrossInnerClassEnds) {
    Parsed parsed = parse("class A:\n\tvar x\n\t@export\nvar y\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    EXPECT_EQ(annotation_names(parsed.member("y").variable->annotations), std::vector<std::string>{"@export"});
}

TEST(ZYScriptParserAnnotations, ApplyRunsTheHandlerOnce) {
    Parsed parsed = parse("@tool\nextends Node\n");
    ASSERT_TRUE(parsed.parser->is_tool());
    P::AnnotationNode annotation;
    annotation.name = "@tool";
    ZYScriptParser fresh;
    EXPECT_TRUE(annotation.apply(&fresh, nullptr, nullptr));
    EXPECT_TRUE(fresh.is_tool());
    EXPECT_TRUE(annotation.is_applied);
    EXPECT_TRUE(annotation.apply(&fresh, nullptr, nullptr));
}

} // namespace
