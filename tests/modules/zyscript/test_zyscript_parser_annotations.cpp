/*
 * Checks how the script parser treats annotations. It uses a table of faulty sources with their
 * exact error lists, then clean sources that show where each annotation ends up: on a member, a
 * function, a statement or the script tree. The last three tests skip the source text: they call
 * apply and the annotation registry directly on a fresh ZYScriptParser and hand-built nodes.
 * ErrorCapture collects engine error reports, which some failures raise instead of, or besides,
 * parser errors.
 */
#include "tests/core/error/error_capture.h"
#include "tests/modules/zyscript/zyscript_parser_test_utils.h"

#include <gtest/gtest.h>

using namespace zyscript_test;

namespace {

// Keeps the list's order, so one vector comparison checks both which annotations attached and in
// what order.
std::vector<std::string> annotation_names(const List<P::AnnotationNode *> &p_annotations) {
    std::vector<std::string> names;
    for (const P::AnnotationNode *annotation : p_annotations) {
        names.push_back(zyscript_utf8(annotation->name));
    }
    return names;
}

// Errors read "line:column: message". For "@onready(1)" the 11 characters end at column 11, so the
// argument-count error points at column 12, just past the closing parenthesis.
TEST(ZYScriptParserAnnotations, ErrorTable) {
    struct Case {
        const char *source;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"func f():\n\t@onready\n\tvar x\n", {"2:5: Annotation \"@onready\" is not allowed in this level."}},
        {"var a\n@tool\nvar b\n",
         {"2:1: Annotation \"@tool\" must be at the top of the script, before \"extends\" and \"class_name\"."}},
        {"@unknown(1, 2)\nvar x\n", {"1:1: Unrecognized annotation: \"@unknown\"."}},
        {"@deprecated\nvar x\n",
         {"1:1: \"@deprecated\" annotation does not exist. Use \"## @deprecated: Reason here.\" instead."}},
        {"@experimental\nvar x\n",
         {"1:1: \"@experimental\" annotation does not exist. Use \"## @experimental: Reason here.\" instead."}},
        {"@onready(1)\nvar x\n", {"1:12: Annotation \"@onready\" requires at most 0 arguments, but 1 were given."}},
        {"@warning_ignore()\nvar x\n",
         {"1:18: Annotation \"@warning_ignore\" requires at least 1 arguments, but 0 were given."}},
        {"@icon(NAME)\nextends Node\n", {"1:7: Argument 1 of annotation \"@icon\" must be a string literal."}},
        {"@warning_ignore_start(\"a\", 2)\n",
         {"1:28: Argument 2 of annotation \"@warning_ignore_start\" must be a "
          "string literal."}},
        {"@onready\n", {"1:1: Annotation \"@onready\" does not precede a valid target, so it will have no effect."}},
        {"@warning_ignore(,)\nvar x\n", {"1:16: Expected expression as the annotation argument."}},
        {"@warning_ignore(\"a\"\nvar x\n", {"1:17: Expected \")\" after annotation arguments."}},
        {"func f():\n\t@warning_ignore_start(\"a\") pass\n", {"2:30: Expected newline after a standalone annotation."}},
        {"@onready\n@warning_ignore(\"a\")\nfunc f():\n\tpass\n",
         {"3:1: Annotation \"@onready\" cannot be applied to a function.",
          "1:1: Annotation \"@onready\" does not precede a valid target, so it will have no effect."}},
        {"@warning_ignore(\"a\")\n@onready\nfunc f():\n\tpass\n",
         {"3:1: Annotation \"@onready\" cannot be applied to a function.",
          "1:1: Annotation \"@warning_ignore\" does not precede a valid target, so it will have no effect.",
          "2:1: Annotation \"@onready\" does not precede a valid target, so it will have no effect."}},
        {"func f():\n\t@abstract\n\tpass\n",
         {"2:5: Annotation \"@abstract\" must be at the top of the script, before \"extends\" and \"class_name\"."}},
        {"@static_unload\n@static_unload\nextends Node\n",
         {"2:1: \"@static_unload\" annotation can only be used once per script."}},
        {"@abstract\n@abstract\nclass_name A\n", {"2:1: \"@abstract\" annotation can only be used once per class."}},
    };
    for (const Case &c : cases) {
        Parsed parsed = parse(c.source);
        EXPECT_EQ(parsed.errors(), c.errors) << c.source;
    }
    // Only the start of the message is fixed: rfind from position 0 returns 0 when the error
    // begins with this text and npos otherwise.
    EXPECT_EQ(parse("@tutorial\nvar x\n")
                  .first_error()
                  .rfind("1:1: \"@tutorial\" annotation does not exist. Use "
                         "\"## @tutorial(Title): ",
                         0),
              0u);
}

// A trailing comma after the last argument is accepted, and a start region followed by a restore
// also parses without errors.
TEST(ZYScriptParserAnnotations, VarargAcceptsAnyNumberAboveTheMinimum) {
    for (const char *source : {"@warning_ignore(\"a\")\nvar x\n", "@warning_ignore(\"a\", \"b\", \"c\",)\nvar x\n",
                               "@warning_ignore_start(\"a\", \"b\")\n@warning_ignore_restore(\"a\")\nvar x\n"}) {
        EXPECT_EQ(parse(source).errors(), std::vector<std::string>()) << source;
    }
}

TEST(ZYScriptParserAnnotations, PendingAnnotationsAttachToTheirTarget) {
    // "@tool" sets a flag on the parser rather than attaching to "a". An annotation on the same
    // line as another one joins the next target with it, and repeated statement annotations are
    // all kept.
    Parsed parsed = parse("@tool\n@onready\nvar a\n@warning_ignore(\"x\") @onready\nvar b\n@warning_ignore(\"y\")\n"
                          "func f():\n\t@warning_ignore(\"x\")\n\t@warning_ignore(\"y\")\n\tpass\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    EXPECT_TRUE(parsed.parser->is_tool());
    EXPECT_EQ(annotation_names(parsed.member("a").variable->annotations), std::vector<std::string>{"@onready"});
    EXPECT_EQ(annotation_names(parsed.member("b").variable->annotations),
              (std::vector<std::string>{"@warning_ignore", "@onready"}));
    EXPECT_EQ(annotation_names(parsed.member("f").function->annotations), std::vector<std::string>{"@warning_ignore"});
    EXPECT_EQ(annotation_names(parsed.body()->statements[0]->annotations),
              (std::vector<std::string>{"@warning_ignore", "@warning_ignore"}));
    // Member annotations wait for the analyzer.
    EXPECT_FALSE(parsed.member("a").variable->annotations.front()->get()->is_applied);
    EXPECT_FALSE(parsed.member("a").variable->onready);
}

TEST(ZYScriptParserAnnotations, ScriptAnnotationsActWhileParsing) {
    Parsed parsed =
        parse("@icon(\"icons/player.svg\")\n@static_unload\n@abstract\nclass_name A\n", "res://actors/player.zy");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    EXPECT_EQ(zyscript_utf8(parsed.tree()->icon_path), "icons/player.svg");
    EXPECT_EQ(zyscript_utf8(parsed.tree()->simplified_icon_path), "res://actors/icons/player.svg");
    EXPECT_TRUE(parsed.tree()->annotated_static_unload);
    EXPECT_TRUE(parsed.tree()->is_abstract);
    // Of the four script annotations only "@abstract" stays in the tree's list; the others show
    // only through the tree fields checked above.
    EXPECT_EQ(annotation_names(parsed.tree()->annotations), std::vector<std::string>{"@abstract"});

    Parsed absolute = parse("@icon(\"res://a/../icon.svg\")\nextends Node\n");
    EXPECT_EQ(zyscript_utf8(absolute.tree()->simplified_icon_path), "res://icon.svg");

    // Directly before a function at the top, "@abstract" waits for that function.
    Parsed function = parse("@abstract\nfunc f()\n");
    ASSERT_EQ(function.errors(), std::vector<std::string>());
    EXPECT_FALSE(function.tree()->is_abstract);
    EXPECT_EQ(annotation_names(function.member("f").function->annotations), std::vector<std::string>{"@abstract"});
}

// Once "@tool" is taken, the header is over and "@onready" goes to the variable without an error.
TEST(ZYScriptParserAnnotations, ToolBeforeAMemberEndsTheHeader) {
    Parsed parsed = parse("@tool\n@onready\nvar x\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    EXPECT_TRUE(parsed.parser->is_tool());
    EXPECT_EQ(annotation_names(parsed.member("x").variable->annotations), std::vector<std::string>{"@onready"});
}

// Warning region annotations leave nothing in the function body: the printed block holds only
// "pass".
TEST(ZYScriptParserAnnotations, StandaloneRegionsAreAppliedWhereverTheyStand) {
    Parsed parsed = parse("@warning_ignore_start(\"a\")\nvar x\nfunc f():\n\t@warning_ignore_restore(\"a\")\n\tpass\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    EXPECT_EQ(ZYScriptTreePrinter::print(parsed.body()), "(block pass)");
}

// "@onready" sits inside class A's block, yet it attaches to "y", which follows the class at the
// top level.
TEST(ZYScriptParserAnnotations, PendingAnnotationsCrossInnerClassEnds) {
    Parsed parsed = parse("class A:\n\tvar x\n\t@onready\nvar y\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    EXPECT_EQ(annotation_names(parsed.member("y").variable->annotations), std::vector<std::string>{"@onready"});
}

// Calls apply directly on hand-built nodes, with nullptr as the last argument.
TEST(ZYScriptParserAnnotations, ApplyRunsTheHandlerOnce) {
    ZYScriptParser parser;
    P::FunctionNode function;
    P::AnnotationNode annotation;
    annotation.name = "@abstract";
    EXPECT_TRUE(annotation.apply(&parser, &function, nullptr));
    EXPECT_TRUE(function.is_abstract);
    EXPECT_TRUE(annotation.is_applied);
    // A second run would report "once per function"; the guard skips it.
    EXPECT_TRUE(annotation.apply(&parser, &function, nullptr));
    EXPECT_TRUE(parser.get_errors().is_empty());
}

TEST(ZYScriptParserAnnotations, HandlersRefuseWhatTheyCannotMark) {
    ZYScriptParser parser;
    P::FunctionNode static_function;
    static_function.is_static = true;
    P::AnnotationNode abstract;
    abstract.name = "@abstract";
    // Each refusal returns false and adds exactly one parser error carrying the handler's message.
    EXPECT_FALSE(abstract.apply(&parser, &static_function, nullptr));
    ASSERT_EQ(parser.get_errors().size(), 1);
    EXPECT_EQ(zyscript_utf8(parser.get_errors().front()->get().message),
              "\"@abstract\" annotation cannot be applied to static functions.");

    P::VariableNode variable;
    variable.is_static = true;
    P::AnnotationNode onready;
    onready.name = "@onready";
    EXPECT_FALSE(onready.apply(&parser, &variable, nullptr));
    EXPECT_EQ(zyscript_utf8(parser.get_errors().back()->get().message),
              "\"@onready\" annotation cannot be applied to a static variable.");

    P::VariableNode plain;
    P::AnnotationNode first;
    first.name = "@onready";
    // A plain variable accepts "@onready", so the refusal above comes from the static flag alone.
    EXPECT_TRUE(first.apply(&parser, &plain, nullptr));
    EXPECT_TRUE(plain.onready);

    // Captures engine reports from here on: "@icon" on a variable fails with one engine report
    // rather than through the parser errors checked above.
    ErrorCapture capture;
    P::AnnotationNode icon;
    icon.name = "@icon";
    EXPECT_FALSE(icon.apply(&parser, &plain, nullptr));
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST(ZYScriptParserAnnotations, RegistryKeepsTheFirstRecordAndListsInOrder) {
    ZYScriptParser parser;
    ErrorCapture capture;
    // Registering a name that already exists returns false with one report, and the original
    // record stays in place.
    EXPECT_FALSE(ZYScriptParser::register_annotation(MethodInfo("@tool", PropertyInfo(Variant::INT, "x")),
                                                     P::AnnotationInfo::CLASS, nullptr));
    EXPECT_EQ(capture.reports.size(), 1u);

    List<MethodInfo> list;
    parser.get_annotation_list(&list);
    ASSERT_FALSE(list.is_empty());
    // "@tool" is still first and still takes no arguments, which shows the duplicate with an INT
    // argument was not stored.
    EXPECT_EQ(zyscript_utf8(list.front()->get().name), "@tool");
    EXPECT_TRUE(list.front()->get().arguments.is_empty());
    for (const MethodInfo &info : list) {
        // Only "@warning_ignore" is checked for the vararg flag; the loop ignores every other
        // entry.
        if (info.name == "@warning_ignore") {
            EXPECT_TRUE(info.flags & METHOD_FLAG_VARARG);
        }
    }
}

} // namespace
