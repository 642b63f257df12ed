/*
 * Checks the tables a ShaderTypes object builds for every shader mode: which scopes each mode has,
 * the built-ins in each scope with their types and write access, helper functions offered only in
 * some stages, render and stencil mode lists, the list of type names and the lifetime of the
 * singleton. The fixture builds a fresh object for each test between StringName::setup and
 * StringName::cleanup, so no test sees tables left by another. Small helpers turn the engine's
 * maps and vectors into std::vector<std::string>. A whole list, order included, is then checked by
 * one comparison whose failure prints every name.
 */
#include "servers/rendering/shader_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Mode = RenderingServer::ShaderMode;

// Copies the text out as UTF-8 so gtest can compare it with string literals and print it in
// failure messages.
std::string to_std(const String &p_text) {
    return p_text.utf8().get_data();
}

// Fixture shared by every TEST_F below; only the lifecycle test at the end builds its objects by
// hand.
class ShaderTypesTest : public ::testing::Test {
protected:
    // Owned by the fixture: created in SetUp and deleted in TearDown, so each test gets its own
    // tables.
    ShaderTypes *types = nullptr;

    // StringName is set up before the object is built because the tables it fills are keyed by
    // StringName; TearDown undoes the two steps in reverse order.
    void SetUp() override {
        StringName::setup();
        types = memnew(ShaderTypes);
    }
    void TearDown() override {
        memdelete(types);
        StringName::cleanup();
    }

    // Looks up a scope by name in the mode's function table; when the scope is missing, the
    // non-fatal check records a failure that names it, so the message says which lookup went
    // wrong.
    const ShaderLanguage::FunctionInfo &function(Mode p_mode, const char *p_function) const {
        const ShaderLanguage::FunctionInfo *info = types->get_functions(p_mode).getptr(StringName(p_function));
        EXPECT_NE(info, nullptr) << p_function;
        return *info;
    }

    // Returns the keys in the map's iteration order; the tests compare them against lists written
    // in insertion order, so a reordered table fails as well as a changed one.
    std::vector<std::string> function_names(Mode p_mode) const {
        std::vector<std::string> names;
        for (const KeyValue<StringName, ShaderLanguage::FunctionInfo> &entry : types->get_functions(p_mode)) {
            names.push_back(to_std(entry.key));
        }
        return names;
    }

    // Same as function_names one level down: the built-in names of a single scope, in iteration
    // order.
    std::vector<std::string> built_in_names(Mode p_mode, const char *p_function) const {
        std::vector<std::string> names;
        for (const KeyValue<StringName, ShaderLanguage::BuiltInInfo> &entry : function(p_mode, p_function).built_ins) {
            names.push_back(to_std(entry.key));
        }
        return names;
    }

    // Returns the mode names in vector order, without their options.
    static std::vector<std::string> mode_names(const Vector<ShaderLanguage::ModeInfo> &p_modes) {
        std::vector<std::string> names;
        for (const ShaderLanguage::ModeInfo &mode : p_modes) {
            names.push_back(to_std(mode.name));
        }
        return names;
    }

    // Returns the options of the first mode entry called p_name. An empty result alone cannot tell
    // a flag without options from a missing mode, so a missing mode also adds a failure;
    // options_of(spatial, "unshaded") passes only because the name is found and has no options.
    static std::vector<std::string> options_of(const Vector<ShaderLanguage::ModeInfo> &p_modes, const char *p_name) {
        for (const ShaderLanguage::ModeInfo &mode : p_modes) {
            if (mode.name == p_name) {
                std::vector<std::string> options;
                for (const StringName &option : mode.options) {
                    options.push_back(to_std(option));
                }
                return options;
            }
        }
        ADD_FAILURE() << "no mode " << p_name;
        return {};
    }
};

} // namespace

// Each mode's scopes in insertion order: the two pseudo-functions, then the processor functions,
// which alone are entry points; discard is allowed only where a fragment or light pass runs.
TEST_F(ShaderTypesTest, FunctionsPerModeInOrderWithEntryAndDiscardFlags) {
    // One row per mode: the expected scope names in order, and the subset whose can_discard flag
    // must be set.
    struct Case {
        Mode mode;
        std::vector<std::string> functions;
        std::vector<std::string> discarding;
    };
    const Case cases[] = {
        {RenderingServer::SHADER_SPATIAL,
         {"global", "constants", "vertex", "fragment", "light"},
         {"fragment", "light"}},
        {RenderingServer::SHADER_CANVAS_ITEM,
         {"global", "constants", "vertex", "fragment", "light"},
         {"fragment", "light"}},
        {RenderingServer::SHADER_PARTICLES, {"global", "constants", "start", "process"}, {}},
        {RenderingServer::SHADER_SKY, {"global", "constants", "sky"}, {}},
        {RenderingServer::SHADER_FOG, {"global", "constants", "fog"}, {}},
    };
    // A failed comparison in one row does not stop the loop; SCOPED_TRACE prints the numeric mode
    // next to each failure.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        // Comparing whole vectors checks the count, the names and their order at once.
        EXPECT_EQ(function_names(c.mode), c.functions);
        for (const KeyValue<StringName, ShaderLanguage::FunctionInfo> &entry : types->get_functions(c.mode)) {
            const std::string name = to_std(entry.key);
            // Only the two pseudo-scopes are exempt; every other scope must be flagged as an entry
            // point.
            const bool pseudo = name == "global" || name == "constants";
            EXPECT_EQ(entry.value.main_function, !pseudo) << name;
            // A scope missing from discarding must have the flag cleared. For particles the list
            // is empty, so start and process both need can_discard false.
            const bool discards = std::find(c.discarding.begin(), c.discarding.end(), name) != c.discarding.end();
            EXPECT_EQ(entry.value.can_discard, discards) << name;
        }
    }
}

// Size and both ends of every built-in list: a dropped, duplicated or reordered row shows here.
TEST_F(ShaderTypesTest, BuiltInListsKeepTheirSizeAndOrder) {
    // Holds the expected size and the first and last names of one scope's built-in list.
    struct Case {
        Mode mode;
        const char *function;
        size_t count;
        const char *first;
        const char *last;
    };
    const Case cases[] = {
        {RenderingServer::SHADER_SPATIAL, "global", 3, "TIME", "IN_SHADOW_PASS"},
        {RenderingServer::SHADER_SPATIAL, "constants", 6, "PI", "IS_MULTIVIEW"},
        {RenderingServer::SHADER_SPATIAL, "vertex", 39, "VERTEX", "EYE_OFFSET"},
        {RenderingServer::SHADER_SPATIAL, "fragment", 60, "VERTEX", "ALPHA_TEXTURE_COORDINATE"},
        {RenderingServer::SHADER_SPATIAL, "light", 24, "MODEL_MATRIX", "SCREEN_UV"},
        {RenderingServer::SHADER_CANVAS_ITEM, "global", 1, "TIME", "TIME"},
        {RenderingServer::SHADER_CANVAS_ITEM, "constants", 3, "PI", "E"},
        {RenderingServer::SHADER_CANVAS_ITEM, "vertex", 14, "VERTEX", "CUSTOM1"},
        {RenderingServer::SHADER_CANVAS_ITEM, "fragment", 19, "VERTEX", "AT_LIGHT_PASS"},
        {RenderingServer::SHADER_CANVAS_ITEM, "light", 17, "FRAGCOORD", "POINT_COORD"},
        {RenderingServer::SHADER_PARTICLES, "global", 1, "TIME", "TIME"},
        {RenderingServer::SHADER_PARTICLES, "constants", 3, "PI", "E"},
        {RenderingServer::SHADER_PARTICLES, "start", 31, "COLOR", "AMOUNT_RATIO"},
        {RenderingServer::SHADER_PARTICLES, "process", 31, "COLOR", "AMOUNT_RATIO"},
        {RenderingServer::SHADER_SKY, "global", 26, "TIME", "LIGHT3_SIZE"},
        {RenderingServer::SHADER_SKY, "constants", 3, "PI", "E"},
        {RenderingServer::SHADER_SKY, "sky", 9, "COLOR", "FOG"},
        {RenderingServer::SHADER_FOG, "global", 1, "TIME", "TIME"},
        {RenderingServer::SHADER_FOG, "constants", 3, "PI", "E"},
        {RenderingServer::SHADER_FOG, "fog", 8, "WORLD_POSITION", "EMISSION"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.function);
        const std::vector<std::string> names = built_in_names(c.mode, c.function);
        // ASSERT returns from the whole test on a size mismatch, so front and back are never read
        // from a list of the wrong length, and later rows are skipped. A one-entry list such as
        // canvas global passes only when its single name matches both ends.
        ASSERT_EQ(names.size(), c.count);
        EXPECT_EQ(names.front(), c.first);
        EXPECT_EQ(names.back(), c.last);
    }
}

// Where the same name means different things per mode or function, and names a function must not see.
TEST_F(ShaderTypesTest, BuiltInTypeAndAccessDependOnModeAndFunction) {
    struct Case {
        Mode mode;
        const char *function;
        const char *name;
        ShaderLanguage::DataType type; // TYPE_MAX: the function does not list the name.
        bool read_only;
    };
    // Short aliases keep each row of the table on one line.
    const Mode SPATIAL = RenderingServer::SHADER_SPATIAL;
    const Mode CANVAS = RenderingServer::SHADER_CANVAS_ITEM;
    const Mode PARTICLES = RenderingServer::SHADER_PARTICLES;
    const Mode SKY = RenderingServer::SHADER_SKY;
    const Mode FOG = RenderingServer::SHADER_FOG;
    // Rows come in groups that pin one name across scopes. Spatial VERTEX is a writable vec3 in
    // vertex but read-only in fragment, while canvas VERTEX is a writable vec2 in both. TYPE_MAX
    // rows check that a name is absent, such as RESTART, which only process lists.
    const Case cases[] = {
        {SPATIAL, "vertex", "VERTEX", ShaderLanguage::TYPE_VEC3, false},
        {SPATIAL, "fragment", "VERTEX", ShaderLanguage::TYPE_VEC3, true},
        {CANVAS, "vertex", "VERTEX", ShaderLanguage::TYPE_VEC2, false},
        {CANVAS, "fragment", "VERTEX", ShaderLanguage::TYPE_VEC2, false},
        {SPATIAL, "vertex", "PROJECTION_MATRIX", ShaderLanguage::TYPE_MAT4, false},
        {SPATIAL, "vertex", "MODELVIEW_MATRIX", ShaderLanguage::TYPE_MAT4, false},
        {SPATIAL, "vertex", "MODELVIEW_NORMAL_MATRIX", ShaderLanguage::TYPE_MAT3, false},
        {SPATIAL, "vertex", "BONE_INDICES", ShaderLanguage::TYPE_UVEC4, true},
        {SPATIAL, "vertex", "CAMERA_VISIBLE_LAYERS", ShaderLanguage::TYPE_UINT, true},
        {SPATIAL, "fragment", "PROJECTION_MATRIX", ShaderLanguage::TYPE_MAT4, true},
        {SPATIAL, "light", "PROJECTION_MATRIX", ShaderLanguage::TYPE_MAT4, true},
        {SPATIAL, "fragment", "FRONT_FACING", ShaderLanguage::TYPE_BOOL, true},
        {SPATIAL, "fragment", "ALBEDO", ShaderLanguage::TYPE_VEC3, false},
        {SPATIAL, "light", "ALBEDO", ShaderLanguage::TYPE_VEC3, true},
        {SPATIAL, "light", "DIFFUSE_LIGHT", ShaderLanguage::TYPE_VEC3, false},
        {SPATIAL, "light", "LIGHT_COLOR", ShaderLanguage::TYPE_VEC3, true},
        {SPATIAL, "fragment", "TEXTURE", ShaderLanguage::TYPE_MAX, false},
        {CANVAS, "fragment", "TEXTURE", ShaderLanguage::TYPE_SAMPLER2D, true},
        {CANVAS, "fragment", "COLOR", ShaderLanguage::TYPE_VEC4, false},
        {CANVAS, "light", "COLOR", ShaderLanguage::TYPE_VEC4, true},
        {CANVAS, "light", "LIGHT", ShaderLanguage::TYPE_VEC4, false},
        {CANVAS, "light", "LIGHT_COLOR", ShaderLanguage::TYPE_VEC4, true},
        {CANVAS, "vertex", "TEXTURE", ShaderLanguage::TYPE_MAX, false},
        {PARTICLES, "start", "ACTIVE", ShaderLanguage::TYPE_BOOL, false},
        {PARTICLES, "process", "ACTIVE", ShaderLanguage::TYPE_BOOL, false},
        {PARTICLES, "start", "TRANSFORM", ShaderLanguage::TYPE_MAT4, false},
        {PARTICLES, "process", "TRANSFORM", ShaderLanguage::TYPE_MAT4, false},
        {PARTICLES, "process", "COLOR", ShaderLanguage::TYPE_VEC4, false},
        {PARTICLES, "process", "RESTART", ShaderLanguage::TYPE_BOOL, true},
        {PARTICLES, "start", "RESTART", ShaderLanguage::TYPE_MAX, false},
        {PARTICLES, "start", "RESTART_VELOCITY", ShaderLanguage::TYPE_BOOL, true},
        {PARTICLES, "process", "RESTART_VELOCITY", ShaderLanguage::TYPE_MAX, false},
        {PARTICLES, "process", "COLLISION_NORMAL", ShaderLanguage::TYPE_VEC3, true},
        {PARTICLES, "start", "COLLIDED", ShaderLanguage::TYPE_MAX, false},
        {PARTICLES, "start", "ATTRACTOR_FORCE", ShaderLanguage::TYPE_MAX, false},
        {PARTICLES, "start", "FLAG_EMIT_CUSTOM", ShaderLanguage::TYPE_UINT, true},
        {SKY, "sky", "COLOR", ShaderLanguage::TYPE_VEC3, false},
        {SKY, "sky", "FOG", ShaderLanguage::TYPE_VEC4, false},
        {SKY, "sky", "EYEDIR", ShaderLanguage::TYPE_VEC3, true},
        {SKY, "global", "RADIANCE", ShaderLanguage::TYPE_SAMPLERCUBE, true},
        {SKY, "global", "POSITION", ShaderLanguage::TYPE_VEC3, true},
        {SKY, "global", "LIGHT2_ENABLED", ShaderLanguage::TYPE_BOOL, true},
        {SKY, "sky", "POSITION", ShaderLanguage::TYPE_MAX, false},
        {SKY, "sky", "RADIANCE", ShaderLanguage::TYPE_MAX, false},
        {FOG, "fog", "SDF", ShaderLanguage::TYPE_FLOAT, true},
        {FOG, "fog", "DENSITY", ShaderLanguage::TYPE_FLOAT, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + c.function + " " + c.name);
        // getptr yields null for a name the scope does not list, which is what the TYPE_MAX rows
        // expect.
        const ShaderLanguage::BuiltInInfo *info = function(c.mode, c.function).built_ins.getptr(StringName(c.name));
        // For absence rows the read_only column is not checked.
        if (c.type == ShaderLanguage::TYPE_MAX) {
            EXPECT_EQ(info, nullptr);
            continue;
        }
        // Stops the test before info is dereferenced when an expected built-in is missing.
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->type, c.type);
        // The constant flag is the read_only column: true means the name is not writable in that
        // scope.
        EXPECT_EQ(info->constant, c.read_only);
    }
}

// Everything outside a processor function is read-only; in a fog shader only three built-ins are writable.
TEST_F(ShaderTypesTest, WritableBuiltInsStayInsideProcessorFunctions) {
    // Walks every mode value below SHADER_MAX, so each one must have both pseudo-scopes; a missing
    // one is reported by the function helper.
    for (int m = 0; m < RenderingServer::SHADER_MAX; m++) {
        const Mode mode = Mode(m);
        for (const char *pseudo : {"global", "constants"}) {
            for (const KeyValue<StringName, ShaderLanguage::BuiltInInfo> &entry : function(mode, pseudo).built_ins) {
                // Each failure names the mode number, scope and built-in, so several bad entries
                // show up in one run.
                EXPECT_TRUE(entry.value.constant) << m << " " << pseudo << " " << to_std(entry.key);
            }
        }
    }
    std::vector<std::string> writable;
    // Gathers the writable names of the fog scope in iteration order; the expected list is
    // compared in that order, so a reordering also fails.
    for (const KeyValue<StringName, ShaderLanguage::BuiltInInfo> &entry :
         function(RenderingServer::SHADER_FOG, "fog").built_ins) {
        if (!entry.value.constant) {
            writable.push_back(to_std(entry.key));
        }
    }
    EXPECT_EQ(writable, (std::vector<std::string>{"ALBEDO", "DENSITY", "EMISSION"}));
}

// PI, TAU and E are constants everywhere, but only spatial shaders can fold them; no other built-in has a value.
TEST_F(ShaderTypesTest, OnlySpatialMathConstantsCarryValues) {
    const ShaderLanguage::FunctionInfo &spatial = function(RenderingServer::SHADER_SPATIAL, "constants");
    // Expected values are the nearest floats to each constant; EXPECT_EQ compares them exactly, so
    // a value computed at a different precision would fail.
    const std::pair<const char *, float> expected[] = {{"PI", 3.1415927f}, {"TAU", 6.2831855f}, {"E", 2.7182817f}};
    for (const auto &[name, value] : expected) {
        const ShaderLanguage::BuiltInInfo &info = spatial.built_ins[StringName(name)];
        // ASSERT keeps values[0] from being read when the value list is empty.
        ASSERT_EQ(info.values.size(), 1) << name;
        EXPECT_EQ(info.values[0].real, value) << name;
        EXPECT_EQ(info.type, ShaderLanguage::TYPE_FLOAT);
        EXPECT_TRUE(info.constant);
    }
    // Checks every built-in of every scope in every mode, so a value added anywhere else fails
    // here.
    for (int m = 0; m < RenderingServer::SHADER_MAX; m++) {
        for (const KeyValue<StringName, ShaderLanguage::FunctionInfo> &function_entry : types->get_functions(Mode(m))) {
            for (const KeyValue<StringName, ShaderLanguage::BuiltInInfo> &entry : function_entry.value.built_ins) {
                // Spatial constants PI folds, while canvas constants PI has the same name but must
                // have an empty value list.
                const bool folds = m == RenderingServer::SHADER_SPATIAL && function_entry.key == "constants" &&
                                   (entry.key == "PI" || entry.key == "TAU" || entry.key == "E");
                EXPECT_EQ(entry.value.values.is_empty(), !folds)
                    << m << " " << to_std(function_entry.key) << " " << to_std(entry.key);
            }
        }
    }
    // The canvas PI checked above still has float type; only its value is absent.
    EXPECT_EQ(function(RenderingServer::SHADER_CANVAS_ITEM, "constants").built_ins[StringName("PI")].type,
              ShaderLanguage::TYPE_FLOAT);
}

// Canvas fragment and light share four SDF helpers, while canvas vertex, spatial, sky and fog have
// none, and both particle scopes offer emit_subparticle; two of these signatures are checked in
// detail.
TEST_F(ShaderTypesTest, StageFunctionsOnlyWhereTheRendererProvidesThem) {
    // Collects the stage-function names of one scope in iteration order, so their order is
    // compared as well.
    auto stage_names = [&](Mode p_mode, const char *p_function) {
        std::vector<std::string> names;
        for (const KeyValue<StringName, ShaderLanguage::StageFunctionInfo> &entry :
             function(p_mode, p_function).stage_functions) {
            names.push_back(to_std(entry.key));
        }
        return names;
    };
    const std::vector<std::string> sdf = {"texture_sdf", "sdf_to_screen_uv", "texture_sdf_normal", "screen_uv_to_sdf"};
    const std::vector<std::string> none;
    EXPECT_EQ(stage_names(RenderingServer::SHADER_CANVAS_ITEM, "fragment"), sdf);
    EXPECT_EQ(stage_names(RenderingServer::SHADER_CANVAS_ITEM, "light"), sdf);
    EXPECT_EQ(stage_names(RenderingServer::SHADER_CANVAS_ITEM, "vertex"), none);
    for (const char *name : {"global", "constants", "vertex", "fragment", "light"}) {
        EXPECT_EQ(stage_names(RenderingServer::SHADER_SPATIAL, name), none) << name;
    }
    EXPECT_EQ(stage_names(RenderingServer::SHADER_SKY, "sky"), none);
    EXPECT_EQ(stage_names(RenderingServer::SHADER_FOG, "fog"), none);

    // Checks one helper's signature: a single vec2 named uv in, a vec2 out.
    const ShaderLanguage::StageFunctionInfo &to_sdf =
        function(RenderingServer::SHADER_CANVAS_ITEM, "light").stage_functions[StringName("screen_uv_to_sdf")];
    ASSERT_EQ(to_sdf.arguments.size(), 1);
    EXPECT_EQ(to_sdf.arguments[0].name, "uv");
    EXPECT_EQ(to_sdf.arguments[0].type, ShaderLanguage::TYPE_VEC2);
    EXPECT_EQ(to_sdf.return_type, ShaderLanguage::TYPE_VEC2);
    EXPECT_EQ(function(RenderingServer::SHADER_CANVAS_ITEM, "fragment")
                  .stage_functions[StringName("texture_sdf")]
                  .return_type,
              ShaderLanguage::TYPE_FLOAT);

    // The start and process scopes must expose the same emit_subparticle signature, argument names
    // and order included.
    for (const char *name : {"start", "process"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(stage_names(RenderingServer::SHADER_PARTICLES, name), std::vector<std::string>{"emit_subparticle"});
        const ShaderLanguage::StageFunctionInfo &emit =
            function(RenderingServer::SHADER_PARTICLES, name).stage_functions[StringName("emit_subparticle")];
        const std::pair<const char *, ShaderLanguage::DataType> arguments[] = {
            {"xform", ShaderLanguage::TYPE_MAT4}, {"velocity", ShaderLanguage::TYPE_VEC3},
            {"color", ShaderLanguage::TYPE_VEC4}, {"custom", ShaderLanguage::TYPE_VEC4},
            {"flags", ShaderLanguage::TYPE_UINT},
        };
        // Asserted first so the five-element loop never indexes past the end.
        ASSERT_EQ(emit.arguments.size(), 5);
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(emit.arguments[i].name, arguments[i].first);
            EXPECT_EQ(emit.arguments[i].type, arguments[i].second);
        }
        EXPECT_EQ(emit.return_type, ShaderLanguage::TYPE_BOOL);
    }
}

// List sizes, both ends, and the groups whose options differ between modes or overlap between groups.
TEST_F(ShaderTypesTest, RenderAndStencilModeLists) {
    // Holds the expected render mode count, its two ends, and the stencil mode count for one
    // shader mode.
    struct Case {
        Mode mode;
        size_t render_count;
        const char *first;
        const char *last;
        size_t stencil_count;
    };
    const Case cases[] = {
        {RenderingServer::SHADER_SPATIAL, 23, "blend", "specular_occlusion_disabled", 4},
        {RenderingServer::SHADER_CANVAS_ITEM, 5, "skip_vertex_transform", "world_vertex_coords", 0},
        {RenderingServer::SHADER_PARTICLES, 4, "collision_use_scale", "keep_data", 0},
        {RenderingServer::SHADER_SKY, 4, "use_half_res_pass", "use_debanding", 0},
        {RenderingServer::SHADER_FOG, 0, nullptr, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mode);
        const std::vector<std::string> names = mode_names(types->get_modes(c.mode));
        ASSERT_EQ(names.size(), c.render_count);
        // Fog has no render modes, so its row carries null ends and the front and back checks are
        // skipped rather than read from an empty list.
        if (c.first != nullptr) {
            EXPECT_EQ(names.front(), c.first);
            EXPECT_EQ(names.back(), c.last);
        }
        EXPECT_EQ(size_t(types->get_stencil_modes(c.mode).size()), c.stencil_count);
    }

    const Vector<ShaderLanguage::ModeInfo> &spatial = types->get_modes(RenderingServer::SHADER_SPATIAL);
    const Vector<ShaderLanguage::ModeInfo> &canvas = types->get_modes(RenderingServer::SHADER_CANVAS_ITEM);
    using Options = std::vector<std::string>;
    // Canvas items accept one more blend option than spatial shaders, appended after the shared
    // five.
    EXPECT_EQ(options_of(spatial, "blend"), (Options{"mix", "add", "sub", "mul", "premul_alpha"}));
    EXPECT_EQ(options_of(canvas, "blend"), (Options{"mix", "add", "sub", "mul", "premul_alpha", "disabled"}));
    EXPECT_EQ(options_of(spatial, "depth_draw"), (Options{"opaque", "always", "never"}));
    EXPECT_EQ(options_of(spatial, "depth_test"), (Options{"default", "disabled", "inverted"}));
    EXPECT_EQ(options_of(spatial, "cull"), (Options{"back", "front", "disabled"}));
    EXPECT_EQ(options_of(spatial, "diffuse"), (Options{"lambert", "lambert_wrap", "burley", "toon"}));
    EXPECT_EQ(options_of(spatial, "specular"), (Options{"schlick_ggx", "toon", "disabled"}));
    // A flag mode with no options; a missing mode would instead be reported by options_of.
    EXPECT_EQ(options_of(spatial, "unshaded"), Options{});

    // Flags sharing a prefix stay separate entries, the shorter one first.
    const std::vector<std::string> spatial_names = mode_names(spatial);
    const auto coverage = std::find(spatial_names.begin(), spatial_names.end(), "alpha_to_coverage");
    ASSERT_NE(coverage, spatial_names.end());
    // Both ends are asserted so the next line can dereference the following entry.
    ASSERT_NE(coverage + 1, spatial_names.end());
    EXPECT_EQ(*(coverage + 1), "alpha_to_coverage_and_one");
    EXPECT_EQ(options_of(spatial, "alpha_to_coverage_and_one"), Options{});

    // Only spatial has stencil modes; the empty lists of the other modes were checked in the table
    // above.
    const Vector<ShaderLanguage::ModeInfo> &stencil = types->get_stencil_modes(RenderingServer::SHADER_SPATIAL);
    EXPECT_EQ(mode_names(stencil), (std::vector<std::string>{"read", "write", "write_depth_fail", "compare"}));
    EXPECT_EQ(options_of(stencil, "compare"),
              (Options{"always", "less", "equal", "less_or_equal", "greater", "not_equal", "greater_or_equal"}));
}

TEST_F(ShaderTypesTest, TypeNamesIterateInModeOrder) {
    std::vector<std::string> names;
    // Iterates get_types in its own order; the expected list follows the mode enum from spatial to
    // fog.
    for (const String &name : types->get_types()) {
        names.push_back(to_std(name));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"spatial", "canvas_item", "particles", "sky", "fog"}));
    // Only the full name canvas_item is registered; the shortened form is not.
    EXPECT_FALSE(types->get_types().has("canvas"));
}

// The lookups take only the five modes; anything else is a caller bug that stops the program.
TEST_F(ShaderTypesTest, ModeWithoutTableStopsTheProgram) {
    // SHADER_MAX is one past the last mode, so it has no table. The lookup stops the process,
    // which EXPECT_DEATH observes in a child process and matches against the printed message as a
    // regular expression.
    EXPECT_DEATH((void)types->get_functions(RenderingServer::SHADER_MAX), "FATAL: Condition \"!exists\" is true");
}

// The singleton follows the object: set before the tables are filled, cleared when it goes away.
TEST(ShaderTypesLifecycle, SingletonFollowsTheObject) {
    // Not a fixture test: it sets up StringName itself so it can create and delete two objects in
    // sequence.
    StringName::setup();
    ShaderTypes *first = memnew(ShaderTypes);
    // Right after construction the singleton already points at the new object.
    EXPECT_EQ(ShaderTypes::get_singleton(), first);
    memdelete(first);
    // Deleting the object clears the singleton instead of leaving it pointing at freed memory.
    EXPECT_EQ(ShaderTypes::get_singleton(), nullptr);

    // A second object made after the first is gone registers itself again and builds full tables.
    ShaderTypes *second = memnew(ShaderTypes);
    EXPECT_EQ(ShaderTypes::get_singleton(), second);
    // The fog mode has three scopes: global, constants and fog, as in the first test.
    EXPECT_EQ(second->get_functions(RenderingServer::SHADER_FOG).size(), 3u);
    memdelete(second);
    EXPECT_EQ(ShaderTypes::get_singleton(), nullptr);
    StringName::cleanup();
}
