/*
 * Compiles shader source for the five render-server shader modes through ShaderLanguage. For the
 * chosen mode, the parser is fed the functions, render modes and stencil modes that ShaderTypes
 * holds, plus ShaderTypes' shared type list. The fixture builds one ShaderTypes per test between
 * StringName setup and cleanup. Its compile helper packs those tables into a ShaderCompileInfo,
 * runs the parser and copies back the error code, text and line. Positive tests expect OK for full
 * sample shaders and helpers, negative tests match the exact first error and its line, and
 * include-file tests set is_include and expect modes and shared built-ins of every mode to pass.
 */
#include "servers/rendering/shader_language.h"
#include "servers/rendering/shader_types.h"

#include <gtest/gtest.h>

#include <string>

// Real shaders of every mode compiled against the engine's mode tables.

namespace {

using Mode = RenderingServer::ShaderMode;

// Builds the std::string inside the same full expression, so the pointer from the temporary
// CharString is read before that temporary is destroyed; gtest can then compare the text against
// plain literals and print it.
std::string to_std(const String &p_text) {
    return p_text.utf8().get_data();
}

// Holds what the parser reported for one compile; compile overwrites all three defaults on every
// call.
struct CompileResult {
    Error error = OK;
    std::string message;
    int line = 0;
};

class ShaderModesTest : public ::testing::Test {
protected:
    // Created fresh in each SetUp and owned by the fixture until TearDown; compile only reads its
    // tables.
    ShaderTypes *types = nullptr;

    // StringName::setup runs before ShaderTypes is built, and TearDown deletes the types before
    // StringName::cleanup, so the tables live only inside that window.
    void SetUp() override {
        StringName::setup();
        types = memnew(ShaderTypes);
    }
    void TearDown() override {
        memdelete(types);
        StringName::cleanup();
    }

    // Takes functions, render modes and stencil modes from p_mode alone, while the type list is
    // the same for every mode. Error text and line are read even after a successful compile, which
    // lets the first test check that success leaves the text empty.
    CompileResult compile(Mode p_mode, const char *p_code, bool p_include = false) const {
        ShaderLanguage::ShaderCompileInfo info;
        info.functions = types->get_functions(p_mode);
        info.render_modes = types->get_modes(p_mode);
        info.stencil_modes = types->get_stencil_modes(p_mode);
        info.shader_types = types->get_types();
        // The include tests pass SHADER_SPATIAL with this set, yet expect canvas item, sky and
        // particles render modes to be accepted.
        info.is_include = p_include;
        ShaderLanguage parser;
        CompileResult result;
        result.error = parser.compile(String::utf8(p_code), info);
        result.message = to_std(parser.get_error_text());
        result.line = parser.get_error_line();
        return result;
    }
};

// Exercises spatial render modes, a stencil_mode with reference value 5, a constant folded from
// PI, a varying written in vertex and read in fragment, a PROJECTION_MATRIX write in vertex, and
// discard in both fragment and light.
const char *const SPATIAL_SHADER = R"(shader_type spatial;
render_mode blend_add, cull_disabled, unshaded, depth_draw_always;
stencil_mode read, compare_less_or_equal, 5;
uniform vec4 tint : source_color = vec4(1.0);
const float TWO_PI = PI * 2.0;
varying vec3 world_pos;

void vertex() {
	world_pos = (MODEL_MATRIX * vec4(VERTEX, 1.0)).xyz;
	VERTEX += NORMAL * 0.1;
	PROJECTION_MATRIX[0][0] = 1.0;
}

void fragment() {
	if (tint.a < 0.5) {
		discard;
	}
	ALBEDO = tint.rgb * world_pos;
	ALPHA = tint.a;
	EMISSION = vec3(sin(TIME * TWO_PI));
}

void light() {
	DIFFUSE_LIGHT += LIGHT_COLOR * ATTENUATION * max(dot(NORMAL, LIGHT), 0.0);
	if (IN_SHADOW_PASS) {
		discard;
	}
}
)";

// texture_sdf appears only in fragment here; the negative cases show it is refused in vertex,
// whether called directly or through a helper.
const char *const CANVAS_ITEM_SHADER = R"(shader_type canvas_item;
render_mode blend_disabled, light_only;
uniform sampler2D mask;

void vertex() {
	VERTEX += vec2(1.0, 0.0);
}

void fragment() {
	vec4 c = texture(TEXTURE, UV);
	float d = texture_sdf(screen_uv_to_sdf(SCREEN_UV));
	COLOR = c * texture(mask, UV).r * d;
	if (COLOR.a == 0.0) {
		discard;
	}
}

void light() {
	LIGHT = vec4(LIGHT_COLOR.rgb * LIGHT_ENERGY, 1.0);
	SHADOW_MODULATE = vec4(sdf_to_screen_uv(vec2(0.0)), 0.0, 1.0);
}
)";

// RESTART_POSITION is read only in start, and emit_subparticle gets all five arguments, with the
// flag constants ORed into the fifth, whose expected type is uint.
const char *const PARTICLES_SHADER = R"(shader_type particles;
render_mode disable_velocity, keep_data;
uniform float spread = 1.0;

void start() {
	if (RESTART_POSITION) {
		TRANSFORM = EMISSION_TRANSFORM;
	}
	VELOCITY = vec3(0.0, spread, 0.0);
	CUSTOM.x = float(INDEX);
}

void process() {
	if (COLLIDED) {
		ACTIVE = false;
	}
	VELOCITY += ATTRACTOR_FORCE * DELTA;
	emit_subparticle(TRANSFORM, VELOCITY, COLOR, CUSTOM, FLAG_EMIT_POSITION | FLAG_EMIT_VELOCITY);
}
)";

const char *const SKY_SHADER = R"(shader_type sky;
render_mode use_half_res_pass, disable_fog;

void sky() {
	vec3 sky_color = texture(RADIANCE, EYEDIR).rgb;
	if (LIGHT0_ENABLED) {
		sky_color += LIGHT0_COLOR * LIGHT0_ENERGY + POSITION * 0.0;
	}
	COLOR = AT_HALF_RES_PASS ? sky_color : HALF_RES_COLOR.rgb;
	ALPHA = 1.0;
}
)";

// The range hint uses plain literals, unlike the canvas case where TAU as a bound is refused.
const char *const FOG_SHADER = R"(shader_type fog;
uniform float density : hint_range(0.0, 1.0) = 0.5;

void fog() {
	DENSITY = density * clamp(-SDF, 0.0, 1.0);
	ALBEDO = vec3(UVW.x, 0.5, 1.0);
	EMISSION = vec3(0.0);
}
)";

} // namespace

TEST_F(ShaderModesTest, ShadersOfEveryModeCompile) {
    const std::pair<Mode, const char *> shaders[] = {
        {RenderingServer::SHADER_SPATIAL, SPATIAL_SHADER},
        {RenderingServer::SHADER_CANVAS_ITEM, CANVAS_ITEM_SHADER},
        {RenderingServer::SHADER_PARTICLES, PARTICLES_SHADER},
        {RenderingServer::SHADER_SKY, SKY_SHADER},
        {RenderingServer::SHADER_FOG, FOG_SHADER},
    };
    // SCOPED_TRACE(mode) tags any failure with the mode value, so a broken table can be told apart
    // from the others in one run.
    for (const auto &[mode, code] : shaders) {
        SCOPED_TRACE(mode);
        const CompileResult result = compile(mode, code);
        // The message and line are streamed only when the check fails, pointing at the rejected
        // statement.
        EXPECT_EQ(result.error, OK) << result.message << " at line " << result.line;
        EXPECT_EQ(result.message, "");
    }
}

// Each case breaks one rule of its mode's tables; the first error and its line come back.
TEST_F(ShaderModesTest, TableRulesRefuseWithTheirMessage) {
    struct Case {
        Mode mode;
        const char *code;
        const char *message;
        int line;
    };
    const Mode SPATIAL = RenderingServer::SHADER_SPATIAL;
    const Mode CANVAS = RenderingServer::SHADER_CANVAS_ITEM;
    const Mode PARTICLES = RenderingServer::SHADER_PARTICLES;
    const Mode SKY = RenderingServer::SHADER_SKY;
    const Mode FOG = RenderingServer::SHADER_FOG;
    const Case cases[] = {
        // Render and stencil modes come from the shader's own mode.
        {SPATIAL, "shader_type spatial;\nrender_mode blend_disabled;\n", "Invalid render mode: 'blend_disabled'.", 2},
        {CANVAS, "shader_type canvas_item;\nrender_mode blend_add,\n  blend_mix;\n",
         "Redefinition of render mode: 'blend_mix'. The 'blend' mode has already been set to 'blend_add'.", 3},
        {CANVAS, "shader_type canvas_item;\nstencil_mode read;\n", "Invalid stencil mode: 'read'.", 2},
        {PARTICLES, "shader_type particles;\nrender_mode use_half_res_pass;\n",
         "Invalid render mode: 'use_half_res_pass'.", 2},
        {SKY, "shader_type sky;\nstencil_mode write;\n", "Invalid stencil mode: 'write'.", 2},
        {FOG, "shader_type fog;\nrender_mode unshaded;\n", "Invalid render mode: 'unshaded'.", 2},
        {SPATIAL, "shader_type spatial;\nstencil_mode compare_less, compare_greater;\n",
         "Redefinition of stencil mode: 'compare_greater'. The 'compare' mode has already been set to 'compare_less'.",
         2},
        {SPATIAL, "shader_type spatial;\nstencil_mode 5, write, 7;\n", "Duplicated stencil mode reference value: '7'.",
         2},
        // discard only where the tables allow it.
        {SPATIAL, "shader_type spatial;\nvoid vertex() {\n\tdiscard;\n}\n",
         "'discard' cannot be used within the 'vertex' processor function.", 3},
        {CANVAS, "shader_type canvas_item;\nvoid vertex() {\n\tdiscard;\n}\n",
         "'discard' cannot be used within the 'vertex' processor function.", 3},
        {PARTICLES, "shader_type particles;\nvoid process() {\n\tdiscard;\n}\n",
         "Use of 'discard' is not supported for the 'particles' shader type.", 3},
        {FOG, "shader_type fog;\nvoid fog() {\n\tdiscard;\n}\n",
         "Use of 'discard' is not supported for the 'fog' shader type.", 3},
        // Processor functions are entry points.
        {SPATIAL, "shader_type spatial;\nvoid fragment() {\n\treturn;\n}\n",
         "Using 'return' in the 'fragment' processor function is incorrect.", 3},
        {SKY, "shader_type sky;\nvoid sky() {\n\treturn;\n}\n",
         "Using 'return' in the 'sky' processor function is incorrect.", 3},
        // Read-only built-ins, including those every function sees: the name resolves to a constant.
        {SPATIAL, "shader_type spatial;\nvoid fragment() {\n\tVERTEX = vec3(0.0);\n}\n",
         "Constants cannot be modified.", 3},
        {SPATIAL, "shader_type spatial;\nvoid light() {\n\tALBEDO = vec3(1.0);\n}\n", "Constants cannot be modified.",
         3},
        {FOG, "shader_type fog;\nvoid fog() {\n\tWORLD_POSITION = vec3(0.0);\n}\n", "Constants cannot be modified.", 3},
        {CANVAS, "shader_type canvas_item;\nvoid fragment() {\n\tTIME = 0.0;\n}\n", "Constants cannot be modified.", 3},
        // Names a function does not list.
        {SPATIAL, "shader_type spatial;\nvoid fragment() {\n\tvec4 t = texture(TEXTURE, UV);\n}\n",
         "Unknown identifier in expression: 'TEXTURE'.", 3},
        {PARTICLES, "shader_type particles;\nvoid start() {\n\tbool r = RESTART;\n}\n",
         "Unknown identifier in expression: 'RESTART'.", 3},
        {PARTICLES, "shader_type particles;\nvoid process() {\n\tbool r = RESTART_POSITION;\n}\n",
         "Unknown identifier in expression: 'RESTART_POSITION'.", 3},
        // Stage functions: where they exist and how they are called.
        {CANVAS, "shader_type canvas_item;\nvoid vertex() {\n\tfloat d = texture_sdf(VERTEX);\n}\n",
         "'texture_sdf' cannot be used within the 'vertex' processor function.", 3},
        {PARTICLES,
         "shader_type particles;\nvoid process() {\n\temit_subparticle(TRANSFORM, VELOCITY, COLOR, CUSTOM);\n}\n",
         "Invalid number of arguments when calling stage function 'emit_subparticle', which expects 5 argument(s).", 3},
        {PARTICLES,
         "shader_type particles;\nvoid process() {\n\temit_subparticle(TRANSFORM, VELOCITY, COLOR, CUSTOM, 1);\n}\n",
         "Invalid argument type when calling stage function 'emit_subparticle', type expected is 'uint'.", 3},
        {CANVAS,
         "shader_type canvas_item;\nfloat sdf_at(vec2 p) {\n\treturn texture_sdf(p);\n}\nvoid vertex() {\n"
         "\tfloat d = sdf_at(VERTEX);\n}\n",
         "'texture_sdf' cannot be used here, because 'sdf_at' is called by the 'vertex' processor function (which is "
         "not allowed).",
         3},
        // Derivatives need a pixel stage: sky has one, fog does not.
        {FOG, "shader_type fog;\nvoid fog() {\n\tfloat d = dFdx(SDF);\n}\n",
         "Built-in function 'dFdx' is not supported for the 'fog' shader type.", 3},
        // PI, TAU and E have values only in spatial shaders, so only there they bound a range hint.
        {CANVAS, "shader_type canvas_item;\nuniform float angle : hint_range(0.0, TAU) = 0.0;\n",
         "Expected a valid numeric expression after ','.", 2},
        // The built-in table's order: literal arguments take the float overload first.
        {FOG, "shader_type fog;\nvoid fog() {\n\tint n = min(1, 2);\n}\n", "Invalid assignment of 'float' to 'int'.",
         3},
        {SKY, "shader_type sky;\nvoid sky() {\n\tuint n = abs(1u);\n}\n", "Invalid assignment of 'float' to 'uint'.",
         3},
    };
    // The parser returns only the first error, so each case holds a single violation. error only
    // has to differ from OK, while text and line must match exactly.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const CompileResult result = compile(c.mode, c.code);
        EXPECT_NE(result.error, OK);
        EXPECT_EQ(result.message, c.message);
        EXPECT_EQ(result.line, c.line);
    }
}

// Helpers may call what their mode provides when no vertex function reaches them.
TEST_F(ShaderModesTest, HelpersUseStageFunctionsAndDerivativesWhereAllowed) {
    // The particles helper is called from start and the canvas helper from light, so no vertex
    // function reaches either; the same canvas helper called from vertex is refused in the
    // previous test.
    const std::pair<Mode, const char *> shaders[] = {
        {RenderingServer::SHADER_PARTICLES, "shader_type particles;\n"
                                            "bool spawn(mat4 xform) {\n"
                                            "\treturn emit_subparticle(xform, vec3(0.0), vec4(1.0), vec4(0.0), 0u);\n"
                                            "}\n"
                                            "void start() {\n"
                                            "\tbool ok = spawn(TRANSFORM);\n"
                                            "}\n"},
        {RenderingServer::SHADER_SKY, "shader_type sky;\n"
                                      "void sky() {\n"
                                      "\tCOLOR = vec3(fwidth(EYEDIR.x) + dFdy(SCREEN_UV.y));\n"
                                      "}\n"},
        {RenderingServer::SHADER_CANVAS_ITEM, "shader_type canvas_item;\n"
                                              "float sdf_at(vec2 p) {\n"
                                              "\treturn texture_sdf(p);\n"
                                              "}\n"
                                              "void light() {\n"
                                              "\tLIGHT.a = sdf_at(UV);\n"
                                              "}\n"},
    };
    for (const auto &[mode, code] : shaders) {
        SCOPED_TRACE(code);
        const CompileResult result = compile(mode, code);
        EXPECT_EQ(result.error, OK) << result.message << " at line " << result.line;
    }
}

TEST_F(ShaderModesTest, UnknownShaderTypeListsTheFiveInModeOrder) {
    const CompileResult result = compile(RenderingServer::SHADER_SPATIAL, "shader_type canvas;\n");
    EXPECT_NE(result.error, OK);
    EXPECT_EQ(result.message,
              "Invalid shader type. Valid types are: 'spatial', 'canvas_item', 'particles', 'sky', 'fog'");
    EXPECT_EQ(result.line, 1);
}

// Spatial constants fold, so they bound a range hint; integer variables take the integer overloads.
TEST_F(ShaderModesTest, TableValuesAndOverloadsReachTheParser) {
    // -PI and TAU must fold to numbers to bound hint_range, which the canvas case shows fails
    // outside spatial. min(i, 2) and max(u, 2u) assign to int and uint only because variable
    // arguments reach the integer overloads, unlike the literal min(1, 2) that fog refuses.
    const char *const spatial = "shader_type spatial;\n"
                                "uniform float angle : hint_range(-PI, TAU) = 0.0;\n"
                                "void fragment() {\n"
                                "\tint i = 3;\n"
                                "\tuint u = 4u;\n"
                                "\tint a = min(i, 2);\n"
                                "\tuint b = max(u, 2u);\n"
                                "\tivec2 c = ivec2(1u, 2u);\n"
                                "\tfloat d = mix(0.0, 1.0, 0.5) + E;\n"
                                "}\n";
    const CompileResult result = compile(RenderingServer::SHADER_SPATIAL, spatial);
    EXPECT_EQ(result.error, OK) << result.message << " at line " << result.line;
}

// An include file has no mode of its own: render modes of any of the five are accepted.
TEST_F(ShaderModesTest, IncludeFilesAcceptModesOfEveryShaderMode) {
    // Per its trailing comment, each line is valid in only one mode, yet all must compile with
    // SHADER_SPATIAL as the mode argument.
    const char *const accepted[] = {
        "render_mode blend_disabled;\n", // canvas item only
        "render_mode use_debanding;\n",  // sky only
        "render_mode keep_data;\n",      // particles only
        "stencil_mode compare_always;\n",
    };
    for (const char *code : accepted) {
        const CompileResult result = compile(RenderingServer::SHADER_SPATIAL, code, true);
        EXPECT_EQ(result.error, OK) << code << result.message;
    }
    // Acceptance still has limits: a name found in no mode's table gives the usual invalid render
    // mode text.
    const CompileResult refused = compile(RenderingServer::SHADER_SPATIAL, "render_mode blend_everything;\n", true);
    EXPECT_EQ(refused.message, "Invalid render mode: 'blend_everything'.");
}

// In an include file a helper sees the "global" and "constants" built-ins of every mode, but no
// processor function's own built-ins.
TEST_F(ShaderModesTest, IncludeFilesSeeSharedBuiltInsOfEveryMode) {
    // Mixes names that the test's comment places in the global and constants built-ins of
    // different modes; compiling with SHADER_FOG shows the include path is not limited to that
    // mode's tables.
    const char *const helper = "float brightness() {\n"
                               "\treturn TIME * EXPOSURE + LIGHT0_ENERGY + PI;\n"
                               "}\n";
    const CompileResult accepted = compile(RenderingServer::SHADER_FOG, helper, true);
    EXPECT_EQ(accepted.error, OK) << accepted.message << " at line " << accepted.line;

    const char *const vertex_only = "float height() {\n"
                                    "\treturn VERTEX.y;\n"
                                    "}\n";
    const CompileResult refused = compile(RenderingServer::SHADER_FOG, vertex_only, true);
    EXPECT_EQ(refused.message, "Unknown identifier in expression: 'VERTEX'.");
    EXPECT_EQ(refused.line, 2);
}
