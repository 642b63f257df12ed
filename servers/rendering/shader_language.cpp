#include "servers/rendering/shader_language.h"

#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "core/string/char_utils.h"
#include "core/variant/vformat.h"

#if __has_include("servers/rendering/shader_language_builtins.h")
#include "servers/rendering/shader_language_builtins.h"
#else
// The built-in function table lives beside this file once it lands; until then the parser works
// with an empty one.
namespace shader_language_internal {
struct BuiltinFuncDef {
    const char *name;
    ShaderLanguage::DataType return_type;
    ShaderLanguage::DataType argument_types[5];
    const char *argument_names[5];
    ShaderLanguage::SubClassTag tag;
    bool high_end_only;
};
const BuiltinFuncDef builtin_func_defs[] = {
    {nullptr, ShaderLanguage::TYPE_VOID, {ShaderLanguage::TYPE_VOID}, {nullptr}, ShaderLanguage::TAG_GLOBAL, false},
};
} // namespace shader_language_internal
#endif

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

ShaderLanguage::Token ShaderLanguage::_get_token() {
#define GETCHAR(m_idx) _peek(m_idx)
    while (true) {
        char_idx++;
        if (char_idx > code.length()) {
            return _make_token(TK_EOF);
        }
        const char32_t c = GETCHAR(-1);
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
            case '=':
                if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_EQUAL);
                }
                return _make_token(TK_OP_ASSIGN);
            case '<':
                if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_LESS_EQUAL);
                } else if (GETCHAR(0) == '<') {
                    char_idx++;
                    if (GETCHAR(0) == '=') {
                        char_idx++;
                        return _make_token(TK_OP_ASSIGN_SHIFT_LEFT);
                    }
                    return _make_token(TK_OP_SHIFT_LEFT);
                }
                return _make_token(TK_OP_LESS);
            case '>':
                if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_GREATER_EQUAL);
                } else if (GETCHAR(0) == '>') {
                    char_idx++;
                    if (GETCHAR(0) == '=') {
                        char_idx++;
                        return _make_token(TK_OP_ASSIGN_SHIFT_RIGHT);
                    }
                    return _make_token(TK_OP_SHIFT_RIGHT);
                }
                return _make_token(TK_OP_GREATER);
            case '!':
                if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_NOT_EQUAL);
                }
                return _make_token(TK_OP_NOT);
            case '{':
                return _make_token(TK_CURLY_BRACKET_OPEN);
            case '}':
                return _make_token(TK_CURLY_BRACKET_CLOSE);
            case '[':
                return _make_token(TK_BRACKET_OPEN);
            case ']':
                return _make_token(TK_BRACKET_CLOSE);
            case '^':
                if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_ASSIGN_BIT_XOR);
                }
                return _make_token(TK_OP_BIT_XOR);
            case '~':
                return _make_token(TK_OP_BIT_INVERT);
            case '&':
                if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_ASSIGN_BIT_AND);
                } else if (GETCHAR(0) == '&') {
                    char_idx++;
                    return _make_token(TK_OP_AND);
                }
                return _make_token(TK_OP_BIT_AND);
            case '|':
                if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_ASSIGN_BIT_OR);
                } else if (GETCHAR(0) == '|') {
                    char_idx++;
                    return _make_token(TK_OP_OR);
                }
                return _make_token(TK_OP_BIT_OR);
            case '*':
                if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_ASSIGN_MUL);
                }
                return _make_token(TK_OP_MUL);
            case '+':
                if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_ASSIGN_ADD);
                } else if (GETCHAR(0) == '+') {
                    char_idx++;
                    return _make_token(TK_OP_INCREMENT);
                }
                return _make_token(TK_OP_ADD);
            case '-':
                if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_ASSIGN_SUB);
                } else if (GETCHAR(0) == '-') {
                    char_idx++;
                    return _make_token(TK_OP_DECREMENT);
                }
                return _make_token(TK_OP_SUB);
            case '%':
                if (GETCHAR(0) == '=') {
                    char_idx++;
                    return _make_token(TK_OP_ASSIGN_MOD);
                }
                return _make_token(TK_OP_MOD);
            case '(':
                return _make_token(TK_PARENTHESIS_OPEN);
            case ')':
                return _make_token(TK_PARENTHESIS_CLOSE);
            case '?':
                return _make_token(TK_QUESTION);
            case ',':
                return _make_token(TK_COMMA);
            case ';':
                return _make_token(TK_SEMICOLON);
            case ':':
                return _make_token(TK_COLON);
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
                                state = 4;
                                if (!period_found && !exponent_found) {
                                    error_now = true;
                                } else {
                                    float_suffix_found = true;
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
