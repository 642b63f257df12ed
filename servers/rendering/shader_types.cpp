/*
 * Builds, once, the tables the shader language parser uses for each shader mode. These tables hold
 * the built-in variables of each processor function with their type and access, the PI/TAU/E
 * constants, functions callable only from certain stages, and the render and stencil mode lists.
 * The static row arrays in shader_types_data are turned into ShaderLanguage structures by
 * add_built_ins, add_modes and add_stage_function. The fill_* functions combine these per mode,
 * and the constructor runs every fill_* into mode_tables, indexed by RenderingServer shader mode,
 * then records the five type names. The getters return const references into those tables, so the
 * references stay valid only while this object lives.
 */
#include "servers/rendering/shader_types.h"

// Set by the constructor and reset by the destructor of the same instance; it is null before any
// ShaderTypes is built.
ShaderTypes *ShaderTypes::singleton = nullptr;

namespace shader_types_data {

using FunctionMap = HashMap<StringName, ShaderLanguage::FunctionInfo>;
using ModeList = Vector<ShaderLanguage::ModeInfo>;

// Short aliases so the row tables below fit on one line; each is exactly the ShaderLanguage
// enumerator it names.
constexpr ShaderLanguage::DataType T_BOOL = ShaderLanguage::TYPE_BOOL;
constexpr ShaderLanguage::DataType T_INT = ShaderLanguage::TYPE_INT;
constexpr ShaderLanguage::DataType T_UINT = ShaderLanguage::TYPE_UINT;
constexpr ShaderLanguage::DataType T_UVEC4 = ShaderLanguage::TYPE_UVEC4;
constexpr ShaderLanguage::DataType T_FLOAT = ShaderLanguage::TYPE_FLOAT;
constexpr ShaderLanguage::DataType T_VEC2 = ShaderLanguage::TYPE_VEC2;
constexpr ShaderLanguage::DataType T_VEC3 = ShaderLanguage::TYPE_VEC3;
constexpr ShaderLanguage::DataType T_VEC4 = ShaderLanguage::TYPE_VEC4;
constexpr ShaderLanguage::DataType T_MAT3 = ShaderLanguage::TYPE_MAT3;
constexpr ShaderLanguage::DataType T_MAT4 = ShaderLanguage::TYPE_MAT4;
constexpr ShaderLanguage::DataType T_SAMPLER2D = ShaderLanguage::TYPE_SAMPLER2D;
constexpr ShaderLanguage::DataType T_SAMPLERCUBE = ShaderLanguage::TYPE_SAMPLERCUBE;

// Access of a built-in: read-only, or writable by the shader.
constexpr bool RO = true;
// RW is false because the row field it fills is "constant", which is copied into
// BuiltInInfo::constant, not a writable flag.
constexpr bool RW = false;

// One built-in variable of one function; rows with the same name in different arrays are
// independent because each function has its own built_ins map.
struct BuiltInRow {
    const char *name;
    ShaderLanguage::DataType type;
    bool constant;
};

// A flag has no options; a group lists its mutually exclusive options, null after the last.
struct ModeRow {
    const char *name;
    // Aggregate initialization fills unlisted entries with null, so "{}" gives a flag with no
    // options. The seven-option "compare" row leaves index 7 null. Eight is the most a row can
    // hold.
    const char *options[8];
};

// One parameter of a stage-only function, converted to StageFunctionInfo::Argument in call order.
struct ArgumentRow {
    const char *name;
    ShaderLanguage::DataType type;
};

// Spatial mode. Each array is one function's built-ins in order; "constants" lists what follows PI, TAU and E.

const BuiltInRow SPATIAL_GLOBAL[] = {
    {"TIME", T_FLOAT, RO},
    {"EXPOSURE", T_FLOAT, RO},
    {"IN_SHADOW_PASS", T_BOOL, RO},
};

// Added to the "constants" entry after PI, TAU and E. Unlike those three, these rows get no
// compile-time value.
const BuiltInRow SPATIAL_CONSTANTS[] = {
    {"OUTPUT_IS_SRGB", T_BOOL, RO},
    {"CLIP_SPACE_FAR", T_FLOAT, RO},
    {"IS_MULTIVIEW", T_BOOL, RO},
};

// PROJECTION_MATRIX, MODELVIEW_MATRIX and MODELVIEW_NORMAL_MATRIX are writable here but read-only
// in the fragment table. Since each function keeps its own map, the same name can have different
// access per stage.
const BuiltInRow SPATIAL_VERTEX[] = {
    {"VERTEX", T_VEC3, RW},
    {"NORMAL", T_VEC3, RW},
    {"TANGENT", T_VEC3, RW},
    {"BINORMAL", T_VEC3, RW},
    {"POSITION", T_VEC4, RW},
    {"UV", T_VEC2, RW},
    {"UV2", T_VEC2, RW},
    {"COLOR", T_VEC4, RW},
    {"POINT_SIZE", T_FLOAT, RW},
    {"Z_CLIP_SCALE", T_FLOAT, RW},
    {"INSTANCE_ID", T_INT, RO},
    {"INSTANCE_CUSTOM", T_VEC4, RO},
    {"VERTEX_ID", T_INT, RO},
    {"ROUGHNESS", T_FLOAT, RW},
    {"BONE_INDICES", T_UVEC4, RO},
    {"BONE_WEIGHTS", T_VEC4, RO},
    {"CUSTOM0", T_VEC4, RO},
    {"CUSTOM1", T_VEC4, RO},
    {"CUSTOM2", T_VEC4, RO},
    {"CUSTOM3", T_VEC4, RO},
    {"MODEL_MATRIX", T_MAT4, RO},
    {"MODEL_NORMAL_MATRIX", T_MAT3, RO},
    {"VIEW_MATRIX", T_MAT4, RO},
    {"INV_VIEW_MATRIX", T_MAT4, RO},
    {"PROJECTION_MATRIX", T_MAT4, RW},
    {"INV_PROJECTION_MATRIX", T_MAT4, RO},
    {"MODELVIEW_MATRIX", T_MAT4, RW},
    {"MODELVIEW_NORMAL_MATRIX", T_MAT3, RW},
    {"VIEWPORT_SIZE", T_VEC2, RO},
    {"MAIN_CAM_INV_VIEW_MATRIX", T_MAT4, RO},
    {"NODE_POSITION_WORLD", T_VEC3, RO},
    {"CAMERA_POSITION_WORLD", T_VEC3, RO},
    {"CAMERA_DIRECTION_WORLD", T_VEC3, RO},
    {"CAMERA_VISIBLE_LAYERS", T_UINT, RO},
    {"NODE_POSITION_VIEW", T_VEC3, RO},
    {"VIEW_INDEX", T_INT, RO},
    {"VIEW_MONO_LEFT", T_INT, RO},
    {"VIEW_RIGHT", T_INT, RO},
    {"EYE_OFFSET", T_VEC3, RO},
};

// VERTEX is read-only here, while LIGHT_VERTEX is writable. In the vertex table VERTEX is
// writable.
const BuiltInRow SPATIAL_FRAGMENT[] = {
    {"VERTEX", T_VEC3, RO},
    {"LIGHT_VERTEX", T_VEC3, RW},
    {"FRAGCOORD", T_VEC4, RO},
    {"FRONT_FACING", T_BOOL, RO},
    {"NORMAL", T_VEC3, RW},
    {"TANGENT", T_VEC3, RW},
    {"BINORMAL", T_VEC3, RW},
    {"VIEW", T_VEC3, RO},
    {"NORMAL_MAP", T_VEC3, RW},
    {"NORMAL_MAP_DEPTH", T_FLOAT, RW},
    {"BENT_NORMAL_MAP", T_VEC3, RW},
    {"UV", T_VEC2, RO},
    {"UV2", T_VEC2, RO},
    {"COLOR", T_VEC4, RO},
    {"ALBEDO", T_VEC3, RW},
    {"PREMUL_ALPHA_FACTOR", T_FLOAT, RW},
    {"ALPHA", T_FLOAT, RW},
    {"METALLIC", T_FLOAT, RW},
    {"SPECULAR", T_FLOAT, RW},
    {"ROUGHNESS", T_FLOAT, RW},
    {"RIM", T_FLOAT, RW},
    {"RIM_TINT", T_FLOAT, RW},
    {"CLEARCOAT", T_FLOAT, RW},
    {"CLEARCOAT_ROUGHNESS", T_FLOAT, RW},
    {"ANISOTROPY", T_FLOAT, RW},
    {"ANISOTROPY_FLOW", T_VEC2, RW},
    {"SSS_STRENGTH", T_FLOAT, RW},
    {"SSS_TRANSMITTANCE_COLOR", T_VEC4, RW},
    {"SSS_TRANSMITTANCE_DEPTH", T_FLOAT, RW},
    {"SSS_TRANSMITTANCE_BOOST", T_FLOAT, RW},
    {"BACKLIGHT", T_VEC3, RW},
    {"AO", T_FLOAT, RW},
    {"AO_LIGHT_AFFECT", T_FLOAT, RW},
    {"EMISSION", T_VEC3, RW},
    {"DEPTH", T_FLOAT, RW},
    {"SCREEN_UV", T_VEC2, RO},
    {"POINT_COORD", T_VEC2, RO},
    {"NODE_POSITION_WORLD", T_VEC3, RO},
    {"CAMERA_POSITION_WORLD", T_VEC3, RO},
    {"CAMERA_DIRECTION_WORLD", T_VEC3, RO},
    {"CAMERA_VISIBLE_LAYERS", T_UINT, RO},
    {"NODE_POSITION_VIEW", T_VEC3, RO},
    {"VIEW_INDEX", T_INT, RO},
    {"VIEW_MONO_LEFT", T_INT, RO},
    {"VIEW_RIGHT", T_INT, RO},
    {"EYE_OFFSET", T_VEC3, RO},
    {"MODEL_MATRIX", T_MAT4, RO},
    {"MODEL_NORMAL_MATRIX", T_MAT3, RO},
    {"VIEW_MATRIX", T_MAT4, RO},
    {"INV_VIEW_MATRIX", T_MAT4, RO},
    {"PROJECTION_MATRIX", T_MAT4, RO},
    {"INV_PROJECTION_MATRIX", T_MAT4, RO},
    {"VIEWPORT_SIZE", T_VEC2, RO},
    {"FOG", T_VEC4, RW},
    {"RADIANCE", T_VEC4, RW},
    {"IRRADIANCE", T_VEC4, RW},
    {"ALPHA_SCISSOR_THRESHOLD", T_FLOAT, RW},
    {"ALPHA_HASH_SCALE", T_FLOAT, RW},
    {"ALPHA_ANTIALIASING_EDGE", T_FLOAT, RW},
    {"ALPHA_TEXTURE_COORDINATE", T_VEC2, RW},
};

// Only DIFFUSE_LIGHT, SPECULAR_LIGHT and ALPHA are writable in the light function. Material values
// such as ALBEDO and ROUGHNESS, writable in fragment, are read-only here.
const BuiltInRow SPATIAL_LIGHT[] = {
    {"MODEL_MATRIX", T_MAT4, RO},
    {"VIEW_MATRIX", T_MAT4, RO},
    {"INV_VIEW_MATRIX", T_MAT4, RO},
    {"PROJECTION_MATRIX", T_MAT4, RO},
    {"INV_PROJECTION_MATRIX", T_MAT4, RO},
    {"VIEWPORT_SIZE", T_VEC2, RO},
    {"FRAGCOORD", T_VEC4, RO},
    {"NORMAL", T_VEC3, RO},
    {"UV", T_VEC2, RO},
    {"UV2", T_VEC2, RO},
    {"VIEW", T_VEC3, RO},
    {"SPECULAR_AMOUNT", T_FLOAT, RO},
    {"LIGHT", T_VEC3, RO},
    {"LIGHT_COLOR", T_VEC3, RO},
    {"LIGHT_IS_DIRECTIONAL", T_BOOL, RO},
    {"ATTENUATION", T_FLOAT, RO},
    {"ALBEDO", T_VEC3, RO},
    {"BACKLIGHT", T_VEC3, RO},
    {"METALLIC", T_FLOAT, RO},
    {"ROUGHNESS", T_FLOAT, RO},
    {"DIFFUSE_LIGHT", T_VEC3, RW},
    {"SPECULAR_LIGHT", T_VEC3, RW},
    {"ALPHA", T_FLOAT, RW},
    {"SCREEN_UV", T_VEC2, RO},
};

// Rows with options are groups (for example "blend" with five choices), and rows with "{}" are
// flags. The rows are pushed into the mode list in this order.
const ModeRow SPATIAL_RENDER_MODES[] = {
    {"blend", {"mix", "add", "sub", "mul", "premul_alpha"}},
    {"depth_draw", {"opaque", "always", "never"}},
    {"depth_prepass_alpha", {}},
    {"depth_test", {"default", "disabled", "inverted"}},
    {"sss_mode_skin", {}},
    {"cull", {"back", "front", "disabled"}},
    {"unshaded", {}},
    {"wireframe", {}},
    {"diffuse", {"lambert", "lambert_wrap", "burley", "toon"}},
    {"specular", {"schlick_ggx", "toon", "disabled"}},
    {"skip_vertex_transform", {}},
    {"world_vertex_coords", {}},
    {"ensure_correct_normals", {}},
    {"shadows_disabled", {}},
    {"ambient_light_disabled", {}},
    {"shadow_to_opacity", {}},
    {"vertex_lighting", {}},
    {"particle_trails", {}},
    {"alpha_to_coverage", {}},
    {"alpha_to_coverage_and_one", {}},
    {"debug_shadow_splits", {}},
    {"fog_disabled", {}},
    {"specular_occlusion_disabled", {}},
};

// Goes into a separate stencil_modes list. Only the spatial mode has stencil rows here.
const ModeRow SPATIAL_STENCIL_MODES[] = {
    {"read", {}},
    {"write", {}},
    {"write_depth_fail", {}},
    {"compare", {"always", "less", "equal", "less_or_equal", "greater", "not_equal", "greater_or_equal"}},
};

// Canvas item mode.

const BuiltInRow CANVAS_ITEM_GLOBAL[] = {
    {"TIME", T_FLOAT, RO},
};

// Canvas item positions are vec2, unlike the vec3 spatial VERTEX. Both VERTEX and UV are writable
// in this stage.
const BuiltInRow CANVAS_ITEM_VERTEX[] = {
    {"VERTEX", T_VEC2, RW},        {"UV", T_VEC2, RW},
    {"COLOR", T_VEC4, RW},         {"POINT_SIZE", T_FLOAT, RW},
    {"MODEL_MATRIX", T_MAT4, RO},  {"CANVAS_MATRIX", T_MAT4, RO},
    {"SCREEN_MATRIX", T_MAT4, RO}, {"INSTANCE_CUSTOM", T_VEC4, RO},
    {"INSTANCE_ID", T_INT, RO},    {"VERTEX_ID", T_INT, RO},
    {"AT_LIGHT_PASS", T_BOOL, RO}, {"TEXTURE_PIXEL_SIZE", T_VEC2, RO},
    {"CUSTOM0", T_VEC4, RO},       {"CUSTOM1", T_VEC4, RO},
};

// The sampler built-ins (TEXTURE, NORMAL_TEXTURE, SPECULAR_SHININESS_TEXTURE) are read-only. COLOR
// is writable here, unlike spatial fragment.
const BuiltInRow CANVAS_ITEM_FRAGMENT[] = {
    {"VERTEX", T_VEC2, RW},
    {"SHADOW_VERTEX", T_VEC2, RW},
    {"LIGHT_VERTEX", T_VEC3, RW},
    {"FRAGCOORD", T_VEC4, RO},
    {"NORMAL", T_VEC3, RW},
    {"NORMAL_MAP", T_VEC3, RW},
    {"NORMAL_MAP_DEPTH", T_FLOAT, RW},
    {"UV", T_VEC2, RO},
    {"COLOR", T_VEC4, RW},
    {"TEXTURE", T_SAMPLER2D, RO},
    {"TEXTURE_PIXEL_SIZE", T_VEC2, RO},
    {"NORMAL_TEXTURE", T_SAMPLER2D, RO},
    {"SPECULAR_SHININESS_TEXTURE", T_SAMPLER2D, RO},
    {"SPECULAR_SHININESS", T_VEC4, RO},
    {"SCREEN_UV", T_VEC2, RO},
    {"REGION_RECT", T_VEC4, RO},
    {"SCREEN_PIXEL_SIZE", T_VEC2, RO},
    {"POINT_COORD", T_VEC2, RO},
    {"AT_LIGHT_PASS", T_BOOL, RO},
};

// Only LIGHT and SHADOW_MODULATE are writable. LIGHT_COLOR is a vec4 here, while the spatial light
// table uses vec3.
const BuiltInRow CANVAS_ITEM_LIGHT[] = {
    {"FRAGCOORD", T_VEC4, RO},
    {"NORMAL", T_VEC3, RO},
    {"COLOR", T_VEC4, RO},
    {"UV", T_VEC2, RO},
    {"SPECULAR_SHININESS", T_VEC4, RO},
    {"LIGHT_COLOR", T_VEC4, RO},
    {"LIGHT_POSITION", T_VEC3, RO},
    {"LIGHT_DIRECTION", T_VEC3, RO},
    {"LIGHT_ENERGY", T_FLOAT, RO},
    {"LIGHT_IS_DIRECTIONAL", T_BOOL, RO},
    {"LIGHT_VERTEX", T_VEC3, RO},
    {"LIGHT", T_VEC4, RW},
    {"SHADOW_MODULATE", T_VEC4, RW},
    {"SCREEN_UV", T_VEC2, RO},
    {"TEXTURE", T_SAMPLER2D, RO},
    {"TEXTURE_PIXEL_SIZE", T_VEC2, RO},
    {"POINT_COORD", T_VEC2, RO},
};

// The canvas item "blend" group has a "disabled" option that the spatial group lacks.
const ModeRow CANVAS_ITEM_RENDER_MODES[] = {
    {"skip_vertex_transform", {}},
    {"blend", {"mix", "add", "sub", "mul", "premul_alpha", "disabled"}},
    {"unshaded", {}},
    {"light_only", {}},
    {"world_vertex_coords", {}},
};

// Particles mode.

const BuiltInRow PARTICLES_GLOBAL[] = {
    {"TIME", T_FLOAT, RO},
};

// The start table has per-field RESTART_* flags. The process table instead has a single RESTART
// plus collision and attractor inputs, and lacks those flags.
const BuiltInRow PARTICLES_START[] = {
    {"COLOR", T_VEC4, RW},
    {"VELOCITY", T_VEC3, RW},
    {"MASS", T_FLOAT, RW},
    {"ACTIVE", T_BOOL, RW},
    {"CUSTOM", T_VEC4, RW},
    {"USERDATA1", T_VEC4, RW},
    {"USERDATA2", T_VEC4, RW},
    {"USERDATA3", T_VEC4, RW},
    {"USERDATA4", T_VEC4, RW},
    {"USERDATA5", T_VEC4, RW},
    {"USERDATA6", T_VEC4, RW},
    {"TRANSFORM", T_MAT4, RW},
    {"LIFETIME", T_FLOAT, RO},
    {"DELTA", T_FLOAT, RO},
    {"NUMBER", T_UINT, RO},
    {"INDEX", T_UINT, RO},
    {"EMISSION_TRANSFORM", T_MAT4, RO},
    {"EMITTER_VELOCITY", T_VEC3, RO},
    {"INTERPOLATE_TO_END", T_FLOAT, RO},
    {"RANDOM_SEED", T_UINT, RO},
    {"FLAG_EMIT_POSITION", T_UINT, RO},
    {"FLAG_EMIT_ROT_SCALE", T_UINT, RO},
    {"FLAG_EMIT_VELOCITY", T_UINT, RO},
    {"FLAG_EMIT_COLOR", T_UINT, RO},
    {"FLAG_EMIT_CUSTOM", T_UINT, RO},
    {"RESTART_POSITION", T_BOOL, RO},
    {"RESTART_ROT_SCALE", T_BOOL, RO},
    {"RESTART_VELOCITY", T_BOOL, RO},
    {"RESTART_COLOR", T_BOOL, RO},
    {"RESTART_CUSTOM", T_BOOL, RO},
    {"AMOUNT_RATIO", T_FLOAT, RO},
};

// RESTART is read-only, as are the collision and attractor values, while the particle state
// (COLOR, VELOCITY, TRANSFORM, USERDATA*) stays writable.
const BuiltInRow PARTICLES_PROCESS[] = {
    {"COLOR", T_VEC4, RW},
    {"VELOCITY", T_VEC3, RW},
    {"MASS", T_FLOAT, RW},
    {"ACTIVE", T_BOOL, RW},
    {"RESTART", T_BOOL, RO},
    {"CUSTOM", T_VEC4, RW},
    {"USERDATA1", T_VEC4, RW},
    {"USERDATA2", T_VEC4, RW},
    {"USERDATA3", T_VEC4, RW},
    {"USERDATA4", T_VEC4, RW},
    {"USERDATA5", T_VEC4, RW},
    {"USERDATA6", T_VEC4, RW},
    {"TRANSFORM", T_MAT4, RW},
    {"LIFETIME", T_FLOAT, RO},
    {"DELTA", T_FLOAT, RO},
    {"NUMBER", T_UINT, RO},
    {"INDEX", T_UINT, RO},
    {"EMISSION_TRANSFORM", T_MAT4, RO},
    {"EMITTER_VELOCITY", T_VEC3, RO},
    {"INTERPOLATE_TO_END", T_FLOAT, RO},
    {"RANDOM_SEED", T_UINT, RO},
    {"FLAG_EMIT_POSITION", T_UINT, RO},
    {"FLAG_EMIT_ROT_SCALE", T_UINT, RO},
    {"FLAG_EMIT_VELOCITY", T_UINT, RO},
    {"FLAG_EMIT_COLOR", T_UINT, RO},
    {"FLAG_EMIT_CUSTOM", T_UINT, RO},
    {"COLLIDED", T_BOOL, RO},
    {"COLLISION_NORMAL", T_VEC3, RO},
    {"COLLISION_DEPTH", T_FLOAT, RO},
    {"ATTRACTOR_FORCE", T_VEC3, RO},
    {"AMOUNT_RATIO", T_FLOAT, RO},
};

// The particles mode has only flags, no option groups.
const ModeRow PARTICLES_RENDER_MODES[] = {
    {"collision_use_scale", {}},
    {"disable_force", {}},
    {"disable_velocity", {}},
    {"keep_data", {}},
};

// Sky mode.

const BuiltInRow SKY_GLOBAL[] = {
    {"TIME", T_FLOAT, RO},
    {"POSITION", T_VEC3, RO},
    {"RADIANCE", T_SAMPLERCUBE, RO},
    {"AT_HALF_RES_PASS", T_BOOL, RO},
    {"AT_QUARTER_RES_PASS", T_BOOL, RO},
    {"AT_CUBEMAP_PASS", T_BOOL, RO},
    {"LIGHT0_ENABLED", T_BOOL, RO},
    {"LIGHT0_DIRECTION", T_VEC3, RO},
    {"LIGHT0_ENERGY", T_FLOAT, RO},
    {"LIGHT0_COLOR", T_VEC3, RO},
    {"LIGHT0_SIZE", T_FLOAT, RO},
    {"LIGHT1_ENABLED", T_BOOL, RO},
    {"LIGHT1_DIRECTION", T_VEC3, RO},
    {"LIGHT1_ENERGY", T_FLOAT, RO},
    {"LIGHT1_COLOR", T_VEC3, RO},
    {"LIGHT1_SIZE", T_FLOAT, RO},
    {"LIGHT2_ENABLED", T_BOOL, RO},
    {"LIGHT2_DIRECTION", T_VEC3, RO},
    {"LIGHT2_ENERGY", T_FLOAT, RO},
    {"LIGHT2_COLOR", T_VEC3, RO},
    {"LIGHT2_SIZE", T_FLOAT, RO},
    {"LIGHT3_ENABLED", T_BOOL, RO},
    {"LIGHT3_DIRECTION", T_VEC3, RO},
    {"LIGHT3_ENERGY", T_FLOAT, RO},
    {"LIGHT3_COLOR", T_VEC3, RO},
    {"LIGHT3_SIZE", T_FLOAT, RO},
};

// COLOR, ALPHA and FOG are the only writable sky outputs. The per-light values are in SKY_GLOBAL
// instead.
const BuiltInRow SKY_SKY[] = {
    {"COLOR", T_VEC3, RW},
    {"ALPHA", T_FLOAT, RW},
    {"EYEDIR", T_VEC3, RO},
    {"SCREEN_UV", T_VEC2, RO},
    {"FRAGCOORD", T_VEC4, RO},
    {"SKY_COORDS", T_VEC2, RO},
    {"HALF_RES_COLOR", T_VEC4, RO},
    {"QUARTER_RES_COLOR", T_VEC4, RO},
    {"FOG", T_VEC4, RW},
};

// The sky mode has only flags, no option groups.
const ModeRow SKY_RENDER_MODES[] = {
    {"use_half_res_pass", {}},
    {"use_quarter_res_pass", {}},
    {"disable_fog", {}},
    {"use_debanding", {}},
};

// Fog mode.

const BuiltInRow FOG_GLOBAL[] = {
    {"TIME", T_FLOAT, RO},
};

// ALBEDO, DENSITY and EMISSION are the writable fog outputs. The position and SDF inputs are
// read-only.
const BuiltInRow FOG_FOG[] = {
    {"WORLD_POSITION", T_VEC3, RO}, {"OBJECT_POSITION", T_VEC3, RO}, {"UVW", T_VEC3, RO},      {"SIZE", T_VEC3, RO},
    {"SDF", T_FLOAT, RO},           {"ALBEDO", T_VEC3, RW},          {"DENSITY", T_FLOAT, RW}, {"EMISSION", T_VEC3, RW},
};

// Names are created on first reference and then assigned, so each map iterates in first-reference order.
template <size_t N>
void add_built_ins(ShaderLanguage::FunctionInfo &r_function, const BuiltInRow (&p_rows)[N]) {
    for (const BuiltInRow &row : p_rows) {
        // operator[] inserts a default BuiltInInfo for a new name. For an existing name, only type
        // and constant are overwritten, so values pushed earlier (for example for PI) survive a
        // second call.
        ShaderLanguage::BuiltInInfo &info = r_function.built_ins[StringName(row.name)];
        info.type = row.type;
        info.constant = row.constant;
    }
}

// N is deduced from the array passed in, so the row tables need no terminating entry.
template <size_t N>
void add_modes(ModeList &r_modes, const ModeRow (&p_rows)[N]) {
    for (const ModeRow &row : p_rows) {
        // A fresh ModeInfo is built per row and pushed as is. A name listed twice would give two
        // entries, not a merged one.
        ShaderLanguage::ModeInfo info;
        info.name = StringName(row.name);
        // The loop stops at the first null or after eight options. For example, "depth_draw" gives
        // three options and "unshaded" gives none.
        for (int i = 0; i < 8 && row.options[i] != nullptr; i++) {
            info.options.push_back(StringName(row.options[i]));
        }
        r_modes.push_back(info);
    }
}

template <size_t N>
void add_stage_function(ShaderLanguage::FunctionInfo &r_function, const char *p_name,
                        const ArgumentRow (&p_arguments)[N], ShaderLanguage::DataType p_return_type) {
    ShaderLanguage::StageFunctionInfo &info = r_function.stage_functions[StringName(p_name)];
    // The arguments are cleared because operator[] may return an existing entry. Calling again for
    // the same name replaces the argument list instead of appending to it.
    info.arguments.clear();
    for (const ArgumentRow &row : p_arguments) {
        ShaderLanguage::StageFunctionInfo::Argument argument;
        argument.name = StringName(row.name);
        argument.type = row.type;
        info.arguments.push_back(argument);
    }
    info.return_type = p_return_type;
}

// PI, TAU and E; only the spatial mode gives them compile-time values, so only spatial shaders fold them.
void add_math_constants(ShaderLanguage::FunctionInfo &r_constants, bool p_with_values) {
    // The order here matches the values array below, so rows[i] and values[i] describe the same
    // constant.
    const BuiltInRow rows[] = {{"PI", T_FLOAT, RO}, {"TAU", T_FLOAT, RO}, {"E", T_FLOAT, RO}};
    add_built_ins(r_constants, rows);
    if (p_with_values) {
        // The values are stored as single-precision float in Scalar::real.
        const float values[] = {3.14159265358979323846f, 6.28318530717958647692f, 2.71828182845904523536f};
        for (int i = 0; i < 3; i++) {
            ShaderLanguage::Scalar scalar;
            scalar.real = values[i];
            // The entry already exists from add_built_ins above, so this lookup adds one value to
            // it and does not create a new name.
            r_constants.built_ins[StringName(rows[i].name)].values.push_back(scalar);
        }
    }
}

// A processor function is an entry point: the parser refuses "return" in it. The fragment and light
// functions of the spatial and canvas item modes may "discard"; nothing else may.
ShaderLanguage::FunctionInfo &add_processor_function(FunctionMap &r_functions, const char *p_name, bool p_can_discard) {
    // operator[] creates the entry if it is missing. If it already exists, its built-ins and stage
    // functions are kept, and only the two flags are set.
    ShaderLanguage::FunctionInfo &function = r_functions[StringName(p_name)];
    function.main_function = true;
    function.can_discard = p_can_discard;
    return function;
}

// The math constants are added before SPATIAL_CONSTANTS, so PI, TAU and E come first in the
// "constants" map.
void fill_spatial(FunctionMap &r_functions, ModeList &r_modes, ModeList &r_stencil_modes) {
    add_built_ins(r_functions[StringName("global")], SPATIAL_GLOBAL);
    ShaderLanguage::FunctionInfo &constants = r_functions[StringName("constants")];
    add_math_constants(constants, true);
    add_built_ins(constants, SPATIAL_CONSTANTS);
    add_built_ins(add_processor_function(r_functions, "vertex", false), SPATIAL_VERTEX);
    add_built_ins(add_processor_function(r_functions, "fragment", true), SPATIAL_FRAGMENT);
    add_built_ins(add_processor_function(r_functions, "light", true), SPATIAL_LIGHT);
    add_modes(r_modes, SPATIAL_RENDER_MODES);
    add_modes(r_stencil_modes, SPATIAL_STENCIL_MODES);
}

// Passing false gives PI, TAU and E with no compile-time values here, as in the particles, sky and
// fog modes.
void fill_canvas_item(FunctionMap &r_functions, ModeList &r_modes) {
    add_built_ins(r_functions[StringName("global")], CANVAS_ITEM_GLOBAL);
    add_math_constants(r_functions[StringName("constants")], false);
    add_built_ins(add_processor_function(r_functions, "vertex", false), CANVAS_ITEM_VERTEX);
    add_built_ins(add_processor_function(r_functions, "fragment", true), CANVAS_ITEM_FRAGMENT);
    add_built_ins(add_processor_function(r_functions, "light", true), CANVAS_ITEM_LIGHT);

    // Signed distance field reads; "vertex" has none.
    const ArgumentRow sdf_pos[] = {{"sdf_pos", T_VEC2}};
    // screen_uv_to_sdf takes a screen uv, while the other three take an SDF position. Both
    // argument lists are reused for each function in the loop.
    const ArgumentRow uv[] = {{"uv", T_VEC2}};
    // These lookups find the fragment and light entries created above, so the stage functions are
    // added next to their built-ins.
    for (const char *name : {"fragment", "light"}) {
        ShaderLanguage::FunctionInfo &function = r_functions[StringName(name)];
        add_stage_function(function, "texture_sdf", sdf_pos, T_FLOAT);
        add_stage_function(function, "sdf_to_screen_uv", sdf_pos, T_VEC2);
        add_stage_function(function, "texture_sdf_normal", sdf_pos, T_VEC2);
        add_stage_function(function, "screen_uv_to_sdf", uv, T_VEC2);
    }
    add_modes(r_modes, CANVAS_ITEM_RENDER_MODES);
}

void fill_particles(FunctionMap &r_functions, ModeList &r_modes) {
    add_built_ins(r_functions[StringName("global")], PARTICLES_GLOBAL);
    add_math_constants(r_functions[StringName("constants")], false);
    add_built_ins(add_processor_function(r_functions, "start", false), PARTICLES_START);
    add_built_ins(add_processor_function(r_functions, "process", false), PARTICLES_PROCESS);

    // These are the five parameters of emit_subparticle in call order; the function returns bool.
    const ArgumentRow emit_arguments[] = {
        {"xform", T_MAT4}, {"velocity", T_VEC3}, {"color", T_VEC4}, {"custom", T_VEC4}, {"flags", T_UINT},
    };
    // emit_subparticle is available in both particle stages with the same signature.
    for (const char *name : {"start", "process"}) {
        add_stage_function(r_functions[StringName(name)], "emit_subparticle", emit_arguments, T_BOOL);
    }
    add_modes(r_modes, PARTICLES_RENDER_MODES);
}

// The sky mode has a single processor function, "sky". It cannot discard, as only the spatial and
// canvas item modes allow that.
void fill_sky(FunctionMap &r_functions, ModeList &r_modes) {
    add_built_ins(r_functions[StringName("global")], SKY_GLOBAL);
    add_math_constants(r_functions[StringName("constants")], false);
    add_built_ins(add_processor_function(r_functions, "sky", false), SKY_SKY);
    add_modes(r_modes, SKY_RENDER_MODES);
}

// The fog mode gets no render modes, so nothing is added to its mode lists.
void fill_fog(FunctionMap &r_functions) {
    add_built_ins(r_functions[StringName("global")], FOG_GLOBAL);
    add_math_constants(r_functions[StringName("constants")], false);
    add_built_ins(add_processor_function(r_functions, "fog", false), FOG_FOG);
}

} // namespace shader_types_data

// The singleton is assigned before the tables are filled. Constructing a second instance redirects
// the singleton to it.
ShaderTypes::ShaderTypes() {
    singleton = this;

    // Each fill_* writes into the table at its own shader-mode index. Only spatial passes
    // stencil_modes, so the other modes get no stencil rows.
    ModeTable &spatial = mode_tables[RenderingServer::SHADER_SPATIAL];
    shader_types_data::fill_spatial(spatial.functions, spatial.modes, spatial.stencil_modes);
    ModeTable &canvas_item = mode_tables[RenderingServer::SHADER_CANVAS_ITEM];
    shader_types_data::fill_canvas_item(canvas_item.functions, canvas_item.modes);
    ModeTable &particles = mode_tables[RenderingServer::SHADER_PARTICLES];
    shader_types_data::fill_particles(particles.functions, particles.modes);
    ModeTable &sky = mode_tables[RenderingServer::SHADER_SKY];
    shader_types_data::fill_sky(sky.functions, sky.modes);
    shader_types_data::fill_fog(mode_tables[RenderingServer::SHADER_FOG].functions);

    // type_name_list keeps the names in mode order for listing. type_names holds the same strings
    // for lookup.
    type_name_list.push_back("spatial");
    type_name_list.push_back("canvas_item");
    type_name_list.push_back("particles");
    type_name_list.push_back("sky");
    type_name_list.push_back("fog");
    // The set is built from the list, so both hold exactly these five names.
    for (const String &name : type_name_list) {
        type_names.insert(name);
    }
}

// The singleton is reset only if it still points here. If a later instance took over, that
// instance stays registered.
ShaderTypes::~ShaderTypes() {
    // Nothing may reach the freed tables through the singleton afterwards.
    if (singleton == this) {
        singleton = nullptr;
    }
}

// p_mode is used directly as the index into mode_tables, so it must be one of the shader modes
// filled by the constructor.
const HashMap<StringName, ShaderLanguage::FunctionInfo> &
ShaderTypes::get_functions(RenderingServer::ShaderMode p_mode) const {
    return mode_tables[p_mode].functions;
}

// The modes are returned in table order, for example the 23 spatial render mode rows. The fog
// entry gets no modes.
const Vector<ShaderLanguage::ModeInfo> &ShaderTypes::get_modes(RenderingServer::ShaderMode p_mode) const {
    return mode_tables[p_mode].modes;
}

// This is non-empty only for the spatial mode, which holds read, write, write_depth_fail and
// compare.
const Vector<ShaderLanguage::ModeInfo> &ShaderTypes::get_stencil_modes(RenderingServer::ShaderMode p_mode) const {
    return mode_tables[p_mode].stencil_modes;
}

// Holds the five mode names inserted by the constructor.
const HashSet<String> &ShaderTypes::get_types() const {
    return type_names;
}
