#include "servers/rendering/shader_language_builtins.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using DT = ShaderLanguage::DataType;

int argument_count(const BuiltinFunctionEntry &p_row) {
    int count = 0;
    while (count < 5 && p_row.argument_types[count] != ShaderLanguage::TYPE_VOID) {
        count++;
    }
    return count;
}

std::vector<DT> arguments_of(const BuiltinFunctionEntry &p_row) {
    return std::vector<DT>(p_row.argument_types, p_row.argument_types + argument_count(p_row));
}

std::vector<const BuiltinFunctionEntry *> rows_named(const char *p_name) {
    std::vector<const BuiltinFunctionEntry *> rows;
    for (const BuiltinFunctionEntry *row = builtin_func_defs; row->name != nullptr; row++) {
        if (std::strcmp(row->name, p_name) == 0) {
            rows.push_back(row);
        }
    }
    return rows;
}

// Whether a small non-negative literal of type p_literal may stand for a parameter of type p_parameter:
// int and uint literals become float, and int and uint literals convert into each other; bool and float
// literals only match themselves.
bool literal_accepted(DT p_literal, DT p_parameter) {
    if (p_literal == p_parameter) {
        return true;
    }
    const bool integer = p_literal == ShaderLanguage::TYPE_INT || p_literal == ShaderLanguage::TYPE_UINT;
    return integer && (p_parameter == ShaderLanguage::TYPE_FLOAT || p_parameter == ShaderLanguage::TYPE_INT ||
                       p_parameter == ShaderLanguage::TYPE_UINT);
}

// The record that a call with only literal arguments of these types takes: the first whose
// parameters all accept them.
const BuiltinFunctionEntry *first_for_literals(const char *p_name, const std::vector<DT> &p_literals) {
    for (const BuiltinFunctionEntry *row : rows_named(p_name)) {
        const std::vector<DT> parameters = arguments_of(*row);
        if (row->tag != ShaderLanguage::TAG_GLOBAL || parameters.size() != p_literals.size()) {
            continue;
        }
        bool accepted = true;
        for (size_t i = 0; i < parameters.size() && accepted; i++) {
            accepted = literal_accepted(p_literals[i], parameters[i]);
        }
        if (accepted) {
            return row;
        }
    }
    return nullptr;
}

} // namespace

TEST(ShaderBuiltinTable, EndsAfterItsRowsWithTheirNamesInFirstUseOrder) {
    int rows = 0;
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const BuiltinFunctionEntry *row = builtin_func_defs; row->name != nullptr; row++) {
        rows++;
        if (seen.insert(row->name).second) {
            names.push_back(row->name);
        }
    }
    EXPECT_EQ(rows, 751);
    ASSERT_EQ(names.size(), 127u);
    EXPECT_EQ(names.front(), "bvec2");
    EXPECT_EQ(names[15], "int");
    EXPECT_EQ(names[19], "radians");
    EXPECT_EQ(names[62], "length");
    EXPECT_EQ(names[85], "texture");
    EXPECT_EQ(names.back(), "frexp");
}

TEST(ShaderBuiltinTable, FirstAndLastRows) {
    const BuiltinFunctionEntry &first = builtin_func_defs[0];
    EXPECT_STREQ(first.name, "bvec2");
    EXPECT_EQ(first.return_type, ShaderLanguage::TYPE_BVEC2);
    EXPECT_EQ(arguments_of(first), std::vector<DT>{ShaderLanguage::TYPE_BOOL});
    EXPECT_STREQ(first.argument_names[0], "");

    const BuiltinFunctionEntry &last_constructor = builtin_func_defs[131];
    EXPECT_STREQ(last_constructor.name, "mat4");
    EXPECT_EQ(arguments_of(last_constructor), std::vector<DT>{ShaderLanguage::TYPE_MAT3});

    const BuiltinFunctionEntry &first_function = builtin_func_defs[132];
    EXPECT_STREQ(first_function.name, "radians");
    EXPECT_STREQ(first_function.argument_names[0], "degrees");
    EXPECT_EQ(first_function.argument_names[1], nullptr);

    const BuiltinFunctionEntry &last_global = builtin_func_defs[749];
    EXPECT_STREQ(last_global.name, "frexp");
    EXPECT_EQ(arguments_of(last_global), (std::vector<DT>{ShaderLanguage::TYPE_VEC4, ShaderLanguage::TYPE_IVEC4}));
    EXPECT_TRUE(last_global.high_end_only);

    // The array method: no arguments, answers an int, and is the only array-tagged row.
    const BuiltinFunctionEntry &array_length = builtin_func_defs[750];
    EXPECT_STREQ(array_length.name, "length");
    EXPECT_EQ(array_length.tag, ShaderLanguage::TAG_ARRAY);
    EXPECT_EQ(array_length.return_type, ShaderLanguage::TYPE_INT);
    EXPECT_EQ(argument_count(array_length), 0);
    for (int i = 0; i < 750; i++) {
        EXPECT_EQ(builtin_func_defs[i].tag, ShaderLanguage::TAG_GLOBAL) << i;
    }
    EXPECT_EQ(builtin_func_defs[751].name, nullptr);
}

// Constructors fill the first 132 rows; every later row is a function with a name per parameter.
TEST(ShaderBuiltinTable, ConstructorsFirstThenNamedFunctions) {
    const std::set<std::string> type_names = {"bool",  "bvec2", "bvec3", "bvec4", "int",   "ivec2", "ivec3",
                                              "ivec4", "uint",  "uvec2", "uvec3", "uvec4", "float", "vec2",
                                              "vec3",  "vec4",  "mat2",  "mat3",  "mat4"};
    for (int i = 0; i < BUILTIN_FUNC_DEF_COUNT; i++) {
        const BuiltinFunctionEntry &row = builtin_func_defs[i];
        SCOPED_TRACE(std::to_string(i) + " " + row.name);
        const bool constructor = i < 132;
        EXPECT_EQ(type_names.count(row.name) == 1, constructor);
        if (constructor) {
            EXPECT_STREQ(row.argument_names[0], "");
            EXPECT_EQ(row.argument_names[1], nullptr);
            EXPECT_GE(argument_count(row), 1);
            continue;
        }
        const int count = argument_count(row);
        for (int k = 0; k < 5; k++) {
            if (k < count) {
                ASSERT_NE(row.argument_names[k], nullptr);
                EXPECT_GT(std::strlen(row.argument_names[k]), 0u);
            } else {
                EXPECT_EQ(row.argument_names[k], nullptr);
            }
        }
    }
}

// Two rows with one name and one parameter list would leave the second unreachable.
TEST(ShaderBuiltinTable, NoOverloadIsShadowedByAnIdenticalOne) {
    std::set<std::pair<std::string, std::vector<DT>>> signatures;
    for (const BuiltinFunctionEntry *row = builtin_func_defs; row->name != nullptr; row++) {
        if (row->tag != ShaderLanguage::TAG_GLOBAL) {
            continue;
        }
        EXPECT_TRUE(signatures.insert({row->name, arguments_of(*row)}).second)
            << row->name << " row " << (row - builtin_func_defs);
    }
}

// A call takes its first accepting row. Integer literals convert to float and to each other, so the
// row order is what makes min(1, 2) a float call and ivec2(1u, 2u) build from ints.
TEST(ShaderBuiltinTable, LiteralCallsReachTheOverloadThatComesFirst) {
    struct Case {
        const char *name;
        std::vector<DT> literals;
        std::vector<DT> expected;
    };
    const DT F = ShaderLanguage::TYPE_FLOAT;
    const DT I = ShaderLanguage::TYPE_INT;
    const DT U = ShaderLanguage::TYPE_UINT;
    const DT B = ShaderLanguage::TYPE_BOOL;
    const Case cases[] = {
        {"min", {I, I}, {F, F}},   {"min", {U, U}, {F, F}},
        {"max", {I, F}, {F, F}},   {"clamp", {I, I, I}, {F, F, F}},
        {"abs", {I}, {F}},         {"sign", {I}, {F}},
        {"mod", {I, I}, {F, F}},   {"mix", {F, F, F}, {F, F, F}},
        {"step", {I, F}, {F, F}},  {"smoothstep", {I, I, F}, {F, F, F}},
        {"vec3", {I}, {F}},        {"vec3", {I, I, I}, {F, F, F}},
        {"ivec2", {U, U}, {I, I}}, {"uvec4", {I, I, I, I}, {U, U, U, U}},
        {"bvec2", {B}, {B}},       {"int", {U}, {I}},
        {"uint", {I}, {I}},        {"float", {I}, {I}},
        {"mat2", {I}, {F}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BuiltinFunctionEntry *row = first_for_literals(c.name, c.literals);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(arguments_of(*row), c.expected);
    }
    // A bool literal reaches no arithmetic overload.
    EXPECT_EQ(first_for_literals("min", {B, B}), nullptr);
    // Overloads that mix a vector with a scalar come after the all-vector one of the same type.
    const std::vector<const BuiltinFunctionEntry *> min_rows = rows_named("min");
    ASSERT_GE(min_rows.size(), 3u);
    EXPECT_EQ(arguments_of(*min_rows[1]), (std::vector<DT>{ShaderLanguage::TYPE_VEC2, ShaderLanguage::TYPE_VEC2}));
    EXPECT_EQ(arguments_of(*min_rows[2]), (std::vector<DT>{ShaderLanguage::TYPE_VEC2, F}));
    // There is no mat2 built from a mat2.
    for (const BuiltinFunctionEntry *row : rows_named("mat2")) {
        EXPECT_NE(arguments_of(*row), std::vector<DT>{ShaderLanguage::TYPE_MAT2});
    }
}

// Texture reads answer in the sampler's component kind; a wrong row would pass bad GLSL downstream.
TEST(ShaderBuiltinTable, TextureReadsAnswerInTheSamplersKind) {
    const std::set<std::string> reads = {"texture",        "textureProj", "textureLod",      "texelFetch",
                                         "textureProjLod", "textureGrad", "textureProjGrad", "textureGather"};
    int checked = 0;
    for (const BuiltinFunctionEntry *row = builtin_func_defs; row->name != nullptr; row++) {
        if (reads.count(row->name) == 0) {
            continue;
        }
        checked++;
        DT expected = ShaderLanguage::TYPE_VEC4;
        switch (row->argument_types[0]) {
            case ShaderLanguage::TYPE_ISAMPLER2D:
            case ShaderLanguage::TYPE_ISAMPLER2DARRAY:
            case ShaderLanguage::TYPE_ISAMPLER3D:
                expected = ShaderLanguage::TYPE_IVEC4;
                break;
            case ShaderLanguage::TYPE_USAMPLER2D:
            case ShaderLanguage::TYPE_USAMPLER2DARRAY:
            case ShaderLanguage::TYPE_USAMPLER3D:
                expected = ShaderLanguage::TYPE_UVEC4;
                break;
            default:
                break;
        }
        EXPECT_EQ(row->return_type, expected) << row->name << " row " << (row - builtin_func_defs);
    }
    EXPECT_EQ(checked, 24 + 18 + 11 + 9 + 9 + 11 + 9 + 14);

    // Sizes follow GLSL: a cube map array has a layer count besides its face size.
    std::vector<std::pair<DT, DT>> sizes;
    for (const BuiltinFunctionEntry *row : rows_named("textureSize")) {
        sizes.push_back({row->argument_types[0], row->return_type});
        EXPECT_EQ(row->argument_types[1], ShaderLanguage::TYPE_INT);
    }
    ASSERT_EQ(sizes.size(), 11u);
    EXPECT_EQ(sizes[0], std::make_pair(DT(ShaderLanguage::TYPE_SAMPLER2D), DT(ShaderLanguage::TYPE_IVEC2)));
    EXPECT_EQ(sizes[3], std::make_pair(DT(ShaderLanguage::TYPE_SAMPLER2DARRAY), DT(ShaderLanguage::TYPE_IVEC3)));
    EXPECT_EQ(sizes[9], std::make_pair(DT(ShaderLanguage::TYPE_SAMPLERCUBE), DT(ShaderLanguage::TYPE_IVEC2)));
    EXPECT_EQ(sizes[10], std::make_pair(DT(ShaderLanguage::TYPE_SAMPLERCUBEARRAY), DT(ShaderLanguage::TYPE_IVEC3)));

    // The external sampler is read with plain 2D coordinates and nothing else.
    int external = 0;
    for (const BuiltinFunctionEntry *row = builtin_func_defs; row->name != nullptr; row++) {
        if (row->argument_types[0] == ShaderLanguage::TYPE_SAMPLEREXT) {
            external++;
            EXPECT_STREQ(row->name, "texture");
            EXPECT_EQ(row->argument_types[1], ShaderLanguage::TYPE_VEC2);
        }
    }
    EXPECT_EQ(external, 2);
}

// High-end-only is a property of whole functions: no name mixes rows with and without it.
TEST(ShaderBuiltinTable, HighEndOnlyMarksWholeFunctions) {
    const std::set<std::string> high_end = {"textureQueryLod",
                                            "textureQueryLevels",
                                            "dFdxCoarse",
                                            "dFdxFine",
                                            "dFdyCoarse",
                                            "dFdyFine",
                                            "fwidthCoarse",
                                            "fwidthFine",
                                            "fma",
                                            "bitfieldExtract",
                                            "bitfieldInsert",
                                            "bitfieldReverse",
                                            "bitCount",
                                            "findLSB",
                                            "findMSB",
                                            "umulExtended",
                                            "imulExtended",
                                            "uaddCarry",
                                            "usubBorrow",
                                            "ldexp",
                                            "frexp"};
    for (const BuiltinFunctionEntry *row = builtin_func_defs; row->name != nullptr; row++) {
        EXPECT_EQ(row->high_end_only, high_end.count(row->name) == 1) << row->name;
    }
}

// The output-argument list and this table must agree: every output index names a parameter that
// every overload of the function has.
TEST(ShaderBuiltinTable, OutputArgumentsExistInEveryOverload) {
    std::vector<std::string> names;
    for (const ShaderLanguage::BuiltinOutArgEntry *entry = ShaderLanguage::builtin_func_out_args;
         entry->name != nullptr; entry++) {
        names.push_back(entry->name);
        const std::vector<const BuiltinFunctionEntry *> rows = rows_named(entry->name);
        ASSERT_FALSE(rows.empty()) << entry->name;
        for (int index : entry->out_arguments) {
            if (index < 0) {
                continue;
            }
            for (const BuiltinFunctionEntry *row : rows) {
                EXPECT_LT(index, argument_count(*row)) << entry->name;
            }
        }
    }
    EXPECT_EQ(names, (std::vector<std::string>{"modf", "umulExtended", "imulExtended", "uaddCarry", "usubBorrow",
                                               "ldexp", "frexp"}));
}
