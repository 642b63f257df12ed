/*
 * Runs the shader language front end on small source texts and checks what it leaves behind: the
 * first error message and its line, the parsed shader tree, folded constant values, and the
 * completion state recorded around a cursor character. Most tests fill an array of small structs
 * and loop over it under SCOPED_TRACE, so a failing expectation names the source text that caused
 * it. CHECK_CASES is the shared loop for the error tables. Every result is read back from the
 * fixture's sl object after a compile call, so each check must come after the compile it refers to
 * and before the next one. A second fixture, built over LowEndServer, covers built-ins that are
 * limited to high-end platforms.
 */
#include "shader_language_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using SL = ShaderLanguage;
using RS = RenderingServer;

// Converts to std::string through UTF-8 so that gtest can compare the result with plain string
// literals and print both sides readably. The pointer from get_data belongs to a temporary that
// lives until the end of the full expression, and the std::string is built from it before that
// point.
std::string parse_str(const String &p_s) {
    return p_s.utf8().get_data();
}

// One source text and its expected outcome. An empty message means the text must compile, and in
// that case line is not read. mode defaults to spatial, so only non-spatial cases list it, and it
// has to agree with the shader_type written in the text.
struct ErrorCase {
    const char *code;
    const char *message; // "" when the text compiles
    int line;
    RS::ShaderMode mode = RS::SHADER_SPATIAL;
};

// Compiles each text and checks the first message and its line.
#define CHECK_CASES(m_cases)                                                                                           \
    for (const ErrorCase &c : m_cases) {                                                                               \
        SCOPED_TRACE(c.code);                                                                                          \
        const Error err = compile(c.code, c.mode);                                                                     \
        EXPECT_EQ(parse_str(sl->get_error_text()), c.message);                                                         \
        if (c.message[0]) {                                                                                            \
            EXPECT_NE(err, OK);                                                                                        \
            EXPECT_EQ(sl->get_error_line(), c.line);                                                                   \
        } else {                                                                                                       \
            EXPECT_EQ(err, OK);                                                                                        \
        }                                                                                                              \
    }

// Covers top-level declarations: shader_type, structs, uniform groups, varyings, global constants,
// function headers, render modes and stencil modes. For each case, only the first error message
// and its line are compared.
TEST_F(ShaderLanguageTest, DeclarationErrors) {
    // Some worked limits from the table. Eight mat4 varyings are reported as 32 used, which is
    // four per element, one more than the 31 allowed. A stencil reference of 255 passes and 256
    // fails. "group_uniforms a.b;" followed by a bare "group_uniforms;" closes the group, but a
    // bare one with no open group is an error. A function and a const may share the name f, but a
    // function and a uniform may not.
    const ErrorCase cases[] = {
        {"",
         "Expected 'shader_type' at the beginning of shader. Valid types are: 'spatial', 'canvas_item', 'particles', "
         "'sky', 'fog'.",
         1},
        {"shader_type spatial", "Expected a ';' after 'shader_type spatial'.", 1},
        {"shader_type water;",
         "Invalid shader type. Valid types are: 'spatial', 'canvas_item', 'particles', 'sky', 'fog'", 1},
        {"shader_type spatial;\nshader_type spatial;", "Shader type is already defined.", 2},
        {"shader_type spatial;\nstruct S { float a; };\nstruct S { float b; };", "Redefinition of 'S'.", 3},
        {"shader_type spatial;\nstruct S { };", "Empty structs are not allowed.", 2},
        {"shader_type spatial;\nstruct S { S a; };", "Expected data type.", 2},
        {"shader_type spatial;\nstruct S { sampler2D t; };", "A 'sampler2D' data type is not allowed here.", 2},
        {"shader_type spatial;\nstruct S { float a; float a; };", "Redefinition of 'a'.", 2},
        {"shader_type spatial;\nstruct S { float[2] a, b; };\nstruct T { S s; float c[3]; };", "", 0},
        {"shader_type spatial;\ngroup_uniforms;", "Group needs to be opened before.", 2},
        {"shader_type spatial;\ngroup_uniforms a.b;\ngroup_uniforms;", "", 0},
        {"shader_type spatial;\ngroup_uniforms a b;", "Expected a ';' or '.'.", 2},
        {"shader_type particles;\nvarying float v;", "Varyings cannot be used in 'particles' shaders.", 2,
         RS::SHADER_PARTICLES},
        {"shader_type spatial;\nvarying flat bool v;",
         "Interpolation modifier 'flat' cannot be used with boolean types.", 2},
        {"shader_type spatial;\nvarying sampler2D v;", "Invalid data type for varying.", 2},
        {"shader_type spatial;\nvarying float v[2] x;", "Expected a ';'.", 2},
        {"shader_type spatial;\nvarying float v x;", "Expected a ';' or '['.", 2},
        {"shader_type spatial;\nvarying int v;\nvoid vertex() {}",
         "Varying with integer data type must be declared with `flat` interpolation qualifier.", 2},
        {"shader_type spatial;\nvarying flat int v;", "", 0},
        {"shader_type spatial;\nvarying mat4 v[8];",
         "Too many varyings used in shader (32 used, maximum supported is 31).", 2},
        {"shader_type spatial;\nfloat x = 1.0;",
         "Global non-constant variables are not supported. Expected 'const' keyword before constant definition.", 2},
        {"shader_type spatial;\nfloat x;", "Expected initialization of constant.", 2},
        {"shader_type spatial;\nconst float x[] = float[](1.0);", "Expected a '{'.", 2},
        {"shader_type spatial;\nconst float x[3] = {1.0, 2.0};", "Array size mismatch. Expected 3 elements (found 2).",
         2},
        {"shader_type spatial;\nconst highp float x[2] = mediump float[2](1.0, 2.0);",
         "Cannot convert from 'mediump float[2]' to 'highp float[2]'.", 2},
        {"shader_type spatial;\nconst float x[] = {1.0, 2.0, 3.0};\nconst float y = x[2];", "", 0},
        {"shader_type spatial;\nconst int A = 2, B = A * 3;", "", 0},
        // A size before the first name applies to every name; empty brackets take the first initializer's size.
        {"shader_type spatial;\nconst float[] a = {1.0, 2.0}, b = {3.0, 4.0};\nconst float c = b[1];", "", 0},
        {"shader_type spatial;\nconst float[] a = {1.0, 2.0}, b = float[2](3.0, 4.0);", "", 0},
        {"shader_type spatial;\nconst float[] a = {1.0, 2.0}, b = {3.0};",
         "Array size mismatch. Expected 2 elements (found 1).", 2},
        {"shader_type spatial;\nconst float[2] a = {1.0, 2.0}, b = {3.0, 4.0};", "", 0},
        {"shader_type spatial;\nconst float a[2] = {1.0, 2.0}, b = 3.0;", "", 0},
        {"shader_type spatial;\nconst sampler2D t;", "Invalid constant type (samplers are not allowed).", 2},
        {"shader_type spatial;\nconts float x = 1.0;", "Expected constant, function, uniform or varying.", 2},
        {"shader_type spatial;\nconst float f() {}", "'const' qualifier cannot be used with a function return type.",
         2},
        {"shader_type spatial;\nvoid x;", "Expected '(' after function identifier.", 2},
        {"shader_type spatial;\nfloat f() { return 1.0; }\nconst float f = 1.0;", "", 0},
        {"shader_type spatial;\nfloat f() { return 1.0; }\nuniform float f;", "Redefinition of 'f'.", 3},
        {"shader_type spatial;\ninstance uniform float a;", "", 0},
        {"shader_type sky;\ninstance uniform float a;", "Uniform instances are not yet implemented for 'sky' shaders.",
         2, RS::SHADER_SKY},
        {"shader_type spatial;\nglobal float a;", "Expected a 'uniform' after 'global'.", 2},
        {"shader_type spatial;\nrender_mode blend_add, blend_mix;",
         "Redefinition of render mode: 'blend_mix'. The 'blend' mode has already been set to 'blend_add'.", 2},
        {"shader_type spatial;\nrender_mode blend_add;\nrender_mode blend_mix;",
         "Redefinition of render mode: 'blend_mix'. The 'blend' mode has already been set to 'blend_add'.", 3},
        {"shader_type spatial;\nrender_mode cull_back, cull_back;", "Duplicated render mode: 'cull_back'.", 2},
        {"shader_type spatial;\nrender_mode unshadedx;", "Invalid render mode: 'unshadedx'.", 2},
        {"shader_type spatial;\nrender_mode unshaded", "Unexpected token: 'EOF'.", 2},
        {"shader_type spatial;\nstencil_mode 5, 7;", "Duplicated stencil mode reference value: '7'.", 2},
        {"shader_type spatial;\nstencil_mode 256;", "Stencil mode reference value cannot be greater than 255: '256'.",
         2},
        {"shader_type spatial;\nstencil_mode 255;", "", 0},
    };
    // Uses EXPECT rather than ASSERT, so every row runs even after an earlier row fails. Each row
    // is compiled on its own by the same front end.
    CHECK_CASES(cases);
}

// Checks that render modes are stored in the order they were written and that stencil_mode sets
// stencil_reference.
TEST_F(ShaderLanguageTest, ModesAreRecordedInOrder) {
    // This is an ASSERT so that a parse failure stops the test before the shader tree is
    // dereferenced. The streamed error text shows why the compile failed.
    ASSERT_EQ(compile("shader_type spatial;\nrender_mode unshaded, blend_add;\nstencil_mode 0;"), OK)
        << parse_str(sl->get_error_text());
    // get_shader is read only after the compile above has returned OK.
    const SL::ShaderNode *shader = sl->get_shader();
    // The size is checked with ASSERT before indices 0 and 1 are read.
    ASSERT_EQ(shader->render_modes.size(), 2);
    EXPECT_EQ(shader->render_modes[0], StringName("unshaded"));
    EXPECT_EQ(shader->render_modes[1], StringName("blend_add"));
    // The value 0 comes from "stencil_mode 0" in the source.
    EXPECT_EQ(shader->stencil_reference, 0);
}

// Checks how uniforms are numbered and how their hints are stored. Texture uniforms take their own
// texture_order and texture_binding counters. Other uniforms take a separate order counter, and
// instance uniforms take their own counters again. Both the group and the subgroup come from a
// single group_uniforms line.
TEST_F(ShaderLanguageTest, UniformNumberingAndHints) {
    ASSERT_EQ(compile("shader_type spatial;\n"
                      "uniform sampler2D a;\n"
                      "uniform sampler2D arr[3];\n"
                      "uniform sampler2D screen : hint_screen_texture;\n"
                      "uniform sampler2D b : source_color, hint_default_black;\n"
                      "uniform float f : hint_range(0, 10);\n"
                      "instance uniform float inst;\n"
                      "uniform vec4 c : source_color, color_conversion_disabled;\n"
                      "uniform int e : hint_enum(\"x\", \"y\", \"z\");\n"
                      "group_uniforms g.sub;\n"
                      "uniform float d = 1;\n"),
              OK)
        << parse_str(sl->get_error_text());
    // The reference into the shader tree stays valid only until the next compile on sl.
    const HashMap<StringName, SL::ShaderNode::Uniform> &u = sl->get_shader()->uniforms;
    // This is the first sampler, so both of its counters start at 0.
    EXPECT_EQ(u["a"].texture_order, 0);
    EXPECT_EQ(u["a"].texture_binding, 0);
    // The array takes one texture_order but three bindings, 1 to 3.
    EXPECT_EQ(u["arr"].texture_order, 1);
    EXPECT_EQ(u["arr"].texture_binding, 1);
    // The binding is 4 because the three-element array before it used bindings 1, 2 and 3: 1 + 3 =
    // 4.
    EXPECT_EQ(u["screen"].texture_order, 2);
    EXPECT_EQ(u["screen"].texture_binding, 4);
    // The screen texture gave its number back.
    EXPECT_EQ(u["b"].texture_order, 2);
    EXPECT_EQ(u["b"].texture_binding, 4);
    // source_color is recorded as the use_color flag. hint_default_black is stored as the hint,
    // separately from it.
    EXPECT_TRUE(u["b"].use_color);
    EXPECT_EQ(u["b"].hint, SL::ShaderNode::Uniform::HINT_DEFAULT_BLACK);
    // The first non-texture uniform gets order 0, because textures are counted separately.
    EXPECT_EQ(u["f"].order, 0);
    // The range's upper bound of 10 was written as an int literal and is stored as a float.
    EXPECT_FLOAT_EQ(u["f"].hint_range[1], 10.0f);
    // hint_range was given only two arguments, so the third slot holds a step of 0.001.
    EXPECT_FLOAT_EQ(u["f"].hint_range[2], 0.001f);
    // The instance uniform starts its own order, prop_order and instance_index counters at 0.
    EXPECT_EQ(u["inst"].order, 0);
    EXPECT_EQ(u["inst"].prop_order, 0);
    EXPECT_EQ(u["inst"].instance_index, 0);
    // c gets order 1 right after f's 0, so the instance uniform between them did not take a slot
    // in this counter.
    EXPECT_EQ(u["c"].order, 1);
    // color_conversion_disabled is stored as the hint, while the preceding source_color is kept as
    // use_color.
    EXPECT_EQ(u["c"].hint, SL::ShaderNode::Uniform::HINT_COLOR_CONVERSION_DISABLED);
    // Each quoted name in hint_enum becomes one entry, so there are 3 here.
    EXPECT_EQ(u["e"].hint_enum_names.size(), 3);
    // "group_uniforms g.sub;" is split at the dot: g becomes the group and sub the subgroup of
    // every uniform declared after it.
    EXPECT_EQ(parse_str(u["d"].group), "g");
    EXPECT_EQ(parse_str(u["d"].subgroup), "sub");
    // The size is checked with ASSERT before element 0 is read.
    ASSERT_EQ(u["d"].default_value.size(), 1);
    // The int literal 1 given as the default of a float uniform is stored already converted, as
    // 1.0.
    EXPECT_FLOAT_EQ(u["d"].default_value[0].real, 1.0f);
}

// Covers the rules for uniform hints, scopes, arrays and default values. It also covers a count
// limit on instance uniforms and a hint that depends on the current rendering method.
TEST_F(ShaderLanguageTest, UniformErrors) {
    // Each hint kind may appear only once per uniform. color_conversion_disabled must follow
    // source_color. Filter and repeat hints apply only to samplers, and sampler arrays accept
    // them. Range hints, default values and the global scope are refused on uniform arrays.
    // instance_index accepts only 0 to 15.
    const ErrorCase cases[] = {
        {"shader_type spatial;\nuniform vec2 v : hint_range(0, 1);", "Range hint is for 'float' and 'int' only.", 2},
        {"shader_type spatial;\nuniform uint v : hint_enum(\"a\");", "Enum hint is for 'int' only.", 2},
        {"shader_type spatial;\nuniform vec4 c : color_conversion_disabled, source_color;",
         "Hint 'color_conversion_disabled' should be preceded by 'source_color'.", 2},
        {"shader_type spatial;\nuniform sampler2D t : hint_normal, hint_default_white;",
         "Redefinition of hint: 'hint_default_white'. The hint has already been set to 'hint_normal'.", 2},
        {"shader_type spatial;\nuniform sampler2D t : filter_linear, filter_linear;",
         "Duplicated filter mode: 'filter_linear'.", 2},
        {"shader_type spatial;\nuniform float t : filter_linear;", "This hint is only for sampler types.", 2},
        {"shader_type spatial;\nuniform float a[2] : hint_range(0, 1);",
         "This hint is not supported for uniform arrays.", 2},
        {"shader_type spatial;\nuniform sampler2D a[2] : filter_linear, repeat_enable;", "", 0},
        {"shader_type spatial;\nuniform float a[2] = 1.0;",
         "Setting default values to uniform arrays is not supported.", 2},
        {"shader_type spatial;\nglobal uniform float a[2];",
         "The 'SCOPE_GLOBAL' qualifier is not supported for uniform arrays.", 2},
        {"shader_type spatial;\ninstance uniform sampler2D a;",
         "The 'SCOPE_INSTANCE' qualifier is not supported for sampler types.", 2},
        {"shader_type spatial;\nuniform vec3 a = 1.0;", "Can't convert constant to 'vec3'.", 2},
        {"shader_type spatial;\ninstance uniform float a : instance_index(16);",
         "Allowed instance uniform indices must be within [0..15] range.", 2},
        {"shader_type spatial;\nuniform float a", "Expected a ';'.", 2},
        {"shader_type canvas_item;\nuniform sampler2D d : hint_depth_texture;",
         "'hint_depth_texture' is not supported in 'canvas_item' shaders.", 2, RS::SHADER_CANVAS_ITEM},
        {"shader_type spatial;\nuniform sampler2D n : hint_normal_roughness_texture;",
         "'hint_normal_roughness_texture' is only available when using the Zerivid+ renderer.", 2},
    };
    // All of these rows run under the rendering method the fixture sets up, and under that method
    // hint_normal_roughness_texture is refused.
    CHECK_CASES(cases);

    // The loop below builds 17 instance uniforms named u0 to u16, one more than the limit of 16.
    String many = "shader_type spatial;\n";
    for (int i = 0; i < 17; i++) {
        many += "instance uniform float u" + itos(i) + ";\n";
    }
    EXPECT_EQ(error_of(many), "Too many 'instance' uniforms in shader, maximum supported is 16.");
    EXPECT_EQ(sl->get_error_line(), 18);

    // This changes state on the shared os object, so it comes after the table; otherwise the
    // refusal case above would no longer hold.
    os->set_current_rendering_method("forward_plus");
    // The same source line as the last table row now compiles, because the outcome depends on the
    // rendering method.
    EXPECT_EQ(error_of("shader_type spatial;\nuniform sampler2D n : hint_normal_roughness_texture;"), "");
}

// Covers function headers, overloads, parameter qualifiers, return requirements, calls to
// processor functions and recursion.
TEST_F(ShaderLanguageTest, FunctionDefinitions) {
    // Overloads are told apart by parameter types, so changing only the return type is a
    // redefinition. A return inside an if is enough to satisfy the non-void rule. Calling vertex
    // before it is defined gives "no matching function", while calling it after it is defined
    // gives "can't be called".
    const ErrorCase cases[] = {
        {"shader_type spatial;\nvoid vertex() {}\nvoid vertex() {}", "Redefinition of 'vertex'.", 3},
        {"shader_type spatial;\nvoid vertex(float a) {}", "Function 'vertex' expects no arguments.", 2},
        {"shader_type spatial;\nfloat vertex() { return 1.0; }", "Function 'vertex' must be of 'void' return type.", 2},
        {"shader_type spatial;\nfloat f(float a) { return a; }\nfloat f(vec2 a) { return a.x; }", "", 0},
        {"shader_type spatial;\nfloat f(float a) { return a; }\nint f(float b) { return 1; }", "Redefinition of 'f'.",
         3},
        {"shader_type spatial;\nvoid f(const out float a) {}",
         "The 'out' qualifier cannot be used within a function parameter declared with 'const'.", 2},
        {"shader_type spatial;\nvoid f(out sampler2D t) {}", "Opaque types cannot be output parameters.", 2},
        {"shader_type spatial;\nvoid f(float a, float a) {}", "Redefinition of 'a'.", 2},
        {"shader_type spatial;\nuniform float u;\nvoid f(float u) {}", "Redefinition of 'u'.", 3},
        {"shader_type spatial;\nfloat f() {}", "Expected at least one 'return' statement in a non-void function.", 2},
        {"shader_type spatial;\nfloat f(bool c) { if (c) { return 1.0; } }", "", 0},
        {"shader_type spatial;\nvoid f() x", "Expected a '{' to begin function.", 2},
        {"shader_type spatial;\nvoid g() { vertex(); }\nvoid vertex() {}", "No matching function found for: 'vertex'.",
         2},
        {"shader_type spatial;\nvoid vertex() {}\nvoid g() { vertex(); }",
         "Function 'vertex' can't be called from source code.", 3},
        {"shader_type spatial;\nvoid f() { f(); }", "Recursion is not allowed.", 2},
    };
    // Only the first error of each row is compared, in the order the rows are listed.
    CHECK_CASES(cases);

    // The ASSERT makes sure the tree exists before the function map is read.
    ASSERT_EQ(compile("shader_type spatial;\nfloat f(float a) { return a; }\nfloat f(vec2 a) { return a.x; }"), OK);
    // The second definition of f is stored under the key "f@2".
    EXPECT_TRUE(sl->get_shader()->functions.has("f@2"));
}

// Covers control flow: if, while, for, switch and its case labels, break, continue, return,
// discard, empty statements and missing separators.
TEST_F(ShaderLanguageTest, StatementErrors) {
    // Each for clause accepts comma lists, but a trailing comma is reported with the token found
    // instead. A loop variable is gone after the loop. An int switch needs int constant labels and
    // a uint switch needs u-suffixed ones, so -1u, -K and i are refused. K counts as the label 3
    // when checking for duplicates. The same label used in two separate switches is fine.
    const ErrorCase cases[] = {
        {"shader_type spatial;\nvoid f(bool c) {\nif (c) }\n}", "Expected a '}'.", 3},
        {"shader_type spatial;\nvoid f() {\nif (1) {}\n}", "Expected a boolean expression.", 3},
        {"shader_type spatial;\nvoid f() {\nwhile (1) {}\n}", "Expected a boolean expression.", 3},
        {"shader_type spatial;\nvoid f() {\nswitch (1.0) {}\n}", "Expected an integer or unsigned integer expression.",
         3},
        {"shader_type spatial;\nvoid f(int i) {\nswitch (i) {}\n}", "Expected a 'case' or 'default'.", 3},
        {"shader_type spatial;\nvoid f() {\nfor (;;) {}\n}", "", 0},
        {"shader_type spatial;\nvoid f(int i) {\nfor (i = 0; i < 4; i++) {}\n}",
         "The left expression is expected to be a variable declaration.", 3},
        {"shader_type spatial;\nvoid f() {\nfor (int i = 0; i; i++) {}\n}",
         "The middle expression is expected to have a boolean data type.", 3},
        {"shader_type spatial;\nvoid f() {\nfor (int i = 0, j = 0; i < 4, j < 2; i++, j++) {}\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nfor (int i = 0; i < 4,; i++) {}\n}",
         "Expected expression, found: 'SEMICOLON'.", 3},
        {"shader_type spatial;\nvoid f() {\nfor (int i = 0; i < 4; i++,) {}\n}",
         "Expected expression, found: 'PARENTHESIS_CLOSE'.", 3},
        {"shader_type spatial;\nvoid f() {\nfor (int i = 0; i < 4; i++) {}\ni = 1;\n}",
         "Unknown identifier in expression: 'i'.", 4},
        {"shader_type spatial;\nvoid f(int i) {\nswitch (i) { case 1: break; case 1: break; }\n}",
         "Duplicated case label: 1.", 3},
        {"shader_type spatial;\nvoid f(int i) {\nswitch (i) { case -2: break; }\nswitch (i) { case -2: break; }\n}", "",
         0},
        {"shader_type spatial;\nvoid f(uint i) {\nswitch (i) { case 1: break; }\n}",
         "Expected an unsigned integer constant.", 3},
        {"shader_type spatial;\nvoid f(uint i) {\nswitch (i) { case 1u: break; }\n}", "", 0},
        {"shader_type spatial;\nvoid f(uint i) {\nswitch (i) { case -1u: break; }\n}",
         "Expected an unsigned integer constant.", 3},
        {"shader_type spatial;\nvoid f(int i) {\nswitch (i) { case i: break; }\n}", "Expected an integer constant.", 3},
        {"shader_type spatial;\nconst int K = 3;\nvoid f(int i) {\nswitch (i) { case -K: break; }\n}",
         "Expected an integer constant.", 4},
        {"shader_type spatial;\nconst int K = 3;\nvoid f(int i) {\nswitch (i) { case K: break; case 3: break; }\n}",
         "Duplicated case label: 3.", 4},
        {"shader_type spatial;\nvoid f(int i) {\nswitch (i) { default: break; case 1: break; }\n}", "", 0},
        {"shader_type spatial;\nvoid f(int i) {\nswitch (i) { default: case 1: break; }\n}",
         "'case' must be placed within a 'switch' block.", 3},
        {"shader_type spatial;\nvoid f(int i) {\nswitch (i) { default: break; default: break; }\n}",
         "Default case must be defined only once.", 3},
        {"shader_type spatial;\nvoid f(int i) {\nfor (int j = 0; j < 2; j++) { switch (i) { case 0: continue; } }\n}",
         "'continue' is not allowed outside of a loop.", 3},
        {"shader_type spatial;\nvoid f() {\nbreak;\n}",
         "'break' is not allowed outside of a loop or 'switch' statement.", 3},
        // A break inside a nested block does not end the label's block; the switch ends at its own brace.
        {"shader_type spatial;\nvoid f(int i) {\nswitch (i) { case 0: { if (i > 1) { break; } i = 2; } case 1: i = 3; "
         "}\ni = 4;\n}",
         "", 0},
        {"shader_type spatial;\nvoid f(int i) {\nswitch (i) { case 0: break; i = 1; }\n}",
         "A switch may only contain 'case' and 'default' blocks.", 3},
        {"shader_type spatial;\nvec3 f() {\nreturn;\n}", "Expected 'return' with an expression of type 'vec3'.", 3},
        {"shader_type spatial;\nfloat[2] f() {\nreturn 1.0;\n}",
         "Expected return with an expression of type 'float[2]'.", 3},
        {"shader_type spatial;\nvoid f() {\nreturn 1;\n}", "'void' function cannot return a value.", 3},
        {"shader_type spatial;\nvoid fragment() {\nreturn;\n}",
         "Using 'return' in the 'fragment' processor function is incorrect.", 3},
        {"shader_type spatial;\nvoid vertex() {\ndiscard;\n}",
         "'discard' cannot be used within the 'vertex' processor function.", 3},
        {"shader_type spatial;\nvoid fragment() {\ndiscard;\n}", "", 0},
        {"shader_type particles;\nvoid process() {\ndiscard;\n}",
         "Use of 'discard' is not supported for the 'particles' shader type.", 3, RS::SHADER_PARTICLES},
        {"shader_type spatial;\nvoid f() {\n;\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nfloat a = 1.0\n}", "Expected a ',' or ';'.", 4},
    };
    CHECK_CASES(cases);
}

// Nesting depth is capped at 128 for both blocks and parentheses. The inputs are far deeper than
// that and never closed, so the limit has to stop them with an error.
TEST_F(ShaderLanguageTest, DeepNestingIsAnErrorNotACrash) {
    String code = "shader_type spatial;\nvoid f() {\n";
    // 5000 opening braces after the function header, with no closing brace.
    for (int i = 0; i < 5000; i++) {
        code += "{";
    }
    // Only the message is checked here, not the line.
    EXPECT_EQ(error_of(code), "Nesting is too deep (more than 128 levels).");

    code = "shader_type spatial;\nconst float X = ";
    // 5000 opening parentheses in a global constant initializer, so the same limit also applies
    // outside function bodies.
    for (int i = 0; i < 5000; i++) {
        code += "(";
    }
    EXPECT_EQ(error_of(code), "Nesting is too deep (more than 128 levels).");
}

// Covers local variable and array declarations: where the size goes, constant sizes, array
// assignment sizes, const initialization, precision on bool, and shadowing.
TEST_F(ShaderLanguageTest, LocalDeclarations) {
    // An array size may be written after the type or after the name, but not in both places. The
    // size must be a positive integer constant, so 0 and a parameter are refused while a const N
    // is accepted. A local may not reuse a parameter's name, but an inner block may.
    const ErrorCase cases[] = {
        {"shader_type spatial;\nvoid f() {\nfloat[3] a, b;\na = b;\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nfloat[2] a[2];\n}", "Array size is already defined.", 3},
        {"shader_type spatial;\nvoid f(int n) {\nfloat a[n];\n}", "Expected a positive integer constant.", 3},
        {"shader_type spatial;\nconst int N = 4;\nvoid f() {\nfloat a[N];\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nfloat a[0];\n}", "Expected a positive integer constant.", 3},
        {"shader_type spatial;\nvoid f() {\nfloat a[3];\na = {1.0, 2.0};\n}",
         "Array size mismatch. Expected 3 elements (found 2).", 4},
        {"shader_type spatial;\nvoid f() {\nfloat a[3];\na = float[2](1.0, 2.0);\n}",
         "Cannot convert from 'float[2]' to 'float[3]'.", 4},
        {"shader_type spatial;\nvoid f() {\nfloat a[3];\na = float[](1.0, 2.0, 3.0);\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nfloat a[3];\nfloat b[2];\na = b;\n}",
         "Invalid assignment of 'float[2]' to 'float[3]'.", 5},
        {"shader_type spatial;\nvoid f() {\nfloat a[];\n}", "Expected array initialization.", 3},
        {"shader_type spatial;\nvoid f() {\nconst float a;\n}", "Expected initialization of constant.", 3},
        {"shader_type spatial;\nvoid f() {\nsampler2D t;\n}", "Invalid variable type (samplers are not allowed).", 3},
        {"shader_type spatial;\nvoid f() {\nlowp bool b;\n}", "The precision modifier cannot be used on boolean types.",
         3},
        {"shader_type spatial;\nvoid f() {\nfloat a;\nfloat a;\n}", "Redefinition of 'a'.", 4},
        {"shader_type spatial;\nvoid f(float a) {\nfloat a;\n}", "Redefinition of 'a'.", 3},
        {"shader_type spatial;\nvoid f(float a) {\n{ float a = 2.0; }\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nfloat x = 1;\n}", "Invalid assignment of 'int' to 'float'.", 3},
        {"shader_type spatial;\nuniform float u;\nvoid f() {\nconst float c = u;\n}", "Expected constant expression.",
         4},
        {"shader_type spatial;\nvoid f() {\nfloat a[2] = {1.0, 2.0}, b[3] = {1.0, 2.0, 3.0};\n}", "", 0},
    };
    // The line checked for each row is the line of the statement that breaks the rule.
    CHECK_CASES(cases);
}

// Covers operator type rules, swizzles, indexing, assignment targets, removed built-ins,
// ternaries, and division and modulo by constant zero.
TEST_F(ShaderLanguageTest, ExpressionErrors) {
    const ErrorCase cases[] = {
        {"shader_type spatial;\nvoid f() {\nvec2 a = vec2(1.0);\nvec3 b = vec3(1.0);\nvec2 c = a + b;\n}",
         "Invalid arguments to operator '+': 'vec2, vec3'.", 5},
        {"shader_type spatial;\nvoid f() {\nfloat x = 1 + 1.0;\n}", "Invalid arguments to operator '+': 'int, float'.",
         3},
        {"shader_type spatial;\nvoid f() {\nvec3 v;\nvec2 a = v.xg;\n}",
         "Cannot combine symbols from different sets in expression '.xg'.", 4},
        {"shader_type spatial;\nvoid f() {\nvec3 v;\nvec4 a = v.xyzw;\n}",
         "Invalid member for 'vec3' expression: '.xyzw'.", 4},
        {"shader_type spatial;\nvoid f() {\nvec3 v;\nvec3 a = v.xxy;\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nvec3 v;\nv.xx = vec2(1.0);\n}", "Swizzling assignment contains duplicates.",
         4},
        {"shader_type spatial;\nvoid f() {\nmat2 m;\nvec2 a = m[2];\n}", "Index [2] out of range [0..1].", 4},
        {"shader_type spatial;\nvoid f(int i) {\nmat2 m;\nvec2 a = m[i];\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nmat2 m;\nvec2 a = m[1.0];\n}",
         "Only integer expressions are allowed for indexing.", 4},
        {"shader_type spatial;\nvoid f() {\nfloat a[3];\nfloat b = a[-1];\n}", "Index [-1] out of range [0..2].", 4},
        {"shader_type spatial;\nvoid f() {\nfloat a = 1.0;\nfloat b = a[0];\n}",
         "An object of type 'float' can't be indexed.", 4},
        {"shader_type spatial;\nuniform vec2 u;\nvoid f() {\nu.x = 1.0;\n}", "Assignment to uniform.", 4},
        {"shader_type spatial;\nconst float c[2] = {1.0, 2.0};\nvoid f() {\nc[0] = 1.0;\n}",
         "Constants cannot be modified.", 4},
        {"shader_type spatial;\nfloat g() { return 1.0; }\nvoid f() {\ng() = 1.0;\n}", "Assignment to function.", 4},
        {"shader_type spatial;\nvoid f() {\nfloat a; float b;\n(a + b) = 1.0;\n}", "Assignment to constant expression.",
         4},
        {"shader_type spatial;\nvoid f() {\nfloat a = SCREEN_TEXTURE;\n}",
         "SCREEN_TEXTURE has been removed in favor of using hint_screen_texture with a uniform.\nTo continue with "
         "minimal code changes add 'uniform sampler2D SCREEN_TEXTURE : hint_screen_texture, filter_linear_mipmap;' "
         "near the top of your shader.",
         3},
        {"shader_type spatial;\nfloat g() { return 1.0; }\nvoid f() {\nfloat a = g;\n}",
         "Can't use function as identifier: 'g'.", 4},
        {"shader_type spatial;\nvoid f() {\nfloat a = void;\n}", "Void value not allowed in expression.", 3},
        {"shader_type spatial;\nvoid f() {\nfloat a = (1.0;\n}", "Expected ')' in expression.", 3},
        {"shader_type spatial;\nvoid f() {\nfloat a = float;\n}", "Expected '(' after the type name.", 3},
        {"shader_type spatial;\nvoid f() {\nfloat a = -;\n}", "Invalid arguments to unary operator '-': void.", 3},
        {"shader_type spatial;\nvoid f(bool c) {\nfloat a = c ? 1.0;\n}",
         "Invalid argument to ternary operator: 'bool, float, void'.", 3},
        {"shader_type spatial;\nvoid f(bool c) {\nfloat a = c ? -1.0 : 2.0;\n}", "", 0},
        {"shader_type spatial;\nvoid f(bool a, bool b) {\nfloat x = a ? b ? 1.0 : 2.0 : 3.0;\nfloat y = a ? 1.0 : b ? "
         "2.0 : 3.0;\n}",
         "", 0},
        {"shader_type spatial;\nuniform sampler2D t;\nuniform sampler2D s;\nvoid f(bool c) {\nvec4 a = texture(c ? t : "
         "s, vec2(0.0));\n}",
         "Invalid argument to ternary operator: 'bool, sampler2D, sampler2D'.", 5},
        {"shader_type spatial;\nvoid f() {\nivec3 a = 2 % ivec3(1);\n}",
         "Invalid arguments to operator '%': 'int, ivec3'.", 3},
        {"shader_type spatial;\nvoid f() {\nivec3 a = 2 & ivec3(1);\nuvec2 b = uvec2(1u) << 1u;\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nuvec2 b = uvec2(1u) << 1;\n}",
         "Invalid arguments to operator '<<': 'uvec2, int'.", 3},
        {"shader_type spatial;\nvoid f() {\nmat2 m = -mat2(1.0);\n}", "Invalid arguments to unary operator '-': mat2.",
         3},
        {"shader_type spatial;\nvoid f() {\nvec4 v; mat4 m;\nv *= m;\nm *= 2.0;\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nvec4 v; mat4 m;\nm *= v;\n}",
         "Invalid arguments to operator '*=': 'mat4, vec4'.", 4},
        {"shader_type spatial;\nvoid f() {\nint a[2];\nint b = a.length();\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nconst int a = 1 / 0;\nint b = 1 / 0;\n}", "Division by zero error.", 3},
        {"shader_type spatial;\nvoid f() {\nconst uint a = 5u % 0u;\n}", "Modulo by zero error.", 3},
        {"shader_type spatial;\nvoid f() {\nfloat a = 1.0 % 0.0;\n}",
         "Invalid arguments to operator '%': 'float, float'.", 3},
    };
    // Each row stops at its first error, so a later mistake in the same text is not checked.
    CHECK_CASES(cases);
}

// Covers where a varying may be assigned or read, depending on the processor function and on
// whether it is a bool.
TEST_F(ShaderLanguageTest, VaryingRules) {
    const ErrorCase cases[] = {
        {"shader_type spatial;\nvarying vec3 v;\nvoid vertex() { v = vec3(1.0); }\nvoid fragment() { v = vec3(0.0); }",
         "Varyings which assigned in 'vertex' function may not be reassigned in 'fragment' or 'light'.", 4},
        {"shader_type spatial;\nvarying vec3 v;\nvoid fragment() { v = vec3(1.0); }\nvoid vertex() { v = vec3(0.0); }",
         "Varyings which assigned in 'fragment' function may not be reassigned in 'vertex' or 'light'.", 4},
        {"shader_type spatial;\nvarying bool v;\nvoid vertex() { v = true; }",
         "Varying with 'bool' data type may only be assigned in the 'fragment' function.", 3},
        {"shader_type spatial;\nvarying bool v;\nvoid fragment() { v = true; }", "", 0},
        {"shader_type spatial;\nvarying float v;\nvoid light() { v = 1.0; }",
         "Varying may not be assigned in the 'light' function.", 3},
        {"shader_type spatial;\nvarying bool v;\nvoid light() { bool b = v; }",
         "Varying 'v' must be assigned in the 'fragment' function first.", 3},
        {"shader_type spatial;\nvarying bool v;\nvoid vertex() { bool b = v; }",
         "Varying with 'bool' data type may only be used in the 'fragment' function.", 3},
        {"shader_type spatial;\nvarying float v;\nvoid light() { float b = v; }", "", 0},
        {"shader_type spatial;\nvarying vec3 v;\nvoid g(out vec3 x) { x = vec3(0.0); }\nvoid vertex() { v = vec3(1.0); "
         "}\nvoid fragment() { g(v); }",
         "Varying 'v' cannot be passed for the 'out' parameter in that context.", 5},
    };
    // The order of function definitions in each text matters, because some rows differ only in
    // which function writes the varying first.
    CHECK_CASES(cases);
}

// Covers constructor and built-in argument matching, out and inout arguments, overload
// diagnostics, struct constructors, stage-restricted built-ins, and passing samplers to user
// functions.
TEST_F(ShaderLanguageTest, CallChecks) {
    const ErrorCase cases[] = {
        {"shader_type spatial;\nvoid f() {\nvec3 v = vec3(1, 2, 3);\nvec3 w = vec3(vec2(1.0), 1.0);\n}", "", 0},
        {"shader_type spatial;\nvoid f() {\nmat2 m = mat2(mat2(1.0));\n}",
         "Invalid arguments for the built-in function: \"mat2(mat2)\".", 3},
        {"shader_type spatial;\nvoid f() {\nivec2 a = ivec2(3000000000u, 1u);\n}",
         "Invalid arguments for the built-in function: \"ivec2(uint,uint)\".", 3},
        {"shader_type spatial;\nvoid f(uint u) {\nfloat a = min(1, 2);\nuint b = min(u, 2u);\nfloat c = abs(-1);\n}",
         "", 0},
        {"shader_type spatial;\nuniform sampler2D t;\nvoid f() {\nvec4 a = texture(t, vec2(0.0), 0);\n}", "", 0},
        {"shader_type spatial;\nuniform isampler2D t;\nvoid f() {\nivec4 a = texture(t, vec2(0.0));\n}", "", 0},
        {"shader_type spatial;\nuniform sampler2D t;\nvoid f() {\nvec4 a = textureGather(t, vec2(0.0), 2);\n}", "", 0},
        {"shader_type spatial;\nuniform sampler2D t;\nvoid f() {\nvec4 a = textureGather(t, vec2(0.0), 4);\n}",
         "Expected integer constant within [0..3] range.", 4},
        {"shader_type spatial;\nuniform sampler2D t;\nvoid f() {\nvec4 a = textureGather(t, vec2(0.0), 1u);\n}",
         "Expected integer constant within [0..3] range.", 4},
        {"shader_type spatial;\nvoid f(float x) {\nfloat a = modf(x, 1.0);\n}",
         "Argument 2 of function 'modf' is not a variable, array, or member.", 3},
        {"shader_type spatial;\nuniform float c;\nvoid f(float x) {\nfloat a = modf(x, c);\n}",
         "A constant value cannot be passed for the 'out' parameter.", 4},
        {"shader_type spatial;\nvarying float c;\nvoid fragment() {\nfloat a = modf(1.0, c);\n}",
         "Varyings cannot be passed for the 'out' parameter.", 4},
        {"shader_type spatial;\nvoid f(float x) {\nvec2 v;\nfloat a = modf(x, v.y);\n}", "", 0},
        {"shader_type spatial;\nvoid f(float x) {\nfloat a = ldexp(x, 2);\n}",
         "Argument 2 of function 'ldexp' is not a variable, array, or member.", 3},
        {"shader_type spatial;\nfloat g(float x) { return x; }\nvoid f() {\nfloat a = g(1);\n}", "", 0},
        {"shader_type spatial;\nfloat g(float x) { return x; }\nfloat g(int x) { return 1.0; }\nvoid f() {\nfloat a = "
         "g(1u);\n}",
         "No matching function for \"g\" call:\n\tcandidate function \"g(float)\" not viable, argument 1 should be "
         "float but is uint.\n\tcandidate function \"g(int)\" not viable, argument 1 should be int but is uint.",
         5},
        {"shader_type spatial;\nfloat g(float x, float y) { return x; }\nvoid f() {\nfloat a = g(1.0);\n}",
         "Too few arguments for \"g(float, float)\" call. Expected at least 2 but received 1.", 4},
        {"shader_type spatial;\nvoid f() {\nfloat g = 1.0;\nfloat a = g(1.0);\n}", "Expected a function name.", 4},
        {"shader_type spatial;\nstruct S { float a; vec2 b; };\nvoid f() {\nS s = S(1.0);\n}", "Expected a ','.", 4},
        {"shader_type spatial;\nstruct S { float a; vec2 b; };\nvoid f() {\nS s = S(1.0, vec2(0.0), 2.0);\n}",
         "Expected a ')'.", 4},
        {"shader_type spatial;\nstruct S { float a; vec2 b; };\nvoid f() {\nS s = S(1.0, vec2(0.0));\nfloat x = "
         "s.a;\n}",
         "", 0},
        {"shader_type spatial;\nuniform float u;\nvoid g(inout float x) {}\nvoid f() {\ng(u);\n}",
         "A constant value cannot be passed for the 'inout' parameter.", 5},
        {"shader_type spatial;\nvoid g(out float x) { x = 1.0; }\nvoid f() {\ng(1.0);\n}",
         "A constant value cannot be passed for the 'out' parameter.", 4},
        {"shader_type spatial;\nfloat g(float x) { return dFdx(x); }\nvoid vertex() {\nfloat a = g(1.0);\n}",
         "'dFdx' cannot be used here, because 'g' is called by the 'vertex' processor function (which is not allowed).",
         2},
        {"shader_type particles;\nvoid process() {\nfloat a = dFdx(1.0);\n}",
         "Built-in function 'dFdx' is not supported for the 'particles' shader type.", 3, RS::SHADER_PARTICLES},
        {"shader_type spatial;\nuniform sampler2D a : filter_linear;\nuniform sampler2D b : filter_nearest;\nvec4 "
         "g(sampler2D t) { return texture(t, vec2(0.0)); }\nvoid f() {\nvec4 x = g(a);\nvec4 y = g(b);\n}",
         "Sampler argument 0 of function 'g' called more than once using textures that differ in either filter, "
         "repeat, or texture hint setting.",
         7},
        {"shader_type spatial;\nvoid f() {\nfloat a = sin(1.0, 2.0, 3.0, 4.0, 5.0);\n}",
         "No matching function found for: 'sin'.", 3},
    };
    // The overload error row expects each candidate on its own "\n\t" line, listed in the order
    // the overloads are defined.
    CHECK_CASES(cases);
}

// A rendering server double whose only change is to report a low-end platform.
class LowEndServer : public RenderingServerDouble {
public:
    // This is the only override, so the low-end fixture behaves like the normal one in every other
    // respect.
    bool is_low_end() const override { return true; }
};
using ShaderLanguageLowEndTest = ShaderLanguageFixtureT<LowEndServer>;

// The fine-derivative built-in is refused on this server, while plain dFdx in the same place still
// compiles.
TEST_F(ShaderLanguageLowEndTest, HighEndOnlyBuiltinsAreRefused) {
    EXPECT_EQ(error_of("shader_type spatial;\nvoid fragment() {\nfloat a = dFdxFine(1.0);\n}"),
              "Built-in function \"dFdxFine(float)\" is only supported on high-end platforms.");
    EXPECT_EQ(error_of("shader_type spatial;\nvoid fragment() {\nfloat a = dFdx(1.0);\n}"), "");
}

// Checks, for each of the five modes, one shader that writes a built-in inside that mode's
// processor function.
TEST_F(ShaderLanguageTest, EveryModeCompilesAMinimalShader) {
    const std::pair<RS::ShaderMode, const char *> cases[] = {
        {RS::SHADER_SPATIAL,
         "shader_type spatial;\nvoid vertex() { VERTEX += NORMAL; }\nvoid fragment() { ALBEDO = vec3(1.0); }"},
        {RS::SHADER_CANVAS_ITEM, "shader_type canvas_item;\nvoid fragment() { COLOR = vec4(1.0); }"},
        {RS::SHADER_PARTICLES, "shader_type particles;\nvoid process() { VELOCITY = vec3(0.0); }"},
        {RS::SHADER_SKY, "shader_type sky;\nvoid sky() { COLOR = vec3(0.0); }"},
        {RS::SHADER_FOG, "shader_type fog;\nvoid fog() { DENSITY = 1.0; }"},
    };
    // The mode passed in each pair must match the shader_type in its text.
    for (const auto &c : cases) {
        // The source is streamed into the message because this loop has no SCOPED_TRACE.
        EXPECT_EQ(error_of(c.second, c.first), "") << c.second;
    }
}

// The third argument marks the text as an include. An empty include compiles, and so does one with
// a render_mode but no shader_type.
TEST_F(ShaderLanguageTest, IncludeFilesSeeEveryMode) {
    EXPECT_EQ(compile("", RS::SHADER_SPATIAL, true), OK);
    EXPECT_EQ(compile("float f(float x) { return x * 2.0; }\nrender_mode unshaded;", RS::SHADER_SPATIAL, true), OK)
        << parse_str(sl->get_error_text());
    // An include may not declare shader_type. The error text is the same one a second shader_type
    // line gives in an ordinary shader.
    EXPECT_EQ(compile("shader_type spatial;", RS::SHADER_SPATIAL, true), ERR_PARSE_ERROR);
    EXPECT_EQ(parse_str(sl->get_error_text()), "Shader type is already defined.");
}

// One expected constant per row. values holds doubles so that int, uint up to 4294967295, bool and
// float results can share one vector.
struct FoldCase {
    const char *decl;
    SL::DataType type;
    // Components are listed in stored order. For matrices that is column by column, for example
    // {7, 10, 15, 22} for a mat2.
    std::vector<double> values;
};

// Checks compile-time folding. int and uint arithmetic wrap at 32 bits: 2147483647 + 1 gives
// -2147483648, and 0u - 1u gives 4294967295. Division truncates toward zero, so -7 / 2 is -3 and
// -7 % 3 is -1. A shift of 33 acts like a shift of 1, giving 2. The literal 4294967298 is 2^32 +
// 2, so it keeps 2.
TEST_F(ShaderLanguageTest, ConstantFolding) {
    // The matrices are built from columns (1,2) and (3,4). m * v = 1*(1,2) + 2*(3,4) = (7,10). v *
    // m takes dot products with the columns: (1+4, 3+8) = (5,11). m * m = (m*(1,2), m*(3,4)) =
    // (7,10, 15,22). mat2(2.0) fills only the diagonal.
    const FoldCase cases[] = {
        {"const int X = 1 + 2 * 3;", SL::TYPE_INT, {7}},
        {"const int X = 7 / 2;", SL::TYPE_INT, {3}},
        {"const int X = -7 / 2;", SL::TYPE_INT, {-3}},
        {"const int X = -7 % 3;", SL::TYPE_INT, {-1}},
        {"const int X = 2147483647 + 1;", SL::TYPE_INT, {-2147483648.0}},
        {"const int X = (-2147483647 - 1) / -1;", SL::TYPE_INT, {-2147483648.0}},
        {"const int X = (-2147483647 - 1) % -1;", SL::TYPE_INT, {0}},
        {"const int X = 1 << 33;", SL::TYPE_INT, {2}},
        {"const int X = -8 >> 1;", SL::TYPE_INT, {-4}},
        {"const int X = ~0;", SL::TYPE_INT, {-1}},
        {"const uint X = 0u - 1u;", SL::TYPE_UINT, {4294967295.0}},
        {"const uint X = -1u;", SL::TYPE_UINT, {4294967295.0}},
        {"const uint X = 7u / 2u;", SL::TYPE_UINT, {3}},
        {"const uvec2 X = uvec2(7u, 9u) / 2u;", SL::TYPE_UVEC2, {3, 4}},
        {"const bool X = -1 < 0;", SL::TYPE_BOOL, {1}},
        {"const bool X = 3000000000u < 1u;", SL::TYPE_BOOL, {0}},
        {"const bool X = vec2(1.0, 2.0) == vec2(1.0, 3.0);", SL::TYPE_BOOL, {0}},
        {"const bool X = -0.0 == 0.0;", SL::TYPE_BOOL, {1}},
        {"const bool X = !true;", SL::TYPE_BOOL, {0}},
        {"const vec2 X = vec2(1.0, 2.0) * mat2(vec2(1.0, 2.0), vec2(3.0, 4.0));", SL::TYPE_VEC2, {5, 11}},
        {"const vec2 X = mat2(vec2(1.0, 2.0), vec2(3.0, 4.0)) * vec2(1.0, 2.0);", SL::TYPE_VEC2, {7, 10}},
        {"const mat2 X = mat2(vec2(1.0, 2.0), vec2(3.0, 4.0)) * mat2(vec2(1.0, 2.0), vec2(3.0, 4.0));",
         SL::TYPE_MAT2,
         {7, 10, 15, 22}},
        {"const vec3 X = -vec3(1.0, -2.0, 3.0);", SL::TYPE_VEC3, {-1, 2, -3}},
        {"const mat2 X = mat2(2.0);", SL::TYPE_MAT2, {2, 0, 0, 2}},
        {"const float X = PI * 2.0;", SL::TYPE_FLOAT, {6.28318530718}},
        // Literals beyond 32 bits keep their low bits; far beyond 64 bits they must not overflow a cast.
        {"const int X = 4294967298;", SL::TYPE_INT, {2}},
    };
    // The trace names the declaration, so a wrong component points straight to its row.
    for (const FoldCase &c : cases) {
        SCOPED_TRACE(c.decl);
        // Each declaration is given as a global constant X, and only X's folded components are
        // returned.
        const Vector<SL::Scalar> values = constant_values(c.decl);
        // The component count is checked with ASSERT before indexing, so a vector that was not
        // folded stops the row.
        ASSERT_EQ(values.size(), int(c.values.size()));
        for (int i = 0; i < values.size(); i++) {
            // The check depends on the row's declared type. uvec2 compares its components as
            // uints, like uint.
            switch (c.type) {
                case SL::TYPE_INT:
                    // The value goes through int64_t so that the double converts exactly before it
                    // is narrowed. All the expected values fit in 32 bits.
                    EXPECT_EQ(values[i].sint, int32_t(int64_t(c.values[i])));
                    break;
                case SL::TYPE_UINT:
                case SL::TYPE_UVEC2:
                    // Converting to uint32_t is modulo 2^32, so a negative value would also wrap.
                    // The expected 4294967295 converts unchanged.
                    EXPECT_EQ(values[i].uint, uint32_t(int64_t(c.values[i])));
                    break;
                case SL::TYPE_BOOL:
                    // Booleans are written as 0 and 1 in the table, and any nonzero value means
                    // true.
                    EXPECT_EQ(values[i].boolean, c.values[i] != 0);
                    break;
                default:
                    // float, vector and matrix components are all compared as floats.
                    // EXPECT_FLOAT_EQ allows a small ULP gap, so 6.28318530718 can match PI * 2.0.
                    EXPECT_FLOAT_EQ(values[i].real, float(c.values[i]));
                    break;
            }
        }
    }

    // Float division by zero folds to infinity, whereas integer division by zero is an error.
    const Vector<SL::Scalar> inf = constant_values("const float X = 1.0 / 0.0;");
    ASSERT_EQ(inf.size(), 1);
    EXPECT_TRUE(std::isinf(inf[0].real));
    // Vector division is checked component by component, so the single zero in (2, 0) is enough to
    // raise the error.
    EXPECT_EQ(error_of("shader_type spatial;\nconst ivec2 X = ivec2(4) / ivec2(2, 0);"), "Division by zero error.");

    // An int literal far past 64 bits still compiles without an error.
    EXPECT_EQ(error_of("shader_type spatial;\nconst int X = 777777777777777777777777777777777777777777777;"), "");
    // The oversized stencil value is reported as 9223372036854775807, the largest int64 value,
    // rather than as the digits that were written.
    EXPECT_EQ(error_of("shader_type spatial;\nstencil_mode 77777777777777777777777777777;"),
              "Stencil mode reference value cannot be greater than 255: '9223372036854775807'.");

    // Only spatial shaders give PI a compile-time value.
    ASSERT_EQ(compile("shader_type canvas_item;\nconst float X = PI * 2.0;", RS::SHADER_CANVAS_ITEM), OK);
    // X compiles, but its initializer carries no folded values, so any code that reads constant
    // values has to handle an empty result.
    EXPECT_TRUE(sl->get_shader()->constants["X"].initializer->get_values().is_empty());
}

// A discard inside a user function is tracked through the calls that reach it, not only where it
// is written.
TEST_F(ShaderLanguageTest, DiscardIsRecordedAsRestricted) {
    // A user function that discards may not be reached from the vertex function.
    EXPECT_EQ(error_of("shader_type spatial;\nvoid g() {\ndiscard;\n}\nvoid vertex() { g(); }"),
              "'discard' cannot be used here, because 'g' is called by the 'vertex' processor function (which is not "
              "allowed).");
    EXPECT_EQ(sl->get_error_line(), 3);
}

TEST_F(ShaderLanguageTest, CompletionCursorRecordsWhatWasExpected) {
    // A single U+FFFF character, the same one with_cursor puts in place of '@'.
    String cursor;
    cursor += char32_t(0xFFFF);
    // The compile result is ignored, because only the completion state it records is checked.
    compile("shader_type spatial;\nrender_mode " + cursor + ";");
    EXPECT_EQ(ShaderLanguageTestAccess::completion_type(*sl), SL::COMPLETION_RENDER_MODE);

    // A cursor in the middle of a name records identifier completion.
    compile("shader_type spatial;\nvoid fragment() {\nfloat a = AL" + cursor + "BEDO.x;\n}");
    EXPECT_EQ(ShaderLanguageTestAccess::completion_type(*sl), SL::COMPLETION_IDENTIFIER);

    // The cursor sits before the second argument of max.
    compile("shader_type spatial;\nvoid fragment() {\nfloat a = max(1.0, " + cursor + "2.0);\n}");
    EXPECT_EQ(ShaderLanguageTestAccess::completion_type(*sl), SL::COMPLETION_CALL_ARGUMENTS);
    EXPECT_EQ(ShaderLanguageTestAccess::completion_function(*sl), StringName("max"));
    // Argument numbers start at 0, so the second argument is 1.
    EXPECT_EQ(ShaderLanguageTestAccess::completion_argument(*sl), 1);
}

// '@' marks the editing position; it becomes the cursor character the editor inserts.
String with_cursor(const char *p_code) {
    // The cursor is built one character at a time, as in the test above.
    String cursor;
    cursor += char32_t(0xFFFF);
    // Every '@' is replaced, so a test text cannot contain a literal '@'.
    return String(p_code).replace("@", cursor);
}

// The expected completion state for one source text. The default values of the optional fields
// mean "not checked".
struct CompletionCase {
    const char *code;
    SL::CompletionType type;
    int line;                  // -1: not checked
    const char *function = ""; // for call arguments
    // Counted from 0, and checked only when function is non-empty.
    int argument = 0;
    const char *struct_name = "";      // for structure members
    SL::DataType base = SL::TYPE_VOID; // for swizzles and hints
};

// Checks the completion context recorded for cursors placed throughout a shader. A cursor after
// "void" or "const float" at the top level records MAIN_FUNCTION. With nested calls, the innermost
// call and its argument are recorded. A partly typed swizzle such as v.x still records INDEX with
// the vector's type. Text with no cursor leaves NONE.
TEST_F(ShaderLanguageTest, CompletionContexts) {
    // One front end for the whole table: each compile must start from a clean completion state.
    const CompletionCase cases[] = {
        {"shader_type @", SL::COMPLETION_SHADER_TYPE, 1},
        {"shader_type spa@", SL::COMPLETION_SHADER_TYPE, 1},
        {"shader_type spatial;\nrender_mode unshaded, @;", SL::COMPLETION_RENDER_MODE, 2},
        {"shader_type spatial;\nstencil_mode @;", SL::COMPLETION_STENCIL_MODE, 2},
        {"shader_type spatial;\nvoid @", SL::COMPLETION_MAIN_FUNCTION, 2},
        {"shader_type spatial;\nconst float @", SL::COMPLETION_MAIN_FUNCTION, 2},
        {"shader_type spatial;\nvoid fragment() {}", SL::COMPLETION_NONE, -1},
        {"shader_type spatial;\nvoid fragment() {\n@\n}", SL::COMPLETION_IDENTIFIER, 3},
        {"shader_type spatial;\nvoid fragment() {\nfloat a = 1.0 + @;\n}", SL::COMPLETION_IDENTIFIER, 3},
        {"shader_type spatial;\nconst float A = @;", SL::COMPLETION_IDENTIFIER, 2},
        {"shader_type spatial;\nvoid f(float x, float y) {}\nvoid fragment() {\nf(1.0, @);\n}",
         SL::COMPLETION_CALL_ARGUMENTS, 4, "f", 1},
        {"shader_type spatial;\nvoid fragment() {\nfloat a = mix(@", SL::COMPLETION_CALL_ARGUMENTS, 3, "mix", 0},
        {"shader_type spatial;\nvoid fragment() {\nfloat a = max(1.0, min(@", SL::COMPLETION_CALL_ARGUMENTS, 3, "min",
         0},
        {"shader_type spatial;\nvoid fragment() {\nvec3 v = vec3(1.0, 2.0, @);\n}", SL::COMPLETION_CALL_ARGUMENTS, 3,
         "vec3", 2},
        {"shader_type spatial;\nvoid fragment() {\nvec3 v;\nfloat a = v.@;\n}", SL::COMPLETION_INDEX, 4, "", 0, "",
         SL::TYPE_VEC3},
        {"shader_type spatial;\nvoid fragment() {\nvec4 v;\nfloat a = v.x@;\n}", SL::COMPLETION_INDEX, 4, "", 0, "",
         SL::TYPE_VEC4},
        {"shader_type spatial;\nstruct S { float a; };\nvoid fragment() {\nS s;\nfloat b = s.@;\n}",
         SL::COMPLETION_STRUCT, 5, "", 0, "S"},
        {"shader_type spatial;\nuniform vec4 c : @;", SL::COMPLETION_HINT, 2, "", 0, "", SL::TYPE_VEC4},
        {"shader_type spatial;\nuniform sampler2D t : source_color, @;", SL::COMPLETION_HINT, 2, "", 0, "",
         SL::TYPE_SAMPLER2D},
        // A finished hint list does not leave the hint context behind.
        {"shader_type spatial;\nuniform float u : hint_range(0.0, 1.0);\nvoid fragment() {}", SL::COMPLETION_NONE, -1},
    };
    // The rows share one front end, and each row reads back state from its own compile only.
    for (const CompletionCase &c : cases) {
        SCOPED_TRACE(c.code);
        // The return value is ignored because many texts are cut off right at the cursor.
        compile(with_cursor(c.code));
        EXPECT_EQ(ShaderLanguageTestAccess::completion_type(*sl), c.type);
        // A line of -1 skips the line check, which the rows with no cursor need.
        if (c.line >= 0) {
            EXPECT_EQ(ShaderLanguageTestAccess::completion_line(*sl), c.line);
        }
        // Function and argument are checked together, and only for call-argument rows.
        if (c.function[0]) {
            EXPECT_EQ(ShaderLanguageTestAccess::completion_function(*sl), StringName(c.function));
            EXPECT_EQ(ShaderLanguageTestAccess::completion_argument(*sl), c.argument);
        }
        // The struct name is checked only for member rows, because other rows leave it empty.
        if (c.struct_name[0]) {
            EXPECT_EQ(ShaderLanguageTestAccess::completion_struct(*sl), StringName(c.struct_name));
        }
        // TYPE_VOID means the base type is not checked. Swizzle and hint rows set it.
        if (c.base != SL::TYPE_VOID) {
            EXPECT_EQ(ShaderLanguageTestAccess::completion_base(*sl), c.base);
        }
    }
}

// Feeds raw text straight to the tokenizer, with no shader_type header, and reads one identifier.
// The parts on both sides of the cursor are joined into one name. The return value says whether
// the cursor was met, and the completion type is set only when it was.
TEST_F(ShaderLanguageTest, CompletableIdentifierJoinsTheNameAroundTheCursor) {
    struct Case {
        const char *code;
        bool met;
        const char *identifier;
        // Shows that reading stops right after the identifier.
        SL::TokenType next; // the token left unread
    };
    // "ab@c;" joins into "abc". "@;" meets the cursor but has an empty name. "abc;" has no cursor,
    // so it returns false but still yields "abc". ";" yields an empty name and leaves the ';'
    // consumed, so EOF is next.
    const Case cases[] = {
        {"abc@", true, "abc", SL::TK_EOF},        {"ab@c;", true, "abc", SL::TK_SEMICOLON},
        {"@;", true, "", SL::TK_SEMICOLON},       {"abc@;", true, "abc", SL::TK_SEMICOLON},
        {"abc;", false, "abc", SL::TK_SEMICOLON}, {";", false, "", SL::TK_EOF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // The text is set directly, so no compile runs, and only the tokenizer state is used.
        ShaderLanguageTestAccess::set_code(*sl, with_cursor(c.code));
        // The name is seeded with "stale" so the rows with no name prove that the output is
        // overwritten with an empty name.
        StringName identifier("stale");
        // COMPLETION_INDEX is only the type to record if the cursor is met. The next check
        // confirms it is recorded only then.
        EXPECT_EQ(ShaderLanguageTestAccess::completable_identifier(*sl, SL::COMPLETION_INDEX, identifier), c.met);
        EXPECT_EQ(identifier, StringName(c.identifier));
        EXPECT_EQ(ShaderLanguageTestAccess::completion_type(*sl), c.met ? SL::COMPLETION_INDEX : SL::COMPLETION_NONE);
        // This is the token after the identifier, or after the cursor when there is no name.
        EXPECT_EQ(ShaderLanguageTestAccess::next(*sl).type, c.next);
    }
}

// An include is compiled with SHADER_SPATIAL here, yet a function named process still resolves
// particles built-ins. A function with an ordinary name sees none of them.
TEST_F(ShaderLanguageTest, IncludeFilesResolveBuiltinsOfEveryMode) {
    // In an include, a function named like a stage sees that stage's built-ins of any mode.
    EXPECT_EQ(compile("void fragment() { ALBEDO = vec3(1.0); }", RS::SHADER_SPATIAL, true), OK)
        << parse_str(sl->get_error_text());
    EXPECT_EQ(compile("void process() { VELOCITY = vec3(0.0); }", RS::SHADER_SPATIAL, true), OK)
        << parse_str(sl->get_error_text());
    // helper is not named like any stage, so ALBEDO is unknown inside it, even though the same
    // line compiles inside fragment.
    EXPECT_EQ(compile("void helper() { ALBEDO = vec3(1.0); }", RS::SHADER_SPATIAL, true), ERR_PARSE_ERROR);
    EXPECT_EQ(parse_str(sl->get_error_text()), "Unknown identifier in expression: 'ALBEDO'.");
}

} // namespace
