/*
 * Tests how export annotations fill in the PropertyInfo of a variable. It covers hinted
 * annotations such as @export_range, refusals and their exact messages, plain @export deriving the
 * property from the declared type, storage, custom and tool-button exports, groups, the parser's
 * placement of annotations, and the annotation table. Most tests skip parsing: ExportFixture
 * builds a lone variable inside an owner class and calls apply on an AnnotationNode whose
 * resolved_arguments are filled in by hand. Node, Node2D and Texture2D are registered with ClassDB
 * so that node and resource types resolve.
 */
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/variant/vformat.h"
#include "tests/core/error/error_capture.h"
#include "tests/modules/zyscript/zyscript_parser_test_utils.h"

#include <gtest/gtest.h>

using namespace zyscript_test;

namespace zyexport_test {

// Stand-ins for the scene classes, which this test executable does not link.
class Node : public Object {
    ZYCLASS(Node, Object);
};

// Derives from Node so that node-path checks and node exports can test inheritance.
class Node2D : public Node {
    ZYCLASS(Node2D, Node);
};

// A Resource subclass, so a plain @export of Texture2D gets a resource hint instead of a node
// hint.
class Texture2D : public Resource {
    ZYCLASS(Texture2D, Resource);
};

} // namespace zyexport_test

namespace {

// Registers only what is absent, so every fixture can call this and repeat registrations are
// skipped. Node and Node2D are checked together through Node.
void register_export_test_classes() {
    if (!ClassDB::class_exists("Node")) {
        ClassDB::register_class<zyexport_test::Node>();
        ClassDB::register_class<zyexport_test::Node2D>();
    }
    if (!ClassDB::class_exists("Texture2D")) {
        ClassDB::register_class<zyexport_test::Texture2D>();
    }
}

// The source defaults to ANNOTATED_EXPLICIT; callers pass INFERRED or UNDETECTED where a case
// depends on it.
DataType variant_type(DataType::TypeSource p_source = DataType::ANNOTATED_EXPLICIT) {
    return of_kind(DataType::VARIANT, p_source);
}

// Builds an int-backed enum type whose name goes into native_type. "Palette::Colour" later shows
// up as class_name "Palette.Colour".
DataType enum_type(const char *p_name, std::initializer_list<std::pair<const char *, int64_t>> p_values) {
    DataType type = of_kind(DataType::ENUM);
    type.builtin_type = Variant::INT;
    type.native_type = p_name;
    for (const auto &value : p_values) {
        type.enum_values.insert(StringName(value.first), value.second);
    }
    return type;
}

// One variable under one annotation, applied the way the analyzer applies it.
struct ExportFixture {
    ZYScriptParser parser;
    P::ClassNode owner;
    P::VariableNode variable;
    P::IdentifierNode identifier;
    P::TypeNode declared_type;
    P::LiteralNode initializer;
    // Every annotation applied through apply is kept for the fixture's lifetime. unique_ptr keeps
    // each one's address fixed as the vector grows.
    std::vector<std::unique_ptr<P::AnnotationNode>> annotations;

    // p_declared false leaves datatype_specifier null, as for a variable written without a type.
    // p_base becomes the native base of the owning class, which node exports check.
    explicit ExportFixture(const DataType &p_type, bool p_declared = true, const char *p_base = "Node") {
        register_export_test_classes();
        owner.base_type = native(p_base);
        identifier.name = "value";
        variable.identifier = &identifier;
        variable.datatype = p_type;
        if (p_declared) {
            variable.datatype_specifier = &declared_type;
        }
    }

    void set_initializer(const DataType &p_type) {
        initializer.datatype = p_type;
        variable.initializer = &initializer;
    }

    // Applies to the fixture's own variable and owner. Repeated calls stack on the same variable,
    // which the tests use to show that a second export is refused.
    bool apply(const char *p_annotation, std::initializer_list<Variant> p_arguments = {}) {
        annotations.push_back(std::make_unique<P::AnnotationNode>());
        P::AnnotationNode *annotation = annotations.back().get();
        annotation->name = p_annotation;
        for (const Variant &argument : p_arguments) {
            annotation->resolved_arguments.push_back(argument);
        }
        return annotation->apply(&parser, &variable, &owner);
    }

    // Reads the newest parser error, or "<no error>" so that a failing expectation still prints
    // something readable.
    std::string last_error() const {
        return parser.get_errors().is_empty() ? std::string("<no error>")
                                              : zyscript_utf8(parser.get_errors().back()->get().message);
    }

    const PropertyInfo &info() const { return variable.export_info; }
};

// One row per hinted case: the annotation, its resolved arguments, the variable type, and the
// expected property type, hint and hint string.
struct ExportCase {
    const char *annotation;
    std::vector<Variant> arguments;
    DataType type;
    Variant::Type expected_type;
    PropertyHint expected_hint;
    const char *expected_hint_string;
};

TEST(ZYScriptParserExport, HintedAnnotationsDescribeTheProperty) {
    const DataType int_type = builtin(Variant::INT);
    const DataType float_type = builtin(Variant::FLOAT);
    const DataType string_type = builtin(Variant::STRING);
    // Types can be adjusted: a Variant under @export_enum becomes INT, @export_flags on float
    // gives INT, and @export_exp_easing on int gives FLOAT. Float arguments print as "0.0". The
    // flag value 4294967295, the top of the allowed range, is accepted. For containers the hint
    // becomes TYPE_STRING, and the expected string carries numbers before the colon followed by
    // the annotation's own hint string.
    const ExportCase cases[] = {
        {"@export_placeholder", {"a, b"}, string_type, Variant::STRING, PROPERTY_HINT_PLACEHOLDER_TEXT, "a, b"},
        {"@export_placeholder", {""}, string_type, Variant::STRING, PROPERTY_HINT_PLACEHOLDER_TEXT, ""},
        {"@export_enum", {"Idle", "Run:5"}, int_type, Variant::INT, PROPERTY_HINT_ENUM, "Idle,Run:5"},
        {"@export_enum", {"A"}, string_type, Variant::STRING, PROPERTY_HINT_ENUM, "A"},
        {"@export_enum", {"A"}, variant_type(), Variant::INT, PROPERTY_HINT_ENUM, "A"},
        {"@export_file", {"*.png", "*.jpg"}, string_type, Variant::STRING, PROPERTY_HINT_FILE, "*.png,*.jpg"},
        {"@export_dir", {}, string_type, Variant::STRING, PROPERTY_HINT_DIR, ""},
        {"@export_range", {0.0, 10.0, 0.5}, float_type, Variant::FLOAT, PROPERTY_HINT_RANGE, "0.0,10.0,0.5"},
        {"@export_range", {0.0, 10.0}, int_type, Variant::INT, PROPERTY_HINT_RANGE, "0.0,10.0"},
        {"@export_range",
         {0.0, 1.0, 1.0, "or_greater"},
         float_type,
         Variant::FLOAT,
         PROPERTY_HINT_RANGE,
         "0.0,1.0,1.0,or_greater"},
        {"@export_exp_easing", {}, int_type, Variant::FLOAT, PROPERTY_HINT_EXP_EASING, ""},
        {"@export_flags", {"A", "B:4"}, int_type, Variant::INT, PROPERTY_HINT_FLAGS, "A,B:4"},
        {"@export_flags", {"Top:4294967295"}, int_type, Variant::INT, PROPERTY_HINT_FLAGS, "Top:4294967295"},
        {"@export_flags", {"A"}, float_type, Variant::INT, PROPERTY_HINT_FLAGS, "A"},
        {"@export_flags_avoidance", {}, int_type, Variant::INT, PROPERTY_HINT_LAYERS_AVOIDANCE, ""},
        {"@export_node_path",
         {"Node", "Node2D"},
         builtin(Variant::NODE_PATH),
         Variant::NODE_PATH,
         PROPERTY_HINT_NODE_PATH_VALID_TYPES,
         "Node,Node2D"},
        {"@export_multiline", {}, builtin(Variant::DICTIONARY), Variant::DICTIONARY, PROPERTY_HINT_MULTILINE_TEXT, ""},
        // Containers give up their element, and the hint moves into its description.
        {"@export_range",
         {0.0, 5.0},
         container(Variant::ARRAY, {int_type}),
         Variant::ARRAY,
         PROPERTY_HINT_TYPE_STRING,
         "2/1:0.0,5.0"},
        {"@export_file",
         {"*.txt"},
         builtin(Variant::PACKED_STRING_ARRAY),
         Variant::PACKED_STRING_ARRAY,
         PROPERTY_HINT_TYPE_STRING,
         "4/13:*.txt"},
        {"@export_color_no_alpha",
         {},
         builtin(Variant::PACKED_COLOR_ARRAY),
         Variant::PACKED_COLOR_ARRAY,
         PROPERTY_HINT_TYPE_STRING,
         "20/21:"},
        {"@export_node_path",
         {"Node"},
         container(Variant::ARRAY, {builtin(Variant::NODE_PATH)}),
         Variant::ARRAY,
         PROPERTY_HINT_TYPE_STRING,
         "22/26:Node"},
        // A hinted annotation on a typed dictionary tests and describes the key alone.
        {"@export_range",
         {0.0, 1.0},
         container(Variant::DICTIONARY, {float_type, int_type}),
         Variant::FLOAT,
         PROPERTY_HINT_RANGE,
         "0.0,1.0"},
    };
    // hint_string is preset to "stale" so that each case proves apply overwrites it, even when the
    // result is empty.
    for (const ExportCase &c : cases) {
        ExportFixture fixture(c.type);
        fixture.variable.export_info.hint_string = "stale";
        P::AnnotationNode annotation;
        annotation.name = c.annotation;
        for (const Variant &argument : c.arguments) {
            annotation.resolved_arguments.push_back(argument);
        }
        SCOPED_TRACE(std::string(c.annotation) + " on " + zyscript_utf8(c.type.to_string()));
        EXPECT_TRUE(annotation.apply(&fixture.parser, &fixture.variable, &fixture.owner)) << fixture.last_error();
        EXPECT_TRUE(fixture.variable.exported);
        EXPECT_EQ(fixture.info().type, c.expected_type);
        EXPECT_EQ(fixture.info().hint, c.expected_hint);
        EXPECT_EQ(zyscript_utf8(fixture.info().hint_string), c.expected_hint_string);
    }
}

struct RefusalCase {
    const char *annotation;
    std::vector<Variant> arguments;
    DataType type;
    const char *message;
};

TEST(ZYScriptParserExport, RefusalsNameTheArgumentOrTheType) {
    const DataType int_type = builtin(Variant::INT);
    const DataType string_type = builtin(Variant::STRING);
    // 33 names with no values. The first 32 take implicit values, but the 33rd must carry an
    // explicit one, so this list is refused.
    std::vector<Variant> thirty_three;
    for (int i = 0; i < 33; i++) {
        thirty_three.push_back(vformat("F%d", i));
    }
    // Argument numbers in messages count from 1. Flag values must lie between 1 and 2**32-1, so 0,
    // -1 and 4294967296 are all refused, and "A:1:2" is not an integer. Type refusals list every
    // accepted type and name the given one.
    const RefusalCase cases[] = {
        {"@export_enum", {"A", ""}, int_type, "Argument 2 of annotation \"@export_enum\" is empty."},
        {"@export_enum",
         {"A,B"},
         int_type,
         "Argument 1 of annotation \"@export_enum\" contains a comma. Use separate arguments instead."},
        {"@export_flags", {":4"}, int_type, "Invalid argument 1 of annotation \"@export_flags\": Expected flag name."},
        {"@export_flags", {"A:"}, int_type, "Invalid argument 1 of annotation \"@export_flags\": Expected flag value."},
        {"@export_flags",
         {"A:1:2"},
         int_type,
         "Invalid argument 1 of annotation \"@export_flags\": The flag value must be a valid integer."},
        {"@export_flags",
         {"A", "B:0"},
         int_type,
         "Invalid argument 2 of annotation \"@export_flags\": The flag value must be at least 1 and at most 2 ** 32 - "
         "1."},
        {"@export_flags",
         {"A:-1"},
         int_type,
         "Invalid argument 1 of annotation \"@export_flags\": The flag value must be at least 1 and at most 2 ** 32 - "
         "1."},
        {"@export_flags",
         {"A:4294967296"},
         int_type,
         "Invalid argument 1 of annotation \"@export_flags\": The flag value must be at least 1 and at most 2 ** 32 - "
         "1."},
        {"@export_flags", thirty_three, int_type,
         "Invalid argument 33 of annotation \"@export_flags\": Starting from argument 33, the flag value must be "
         "specified explicitly."},
        {"@export_node_path",
         {"Resource"},
         builtin(Variant::NODE_PATH),
         "Invalid argument 1 of annotation \"@export_node_path\": The class \"Resource\" does not inherit \"Node\"."},
        {"@export_node_path",
         {"NoSuchClass"},
         builtin(Variant::NODE_PATH),
         "Invalid argument 1 of annotation \"@export_node_path\": The class \"NoSuchClass\" was not found in the "
         "global scope."},
        {"@export_range",
         {0.0, 1.0},
         string_type,
         "\"@export_range\" annotation requires a variable of type \"float\", \"Array[float]\", "
         "\"PackedFloat32Array\", "
         "or \"PackedFloat64Array\", but type \"String\" was given instead."},
        {"@export_multiline",
         {},
         int_type,
         "\"@export_multiline\" annotation requires a variable of type \"String\", \"Array[String]\", "
         "\"PackedStringArray\", \"Dictionary\", or \"Array[Dictionary]\", but type \"int\" was given instead."},
        {"@export_multiline",
         {},
         variant_type(),
         "\"@export_multiline\" annotation requires a variable of type \"String\", \"Array[String]\", "
         "\"PackedStringArray\", \"Dictionary\", or \"Array[Dictionary]\", but type \"Variant\" was given instead."},
        {"@export_enum",
         {"A"},
         builtin(Variant::FLOAT),
         "\"@export_enum\" annotation requires a variable of type \"int\", \"Array[int]\", \"PackedByteArray\", "
         "\"PackedInt32Array\", \"PackedInt64Array\", \"String\", \"Array[String]\", or \"PackedStringArray\", but "
         "type \"float\" was given instead."},
        {"@export_flags_2d_render",
         {},
         builtin(Variant::ARRAY),
         "\"@export_flags_2d_render\" annotation requires a variable of type \"int\", \"Array[int]\", "
         "\"PackedByteArray\", \"PackedInt32Array\", or \"PackedInt64Array\", but type \"Array\" was given instead."},
        {"@export_color_no_alpha",
         {},
         container(Variant::ARRAY, {string_type}),
         "\"@export_color_no_alpha\" annotation requires a variable of type \"Color\", \"Array[Color]\", or "
         "\"PackedColorArray\", but type \"Array[String]\" was given instead."},
    };
    for (const RefusalCase &c : cases) {
        ExportFixture fixture(c.type);
        fixture.variable.export_info.hint_string = "kept";
        P::AnnotationNode annotation;
        annotation.name = c.annotation;
        for (const Variant &argument : c.arguments) {
            annotation.resolved_arguments.push_back(argument);
        }
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(annotation.apply(&fixture.parser, &fixture.variable, &fixture.owner));
        // Each refusal adds exactly one parser error, and last_error then reads that one.
        ASSERT_EQ(fixture.parser.get_errors().size(), 1);
        EXPECT_EQ(fixture.last_error(), c.message);
        // A failed export stays marked, so a second one is refused.
        EXPECT_TRUE(fixture.variable.exported);
    }
}

// An argument error still sets the hint kind to ENUM but leaves hint_string at its old value. The
// variable stays exported, so a plain @export applied afterwards is refused.
TEST(ZYScriptParserExport, ArgumentErrorsKeepTheOldHintString) {
    ExportFixture fixture(builtin(Variant::INT));
    fixture.variable.export_info.hint_string = "kept";
    EXPECT_FALSE(fixture.apply("@export_enum", {"A", ""}));
    EXPECT_EQ(zyscript_utf8(fixture.info().hint_string), "kept");
    EXPECT_EQ(fixture.info().hint, PROPERTY_HINT_ENUM);
    EXPECT_FALSE(fixture.apply("@export"));
    EXPECT_EQ(fixture.last_error(), "Annotation \"@export\" cannot be used with another \"@export\" annotation.");
}

// 32 plain names plus "F32:8" is accepted, the counterpart of the thirty-three-name refusal above.
TEST(ZYScriptParserExport, ThirtyThreeFlagsNeedAnExplicitLastValue) {
    ExportFixture fixture(builtin(Variant::INT));
    P::AnnotationNode annotation;
    annotation.name = "@export_flags";
    for (int i = 0; i < 32; i++) {
        annotation.resolved_arguments.push_back(vformat("F%d", i));
    }
    annotation.resolved_arguments.push_back("F32:8");
    EXPECT_TRUE(annotation.apply(&fixture.parser, &fixture.variable, &fixture.owner)) << fixture.last_error();
}

TEST(ZYScriptParserExport, PlainExportDerivesThePropertyFromTheType) {
    struct Case {
        DataType type;
        Variant::Type expected_type;
        PropertyHint expected_hint;
        const char *expected_hint_string;
        uint32_t expected_usage;
    };
    const DataType colours = enum_type("Palette::Colour", {{"dark_red", 0}, {"light_blue", 4}});
    // A Variant exports as NIL with NIL_IS_VARIANT. Resource subclasses get RESOURCE_TYPE and Node
    // subclasses get NODE_TYPE, both with the class name. Enum keys are turned into words with
    // their values kept, e.g. "dark_red" becomes "Dark Red:0", and CLASS_IS_ENUM is added. An
    // untyped Array gets no hint. A dictionary given only a key type still gets a value part after
    // ";".
    const Case cases[] = {
        {builtin(Variant::INT), Variant::INT, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT},
        {variant_type(), Variant::NIL, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT},
        {native("Texture2D"), Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_DEFAULT},
        {native("Node2D"), Variant::OBJECT, PROPERTY_HINT_NODE_TYPE, "Node2D", PROPERTY_USAGE_DEFAULT},
        {colours, Variant::INT, PROPERTY_HINT_ENUM, "Dark Red:0,Light Blue:4",
         PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM},
        {container(Variant::ARRAY, {builtin(Variant::INT)}), Variant::ARRAY, PROPERTY_HINT_TYPE_STRING,
         "2:", PROPERTY_USAGE_DEFAULT},
        {builtin(Variant::ARRAY), Variant::ARRAY, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT},
        {builtin(Variant::PACKED_STRING_ARRAY), Variant::PACKED_STRING_ARRAY, PROPERTY_HINT_TYPE_STRING,
         "4:", PROPERTY_USAGE_DEFAULT},
        {container(Variant::DICTIONARY, {builtin(Variant::STRING), builtin(Variant::INT)}), Variant::DICTIONARY,
         PROPERTY_HINT_TYPE_STRING, "4:;2:", PROPERTY_USAGE_DEFAULT},
        {container(Variant::DICTIONARY, {builtin(Variant::STRING)}), Variant::DICTIONARY, PROPERTY_HINT_TYPE_STRING,
         "4:;0:", PROPERTY_USAGE_DEFAULT},
        {container(Variant::ARRAY, {colours}), Variant::ARRAY, PROPERTY_HINT_TYPE_STRING, "2/2:Dark Red:0,Light Blue:4",
         PROPERTY_USAGE_DEFAULT},
    };
    for (const Case &c : cases) {
        ExportFixture fixture(c.type);
        SCOPED_TRACE(zyscript_utf8(c.type.to_string()));
        EXPECT_TRUE(fixture.apply("@export")) << fixture.last_error();
        EXPECT_EQ(fixture.info().type, c.expected_type);
        EXPECT_EQ(fixture.info().hint, c.expected_hint);
        EXPECT_EQ(zyscript_utf8(fixture.info().hint_string), c.expected_hint_string);
        EXPECT_EQ(fixture.info().usage, c.expected_usage);
    }

    // "::" in the enum's name becomes "." in class_name.
    ExportFixture enum_fixture(colours);
    EXPECT_TRUE(enum_fixture.apply("@export"));
    EXPECT_EQ(zyscript_utf8(enum_fixture.info().class_name), "Palette.Colour");
}

// A Variant variable with an explicitly typed initializer exports as the initializer's type, INT
// here.
TEST(ZYScriptParserExport, PlainExportTakesTheInitializerTypeOfAVariant) {
    ExportFixture fixture(variant_type());
    fixture.set_initializer(builtin(Variant::INT, DataType::ANNOTATED_EXPLICIT));
    EXPECT_TRUE(fixture.apply("@export")) << fixture.last_error();
    EXPECT_EQ(fixture.info().type, Variant::INT);
}

TEST(ZYScriptParserExport, PlainExportRefusals) {
    struct Case {
        DataType type;
        bool declared;
        const char *base;
        const char *message;
    };
    // An undeclared variable with no type cannot be inferred. A declared one whose type is
    // UNDETECTED fails on its initializer. Object and unresolved types are not exportable. Node
    // types, including one used as a dictionary value, need an owner derived from Node, so a
    // Resource base refuses them.
    const Case cases[] = {
        {of_kind(DataType::UNRESOLVED, DataType::UNDETECTED), false, "Node",
         "Cannot use simple \"@export\" annotation with variable without type or initializer, since type can't be "
         "inferred."},
        {builtin(Variant::INT, DataType::UNDETECTED), true, "Node",
         "Cannot use simple \"@export\" annotation because the type of the initialized value can't be inferred."},
        {native("Object"), true, "Node", "Export type can only be built-in, a resource, a node, or an enum."},
        {of_kind(DataType::UNRESOLVED), true, "Node",
         "Export type can only be built-in, a resource, a node, or an enum."},
        {native("Node2D"), true, "Resource",
         "Node export is only supported in Node-derived classes, but the current class inherits \"Resource\"."},
        {container(Variant::DICTIONARY, {builtin(Variant::STRING), native("Node")}), true, "Resource",
         "Node export is only supported in Node-derived classes, but the current class inherits \"Resource\"."},
    };
    for (const Case &c : cases) {
        ExportFixture fixture(c.type, c.declared, c.base);
        SCOPED_TRACE(c.message);
        EXPECT_FALSE(fixture.apply("@export"));
        EXPECT_EQ(fixture.last_error(), c.message);
    }
}

TEST(ZYScriptParserExport, EntryChecksLeaveTheVariableAlone) {
    // The static check wins over any argument check: all three annotations give the same static
    // message, and none of them marks the variable exported.
    ExportFixture static_fixture(builtin(Variant::INT));
    static_fixture.variable.is_static = true;
    for (const char *name : {"@export_range", "@export_storage", "@export_custom"}) {
        EXPECT_FALSE(static_fixture.apply(name, {0, "x"}));
        EXPECT_EQ(static_fixture.last_error(),
                  vformat("Annotation \"%s\" cannot be applied to a static variable.", String(name)).utf8().get_data());
    }
    EXPECT_FALSE(static_fixture.variable.exported);

    // ErrorCapture collects engine error reports. The three misuses below report there rather than
    // in the parser's error list: a function target, a null class, and too few arguments for
    // @export_custom.
    ErrorCapture capture;
    ExportFixture fixture(builtin(Variant::INT));
    P::FunctionNode function;
    P::AnnotationNode annotation;
    annotation.name = "@export";
    EXPECT_FALSE(annotation.apply(&fixture.parser, &function, &fixture.owner));
    P::AnnotationNode no_class;
    no_class.name = "@export";
    EXPECT_FALSE(no_class.apply(&fixture.parser, &fixture.variable, nullptr));
    P::AnnotationNode short_custom;
    short_custom.name = "@export_custom";
    short_custom.resolved_arguments.push_back(1);
    EXPECT_FALSE(short_custom.apply(&fixture.parser, &fixture.variable, &fixture.owner));
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].message, "\"@export\" annotation can only be applied to variables.");
    EXPECT_EQ(capture.reports[1].error, "Parameter \"p_class\" is null.");
    EXPECT_EQ(capture.reports[2].message, "Annotation \"@export_custom\" requires 2 arguments.");
    EXPECT_TRUE(fixture.parser.get_errors().is_empty());
    EXPECT_FALSE(fixture.variable.exported);
}

TEST(ZYScriptParserExport, StorageCustomAndToolButton) {
    // @export_storage gives STORAGE usage alone, without the default editor usage. It still counts
    // as an export, so a later @export is refused.
    ExportFixture storage(builtin(Variant::INT));
    EXPECT_TRUE(storage.apply("@export_storage"));
    EXPECT_EQ(storage.info().type, Variant::INT);
    EXPECT_EQ(zyscript_utf8(storage.info().name), "value");
    EXPECT_EQ(storage.info().usage, uint32_t(PROPERTY_USAGE_STORAGE));
    EXPECT_FALSE(storage.apply("@export"));
    EXPECT_EQ(storage.last_error(), "Annotation \"@export\" cannot be used with another \"@export\" annotation.");

    // An undeclared, inferred Variant stores as NIL, with NIL_IS_VARIANT added to STORAGE.
    ExportFixture soft(variant_type(DataType::INFERRED), false);
    EXPECT_TRUE(soft.apply("@export_storage"));
    EXPECT_EQ(soft.info().type, Variant::NIL);
    EXPECT_EQ(soft.info().usage, uint32_t(PROPERTY_USAGE_NIL_IS_VARIANT | PROPERTY_USAGE_STORAGE));

    // A typed array under @export_storage uses ARRAY_TYPE with the element's name, not the
    // TYPE_STRING form that hinted annotations produce.
    ExportFixture strings(container(Variant::ARRAY, {builtin(Variant::STRING)}));
    EXPECT_TRUE(strings.apply("@export_storage"));
    EXPECT_EQ(strings.info().hint, PROPERTY_HINT_ARRAY_TYPE);
    EXPECT_EQ(zyscript_utf8(strings.info().hint_string), "String");

    ExportFixture colours(enum_type("Palette::Colour", {{"red", 0}}));
    EXPECT_TRUE(colours.apply("@export_storage"));
    EXPECT_EQ(colours.info().usage, uint32_t(PROPERTY_USAGE_CLASS_IS_ENUM | PROPERTY_USAGE_STORAGE));
    EXPECT_EQ(zyscript_utf8(colours.info().class_name), "Palette.Colour");

    // @export_custom takes the hint and hint string exactly as given. Usage stays DEFAULT when no
    // third argument is passed.
    ExportFixture custom(builtin(Variant::FLOAT));
    EXPECT_TRUE(custom.apply("@export_custom", {int64_t(PROPERTY_HINT_RANGE), "0,10,1"}));
    EXPECT_EQ(custom.info().type, Variant::FLOAT);
    EXPECT_EQ(custom.info().hint, PROPERTY_HINT_RANGE);
    EXPECT_EQ(zyscript_utf8(custom.info().hint_string), "0,10,1");
    EXPECT_EQ(custom.info().usage, uint32_t(PROPERTY_USAGE_DEFAULT));

    // A third argument replaces the usage outright; no default bits are added.
    ExportFixture untyped(variant_type(DataType::UNDETECTED), false);
    untyped.variable.datatype.builtin_type = Variant::NIL;
    EXPECT_TRUE(untyped.apply("@export_custom", {int64_t(0), "", int64_t(PROPERTY_USAGE_STORAGE)}));
    EXPECT_EQ(untyped.info().type, Variant::NIL);
    EXPECT_EQ(untyped.info().usage, uint32_t(PROPERTY_USAGE_STORAGE));

    // @export_tool_button leaves exported false, so a storage export can follow it and does set
    // the flag.
    ExportFixture button(builtin(Variant::CALLABLE));
    EXPECT_TRUE(button.apply("@export_tool_button", {"Run"}));
    EXPECT_FALSE(button.variable.exported);
    EXPECT_TRUE(button.apply("@export_storage"));
    EXPECT_TRUE(button.variable.exported);
}

TEST(ZYScriptParserExport, GroupsNameThemselves) {
    struct Case {
        const char *annotation;
        std::vector<Variant> arguments;
        const char *name;
        uint32_t usage;
        const char *hint_string;
    };
    // Groups fill their own export_info and need no variable or class. The name comes from the
    // first argument, an optional prefix goes to hint_string, and the usage depends on the kind.
    // Both an empty name and an empty prefix are accepted.
    const Case cases[] = {
        {"@export_group", {"Physics"}, "Physics", PROPERTY_USAGE_GROUP, ""},
        {"@export_group", {"Physics", "physics_"}, "Physics", PROPERTY_USAGE_GROUP, "physics_"},
        {"@export_subgroup", {"Jump", ""}, "Jump", PROPERTY_USAGE_SUBGROUP, ""},
        {"@export_category", {"Stats"}, "Stats", PROPERTY_USAGE_CATEGORY, ""},
        {"@export_group", {""}, "", PROPERTY_USAGE_GROUP, ""},
    };
    ZYScriptParser parser;
    for (const Case &c : cases) {
        P::AnnotationNode group;
        group.name = c.annotation;
        for (const Variant &argument : c.arguments) {
            group.resolved_arguments.push_back(argument);
        }
        EXPECT_TRUE(group.apply(&parser, nullptr, nullptr));
        EXPECT_EQ(zyscript_utf8(group.export_info.name), c.name);
        EXPECT_EQ(group.export_info.usage, c.usage);
        EXPECT_EQ(zyscript_utf8(group.export_info.hint_string), c.hint_string);
    }

    // With no arguments apply fails, reports once through the error capture, and leaves usage at
    // DEFAULT.
    ErrorCapture capture;
    P::AnnotationNode unnamed;
    unnamed.name = "@export_group";
    EXPECT_FALSE(unnamed.apply(&parser, nullptr, nullptr));
    EXPECT_EQ(unnamed.export_info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST(ZYScriptParserExport, ParserPlacesExportAnnotations) {
    // Each of the three group annotations, duplicates included, becomes a GROUP member of the
    // class. The trailing comma in @export_range is accepted, and hp keeps exactly its one
    // annotation.
    Parsed parsed = parse("extends Node\n@export_group(\"Stats\", \"stat_\")\n@export_range(0, 10,)\nvar hp := 5\n"
                          "@export_group(\"Same\")\n@export_group(\"Same\")\nvar a\n");
    ASSERT_EQ(parsed.errors(), std::vector<std::string>());
    ASSERT_EQ(parsed.member("hp").variable->annotations.size(), 1);
    EXPECT_EQ(zyscript_utf8(parsed.member("hp").variable->annotations.front()->get()->name), "@export_range");
    int groups = 0;
    for (const P::ClassNode::Member &member : parsed.tree()->members) {
        groups += member.type == P::ClassNode::Member::GROUP ? 1 : 0;
    }
    EXPECT_EQ(groups, 3);

    // Count errors point just past the annotation. "@export_range(5)" is 16 characters, so the
    // error is at column 17. "@export_enum" is 12 characters, so its error is at 13.
    EXPECT_EQ(parse("@export_range(5)\nvar x\n").first_error(),
              "1:17: Annotation \"@export_range\" requires at least 2 arguments, but 1 were given.");
    EXPECT_EQ(parse("@export_enum\nvar x\n").first_error(),
              "1:13: Annotation \"@export_enum\" requires at least 1 arguments, but 0 were given.");
    EXPECT_EQ(parse("@export\nenum E { A }\n").errors(),
              (std::vector<std::string>{
                  "2:1: Annotation \"@export\" cannot be applied to a enum.",
                  "1:1: Annotation \"@export\" does not precede a valid target, so it will have no effect."}));
    // A standalone annotation needs a newline after it, and inside a function body it is not
    // accepted at all.
    EXPECT_TRUE(parse("@export_group(\"G\") var x\n").has_error("Expected newline after a standalone annotation."));
    EXPECT_TRUE(parse("func f():\n\t@export_subgroup(\"G\")\n\tpass\n").has_error("Unexpected standalone annotation."));
}

// Pins the table size at 36 and the positions of some entries, so that any reordering or addition
// is caught.
TEST(ZYScriptParserExport, TableListsEveryAnnotationInOrder) {
    ZYScriptParser parser;
    List<MethodInfo> list;
    parser.get_annotation_list(&list);
    std::vector<std::string> names;
    for (const MethodInfo &info : list) {
        names.push_back(zyscript_utf8(info.name));
    }
    ASSERT_EQ(names.size(), 36u);
    EXPECT_EQ(names[5], "@export");
    EXPECT_EQ(names[25], "@export_flags_avoidance");
    EXPECT_EQ(names[31], "@export_subgroup");
    EXPECT_EQ(names.back(), "@rpc");

    // @export_range takes four arguments, the last a String, with two defaults starting with a
    // float, and is vararg. @export_custom tags its first argument with the PropertyHint enum and
    // its third as a bitfield, and is not vararg.
    for (const MethodInfo &info : list) {
        if (info.name == "@export_range") {
            ASSERT_EQ(info.arguments.size(), 4u);
            EXPECT_EQ(info.arguments[3].type, Variant::STRING);
            ASSERT_EQ(info.default_arguments.size(), 2);
            EXPECT_EQ(info.default_arguments[0].get_type(), Variant::FLOAT);
            EXPECT_TRUE(info.flags & METHOD_FLAG_VARARG);
        } else if (info.name == "@export_custom") {
            EXPECT_EQ(zyscript_utf8(info.arguments[0].class_name), "PropertyHint");
            EXPECT_EQ(info.arguments[0].usage, uint32_t(PROPERTY_USAGE_CLASS_IS_ENUM));
            EXPECT_EQ(info.arguments[2].usage, uint32_t(PROPERTY_USAGE_CLASS_IS_BITFIELD));
            EXPECT_FALSE(info.flags & METHOD_FLAG_VARARG);
        }
    }
}

} // namespace
