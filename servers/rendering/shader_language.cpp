#include "servers/rendering/shader_language.h"

#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/string/char_utils.h"
#include "core/variant/vformat.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering_server.h"

#include "servers/rendering/shader_language_builtins.h"
#include "servers/rendering/shader_types.h"

#include <cmath>

namespace shader_language_internal {

const char *const token_names[ShaderLanguage::TK_MAX] = {
    "EMPTY",
    "IDENTIFIER",
    "TRUE",
    "FALSE",
    "FLOAT_CONSTANT",
    "INT_CONSTANT",
    "UINT_CONSTANT",
    "STRING_CONSTANT",
    "TYPE_VOID",
    "TYPE_BOOL",
    "TYPE_BVEC2",
    "TYPE_BVEC3",
    "TYPE_BVEC4",
    "TYPE_INT",
    "TYPE_IVEC2",
    "TYPE_IVEC3",
    "TYPE_IVEC4",
    "TYPE_UINT",
    "TYPE_UVEC2",
    "TYPE_UVEC3",
    "TYPE_UVEC4",
    "TYPE_FLOAT",
    "TYPE_VEC2",
    "TYPE_VEC3",
    "TYPE_VEC4",
    "TYPE_MAT2",
    "TYPE_MAT3",
    "TYPE_MAT4",
    "TYPE_SAMPLER2D",
    "TYPE_ISAMPLER2D",
    "TYPE_USAMPLER2D",
    "TYPE_SAMPLER2DARRAY",
    "TYPE_ISAMPLER2DARRAY",
    "TYPE_USAMPLER2DARRAY",
    "TYPE_SAMPLER3D",
    "TYPE_ISAMPLER3D",
    "TYPE_USAMPLER3D",
    "TYPE_SAMPLERCUBE",
    "TYPE_SAMPLERCUBEARRAY",
    "TYPE_SAMPLEREXT",
    "INTERPOLATION_FLAT",
    "INTERPOLATION_SMOOTH",
    "CONST",
    "STRUCT",
    "PRECISION_LOW",
    "PRECISION_MID",
    "PRECISION_HIGH",
    "OP_EQUAL",
    "OP_NOT_EQUAL",
    "OP_LESS",
    "OP_LESS_EQUAL",
    "OP_GREATER",
    "OP_GREATER_EQUAL",
    "OP_AND",
    "OP_OR",
    "OP_NOT",
    "OP_ADD",
    "OP_SUB",
    "OP_MUL",
    "OP_DIV",
    "OP_MOD",
    "OP_SHIFT_LEFT",
    "OP_SHIFT_RIGHT",
    "OP_ASSIGN",
    "OP_ASSIGN_ADD",
    "OP_ASSIGN_SUB",
    "OP_ASSIGN_MUL",
    "OP_ASSIGN_DIV",
    "OP_ASSIGN_MOD",
    "OP_ASSIGN_SHIFT_LEFT",
    "OP_ASSIGN_SHIFT_RIGHT",
    "OP_ASSIGN_BIT_AND",
    "OP_ASSIGN_BIT_OR",
    "OP_ASSIGN_BIT_XOR",
    "OP_BIT_AND",
    "OP_BIT_OR",
    "OP_BIT_XOR",
    "OP_BIT_INVERT",
    "OP_INCREMENT",
    "OP_DECREMENT",
    "CF_IF",
    "CF_ELSE",
    "CF_FOR",
    "CF_WHILE",
    "CF_DO",
    "CF_SWITCH",
    "CF_CASE",
    "CF_DEFAULT",
    "CF_BREAK",
    "CF_CONTINUE",
    "CF_RETURN",
    "CF_DISCARD",
    "BRACKET_OPEN",
    "BRACKET_CLOSE",
    "CURLY_BRACKET_OPEN",
    "CURLY_BRACKET_CLOSE",
    "PARENTHESIS_OPEN",
    "PARENTHESIS_CLOSE",
    "QUESTION",
    "COMMA",
    "COLON",
    "SEMICOLON",
    "PERIOD",
    "UNIFORM",
    "UNIFORM_GROUP",
    "INSTANCE",
    "GLOBAL",
    "VARYING",
    "ARG_IN",
    "ARG_OUT",
    "ARG_INOUT",
    "RENDER_MODE",
    "STENCIL_MODE",
    "HINT_DEFAULT_WHITE_TEXTURE",
    "HINT_DEFAULT_BLACK_TEXTURE",
    "HINT_DEFAULT_TRANSPARENT_TEXTURE",
    "HINT_NORMAL_TEXTURE",
    "HINT_ROUGHNESS_NORMAL_TEXTURE",
    "HINT_ROUGHNESS_R",
    "HINT_ROUGHNESS_G",
    "HINT_ROUGHNESS_B",
    "HINT_ROUGHNESS_A",
    "HINT_ROUGHNESS_GRAY",
    "HINT_ANISOTROPY_TEXTURE",
    "HINT_SOURCE_COLOR",
    "HINT_COLOR_CONVERSION_DISABLED",
    "HINT_RANGE",
    "HINT_ENUM",
    "HINT_INSTANCE_INDEX",
    "HINT_SCREEN_TEXTURE",
    "HINT_NORMAL_ROUGHNESS_TEXTURE",
    "HINT_DEPTH_TEXTURE",
    "FILTER_NEAREST",
    "FILTER_LINEAR",
    "FILTER_NEAREST_MIPMAP",
    "FILTER_LINEAR_MIPMAP",
    "FILTER_NEAREST_MIPMAP_ANISOTROPIC",
    "FILTER_LINEAR_MIPMAP_ANISOTROPIC",
    "REPEAT_ENABLE",
    "REPEAT_DISABLE",
    "SHADER_TYPE",
    "CURSOR",
    "ERROR",
    "EOF",
};

// Accepted characters of a numeric constant per suffix state (see _get_token).
struct ConstSuffixTable {
    bool accepts[5][127] = {};
    ConstSuffixTable() {
        const char *per_state[5] = {".xefu-+", "efu", "f-+", "f", ""};
        for (int s = 0; s < 5; s++) {
            for (const char *c = per_state[s]; *c; c++) {
                accepts[s][int(*c)] = true;
            }
        }
    }
};

const ConstSuffixTable &const_suffix_table() {
    static const ConstSuffixTable table;
    return table;
}

// The global built-in function names are filled by the first live object and dropped with the
// last one; compilers live on render threads, so the set changes only under this lock.
Mutex &global_func_set_mutex() {
    static Mutex mutex;
    return mutex;
}

} // namespace shader_language_internal

using namespace shader_language_internal;

std::atomic<int> ShaderLanguage::instance_counter{0};
HashSet<StringName> ShaderLanguage::global_func_set;

#define KW_TYPE 229
#define KW_FTYPE 485
#define KW_SAMPLER 132

const ShaderLanguage::KeyWord ShaderLanguage::keyword_list[] = {
    {TK_TRUE, "true", 25, {}, {}},
    {TK_FALSE, "false", 25, {}, {}},
    {TK_TYPE_VOID, "void", 32, {}, {}},
    {TK_TYPE_BOOL, "bool", KW_TYPE, {}, {}},
    {TK_TYPE_BVEC2, "bvec2", KW_TYPE, {}, {}},
    {TK_TYPE_BVEC3, "bvec3", KW_TYPE, {}, {}},
    {TK_TYPE_BVEC4, "bvec4", KW_TYPE, {}, {}},
    {TK_TYPE_INT, "int", KW_TYPE, {}, {}},
    {TK_TYPE_IVEC2, "ivec2", KW_TYPE, {}, {}},
    {TK_TYPE_IVEC3, "ivec3", KW_TYPE, {}, {}},
    {TK_TYPE_IVEC4, "ivec4", KW_TYPE, {}, {}},
    {TK_TYPE_UINT, "uint", KW_TYPE, {}, {}},
    {TK_TYPE_UVEC2, "uvec2", KW_TYPE, {}, {}},
    {TK_TYPE_UVEC3, "uvec3", KW_TYPE, {}, {}},
    {TK_TYPE_UVEC4, "uvec4", KW_TYPE, {}, {}},
    {TK_TYPE_FLOAT, "float", KW_FTYPE, {}, {}},
    {TK_TYPE_VEC2, "vec2", KW_FTYPE, {}, {}},
    {TK_TYPE_VEC3, "vec3", KW_FTYPE, {}, {}},
    {TK_TYPE_VEC4, "vec4", KW_FTYPE, {}, {}},
    {TK_TYPE_MAT2, "mat2", KW_FTYPE, {}, {}},
    {TK_TYPE_MAT3, "mat3", KW_FTYPE, {}, {}},
    {TK_TYPE_MAT4, "mat4", KW_FTYPE, {}, {}},
    {TK_TYPE_SAMPLER2D, "sampler2D", KW_SAMPLER, {}, {}},
    {TK_TYPE_ISAMPLER2D, "isampler2D", KW_SAMPLER, {}, {}},
    {TK_TYPE_USAMPLER2D, "usampler2D", KW_SAMPLER, {}, {}},
    {TK_TYPE_SAMPLER2DARRAY, "sampler2DArray", KW_SAMPLER, {}, {}},
    {TK_TYPE_ISAMPLER2DARRAY, "isampler2DArray", KW_SAMPLER, {}, {}},
    {TK_TYPE_USAMPLER2DARRAY, "usampler2DArray", KW_SAMPLER, {}, {}},
    {TK_TYPE_SAMPLER3D, "sampler3D", KW_SAMPLER, {}, {}},
    {TK_TYPE_ISAMPLER3D, "isampler3D", KW_SAMPLER, {}, {}},
    {TK_TYPE_USAMPLER3D, "usampler3D", KW_SAMPLER, {}, {}},
    {TK_TYPE_SAMPLERCUBE, "samplerCube", KW_SAMPLER, {}, {}},
    {TK_TYPE_SAMPLERCUBEARRAY, "samplerCubeArray", KW_SAMPLER, {}, {}},
    {TK_TYPE_SAMPLEREXT, "samplerExternalOES", KW_SAMPLER, {}, {}},
    {TK_INTERPOLATION_FLAT, "flat", 1024, {}, {}},
    {TK_INTERPOLATION_SMOOTH, "smooth", 1024, {}, {}},
    {TK_PRECISION_LOW, "lowp", 513, {}, {}},
    {TK_PRECISION_MID, "mediump", 513, {}, {}},
    {TK_PRECISION_HIGH, "highp", 513, {}, {}},
    {TK_UNIFORM, "uniform", 2080, {}, {}},
    {TK_UNIFORM_GROUP, "group_uniforms", 32, {}, {}},
    {TK_VARYING, "varying", 32, {"particles", "sky", "fog"}, {}},
    {TK_CONST, "const", 4129, {}, {}},
    {TK_STRUCT, "struct", 32, {}, {}},
    {TK_SHADER_TYPE, "shader_type", 16384, {}, {}},
    {TK_RENDER_MODE, "render_mode", 32, {}, {}},
    {TK_STENCIL_MODE, "stencil_mode", 32, {}, {}},
    {TK_INSTANCE, "instance", 8224, {}, {}},
    {TK_GLOBAL, "global", 8224, {}, {}},
    {TK_CF_IF, "if", 1, {}, {}},
    {TK_CF_ELSE, "else", 1, {}, {}},
    {TK_CF_FOR, "for", 1, {}, {}},
    {TK_CF_WHILE, "while", 1, {}, {}},
    {TK_CF_DO, "do", 1, {}, {}},
    {TK_CF_SWITCH, "switch", 1, {}, {}},
    {TK_CF_CASE, "case", 1, {}, {}},
    {TK_CF_DEFAULT, "default", 1, {}, {}},
    {TK_CF_BREAK, "break", 1, {}, {}},
    {TK_CF_CONTINUE, "continue", 1, {}, {}},
    {TK_CF_RETURN, "return", 1, {}, {}},
    {TK_CF_DISCARD, "discard", 1, {"particles", "sky", "fog"}, {"vertex"}},
    {TK_ARG_IN, "in", 2, {}, {}},
    {TK_ARG_OUT, "out", 2, {}, {}},
    {TK_ARG_INOUT, "inout", 2, {}, {}},
    {TK_HINT_SOURCE_COLOR, "source_color", 0, {}, {}},
    {TK_HINT_COLOR_CONVERSION_DISABLED, "color_conversion_disabled", 0, {}, {}},
    {TK_HINT_RANGE, "hint_range", 0, {}, {}},
    {TK_HINT_ENUM, "hint_enum", 0, {}, {}},
    {TK_HINT_INSTANCE_INDEX, "instance_index", 0, {}, {}},
    {TK_HINT_NORMAL_TEXTURE, "hint_normal", 0, {}, {}},
    {TK_HINT_DEFAULT_WHITE_TEXTURE, "hint_default_white", 0, {}, {}},
    {TK_HINT_DEFAULT_BLACK_TEXTURE, "hint_default_black", 0, {}, {}},
    {TK_HINT_DEFAULT_TRANSPARENT_TEXTURE, "hint_default_transparent", 0, {}, {}},
    {TK_HINT_ANISOTROPY_TEXTURE, "hint_anisotropy", 0, {}, {}},
    {TK_HINT_ROUGHNESS_R, "hint_roughness_r", 0, {}, {}},
    {TK_HINT_ROUGHNESS_G, "hint_roughness_g", 0, {}, {}},
    {TK_HINT_ROUGHNESS_B, "hint_roughness_b", 0, {}, {}},
    {TK_HINT_ROUGHNESS_A, "hint_roughness_a", 0, {}, {}},
    {TK_HINT_ROUGHNESS_NORMAL_TEXTURE, "hint_roughness_normal", 0, {}, {}},
    {TK_HINT_ROUGHNESS_GRAY, "hint_roughness_gray", 0, {}, {}},
    {TK_HINT_SCREEN_TEXTURE, "hint_screen_texture", 0, {}, {}},
    {TK_HINT_NORMAL_ROUGHNESS_TEXTURE, "hint_normal_roughness_texture", 0, {}, {}},
    {TK_HINT_DEPTH_TEXTURE, "hint_depth_texture", 0, {}, {}},
    {TK_FILTER_NEAREST, "filter_nearest", 0, {}, {}},
    {TK_FILTER_LINEAR, "filter_linear", 0, {}, {}},
    {TK_FILTER_NEAREST_MIPMAP, "filter_nearest_mipmap", 0, {}, {}},
    {TK_FILTER_LINEAR_MIPMAP, "filter_linear_mipmap", 0, {}, {}},
    {TK_FILTER_NEAREST_MIPMAP_ANISOTROPIC, "filter_nearest_mipmap_anisotropic", 0, {}, {}},
    {TK_FILTER_LINEAR_MIPMAP_ANISOTROPIC, "filter_linear_mipmap_anisotropic", 0, {}, {}},
    {TK_REPEAT_ENABLE, "repeat_enable", 0, {}, {}},
    {TK_REPEAT_DISABLE, "repeat_disable", 0, {}, {}},
    {TK_ERROR, nullptr, 0, {}, {}},
};

#undef KW_TYPE
#undef KW_FTYPE
#undef KW_SAMPLER

const ShaderLanguage::BuiltinOutArgEntry ShaderLanguage::builtin_func_out_args[] = {
    {"modf", {1, -1}},       {"umulExtended", {2, 3}}, {"imulExtended", {2, 3}}, {"uaddCarry", {2, -1}},
    {"usubBorrow", {2, -1}}, {"ldexp", {1, -1}},       {"frexp", {1, -1}},       {nullptr, {0, -1}},
};

/* Text and type helpers */

String ShaderLanguage::get_token_text(Token p_token) {
    String name = (p_token.type >= 0 && p_token.type < TK_MAX) ? String(token_names[p_token.type]) : String();
    if (p_token.type == TK_FLOAT_CONSTANT || p_token.type == TK_INT_CONSTANT || p_token.type == TK_UINT_CONSTANT) {
        name += "(" + rtos(p_token.constant) + ")";
    } else if (p_token.type == TK_IDENTIFIER || p_token.type == TK_ERROR) {
        name += "(" + String(p_token.text) + ")";
    }
    return name;
}

String ShaderLanguage::get_operator_text(Operator p_op) {
    static const char *op_names[OP_MAX] = {
        "==", "!=", "<",  "<=", ">",  ">=", "&&", "||", "!",   "-",         "+",      "-",     "*",    "/", "%",
        "<<", ">>", "=",  "+=", "-=", "*=", "/=", "%=", "<<=", ">>=",       "&=",     "|=",    "^=",   "&", "|",
        "^",  "~",  "++", "--", "?",  ":",  "++", "--", "()",  "construct", "struct", "index", "empty"};
    if (p_op < 0 || p_op >= OP_MAX) {
        return "";
    }
    return op_names[p_op];
}

String ShaderLanguage::get_datatype_name(DataType p_type) {
    static const char *names[TYPE_MAX + 1] = {"void",
                                              "bool",
                                              "bvec2",
                                              "bvec3",
                                              "bvec4",
                                              "int",
                                              "ivec2",
                                              "ivec3",
                                              "ivec4",
                                              "uint",
                                              "uvec2",
                                              "uvec3",
                                              "uvec4",
                                              "float",
                                              "vec2",
                                              "vec3",
                                              "vec4",
                                              "mat2",
                                              "mat3",
                                              "mat4",
                                              "sampler2D",
                                              "isampler2D",
                                              "usampler2D",
                                              "sampler2DArray",
                                              "isampler2DArray",
                                              "usampler2DArray",
                                              "sampler3D",
                                              "isampler3D",
                                              "usampler3D",
                                              "samplerCube",
                                              "samplerCubeArray",
                                              "samplerExternalOES",
                                              "struct",
                                              "invalid"};
    if (p_type < 0 || p_type > TYPE_MAX) {
        return "";
    }
    return names[p_type];
}

String ShaderLanguage::get_precision_name(DataPrecision p_type) {
    switch (p_type) {
        case PRECISION_LOWP:
            return "lowp";
        case PRECISION_MEDIUMP:
            return "mediump";
        case PRECISION_HIGHP:
            return "highp";
        default:
            return "";
    }
}

String ShaderLanguage::get_interpolation_name(DataInterpolation p_interpolation) {
    switch (p_interpolation) {
        case INTERPOLATION_FLAT:
            return "flat";
        case INTERPOLATION_SMOOTH:
            return "smooth";
        default:
            return "";
    }
}

String ShaderLanguage::get_uniform_hint_name(ShaderNode::Uniform::Hint p_hint) {
    static const char *names[ShaderNode::Uniform::HINT_MAX] = {"",
                                                               "hint_range",
                                                               "hint_enum",
                                                               "source_color",
                                                               "color_conversion_disabled",
                                                               "hint_normal",
                                                               "hint_roughness_normal",
                                                               "hint_roughness_r",
                                                               "hint_roughness_g",
                                                               "hint_roughness_b",
                                                               "hint_roughness_a",
                                                               "hint_roughness_gray",
                                                               "hint_default_black",
                                                               "hint_default_white",
                                                               "hint_default_transparent",
                                                               "hint_anisotropy",
                                                               "hint_screen_texture",
                                                               "hint_normal_roughness_texture",
                                                               "hint_depth_texture"};
    if (p_hint < 0 || p_hint >= ShaderNode::Uniform::HINT_MAX) {
        return "";
    }
    return names[p_hint];
}

String ShaderLanguage::get_texture_filter_name(TextureFilter p_filter) {
    static const char *names[FILTER_DEFAULT] = {"filter_nearest",
                                                "filter_linear",
                                                "filter_nearest_mipmap",
                                                "filter_linear_mipmap",
                                                "filter_nearest_mipmap_anisotropic",
                                                "filter_linear_mipmap_anisotropic"};
    if (p_filter < 0 || p_filter >= FILTER_DEFAULT) {
        return "";
    }
    return names[p_filter];
}

String ShaderLanguage::get_texture_repeat_name(TextureRepeat p_repeat) {
    switch (p_repeat) {
        case REPEAT_DISABLE:
            return "repeat_disable";
        case REPEAT_ENABLE:
            return "repeat_enable";
        default:
            return "";
    }
}

bool ShaderLanguage::is_token_datatype(TokenType p_type) {
    return p_type >= TK_TYPE_VOID && p_type <= TK_TYPE_SAMPLEREXT;
}

bool ShaderLanguage::is_token_variable_datatype(TokenType p_type) {
    return p_type > TK_TYPE_VOID && p_type <= TK_TYPE_SAMPLEREXT;
}

ShaderLanguage::DataType ShaderLanguage::get_token_datatype(TokenType p_type) {
    return DataType(p_type - TK_TYPE_VOID);
}

bool ShaderLanguage::is_token_interpolation(TokenType p_type) {
    return p_type == TK_INTERPOLATION_FLAT || p_type == TK_INTERPOLATION_SMOOTH;
}

ShaderLanguage::DataInterpolation ShaderLanguage::get_token_interpolation(TokenType p_type) {
    if (p_type == TK_INTERPOLATION_FLAT) {
        return INTERPOLATION_FLAT;
    } else if (p_type == TK_INTERPOLATION_SMOOTH) {
        return INTERPOLATION_SMOOTH;
    }
    return INTERPOLATION_DEFAULT;
}

bool ShaderLanguage::is_token_precision(TokenType p_type) {
    return p_type == TK_PRECISION_LOW || p_type == TK_PRECISION_MID || p_type == TK_PRECISION_HIGH;
}

bool ShaderLanguage::is_token_arg_qualifier(TokenType p_type) {
    return p_type == TK_ARG_IN || p_type == TK_ARG_OUT || p_type == TK_ARG_INOUT;
}

ShaderLanguage::DataPrecision ShaderLanguage::get_token_precision(TokenType p_type) {
    if (p_type == TK_PRECISION_LOW) {
        return PRECISION_LOWP;
    } else if (p_type == TK_PRECISION_HIGH) {
        return PRECISION_HIGHP;
    } else if (p_type == TK_PRECISION_MID) {
        return PRECISION_MEDIUMP;
    }
    return PRECISION_DEFAULT;
}

bool ShaderLanguage::is_token_nonvoid_datatype(TokenType p_type) {
    return is_token_datatype(p_type) && p_type != TK_TYPE_VOID;
}

bool ShaderLanguage::is_token_operator(TokenType p_type) {
    return (p_type >= TK_OP_EQUAL && p_type <= TK_OP_DECREMENT) || p_type == TK_QUESTION || p_type == TK_COLON;
}

bool ShaderLanguage::is_token_operator_assign(TokenType p_type) {
    return p_type >= TK_OP_ASSIGN && p_type <= TK_OP_ASSIGN_BIT_XOR;
}

bool ShaderLanguage::is_token_hint(TokenType p_type) {
    return p_type >= TK_HINT_DEFAULT_WHITE_TEXTURE && p_type <= TK_REPEAT_DISABLE;
}

bool ShaderLanguage::is_sampler_type(DataType p_type) {
    return p_type >= TYPE_SAMPLER2D && p_type <= TYPE_SAMPLEREXT;
}

bool ShaderLanguage::is_float_type(DataType p_type) {
    switch (p_type) {
        case TYPE_FLOAT:
        case TYPE_VEC2:
        case TYPE_VEC3:
        case TYPE_VEC4:
        case TYPE_MAT2:
        case TYPE_MAT3:
        case TYPE_MAT4:
        case TYPE_SAMPLER2D:
        case TYPE_SAMPLER2DARRAY:
        case TYPE_SAMPLER3D:
        case TYPE_SAMPLERCUBE:
        case TYPE_SAMPLERCUBEARRAY:
            return true;
        default:
            return false;
    }
}

bool ShaderLanguage::is_scalar_type(DataType p_type) {
    return p_type == TYPE_BOOL || p_type == TYPE_INT || p_type == TYPE_UINT || p_type == TYPE_FLOAT;
}

uint32_t ShaderLanguage::get_datatype_component_count(DataType p_type) {
    switch (p_type) {
        case TYPE_BOOL:
        case TYPE_INT:
        case TYPE_UINT:
        case TYPE_FLOAT:
            return 1;
        case TYPE_BVEC2:
        case TYPE_IVEC2:
        case TYPE_UVEC2:
        case TYPE_VEC2:
            return 2;
        case TYPE_BVEC3:
        case TYPE_IVEC3:
        case TYPE_UVEC3:
        case TYPE_VEC3:
            return 3;
        case TYPE_BVEC4:
        case TYPE_IVEC4:
        case TYPE_UVEC4:
        case TYPE_VEC4:
        case TYPE_MAT2:
            return 4;
        case TYPE_MAT3:
            return 9;
        case TYPE_MAT4:
            return 16;
        default:
            return 0;
    }
}

uint32_t ShaderLanguage::get_datatype_size(DataType p_type) {
    // Sizes in the uniform layout: matrix columns of two and three floats are padded to 16 bytes.
    switch (p_type) {
        case TYPE_MAT2:
            return 32;
        case TYPE_MAT3:
            return 48;
        case TYPE_VOID:
        case TYPE_STRUCT:
            return 0;
        default:
            break;
    }
    if (is_sampler_type(p_type)) {
        return 16;
    }
    ERR_FAIL_COND_V(p_type < 0 || p_type >= TYPE_MAX, 0);
    return get_datatype_component_count(p_type) * 4;
}

ShaderLanguage::DataType ShaderLanguage::get_scalar_type(DataType p_type) {
    static const DataType scalars[] = {
        TYPE_VOID,  TYPE_BOOL,  TYPE_BOOL,  TYPE_BOOL,  TYPE_BOOL,  TYPE_INT,   TYPE_INT,   TYPE_INT,   TYPE_INT,
        TYPE_UINT,  TYPE_UINT,  TYPE_UINT,  TYPE_UINT,  TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT,
        TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT, TYPE_INT,   TYPE_UINT,  TYPE_FLOAT, TYPE_INT,   TYPE_UINT,  TYPE_FLOAT,
        TYPE_INT,   TYPE_UINT,  TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT, TYPE_VOID};
    if (p_type < 0 || p_type > TYPE_STRUCT) {
        return TYPE_VOID;
    }
    return scalars[p_type];
}

bool ShaderLanguage::is_builtin_func_out_parameter(const String &p_name, int p_argument) {
    for (int i = 0; builtin_func_out_args[i].name; i++) {
        if (p_name == builtin_func_out_args[i].name) {
            for (int j = 0; j < 2; j++) {
                if (builtin_func_out_args[i].out_arguments[j] >= 0 &&
                    builtin_func_out_args[i].out_arguments[j] == p_argument) {
                    return true;
                }
            }
            return false;
        }
    }
    return false;
}

namespace shader_language_internal {
// Literals are not range-checked by the tokenizer, so a huge one must not reach a float-to-integer
// cast, which is undefined outside the target range.
uint32_t constant_low_bits(double p_value) {
    if (!std::isfinite(p_value)) {
        return 0;
    }
    double m = std::fmod(std::trunc(p_value), 4294967296.0);
    if (m < 0) {
        m += 4294967296.0;
    }
    return uint32_t(m);
}

int64_t constant_to_int64(double p_value) {
    if (!(p_value > -9.2e18)) {
        return INT64_MIN;
    }
    if (p_value > 9.2e18) {
        return INT64_MAX;
    }
    return int64_t(p_value);
}
} // namespace shader_language_internal

/* Tokenizer */

char32_t ShaderLanguage::_peek(int p_offset) const {
    int idx = char_idx + p_offset;
    if (idx < 0 || idx >= code.length()) {
        return 0;
    }
    return code[idx];
}

ShaderLanguage::Token ShaderLanguage::_make_token(TokenType p_type, const StringName &p_text) {
    Token tk;
    tk.type = p_type;
    tk.text = p_text;
    tk.line = uint16_t(tk_line);
    if (tk.type == TK_ERROR) {
        _set_error(p_text);
    }
    return tk;
}

namespace shader_language_tokens {

// How an operator character continues: alone, followed by '=', doubled, and
// doubled then followed by '='. TK_MAX marks a form that does not exist.
struct OperatorSpelling {
    char first;
    ShaderLanguage::TokenType alone;
    ShaderLanguage::TokenType with_equals;
    ShaderLanguage::TokenType doubled;
    ShaderLanguage::TokenType doubled_with_equals;
};

using TK = ShaderLanguage::TokenType;
constexpr TK NONE = ShaderLanguage::TK_MAX;

// '/' is not here: it also opens comments.
constexpr OperatorSpelling OPERATOR_SPELLINGS[] = {
    {'=', ShaderLanguage::TK_OP_ASSIGN, ShaderLanguage::TK_OP_EQUAL, NONE, NONE},
    {'<', ShaderLanguage::TK_OP_LESS, ShaderLanguage::TK_OP_LESS_EQUAL, ShaderLanguage::TK_OP_SHIFT_LEFT,
     ShaderLanguage::TK_OP_ASSIGN_SHIFT_LEFT},
    {'>', ShaderLanguage::TK_OP_GREATER, ShaderLanguage::TK_OP_GREATER_EQUAL, ShaderLanguage::TK_OP_SHIFT_RIGHT,
     ShaderLanguage::TK_OP_ASSIGN_SHIFT_RIGHT},
    {'!', ShaderLanguage::TK_OP_NOT, ShaderLanguage::TK_OP_NOT_EQUAL, NONE, NONE},
    {'^', ShaderLanguage::TK_OP_BIT_XOR, ShaderLanguage::TK_OP_ASSIGN_BIT_XOR, NONE, NONE},
    {'&', ShaderLanguage::TK_OP_BIT_AND, ShaderLanguage::TK_OP_ASSIGN_BIT_AND, ShaderLanguage::TK_OP_AND, NONE},
    {'|', ShaderLanguage::TK_OP_BIT_OR, ShaderLanguage::TK_OP_ASSIGN_BIT_OR, ShaderLanguage::TK_OP_OR, NONE},
    {'*', ShaderLanguage::TK_OP_MUL, ShaderLanguage::TK_OP_ASSIGN_MUL, NONE, NONE},
    {'+', ShaderLanguage::TK_OP_ADD, ShaderLanguage::TK_OP_ASSIGN_ADD, ShaderLanguage::TK_OP_INCREMENT, NONE},
    {'-', ShaderLanguage::TK_OP_SUB, ShaderLanguage::TK_OP_ASSIGN_SUB, ShaderLanguage::TK_OP_DECREMENT, NONE},
    {'%', ShaderLanguage::TK_OP_MOD, ShaderLanguage::TK_OP_ASSIGN_MOD, NONE, NONE},
    {'~', ShaderLanguage::TK_OP_BIT_INVERT, NONE, NONE, NONE},
    {'{', ShaderLanguage::TK_CURLY_BRACKET_OPEN, NONE, NONE, NONE},
    {'}', ShaderLanguage::TK_CURLY_BRACKET_CLOSE, NONE, NONE, NONE},
    {'[', ShaderLanguage::TK_BRACKET_OPEN, NONE, NONE, NONE},
    {']', ShaderLanguage::TK_BRACKET_CLOSE, NONE, NONE, NONE},
    {'(', ShaderLanguage::TK_PARENTHESIS_OPEN, NONE, NONE, NONE},
    {')', ShaderLanguage::TK_PARENTHESIS_CLOSE, NONE, NONE, NONE},
    {'?', ShaderLanguage::TK_QUESTION, NONE, NONE, NONE},
    {',', ShaderLanguage::TK_COMMA, NONE, NONE, NONE},
    {';', ShaderLanguage::TK_SEMICOLON, NONE, NONE, NONE},
    {':', ShaderLanguage::TK_COLON, NONE, NONE, NONE},
};
constexpr int OPERATOR_SPELLING_COUNT = int(sizeof(OPERATOR_SPELLINGS) / sizeof(OPERATOR_SPELLINGS[0]));
static_assert(OPERATOR_SPELLING_COUNT == 22, "one row per operator and punctuation character");

// ASCII character to its row plus one (0: not an operator character).
struct OperatorIndex {
    uint8_t row_of[128] = {};
    constexpr OperatorIndex() {
        for (int i = 0; i < OPERATOR_SPELLING_COUNT; i++) {
            row_of[int(OPERATOR_SPELLINGS[i].first)] = uint8_t(i + 1);
        }
    }
};
constexpr OperatorIndex OPERATOR_INDEX;

const OperatorSpelling *find_operator(char32_t p_char) {
    if (p_char >= 128 || OPERATOR_INDEX.row_of[p_char] == 0) {
        return nullptr;
    }
    return &OPERATOR_SPELLINGS[OPERATOR_INDEX.row_of[p_char] - 1];
}

} // namespace shader_language_tokens

// Reads what follows an operator's first character: '=', the character
// again, or both, where the language has that form.
ShaderLanguage::TokenType ShaderLanguage::_read_operator_rest(const shader_language_tokens::OperatorSpelling &p_op) {
    if (p_op.with_equals != TK_MAX && _peek(0) == '=') {
        char_idx++;
        return p_op.with_equals;
    }
    if (p_op.doubled != TK_MAX && _peek(0) == char32_t(p_op.first)) {
        char_idx++;
        if (p_op.doubled_with_equals != TK_MAX && _peek(0) == '=') {
            char_idx++;
            return p_op.doubled_with_equals;
        }
        return p_op.doubled;
    }
    return p_op.alone;
}

ShaderLanguage::Token ShaderLanguage::_get_token() {
#define GETCHAR(m_idx) _peek(m_idx)
    while (true) {
        char_idx++;
        if (char_idx > code.length()) {
            return _make_token(TK_EOF);
        }
        const char32_t c = GETCHAR(-1);
        if (const shader_language_tokens::OperatorSpelling *op = shader_language_tokens::find_operator(c)) {
            return _make_token(_read_operator_rest(*op));
        }
        switch (c) {
            case 0:
                return _make_token(TK_EOF);
            case 9:
            case 13:
            case ' ':
                continue;
            case '\n':
                tk_line++;
                continue;
            case '/': {
                if (GETCHAR(0) == '*') {
                    char_idx++;
                    while (true) {
                        if (GETCHAR(0) == 0) {
                            return _make_token(TK_EOF);
                        }
                        if (GETCHAR(0) == '*' && GETCHAR(1) == '/') {
                            char_idx += 2;
                            break;
                        } else if (GETCHAR(0) == '\n') {
                            tk_line++;
                        }
                        char_idx++;
                    }
                    continue;
                } else if (GETCHAR(0) == '/') {
                    while (true) {
                        if (GETCHAR(0) == 0) {
                            return _make_token(TK_EOF);
                        }
                        if (GETCHAR(0) == '\n') {
                            tk_line++;
                            char_idx++;
                            break;
                        }
                        char_idx++;
                    }
                    continue;
                } else if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_ASSIGN_DIV);
                }
                return _make_token(TK_OP_DIV);
            }
            case '"': {
                String _content;
                bool _previous_backslash = false;
                while (true) {
                    bool _ended = false;
                    const char32_t ch = GETCHAR(0);
                    if (ch == 0) {
                        return _make_token(TK_ERROR, "EOF reached before string termination.");
                    }
                    switch (ch) {
                        case '"':
                            if (_previous_backslash) {
                                _content += '"';
                                _previous_backslash = false;
                            } else {
                                _ended = true;
                            }
                            break;
                        case '\\':
                            if (_previous_backslash) {
                                _content += '\\';
                            }
                            _previous_backslash = !_previous_backslash;
                            break;
                        case '\n':
                            return _make_token(TK_ERROR, "Unexpected end of string.");
                        default:
                            if (_previous_backslash) {
                                return _make_token(TK_ERROR, "Only \\\" and \\\\ escape characters supported.");
                            }
                            _content += ch;
                            break;
                    }
                    char_idx++;
                    if (_ended) {
                        break;
                    }
                }
                return _make_token(TK_STRING_CONSTANT, _content);
            }
            case 0xFFFF:
                return _make_token(TK_CURSOR);
            case '@': {
                if (GETCHAR(0) == '@' && GETCHAR(1) == '>') {
                    char_idx += 2;
                    String path;
                    while (GETCHAR(0) != 0 && GETCHAR(0) != '\n') {
                        path += GETCHAR(0);
                        char_idx++;
                    }
                    include_positions.write[include_positions.size() - 1].line = tk_line;
                    const String marker = ">>" + path;
                    if (!include_markers_handled.has(marker)) {
                        include_markers_handled.insert(marker);
                        FilePosition fp;
                        fp.file = path;
                        fp.line = 0;
                        include_positions.push_back(fp);
                        tk_line = 0;
                    }
                    continue;
                } else if (GETCHAR(0) == '@' && GETCHAR(1) == '<') {
                    char_idx += 2;
                    String path;
                    while (GETCHAR(0) != 0 && GETCHAR(0) != '\n') {
                        path += GETCHAR(0);
                        char_idx++;
                    }
                    const String marker = "<<" + path;
                    if (!include_markers_handled.has(marker)) {
                        include_markers_handled.insert(marker);
                        if (include_positions.size() == 1) {
                            return _make_token(TK_ERROR, "Invalid include exit hint @@< without matching enter hint.");
                        }
                        include_positions.resize(include_positions.size() - 1);
                    }
                    tk_line = include_positions[include_positions.size() - 1].line - 1;
                    continue;
                }
                return _make_token(TK_ERROR, "Invalid include enter/exit hint token (@@> and @@<)");
            }
            default: {
                char_idx--; // Go back one: numbers and words are read from their first character.

                if (char_is_digit(c) || (c == '.' && char_is_digit(GETCHAR(1)))) {
                    const ConstSuffixTable &lut = const_suffix_table();
                    String str;
                    int i = 0;
                    bool hexa_found = false;
                    bool period_found = false;
                    bool exponent_found = false;
                    bool float_suffix_found = false;
                    bool uint_suffix_found = false;
                    bool end_suffix_found = false;
                    bool digit_after_exp = false;
                    int state = 0;
                    bool error = false;

                    while (true) {
                        const char32_t symbol = String::char_lowercase(GETCHAR(i));
                        bool error_now = false;

                        if (char_is_digit(symbol)) {
                            if (end_suffix_found) {
                                error_now = true;
                            } else if (exponent_found) {
                                digit_after_exp = true;
                            }
                        } else if (symbol < 127 && lut.accepts[state][symbol]) {
                            if (symbol == 'x') {
                                hexa_found = true;
                                state = 1;
                            } else if (symbol == '.') {
                                period_found = true;
                                state = 1;
                            } else if (symbol == 'e' && !hexa_found) {
                                exponent_found = true;
                                state = 2;
                            } else if (symbol == 'f' && !hexa_found) {
                                end_suffix_found = true;
                                float_suffix_found = true;
                                state = 4;
                                if (!period_found && !exponent_found) {
                                    error_now = true; // "1f": reported as a bad float.
                                }
                            } else if (symbol == 'u') {
                                uint_suffix_found = true;
                                end_suffix_found = true;
                                state = 4;
                            } else if (symbol == '-' || symbol == '+') {
                                if (exponent_found) {
                                    state = 3;
                                } else {
                                    break;
                                }
                            }
                        } else if (!hexa_found || !char_is_hex_digit(symbol)) {
                            if (symbol == '_' || char_is_ascii_alpha(symbol)) {
                                error_now = true;
                            } else {
                                break;
                            }
                        }

                        if (error_now) {
                            error = true;
                            break;
                        }
                        str += symbol;
                        i++;
                    }

                    if (error) {
                        if (hexa_found) {
                            return _make_token(TK_ERROR, "Invalid (hexadecimal) numeric constant");
                        }
                        if (period_found || exponent_found || float_suffix_found) {
                            return _make_token(TK_ERROR, "Invalid (float) numeric constant");
                        }
                        if (uint_suffix_found) {
                            return _make_token(TK_ERROR, "Invalid (unsigned integer) numeric constant");
                        }
                        return _make_token(TK_ERROR, "Invalid (integer) numeric constant");
                    }

                    const char32_t last_char = str.length() ? str[str.length() - 1] : 0;

                    if (hexa_found) {
                        if (uint_suffix_found) {
                            str = str.substr(0, str.length() - 1);
                            char_idx++;
                        }
                        if (str.length() > 10 || !str.is_valid_hex_number(true)) {
                            return _make_token(TK_ERROR, "Invalid (hexadecimal) numeric constant");
                        }
                    } else if (period_found || exponent_found || float_suffix_found) {
                        if (exponent_found && (!digit_after_exp || (!char_is_digit(last_char) && last_char != 'f'))) {
                            return _make_token(TK_ERROR, "Invalid (float) numeric constant");
                        }
                        if (period_found) {
                            if (float_suffix_found) {
                                if (last_char != 'f') {
                                    return _make_token(TK_ERROR, "Invalid (float) numeric constant");
                                }
                            } else if (last_char != '.' && !char_is_digit(last_char)) {
                                return _make_token(TK_ERROR, "Invalid (float) numeric constant");
                            }
                        } else if (float_suffix_found && last_char != 'f') {
                            return _make_token(TK_ERROR, "Invalid (float) numeric constant");
                        }
                        if (float_suffix_found) {
                            str = str.substr(0, str.length() - 1);
                            char_idx++;
                        }
                        if (!str.is_valid_float()) {
                            return _make_token(TK_ERROR, "Invalid (float) numeric constant");
                        }
                    } else {
                        if (uint_suffix_found) {
                            str = str.substr(0, str.length() - 1);
                            char_idx++;
                        }
                        if (!str.is_valid_int()) {
                            if (uint_suffix_found) {
                                return _make_token(TK_ERROR, "Invalid (unsigned integer) numeric constant");
                            }
                            return _make_token(TK_ERROR, "Invalid (integer) numeric constant");
                        }
                    }

                    char_idx += str.length();
                    Token tk;
                    if (period_found || exponent_found || float_suffix_found) {
                        tk.type = TK_FLOAT_CONSTANT;
                    } else if (uint_suffix_found) {
                        tk.type = TK_UINT_CONSTANT;
                    } else {
                        tk.type = TK_INT_CONSTANT;
                    }
                    if (hexa_found) {
                        tk.constant = double(str.hex_to_int());
                    } else {
                        tk.constant = str.to_float();
                    }
                    tk.line = uint16_t(tk_line);
                    return tk;
                }

                if (c == '.') {
                    char_idx++;
                    return _make_token(TK_PERIOD);
                }

                if (c == '_' || char_is_ascii_alpha(c)) {
                    String str;
                    while (GETCHAR(0) == '_' || char_is_ascii_alpha(GETCHAR(0)) || char_is_digit(GETCHAR(0))) {
                        str += GETCHAR(0);
                        char_idx++;
                    }

                    for (int i = 0; keyword_list[i].text; i++) {
                        if (str == keyword_list[i].text) {
                            return _make_token(keyword_list[i].token);
                        }
                    }

                    str = str.replace("dus_", "_");
                    return _make_token(TK_IDENTIFIER, str);
                }

                char_idx++; // Past the unknown character.
                if (c > 32) {
                    String ch_text;
                    ch_text += c;
                    return _make_token(TK_ERROR, "Tokenizer: Unknown character #" + itos(c) + ": '" + ch_text + "'");
                }
                return _make_token(TK_ERROR, "Tokenizer: Unknown character #" + itos(c));
            }
        }
    }
#undef GETCHAR
}

/* Front end */

void ShaderLanguage::_set_error(const String &p_str) {
    if (error_set) {
        return;
    }
    error_line = tk_line;
    error_set = true;
    error_str = p_str;
    include_positions.write[include_positions.size() - 1].line = tk_line;
}

String ShaderLanguage::get_shader_type(const String &p_code) {
    bool reading_type = false;
    const int len = p_code.length();
    const char32_t *src = p_code.get_data();

    // Skip leading whitespace and comments; an unclosed comment means scanning from the start.
    int start = 0;
    while (start < len) {
        const char32_t ch = src[start];
        if (ch == '\t' || ch == '\n' || ch == '\r' || ch == ' ') {
            start++;
        } else if (ch == '/' && start + 1 < len && src[start + 1] == '/') {
            int i = start + 2;
            while (i < len && src[i] != '\n') {
                i++;
            }
            if (i >= len) {
                start = 0;
                break;
            }
            start = i + 1;
        } else if (ch == '/' && start + 1 < len && src[start + 1] == '*') {
            int i = start + 2;
            while (i + 1 < len && !(src[i] == '*' && src[i + 1] == '/')) {
                i++;
            }
            if (i + 1 >= len) {
                start = 0;
                break;
            }
            start = i + 2;
        } else {
            break;
        }
    }

    String cur_identifier;
    for (int i = start; i < len; i++) {
        const char32_t ch = src[i];
        if (ch == ';') {
            break;
        } else if (ch <= 32) {
            if (cur_identifier != String()) {
                if (!reading_type) {
                    if (cur_identifier != "shader_type") {
                        return String();
                    }
                    reading_type = true;
                    cur_identifier = String();
                } else {
                    return cur_identifier;
                }
            }
        } else {
            cur_identifier += ch;
        }
    }

    if (reading_type) {
        return cur_identifier;
    }
    return String();
}

void ShaderLanguage::clear() {
    current_function = StringName();
    last_name = StringName();
    last_type = IDENTIFIER_MAX;
    current_uniform_group_name = "";
    current_uniform_subgroup_name = "";
    current_uniform_filter = FILTER_DEFAULT;
    current_uniform_repeat = REPEAT_DEFAULT;
    current_uniform_instance_index_defined = false;
    completion_type = COMPLETION_NONE;
    current_uniform_hint = ShaderNode::Uniform::HINT_NONE;
    completion_block = nullptr;
    completion_function = StringName();
    completion_class = TAG_GLOBAL;
    completion_struct = StringName();
    completion_base = TYPE_VOID;
    completion_base_array = false;

    include_positions.clear();
    include_positions.push_back(FilePosition());
    include_markers_handled.clear();
    calls_info.clear();
    function_overload_count.clear();

    error_line = 0;
    char_idx = 0;
    tk_line = 1;
    error_set = false;
    error_str = "";
    is_const_decl = false;
    parse_depth = 0;
    shader = nullptr;

    while (nodes) {
        Node *n = nodes;
        nodes = nodes->next;
        memdelete(n);
    }
}

ShaderLanguage::ShaderLanguage() {
    nodes = nullptr;
    {
        MutexLock lock(global_func_set_mutex());
        if (instance_counter.load() == 0) {
            _fill_global_func_set();
        }
        instance_counter++;
    }
    clear();
}

ShaderLanguage::~ShaderLanguage() {
    clear();
    MutexLock lock(global_func_set_mutex());
    instance_counter--;
    if (instance_counter.load() == 0) {
        global_func_set.clear();
    }
}

void ShaderLanguage::_fill_global_func_set() {
    for (int i = 0; builtin_func_defs[i].name; i++) {
        if (builtin_func_defs[i].tag == TAG_GLOBAL) {
            global_func_set.insert(builtin_func_defs[i].name);
        }
    }
}

/* Keyword and built-in name lists */

void ShaderLanguage::get_keyword_list(List<String> *r_keywords) {
    HashSet<String> kws;
    for (int i = 0; keyword_list[i].text; i++) {
        const String text = keyword_list[i].text;
        if (!kws.has(text)) {
            kws.insert(text);
            r_keywords->push_back(text);
        }
    }
    for (int i = 0; builtin_func_defs[i].name; i++) {
        const String text = builtin_func_defs[i].name;
        if (!kws.has(text)) {
            kws.insert(text);
            r_keywords->push_back(text);
        }
    }
}

void ShaderLanguage::get_builtin_funcs(List<String> *r_keywords) {
    HashSet<String> kws;
    for (int i = 0; builtin_func_defs[i].name; i++) {
        const String text = builtin_func_defs[i].name;
        if (!kws.has(text)) {
            kws.insert(text);
            r_keywords->push_back(text);
        }
    }
}

bool ShaderLanguage::is_control_flow_keyword(const String &p_keyword) {
    return p_keyword == "break" || p_keyword == "case" || p_keyword == "continue" || p_keyword == "default" ||
           p_keyword == "do" || p_keyword == "else" || p_keyword == "for" || p_keyword == "if" ||
           p_keyword == "return" || p_keyword == "switch" || p_keyword == "while";
}

/* Error helpers */

void ShaderLanguage::_report_expected(const String &p_what) {
    _set_error(vformat(RTR("Expected a '%s'."), p_what));
}

void ShaderLanguage::_report_expected_pair(const String &p_first, const String &p_second) {
    _set_error(vformat(RTR("Expected a '%s' or '%s'."), p_first, p_second));
}

void ShaderLanguage::_report_expected_after(const String &p_what, const String &p_after) {
    _set_error(vformat(RTR("Expected a '%s' after '%s'."), p_what, p_after));
}

void ShaderLanguage::_report_redefinition(const String &p_name) {
    _set_error(vformat(RTR("Redefinition of '%s'."), p_name));
}

void ShaderLanguage::_report_parser_bug() {
    _set_error("Parser bug.");
}

String ShaderLanguage::_get_qualifier_str(ArgumentQualifier p_qualifier) {
    switch (p_qualifier) {
        case ARGUMENT_QUALIFIER_IN:
            return "in";
        case ARGUMENT_QUALIFIER_OUT:
            return "out";
        case ARGUMENT_QUALIFIER_INOUT:
            return "inout";
    }
    return "";
}

String ShaderLanguage::_get_shader_type_list(const HashSet<String> &p_shader_types) {
    String valid_types;
    for (const String &E : p_shader_types) {
        if (!valid_types.is_empty()) {
            valid_types += ", ";
        }
        valid_types += "'" + E + "'";
    }
    return valid_types;
}

ShaderLanguage::CallInfo &ShaderLanguage::_call_info(const StringName &p_name) {
    if (!calls_info.has(p_name)) {
        CallInfo ci;
        ci.name = p_name;
        calls_info.insert(p_name, ci);
    }
    return calls_info[p_name];
}

/* Completion */

bool ShaderLanguage::_get_completable_identifier(BlockNode *p_block, CompletionType p_type, StringName &r_identifier) {
    r_identifier = StringName();
    TkPos pos = {0, 0};
    Token tk = _get_token();
    if (tk.type == TK_IDENTIFIER) {
        r_identifier = tk.text;
        pos = _get_tkpos();
        tk = _get_token();
    }
    if (tk.type == TK_CURSOR) {
        completion_type = p_type;
        completion_line = tk_line;
        completion_block = p_block;
        pos = _get_tkpos();
        tk = _get_token();
        if (tk.type == TK_IDENTIFIER) {
            r_identifier = String(r_identifier) + String(tk.text);
        } else {
            _set_tkpos(pos);
        }
        return true;
    } else if (r_identifier != StringName()) {
        _set_tkpos(pos);
    }
    return false;
}

/* Identifier lookup */

bool ShaderLanguage::has_builtin(const HashMap<StringName, FunctionInfo> &p_functions, const StringName &p_name,
                                 bool p_check_global_funcs) {
    if (p_check_global_funcs && global_func_set.has(p_name)) {
        return true;
    }
    for (const KeyValue<StringName, FunctionInfo> &E : p_functions) {
        if (E.value.built_ins.has(p_name)) {
            return true;
        }
    }
    return false;
}

bool ShaderLanguage::_find_builtin_for_include(const StringName &p_identifier, DataType *r_data_type,
                                               bool *r_is_const) const {
    if (!ShaderTypes::get_singleton()) {
        return false;
    }
    for (int i = 0; i < RenderingServer::SHADER_MAX; i++) {
        for (const KeyValue<StringName, FunctionInfo> &E :
             ShaderTypes::get_singleton()->get_functions(RenderingServer::ShaderMode(i))) {
            if ((current_function == E.key || E.key == "global" || E.key == "constants") &&
                E.value.built_ins.has(p_identifier)) {
                if (r_data_type) {
                    *r_data_type = E.value.built_ins[p_identifier].type;
                }
                if (r_is_const) {
                    *r_is_const = E.value.built_ins[p_identifier].constant;
                }
                return true;
            }
        }
    }
    return false;
}

bool ShaderLanguage::_find_identifier(const BlockNode *p_block, bool p_allow_reassign,
                                      const FunctionInfo &p_function_info, const StringName &p_identifier,
                                      DataType *r_data_type, IdentifierType *r_type, bool *r_is_const,
                                      int *r_array_size, StringName *r_struct_name, Vector<Scalar> *r_constant_values) {
    if (is_shader_inc) {
        if (_find_builtin_for_include(p_identifier, r_data_type, r_is_const)) {
            if (r_type) {
                *r_type = IDENTIFIER_BUILTIN_VAR;
            }
            return true;
        }
    } else if (p_function_info.built_ins.has(p_identifier)) {
        const BuiltInInfo &bi = p_function_info.built_ins[p_identifier];
        if (r_data_type) {
            *r_data_type = bi.type;
        }
        if (r_is_const) {
            *r_is_const = bi.constant;
        }
        if (r_constant_values) {
            *r_constant_values = bi.values;
        }
        if (r_type) {
            *r_type = IDENTIFIER_BUILTIN_VAR;
        }
        return true;
    }

    if (p_function_info.stage_functions.has(p_identifier)) {
        if (r_data_type) {
            *r_data_type = p_function_info.stage_functions[p_identifier].return_type;
        }
        if (r_is_const) {
            *r_is_const = true;
        }
        if (r_type) {
            *r_type = IDENTIFIER_FUNCTION;
        }
        return true;
    }

    FunctionNode *function = nullptr;
    while (p_block) {
        if (p_block->variables.has(p_identifier)) {
            const BlockNode::Variable &var = p_block->variables[p_identifier];
            if (r_data_type) {
                *r_data_type = var.type;
            }
            if (r_is_const) {
                *r_is_const = var.is_const;
            }
            if (r_array_size) {
                *r_array_size = var.array_size;
            }
            if (r_struct_name) {
                *r_struct_name = var.struct_name;
            }
            if (r_constant_values && !var.values.is_empty()) {
                *r_constant_values = var.values;
            }
            if (r_type) {
                *r_type = IDENTIFIER_LOCAL_VAR;
            }
            return true;
        }
        if (p_block->parent_function) {
            function = p_block->parent_function;
            break;
        }
        if (p_allow_reassign) {
            break;
        }
        ERR_FAIL_NULL_V(p_block->parent_block, false);
        p_block = p_block->parent_block;
    }

    if (function) {
        for (int i = 0; i < function->arguments.size(); i++) {
            if (function->arguments[i].name == p_identifier) {
                if (r_data_type) {
                    *r_data_type = function->arguments[i].type;
                }
                if (r_struct_name) {
                    *r_struct_name = function->arguments[i].struct_name;
                }
                if (r_array_size) {
                    *r_array_size = function->arguments[i].array_size;
                }
                if (r_is_const) {
                    *r_is_const = function->arguments[i].is_const;
                }
                if (r_type) {
                    *r_type = IDENTIFIER_FUNCTION_ARGUMENT;
                }
                return true;
            }
        }
    }

    if (shader->varyings.has(p_identifier)) {
        if (r_data_type) {
            *r_data_type = shader->varyings[p_identifier].type;
        }
        if (r_array_size) {
            *r_array_size = shader->varyings[p_identifier].array_size;
        }
        if (r_type) {
            *r_type = IDENTIFIER_VARYING;
        }
        return true;
    }

    if (shader->uniforms.has(p_identifier)) {
        if (r_data_type) {
            *r_data_type = shader->uniforms[p_identifier].type;
        }
        if (r_array_size) {
            *r_array_size = shader->uniforms[p_identifier].array_size;
        }
        if (r_type) {
            *r_type = IDENTIFIER_UNIFORM;
        }
        return true;
    }

    if (shader->constants.has(p_identifier)) {
        const ShaderNode::Constant &c = shader->constants[p_identifier];
        if (r_is_const) {
            *r_is_const = true;
        }
        if (r_data_type) {
            *r_data_type = c.type;
        }
        if (r_array_size) {
            *r_array_size = c.array_size;
        }
        if (r_struct_name) {
            *r_struct_name = c.struct_name;
        }
        if (r_constant_values && c.initializer && !c.initializer->get_values().is_empty()) {
            *r_constant_values = c.initializer->get_values();
        }
        if (r_type) {
            *r_type = IDENTIFIER_CONSTANT;
        }
        return true;
    }

    for (int i = 0; i < shader->vfunctions.size(); i++) {
        if (!shader->vfunctions[i].callable) {
            continue;
        }
        if (shader->vfunctions[i].name == p_identifier) {
            if (r_data_type) {
                *r_data_type = shader->vfunctions[i].function->return_type;
            }
            if (r_array_size) {
                *r_array_size = shader->vfunctions[i].function->return_array_size;
            }
            if (r_type) {
                *r_type = IDENTIFIER_FUNCTION;
            }
            return true;
        }
    }

    return false;
}

Error ShaderLanguage::_find_last_flow_op_in_op(ControlFlowNode *p_flow, FlowOperation p_op) {
    for (int i = p_flow->blocks.size() - 1; i >= 0; i--) {
        if (p_flow->blocks[i]->type == Node::NODE_TYPE_BLOCK &&
            _find_last_flow_op_in_block(p_flow->blocks[i], p_op) == OK) {
            return OK;
        }
    }
    return FAILED;
}

Error ShaderLanguage::_find_last_flow_op_in_block(BlockNode *p_block, FlowOperation p_op) {
    for (const List<Node *>::Element *E = p_block->statements.back(); E; E = E->prev()) {
        Node *n = E->get();
        if (n->type == Node::NODE_TYPE_BLOCK) {
            if (_find_last_flow_op_in_block(static_cast<BlockNode *>(n), p_op) == OK) {
                return OK;
            }
        } else if (n->type == Node::NODE_TYPE_CONTROL_FLOW) {
            ControlFlowNode *flow = static_cast<ControlFlowNode *>(n);
            if (flow->flow_op == p_op || _find_last_flow_op_in_op(flow, p_op) == OK) {
                return OK;
            }
        }
    }
    return FAILED;
}

/* Declarations */

Error ShaderLanguage::compile(const String &p_code, const ShaderCompileInfo &p_info) {
    clear();
    is_shader_inc = p_info.is_include;
    code = p_code;
    global_shader_uniform_get_type_func = p_info.global_shader_uniform_type_func;
    varying_function_names = p_info.varying_function_names;
    base_varying_index = p_info.base_varying_index;

    nodes = nullptr;
    shader = alloc_node<ShaderNode>();
    const Error err = _parse_shader(p_info.functions, p_info.render_modes, p_info.stencil_modes, p_info.shader_types);
    stages = nullptr;
    return err;
}

bool ShaderLanguage::_is_name_in_use(const FunctionInfo &p_constants, const StringName &p_name) {
    return _find_identifier(nullptr, false, p_constants, p_name) || has_builtin(*stages, p_name);
}

Error ShaderLanguage::_parse_shader_mode(bool p_is_stencil, const Vector<ModeInfo> &p_modes,
                                         HashMap<String, String> &r_defined_modes) {
    StringName mode;
    _get_completable_identifier(nullptr, p_is_stencil ? COMPLETION_STENCIL_MODE : COMPLETION_RENDER_MODE, mode);

    if (mode == StringName()) {
        _set_error(p_is_stencil ? RTR("Expected an identifier for stencil mode.")
                                : RTR("Expected an identifier for render mode."));
        return ERR_PARSE_ERROR;
    }

    const String smode = String(mode);
    Vector<StringName> &current_modes = p_is_stencil ? shader->stencil_modes : shader->render_modes;
    if (current_modes.has(mode)) {
        _set_error(vformat(p_is_stencil ? RTR("Duplicated stencil mode: '%s'.") : RTR("Duplicated render mode: '%s'."),
                           smode));
        return ERR_PARSE_ERROR;
    }

    Vector<const Vector<ModeInfo> *> lists;
    lists.push_back(&p_modes);
    // Include files take the modes of every shader type.
    Vector<Vector<ModeInfo>> include_lists;
    if (is_shader_inc && ShaderTypes::get_singleton()) {
        lists.clear();
        for (int i = 0; i < RenderingServer::SHADER_MAX; i++) {
            include_lists.push_back(
                p_is_stencil ? ShaderTypes::get_singleton()->get_stencil_modes(RenderingServer::ShaderMode(i))
                             : ShaderTypes::get_singleton()->get_modes(RenderingServer::ShaderMode(i)));
        }
        for (int i = 0; i < include_lists.size(); i++) {
            lists.push_back(&include_lists[i]);
        }
    }

    bool found = false;
    for (int l = 0; l < lists.size() && !found; l++) {
        const Vector<ModeInfo> &modes = *lists[l];
        for (int i = 0; i < modes.size() && !found; i++) {
            const ModeInfo &info = modes[i];
            const String name = String(info.name);
            if (info.options.is_empty()) {
                if (smode == name) {
                    found = true;
                }
                continue;
            }
            for (int j = 0; j < info.options.size(); j++) {
                if (smode == name + "_" + String(info.options[j])) {
                    if (r_defined_modes.has(name)) {
                        _set_error(vformat(
                            p_is_stencil
                                ? RTR("Redefinition of stencil mode: '%s'. The '%s' mode has already been set to '%s'.")
                                : RTR("Redefinition of render mode: '%s'. The '%s' mode has already been set to '%s'."),
                            smode, name, r_defined_modes[name]));
                        return ERR_PARSE_ERROR;
                    }
                    r_defined_modes.insert(name, smode);
                    found = true;
                    break;
                }
            }
        }
    }

    if (!found) {
        _set_error(
            vformat(p_is_stencil ? RTR("Invalid stencil mode: '%s'.") : RTR("Invalid render mode: '%s'."), smode));
        return ERR_PARSE_ERROR;
    }

    current_modes.push_back(mode);
    return OK;
}

Error ShaderLanguage::_parse_shader(const HashMap<StringName, FunctionInfo> &p_functions,
                                    const Vector<ModeInfo> &p_render_modes, const Vector<ModeInfo> &p_stencil_modes,
                                    const HashSet<String> &p_shader_types) {
    Token tk;
    TkPos prev_pos;

    if (!is_shader_inc) {
        tk = _get_token();
        if (tk.type != TK_SHADER_TYPE) {
            _set_error(vformat(RTR("Expected '%s' at the beginning of shader. Valid types are: %s."), "shader_type",
                               _get_shader_type_list(p_shader_types)));
            return ERR_PARSE_ERROR;
        }

        StringName shader_type_identifier_tmp;
        _get_completable_identifier(nullptr, COMPLETION_SHADER_TYPE, shader_type_identifier_tmp);
        shader_type_identifier = shader_type_identifier_tmp;
        if (shader_type_identifier == StringName()) {
            _set_error(
                vformat(RTR("Expected an identifier after '%s', indicating the type of shader. Valid types are: %s."),
                        "shader_type", _get_shader_type_list(p_shader_types)));
            return ERR_PARSE_ERROR;
        }
        if (!p_shader_types.has(shader_type_identifier)) {
            _set_error(vformat(RTR("Invalid shader type. Valid types are: %s"), _get_shader_type_list(p_shader_types)));
            return ERR_PARSE_ERROR;
        }
        prev_pos = _get_tkpos();
        tk = _get_token();
        if (tk.type != TK_SEMICOLON) {
            _set_tkpos(prev_pos);
            _report_expected_after(";", "shader_type " + String(shader_type_identifier));
            return ERR_PARSE_ERROR;
        }
    }

    tk = _get_token();

    stages = &p_functions;
    is_discard_supported = shader_type_identifier == StringName("canvas_item") ||
                           shader_type_identifier == StringName("spatial") || shader_type_identifier == StringName();
    is_supported_frag_only_funcs = is_discard_supported || shader_type_identifier == StringName("sky");

    const FunctionInfo empty_constants;
    const FunctionInfo &constants = p_functions.has("constants") ? p_functions["constants"] : empty_constants;

    HashMap<String, String> defined_render_modes;
    HashMap<String, String> defined_stencil_modes;

    int texture_uniforms = 0;
    int texture_binding = 0;
    int uniforms = 0;
    int instance_index = 0;
    int prop_index = 0;

    while (tk.type != TK_EOF) {
        switch (tk.type) {
            case TK_STRUCT: {
                StringName struct_name;
                tk = _get_token();
                if (tk.type != TK_IDENTIFIER) {
                    _set_error(RTR("Expected a struct identifier."));
                    return ERR_PARSE_ERROR;
                }
                struct_name = tk.text;
                if (shader->constants.has(struct_name) || shader->structs.has(struct_name)) {
                    _report_redefinition(String(struct_name));
                    return ERR_PARSE_ERROR;
                }
                tk = _get_token();
                if (tk.type != TK_CURLY_BRACKET_OPEN) {
                    _report_expected("{");
                    return ERR_PARSE_ERROR;
                }

                StructNode *st = alloc_node<StructNode>();
                HashSet<StringName> member_names;
                int member_count = 0;

                while (true) {
                    tk = _get_token();
                    if (tk.type == TK_CURLY_BRACKET_CLOSE) {
                        if (member_count == 0) {
                            _set_error(RTR("Empty structs are not allowed."));
                            return ERR_PARSE_ERROR;
                        }
                        tk = _get_token();
                        if (tk.type != TK_SEMICOLON) {
                            _report_expected(";");
                            return ERR_PARSE_ERROR;
                        }
                        break;
                    }
                    if (tk.type == TK_STRUCT) {
                        _set_error(RTR("Nested structs are not allowed."));
                        return ERR_PARSE_ERROR;
                    }

                    DataPrecision precision = PRECISION_DEFAULT;
                    DataType type;
                    StringName member_struct_name;
                    int array_size = 0;

                    if (is_token_precision(tk.type)) {
                        precision = get_token_precision(tk.type);
                        tk = _get_token();
                    }
                    if (shader->structs.has(tk.text)) {
                        member_struct_name = tk.text;
                        type = TYPE_STRUCT;
                    } else if (is_token_datatype(tk.type)) {
                        type = get_token_datatype(tk.type);
                    } else {
                        _set_error(RTR("Expected data type."));
                        return ERR_PARSE_ERROR;
                    }
                    if (precision != PRECISION_DEFAULT && _validate_precision(type, precision) != OK) {
                        return ERR_PARSE_ERROR;
                    }
                    if (type == TYPE_VOID || is_sampler_type(type)) {
                        _set_error(vformat(RTR("A '%s' data type is not allowed here."), get_datatype_name(type)));
                        return ERR_PARSE_ERROR;
                    }

                    bool first = true;
                    bool fixed_array_size = false;
                    while (true) {
                        tk = _get_token();
                        if (first) {
                            first = false;
                            if (tk.type == TK_BRACKET_OPEN) {
                                const Error error =
                                    _parse_array_size(nullptr, constants, true, nullptr, &array_size, nullptr);
                                if (error != OK) {
                                    return error;
                                }
                                fixed_array_size = true;
                                tk = _get_token();
                            }
                            if (tk.type != TK_IDENTIFIER) {
                                _set_error(fixed_array_size ? RTR("Expected an identifier.")
                                                            : RTR("Expected an identifier or '['."));
                                return ERR_PARSE_ERROR;
                            }
                        } else if (tk.type != TK_IDENTIFIER) {
                            _set_error(RTR("Expected an identifier."));
                            return ERR_PARSE_ERROR;
                        }

                        MemberNode *member = alloc_node<MemberNode>();
                        member->precision = precision;
                        member->datatype = type;
                        member->struct_name = member_struct_name;
                        member->name = tk.text;
                        member->array_size = fixed_array_size ? array_size : 0;

                        if (member_names.has(member->name)) {
                            _report_redefinition(String(member->name));
                            return ERR_PARSE_ERROR;
                        }
                        member_names.insert(member->name);

                        tk = _get_token();
                        if (tk.type == TK_BRACKET_OPEN) {
                            const Error error =
                                _parse_array_size(nullptr, constants, true, nullptr, &member->array_size, nullptr);
                            if (error != OK) {
                                return error;
                            }
                            tk = _get_token();
                        }

                        if (tk.type == TK_COMMA) {
                            st->members.push_back(member);
                            member_count++;
                        } else if (tk.type == TK_SEMICOLON) {
                            st->members.push_back(member);
                            member_count++;
                            break;
                        } else {
                            _report_expected_pair(",", ";");
                            return ERR_PARSE_ERROR;
                        }
                    }
                }

                ShaderNode::Struct st_info;
                st_info.name = struct_name;
                st_info.shader_struct = st;
                shader->structs.insert(struct_name, st_info);
                shader->vstructs.push_back(st_info);
            } break;
            case TK_UNIFORM_GROUP: {
                tk = _get_token();
                if (tk.type == TK_SEMICOLON) {
                    if (current_uniform_group_name.is_empty()) {
                        _set_error(RTR("Group needs to be opened before."));
                        return ERR_PARSE_ERROR;
                    }
                    current_uniform_group_name = "";
                    current_uniform_subgroup_name = "";
                    break;
                }
                if (tk.type != TK_IDENTIFIER) {
                    _set_error(current_uniform_group_name.is_empty()
                                   ? RTR("Expected an uniform group identifier.")
                                   : RTR("Expected an uniform group identifier or `;`."));
                    return ERR_PARSE_ERROR;
                }
                current_uniform_group_name = tk.text;
                current_uniform_subgroup_name = "";
                tk = _get_token();
                if (tk.type == TK_PERIOD) {
                    tk = _get_token();
                    if (tk.type != TK_IDENTIFIER) {
                        _set_error(RTR("Expected an uniform subgroup identifier."));
                        return ERR_PARSE_ERROR;
                    }
                    current_uniform_subgroup_name = tk.text;
                    tk = _get_token();
                    if (tk.type != TK_SEMICOLON) {
                        _report_expected(";");
                        return ERR_PARSE_ERROR;
                    }
                } else if (tk.type != TK_SEMICOLON) {
                    _report_expected_pair(";", ".");
                    return ERR_PARSE_ERROR;
                }
            } break;
            case TK_UNIFORM:
            case TK_INSTANCE:
            case TK_GLOBAL: {
                ShaderNode::Uniform::Scope scope = ShaderNode::Uniform::SCOPE_LOCAL;
                if (tk.type == TK_INSTANCE) {
                    if (shader_type_identifier != StringName() && String(shader_type_identifier) != "spatial" &&
                        String(shader_type_identifier) != "canvas_item") {
                        _set_error(vformat(RTR("Uniform instances are not yet implemented for '%s' shaders."),
                                           String(shader_type_identifier)));
                        return ERR_PARSE_ERROR;
                    }
                    tk = _get_token();
                    if (tk.type != TK_UNIFORM) {
                        _report_expected_after("uniform", "instance");
                        return ERR_PARSE_ERROR;
                    }
                    scope = ShaderNode::Uniform::SCOPE_INSTANCE;
                } else if (tk.type == TK_GLOBAL) {
                    tk = _get_token();
                    if (tk.type != TK_UNIFORM) {
                        _report_expected_after("uniform", "global");
                        return ERR_PARSE_ERROR;
                    }
                    scope = ShaderNode::Uniform::SCOPE_GLOBAL;
                }
                const Error err = _parse_uniform(constants, scope, uniforms, prop_index, texture_uniforms,
                                                 texture_binding, instance_index);
                if (err != OK) {
                    return err;
                }
            } break;
            case TK_VARYING: {
                if (shader_type_identifier == StringName("particles") || shader_type_identifier == StringName("sky") ||
                    shader_type_identifier == StringName("fog")) {
                    _set_error(
                        vformat(RTR("Varyings cannot be used in '%s' shaders."), String(shader_type_identifier)));
                    return ERR_PARSE_ERROR;
                }
                ShaderNode::Varying varying;
                varying.interpolation = INTERPOLATION_DEFAULT;
                varying.precision = PRECISION_DEFAULT;

                tk = _get_token();
                if (is_token_interpolation(tk.type)) {
                    varying.interpolation = get_token_interpolation(tk.type);
                    tk = _get_token();
                }
                if (is_token_precision(tk.type)) {
                    varying.precision = get_token_precision(tk.type);
                    tk = _get_token();
                }
                if (shader->structs.has(tk.text)) {
                    _set_error(vformat(RTR("The '%s' data type is not allowed here."), "struct"));
                    return ERR_PARSE_ERROR;
                }
                if (!is_token_datatype(tk.type)) {
                    _set_error(RTR("Expected data type."));
                    return ERR_PARSE_ERROR;
                }
                varying.type = get_token_datatype(tk.type);
                if (varying.precision != PRECISION_DEFAULT &&
                    _validate_precision(varying.type, varying.precision) != OK) {
                    return ERR_PARSE_ERROR;
                }
                if (varying.type == TYPE_VOID) {
                    _set_error(vformat(RTR("The '%s' data type is not allowed here."), "void"));
                    return ERR_PARSE_ERROR;
                }
                if (varying.interpolation != INTERPOLATION_DEFAULT && varying.type <= TYPE_BVEC4) {
                    _set_error(vformat(RTR("Interpolation modifier '%s' cannot be used with boolean types."),
                                       get_interpolation_name(varying.interpolation)));
                    return ERR_PARSE_ERROR;
                }
                if (is_sampler_type(varying.type)) {
                    _set_error(RTR("Invalid data type for varying."));
                    return ERR_PARSE_ERROR;
                }

                bool sized_before_name = false;
                tk = _get_token();
                if (tk.type == TK_BRACKET_OPEN) {
                    const Error error =
                        _parse_array_size(nullptr, constants, true, nullptr, &varying.array_size, nullptr);
                    if (error != OK) {
                        return error;
                    }
                    sized_before_name = true;
                    tk = _get_token();
                }
                if (tk.type != TK_IDENTIFIER) {
                    _set_error(sized_before_name ? RTR("Expected an identifier.")
                                                 : RTR("Expected an identifier or '['."));
                    return ERR_PARSE_ERROR;
                }
                const StringName name = tk.text;
                if (_is_name_in_use(constants, name)) {
                    _report_redefinition(String(name));
                    return ERR_PARSE_ERROR;
                }
                varying.tkpos = _get_tkpos();

                tk = _get_token();
                if (tk.type == TK_BRACKET_OPEN) {
                    varying.array_size = 0;
                    const Error error =
                        _parse_array_size(nullptr, constants, true, nullptr, &varying.array_size, nullptr);
                    if (error != OK) {
                        return error;
                    }
                    tk = _get_token();
                    if (tk.type != TK_SEMICOLON) {
                        _report_expected(";");
                        return ERR_PARSE_ERROR;
                    }
                } else if (tk.type != TK_SEMICOLON) {
                    if (sized_before_name) {
                        _report_expected(";");
                    } else {
                        _report_expected_pair(";", "[");
                    }
                    return ERR_PARSE_ERROR;
                }
                shader->varyings.insert(name, varying);
            } break;
            case TK_RENDER_MODE: {
                while (true) {
                    const Error error = _parse_shader_mode(false, p_render_modes, defined_render_modes);
                    if (error != OK) {
                        return error;
                    }
                    tk = _get_token();
                    if (tk.type == TK_COMMA) {
                        continue;
                    } else if (tk.type == TK_SEMICOLON) {
                        break;
                    }
                    _set_error(vformat(RTR("Unexpected token: '%s'."), get_token_text(tk)));
                    return ERR_PARSE_ERROR;
                }
            } break;
            case TK_STENCIL_MODE: {
                while (true) {
                    const TkPos pos = _get_tkpos();
                    tk = _get_token();
                    if (tk.is_integer_constant()) {
                        const int64_t value = constant_to_int64(tk.constant);
                        if (shader->stencil_reference != -1) {
                            _set_error(vformat(RTR("Duplicated stencil mode reference value: '%s'."), value));
                            return ERR_PARSE_ERROR;
                        }
                        if (value < 0) {
                            _set_error(vformat(RTR("Stencil mode reference value cannot be negative: '%s'."), value));
                            return ERR_PARSE_ERROR;
                        }
                        if (value > 255) {
                            _set_error(
                                vformat(RTR("Stencil mode reference value cannot be greater than 255: '%s'."), value));
                            return ERR_PARSE_ERROR;
                        }
                        shader->stencil_reference = value;
                    } else {
                        _set_tkpos(pos);
                        const Error error = _parse_shader_mode(true, p_stencil_modes, defined_stencil_modes);
                        if (error != OK) {
                            return error;
                        }
                    }
                    tk = _get_token();
                    if (tk.type == TK_COMMA) {
                        continue;
                    } else if (tk.type == TK_SEMICOLON) {
                        break;
                    }
                    _set_error(vformat(RTR("Unexpected token: '%s'."), get_token_text(tk)));
                    return ERR_PARSE_ERROR;
                }
            } break;
            case TK_SHADER_TYPE: {
                _set_error(RTR("Shader type is already defined."));
                return ERR_PARSE_ERROR;
            } break;
            default: {
                // Head of a constant or function.
                bool is_constant = false;
                DataPrecision precision = PRECISION_DEFAULT;
                DataType type;
                StringName struct_name;
                int array_size = 0;
                bool unknown_size = false;

                if (tk.type == TK_CONST) {
                    is_constant = true;
                    tk = _get_token();
                }
                if (is_token_precision(tk.type)) {
                    precision = get_token_precision(tk.type);
                    tk = _get_token();
                }
                if (shader->structs.has(tk.text)) {
                    type = TYPE_STRUCT;
                    struct_name = tk.text;
                } else if (is_token_datatype(tk.type) && !is_sampler_type(get_token_datatype(tk.type))) {
                    type = get_token_datatype(tk.type);
                } else if (is_token_datatype(tk.type)) {
                    _set_error(is_constant ? RTR("Invalid constant type (samplers are not allowed).")
                                           : RTR("Invalid function type (samplers are not allowed)."));
                    return ERR_PARSE_ERROR;
                } else {
                    _set_error(RTR("Expected constant, function, uniform or varying."));
                    return ERR_PARSE_ERROR;
                }
                if (precision != PRECISION_DEFAULT && _validate_precision(type, precision) != OK) {
                    return ERR_PARSE_ERROR;
                }

                prev_pos = _get_tkpos();
                tk = _get_token();
                bool sized_in_head = false;
                if (tk.type == TK_BRACKET_OPEN) {
                    const Error error =
                        _parse_array_size(nullptr, constants, !is_constant, nullptr, &array_size, &unknown_size);
                    if (error != OK) {
                        return error;
                    }
                    sized_in_head = true;
                } else {
                    _set_tkpos(prev_pos);
                }

                StringName name;
                _get_completable_identifier(nullptr, COMPLETION_MAIN_FUNCTION, name);
                if (name == StringName()) {
                    _set_error(is_constant ? RTR("Expected an identifier or '[' after type.")
                                           : RTR("Expected a function name after type."));
                    return ERR_PARSE_ERROR;
                }

                IdentifierType itype;
                if (shader->structs.has(name) ||
                    (_find_identifier(nullptr, false, constants, name, nullptr, &itype) &&
                     itype != IDENTIFIER_FUNCTION) ||
                    has_builtin(p_functions, name, !is_constant)) {
                    _report_redefinition(String(name));
                    return ERR_PARSE_ERROR;
                }

                tk = _get_token();
                if (tk.type == TK_PARENTHESIS_OPEN) {
                    if (is_constant) {
                        _set_error(vformat(RTR("'%s' qualifier cannot be used with a function return type."), "const"));
                        return ERR_PARSE_ERROR;
                    }
                    const Error err =
                        _parse_function(p_functions, constants, type, struct_name, precision, array_size, name);
                    if (err != OK) {
                        return err;
                    }
                } else {
                    if (type == TYPE_VOID) {
                        _set_error(RTR("Expected '(' after function identifier."));
                        return ERR_PARSE_ERROR;
                    }
                    const Error err =
                        _parse_global_constant(constants, is_constant, type, struct_name, precision,
                                               sized_in_head ? array_size : 0, sized_in_head && unknown_size, name, tk);
                    if (err != OK) {
                        return err;
                    }
                }
            } break;
        }

        tk = _get_token();
    }

    // Checks that need every varying.
    int max_varyings = 31;
    if (RenderingServerGlobals::utilities) {
        max_varyings = RenderingServerGlobals::utilities->get_maximum_shader_varyings();
    }
    int used = int(base_varying_index);
    for (const KeyValue<StringName, ShaderNode::Varying> &kv : shader->varyings) {
        const ShaderNode::Varying &v = kv.value;
        if (v.stage != ShaderNode::Varying::STAGE_FRAGMENT && (v.type > TYPE_BVEC4 && v.type < TYPE_FLOAT) &&
            v.interpolation != INTERPOLATION_FLAT) {
            _set_tkpos(v.tkpos);
            _set_error(vformat(
                RTR("Varying with integer data type must be declared with `%s` interpolation qualifier."), "flat"));
            return ERR_PARSE_ERROR;
        }
        int slots = MAX(1, v.array_size);
        if (v.type == TYPE_MAT4) {
            slots *= 4;
        } else if (v.type == TYPE_MAT3) {
            slots *= 3;
        } else if (v.type == TYPE_MAT2) {
            slots *= 2;
        }
        if (used + slots > max_varyings) {
            _set_tkpos(v.tkpos);
            _set_error(vformat(RTR("Too many varyings used in shader (%d used, maximum supported is %d)."),
                               used + slots, max_varyings));
            return ERR_PARSE_ERROR;
        }
        used += slots;
    }

    return OK;
}

Error ShaderLanguage::_parse_uniform(const FunctionInfo &p_constants, ShaderNode::Uniform::Scope p_scope,
                                     int &r_uniforms, int &r_prop_index, int &r_texture_uniforms,
                                     int &r_texture_binding, int &r_instance_index) {
    typedef ShaderNode::Uniform Uniform;
    DataPrecision precision = PRECISION_DEFAULT;
    int array_size = 0;

    Token tk = _get_token();
    if (is_token_interpolation(tk.type)) {
        _set_error(RTR("Interpolation qualifiers are not supported for uniforms."));
        return ERR_PARSE_ERROR;
    }
    if (is_token_precision(tk.type)) {
        precision = get_token_precision(tk.type);
        tk = _get_token();
    }
    if (shader->structs.has(tk.text)) {
        _set_error(vformat(RTR("The '%s' data type is not supported for uniforms."), "struct"));
        return ERR_PARSE_ERROR;
    }
    if (!is_token_datatype(tk.type)) {
        _set_error(RTR("Expected data type."));
        return ERR_PARSE_ERROR;
    }
    const DataType type = get_token_datatype(tk.type);
    if (precision != PRECISION_DEFAULT && _validate_precision(type, precision) != OK) {
        return ERR_PARSE_ERROR;
    }
    if (type == TYPE_VOID) {
        _set_error(vformat(RTR("The '%s' data type is not allowed here."), "void"));
        return ERR_PARSE_ERROR;
    }

    bool sized_before = false;
    tk = _get_token();
    if (tk.type == TK_BRACKET_OPEN) {
        const Error error = _parse_array_size(nullptr, p_constants, true, nullptr, &array_size, nullptr);
        if (error != OK) {
            return error;
        }
        sized_before = true;
        tk = _get_token();
    }
    if (tk.type != TK_IDENTIFIER) {
        _set_error(sized_before ? RTR("Expected an identifier.") : RTR("Expected an identifier or '['."));
        return ERR_PARSE_ERROR;
    }
    const StringName name = tk.text;
    if (_is_name_in_use(p_constants, name)) {
        _report_redefinition(String(name));
        return ERR_PARSE_ERROR;
    }

    Uniform uniform;
    uniform.order = 0;
    uniform.prop_order = 0;
    uniform.texture_order = 0;
    uniform.texture_binding = 0;
    uniform.type = type;
    uniform.scope = p_scope;
    uniform.precision = precision;
    uniform.group = current_uniform_group_name;
    uniform.subgroup = current_uniform_subgroup_name;

    tk = _get_token();
    if (tk.type == TK_BRACKET_OPEN) {
        array_size = 0;
        const Error error = _parse_array_size(nullptr, p_constants, true, nullptr, &array_size, nullptr);
        if (error != OK) {
            return error;
        }
        tk = _get_token();
    }
    uniform.array_size = array_size;

    if (is_sampler_type(type)) {
        if (p_scope == Uniform::SCOPE_INSTANCE) {
            _set_error(vformat(RTR("The '%s' qualifier is not supported for sampler types."), "SCOPE_INSTANCE"));
            return ERR_PARSE_ERROR;
        }
        uniform.texture_order = r_texture_uniforms++;
        uniform.texture_binding = r_texture_binding;
        r_texture_binding += MAX(1, array_size);
        uniform.order = -1;
        uniform.prop_order = r_prop_index++;
    } else {
        if (p_scope == Uniform::SCOPE_INSTANCE && (type == TYPE_MAT2 || type == TYPE_MAT3 || type == TYPE_MAT4)) {
            _set_error(vformat(RTR("The '%s' qualifier is not supported for matrix types."), "SCOPE_INSTANCE"));
            return ERR_PARSE_ERROR;
        }
        uniform.texture_order = -1;
        if (p_scope != Uniform::SCOPE_INSTANCE) {
            uniform.order = r_uniforms++;
            uniform.prop_order = r_prop_index++;
        }
    }
    if (array_size > 0 && p_scope != Uniform::SCOPE_LOCAL) {
        _set_error(vformat(RTR("The '%s' qualifier is not supported for uniform arrays."),
                           p_scope == Uniform::SCOPE_GLOBAL ? "SCOPE_GLOBAL" : "SCOPE_INSTANCE"));
        return ERR_PARSE_ERROR;
    }

    int custom_instance_index = -1;

    if (tk.type == TK_COLON) {
        completion_type = COMPLETION_HINT;
        completion_base = type;
        completion_base_array = array_size > 0;

        while (true) {
            tk = _get_token();
            completion_line = tk.line;
            if (!is_token_hint(tk.type)) {
                _set_error(RTR("Expected valid type hint after ':'."));
                return ERR_PARSE_ERROR;
            }
            if (array_size > 0) {
                static const TokenType supported[] = {TK_HINT_SOURCE_COLOR,
                                                      TK_HINT_COLOR_CONVERSION_DISABLED,
                                                      TK_REPEAT_DISABLE,
                                                      TK_REPEAT_ENABLE,
                                                      TK_FILTER_LINEAR,
                                                      TK_FILTER_LINEAR_MIPMAP,
                                                      TK_FILTER_LINEAR_MIPMAP_ANISOTROPIC,
                                                      TK_FILTER_NEAREST,
                                                      TK_FILTER_NEAREST_MIPMAP,
                                                      TK_FILTER_NEAREST_MIPMAP_ANISOTROPIC};
                bool ok = false;
                for (TokenType t : supported) {
                    ok = ok || t == tk.type;
                }
                if (!ok) {
                    _set_error(RTR("This hint is not supported for uniform arrays."));
                    return ERR_PARSE_ERROR;
                }
            }

            Uniform::Hint new_hint = Uniform::HINT_NONE;
            TextureFilter new_filter = FILTER_DEFAULT;
            TextureRepeat new_repeat = REPEAT_DEFAULT;

            switch (tk.type) {
                case TK_HINT_SOURCE_COLOR: {
                    if (type == TYPE_VEC3 || type == TYPE_VEC4) {
                        new_hint = Uniform::HINT_SOURCE_COLOR;
                    } else if (is_sampler_type(type)) {
                        if (uniform.use_color) {
                            _set_error(vformat(RTR("Duplicated hint: '%s'."), "source_color"));
                            return ERR_PARSE_ERROR;
                        }
                        uniform.use_color = true;
                    } else {
                        _set_error(
                            vformat(RTR("Source color hint is for '%s', '%s' or sampler types only."), "vec3", "vec4"));
                        return ERR_PARSE_ERROR;
                    }
                } break;
                case TK_HINT_COLOR_CONVERSION_DISABLED: {
                    if (type != TYPE_VEC3 && type != TYPE_VEC4) {
                        _set_error(
                            vformat(RTR("Source color conversion disabled hint is for '%s', '%s'."), "vec3", "vec4"));
                        return ERR_PARSE_ERROR;
                    }
                    if (uniform.hint != Uniform::HINT_SOURCE_COLOR) {
                        _set_error(vformat(RTR("Hint '%s' should be preceded by '%s'."), "color_conversion_disabled",
                                           "source_color"));
                        return ERR_PARSE_ERROR;
                    }
                    uniform.hint = Uniform::HINT_COLOR_CONVERSION_DISABLED;
                    current_uniform_hint = uniform.hint;
                } break;
                case TK_HINT_DEFAULT_BLACK_TEXTURE:
                    new_hint = Uniform::HINT_DEFAULT_BLACK;
                    break;
                case TK_HINT_DEFAULT_WHITE_TEXTURE:
                    new_hint = Uniform::HINT_DEFAULT_WHITE;
                    break;
                case TK_HINT_DEFAULT_TRANSPARENT_TEXTURE:
                    new_hint = Uniform::HINT_DEFAULT_TRANSPARENT;
                    break;
                case TK_HINT_NORMAL_TEXTURE:
                    new_hint = Uniform::HINT_NORMAL;
                    break;
                case TK_HINT_ROUGHNESS_NORMAL_TEXTURE:
                    new_hint = Uniform::HINT_ROUGHNESS_NORMAL;
                    break;
                case TK_HINT_ROUGHNESS_R:
                    new_hint = Uniform::HINT_ROUGHNESS_R;
                    break;
                case TK_HINT_ROUGHNESS_G:
                    new_hint = Uniform::HINT_ROUGHNESS_G;
                    break;
                case TK_HINT_ROUGHNESS_B:
                    new_hint = Uniform::HINT_ROUGHNESS_B;
                    break;
                case TK_HINT_ROUGHNESS_A:
                    new_hint = Uniform::HINT_ROUGHNESS_A;
                    break;
                case TK_HINT_ROUGHNESS_GRAY:
                    new_hint = Uniform::HINT_ROUGHNESS_GRAY;
                    break;
                case TK_HINT_ANISOTROPY_TEXTURE:
                    new_hint = Uniform::HINT_ANISOTROPY;
                    break;
                case TK_HINT_SCREEN_TEXTURE:
                case TK_HINT_NORMAL_ROUGHNESS_TEXTURE:
                case TK_HINT_DEPTH_TEXTURE: {
                    // Screen textures are bound by the renderer, not by the material.
                    r_texture_uniforms--;
                    r_texture_binding--;
                    const bool not_spatial =
                        shader_type_identifier != StringName() && String(shader_type_identifier) != "spatial";
                    if (tk.type == TK_HINT_NORMAL_ROUGHNESS_TEXTURE) {
                        if (!OS::get_singleton() ||
                            OS::get_singleton()->get_current_rendering_method() != "forward_plus") {
                            _set_error(RTR(
                                "'hint_normal_roughness_texture' is only available when using the Zerivid+ renderer."));
                            return ERR_PARSE_ERROR;
                        }
                        if (not_spatial) {
                            _set_error(vformat(RTR("'hint_normal_roughness_texture' is not supported in '%s' shaders."),
                                               String(shader_type_identifier)));
                            return ERR_PARSE_ERROR;
                        }
                        new_hint = Uniform::HINT_NORMAL_ROUGHNESS_TEXTURE;
                    } else if (tk.type == TK_HINT_DEPTH_TEXTURE) {
                        if (not_spatial) {
                            _set_error(vformat(RTR("'hint_depth_texture' is not supported in '%s' shaders."),
                                               String(shader_type_identifier)));
                            return ERR_PARSE_ERROR;
                        }
                        new_hint = Uniform::HINT_DEPTH_TEXTURE;
                    } else {
                        new_hint = Uniform::HINT_SCREEN_TEXTURE;
                    }
                } break;
                case TK_HINT_RANGE: {
                    if (type != TYPE_FLOAT && type != TYPE_INT) {
                        _set_error(vformat(RTR("Range hint is for '%s' and '%s' only."), "float", "int"));
                        return ERR_PARSE_ERROR;
                    }
                    tk = _get_token();
                    if (tk.type != TK_PARENTHESIS_OPEN) {
                        _report_expected_after("(", "hint_range");
                        return ERR_PARSE_ERROR;
                    }
                    if (!_parse_numeric_constant_expression(p_constants, uniform.hint_range[0])) {
                        _set_error(RTR("Expected a valid numeric expression."));
                        return ERR_PARSE_ERROR;
                    }
                    tk = _get_token();
                    if (tk.type != TK_COMMA) {
                        _report_expected(",");
                        return ERR_PARSE_ERROR;
                    }
                    if (!_parse_numeric_constant_expression(p_constants, uniform.hint_range[1])) {
                        _set_error(RTR("Expected a valid numeric expression after ','."));
                        return ERR_PARSE_ERROR;
                    }
                    tk = _get_token();
                    if (tk.type == TK_COMMA) {
                        if (!_parse_numeric_constant_expression(p_constants, uniform.hint_range[2])) {
                            _set_error(RTR("Expected a valid numeric expression after ','."));
                            return ERR_PARSE_ERROR;
                        }
                        tk = _get_token();
                    } else {
                        uniform.hint_range[2] = type == TYPE_INT ? 1.0f : 0.001f;
                    }
                    if (tk.type != TK_PARENTHESIS_CLOSE) {
                        _report_expected(")");
                        return ERR_PARSE_ERROR;
                    }
                    new_hint = Uniform::HINT_RANGE;
                } break;
                case TK_HINT_ENUM: {
                    if (type != TYPE_INT) {
                        _set_error(vformat(RTR("Enum hint is for '%s' only."), "int"));
                        return ERR_PARSE_ERROR;
                    }
                    tk = _get_token();
                    if (tk.type != TK_PARENTHESIS_OPEN) {
                        _report_expected_after("(", "hint_enum");
                        return ERR_PARSE_ERROR;
                    }
                    while (true) {
                        tk = _get_token();
                        if (tk.type != TK_STRING_CONSTANT) {
                            _set_error(RTR("Expected a string constant."));
                            return ERR_PARSE_ERROR;
                        }
                        uniform.hint_enum_names.push_back(tk.text);
                        tk = _get_token();
                        if (tk.type == TK_PARENTHESIS_CLOSE) {
                            break;
                        } else if (tk.type != TK_COMMA) {
                            _set_error(RTR("Expected ',' or ')' after string constant."));
                            return ERR_PARSE_ERROR;
                        }
                    }
                    new_hint = Uniform::HINT_ENUM;
                } break;
                case TK_HINT_INSTANCE_INDEX: {
                    if (custom_instance_index != -1) {
                        _set_error(vformat(RTR("Can only specify '%s' once."), "instance_index"));
                        return ERR_PARSE_ERROR;
                    }
                    tk = _get_token();
                    if (tk.type != TK_PARENTHESIS_OPEN) {
                        _report_expected_after("(", "instance_index");
                        return ERR_PARSE_ERROR;
                    }
                    tk = _get_token();
                    if (tk.type == TK_OP_SUB) {
                        _set_error(RTR("The instance index can't be negative."));
                        return ERR_PARSE_ERROR;
                    }
                    if (!tk.is_integer_constant()) {
                        _set_error(RTR("Expected an integer constant."));
                        return ERR_PARSE_ERROR;
                    }
                    custom_instance_index =
                        int(MIN(constant_to_int64(tk.constant), int64_t(MAX_INSTANCE_UNIFORM_INDICES)));
                    current_uniform_instance_index_defined = true;
                    if (custom_instance_index >= MAX_INSTANCE_UNIFORM_INDICES) {
                        _set_error(vformat(RTR("Allowed instance uniform indices must be within [0..%d] range."),
                                           MAX_INSTANCE_UNIFORM_INDICES - 1));
                        return ERR_PARSE_ERROR;
                    }
                    tk = _get_token();
                    if (tk.type != TK_PARENTHESIS_CLOSE) {
                        _report_expected(")");
                        return ERR_PARSE_ERROR;
                    }
                } break;
                case TK_FILTER_NEAREST:
                    new_filter = FILTER_NEAREST;
                    break;
                case TK_FILTER_LINEAR:
                    new_filter = FILTER_LINEAR;
                    break;
                case TK_FILTER_NEAREST_MIPMAP:
                    new_filter = FILTER_NEAREST_MIPMAP;
                    break;
                case TK_FILTER_LINEAR_MIPMAP:
                    new_filter = FILTER_LINEAR_MIPMAP;
                    break;
                case TK_FILTER_NEAREST_MIPMAP_ANISOTROPIC:
                    new_filter = FILTER_NEAREST_MIPMAP_ANISOTROPIC;
                    break;
                case TK_FILTER_LINEAR_MIPMAP_ANISOTROPIC:
                    new_filter = FILTER_LINEAR_MIPMAP_ANISOTROPIC;
                    break;
                case TK_REPEAT_DISABLE:
                    new_repeat = REPEAT_DISABLE;
                    break;
                case TK_REPEAT_ENABLE:
                    new_repeat = REPEAT_ENABLE;
                    break;
                default:
                    break;
            }

            const bool texture_hint = new_hint != Uniform::HINT_NONE && new_hint != Uniform::HINT_SOURCE_COLOR &&
                                      new_hint != Uniform::HINT_RANGE && new_hint != Uniform::HINT_ENUM;
            if ((texture_hint || new_filter != FILTER_DEFAULT || new_repeat != REPEAT_DEFAULT) &&
                !is_sampler_type(type)) {
                _set_error(RTR("This hint is only for sampler types."));
                return ERR_PARSE_ERROR;
            }

            if (new_hint != Uniform::HINT_NONE) {
                if (uniform.hint == Uniform::HINT_NONE) {
                    uniform.hint = new_hint;
                    current_uniform_hint = new_hint;
                } else if (uniform.hint == new_hint) {
                    _set_error(vformat(RTR("Duplicated hint: '%s'."), get_uniform_hint_name(new_hint)));
                    return ERR_PARSE_ERROR;
                } else {
                    _set_error(vformat(RTR("Redefinition of hint: '%s'. The hint has already been set to '%s'."),
                                       get_uniform_hint_name(new_hint), get_uniform_hint_name(uniform.hint)));
                    return ERR_PARSE_ERROR;
                }
            }
            if (new_filter != FILTER_DEFAULT) {
                if (uniform.filter == FILTER_DEFAULT) {
                    uniform.filter = new_filter;
                    current_uniform_filter = new_filter;
                } else if (uniform.filter == new_filter) {
                    _set_error(vformat(RTR("Duplicated filter mode: '%s'."), get_texture_filter_name(new_filter)));
                    return ERR_PARSE_ERROR;
                } else {
                    _set_error(
                        vformat(RTR("Redefinition of filter mode: '%s'. The filter mode has already been set to '%s'."),
                                get_texture_filter_name(new_filter), get_texture_filter_name(uniform.filter)));
                    return ERR_PARSE_ERROR;
                }
            }
            if (new_repeat != REPEAT_DEFAULT) {
                if (uniform.repeat == REPEAT_DEFAULT) {
                    uniform.repeat = new_repeat;
                    current_uniform_repeat = new_repeat;
                } else if (uniform.repeat == new_repeat) {
                    _set_error(vformat(RTR("Duplicated repeat mode: '%s'."), get_texture_repeat_name(new_repeat)));
                    return ERR_PARSE_ERROR;
                } else {
                    _set_error(
                        vformat(RTR("Redefinition of repeat mode: '%s'. The repeat mode has already been set to '%s'."),
                                get_texture_repeat_name(new_repeat), get_texture_repeat_name(uniform.repeat)));
                    return ERR_PARSE_ERROR;
                }
            }

            tk = _get_token();
            if (tk.type != TK_COMMA) {
                break;
            }
        }
    }

    if (p_scope == Uniform::SCOPE_INSTANCE) {
        if (custom_instance_index >= 0) {
            uniform.instance_index = custom_instance_index;
        } else {
            if (r_instance_index >= MAX_INSTANCE_UNIFORM_INDICES) {
                _set_error(vformat(RTR("Too many '%s' uniforms in shader, maximum supported is %d."), "instance",
                                   MAX_INSTANCE_UNIFORM_INDICES));
                return ERR_PARSE_ERROR;
            }
            uniform.instance_index = r_instance_index++;
        }
    }

    if (tk.type == TK_OP_ASSIGN) {
        if (array_size > 0) {
            _set_error(RTR("Setting default values to uniform arrays is not supported."));
            return ERR_PARSE_ERROR;
        }
        Node *expr = _parse_and_reduce_expression(nullptr, p_constants);
        if (!expr) {
            return ERR_PARSE_ERROR;
        }
        if (expr->type != Node::NODE_TYPE_CONSTANT) {
            _set_error(RTR("Expected constant expression after '='."));
            return ERR_PARSE_ERROR;
        }
        ConstantNode *cn = static_cast<ConstantNode *>(expr);
        uniform.default_value.resize(cn->values.size());
        if (!convert_constant(cn, uniform.type, uniform.default_value.ptrw())) {
            _set_error(vformat(RTR("Can't convert constant to '%s'."), get_datatype_name(uniform.type)));
            return ERR_PARSE_ERROR;
        }
        tk = _get_token();
    }

    shader->uniforms.insert(name, uniform);

    if (tk.type != TK_SEMICOLON) {
        _report_expected(";");
        return ERR_PARSE_ERROR;
    }

    completion_type = COMPLETION_NONE;
    current_uniform_hint = Uniform::HINT_NONE;
    current_uniform_filter = FILTER_DEFAULT;
    current_uniform_repeat = REPEAT_DEFAULT;
    current_uniform_instance_index_defined = false;
    return OK;
}

Error ShaderLanguage::_parse_function(const HashMap<StringName, FunctionInfo> &p_functions,
                                      const FunctionInfo &p_constants, DataType p_type, const StringName &p_struct_name,
                                      DataPrecision p_precision, int p_array_size, const StringName &p_name) {
    (void)p_constants;
    FunctionInfo builtins;
    if (p_functions.has(p_name)) {
        builtins = p_functions[p_name];
    }
    if (p_functions.has("global")) {
        for (const KeyValue<StringName, BuiltInInfo> &E : p_functions["global"].built_ins) {
            builtins.built_ins.insert(E.key, E.value);
        }
    }
    if (p_functions.has("constants")) {
        for (const KeyValue<StringName, BuiltInInfo> &E : p_functions["constants"].built_ins) {
            builtins.built_ins.insert(E.key, E.value);
        }
    }

    for (int i = 0; i < shader->vfunctions.size(); i++) {
        if (!shader->vfunctions[i].callable && shader->vfunctions[i].name == p_name) {
            _report_redefinition(String(p_name));
            return ERR_PARSE_ERROR;
        }
    }

    ShaderNode::Function function;
    function.callable = !p_functions.has(p_name);
    function.name = p_name;
    function.rname = p_name;

    FunctionNode *func_node = alloc_node<FunctionNode>();
    function.function = func_node;

    if (function_overload_count.has(p_name)) {
        function_overload_count[p_name]++;
    } else {
        function_overload_count.insert(p_name, 0);
    }

    func_node->name = p_name;
    func_node->rname = p_name;
    func_node->return_type = p_type;
    func_node->return_struct_name = p_struct_name;
    func_node->return_precision = p_precision;
    func_node->return_array_size = p_array_size;
    func_node->can_discard = p_functions.has(p_name) ? p_functions[p_name].can_discard : is_discard_supported;

    func_node->body = alloc_node<BlockNode>();
    func_node->body->parent_function = func_node;

    Token tk = _get_token();
    while (true) {
        if (tk.type == TK_PARENTHESIS_CLOSE) {
            break;
        }

        bool param_is_const = false;
        if (tk.type == TK_CONST) {
            param_is_const = true;
            tk = _get_token();
        }

        ArgumentQualifier param_qualifier = ARGUMENT_QUALIFIER_IN;
        if (tk.type == TK_ARG_IN) {
            tk = _get_token();
        } else if (tk.type == TK_ARG_OUT) {
            if (param_is_const) {
                _set_error(
                    vformat(RTR("The '%s' qualifier cannot be used within a function parameter declared with '%s'."),
                            "out", "const"));
                return ERR_PARSE_ERROR;
            }
            param_qualifier = ARGUMENT_QUALIFIER_OUT;
            tk = _get_token();
        } else if (tk.type == TK_ARG_INOUT) {
            if (param_is_const) {
                _set_error(
                    vformat(RTR("The '%s' qualifier cannot be used within a function parameter declared with '%s'."),
                            "inout", "const"));
                return ERR_PARSE_ERROR;
            }
            param_qualifier = ARGUMENT_QUALIFIER_INOUT;
            tk = _get_token();
        }

        DataPrecision param_precision = PRECISION_DEFAULT;
        if (is_token_precision(tk.type)) {
            param_precision = get_token_precision(tk.type);
            tk = _get_token();
        }

        DataType param_type;
        StringName param_struct_name;
        if (shader->structs.has(tk.text)) {
            param_type = TYPE_STRUCT;
            param_struct_name = tk.text;
        } else if (is_token_datatype(tk.type)) {
            param_type = get_token_datatype(tk.type);
        } else {
            _set_error(RTR("Expected a valid data type for argument."));
            return ERR_PARSE_ERROR;
        }
        if (param_qualifier != ARGUMENT_QUALIFIER_IN && is_sampler_type(param_type)) {
            _set_error(RTR("Opaque types cannot be output parameters."));
            return ERR_PARSE_ERROR;
        }
        if (param_type == TYPE_VOID) {
            _set_error(RTR("Void type not allowed as argument."));
            return ERR_PARSE_ERROR;
        }
        if (param_precision != PRECISION_DEFAULT && _validate_precision(param_type, param_precision) != OK) {
            return ERR_PARSE_ERROR;
        }

        int arg_array_size = 0;
        tk = _get_token();
        if (tk.type == TK_BRACKET_OPEN) {
            const Error error = _parse_array_size(nullptr, p_constants, true, nullptr, &arg_array_size, nullptr);
            if (error != OK) {
                return error;
            }
            tk = _get_token();
        }
        if (tk.type != TK_IDENTIFIER) {
            _set_error(RTR("Expected an identifier for argument name."));
            return ERR_PARSE_ERROR;
        }
        const StringName param_name = tk.text;

        IdentifierType itype;
        if ((_find_identifier(func_node->body, false, builtins, param_name, nullptr, &itype) &&
             itype != IDENTIFIER_FUNCTION) ||
            has_builtin(p_functions, param_name)) {
            _report_redefinition(String(param_name));
            return ERR_PARSE_ERROR;
        }

        FunctionNode::Argument arg;
        arg.type = param_type;
        arg.name = param_name;
        arg.struct_name = param_struct_name;
        arg.precision = param_precision;
        arg.qualifier = param_qualifier;
        arg.is_const = param_is_const;

        tk = _get_token();
        if (tk.type == TK_BRACKET_OPEN) {
            arg_array_size = 0;
            const Error error = _parse_array_size(nullptr, p_constants, true, nullptr, &arg_array_size, nullptr);
            if (error != OK) {
                return error;
            }
            tk = _get_token();
        }
        arg.array_size = arg_array_size;
        func_node->arguments.push_back(arg);

        if (tk.type == TK_COMMA) {
            tk = _get_token();
        } else if (tk.type != TK_PARENTHESIS_CLOSE) {
            _report_expected_pair(",", ")");
            return ERR_PARSE_ERROR;
        }
    }

    // Overloads must differ in their argument lists.
    int prev_count = 0;
    for (int i = 0; i < shader->vfunctions.size(); i++) {
        const ShaderNode::Function &other = shader->vfunctions[i];
        if (!other.callable || other.rname != p_name) {
            continue;
        }
        prev_count++;
        if (other.function->arguments.size() != func_node->arguments.size()) {
            continue;
        }
        bool same = true;
        for (int j = 0; j < func_node->arguments.size(); j++) {
            const FunctionNode::Argument &a = other.function->arguments[j];
            const FunctionNode::Argument &b = func_node->arguments[j];
            if (a.type != b.type || a.array_size != b.array_size ||
                (a.type == TYPE_STRUCT && a.struct_name != b.struct_name)) {
                same = false;
                break;
            }
        }
        if (same) {
            _report_redefinition(String(p_name));
            return ERR_PARSE_ERROR;
        }
    }
    if (prev_count > 0) {
        const StringName internal_name = vformat("%s@%s", String(p_name), itos(prev_count + 1));
        function.name = internal_name;
        func_node->name = internal_name;
    }

    shader->functions.insert(function.name, function);
    shader->vfunctions.push_back(function);
    _call_info(function.name);

    if (p_functions.has(p_name)) {
        if (!func_node->arguments.is_empty()) {
            _set_error(vformat(RTR("Function '%s' expects no arguments."), String(p_name)));
            return ERR_PARSE_ERROR;
        }
        if (p_type != TYPE_VOID) {
            _set_error(vformat(RTR("Function '%s' must be of '%s' return type."), String(p_name), "void"));
            return ERR_PARSE_ERROR;
        }
    }

    tk = _get_token();
    if (tk.type != TK_CURLY_BRACKET_OPEN) {
        _set_error(RTR("Expected a '{' to begin function."));
        return ERR_PARSE_ERROR;
    }

    current_function = function.name;
    const Error err = _parse_block(func_node->body, builtins);
    if (err) {
        return err;
    }
    if (func_node->return_type != TYPE_VOID && _find_last_flow_op_in_block(func_node->body, FLOW_OP_RETURN) != OK) {
        _set_error(vformat(RTR("Expected at least one '%s' statement in a non-void function."), "return"));
        return ERR_PARSE_ERROR;
    }
    current_function = StringName();
    return OK;
}

Error ShaderLanguage::_parse_global_constant(const FunctionInfo &p_constants, bool p_is_const, DataType p_type,
                                             const StringName &p_struct_name, DataPrecision p_precision,
                                             int p_array_size, bool p_unknown_size, const StringName &p_name,
                                             Token &r_tk) {
    Token &tk = r_tk;
    StringName name = p_name;
    const bool sized_in_head = p_array_size > 0 || p_unknown_size;
    int head_size = p_array_size;
    bool first_name = true;

    while (true) {
        ShaderNode::Constant constant;
        constant.name = name;
        constant.type = p_type;
        constant.struct_name = p_struct_name;
        constant.precision = p_precision;
        constant.initializer = nullptr;
        constant.array_size = sized_in_head ? head_size : 0;
        // Only the first name takes its size from its initializer.
        bool unknown_size = first_name && p_unknown_size;
        first_name = false;
        is_const_decl = true;

        if (tk.type == TK_BRACKET_OPEN) {
            const Error error =
                _parse_array_size(nullptr, p_constants, false, nullptr, &constant.array_size, &unknown_size);
            if (error != OK) {
                return error;
            }
            tk = _get_token();
        }

        if (tk.type != TK_OP_ASSIGN) {
            if (constant.array_size > 0 || unknown_size) {
                _set_error(RTR("Expected array initialization."));
            } else {
                _set_error(RTR("Expected initialization of constant."));
            }
            return ERR_PARSE_ERROR;
        }
        if (!p_is_const) {
            _set_error(vformat(RTR("Global non-constant variables are not supported. Expected '%s' keyword before "
                                   "constant definition."),
                               "const"));
            return ERR_PARSE_ERROR;
        }

        if (constant.array_size > 0 || unknown_size) {
            bool full_def = false;
            VariableDeclarationNode::Declaration decl;
            decl.name = name;
            decl.size = constant.array_size;

            tk = _get_token();
            if (tk.type != TK_CURLY_BRACKET_OPEN) {
                if (unknown_size) {
                    _report_expected("{");
                    return ERR_PARSE_ERROR;
                }
                full_def = true;

                DataPrecision precision2 = PRECISION_DEFAULT;
                if (is_token_precision(tk.type)) {
                    precision2 = get_token_precision(tk.type);
                    tk = _get_token();
                    if (!is_token_nonvoid_datatype(tk.type)) {
                        _set_error(RTR("Expected data type after precision modifier."));
                        return ERR_PARSE_ERROR;
                    }
                }
                StringName struct_name2;
                DataType type2;
                if (shader->structs.has(tk.text)) {
                    type2 = TYPE_STRUCT;
                    struct_name2 = tk.text;
                } else if (is_token_variable_datatype(tk.type) && !is_sampler_type(get_token_datatype(tk.type))) {
                    type2 = get_token_datatype(tk.type);
                } else if (tk.type == TK_TYPE_VOID) {
                    type2 = TYPE_VOID;
                } else {
                    _set_error(RTR("Invalid data type for the array."));
                    return ERR_PARSE_ERROR;
                }
                tk = _get_token();
                if (tk.type != TK_BRACKET_OPEN) {
                    _report_expected("[");
                    return ERR_PARSE_ERROR;
                }
                int array_size2 = 0;
                bool unknown2 = false;
                const Error error = _parse_array_size(nullptr, p_constants, false, nullptr, &array_size2, &unknown2);
                if (error != OK) {
                    return error;
                }
                if (unknown2) {
                    array_size2 = constant.array_size;
                }
                tk = _get_token();

                if (precision2 != constant.precision || type2 != constant.type ||
                    struct_name2 != constant.struct_name || array_size2 != constant.array_size) {
                    auto type_text = [](DataPrecision pr, DataType t, const StringName &sn, int size) {
                        String s;
                        if (t == TYPE_STRUCT) {
                            s = String(sn);
                        } else {
                            if (pr != PRECISION_DEFAULT) {
                                s = get_precision_name(pr) + " ";
                            }
                            s += get_datatype_name(t);
                        }
                        return s + "[" + itos(size) + "]";
                    };
                    _set_error(vformat(
                        RTR("Cannot convert from '%s' to '%s'."),
                        type_text(precision2, type2, struct_name2, array_size2),
                        type_text(constant.precision, constant.type, constant.struct_name, constant.array_size)));
                    return ERR_PARSE_ERROR;
                }
                if (tk.type != TK_PARENTHESIS_OPEN) {
                    _report_expected("(");
                    return ERR_PARSE_ERROR;
                }
            }

            while (true) {
                Node *n = _parse_and_reduce_expression(nullptr, p_constants);
                if (!n) {
                    return ERR_PARSE_ERROR;
                }
                if (n->type == Node::NODE_TYPE_OPERATOR && static_cast<OperatorNode *>(n)->op == OP_CALL) {
                    _set_error(RTR("Expected constant expression."));
                    return ERR_PARSE_ERROR;
                }
                if (!_compare_datatypes(constant.type, String(constant.struct_name), 0, n->get_datatype(),
                                        n->get_datatype_name(), 0)) {
                    return ERR_PARSE_ERROR;
                }
                tk = _get_token();
                if (tk.type == TK_COMMA) {
                    decl.initializer.push_back(n);
                    continue;
                } else if (!full_def && tk.type == TK_CURLY_BRACKET_CLOSE) {
                    decl.initializer.push_back(n);
                    break;
                } else if (full_def && tk.type == TK_PARENTHESIS_CLOSE) {
                    decl.initializer.push_back(n);
                    break;
                }
                if (full_def) {
                    _report_expected_pair(")", ",");
                } else {
                    _report_expected_pair("}", ",");
                }
                return ERR_PARSE_ERROR;
            }
            if (unknown_size) {
                decl.size = decl.initializer.size();
                constant.array_size = decl.initializer.size();
            } else if (decl.initializer.size() != constant.array_size) {
                _set_error(vformat(RTR("Array size mismatch. Expected %d elements (found %d)."), constant.array_size,
                                   decl.initializer.size()));
                return ERR_PARSE_ERROR;
            }

            ConstantNode *expr = alloc_node<ConstantNode>();
            expr->datatype = constant.type;
            expr->struct_name = constant.struct_name;
            expr->array_size = constant.array_size;
            expr->array_declarations.push_back(decl);
            constant.initializer = expr;
        } else {
            Node *expr = _parse_and_reduce_expression(nullptr, p_constants);
            if (!expr) {
                return ERR_PARSE_ERROR;
            }
            if (expr->type == Node::NODE_TYPE_OPERATOR && static_cast<OperatorNode *>(expr)->op == OP_CALL) {
                OperatorNode *op = static_cast<OperatorNode *>(expr);
                for (int i = 1; i < op->arguments.size(); i++) {
                    if (!_check_node_constness(op->arguments[i])) {
                        _set_error(vformat(
                            RTR("Expected constant expression for argument %d of function call after '='."), i - 1));
                        return ERR_PARSE_ERROR;
                    }
                }
            }
            constant.initializer = expr;
            if (!_compare_datatypes(p_type, String(p_struct_name), 0, expr->get_datatype(), expr->get_datatype_name(),
                                    expr->get_array_size())) {
                return ERR_PARSE_ERROR;
            }
        }

        tk = _get_token();
        shader->constants.insert(name, constant);
        shader->vconstants.push_back(constant);

        if (tk.type == TK_COMMA) {
            tk = _get_token();
            if (tk.type != TK_IDENTIFIER) {
                _set_error(RTR("Expected an identifier after type."));
                return ERR_PARSE_ERROR;
            }
            name = tk.text;
            if (_is_name_in_use(p_constants, name)) {
                _report_redefinition(String(name));
                return ERR_PARSE_ERROR;
            }
            tk = _get_token();
            // A size written before the first name carries on to the later names, resolved
            // from the first initializer when its brackets were empty.
            head_size = sized_in_head ? constant.array_size : 0;
        } else if (tk.type == TK_SEMICOLON) {
            is_const_decl = false;
            break;
        } else {
            _report_expected_pair(",", ";");
            return ERR_PARSE_ERROR;
        }
    }
    return OK;
}

/* Statements */

namespace shader_language_internal {
// Deep enough for any hand-written shader, shallow enough for the smallest thread stacks.
constexpr int MAX_PARSE_DEPTH = 128;

struct DepthGuard {
    int &depth;
    explicit DepthGuard(int &p_depth) : depth(p_depth) { depth++; }
    ~DepthGuard() { depth--; }
};

bool block_is_inside_label(const ShaderLanguage::BlockNode *p_block) {
    for (const ShaderLanguage::BlockNode *b = p_block; b; b = b->parent_block) {
        if (b->block_type == ShaderLanguage::BlockNode::BLOCK_TYPE_CASE ||
            b->block_type == ShaderLanguage::BlockNode::BLOCK_TYPE_DEFAULT) {
            return true;
        }
    }
    return false;
}

ShaderLanguage::FunctionNode *block_owner(ShaderLanguage::BlockNode *p_block) {
    for (ShaderLanguage::BlockNode *b = p_block; b; b = b->parent_block) {
        if (b->parent_function) {
            return b->parent_function;
        }
    }
    return nullptr;
}
} // namespace shader_language_internal

Error ShaderLanguage::_parse_block(BlockNode *p_block, const FunctionInfo &p_function_info, bool p_just_one,
                                   bool p_can_break, bool p_can_continue) {
    DepthGuard guard(parse_depth);
    if (parse_depth > MAX_PARSE_DEPTH) {
        _set_error(vformat(RTR("Nesting is too deep (more than %d levels)."), MAX_PARSE_DEPTH));
        return ERR_PARSE_ERROR;
    }
    const bool is_label_block =
        p_block->block_type == BlockNode::BLOCK_TYPE_CASE || p_block->block_type == BlockNode::BLOCK_TYPE_DEFAULT;

    while (true) {
        TkPos pos = _get_tkpos();
        Token tk = _get_token();

        if (p_block->block_type == BlockNode::BLOCK_TYPE_SWITCH) {
            if (tk.type != TK_CF_CASE && tk.type != TK_CF_DEFAULT && tk.type != TK_CURLY_BRACKET_CLOSE) {
                _set_error(vformat(RTR("A switch may only contain '%s' and '%s' blocks."), "case", "default"));
                return ERR_PARSE_ERROR;
            }
        }

        const bool is_struct = shader->structs.has(tk.text);
        bool is_var_init = false;
        bool is_condition = false;

        if (tk.type == TK_CURLY_BRACKET_CLOSE) {
            if (p_just_one) {
                _report_expected("}");
                return ERR_PARSE_ERROR;
            }
            if (is_label_block) {
                // The switch's own closing brace: leave it to the switch.
                _set_tkpos(pos);
            }
            return OK;
        } else if (tk.type == TK_CONST || is_token_precision(tk.type) || is_token_nonvoid_datatype(tk.type) ||
                   is_struct) {
            const Error err = _parse_local_declaration(p_block, p_function_info, tk, is_struct);
            if (err != OK) {
                return err;
            }
            is_var_init = true;
        } else if (tk.type == TK_CURLY_BRACKET_OPEN) {
            BlockNode *block = alloc_node<BlockNode>();
            block->parent_block = p_block;
            if (_parse_block(block, p_function_info, false, p_can_break, p_can_continue) != OK) {
                return ERR_PARSE_ERROR;
            }
            p_block->statements.push_back(block);
        } else if (tk.type == TK_CF_IF) {
            tk = _get_token();
            if (tk.type != TK_PARENTHESIS_OPEN) {
                _report_expected_after("(", "if");
                return ERR_PARSE_ERROR;
            }
            ControlFlowNode *cf = alloc_node<ControlFlowNode>();
            cf->flow_op = FLOW_OP_IF;
            Node *n = _parse_and_reduce_expression(p_block, p_function_info);
            if (!n) {
                return ERR_PARSE_ERROR;
            }
            if (n->get_datatype() != TYPE_BOOL) {
                _set_error(RTR("Expected a boolean expression."));
                return ERR_PARSE_ERROR;
            }
            tk = _get_token();
            if (tk.type != TK_PARENTHESIS_CLOSE) {
                _report_expected(")");
                return ERR_PARSE_ERROR;
            }
            BlockNode *block = alloc_node<BlockNode>();
            block->parent_block = p_block;
            cf->expressions.push_back(n);
            cf->blocks.push_back(block);
            p_block->statements.push_back(cf);

            Error err = _parse_block(block, p_function_info, true, p_can_break, p_can_continue);
            if (err) {
                return err;
            }
            pos = _get_tkpos();
            tk = _get_token();
            if (tk.type == TK_CF_ELSE) {
                block = alloc_node<BlockNode>();
                block->parent_block = p_block;
                cf->blocks.push_back(block);
                err = _parse_block(block, p_function_info, true, p_can_break, p_can_continue);
                if (err) {
                    return err;
                }
            } else {
                _set_tkpos(pos);
            }
        } else if (tk.type == TK_CF_SWITCH) {
            tk = _get_token();
            if (tk.type != TK_PARENTHESIS_OPEN) {
                _report_expected_after("(", "switch");
                return ERR_PARSE_ERROR;
            }
            ControlFlowNode *cf = alloc_node<ControlFlowNode>();
            cf->flow_op = FLOW_OP_SWITCH;
            Node *n = _parse_and_reduce_expression(p_block, p_function_info);
            if (!n) {
                return ERR_PARSE_ERROR;
            }
            const DataType switch_type = n->get_datatype();
            if (switch_type != TYPE_INT && switch_type != TYPE_UINT) {
                _set_error(RTR("Expected an integer or unsigned integer expression."));
                return ERR_PARSE_ERROR;
            }
            tk = _get_token();
            if (tk.type != TK_PARENTHESIS_CLOSE) {
                _report_expected(")");
                return ERR_PARSE_ERROR;
            }
            tk = _get_token();
            if (tk.type != TK_CURLY_BRACKET_OPEN) {
                _report_expected_after("{", "switch");
                return ERR_PARSE_ERROR;
            }
            BlockNode *switch_block = alloc_node<BlockNode>();
            switch_block->block_type = BlockNode::BLOCK_TYPE_SWITCH;
            switch_block->parent_block = p_block;
            switch_block->expected_type = switch_type;
            cf->expressions.push_back(n);
            cf->blocks.push_back(switch_block);
            p_block->statements.push_back(cf);

            pos = _get_tkpos();
            tk = _get_token();
            if (tk.type != TK_CF_CASE && tk.type != TK_CF_DEFAULT) {
                _report_expected_pair("case", "default");
                return ERR_PARSE_ERROR;
            }
            bool default_found = tk.type == TK_CF_DEFAULT;
            _set_tkpos(pos);
            if (_parse_block(switch_block, p_function_info, true, true, false) != OK) {
                return ERR_PARSE_ERROR;
            }
            // Each label's block stops at the next label, at its own break or return, or before the
            // switch's closing brace; the switch ends exactly at that brace.
            while (true) {
                pos = _get_tkpos();
                tk = _get_token();
                if (tk.type == TK_CURLY_BRACKET_CLOSE) {
                    break;
                }
                if (tk.type == TK_CF_DEFAULT) {
                    if (default_found) {
                        _set_error(RTR("Default case must be defined only once."));
                        return ERR_PARSE_ERROR;
                    }
                    default_found = true;
                } else if (tk.type != TK_CF_CASE) {
                    _set_error(vformat(RTR("A switch may only contain '%s' and '%s' blocks."), "case", "default"));
                    return ERR_PARSE_ERROR;
                }
                _set_tkpos(pos);
                if (_parse_block(switch_block, p_function_info, true, true, false) != OK) {
                    return ERR_PARSE_ERROR;
                }
            }
        } else if (tk.type == TK_CF_CASE) {
            if (p_block->block_type == BlockNode::BLOCK_TYPE_CASE) {
                _set_tkpos(pos);
                return OK;
            } else if (p_block->block_type != BlockNode::BLOCK_TYPE_SWITCH) {
                _set_error(vformat(RTR("'%s' must be placed within a '%s' block."), "case", "switch"));
                return ERR_PARSE_ERROR;
            }

            tk = _get_token();
            bool negative = false;
            if (tk.type == TK_OP_SUB) {
                negative = true;
                tk = _get_token();
            }

            const bool is_uint_switch = p_block->expected_type == TYPE_UINT;
            const String expected_msg =
                is_uint_switch ? RTR("Expected an unsigned integer constant.") : RTR("Expected an integer constant.");
            Node *label = nullptr;
            int32_t label_bits = 0;
            bool print_signed = !is_uint_switch;

            if (tk.type == TK_INT_CONSTANT || tk.type == TK_UINT_CONSTANT) {
                // A '-' before an unsigned label would be silently dropped; refuse it instead.
                if ((is_uint_switch && (tk.type != TK_UINT_CONSTANT || negative)) ||
                    (!is_uint_switch && tk.type != TK_INT_CONSTANT)) {
                    _set_error(expected_msg);
                    return ERR_PARSE_ERROR;
                }
                ConstantNode *cn = alloc_node<ConstantNode>();
                Scalar v;
                if (is_uint_switch) {
                    v.uint = constant_low_bits(tk.constant);
                    cn->datatype = TYPE_UINT;
                } else {
                    uint32_t bits = constant_low_bits(tk.constant);
                    if (negative) {
                        bits = 0u - bits;
                    }
                    v.sint = int32_t(bits);
                    cn->datatype = TYPE_INT;
                }
                label_bits = v.sint;
                cn->values.push_back(v);
                label = cn;
            } else if (tk.type == TK_IDENTIFIER) {
                DataType dt = TYPE_VOID;
                bool is_const = false;
                if (!_find_identifier(p_block, false, p_function_info, tk.text, &dt, nullptr, &is_const)) {
                    _set_error(vformat(RTR("Undefined identifier '%s' in a case label."), String(tk.text)));
                    return ERR_PARSE_ERROR;
                }
                Vector<Scalar> values;
                _find_identifier(p_block, false, p_function_info, tk.text, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 &values);
                // A named label needs a known value, and a '-' before it would be ignored.
                if (!is_const || dt != p_block->expected_type || negative || values.is_empty()) {
                    _set_error(expected_msg);
                    return ERR_PARSE_ERROR;
                }
                VariableNode *vn = alloc_node<VariableNode>();
                vn->name = tk.text;
                label_bits = values[0].sint;
                print_signed = dt == TYPE_INT;
                label = vn;
            } else {
                _set_error(expected_msg);
                return ERR_PARSE_ERROR;
            }

            if (p_block->constants.has(label_bits)) {
                _set_error(vformat(RTR("Duplicated case label: %d."),
                                   print_signed ? int64_t(label_bits) : int64_t(uint32_t(label_bits))));
                return ERR_PARSE_ERROR;
            }
            p_block->constants.insert(label_bits);

            tk = _get_token();
            if (tk.type != TK_COLON) {
                _report_expected(":");
                return ERR_PARSE_ERROR;
            }
            ControlFlowNode *cf = alloc_node<ControlFlowNode>();
            cf->flow_op = FLOW_OP_CASE;
            BlockNode *case_block = alloc_node<BlockNode>();
            case_block->block_type = BlockNode::BLOCK_TYPE_CASE;
            case_block->parent_block = p_block;
            cf->expressions.push_back(label);
            cf->blocks.push_back(case_block);
            p_block->statements.push_back(cf);
            return _parse_block(case_block, p_function_info, false, true, false);
        } else if (tk.type == TK_CF_DEFAULT) {
            if (p_block->block_type == BlockNode::BLOCK_TYPE_CASE) {
                _set_tkpos(pos);
                return OK;
            } else if (p_block->block_type != BlockNode::BLOCK_TYPE_SWITCH) {
                _set_error(vformat(RTR("'%s' must be placed within a '%s' block."), "default", "switch"));
                return ERR_PARSE_ERROR;
            }
            tk = _get_token();
            if (tk.type != TK_COLON) {
                _report_expected(":");
                return ERR_PARSE_ERROR;
            }
            ControlFlowNode *cf = alloc_node<ControlFlowNode>();
            cf->flow_op = FLOW_OP_DEFAULT;
            BlockNode *default_block = alloc_node<BlockNode>();
            default_block->block_type = BlockNode::BLOCK_TYPE_DEFAULT;
            default_block->parent_block = p_block;
            cf->blocks.push_back(default_block);
            p_block->statements.push_back(cf);
            return _parse_block(default_block, p_function_info, false, true, false);
        } else if (tk.type == TK_CF_DO || tk.type == TK_CF_WHILE) {
            const bool is_do = tk.type == TK_CF_DO;
            ControlFlowNode *cf = alloc_node<ControlFlowNode>();
            cf->flow_op = is_do ? FLOW_OP_DO : FLOW_OP_WHILE;
            BlockNode *block = alloc_node<BlockNode>();
            block->parent_block = p_block;

            if (is_do) {
                const Error err = _parse_block(block, p_function_info, true, true, true);
                if (err) {
                    return err;
                }
                tk = _get_token();
                if (tk.type != TK_CF_WHILE) {
                    _report_expected_after("while", "do");
                    return ERR_PARSE_ERROR;
                }
            }
            tk = _get_token();
            if (tk.type != TK_PARENTHESIS_OPEN) {
                _report_expected_after("(", "while");
                return ERR_PARSE_ERROR;
            }
            Node *n = _parse_and_reduce_expression(p_block, p_function_info);
            if (!n) {
                return ERR_PARSE_ERROR;
            }
            // Loop conditions must be boolean, as for 'if'.
            if (n->get_datatype() != TYPE_BOOL) {
                _set_error(RTR("Expected a boolean expression."));
                return ERR_PARSE_ERROR;
            }
            tk = _get_token();
            if (tk.type != TK_PARENTHESIS_CLOSE) {
                _report_expected(")");
                return ERR_PARSE_ERROR;
            }
            cf->expressions.push_back(n);
            cf->blocks.push_back(block);
            p_block->statements.push_back(cf);
            if (is_do) {
                tk = _get_token();
                if (tk.type != TK_SEMICOLON) {
                    _report_expected(";");
                    return ERR_PARSE_ERROR;
                }
            } else {
                const Error err = _parse_block(block, p_function_info, true, true, true);
                if (err) {
                    return err;
                }
            }
        } else if (tk.type == TK_CF_FOR) {
            tk = _get_token();
            if (tk.type != TK_PARENTHESIS_OPEN) {
                _report_expected_after("(", "for");
                return ERR_PARSE_ERROR;
            }
            ControlFlowNode *cf = alloc_node<ControlFlowNode>();
            cf->flow_op = FLOW_OP_FOR;

            BlockNode *init_block = alloc_node<BlockNode>();
            init_block->block_type = BlockNode::BLOCK_TYPE_FOR_INIT;
            init_block->parent_block = p_block;
            init_block->single_statement = true;
            cf->blocks.push_back(init_block);
            Error err = _parse_block(init_block, p_function_info, true, false, false);
            if (err != OK) {
                return err;
            }

            BlockNode *condition_block = alloc_node<BlockNode>();
            condition_block->block_type = BlockNode::BLOCK_TYPE_FOR_CONDITION;
            condition_block->parent_block = init_block;
            condition_block->single_statement = true;
            condition_block->use_comma_between_statements = true;
            cf->blocks.push_back(condition_block);
            err = _parse_block(condition_block, p_function_info, true, false, false);
            if (err != OK) {
                return err;
            }

            BlockNode *expression_block = alloc_node<BlockNode>();
            expression_block->block_type = BlockNode::BLOCK_TYPE_FOR_EXPRESSION;
            expression_block->parent_block = init_block;
            expression_block->single_statement = true;
            expression_block->use_comma_between_statements = true;
            cf->blocks.push_back(expression_block);
            err = _parse_block(expression_block, p_function_info, true, false, false);
            if (err != OK) {
                return err;
            }

            BlockNode *block = alloc_node<BlockNode>();
            block->parent_block = init_block;
            cf->blocks.push_back(block);
            p_block->statements.push_back(cf);
            err = _parse_block(block, p_function_info, true, true, true);
            if (err != OK) {
                return err;
            }
        } else if (tk.type == TK_CF_RETURN) {
            FunctionNode *function = block_owner(p_block);
            if (!function) {
                _set_error("Parser bug.");
                return ERR_BUG;
            }
            if (p_function_info.main_function) {
                _set_error(vformat(RTR("Using '%s' in the '%s' processor function is incorrect."), "return",
                                   String(function->name)));
                return ERR_PARSE_ERROR;
            }
            String return_struct_name = String(function->return_struct_name);
            String array_size_string;
            if (function->return_array_size > 0) {
                array_size_string = "[" + itos(function->return_array_size) + "]";
            }
            const String expected_text =
                (return_struct_name.is_empty() ? get_datatype_name(function->return_type) : return_struct_name) +
                array_size_string;

            ControlFlowNode *flow = alloc_node<ControlFlowNode>();
            flow->flow_op = FLOW_OP_RETURN;

            pos = _get_tkpos();
            tk = _get_token();
            if (tk.type == TK_SEMICOLON) {
                if (function->return_type != TYPE_VOID) {
                    _set_error(vformat(RTR("Expected '%s' with an expression of type '%s'."), "return", expected_text));
                    return ERR_PARSE_ERROR;
                }
            } else {
                if (function->return_type == TYPE_VOID) {
                    _set_error(vformat(RTR("'%s' function cannot return a value."), "void"));
                    return ERR_PARSE_ERROR;
                }
                _set_tkpos(pos);
                Node *expr = _parse_and_reduce_expression(p_block, p_function_info);
                if (!expr) {
                    return ERR_PARSE_ERROR;
                }
                if (function->return_type != expr->get_datatype() ||
                    function->return_array_size != expr->get_array_size() ||
                    return_struct_name != expr->get_datatype_name()) {
                    _set_error(vformat(RTR("Expected return with an expression of type '%s'."), expected_text));
                    return ERR_PARSE_ERROR;
                }
                tk = _get_token();
                if (tk.type != TK_SEMICOLON) {
                    _report_expected_after(";", "return");
                    return ERR_PARSE_ERROR;
                }
                flow->expressions.push_back(expr);
            }
            p_block->statements.push_back(flow);
            if (is_label_block) {
                return OK;
            }
        } else if (tk.type == TK_CF_DISCARD) {
            if (!is_discard_supported) {
                _set_error(vformat(RTR("Use of '%s' is not supported for the '%s' shader type."), "discard",
                                   String(shader_type_identifier)));
                return ERR_PARSE_ERROR;
            }
            FunctionNode *function = block_owner(p_block);
            if (!function) {
                _set_error("Parser bug.");
                return ERR_BUG;
            }
            if (!function->can_discard) {
                _set_error(vformat(RTR("'%s' cannot be used within the '%s' processor function."), "discard",
                                   String(function->name)));
                return ERR_PARSE_ERROR;
            }
            ControlFlowNode *flow = alloc_node<ControlFlowNode>();
            flow->flow_op = FLOW_OP_DISCARD;
            pos = _get_tkpos();
            tk = _get_token();
            _call_info(function->name)
                .uses_restricted_items.push_back(Pair<StringName, CallInfo::Item>(
                    "discard", CallInfo::Item(CallInfo::Item::ITEM_TYPE_BUILTIN, pos)));
            if (tk.type != TK_SEMICOLON) {
                _report_expected_after(";", "discard");
                return ERR_PARSE_ERROR;
            }
            p_block->statements.push_back(flow);
        } else if (tk.type == TK_CF_BREAK) {
            if (!p_can_break) {
                _set_error(vformat(RTR("'%s' is not allowed outside of a loop or '%s' statement."), "break", "switch"));
                return ERR_PARSE_ERROR;
            }
            ControlFlowNode *flow = alloc_node<ControlFlowNode>();
            flow->flow_op = FLOW_OP_BREAK;
            tk = _get_token();
            if (tk.type != TK_SEMICOLON) {
                _report_expected_after(";", "break");
                return ERR_PARSE_ERROR;
            }
            p_block->statements.push_back(flow);
            // Only the label's own block ends here; nested blocks run to their closing brace.
            if (is_label_block) {
                return OK;
            }
        } else if (tk.type == TK_CF_CONTINUE) {
            if (!p_can_continue) {
                _set_error(vformat(RTR("'%s' is not allowed outside of a loop."), "continue"));
                return ERR_PARSE_ERROR;
            }
            ControlFlowNode *flow = alloc_node<ControlFlowNode>();
            flow->flow_op = FLOW_OP_CONTINUE;
            tk = _get_token();
            if (tk.type != TK_SEMICOLON) {
                _report_expected_after(";", "continue");
                return ERR_PARSE_ERROR;
            }
            p_block->statements.push_back(flow);
        } else {
            // Expression statement.
            _set_tkpos(pos);
            Node *expr = _parse_and_reduce_expression(p_block, p_function_info);
            if (!expr) {
                return ERR_PARSE_ERROR;
            }
            is_condition = expr->get_datatype() == TYPE_BOOL;
            if (expr->type == Node::NODE_TYPE_OPERATOR && static_cast<OperatorNode *>(expr)->op == OP_EMPTY) {
                is_var_init = true;
                is_condition = true;
            }
            p_block->statements.push_back(expr);
            tk = _get_token();

            if (p_block->block_type == BlockNode::BLOCK_TYPE_FOR_CONDITION) {
                if (tk.type == TK_COMMA) {
                    if (!is_condition) {
                        _set_error(RTR("The middle expression is expected to have a boolean data type."));
                        return ERR_PARSE_ERROR;
                    }
                    pos = _get_tkpos();
                    tk = _get_token();
                    if (tk.type == TK_SEMICOLON) {
                        _set_error(vformat(RTR("Expected expression, found: '%s'."), get_token_text(tk)));
                        return ERR_PARSE_ERROR;
                    }
                    _set_tkpos(pos);
                    continue;
                }
                if (tk.type != TK_SEMICOLON) {
                    _report_expected_pair(",", ";");
                    return ERR_PARSE_ERROR;
                }
            } else if (p_block->block_type == BlockNode::BLOCK_TYPE_FOR_EXPRESSION) {
                if (tk.type == TK_COMMA) {
                    pos = _get_tkpos();
                    tk = _get_token();
                    if (tk.type == TK_PARENTHESIS_CLOSE) {
                        _set_error(vformat(RTR("Expected expression, found: '%s'."), get_token_text(tk)));
                        return ERR_PARSE_ERROR;
                    }
                    _set_tkpos(pos);
                    continue;
                }
                if (tk.type != TK_PARENTHESIS_CLOSE) {
                    _report_expected_pair(",", ")");
                    return ERR_PARSE_ERROR;
                }
            } else if (tk.type != TK_SEMICOLON) {
                _report_expected(";");
                return ERR_PARSE_ERROR;
            }
        }

        if (p_block->block_type == BlockNode::BLOCK_TYPE_FOR_INIT && !is_var_init) {
            _set_error(RTR("The left expression is expected to be a variable declaration."));
            return ERR_PARSE_ERROR;
        }
        if (p_block->block_type == BlockNode::BLOCK_TYPE_FOR_CONDITION && !is_condition) {
            _set_error(RTR("The middle expression is expected to have a boolean data type."));
            return ERR_PARSE_ERROR;
        }

        if (p_just_one) {
            break;
        }
    }
    return OK;
}

Error ShaderLanguage::_parse_local_declaration(BlockNode *p_block, const FunctionInfo &p_function_info, Token p_tk,
                                               bool p_is_struct) {
    Token tk = p_tk;
    bool is_struct = p_is_struct;
    StringName struct_name = is_struct ? tk.text : StringName();
    bool is_const = false;
    DataPrecision precision = PRECISION_DEFAULT;

    if (tk.type == TK_CONST) {
        is_const = true;
        tk = _get_token();
        if (!is_struct) {
            is_struct = shader->structs.has(tk.text);
            struct_name = is_struct ? tk.text : StringName();
        }
    }
    if (is_token_precision(tk.type)) {
        precision = get_token_precision(tk.type);
        tk = _get_token();
        if (!is_struct) {
            is_struct = shader->structs.has(tk.text);
            struct_name = is_struct ? tk.text : StringName();
        }
        if (!is_struct && !is_token_nonvoid_datatype(tk.type)) {
            _set_error(RTR("Expected variable type after precision modifier."));
            return ERR_PARSE_ERROR;
        }
    }

    DataType type;
    if (is_struct) {
        type = TYPE_STRUCT;
    } else if (is_token_datatype(tk.type) && !is_sampler_type(get_token_datatype(tk.type))) {
        type = get_token_datatype(tk.type);
    } else {
        _set_error(RTR("Invalid variable type (samplers are not allowed)."));
        return ERR_PARSE_ERROR;
    }
    if (precision != PRECISION_DEFAULT && _validate_precision(type, precision) != OK) {
        return ERR_PARSE_ERROR;
    }

    VariableDeclarationNode *vdnode = alloc_node<VariableDeclarationNode>();
    vdnode->precision = precision;
    vdnode->datatype = type;
    if (is_struct) {
        vdnode->struct_name = struct_name;
    }
    vdnode->is_const = is_const;

    int array_size = 0;
    bool fixed_array_size = false;
    bool first = true;

    while (true) {
        bool unknown_size = false;
        VariableDeclarationNode::Declaration decl;

        tk = _get_token();
        if (first) {
            first = false;
            if (tk.type != TK_IDENTIFIER && tk.type != TK_BRACKET_OPEN) {
                _set_error(RTR("Expected an identifier or '[' after type."));
                return ERR_PARSE_ERROR;
            }
            if (tk.type == TK_BRACKET_OPEN) {
                const Error error = _parse_array_size(p_block, p_function_info, false, &decl.size_expression,
                                                      &array_size, &unknown_size);
                if (error != OK) {
                    return error;
                }
                decl.size = array_size;
                fixed_array_size = true;
                tk = _get_token();
            }
        }
        if (tk.type != TK_IDENTIFIER) {
            _set_error(RTR("Expected an identifier."));
            return ERR_PARSE_ERROR;
        }

        const StringName name = tk.text;
        IdentifierType itype;
        if (_find_identifier(p_block, true, p_function_info, name, nullptr, &itype) && itype != IDENTIFIER_FUNCTION) {
            _report_redefinition(String(name));
            return ERR_PARSE_ERROR;
        }

        decl.name = name;
        if (fixed_array_size) {
            decl.size = array_size;
        }
        is_const_decl = is_const;

        BlockNode::Variable var;
        var.type = type;
        var.precision = precision;
        var.line = tk_line;
        var.array_size = array_size;
        var.is_const = is_const;
        var.struct_name = struct_name;

        tk = _get_token();
        if (tk.type == TK_BRACKET_OPEN) {
            const Error error = _parse_array_size(p_block, p_function_info, false, &decl.size_expression,
                                                  &var.array_size, &unknown_size);
            if (error != OK) {
                return error;
            }
            decl.size = var.array_size;
            array_size = var.array_size;
            tk = _get_token();
        }

        if (var.array_size > 0 || unknown_size) {
            if (tk.type != TK_OP_ASSIGN) {
                if (unknown_size) {
                    _set_error(RTR("Expected array initialization."));
                    return ERR_PARSE_ERROR;
                }
                if (is_const) {
                    _set_error(RTR("Expected initialization of constant."));
                    return ERR_PARSE_ERROR;
                }
            } else {
                TkPos prev_pos = _get_tkpos();
                tk = _get_token();
                if (tk.type == TK_IDENTIFIER) {
                    _set_tkpos(prev_pos);
                    Node *n = _parse_and_reduce_expression(p_block, p_function_info);
                    if (!n) {
                        _set_error(RTR("Expected array initializer."));
                        return ERR_PARSE_ERROR;
                    }
                    if (unknown_size) {
                        decl.size = n->get_array_size();
                        var.array_size = n->get_array_size();
                    }
                    if (!_compare_datatypes(var.type, String(var.struct_name), var.array_size, n->get_datatype(),
                                            n->get_datatype_name(), n->get_array_size())) {
                        return ERR_PARSE_ERROR;
                    }
                    decl.single_expression = true;
                    decl.initializer.push_back(n);
                    tk = _get_token();
                } else {
                    bool curly = tk.type == TK_CURLY_BRACKET_OPEN;
                    if (!curly) {
                        if (unknown_size) {
                            _report_expected("{");
                            return ERR_PARSE_ERROR;
                        }
                        DataPrecision precision2 = PRECISION_DEFAULT;
                        if (is_token_precision(tk.type)) {
                            precision2 = get_token_precision(tk.type);
                            tk = _get_token();
                            if (!is_token_nonvoid_datatype(tk.type)) {
                                _set_error(RTR("Expected data type after precision modifier."));
                                return ERR_PARSE_ERROR;
                            }
                        }
                        DataType type2;
                        StringName struct_name2;
                        if (shader->structs.has(tk.text)) {
                            type2 = TYPE_STRUCT;
                            struct_name2 = tk.text;
                        } else if (is_token_datatype(tk.type) && !is_sampler_type(get_token_datatype(tk.type))) {
                            type2 = get_token_datatype(tk.type);
                        } else {
                            _set_error(RTR("Invalid data type for the array."));
                            return ERR_PARSE_ERROR;
                        }
                        if (precision2 != PRECISION_DEFAULT && _validate_precision(type2, precision2) != OK) {
                            return ERR_PARSE_ERROR;
                        }
                        tk = _get_token();
                        if (tk.type != TK_BRACKET_OPEN) {
                            _report_expected("[");
                            return ERR_PARSE_ERROR;
                        }
                        int array_size2 = 0;
                        bool unknown2 = false;
                        const Error error =
                            _parse_array_size(p_block, p_function_info, false, nullptr, &array_size2, &unknown2);
                        if (error != OK) {
                            return error;
                        }
                        if (unknown2) {
                            array_size2 = var.array_size;
                        }
                        tk = _get_token();
                        if (precision != precision2 || type != type2 || struct_name != struct_name2 ||
                            var.array_size != array_size2) {
                            auto type_text = [](DataPrecision pr, DataType t, const StringName &sn, int size) {
                                String s;
                                if (pr != PRECISION_DEFAULT) {
                                    s = get_precision_name(pr) + " ";
                                }
                                s += t == TYPE_STRUCT ? String(sn) : get_datatype_name(t);
                                return s + "[" + itos(size) + "]";
                            };
                            _set_error(vformat(RTR("Cannot convert from '%s' to '%s'."),
                                               type_text(precision2, type2, struct_name2, array_size2),
                                               type_text(precision, type, struct_name, var.array_size)));
                            return ERR_PARSE_ERROR;
                        }
                        if (tk.type != TK_PARENTHESIS_OPEN) {
                            _report_expected("(");
                            return ERR_PARSE_ERROR;
                        }
                    }

                    while (true) {
                        Node *n = _parse_and_reduce_expression(p_block, p_function_info);
                        if (!n) {
                            return ERR_PARSE_ERROR;
                        }
                        if (is_const && n->type == Node::NODE_TYPE_OPERATOR &&
                            static_cast<OperatorNode *>(n)->op == OP_CALL) {
                            _set_error(RTR("Expected a constant expression."));
                            return ERR_PARSE_ERROR;
                        }
                        if (!_compare_datatypes(var.type, String(struct_name), 0, n->get_datatype(),
                                                n->get_datatype_name(), 0)) {
                            return ERR_PARSE_ERROR;
                        }
                        tk = _get_token();
                        if (tk.type == TK_COMMA) {
                            decl.initializer.push_back(n);
                            continue;
                        } else if ((curly && tk.type == TK_CURLY_BRACKET_CLOSE) ||
                                   (!curly && tk.type == TK_PARENTHESIS_CLOSE)) {
                            decl.initializer.push_back(n);
                            break;
                        }
                        if (curly) {
                            _report_expected_pair("}", ",");
                        } else {
                            _report_expected_pair(")", ",");
                        }
                        return ERR_PARSE_ERROR;
                    }
                    if (unknown_size) {
                        decl.size = decl.initializer.size();
                        var.array_size = decl.initializer.size();
                    } else if (decl.initializer.size() != var.array_size) {
                        _set_error(vformat(RTR("Array size mismatch. Expected %d elements (found %d)."), var.array_size,
                                           decl.initializer.size()));
                        return ERR_PARSE_ERROR;
                    }
                    tk = _get_token();
                }
            }
            array_size = var.array_size;
        } else if (tk.type == TK_OP_ASSIGN) {
            p_block->use_op_eval = is_const;
            Node *n = _parse_and_reduce_expression(p_block, p_function_info);
            if (!n) {
                return ERR_PARSE_ERROR;
            }
            if (is_const) {
                if (n->type == Node::NODE_TYPE_OPERATOR && static_cast<OperatorNode *>(n)->op == OP_CALL) {
                    OperatorNode *op = static_cast<OperatorNode *>(n);
                    for (int i = 1; i < op->arguments.size(); i++) {
                        if (!_check_node_constness(op->arguments[i])) {
                            _set_error(
                                vformat(RTR("Expected constant expression for argument %d of function call after '='."),
                                        i - 1));
                            return ERR_PARSE_ERROR;
                        }
                    }
                }
                var.values = n->get_values();
            }
            if (!_compare_datatypes(var.type, String(var.struct_name), var.array_size, n->get_datatype(),
                                    n->get_datatype_name(), n->get_array_size())) {
                return ERR_PARSE_ERROR;
            }
            decl.initializer.push_back(n);
            tk = _get_token();
        } else if (is_const) {
            _set_error(RTR("Expected initialization of constant."));
            return ERR_PARSE_ERROR;
        }

        vdnode->declarations.push_back(decl);
        p_block->variables.insert(name, var);
        is_const_decl = false;
        if (!fixed_array_size) {
            array_size = 0;
        }

        if (tk.type == TK_SEMICOLON) {
            break;
        } else if (tk.type != TK_COMMA) {
            _report_expected_pair(",", ";");
            return ERR_PARSE_ERROR;
        }
    }

    p_block->statements.push_back(vdnode);
    return OK;
}

bool ShaderLanguage::_parse_numeric_constant_expression(const FunctionInfo &p_function_info, float &r_value) {
    Node *expr = _parse_and_reduce_expression(nullptr, p_function_info);
    if (!expr) {
        return false;
    }
    Vector<Scalar> values;
    if (expr->type == Node::NODE_TYPE_VARIABLE) {
        const StringName name = static_cast<VariableNode *>(expr)->name;
        if (!is_shader_inc && p_function_info.built_ins.has(name)) {
            values = p_function_info.built_ins[name].values;
        } else if (shader->constants.has(name) && shader->constants[name].initializer) {
            values = shader->constants[name].initializer->get_values();
        }
    } else {
        values = expr->get_values();
    }
    if (values.is_empty()) {
        return false;
    }
    switch (expr->get_datatype()) {
        case TYPE_INT:
            r_value = float(values[0].sint);
            return true;
        case TYPE_UINT:
            r_value = float(values[0].uint);
            return true;
        case TYPE_FLOAT:
            r_value = values[0].real;
            return true;
        default:
            return false;
    }
}

/* Expressions */

Error ShaderLanguage::_validate_precision(DataType p_type, DataPrecision p_precision) {
    (void)p_precision;
    if (p_type == TYPE_STRUCT) {
        _set_error(RTR("The precision modifier cannot be used on structs."));
        return FAILED;
    }
    if (p_type >= TYPE_BOOL && p_type <= TYPE_BVEC4) {
        _set_error(RTR("The precision modifier cannot be used on boolean types."));
        return FAILED;
    }
    return OK;
}

ShaderLanguage::Node *ShaderLanguage::_parse_and_reduce_expression(BlockNode *p_block,
                                                                   const FunctionInfo &p_function_info,
                                                                   const ExpressionInfo *p_info) {
    Node *expr = _parse_expression(p_block, p_function_info, p_info);
    if (!expr) {
        return nullptr;
    }
    return _reduce_expression(p_block, expr);
}

ShaderLanguage::Node *ShaderLanguage::_parse_expression(BlockNode *p_block, const FunctionInfo &p_function_info,
                                                        const ExpressionInfo *p_previous_expression_info) {
    DepthGuard guard(parse_depth);
    if (parse_depth > MAX_PARSE_DEPTH) {
        _set_error(vformat(RTR("Nesting is too deep (more than %d levels)."), MAX_PARSE_DEPTH));
        return nullptr;
    }
    return _parse_expression_inner(p_block, p_function_info, p_previous_expression_info);
}

namespace shader_language_internal {
int operator_priority(ShaderLanguage::Operator p_op) {
    switch (p_op) {
        case ShaderLanguage::OP_EQUAL:
        case ShaderLanguage::OP_NOT_EQUAL:
            return 8;
        case ShaderLanguage::OP_LESS:
        case ShaderLanguage::OP_LESS_EQUAL:
        case ShaderLanguage::OP_GREATER:
        case ShaderLanguage::OP_GREATER_EQUAL:
            return 7;
        case ShaderLanguage::OP_AND:
            return 12;
        case ShaderLanguage::OP_OR:
            return 14;
        case ShaderLanguage::OP_NOT:
        case ShaderLanguage::OP_NEGATE:
        case ShaderLanguage::OP_BIT_INVERT:
        case ShaderLanguage::OP_INCREMENT:
        case ShaderLanguage::OP_DECREMENT:
            return 3;
        case ShaderLanguage::OP_ADD:
        case ShaderLanguage::OP_SUB:
            return 5;
        case ShaderLanguage::OP_MUL:
        case ShaderLanguage::OP_DIV:
        case ShaderLanguage::OP_MOD:
            return 4;
        case ShaderLanguage::OP_SHIFT_LEFT:
        case ShaderLanguage::OP_SHIFT_RIGHT:
            return 6;
        case ShaderLanguage::OP_ASSIGN:
        case ShaderLanguage::OP_ASSIGN_ADD:
        case ShaderLanguage::OP_ASSIGN_SUB:
        case ShaderLanguage::OP_ASSIGN_MUL:
        case ShaderLanguage::OP_ASSIGN_DIV:
        case ShaderLanguage::OP_ASSIGN_MOD:
        case ShaderLanguage::OP_ASSIGN_SHIFT_LEFT:
        case ShaderLanguage::OP_ASSIGN_SHIFT_RIGHT:
        case ShaderLanguage::OP_ASSIGN_BIT_AND:
        case ShaderLanguage::OP_ASSIGN_BIT_OR:
        case ShaderLanguage::OP_ASSIGN_BIT_XOR:
            return 16;
        case ShaderLanguage::OP_BIT_AND:
            return 9;
        case ShaderLanguage::OP_BIT_OR:
            return 11;
        case ShaderLanguage::OP_BIT_XOR:
            return 10;
        case ShaderLanguage::OP_SELECT_IF:
        case ShaderLanguage::OP_SELECT_ELSE:
            return 15;
        default:
            return -1;
    }
}

bool operator_is_unary(ShaderLanguage::Operator p_op) {
    return operator_priority(p_op) == 3;
}

bool token_to_binary_operator(ShaderLanguage::TokenType p_tk, ShaderLanguage::Operator &r_op) {
    typedef ShaderLanguage SL;
    switch (p_tk) {
        case SL::TK_OP_EQUAL:
            r_op = SL::OP_EQUAL;
            return true;
        case SL::TK_OP_NOT_EQUAL:
            r_op = SL::OP_NOT_EQUAL;
            return true;
        case SL::TK_OP_LESS:
            r_op = SL::OP_LESS;
            return true;
        case SL::TK_OP_LESS_EQUAL:
            r_op = SL::OP_LESS_EQUAL;
            return true;
        case SL::TK_OP_GREATER:
            r_op = SL::OP_GREATER;
            return true;
        case SL::TK_OP_GREATER_EQUAL:
            r_op = SL::OP_GREATER_EQUAL;
            return true;
        case SL::TK_OP_AND:
            r_op = SL::OP_AND;
            return true;
        case SL::TK_OP_OR:
            r_op = SL::OP_OR;
            return true;
        case SL::TK_OP_ADD:
            r_op = SL::OP_ADD;
            return true;
        case SL::TK_OP_SUB:
            r_op = SL::OP_SUB;
            return true;
        case SL::TK_OP_MUL:
            r_op = SL::OP_MUL;
            return true;
        case SL::TK_OP_DIV:
            r_op = SL::OP_DIV;
            return true;
        case SL::TK_OP_MOD:
            r_op = SL::OP_MOD;
            return true;
        case SL::TK_OP_SHIFT_LEFT:
            r_op = SL::OP_SHIFT_LEFT;
            return true;
        case SL::TK_OP_SHIFT_RIGHT:
            r_op = SL::OP_SHIFT_RIGHT;
            return true;
        case SL::TK_OP_ASSIGN:
            r_op = SL::OP_ASSIGN;
            return true;
        case SL::TK_OP_ASSIGN_ADD:
            r_op = SL::OP_ASSIGN_ADD;
            return true;
        case SL::TK_OP_ASSIGN_SUB:
            r_op = SL::OP_ASSIGN_SUB;
            return true;
        case SL::TK_OP_ASSIGN_MUL:
            r_op = SL::OP_ASSIGN_MUL;
            return true;
        case SL::TK_OP_ASSIGN_DIV:
            r_op = SL::OP_ASSIGN_DIV;
            return true;
        case SL::TK_OP_ASSIGN_MOD:
            r_op = SL::OP_ASSIGN_MOD;
            return true;
        case SL::TK_OP_ASSIGN_SHIFT_LEFT:
            r_op = SL::OP_ASSIGN_SHIFT_LEFT;
            return true;
        case SL::TK_OP_ASSIGN_SHIFT_RIGHT:
            r_op = SL::OP_ASSIGN_SHIFT_RIGHT;
            return true;
        case SL::TK_OP_ASSIGN_BIT_AND:
            r_op = SL::OP_ASSIGN_BIT_AND;
            return true;
        case SL::TK_OP_ASSIGN_BIT_OR:
            r_op = SL::OP_ASSIGN_BIT_OR;
            return true;
        case SL::TK_OP_ASSIGN_BIT_XOR:
            r_op = SL::OP_ASSIGN_BIT_XOR;
            return true;
        case SL::TK_OP_BIT_AND:
            r_op = SL::OP_BIT_AND;
            return true;
        case SL::TK_OP_BIT_OR:
            r_op = SL::OP_BIT_OR;
            return true;
        case SL::TK_OP_BIT_XOR:
            r_op = SL::OP_BIT_XOR;
            return true;
        case SL::TK_COLON:
            r_op = SL::OP_SELECT_ELSE;
            return true;
        default:
            return false;
    }
}

String describe_arguments(const ShaderLanguage::OperatorNode *p_op, bool p_struct_names) {
    String at;
    for (int i = 0; i < p_op->arguments.size(); i++) {
        if (i > 0) {
            at += ", ";
        }
        const ShaderLanguage::Node *n = p_op->arguments[i];
        if (p_struct_names && n->get_datatype() == ShaderLanguage::TYPE_STRUCT) {
            at += n->get_datatype_name();
        } else {
            at += ShaderLanguage::get_datatype_name(n->get_datatype());
        }
        if (!n->is_indexed() && n->get_array_size() > 0) {
            at += "[" + itos(n->get_array_size()) + "]";
        }
    }
    return at;
}

bool is_array_value(const ShaderLanguage::Node *p_node) {
    return !p_node->is_indexed() && p_node->get_array_size() > 0;
}
} // namespace shader_language_internal

ShaderLanguage::Node *ShaderLanguage::_parse_array_member_call(BlockNode *p_block,
                                                               const FunctionInfo &p_function_info) {
    completion_class = TAG_ARRAY;
    if (p_block) {
        p_block->block_tag = TAG_ARRAY;
    }
    Node *call = _parse_and_reduce_expression(p_block, p_function_info);
    if (p_block) {
        p_block->block_tag = TAG_GLOBAL;
    }
    completion_class = TAG_GLOBAL;
    return call;
}

ShaderLanguage::Node *ShaderLanguage::_parse_index(BlockNode *p_block, const FunctionInfo &p_function_info,
                                                   int p_array_size, bool p_signed_check) {
    Node *index = _parse_and_reduce_expression(p_block, p_function_info);
    if (!index) {
        return nullptr;
    }
    if (index->get_array_size() != 0 || (index->get_datatype() != TYPE_INT && index->get_datatype() != TYPE_UINT)) {
        _set_error(RTR("Only integer expressions are allowed for indexing."));
        return nullptr;
    }
    if (index->type == Node::NODE_TYPE_CONSTANT && p_array_size > 0) {
        ConstantNode *cnode = static_cast<ConstantNode *>(index);
        if (!cnode->values.is_empty()) {
            const int value = cnode->values[0].sint;
            const bool out =
                p_signed_check ? (value < 0 || value >= p_array_size) : (uint32_t(value) >= uint32_t(p_array_size));
            if (out) {
                _set_error(vformat(RTR("Index [%d] out of range [%d..%d]."),
                                   p_signed_check ? int64_t(value) : int64_t(uint32_t(value)), 0, p_array_size - 1));
                return nullptr;
            }
        }
    }
    Token tk = _get_token();
    if (tk.type != TK_BRACKET_CLOSE) {
        _report_expected("]");
        return nullptr;
    }
    return index;
}

ShaderLanguage::Node *ShaderLanguage::_parse_identifier_operand(BlockNode *p_block, const FunctionInfo &p_function_info,
                                                                const StringName &p_identifier) {
    last_name = p_identifier;
    last_type = IDENTIFIER_MAX;

    if (p_block && p_block->block_tag != TAG_GLOBAL) {
        bool found = false;
        for (int i = 0; builtin_func_defs[i].name; i++) {
            if (builtin_func_defs[i].tag == p_block->block_tag && p_identifier == builtin_func_defs[i].name) {
                found = true;
                break;
            }
        }
        if (!found) {
            _set_error(vformat(RTR("Unknown identifier in expression: '%s'."), String(p_identifier)));
            return nullptr;
        }
        VariableNode *varname = alloc_node<VariableNode>();
        varname->name = p_identifier;
        varname->datatype_cache = TYPE_MAX;
        return varname;
    }

    DataType data_type = TYPE_VOID;
    IdentifierType ident_type = IDENTIFIER_MAX;
    int array_size = 0;
    StringName struct_name;
    bool is_const = false;

    if (!_find_identifier(p_block, false, p_function_info, p_identifier, &data_type, &ident_type, &is_const,
                          &array_size, &struct_name)) {
        const String name = String(p_identifier);
        if (name == "SCREEN_TEXTURE" || name == "DEPTH_TEXTURE" || name == "NORMAL_ROUGHNESS_TEXTURE") {
            const String lower = name.to_lower();
            _set_error(vformat(
                RTR("%s has been removed in favor of using hint_%s with a uniform.\nTo continue with minimal code "
                    "changes add 'uniform sampler2D %s : hint_%s, filter_linear_mipmap;' near the top of your shader."),
                name, lower, name, lower));
        } else {
            _set_error(vformat(RTR("Unknown identifier in expression: '%s'."), name));
        }
        return nullptr;
    }
    if (is_const_decl && !is_const) {
        _set_error(RTR("Expected constant expression."));
        return nullptr;
    }

    if (ident_type == IDENTIFIER_VARYING) {
        const TkPos prev_pos = _get_tkpos();
        Token next = _get_token();
        if (next.type == TK_BRACKET_OPEN) {
            _get_token();
            _get_token();
            next = _get_token();
        }
        _set_tkpos(prev_pos);

        ShaderNode::Varying &var = shader->varyings[p_identifier];
        _call_info(current_function)
            .uses_restricted_items.push_back(Pair<StringName, CallInfo::Item>(
                p_identifier, CallInfo::Item(CallInfo::Item::ITEM_TYPE_VARYING, prev_pos)));

        if (is_token_operator_assign(next.type)) {
            String error;
            if (!_validate_varying_assign(var, &error)) {
                _set_error(error);
                return nullptr;
            }
        } else if (var.stage == ShaderNode::Varying::STAGE_UNKNOWN && var.type <= TYPE_BVEC4) {
            if (current_function == varying_function_names.vertex) {
                _set_error(vformat(RTR("Varying with '%s' data type may only be used in the '%s' function."),
                                   get_datatype_name(var.type), "fragment"));
            } else {
                _set_error(vformat(RTR("Varying '%s' must be assigned in the '%s' function first."),
                                   String(p_identifier), "fragment"));
            }
            return nullptr;
        }
    }

    if (ident_type == IDENTIFIER_FUNCTION) {
        _set_error(vformat(RTR("Can't use function as identifier: '%s'."), String(p_identifier)));
        return nullptr;
    }

    last_type = is_const ? IDENTIFIER_CONSTANT : ident_type;
    const bool is_local = ident_type == IDENTIFIER_FUNCTION_ARGUMENT || ident_type == IDENTIFIER_LOCAL_VAR;

    if (array_size < 1) {
        VariableNode *varname = alloc_node<VariableNode>();
        varname->name = p_identifier;
        varname->rname = p_identifier;
        varname->datatype_cache = data_type;
        varname->is_const = is_const;
        varname->struct_name = struct_name;
        varname->is_local = is_local;
        return varname;
    }

    Node *index_expression = nullptr;
    Node *call_expression = nullptr;
    Node *assign_expression = nullptr;

    const TkPos prev_pos = _get_tkpos();
    Token tk = _get_token();
    if (tk.type == TK_PERIOD) {
        call_expression = _parse_array_member_call(p_block, p_function_info);
        if (!call_expression) {
            return nullptr;
        }
    } else if (tk.type == TK_BRACKET_OPEN) {
        index_expression = _parse_index(p_block, p_function_info, array_size, true);
        if (!index_expression) {
            return nullptr;
        }
    } else if (tk.type == TK_OP_ASSIGN) {
        if (is_const) {
            _set_error(RTR("Constants cannot be modified."));
            return nullptr;
        }
        assign_expression = _parse_array_constructor(p_block, p_function_info, data_type, struct_name, array_size);
        if (!assign_expression) {
            return nullptr;
        }
    } else {
        _set_tkpos(prev_pos);
    }

    ArrayNode *arrname = alloc_node<ArrayNode>();
    arrname->name = p_identifier;
    arrname->datatype_cache = data_type;
    arrname->struct_name = struct_name;
    arrname->index_expression = index_expression;
    arrname->call_expression = call_expression;
    arrname->assign_expression = assign_expression;
    arrname->is_const = is_const;
    arrname->array_size = array_size;
    arrname->is_local = is_local;
    return arrname;
}

ShaderLanguage::Node *ShaderLanguage::_parse_postfix(BlockNode *p_block, const FunctionInfo &p_function_info,
                                                     Node *p_expr, bool p_is_const) {
    Node *expr = p_expr;
    while (true) {
        const TkPos pos = _get_tkpos();
        Token tk = _get_token();

        if (tk.type == TK_CURSOR) {
            continue;
        }
        if (tk.type == TK_PERIOD && shader_language_internal::is_array_value(expr)) {
            Node *call = _parse_array_member_call(p_block, p_function_info);
            if (!call) {
                return nullptr;
            }
            return call;
        }
        if (tk.type == TK_PERIOD) {
            const DataType dt = expr->get_datatype();
            const String st = expr->get_datatype_name();
            StringName identifier;
            if (_get_completable_identifier(p_block, dt == TYPE_STRUCT ? COMPLETION_STRUCT : COMPLETION_INDEX,
                                            identifier)) {
                if (dt == TYPE_STRUCT) {
                    completion_struct = st;
                } else {
                    completion_base = dt;
                }
            }
            if (identifier == StringName()) {
                _set_error(RTR("Expected an identifier as a member."));
                return nullptr;
            }
            const String ident = identifier;
            DataType member_type = TYPE_VOID;
            StringName member_struct_name;
            int member_array_size = 0;
            bool ok = true;
            bool repeated = false;
            bool mix_error = false;

            if (dt == TYPE_STRUCT) {
                ok = false;
                if (shader->structs.has(st)) {
                    StructNode *n = shader->structs[st].shader_struct;
                    for (const MemberNode *E : n->members) {
                        if (String(E->name) == ident) {
                            member_type = E->datatype;
                            member_array_size = E->array_size;
                            if (member_type == TYPE_STRUCT) {
                                member_struct_name = E->struct_name;
                            }
                            ok = true;
                            break;
                        }
                    }
                }
            } else {
                const uint32_t components = get_datatype_component_count(dt);
                const bool is_vector = components >= 2 && dt < TYPE_MAT2;
                const int l = ident.length();
                if (!is_vector || l < 1 || l > 4) {
                    ok = false;
                } else {
                    static const char *sets[3][4] = {{"r", "g", "b", "a"}, {"x", "y", "z", "w"}, {"s", "t", "p", "q"}};
                    int used_set = -1;
                    bool seen[4] = {false, false, false, false};
                    for (int i = 0; i < l && ok; i++) {
                        const char32_t c = ident[i];
                        int found_set = -1;
                        int found_index = -1;
                        for (int s = 0; s < 3 && found_set < 0; s++) {
                            for (uint32_t k = 0; k < components; k++) {
                                if (c == char32_t(sets[s][k][0])) {
                                    found_set = s;
                                    found_index = int(k);
                                    break;
                                }
                            }
                        }
                        if (found_set < 0) {
                            ok = false;
                            break;
                        }
                        if (used_set >= 0 && used_set != found_set) {
                            mix_error = true;
                            break;
                        }
                        used_set = found_set;
                        if (seen[found_index]) {
                            repeated = true;
                        }
                        seen[found_index] = true;
                    }
                    if (ok && !mix_error) {
                        const DataType scalar = get_scalar_type(dt);
                        if (l == 1) {
                            member_type = scalar;
                        } else {
                            member_type = DataType(scalar + (l - 1));
                        }
                    }
                }
            }

            if (mix_error) {
                _set_error(vformat(RTR("Cannot combine symbols from different sets in expression '.%s'."), ident));
                return nullptr;
            }
            if (!ok) {
                _set_error(vformat(RTR("Invalid member for '%s' expression: '.%s'."),
                                   dt == TYPE_STRUCT ? st : get_datatype_name(dt), ident));
                return nullptr;
            }

            MemberNode *mn = alloc_node<MemberNode>();
            mn->basetype = dt;
            mn->basetype_const = p_is_const;
            mn->datatype = member_type;
            mn->base_struct_name = st;
            mn->struct_name = member_struct_name;
            mn->array_size = member_array_size;
            mn->name = identifier;
            mn->owner = expr;
            mn->has_swizzling_duplicates = repeated;

            if (member_array_size > 0) {
                const TkPos prev_pos = _get_tkpos();
                tk = _get_token();
                if (tk.type == TK_PERIOD) {
                    mn->call_expression = _parse_array_member_call(p_block, p_function_info);
                    if (!mn->call_expression) {
                        return nullptr;
                    }
                } else if (tk.type == TK_BRACKET_OPEN) {
                    mn->index_expression = _parse_index(p_block, p_function_info, member_array_size, true);
                    if (!mn->index_expression) {
                        return nullptr;
                    }
                } else if (tk.type == TK_OP_ASSIGN) {
                    if (last_type == IDENTIFIER_CONSTANT) {
                        _set_error(RTR("Constants cannot be modified."));
                        return nullptr;
                    }
                    mn->assign_expression = _parse_array_constructor(p_block, p_function_info, member_type,
                                                                     member_struct_name, member_array_size);
                    if (!mn->assign_expression) {
                        return nullptr;
                    }
                } else {
                    _set_tkpos(prev_pos);
                }
            }
            expr = mn;
            continue;
        }
        if (tk.type == TK_BRACKET_OPEN) {
            const DataType dt = expr->get_datatype();
            const int asize = expr->is_indexed() ? 0 : expr->get_array_size();
            Node *index = _parse_and_reduce_expression(p_block, p_function_info);
            if (!index) {
                return nullptr;
            }
            if (index->get_array_size() != 0 ||
                (index->get_datatype() != TYPE_INT && index->get_datatype() != TYPE_UINT)) {
                _set_error(RTR("Only integer expressions are allowed for indexing."));
                return nullptr;
            }
            bool index_valid = false;
            uint32_t index_value = 0;
            if (index->type == Node::NODE_TYPE_CONSTANT) {
                ConstantNode *cnode = static_cast<ConstantNode *>(index);
                if (!cnode->values.is_empty()) {
                    index_valid = true;
                    index_value = cnode->values[0].uint;
                }
            }

            DataType member_type = TYPE_VOID;
            StringName member_struct_name;
            if (asize > 0) {
                if (index_valid && index_value >= uint32_t(asize)) {
                    _set_error(vformat(RTR("Index [%d] out of range [%d..%d]."), int64_t(index_value), 0, asize - 1));
                    return nullptr;
                }
                member_type = dt;
                if (dt == TYPE_STRUCT) {
                    member_struct_name = expr->get_datatype_name();
                }
            } else {
                uint32_t highest = 0;
                switch (dt) {
                    case TYPE_BVEC2:
                    case TYPE_BVEC3:
                    case TYPE_BVEC4:
                    case TYPE_IVEC2:
                    case TYPE_IVEC3:
                    case TYPE_IVEC4:
                    case TYPE_UVEC2:
                    case TYPE_UVEC3:
                    case TYPE_UVEC4:
                    case TYPE_VEC2:
                    case TYPE_VEC3:
                    case TYPE_VEC4:
                        highest = get_datatype_component_count(dt) - 1;
                        member_type = get_scalar_type(dt);
                        break;
                    case TYPE_MAT2:
                        highest = 1;
                        member_type = TYPE_VEC2;
                        break;
                    case TYPE_MAT3:
                        highest = 2;
                        member_type = TYPE_VEC3;
                        break;
                    case TYPE_MAT4:
                        highest = 3;
                        member_type = TYPE_VEC4;
                        break;
                    default:
                        _set_error(vformat(RTR("An object of type '%s' can't be indexed."),
                                           dt == TYPE_STRUCT ? expr->get_datatype_name() : get_datatype_name(dt)));
                        return nullptr;
                }
                if (index_valid && index_value > highest) {
                    _set_error(
                        vformat(RTR("Index [%d] out of range [%d..%d]."), int64_t(index_value), 0, int64_t(highest)));
                    return nullptr;
                }
            }

            OperatorNode *op = alloc_node<OperatorNode>();
            op->op = OP_INDEX;
            op->return_cache = member_type;
            op->struct_name = member_struct_name;
            op->arguments.push_back(expr);
            op->arguments.push_back(index);
            expr = op;

            tk = _get_token();
            if (tk.type != TK_BRACKET_CLOSE) {
                _report_expected("]");
                return nullptr;
            }
            continue;
        }
        if (tk.type == TK_OP_INCREMENT || tk.type == TK_OP_DECREMENT) {
            OperatorNode *op = alloc_node<OperatorNode>();
            op->op = tk.type == TK_OP_DECREMENT ? OP_POST_DECREMENT : OP_POST_INCREMENT;
            op->arguments.push_back(expr);
            if (!_validate_operator(p_block, p_function_info, op, &op->return_cache, &op->return_array_size)) {
                _set_error(RTR("Invalid base type for increment/decrement operator."));
                return nullptr;
            }
            String error;
            if (!_validate_assign(expr, p_function_info, &error)) {
                _set_error(error);
                return nullptr;
            }
            expr = op;
            continue;
        }

        _set_tkpos(pos);
        break;
    }
    return expr;
}

ShaderLanguage::Node *ShaderLanguage::_parse_expression_inner(BlockNode *p_block, const FunctionInfo &p_function_info,
                                                              const ExpressionInfo *p_previous_expression_info) {
    Vector<ExpressionItem> expression;

    while (true) {
        Node *expr = nullptr;
        TkPos prepos = _get_tkpos();
        Token tk = _get_token();
        TkPos pos = _get_tkpos();
        bool is_const = false;

        if (tk.type == TK_TRUE || tk.type == TK_FALSE) {
            ConstantNode *constant = alloc_node<ConstantNode>();
            Scalar v;
            v.boolean = tk.type == TK_TRUE;
            constant->datatype = TYPE_BOOL;
            constant->values.push_back(v);
            expr = constant;
        } else if (tk.type == TK_FLOAT_CONSTANT) {
            ConstantNode *constant = alloc_node<ConstantNode>();
            Scalar v;
            v.real = float(tk.constant);
            constant->datatype = TYPE_FLOAT;
            constant->values.push_back(v);
            expr = constant;
        } else if (tk.type == TK_INT_CONSTANT) {
            ConstantNode *constant = alloc_node<ConstantNode>();
            Scalar v;
            v.sint = int32_t(constant_low_bits(tk.constant));
            constant->datatype = TYPE_INT;
            constant->values.push_back(v);
            expr = constant;
        } else if (tk.type == TK_UINT_CONSTANT) {
            ConstantNode *constant = alloc_node<ConstantNode>();
            Scalar v;
            v.uint = constant_low_bits(tk.constant);
            constant->datatype = TYPE_UINT;
            constant->values.push_back(v);
            expr = constant;
        } else if (tk.type == TK_TYPE_VOID) {
            _set_error(RTR("Void value not allowed in expression."));
            return nullptr;
        } else if (tk.type == TK_PARENTHESIS_OPEN) {
            expr = _parse_and_reduce_expression(p_block, p_function_info);
            if (!expr) {
                return nullptr;
            }
            tk = _get_token();
            if (tk.type != TK_PARENTHESIS_CLOSE) {
                _set_error(RTR("Expected ')' in expression."));
                return nullptr;
            }
        } else if (tk.type == TK_CURLY_BRACKET_OPEN) {
            _set_tkpos(prepos);
            expr = _parse_array_constructor(p_block, p_function_info);
            if (!expr) {
                return nullptr;
            }
        } else if (is_token_nonvoid_datatype(tk.type)) {
            const DataType datatype = get_token_datatype(tk.type);
            tk = _get_token();
            if (tk.type == TK_BRACKET_OPEN) {
                _set_tkpos(prepos);
                expr = _parse_array_constructor(p_block, p_function_info);
                if (!expr) {
                    return nullptr;
                }
            } else if (tk.type == TK_PARENTHESIS_OPEN) {
                OperatorNode *func = alloc_node<OperatorNode>();
                func->op = OP_CONSTRUCT;
                VariableNode *funcname = alloc_node<VariableNode>();
                funcname->name = get_datatype_name(datatype);
                funcname->rname = funcname->name;
                func->arguments.push_back(funcname);

                int carg = -1;
                const bool ok = _parse_function_arguments(p_block, p_function_info, func, &carg);
                if (carg >= 0) {
                    completion_type = COMPLETION_CALL_ARGUMENTS;
                    completion_line = tk_line;
                    completion_block = p_block;
                    completion_function = funcname->name;
                    completion_argument = carg;
                }
                if (!ok) {
                    return nullptr;
                }
                if (!_validate_function_call(p_block, p_function_info, func, &func->return_cache, &func->struct_name)) {
                    _set_error(vformat(RTR("No matching constructor found for: '%s'."), String(funcname->name)));
                    return nullptr;
                }
                expr = _reduce_expression(p_block, func);
            } else {
                _set_error(RTR("Expected '(' after the type name."));
                return nullptr;
            }
        } else if (tk.type == TK_IDENTIFIER || tk.type == TK_CURSOR) {
            _set_tkpos(prepos);
            StringName identifier;
            _get_completable_identifier(p_block, COMPLETION_IDENTIFIER, identifier);
            const TkPos after_name = _get_tkpos();
            tk = _get_token();
            if (tk.type == TK_PARENTHESIS_OPEN) {
                expr = _parse_call(p_block, p_function_info, identifier);
            } else {
                _set_tkpos(after_name);
                if (identifier == StringName()) {
                    _set_error(vformat(RTR("Expected expression, found: '%s'."), get_token_text(tk)));
                    return nullptr;
                }
                expr = _parse_identifier_operand(p_block, p_function_info, identifier);
                if (expr && (expr->type == Node::NODE_TYPE_VARIABLE || expr->type == Node::NODE_TYPE_ARRAY)) {
                    is_const = last_type == IDENTIFIER_CONSTANT;
                }
            }
            if (!expr) {
                return nullptr;
            }
        } else if (tk.type == TK_OP_ADD) {
            continue;
        } else if (tk.type == TK_OP_SUB || tk.type == TK_OP_NOT || tk.type == TK_OP_BIT_INVERT ||
                   tk.type == TK_OP_INCREMENT || tk.type == TK_OP_DECREMENT) {
            ExpressionItem e;
            e.is_operator = true;
            switch (tk.type) {
                case TK_OP_SUB:
                    e.op = OP_NEGATE;
                    break;
                case TK_OP_NOT:
                    e.op = OP_NOT;
                    break;
                case TK_OP_BIT_INVERT:
                    e.op = OP_BIT_INVERT;
                    break;
                case TK_OP_INCREMENT:
                    e.op = OP_INCREMENT;
                    break;
                default:
                    e.op = OP_DECREMENT;
                    break;
            }
            expression.push_back(e);
            continue;
        } else {
            const bool empty_for_expression = p_block && p_block->block_type == BlockNode::BLOCK_TYPE_FOR_EXPRESSION &&
                                              tk.type == TK_PARENTHESIS_CLOSE;
            if (tk.type == TK_SEMICOLON || empty_for_expression) {
                _set_tkpos(prepos);
                OperatorNode *func = alloc_node<OperatorNode>();
                func->op = OP_EMPTY;
                expr = func;
            } else {
                _set_error(vformat(RTR("Expected expression, found: '%s'."), get_token_text(tk)));
                return nullptr;
            }
        }
        (void)pos;

        ERR_FAIL_NULL_V(expr, nullptr);

        expr = _parse_postfix(p_block, p_function_info, expr, is_const);
        if (!expr) {
            return nullptr;
        }

        ExpressionItem e;
        e.is_operator = false;
        e.node = expr;
        expression.push_back(e);

        // What follows the operand.
        const TkPos after_pos = _get_tkpos();
        tk = _get_token();

        if (p_previous_expression_info && tk.type == p_previous_expression_info->stop_token &&
            !p_previous_expression_info->is_last_branch) {
            break;
        }

        Operator op;
        if (token_to_binary_operator(tk.type, op)) {
            ExpressionItem o;
            o.is_operator = true;
            o.op = op;
            expression.push_back(o);
            continue;
        }
        if (tk.type == TK_OP_NOT || tk.type == TK_OP_BIT_INVERT || tk.type == TK_OP_INCREMENT ||
            tk.type == TK_OP_DECREMENT) {
            _set_error(vformat(RTR("Invalid token for the operator: '%s'."), get_token_text(tk)));
            return nullptr;
        }
        if (tk.type == TK_QUESTION) {
            ExpressionItem o;
            o.is_operator = true;
            o.op = OP_SELECT_IF;
            expression.push_back(o);

            ExpressionInfo info;
            info.expression_list = &expression;
            info.stop_token = TK_COLON;
            info.is_last_branch = false;
            Node *middle = _parse_expression(p_block, p_function_info, &info);
            if (!middle) {
                return nullptr;
            }
            expression.write[expression.size() - 1].node = _reduce_expression(p_block, middle);

            ExpressionItem o2;
            o2.is_operator = true;
            o2.op = OP_SELECT_ELSE;
            expression.push_back(o2);

            info.is_last_branch = p_previous_expression_info ? p_previous_expression_info->is_last_branch : true;
            Node *last = _parse_expression(p_block, p_function_info, &info);
            if (!last) {
                return nullptr;
            }
            expression.write[expression.size() - 1].node = _reduce_expression(p_block, last);
            break;
        }

        _set_tkpos(after_pos);
        break;
    }

    // Fold the flat list by operator priority.
    while (expression.size() > 1) {
        int next_op = -1;
        int min_priority = 0xFFFFF;
        bool unary = false;
        bool ternary = false;

        for (int i = 0; i < expression.size(); i++) {
            if (!expression[i].is_operator) {
                continue;
            }
            const int priority = operator_priority(expression[i].op);
            ERR_FAIL_COND_V(priority < 0, nullptr);
            if (priority < min_priority) {
                min_priority = priority;
                next_op = i;
                unary = operator_is_unary(expression[i].op);
                ternary = expression[i].op == OP_SELECT_IF;
            }
        }
        ERR_FAIL_COND_V(next_op == -1, nullptr);

        if (unary) {
            int next_expr = next_op;
            while (expression[next_expr].is_operator) {
                next_expr++;
                if (next_expr == expression.size()) {
                    _set_error(RTR("Unexpected end of expression."));
                    return nullptr;
                }
            }
            for (int i = next_expr - 1; i >= next_op; i--) {
                OperatorNode *op = alloc_node<OperatorNode>();
                op->op = expression[i].op;
                if ((op->op == OP_INCREMENT || op->op == OP_DECREMENT)) {
                    String error;
                    if (!_validate_assign(expression[i + 1].node, p_function_info, &error)) {
                        _set_error(error);
                        return nullptr;
                    }
                }
                op->arguments.push_back(expression[i + 1].node);
                expression.write[i].is_operator = false;
                expression.write[i].node = op;
                if (!_validate_operator(p_block, p_function_info, op, &op->return_cache, &op->return_array_size)) {
                    if (error_set) {
                        return nullptr;
                    }
                    _set_error(vformat(RTR("Invalid arguments to unary operator '%s': %s."), get_operator_text(op->op),
                                       describe_arguments(op, false)));
                    return nullptr;
                }
                expression.remove_at(i + 1);
            }
        } else if (ternary) {
            if (next_op < 1 || next_op >= (expression.size() - 1)) {
                _report_parser_bug();
                ERR_FAIL_V(nullptr);
            }
            if (next_op + 2 >= expression.size() || !expression[next_op + 2].is_operator ||
                expression[next_op + 2].op != OP_SELECT_ELSE) {
                _set_error(RTR("Missing matching ':' for select operator."));
                return nullptr;
            }
            if (next_op + 3 >= expression.size()) {
                _report_parser_bug();
                ERR_FAIL_V(nullptr);
            }
            OperatorNode *op = alloc_node<OperatorNode>();
            op->op = expression[next_op].op;
            op->arguments.push_back(expression[next_op - 1].node);
            op->arguments.push_back(expression[next_op + 1].node);
            op->arguments.push_back(expression[next_op + 3].node);
            expression.write[next_op - 1].is_operator = false;
            expression.write[next_op - 1].node = op;
            if (!_validate_operator(p_block, p_function_info, op, &op->return_cache, &op->return_array_size,
                                    &op->struct_name)) {
                if (error_set) {
                    return nullptr;
                }
                _set_error(vformat(RTR("Invalid argument to ternary operator: '%s'."), describe_arguments(op, true)));
                return nullptr;
            }
            for (int i = 0; i < 4; i++) {
                expression.remove_at(next_op);
            }
        } else {
            if (next_op < 1 || next_op >= (expression.size() - 1) || expression[next_op - 1].is_operator) {
                _report_parser_bug();
                ERR_FAIL_V(nullptr);
            }
            OperatorNode *op = alloc_node<OperatorNode>();
            op->op = expression[next_op].op;

            if (op->op >= OP_ASSIGN && op->op <= OP_ASSIGN_BIT_XOR) {
                Node *left = expression[next_op - 1].node;
                if (p_block && left->type == Node::NODE_TYPE_VARIABLE) {
                    p_block->use_op_eval = static_cast<VariableNode *>(left)->is_const;
                }
                String error;
                if (!_validate_assign(left, p_function_info, &error)) {
                    _set_error(error);
                    return nullptr;
                }
            }
            if (expression[next_op + 1].is_operator) {
                _report_parser_bug();
                return nullptr;
            }
            op->arguments.push_back(expression[next_op - 1].node);
            op->arguments.push_back(expression[next_op + 1].node);
            expression.write[next_op - 1].node = op;

            if (!_validate_operator(p_block, p_function_info, op, &op->return_cache, &op->return_array_size)) {
                if (error_set) {
                    return nullptr;
                }
                _set_error(vformat(RTR("Invalid arguments to operator '%s': '%s'."), get_operator_text(op->op),
                                   describe_arguments(op, true)));
                return nullptr;
            }
            expression.remove_at(next_op);
            expression.remove_at(next_op);
        }
    }

    if (p_block) {
        p_block->use_op_eval = true;
    }
    ERR_FAIL_COND_V(expression.is_empty(), nullptr);
    if (p_previous_expression_info) {
        p_previous_expression_info->expression_list->push_back(expression[0]);
    }
    return expression[0].node;
}

ShaderLanguage::Node *ShaderLanguage::_parse_call(BlockNode *p_block, const FunctionInfo &p_function_info,
                                                  const StringName &p_identifier) {
    if (shader->structs.has(p_identifier)) {
        StructNode *pnode = shader->structs[p_identifier].shader_struct;
        OperatorNode *func = alloc_node<OperatorNode>();
        func->op = OP_STRUCT;
        func->struct_name = p_identifier;
        func->return_cache = TYPE_STRUCT;
        VariableNode *funcname = alloc_node<VariableNode>();
        funcname->name = p_identifier;
        funcname->rname = p_identifier;
        func->arguments.push_back(funcname);

        int i = 0;
        for (MemberNode *member : pnode->members) {
            if (i > 0) {
                Token tk = _get_token();
                if (tk.type != TK_COMMA) {
                    _report_expected(",");
                    return nullptr;
                }
            }
            Node *nexpr;
            if (member->array_size > 0) {
                nexpr = _parse_array_constructor(p_block, p_function_info, member->datatype, member->struct_name,
                                                 member->array_size);
                if (!nexpr) {
                    return nullptr;
                }
            } else {
                nexpr = _parse_and_reduce_expression(p_block, p_function_info);
                if (!nexpr) {
                    return nullptr;
                }
                if (!_compare_datatypes_in_nodes(member, nexpr)) {
                    return nullptr;
                }
            }
            func->arguments.push_back(nexpr);
            i++;
        }
        Token tk = _get_token();
        if (tk.type != TK_PARENTHESIS_CLOSE) {
            _report_expected(")");
            return nullptr;
        }
        return func;
    }

    if (is_const_decl && shader->functions.has(p_identifier)) {
        _set_error(RTR("Expected constant expression."));
        return nullptr;
    }

    OperatorNode *func = alloc_node<OperatorNode>();
    func->op = OP_CALL;
    VariableNode *funcname = alloc_node<VariableNode>();
    funcname->name = p_identifier;
    funcname->rname = p_identifier;
    func->arguments.push_back(funcname);

    int carg = -1;
    const bool ok = _parse_function_arguments(p_block, p_function_info, func, &carg);

    for (BlockNode *b = p_block; b; b = b->parent_block) {
        if (b->variables.has(p_identifier)) {
            _set_error(RTR("Expected a function name."));
            return nullptr;
        }
    }

    // Pick the overload whose arguments match best, so a failing call still names its closest
    // candidate.
    int function_index = -1;
    {
        int best = 0;
        const int argcount = func->arguments.size() - 1;
        for (int i = 0; i < shader->vfunctions.size(); i++) {
            const ShaderNode::Function &f = shader->vfunctions[i];
            if (!f.callable || f.rname != p_identifier || f.function->arguments.size() != argcount) {
                continue;
            }
            int valid = 0;
            bool fail = false;
            for (int j = 0; j < argcount; j++) {
                const FunctionNode::Argument &param = f.function->arguments[j];
                Node *arg = func->arguments[j + 1];
                if (param.type == arg->get_datatype() && param.array_size == arg->get_array_size() &&
                    (param.type != TYPE_STRUCT || String(param.struct_name) == arg->get_datatype_name())) {
                    valid++;
                    continue;
                }
                if (function_overload_count.has(p_identifier) && function_overload_count[p_identifier] == 0 &&
                    is_scalar_type(param.type) && param.array_size == 0 && arg->type == Node::NODE_TYPE_CONSTANT &&
                    convert_constant(static_cast<ConstantNode *>(arg), param.type)) {
                    continue;
                }
                fail = true;
                break;
            }
            if (valid > best) {
                funcname->name = f.name;
                best = valid;
            }
            if (!fail) {
                for (int k = 0; k < shader->vfunctions.size(); k++) {
                    if (shader->vfunctions[k].name == current_function) {
                        shader->vfunctions.write[k].uses_function.insert(f.name);
                        if (shader->functions.has(current_function)) {
                            shader->functions[current_function].uses_function.insert(f.name);
                        }
                        break;
                    }
                }
                funcname->name = f.name;
                function_index = i;
                break;
            }
        }
    }

    if (carg >= 0) {
        completion_type = COMPLETION_CALL_ARGUMENTS;
        completion_line = tk_line;
        completion_block = p_block;
        completion_function = funcname->name;
        completion_argument = carg;
    }
    if (!ok) {
        return nullptr;
    }

    if (funcname->name != current_function) {
        const StringName name = funcname->name;
        if (calls_info.has(name)) {
            CallInfo *callee = &calls_info[name];
            _call_info(current_function).calls.push_back(callee);
        }
        bool is_builtin = false;
        bool in_stage = false;
        if (stages) {
            for (const KeyValue<StringName, FunctionInfo> &E : *stages) {
                if (E.value.stage_functions.has(name)) {
                    in_stage = true;
                    break;
                }
            }
        }
        static const char *derivatives[] = {"dFdx",     "dFdxCoarse", "dFdxFine",     "dFdy",      "dFdyCoarse",
                                            "dFdyFine", "fwidth",     "fwidthCoarse", "fwidthFine"};
        bool is_derivative = false;
        for (const char *d : derivatives) {
            is_derivative = is_derivative || String(name) == d;
        }
        if (is_supported_frag_only_funcs && in_stage) {
            _call_info(current_function)
                .uses_restricted_items.push_back(Pair<StringName, CallInfo::Item>(
                    name, CallInfo::Item(CallInfo::Item::ITEM_TYPE_BUILTIN, _get_tkpos())));
            is_builtin = true;
        } else if (is_derivative) {
            if (!is_supported_frag_only_funcs) {
                _set_error(vformat(RTR("Built-in function '%s' is not supported for the '%s' shader type."),
                                   String(name), String(shader_type_identifier)));
                return nullptr;
            }
            _call_info(current_function)
                .uses_restricted_items.push_back(Pair<StringName, CallInfo::Item>(
                    name, CallInfo::Item(CallInfo::Item::ITEM_TYPE_BUILTIN, _get_tkpos())));
            is_builtin = true;
        }
        if (is_supported_frag_only_funcs && current_function == varying_function_names.vertex && stages &&
            stages->has(varying_function_names.vertex)) {
            if (!_validate_restricted_func(name, &_call_info(current_function), is_builtin)) {
                return nullptr;
            }
        }
    }

    bool is_custom_func = false;
    if (!_validate_function_call(p_block, p_function_info, func, &func->return_cache, &func->struct_name,
                                 &is_custom_func)) {
        _set_error(vformat(RTR("No matching function found for: '%s'."), String(funcname->rname)));
        return nullptr;
    }
    completion_class = TAG_GLOBAL;

    if (function_index < 0 || !shader->vfunctions[function_index].function) {
        return func;
    }
    FunctionNode *call_function = shader->vfunctions[function_index].function;
    func->return_cache = call_function->get_datatype();
    func->struct_name = call_function->get_datatype_name();
    func->return_array_size = call_function->get_array_size();

    FunctionNode *base_function = block_owner(p_block);
    ERR_FAIL_NULL_V(base_function, nullptr);

    for (int i = 0; i < call_function->arguments.size() && i + 1 < func->arguments.size(); i++) {
        const FunctionNode::Argument &param = call_function->arguments[i];
        Node *arg = func->arguments[i + 1];
        const bool written = param.qualifier == ARGUMENT_QUALIFIER_OUT || param.qualifier == ARGUMENT_QUALIFIER_INOUT;

        StringName varname;
        if (arg->type == Node::NODE_TYPE_VARIABLE) {
            varname = static_cast<VariableNode *>(arg)->name;
        } else if (arg->type == Node::NODE_TYPE_ARRAY) {
            varname = static_cast<ArrayNode *>(arg)->name;
        }

        if (varname != StringName() && shader->varyings.has(varname)) {
            const ShaderNode::Varying &var = shader->varyings[varname];
            bool refused = false;
            switch (var.stage) {
                case ShaderNode::Varying::STAGE_UNKNOWN:
                    refused = written;
                    break;
                case ShaderNode::Varying::STAGE_VERTEX:
                    refused = written && current_function != varying_function_names.vertex;
                    break;
                case ShaderNode::Varying::STAGE_FRAGMENT:
                    refused = current_function != varying_function_names.fragment &&
                              (written || current_function != varying_function_names.light);
                    break;
            }
            if (refused) {
                _set_error(vformat(RTR("Varying '%s' cannot be passed for the '%s' parameter in that context."),
                                   String(varname), _get_qualifier_str(param.qualifier)));
                return nullptr;
            }
        }

        if (param.is_const || written) {
            bool error = false;
            switch (arg->type) {
                case Node::NODE_TYPE_CONSTANT:
                case Node::NODE_TYPE_OPERATOR:
                case Node::NODE_TYPE_ARRAY_CONSTRUCT:
                    error = !param.is_const;
                    break;
                case Node::NODE_TYPE_VARIABLE:
                    error = static_cast<VariableNode *>(arg)->is_const && !param.is_const;
                    break;
                case Node::NODE_TYPE_MEMBER:
                    error = static_cast<MemberNode *>(arg)->basetype_const && written;
                    break;
                case Node::NODE_TYPE_ARRAY: {
                    ArrayNode *an = static_cast<ArrayNode *>(arg);
                    error = (an->call_expression || an->is_const) && !param.is_const;
                } break;
                default:
                    break;
            }
            if (!error && varname != StringName()) {
                error = shader->constants.has(varname) || shader->uniforms.has(varname) ||
                        (p_function_info.built_ins.has(varname) && p_function_info.built_ins[varname].constant);
            }
            if (error) {
                _set_error(vformat(RTR("A constant value cannot be passed for the '%s' parameter."),
                                   _get_qualifier_str(param.qualifier)));
                return nullptr;
            }
        }

        if (!is_sampler_type(param.type)) {
            continue;
        }
        if (shader->uniforms.has(varname)) {
            const ShaderNode::Uniform *u = &shader->uniforms[varname];
            ERR_CONTINUE(u->type != call_function->arguments[i].type);
            const bool xr = RendererCompositor::get_singleton() && RendererCompositor::get_singleton()->is_xr_enabled();
            if (xr && is_custom_func &&
                (u->hint == ShaderNode::Uniform::HINT_SCREEN_TEXTURE ||
                 u->hint == ShaderNode::Uniform::HINT_NORMAL_ROUGHNESS_TEXTURE ||
                 u->hint == ShaderNode::Uniform::HINT_DEPTH_TEXTURE)) {
                _set_error(
                    RTR("Unable to pass a multiview texture sampler as a parameter to a custom function. Consider "
                        "sampling it in the main function and then passing the vector result to the custom function."));
                return nullptr;
            }
            if (!_propagate_function_call_sampler_uniform_settings(call_function->name, i, u->filter, u->repeat,
                                                                   u->hint)) {
                return nullptr;
            }
        } else if (!p_function_info.built_ins.has(varname)) {
            bool found = false;
            for (int j = 0; j < base_function->arguments.size(); j++) {
                if (base_function->arguments[j].name == varname) {
                    if (!base_function->arguments[j].tex_argument_connect.has(call_function->name)) {
                        base_function->arguments.write[j].tex_argument_connect.insert(call_function->name,
                                                                                      HashSet<int>());
                    }
                    base_function->arguments.write[j].tex_argument_connect[call_function->name].insert(i);
                    found = true;
                    break;
                }
            }
            ERR_CONTINUE(!found);
        } else {
            if (is_custom_func && String(varname) == "RADIANCE") {
                _set_error(
                    RTR("Unable to pass RADIANCE texture sampler as a parameter to a custom function. Consider "
                        "sampling it in the main function and then passing the vector result to the custom function."));
                return nullptr;
            }
            if (!_propagate_function_call_sampler_builtin_reference(call_function->name, i, varname)) {
                return nullptr;
            }
        }
    }
    return func;
}

ShaderLanguage::Node *ShaderLanguage::_reduce_expression(BlockNode *p_block, Node *p_node) {
    if (p_node->type != Node::NODE_TYPE_OPERATOR) {
        return p_node;
    }
    OperatorNode *op = static_cast<OperatorNode *>(p_node);

    if (op->op == OP_CONSTRUCT) {
        ERR_FAIL_COND_V(op->arguments[0]->type != Node::NODE_TYPE_VARIABLE, p_node);
        const DataType type = op->get_datatype();
        const DataType base = get_scalar_type(type);
        const int cardinality = int(get_datatype_component_count(type));

        Vector<Scalar> values;
        for (int i = 1; i < op->arguments.size(); i++) {
            op->arguments.write[i] = _reduce_expression(p_block, op->arguments[i]);
            if (op->arguments[i]->type != Node::NODE_TYPE_CONSTANT) {
                return p_node;
            }
            ConstantNode *cn = static_cast<ConstantNode *>(op->arguments[i]);
            if (get_scalar_type(cn->datatype) == base) {
                for (int j = 0; j < cn->values.size(); j++) {
                    values.push_back(cn->values[j]);
                }
            } else if (get_scalar_type(cn->datatype) == cn->datatype) {
                Scalar v;
                if (!convert_constant(cn, base, &v)) {
                    return p_node;
                }
                values.push_back(v);
            } else {
                return p_node;
            }
        }

        if (values.size() == 1) {
            if (type >= TYPE_MAT2 && type <= TYPE_MAT4) {
                const Scalar value = values[0];
                Scalar zero;
                zero.real = 0.0f;
                const int size = 2 + (type - TYPE_MAT2);
                values.clear();
                for (int i = 0; i < size; i++) {
                    for (int j = 0; j < size; j++) {
                        values.push_back(i == j ? value : zero);
                    }
                }
            } else {
                const Scalar value = values[0];
                for (int i = 1; i < cardinality; i++) {
                    values.push_back(value);
                }
            }
        } else if (values.size() != cardinality) {
            ERR_PRINT("Failed to reduce expression, values and cardinality mismatch.");
            return p_node;
        }

        ConstantNode *cn = alloc_node<ConstantNode>();
        cn->datatype = type;
        cn->values = values;
        return cn;
    } else if (op->op == OP_NEGATE) {
        op->arguments.write[0] = _reduce_expression(p_block, op->arguments[0]);
        if (op->arguments[0]->type == Node::NODE_TYPE_CONSTANT) {
            ConstantNode *cn = static_cast<ConstantNode *>(op->arguments[0]);
            const DataType base = get_scalar_type(cn->datatype);
            Vector<Scalar> values;
            for (int i = 0; i < cn->values.size(); i++) {
                Scalar nv = cn->values[i];
                switch (base) {
                    case TYPE_BOOL:
                        nv.boolean = !nv.boolean;
                        break;
                    case TYPE_INT:
                        nv.sint = int32_t(0u - uint32_t(nv.sint));
                        break;
                    case TYPE_UINT:
                        nv.uint = 0u - nv.uint;
                        break;
                    case TYPE_FLOAT:
                        nv.real = -nv.real;
                        break;
                    default:
                        break;
                }
                values.push_back(nv);
            }
            cn->values = values;
            return cn;
        }
    }
    return p_node;
}

/* Arrays, assignment and constness */

Error ShaderLanguage::_parse_array_size(BlockNode *p_block, const FunctionInfo &p_function_info,
                                        bool p_forbid_unknown_size, Node **r_size_expression, int *r_array_size,
                                        bool *r_unknown_size) {
    if ((r_array_size && *r_array_size > 0) || (r_unknown_size && *r_unknown_size)) {
        _set_error(RTR("Array size is already defined."));
        return ERR_PARSE_ERROR;
    }
    TkPos pos = _get_tkpos();
    Token tk = _get_token();
    if (tk.type == TK_BRACKET_CLOSE) {
        if (p_forbid_unknown_size) {
            _set_error(RTR("Unknown array size is forbidden in that context."));
            return ERR_PARSE_ERROR;
        }
        if (r_unknown_size) {
            *r_unknown_size = true;
        }
        return OK;
    }
    _set_tkpos(pos);

    int array_size = 0;
    Node *expr = _parse_and_reduce_expression(p_block, p_function_info);
    if (expr) {
        Vector<Scalar> values;
        if (expr->type == Node::NODE_TYPE_VARIABLE) {
            _find_identifier(p_block, false, p_function_info, static_cast<VariableNode *>(expr)->name, nullptr, nullptr,
                             nullptr, nullptr, nullptr, &values);
        } else {
            values = expr->get_values();
        }
        if (!values.is_empty() && (expr->get_datatype() == TYPE_INT || expr->get_datatype() == TYPE_UINT)) {
            array_size = values[0].sint;
        }
        if (r_size_expression) {
            *r_size_expression = expr;
        }
    }
    if (array_size < 1) {
        _set_error(RTR("Expected a positive integer constant."));
        return ERR_PARSE_ERROR;
    }
    tk = _get_token();
    if (tk.type != TK_BRACKET_CLOSE) {
        _report_expected("]");
        return ERR_PARSE_ERROR;
    }
    if (r_array_size) {
        *r_array_size = array_size;
    }
    return OK;
}

ShaderLanguage::Node *ShaderLanguage::_parse_array_constructor(BlockNode *p_block,
                                                               const FunctionInfo &p_function_info) {
    DataType type = TYPE_VOID;
    String struct_name = "";
    int array_size = 0;
    bool auto_size = false;
    bool undefined_size = false;
    Token tk = _get_token();

    if (tk.type == TK_CURLY_BRACKET_OPEN) {
        auto_size = true;
    } else {
        if (shader->structs.has(tk.text)) {
            type = TYPE_STRUCT;
            struct_name = tk.text;
        } else if (tk.type >= TK_TYPE_VOID && tk.type <= TK_TYPE_MAT4) {
            type = get_token_datatype(tk.type);
        } else {
            _set_error(RTR("Invalid data type for the array."));
            return nullptr;
        }
        tk = _get_token();
        if (tk.type != TK_BRACKET_OPEN) {
            _report_expected("[");
            return nullptr;
        }
        if (_parse_array_size(p_block, p_function_info, false, nullptr, &array_size, &undefined_size) != OK) {
            return nullptr;
        }
        tk = _get_token();
    }

    ArrayConstructNode *an = alloc_node<ArrayConstructNode>();
    if (!auto_size && tk.type != TK_PARENTHESIS_OPEN) {
        _set_error(RTR("Expected array initialization."));
        return nullptr;
    }

    int idx = 0;
    while (true) {
        Node *n = _parse_and_reduce_expression(p_block, p_function_info);
        if (!n) {
            return nullptr;
        }
        if (auto_size && idx == 0) {
            type = n->get_datatype();
            if (type == TYPE_STRUCT) {
                struct_name = n->get_datatype_name();
            }
        } else if (!_compare_datatypes(type, struct_name, 0, n->get_datatype(), n->get_datatype_name(), 0)) {
            return nullptr;
        }
        tk = _get_token();
        if (tk.type == TK_COMMA) {
            an->initializer.push_back(n);
        } else if (!auto_size && tk.type == TK_PARENTHESIS_CLOSE) {
            an->initializer.push_back(n);
            break;
        } else if (auto_size && tk.type == TK_CURLY_BRACKET_CLOSE) {
            an->initializer.push_back(n);
            break;
        } else {
            if (auto_size) {
                _report_expected_pair("}", ",");
            } else {
                _report_expected_pair(")", ",");
            }
            return nullptr;
        }
        idx++;
    }
    if (!auto_size && !undefined_size && an->initializer.size() != array_size) {
        _set_error(
            vformat(RTR("Array size mismatch. Expected %d elements (found %d)."), array_size, an->initializer.size()));
        return nullptr;
    }
    an->datatype = type;
    an->struct_name = struct_name;
    return an;
}

ShaderLanguage::Node *ShaderLanguage::_parse_array_constructor(BlockNode *p_block, const FunctionInfo &p_function_info,
                                                               DataType p_type, const StringName &p_struct_name,
                                                               int p_array_size) {
    DataType type = TYPE_VOID;
    String struct_name = "";
    int array_size = 0;
    bool auto_size = false;
    TkPos prev_pos = _get_tkpos();
    Token tk = _get_token();

    if (tk.type == TK_CURLY_BRACKET_OPEN) {
        auto_size = true;
    } else {
        if (shader->structs.has(tk.text)) {
            type = TYPE_STRUCT;
            struct_name = tk.text;
        } else if (tk.type >= TK_TYPE_VOID && tk.type <= TK_TYPE_MAT4) {
            type = get_token_datatype(tk.type);
        } else {
            _set_tkpos(prev_pos);
            Node *n = _parse_and_reduce_expression(p_block, p_function_info);
            if (!n) {
                if (!error_set) {
                    _set_error(RTR("Invalid data type for the array."));
                }
                return nullptr;
            }
            if (!_compare_datatypes(p_type, String(p_struct_name), p_array_size, n->get_datatype(),
                                    n->get_datatype_name(), n->get_array_size())) {
                return nullptr;
            }
            return n;
        }

        tk = _get_token();
        if (tk.type != TK_BRACKET_OPEN) {
            _report_expected("[");
            return nullptr;
        }
        bool is_unknown_size = false;
        if (_parse_array_size(p_block, p_function_info, false, nullptr, &array_size, &is_unknown_size) != OK) {
            return nullptr;
        }
        if (is_unknown_size) {
            array_size = p_array_size;
        }
        tk = _get_token();

        if (type != p_type || struct_name != String(p_struct_name) || array_size != p_array_size) {
            const String from =
                (type == TYPE_STRUCT ? struct_name : get_datatype_name(type)) + "[" + itos(array_size) + "]";
            const String to = (p_type == TYPE_STRUCT ? String(p_struct_name) : get_datatype_name(p_type)) + "[" +
                              itos(p_array_size) + "]";
            _set_error(vformat(RTR("Cannot convert from '%s' to '%s'."), from, to));
            return nullptr;
        }
    }

    ArrayConstructNode *an = alloc_node<ArrayConstructNode>();
    an->datatype = p_type;
    an->struct_name = p_struct_name;

    if (!auto_size && tk.type != TK_PARENTHESIS_OPEN) {
        _set_error(RTR("Expected array initialization."));
        return nullptr;
    }
    while (true) {
        Node *n = _parse_and_reduce_expression(p_block, p_function_info);
        if (!n) {
            return nullptr;
        }
        if (!_compare_datatypes(p_type, String(p_struct_name), 0, n->get_datatype(), n->get_datatype_name(),
                                n->get_array_size())) {
            return nullptr;
        }
        tk = _get_token();
        if (tk.type == TK_COMMA) {
            an->initializer.push_back(n);
        } else if ((!auto_size && tk.type == TK_PARENTHESIS_CLOSE) ||
                   (auto_size && tk.type == TK_CURLY_BRACKET_CLOSE)) {
            an->initializer.push_back(n);
            break;
        } else {
            if (auto_size) {
                _report_expected_pair("}", ",");
            } else {
                _report_expected_pair(")", ",");
            }
            return nullptr;
        }
    }
    if (an->initializer.size() != p_array_size) {
        _set_error(vformat(RTR("Array size mismatch. Expected %d elements (found %d)."), p_array_size,
                           an->initializer.size()));
        return nullptr;
    }
    return an;
}

bool ShaderLanguage::_validate_varying_assign(ShaderNode::Varying &p_varying, String *r_message) {
    if (current_function != StringName("vertex") && current_function != StringName("fragment")) {
        *r_message = vformat(RTR("Varying may not be assigned in the '%s' function."), String(current_function));
        return false;
    }
    switch (p_varying.stage) {
        case ShaderNode::Varying::STAGE_UNKNOWN:
            if (current_function == varying_function_names.vertex) {
                if (p_varying.type <= TYPE_BVEC4) {
                    *r_message = vformat(RTR("Varying with '%s' data type may only be assigned in the '%s' function."),
                                         get_datatype_name(p_varying.type), "fragment");
                    return false;
                }
                p_varying.stage = ShaderNode::Varying::STAGE_VERTEX;
            } else if (current_function == varying_function_names.fragment) {
                p_varying.stage = ShaderNode::Varying::STAGE_FRAGMENT;
            }
            break;
        case ShaderNode::Varying::STAGE_VERTEX:
            if (current_function == varying_function_names.fragment) {
                *r_message =
                    vformat(RTR("Varyings which assigned in '%s' function may not be reassigned in '%s' or '%s'."),
                            "vertex", "fragment", "light");
                return false;
            }
            break;
        case ShaderNode::Varying::STAGE_FRAGMENT:
            if (current_function == varying_function_names.vertex) {
                *r_message =
                    vformat(RTR("Varyings which assigned in '%s' function may not be reassigned in '%s' or '%s'."),
                            "fragment", "vertex", "light");
                return false;
            }
            break;
    }
    return true;
}

bool ShaderLanguage::_validate_assign(Node *p_node, const FunctionInfo &p_function_info, String *r_message) {
    if (p_node->type == Node::NODE_TYPE_OPERATOR) {
        OperatorNode *op = static_cast<OperatorNode *>(p_node);
        if (op->op == OP_INDEX) {
            return _validate_assign(op->arguments[0], p_function_info, r_message);
        } else if (op->op >= OP_ASSIGN && op->op <= OP_ASSIGN_BIT_XOR) {
            return _validate_assign(op->arguments[1], p_function_info, r_message);
        } else if (op->op == OP_CALL) {
            if (r_message) {
                *r_message = RTR("Assignment to function.");
            }
            return false;
        }
    } else if (p_node->type == Node::NODE_TYPE_MEMBER) {
        MemberNode *member = static_cast<MemberNode *>(p_node);
        if (member->has_swizzling_duplicates) {
            if (r_message) {
                *r_message = RTR("Swizzling assignment contains duplicates.");
            }
            return false;
        }
        return _validate_assign(member->owner, p_function_info, r_message);
    } else if (p_node->type == Node::NODE_TYPE_VARIABLE) {
        VariableNode *var = static_cast<VariableNode *>(p_node);
        if (shader->uniforms.has(var->name)) {
            if (r_message) {
                *r_message = RTR("Assignment to uniform.");
            }
            return false;
        }
        if (shader->constants.has(var->name) || var->is_const) {
            if (r_message) {
                *r_message = RTR("Constants cannot be modified.");
            }
            return false;
        }
        if (shader->varyings.has(var->name)) {
            String msg;
            const bool ok = _validate_varying_assign(shader->varyings[var->name], &msg);
            if (!ok && r_message) {
                *r_message = msg;
            }
            return ok;
        }
        if (!(p_function_info.built_ins.has(var->name) && p_function_info.built_ins[var->name].constant)) {
            return true;
        }
    } else if (p_node->type == Node::NODE_TYPE_ARRAY) {
        ArrayNode *arr = static_cast<ArrayNode *>(p_node);
        if (shader->constants.has(arr->name) || arr->is_const) {
            if (r_message) {
                *r_message = RTR("Constants cannot be modified.");
            }
            return false;
        }
        return true;
    }

    if (r_message) {
        *r_message = "Assignment to constant expression.";
    }
    return false;
}

bool ShaderLanguage::_check_node_constness(const Node *p_node) const {
    switch (p_node->type) {
        case Node::NODE_TYPE_OPERATOR: {
            const OperatorNode *op = static_cast<const OperatorNode *>(p_node);
            const int start = (op->op == OP_CALL || op->op == OP_CONSTRUCT || op->op == OP_STRUCT) ? 1 : 0;
            for (int i = start; i < op->arguments.size(); i++) {
                if (!_check_node_constness(op->arguments[i])) {
                    return false;
                }
            }
        } break;
        case Node::NODE_TYPE_CONSTANT:
            break;
        case Node::NODE_TYPE_VARIABLE:
            return static_cast<const VariableNode *>(p_node)->is_const;
        case Node::NODE_TYPE_ARRAY:
            return static_cast<const ArrayNode *>(p_node)->is_const;
        default:
            return false;
    }
    return true;
}

bool ShaderLanguage::_propagate_function_call_sampler_uniform_settings(const StringName &p_name, int p_argument,
                                                                       TextureFilter p_filter, TextureRepeat p_repeat,
                                                                       ShaderNode::Uniform::Hint p_hint) {
    for (int i = 0; i < shader->vfunctions.size(); i++) {
        if (shader->vfunctions[i].name != p_name) {
            continue;
        }
        FunctionNode *function = shader->vfunctions[i].function;
        ERR_FAIL_INDEX_V(p_argument, shader->vfunctions[i].function->arguments.size(), false);
        FunctionNode::Argument *arg = &function->arguments.write[p_argument];
        if (arg->tex_builtin_check) {
            _set_error(vformat(RTR("Sampler argument %d of function '%s' called more than once using both built-ins "
                                   "and uniform textures, this is not supported (use either one or the other)."),
                               p_argument, String(p_name)));
            return false;
        }
        const ShaderNode::Uniform::Hint hint = (p_hint == ShaderNode::Uniform::HINT_SCREEN_TEXTURE ||
                                                p_hint == ShaderNode::Uniform::HINT_NORMAL_ROUGHNESS_TEXTURE ||
                                                p_hint == ShaderNode::Uniform::HINT_DEPTH_TEXTURE)
                                                   ? p_hint
                                                   : ShaderNode::Uniform::HINT_NONE;
        if (arg->tex_argument_check) {
            if (arg->tex_argument_filter != p_filter || arg->tex_argument_repeat != p_repeat || arg->tex_hint != hint) {
                _set_error(vformat(RTR("Sampler argument %d of function '%s' called more than once using textures that "
                                       "differ in either filter, repeat, or texture hint setting."),
                                   p_argument, String(p_name)));
                return false;
            }
            return true;
        }
        arg->tex_argument_check = true;
        arg->tex_argument_filter = p_filter;
        arg->tex_argument_repeat = p_repeat;
        arg->tex_hint = hint;
        const HashMap<StringName, HashSet<int>> connect = arg->tex_argument_connect;
        for (const KeyValue<StringName, HashSet<int>> &E : connect) {
            for (const int &idx : E.value) {
                if (!_propagate_function_call_sampler_uniform_settings(E.key, idx, p_filter, p_repeat, p_hint)) {
                    return false;
                }
            }
        }
        return true;
    }
    ERR_FAIL_V(false);
}

bool ShaderLanguage::_propagate_function_call_sampler_builtin_reference(const StringName &p_name, int p_argument,
                                                                        const StringName &p_builtin) {
    for (int i = 0; i < shader->vfunctions.size(); i++) {
        if (shader->vfunctions[i].name != p_name) {
            continue;
        }
        FunctionNode *function = shader->vfunctions[i].function;
        ERR_FAIL_INDEX_V(p_argument, shader->vfunctions[i].function->arguments.size(), false);
        FunctionNode::Argument *arg = &function->arguments.write[p_argument];
        if (arg->tex_argument_check) {
            _set_error(vformat(RTR("Sampler argument %d of function '%s' called more than once using both built-ins "
                                   "and uniform textures, this is not supported (use either one or the other)."),
                               p_argument, String(p_name)));
            return false;
        }
        if (arg->tex_builtin_check) {
            if (arg->tex_builtin != p_builtin) {
                _set_error(vformat(RTR("Sampler argument %d of function '%s' called more than once using different "
                                       "built-ins. Only calling with the same built-in is supported."),
                                   p_argument, String(p_name)));
                return false;
            }
            return true;
        }
        arg->tex_builtin_check = true;
        arg->tex_builtin = p_builtin;
        const HashMap<StringName, HashSet<int>> connect = arg->tex_argument_connect;
        for (const KeyValue<StringName, HashSet<int>> &E : connect) {
            for (const int &idx : E.value) {
                if (!_propagate_function_call_sampler_builtin_reference(E.key, idx, p_builtin)) {
                    return false;
                }
            }
        }
        return true;
    }
    ERR_FAIL_V(false);
}

/* Operator validation and folding */

namespace shader_language_internal {
typedef ShaderLanguage SL;

bool is_int_family(SL::DataType t) {
    return t >= SL::TYPE_INT && t <= SL::TYPE_IVEC4;
}
bool is_uint_family(SL::DataType t) {
    return t >= SL::TYPE_UINT && t <= SL::TYPE_UVEC4;
}
bool is_numeric_vector(SL::DataType t) {
    return (t >= SL::TYPE_IVEC2 && t <= SL::TYPE_IVEC4) || (t >= SL::TYPE_UVEC2 && t <= SL::TYPE_UVEC4) ||
           (t >= SL::TYPE_VEC2 && t <= SL::TYPE_VEC4);
}
// The vector of N components of a matrix's size.
SL::DataType matrix_vector(SL::DataType m) {
    return SL::DataType(SL::TYPE_VEC2 + (m - SL::TYPE_MAT2));
}
} // namespace shader_language_internal

bool ShaderLanguage::_validate_operator(const BlockNode *p_block, const FunctionInfo &p_function_info,
                                        OperatorNode *p_op, DataType *r_ret_type, int *r_ret_size,
                                        StringName *r_ret_struct_name) {
    bool valid = false;
    DataType ret_type = TYPE_VOID;
    int ret_size = 0;
    StringName ret_struct;

    switch (p_op->op) {
        case OP_EQUAL:
        case OP_NOT_EQUAL: {
            if (is_array_value(p_op->arguments[0]) || is_array_value(p_op->arguments[1])) {
                break;
            }
            valid = p_op->arguments[0]->get_datatype() == p_op->arguments[1]->get_datatype();
            ret_type = TYPE_BOOL;
        } break;
        case OP_LESS:
        case OP_LESS_EQUAL:
        case OP_GREATER:
        case OP_GREATER_EQUAL: {
            if (is_array_value(p_op->arguments[0]) || is_array_value(p_op->arguments[1])) {
                break;
            }
            const DataType na = p_op->arguments[0]->get_datatype();
            const DataType nb = p_op->arguments[1]->get_datatype();
            valid = na == nb && (na == TYPE_UINT || na == TYPE_INT || na == TYPE_FLOAT);
            ret_type = TYPE_BOOL;
        } break;
        case OP_AND:
        case OP_OR: {
            if (is_array_value(p_op->arguments[0]) || is_array_value(p_op->arguments[1])) {
                break;
            }
            valid = p_op->arguments[0]->get_datatype() == TYPE_BOOL && p_op->arguments[1]->get_datatype() == TYPE_BOOL;
            ret_type = TYPE_BOOL;
        } break;
        case OP_NOT: {
            if (is_array_value(p_op->arguments[0])) {
                break;
            }
            valid = p_op->arguments[0]->get_datatype() == TYPE_BOOL;
            ret_type = TYPE_BOOL;
        } break;
        case OP_INCREMENT:
        case OP_DECREMENT:
        case OP_POST_INCREMENT:
        case OP_POST_DECREMENT:
        case OP_NEGATE: {
            if (is_array_value(p_op->arguments[0])) {
                break;
            }
            const DataType na = p_op->arguments[0]->get_datatype();
            valid = na > TYPE_BVEC4 && na < TYPE_MAT2;
            ret_type = na;
        } break;
        case OP_BIT_INVERT: {
            if (is_array_value(p_op->arguments[0])) {
                break;
            }
            const DataType na = p_op->arguments[0]->get_datatype();
            valid = is_int_family(na) || is_uint_family(na);
            ret_type = na;
        } break;
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV: {
            if (is_array_value(p_op->arguments[0]) || is_array_value(p_op->arguments[1])) {
                break;
            }
            DataType na = p_op->arguments[0]->get_datatype();
            DataType nb = p_op->arguments[1]->get_datatype();
            if (na > nb) {
                SWAP(na, nb); // The order does not matter below.
            }
            if (na == nb) {
                valid = na > TYPE_BVEC4 && na <= TYPE_MAT4;
                ret_type = na;
            } else if (na == TYPE_INT && nb >= TYPE_IVEC2 && nb <= TYPE_IVEC4) {
                valid = true;
                ret_type = nb;
            } else if (na == TYPE_UINT && nb >= TYPE_UVEC2 && nb <= TYPE_UVEC4) {
                valid = true;
                ret_type = nb;
            } else if (na == TYPE_FLOAT && nb >= TYPE_VEC2 && nb <= TYPE_MAT4) {
                valid = true;
                ret_type = nb;
            } else if (p_op->op == OP_MUL && na >= TYPE_VEC2 && na <= TYPE_VEC4 && nb >= TYPE_MAT2 && nb <= TYPE_MAT4 &&
                       matrix_vector(nb) == na) {
                valid = true;
                ret_type = na;
            }
        } break;
        case OP_ASSIGN_ADD:
        case OP_ASSIGN_SUB:
        case OP_ASSIGN_MUL:
        case OP_ASSIGN_DIV: {
            if (is_array_value(p_op->arguments[0]) || is_array_value(p_op->arguments[1])) {
                break;
            }
            const DataType na = p_op->arguments[0]->get_datatype();
            const DataType nb = p_op->arguments[1]->get_datatype();
            if (na == nb) {
                valid = na > TYPE_BVEC4 && na <= TYPE_MAT4;
            } else if (nb == TYPE_INT) {
                valid = na >= TYPE_IVEC2 && na <= TYPE_IVEC4;
            } else if (nb == TYPE_UINT) {
                valid = na >= TYPE_UVEC2 && na <= TYPE_UVEC4;
            } else if (nb == TYPE_FLOAT) {
                valid = na >= TYPE_VEC2 && na <= TYPE_MAT4;
            } else if (p_op->op == OP_ASSIGN_MUL && na >= TYPE_VEC2 && na <= TYPE_VEC4 && nb >= TYPE_MAT2 &&
                       nb <= TYPE_MAT4) {
                valid = matrix_vector(nb) == na;
            }
            ret_type = na;
        } break;
        case OP_MOD:
        case OP_SHIFT_LEFT:
        case OP_SHIFT_RIGHT:
        case OP_ASSIGN_MOD:
        case OP_ASSIGN_SHIFT_LEFT:
        case OP_ASSIGN_SHIFT_RIGHT:
        case OP_ASSIGN_BIT_AND:
        case OP_ASSIGN_BIT_OR:
        case OP_ASSIGN_BIT_XOR:
        case OP_BIT_AND:
        case OP_BIT_OR:
        case OP_BIT_XOR: {
            if (is_array_value(p_op->arguments[0]) || is_array_value(p_op->arguments[1])) {
                break;
            }
            DataType na = p_op->arguments[0]->get_datatype();
            DataType nb = p_op->arguments[1]->get_datatype();
            const bool order_free = p_op->op == OP_BIT_AND || p_op->op == OP_BIT_OR || p_op->op == OP_BIT_XOR;
            if (order_free && is_scalar_type(na) && !is_scalar_type(nb)) {
                SWAP(na, nb);
            }
            // Left: the integer value; right: the same type or its scalar.
            if (na == TYPE_INT || (na >= TYPE_IVEC2 && na <= TYPE_IVEC4)) {
                valid = nb == TYPE_INT || nb == na;
            } else if (na == TYPE_UINT || (na >= TYPE_UVEC2 && na <= TYPE_UVEC4)) {
                valid = nb == TYPE_UINT || nb == na;
            }
            ret_type = na;
        } break;
        case OP_ASSIGN: {
            const int sa = p_op->arguments[0]->is_indexed() ? 0 : p_op->arguments[0]->get_array_size();
            const int sb = p_op->arguments[1]->is_indexed() ? 0 : p_op->arguments[1]->get_array_size();
            if (sa != sb) {
                break;
            }
            const DataType na = p_op->arguments[0]->get_datatype();
            const DataType nb = p_op->arguments[1]->get_datatype();
            if (na == TYPE_STRUCT || nb == TYPE_STRUCT) {
                valid = p_op->arguments[0]->get_datatype_name() == p_op->arguments[1]->get_datatype_name();
            } else {
                valid = na == nb;
            }
            ret_type = na;
            ret_size = sa;
        } break;
        case OP_SELECT_IF: {
            const int sb = p_op->arguments[1]->is_indexed() ? 0 : p_op->arguments[1]->get_array_size();
            const int sc = p_op->arguments[2]->is_indexed() ? 0 : p_op->arguments[2]->get_array_size();
            if (sb != sc) {
                break;
            }
            const DataType na = p_op->arguments[0]->get_datatype();
            const DataType nb = p_op->arguments[1]->get_datatype();
            const DataType nc = p_op->arguments[2]->get_datatype();
            if (nb == TYPE_STRUCT && nc == TYPE_STRUCT) {
                if (p_op->arguments[1]->get_datatype_name() != p_op->arguments[2]->get_datatype_name()) {
                    break;
                }
                ret_struct = p_op->arguments[1]->get_datatype_name();
            }
            valid = na == TYPE_BOOL && nb == nc && !is_sampler_type(nb);
            ret_type = nb;
            ret_size = sb;
        } break;
        default: {
            ERR_FAIL_V(false);
        }
    }

    if (r_ret_type) {
        *r_ret_type = ret_type;
    }
    if (r_ret_size) {
        *r_ret_size = ret_size;
    }
    if (r_ret_struct_name) {
        *r_ret_struct_name = ret_struct;
    }

    if (valid && (!p_block || p_block->use_op_eval)) {
        p_op->return_cache = ret_type;
        return _eval_operator(p_block, p_function_info, p_op);
    }
    return valid;
}

Vector<ShaderLanguage::Scalar> ShaderLanguage::_operand_values(const BlockNode *p_block,
                                                               const FunctionInfo &p_function_info, Node *p_node) {
    Vector<Scalar> values;
    if (p_node->type == Node::NODE_TYPE_VARIABLE) {
        _find_identifier(p_block, false, p_function_info, static_cast<VariableNode *>(p_node)->name, nullptr, nullptr,
                         nullptr, nullptr, nullptr, &values);
    } else {
        values = p_node->get_values();
    }
    return values;
}

bool ShaderLanguage::_eval_operator(const BlockNode *p_block, const FunctionInfo &p_function_info, OperatorNode *p_op) {
    switch (p_op->op) {
        case OP_EQUAL:
        case OP_NOT_EQUAL:
        case OP_LESS:
        case OP_LESS_EQUAL:
        case OP_GREATER:
        case OP_GREATER_EQUAL:
        case OP_AND:
        case OP_OR:
        case OP_ADD:
        case OP_SUB:
        case OP_MUL:
        case OP_DIV:
        case OP_MOD:
        case OP_SHIFT_LEFT:
        case OP_SHIFT_RIGHT:
        case OP_BIT_AND:
        case OP_BIT_OR:
        case OP_BIT_XOR: {
            const DataType a = p_op->arguments[0]->get_datatype();
            const DataType b = p_op->arguments[1]->get_datatype();
            const Vector<Scalar> va = _operand_values(p_block, p_function_info, p_op->arguments[0]);
            const Vector<Scalar> vb = _operand_values(p_block, p_function_info, p_op->arguments[1]);
            const DataType ret = p_op->get_datatype();
            const bool transform =
                p_op->op == OP_MUL && ((a >= TYPE_MAT2 && a <= TYPE_MAT4 && (b == a || b == matrix_vector(a))) ||
                                       (b >= TYPE_MAT2 && b <= TYPE_MAT4 && a == matrix_vector(b)));
            if (transform) {
                p_op->values = _eval_vector_transform(va, vb, a, b, ret);
                return true;
            }
            bool is_valid = true;
            p_op->values = _eval_vector(va, vb, a, b, ret, p_op->op, is_valid);
            if (!is_valid) {
                p_op->values.clear();
            }
            return is_valid;
        }
        case OP_NOT:
        case OP_NEGATE:
        case OP_BIT_INVERT: {
            const Vector<Scalar> va = _operand_values(p_block, p_function_info, p_op->arguments[0]);
            p_op->values = _eval_unary_vector(va, p_op->get_datatype(), p_op->op);
            return true;
        }
        default:
            return true;
    }
}

ShaderLanguage::Scalar ShaderLanguage::_eval_scalar(const Scalar &p_a, const Scalar &p_b, Operator p_op,
                                                    DataType p_ret_type, bool &r_is_valid) {
    Scalar r;
    r.uint = 0;
    const DataType base = get_scalar_type(p_ret_type);
    // Integer arithmetic runs on uint32_t so wrap-around is defined and INT_MIN / -1 cannot trap.
    const uint32_t ua = p_a.uint;
    const uint32_t ub = p_b.uint;
    switch (p_op) {
        case OP_EQUAL:
        case OP_NOT_EQUAL:
            if (base == TYPE_FLOAT) {
                r.boolean = p_a.real == p_b.real;
            } else if (base == TYPE_BOOL) {
                r.boolean = p_a.boolean == p_b.boolean;
            } else {
                r.boolean = ua == ub;
            }
            break;
        case OP_LESS:
            r.boolean = base == TYPE_FLOAT ? p_a.real < p_b.real : (base == TYPE_INT ? p_a.sint < p_b.sint : ua < ub);
            break;
        case OP_LESS_EQUAL:
            r.boolean =
                base == TYPE_FLOAT ? p_a.real <= p_b.real : (base == TYPE_INT ? p_a.sint <= p_b.sint : ua <= ub);
            break;
        case OP_GREATER:
            r.boolean = base == TYPE_FLOAT ? p_a.real > p_b.real : (base == TYPE_INT ? p_a.sint > p_b.sint : ua > ub);
            break;
        case OP_GREATER_EQUAL:
            r.boolean =
                base == TYPE_FLOAT ? p_a.real >= p_b.real : (base == TYPE_INT ? p_a.sint >= p_b.sint : ua >= ub);
            break;
        case OP_AND:
            r.boolean = p_a.boolean && p_b.boolean;
            break;
        case OP_OR:
            r.boolean = p_a.boolean || p_b.boolean;
            break;
        case OP_ADD:
            if (base == TYPE_FLOAT) {
                r.real = p_a.real + p_b.real;
            } else {
                r.uint = ua + ub;
            }
            break;
        case OP_SUB:
            if (base == TYPE_FLOAT) {
                r.real = p_a.real - p_b.real;
            } else {
                r.uint = ua - ub;
            }
            break;
        case OP_MUL:
            if (base == TYPE_FLOAT) {
                r.real = p_a.real * p_b.real;
            } else {
                r.uint = ua * ub;
            }
            break;
        case OP_DIV:
            if (base == TYPE_FLOAT) {
                r.real = p_a.real / p_b.real;
            } else if (ub == 0) {
                _set_error(RTR("Division by zero error."));
                r_is_valid = false;
            } else if (base == TYPE_INT) {
                if (p_a.sint == INT32_MIN && p_b.sint == -1) {
                    r.sint = INT32_MIN;
                } else {
                    r.sint = p_a.sint / p_b.sint;
                }
            } else {
                r.uint = ua / ub;
            }
            break;
        case OP_MOD:
            if (ub == 0) {
                _set_error(RTR("Modulo by zero error."));
                r_is_valid = false;
            } else if (base == TYPE_INT) {
                if (p_b.sint == -1) {
                    r.sint = 0;
                } else {
                    r.sint = p_a.sint % p_b.sint;
                }
            } else {
                r.uint = ua % ub;
            }
            break;
        case OP_SHIFT_LEFT:
            r.uint = ua << (ub % 32u);
            break;
        case OP_SHIFT_RIGHT:
            if (base == TYPE_INT) {
                // Arithmetic shift, written without relying on implementation-defined behaviour.
                const uint32_t s = ub % 32u;
                r.uint = (ua >> s) | ((p_a.sint < 0 && s > 0) ? ~(0xFFFFFFFFu >> s) : 0u);
            } else {
                r.uint = ua >> (ub % 32u);
            }
            break;
        case OP_BIT_AND:
            r.uint = ua & ub;
            break;
        case OP_BIT_OR:
            r.uint = ua | ub;
            break;
        case OP_BIT_XOR:
            r.uint = ua ^ ub;
            break;
        default:
            break;
    }
    return r;
}

Vector<ShaderLanguage::Scalar> ShaderLanguage::_eval_vector(const Vector<Scalar> &p_va, const Vector<Scalar> &p_vb,
                                                            DataType p_left_type, DataType p_right_type,
                                                            DataType p_ret_type, Operator p_op, bool &r_is_valid) {
    Vector<Scalar> result;
    const int cl = int(get_datatype_component_count(p_left_type));
    const int cr = int(get_datatype_component_count(p_right_type));
    const int ct = int(get_datatype_component_count(p_ret_type));
    if (cl < 1 || cr < 1 || ct < 1 || p_va.size() != cl || p_vb.size() != cr) {
        return result;
    }
    const bool comparison = p_op == OP_EQUAL || p_op == OP_NOT_EQUAL || p_op == OP_LESS || p_op == OP_LESS_EQUAL ||
                            p_op == OP_GREATER || p_op == OP_GREATER_EQUAL;
    const DataType kind = comparison ? p_left_type : p_ret_type;

    if (p_op == OP_EQUAL || p_op == OP_NOT_EQUAL) {
        bool all_equal = true;
        for (int i = 0; i < MAX(cl, cr); i++) {
            const Scalar s = _eval_scalar(p_va[MIN(i, cl - 1)], p_vb[MIN(i, cr - 1)], OP_EQUAL, kind, r_is_valid);
            all_equal = all_equal && s.boolean;
        }
        Scalar r;
        r.uint = 0;
        r.boolean = p_op == OP_EQUAL ? all_equal : !all_equal;
        result.push_back(r);
        return result;
    }

    for (int i = 0; i < ct; i++) {
        const Scalar s = _eval_scalar(p_va[MIN(i, cl - 1)], p_vb[MIN(i, cr - 1)], p_op, kind, r_is_valid);
        if (!r_is_valid) {
            return result;
        }
        result.push_back(s);
    }
    return result;
}

Vector<ShaderLanguage::Scalar> ShaderLanguage::_eval_vector_transform(const Vector<Scalar> &p_va,
                                                                      const Vector<Scalar> &p_vb, DataType p_left_type,
                                                                      DataType p_right_type, DataType p_ret_type) {
    Vector<Scalar> result;
    const int cl = int(get_datatype_component_count(p_left_type));
    const int cr = int(get_datatype_component_count(p_right_type));
    const int ct = int(get_datatype_component_count(p_ret_type));
    if (cl < 1 || cr < 1 || ct < 1 || p_va.size() != cl || p_vb.size() != cr) {
        return result;
    }
    const bool left_matrix = p_left_type >= TYPE_MAT2 && p_left_type <= TYPE_MAT4;
    const bool right_matrix = p_right_type >= TYPE_MAT2 && p_right_type <= TYPE_MAT4;
    const int n = left_matrix ? int(p_left_type - TYPE_MAT2) + 2 : int(p_right_type - TYPE_MAT2) + 2;
    result.resize(ct);
    Scalar *w = result.ptrw();
    if (!left_matrix) {
        for (int i = 0; i < n; i++) {
            float sum = 0.0f;
            for (int j = 0; j < n; j++) {
                sum += p_va[j].real * p_vb[i * n + j].real;
            }
            w[i].real = sum;
        }
    } else if (!right_matrix) {
        for (int i = 0; i < n; i++) {
            float sum = 0.0f;
            for (int j = 0; j < n; j++) {
                sum += p_va[j * n + i].real * p_vb[j].real;
            }
            w[i].real = sum;
        }
    } else {
        for (int c = 0; c < n; c++) {
            for (int r = 0; r < n; r++) {
                float sum = 0.0f;
                for (int k = 0; k < n; k++) {
                    sum += p_va[k * n + r].real * p_vb[c * n + k].real;
                }
                w[c * n + r].real = sum;
            }
        }
    }
    return result;
}

Vector<ShaderLanguage::Scalar> ShaderLanguage::_eval_unary_vector(const Vector<Scalar> &p_va, DataType p_ret_type,
                                                                  Operator p_op) {
    Vector<Scalar> result;
    const int ct = int(get_datatype_component_count(p_ret_type));
    if (ct < 1 || p_va.size() != ct) {
        return result;
    }
    const DataType base = get_scalar_type(p_ret_type);
    for (int i = 0; i < ct; i++) {
        Scalar v = p_va[i];
        switch (p_op) {
            case OP_NOT:
                v.boolean = !v.boolean;
                break;
            case OP_NEGATE:
                if (base == TYPE_FLOAT) {
                    v.real = -v.real;
                } else {
                    v.uint = 0u - v.uint;
                }
                break;
            case OP_BIT_INVERT:
                v.uint = ~v.uint;
                break;
            default:
                break;
        }
        result.push_back(v);
    }
    return result;
}

bool ShaderLanguage::convert_constant(ConstantNode *p_constant, DataType p_to_type, Scalar *p_value) {
    if (p_constant->datatype == p_to_type) {
        if (p_value) {
            for (int i = 0; i < p_constant->values.size(); i++) {
                p_value[i] = p_constant->values[i];
            }
        }
        return true;
    }
    if (p_constant->values.is_empty()) {
        return false;
    }
    const Scalar v = p_constant->values[0];
    if (p_constant->datatype == TYPE_INT && p_to_type == TYPE_FLOAT) {
        if (p_value) {
            p_value->real = float(v.sint);
        }
        return true;
    } else if (p_constant->datatype == TYPE_UINT && p_to_type == TYPE_FLOAT) {
        if (p_value) {
            p_value->real = float(v.uint);
        }
        return true;
    } else if (p_constant->datatype == TYPE_INT && p_to_type == TYPE_UINT) {
        if (v.sint < 0) {
            return false;
        }
        if (p_value) {
            p_value->uint = v.uint;
        }
        return true;
    } else if (p_constant->datatype == TYPE_UINT && p_to_type == TYPE_INT) {
        if (v.uint > 0x7FFFFFFFu) {
            return false;
        }
        if (p_value) {
            p_value->sint = v.sint;
        }
        return true;
    }
    return false;
}

/* Calls */

namespace shader_language_internal {
String arg_text(ShaderLanguage::DataType p_type, const String &p_struct_name, int p_array_size) {
    String s = p_type == ShaderLanguage::TYPE_STRUCT ? p_struct_name : ShaderLanguage::get_datatype_name(p_type);
    if (p_array_size > 0) {
        s += "[" + itos(p_array_size) + "]";
    }
    return s;
}

bool is_low_end_renderer() {
    // Without a rendering server there is no low-end renderer to restrict to.
    return RenderingServer::get_singleton() && RenderingServer::get_singleton()->is_low_end();
}
} // namespace shader_language_internal

bool ShaderLanguage::_validate_function_call(BlockNode *p_block, const FunctionInfo &p_function_info,
                                             OperatorNode *p_func, DataType *r_ret_type, StringName *r_ret_type_str,
                                             bool *r_is_custom_function) {
    ERR_FAIL_COND_V(p_func->op != OP_CALL && p_func->op != OP_CONSTRUCT, false);
    ERR_FAIL_COND_V(p_func->arguments[0]->type != Node::NODE_TYPE_VARIABLE, false);

    const VariableNode *callee = static_cast<const VariableNode *>(p_func->arguments[0]);
    const StringName name = callee->name;
    const StringName rname = callee->rname;
    const int argcount = p_func->arguments.size() - 1;

    Vector<DataType> args;
    Vector<StringName> args2;
    Vector<int> args3;
    for (int i = 1; i < p_func->arguments.size(); i++) {
        args.push_back(p_func->arguments[i]->get_datatype());
        args2.push_back(p_func->arguments[i]->get_datatype_name());
        args3.push_back(p_func->arguments[i]->get_array_size());
    }

    if (stages) {
        for (const KeyValue<StringName, FunctionInfo> &E : *stages) {
            if (!E.value.stage_functions.has(name)) {
                continue;
            }
            const StageFunctionInfo &sf = E.value.stage_functions[name];
            if (argcount != sf.arguments.size()) {
                _set_error(vformat(
                    RTR("Invalid number of arguments when calling stage function '%s', which expects %d argument(s)."),
                    String(name), sf.arguments.size()));
                return false;
            }
            for (int i = 0; i < argcount; i++) {
                if (args[i] != sf.arguments[i].type) {
                    _set_error(
                        vformat(RTR("Invalid argument type when calling stage function '%s', type expected is '%s'."),
                                String(name), get_datatype_name(sf.arguments[i].type)));
                    return false;
                }
            }
            if (r_ret_type) {
                *r_ret_type = sf.return_type;
            }
            if (r_ret_type_str) {
                *r_ret_type_str = StringName();
            }
            return true;
        }
    }

    bool failed_builtin = false;
    int unsupported_builtin = -1;

    if (argcount <= 4) {
        for (int idx = 0; builtin_func_defs[idx].name; idx++) {
            if (completion_class != builtin_func_defs[idx].tag) {
                continue;
            }
            if (name != builtin_func_defs[idx].name) {
                continue;
            }
            failed_builtin = true;
            bool fail = false;
            for (int i = 0; i < argcount; i++) {
                Node *arg = p_func->arguments[i + 1];
                if (arg->type == Node::NODE_TYPE_ARRAY) {
                    const ArrayNode *anode = static_cast<const ArrayNode *>(arg);
                    if (anode->call_expression == nullptr && !anode->is_indexed()) {
                        fail = true;
                        break;
                    }
                }
                if (is_scalar_type(args[i]) && arg->type == Node::NODE_TYPE_CONSTANT &&
                    convert_constant(static_cast<ConstantNode *>(arg), builtin_func_defs[idx].argument_types[i])) {
                    continue;
                }
                if (args[i] != builtin_func_defs[idx].argument_types[i]) {
                    fail = true;
                    break;
                }
            }
            if (!fail) {
                if (builtin_func_defs[idx].high_end_only && is_low_end_renderer()) {
                    unsupported_builtin = idx;
                    continue;
                }
                if (argcount != 4 && builtin_func_defs[idx].argument_types[argcount] != TYPE_VOID) {
                    continue;
                }
                const String fname = builtin_func_defs[idx].name;

                if (fname == "textureGather" && argcount >= 3) {
                    Node *arg = p_func->arguments[3];
                    const Vector<Scalar> values = _operand_values(p_block, p_function_info, arg);
                    if (values.is_empty() || arg->get_datatype() != TYPE_INT || values[0].uint >= 4u) {
                        _set_error(vformat(RTR("Expected integer constant within [%d..%d] range."), 0, 3));
                        return false;
                    }
                }

                for (int oa = 0; builtin_func_out_args[oa].name; oa++) {
                    if (fname != builtin_func_out_args[oa].name) {
                        continue;
                    }
                    for (int k = 0; k < 2; k++) {
                        const int arg_idx = builtin_func_out_args[oa].out_arguments[k];
                        if (arg_idx < 0) {
                            break;
                        }
                        if (arg_idx >= argcount) {
                            continue;
                        }
                        Node *arg = p_func->arguments[arg_idx + 1];
                        const String const_msg =
                            vformat(RTR("A constant value cannot be passed for the '%s' parameter."), "out");
                        StringName var_name;
                        if (arg->type == Node::NODE_TYPE_VARIABLE) {
                            const VariableNode *vn = static_cast<const VariableNode *>(arg);
                            if (vn->is_const || shader->uniforms.has(vn->name)) {
                                _set_error(const_msg);
                                return false;
                            }
                            if (shader->varyings.has(vn->name)) {
                                _set_error(vformat(RTR("Varyings cannot be passed for the '%s' parameter."), "out"));
                                return false;
                            }
                            if (p_function_info.built_ins.has(vn->name) &&
                                p_function_info.built_ins[vn->name].constant) {
                                _set_error(const_msg);
                                return false;
                            }
                            var_name = vn->name;
                        } else if (arg->type == Node::NODE_TYPE_MEMBER || arg->type == Node::NODE_TYPE_ARRAY) {
                            if ((arg->type == Node::NODE_TYPE_MEMBER &&
                                 static_cast<const MemberNode *>(arg)->basetype_const) ||
                                (arg->type == Node::NODE_TYPE_ARRAY && static_cast<const ArrayNode *>(arg)->is_const)) {
                                _set_error(const_msg);
                                return false;
                            }
                            const Node *n = arg;
                            while (n && n->type == Node::NODE_TYPE_MEMBER) {
                                n = static_cast<const MemberNode *>(n)->owner;
                            }
                            if (n && n->type == Node::NODE_TYPE_VARIABLE) {
                                var_name = static_cast<const VariableNode *>(n)->name;
                            } else if (n && n->type == Node::NODE_TYPE_ARRAY) {
                                var_name = static_cast<const ArrayNode *>(n)->name;
                            } else {
                                _set_error(
                                    vformat(RTR("Argument %d of function '%s' is not a variable, array, or member."),
                                            arg_idx + 1, fname));
                                return false;
                            }
                        } else {
                            _set_error(vformat(RTR("Argument %d of function '%s' is not a variable, array, or member."),
                                               arg_idx + 1, fname));
                            return false;
                        }

                        bool found = false;
                        for (const BlockNode *b = p_block; b && !found; b = b->parent_block) {
                            if (b->variables.has(var_name) || p_function_info.built_ins.has(var_name)) {
                                found = true;
                                break;
                            }
                            if (b->parent_function) {
                                for (int j = 0; j < b->parent_function->arguments.size(); j++) {
                                    if (b->parent_function->arguments[j].name == var_name) {
                                        found = true;
                                        break;
                                    }
                                }
                            }
                        }
                        if (!found) {
                            _set_error(vformat(
                                RTR("Argument %d of function '%s' can only take a local variable, array, or member."),
                                arg_idx + 1, fname));
                            return false;
                        }
                    }
                }

                for (int i = 0; i < argcount; i++) {
                    const DataType param = builtin_func_defs[idx].argument_types[i];
                    Node *arg = p_func->arguments[i + 1];
                    if (is_scalar_type(args[i]) && args[i] != param && arg->type == Node::NODE_TYPE_CONSTANT) {
                        ConstantNode *converted = alloc_node<ConstantNode>();
                        converted->datatype = param;
                        converted->values.resize(1);
                        convert_constant(static_cast<ConstantNode *>(arg), param, converted->values.ptrw());
                        p_func->arguments.write[i + 1] = converted;
                    }
                }
                if (r_ret_type) {
                    *r_ret_type = builtin_func_defs[idx].return_type;
                }
                return true;
            }
        }
    }

    if (unsupported_builtin >= 0) {
        String arglist;
        for (int i = 0; i < argcount; i++) {
            if (i > 0) {
                arglist += ", ";
            }
            arglist += get_datatype_name(builtin_func_defs[unsupported_builtin].argument_types[i]);
        }
        _set_error(vformat(RTR("Built-in function \"%s(%s)\" is only supported on high-end platforms."), String(name),
                           arglist));
        return false;
    }
    if (failed_builtin) {
        String arglist;
        for (int i = 0; i < argcount; i++) {
            if (i > 0) {
                arglist += ",";
            }
            arglist += arg_text(args[i], args2[i], args3[i]);
        }
        _set_error(vformat(RTR("Invalid arguments for the built-in function: \"%s(%s)\"."), String(name), arglist));
        return false;
    }

    // User functions.
    StringName exclude_function;
    for (const BlockNode *b = p_block; b; b = b->parent_block) {
        if (b->parent_function) {
            exclude_function = b->parent_function->name;
        }
    }
    if (name == exclude_function) {
        _set_error(RTR("Recursion is not allowed."));
        return false;
    }

    struct Mismatch {
        String arglist;
        int index;
        String expected;
        String got;
    };
    Vector<Mismatch> mismatches;
    int last_arg_count = 0;
    bool exists = false;
    String arg_list;

    for (int i = 0; i < shader->vfunctions.size(); i++) {
        if (rname != shader->vfunctions[i].rname) {
            continue;
        }
        exists = true;
        if (!shader->vfunctions[i].callable) {
            _set_error(vformat(RTR("Function '%s' can't be called from source code."), String(name)));
            return false;
        }
        FunctionNode *pfunc = shader->vfunctions[i].function;
        arg_list = "";
        for (int j = 0; j < pfunc->arguments.size(); j++) {
            if (j > 0) {
                arg_list += ", ";
            }
            arg_list +=
                arg_text(pfunc->arguments[j].type, pfunc->arguments[j].struct_name, pfunc->arguments[j].array_size);
        }
        if (pfunc->arguments.size() != argcount) {
            last_arg_count = pfunc->arguments.size();
            continue;
        }

        const bool single = function_overload_count.has(rname) && function_overload_count[rname] == 0;
        bool fail = false;
        for (int j = 0; j < argcount; j++) {
            const FunctionNode::Argument &param = pfunc->arguments[j];
            Node *arg = p_func->arguments[j + 1];
            if (single && is_scalar_type(args[j]) && arg->type == Node::NODE_TYPE_CONSTANT && args3[j] == 0 &&
                convert_constant(static_cast<ConstantNode *>(arg), param.type)) {
                continue;
            }
            if (args[j] == param.type && (args[j] != TYPE_STRUCT || args2[j] == param.struct_name) &&
                args3[j] == param.array_size) {
                continue;
            }
            Mismatch m;
            m.arglist = arg_list;
            m.index = j + 1;
            m.expected = arg_text(param.type, param.struct_name, param.array_size);
            m.got = arg_text(args[j], args2[j], args3[j]);
            mismatches.push_back(m);
            fail = true;
            break;
        }
        if (fail) {
            continue;
        }

        for (int j = 0; j < argcount; j++) {
            const DataType param = pfunc->arguments[j].type;
            Node *arg = p_func->arguments[j + 1];
            if (is_scalar_type(args[j]) && args[j] != param && arg->type == Node::NODE_TYPE_CONSTANT) {
                ConstantNode *converted = alloc_node<ConstantNode>();
                converted->datatype = param;
                converted->values.resize(1);
                convert_constant(static_cast<ConstantNode *>(arg), param, converted->values.ptrw());
                p_func->arguments.write[j + 1] = converted;
            }
        }
        if (r_ret_type) {
            *r_ret_type = pfunc->return_type;
            if (pfunc->return_type == TYPE_STRUCT && r_ret_type_str) {
                *r_ret_type_str = pfunc->return_struct_name;
            }
        }
        if (r_is_custom_function) {
            *r_is_custom_function = true;
        }
        return true;
    }

    if (mismatches.size() == 1) {
        const Mismatch &m = mismatches[0];
        _set_error(vformat(RTR("No matching function for \"%s(%s)\" call: argument %d should be %s but is %s."),
                           String(rname), m.arglist, m.index, m.expected, m.got));
    } else if (mismatches.size() > 1) {
        String msg = vformat(RTR("No matching function for \"%s\" call:"), String(rname));
        for (int i = 0; i < mismatches.size(); i++) {
            const Mismatch &m = mismatches[i];
            msg +=
                "\n\t" + vformat(RTR("candidate function \"%s(%s)\" not viable, argument %d should be %s but is %s."),
                                 String(rname), m.arglist, m.index, m.expected, m.got);
        }
        _set_error(msg);
    }
    if (exists) {
        if (argcount < last_arg_count) {
            _set_error(vformat(RTR("Too few arguments for \"%s(%s)\" call. Expected at least %d but received %d."),
                               String(rname), arg_list, last_arg_count, argcount));
        } else if (argcount > last_arg_count) {
            _set_error(vformat(RTR("Too many arguments for \"%s(%s)\" call. Expected at most %d but received %d."),
                               String(rname), arg_list, last_arg_count, argcount));
        }
    }
    return false;
}

bool ShaderLanguage::_parse_function_arguments(BlockNode *p_block, const FunctionInfo &p_function_info,
                                               OperatorNode *p_func, int *r_complete_arg) {
    TkPos pos = _get_tkpos();
    Token tk = _get_token();
    if (tk.type == TK_PARENTHESIS_CLOSE) {
        return true;
    }
    _set_tkpos(pos);

    while (true) {
        if (r_complete_arg) {
            pos = _get_tkpos();
            tk = _get_token();
            if (tk.type == TK_CURSOR) {
                *r_complete_arg = p_func->arguments.size() - 1;
            } else {
                _set_tkpos(pos);
            }
        }
        Node *arg = _parse_and_reduce_expression(p_block, p_function_info);
        if (!arg) {
            return false;
        }
        if (is_const_decl && arg->type == Node::NODE_TYPE_VARIABLE && !static_cast<VariableNode *>(arg)->is_const) {
            _set_error(RTR("Expected constant expression."));
            return false;
        }
        p_func->arguments.push_back(arg);

        tk = _get_token();
        if (tk.type == TK_PARENTHESIS_CLOSE) {
            return true;
        } else if (tk.type != TK_COMMA) {
            _set_error(RTR("Expected ',' or ')' after argument."));
            return false;
        }
    }
}

bool ShaderLanguage::_compare_datatypes(DataType p_datatype_a, String p_datatype_name_a, int p_array_size_a,
                                        DataType p_datatype_b, String p_datatype_name_b, int p_array_size_b) {
    bool result = true;
    if (p_datatype_a == TYPE_STRUCT || p_datatype_b == TYPE_STRUCT) {
        result = p_datatype_name_a == p_datatype_name_b;
    } else {
        result = p_datatype_a == p_datatype_b;
    }
    result = result && p_array_size_a == p_array_size_b;
    if (!result) {
        _set_error(vformat(RTR("Invalid assignment of '%s' to '%s'."),
                           arg_text(p_datatype_b, p_datatype_name_b, p_array_size_b),
                           arg_text(p_datatype_a, p_datatype_name_a, p_array_size_a)));
    }
    return result;
}

bool ShaderLanguage::_compare_datatypes_in_nodes(Node *p_a, Node *p_b) {
    return _compare_datatypes(p_a->get_datatype(), p_a->get_datatype_name(), p_a->get_array_size(), p_b->get_datatype(),
                              p_b->get_datatype_name(), p_b->get_array_size());
}

bool ShaderLanguage::_validate_restricted_func(const StringName &p_name, const CallInfo *p_func_info,
                                               bool p_is_builtin_hint) {
    const bool in_vertex = p_func_info->name == StringName("vertex");
    if (!p_is_builtin_hint) {
        for (const CallInfo *ci : p_func_info->calls) {
            if (in_vertex && ci->name != p_name) {
                continue;
            }
            if (!_validate_restricted_func(p_name, ci, false)) {
                return false;
            }
        }
    }
    if (p_func_info->uses_restricted_items.is_empty()) {
        return true;
    }
    const Pair<StringName, CallInfo::Item> &first = p_func_info->uses_restricted_items.front()->get();
    if (first.second.type == CallInfo::Item::ITEM_TYPE_VARYING && shader->varyings.has(first.first) &&
        shader->varyings[first.first].stage == ShaderNode::Varying::STAGE_VERTEX) {
        return true;
    }
    _set_tkpos(first.second.pos);
    if (in_vertex) {
        _set_error(
            vformat(RTR("'%s' cannot be used within the '%s' processor function."), String(first.first), "vertex"));
    } else {
        _set_error(vformat(RTR("'%s' cannot be used here, because '%s' is called by the '%s' processor function (which "
                               "is not allowed)."),
                           String(first.first), String(p_func_info->name), "vertex"));
    }
    return false;
}
