/*
 * Tests the shader language front end: the tokenizer's operators, literals, words and strings, its
 * line counting and include markers, shader type detection without a full parse, and the static
 * name and size helpers. Tokenizer tests load text with ShaderLanguageTestAccess::set_code and
 * pull tokens one at a time with next, so each case checks the token stream in order. compile runs
 * a whole shader on the fixture's sl object, whose error text and include positions are then read
 * back.
 */
#include "shader_language_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using SL = ShaderLanguage;

// Converts a String to std::string through UTF-8 so gtest can compare and print it.
std::string front_str(const String &p_s) {
    return p_s.utf8().get_data();
}

struct TokenCase {
    const char *text;
    std::vector<SL::TokenType> types;
};

TEST_F(ShaderLanguageTest, TokenizerSplitsOperatorsLongestFirst) {
    // The longest operator is taken first, so "&&&" becomes AND then BIT_AND, while "< <" with a
    // space stays two LESS tokens. An unclosed block comment runs to EOF, keywords match
    // case-sensitively (Vec3 is an identifier), and instance_index is one hint token.
    const TokenCase cases[] = {
        {"a<<=b", {SL::TK_IDENTIFIER, SL::TK_OP_ASSIGN_SHIFT_LEFT, SL::TK_IDENTIFIER, SL::TK_EOF}},
        {"a<=b", {SL::TK_IDENTIFIER, SL::TK_OP_LESS_EQUAL, SL::TK_IDENTIFIER, SL::TK_EOF}},
        {"< <", {SL::TK_OP_LESS, SL::TK_OP_LESS, SL::TK_EOF}},
        {">>= >> &&& ||| ^= ++-- ! != %=",
         {SL::TK_OP_ASSIGN_SHIFT_RIGHT, SL::TK_OP_SHIFT_RIGHT, SL::TK_OP_AND, SL::TK_OP_BIT_AND, SL::TK_OP_OR,
          SL::TK_OP_BIT_OR, SL::TK_OP_ASSIGN_BIT_XOR, SL::TK_OP_INCREMENT, SL::TK_OP_DECREMENT, SL::TK_OP_NOT,
          SL::TK_OP_NOT_EQUAL, SL::TK_OP_ASSIGN_MOD, SL::TK_EOF}},
        {"a/*", {SL::TK_IDENTIFIER, SL::TK_EOF}},
        {"a // rest", {SL::TK_IDENTIFIER, SL::TK_EOF}},
        {"vec3 Vec3 in inout instance instance_index",
         {SL::TK_TYPE_VEC3, SL::TK_IDENTIFIER, SL::TK_ARG_IN, SL::TK_ARG_INOUT, SL::TK_INSTANCE,
          SL::TK_HINT_INSTANCE_INDEX, SL::TK_EOF}},
        {"hint_roughness_normal stencil_mode .x",
         {SL::TK_HINT_ROUGHNESS_NORMAL_TEXTURE, SL::TK_STENCIL_MODE, SL::TK_PERIOD, SL::TK_IDENTIFIER, SL::TK_EOF}},
    };
    for (const TokenCase &c : cases) {
        SCOPED_TRACE(c.text);
        // set_code restarts tokenizing from the start of the new text.
        ShaderLanguageTestAccess::set_code(*sl, c.text);
        for (SL::TokenType expected : c.types) {
            EXPECT_EQ(ShaderLanguageTestAccess::next(*sl).type, expected);
        }
    }
}

struct NumberCase {
    const char *text;
    SL::TokenType type;
    double value;
    const char *error;
};

TEST_F(ShaderLanguageTest, TokenizerReadsLiteralForms) {
    // Valid forms include a leading or trailing period, an f/F suffix after a period or exponent,
    // hex up to 32 bits and a u suffix on integers. 0x1FFFFFFFF needs 33 bits and is rejected, as
    // are "1f" with no period or exponent, and exponents with no digits.
    const NumberCase cases[] = {
        {"1.", SL::TK_FLOAT_CONSTANT, 1.0, ""},
        {".5", SL::TK_FLOAT_CONSTANT, 0.5, ""},
        {"1e5f", SL::TK_FLOAT_CONSTANT, 100000.0, ""},
        {"2.0F", SL::TK_FLOAT_CONSTANT, 2.0, ""},
        {"0xFFFFFFFF", SL::TK_INT_CONSTANT, 4294967295.0, ""},
        {"0x10u", SL::TK_UINT_CONSTANT, 16.0, ""},
        {"0xfe", SL::TK_INT_CONSTANT, 254.0, ""},
        {"007", SL::TK_INT_CONSTANT, 7.0, ""},
        {"42u", SL::TK_UINT_CONSTANT, 42.0, ""},
        {"1f", SL::TK_ERROR, 0, "Invalid (float) numeric constant"},
        {"1e", SL::TK_ERROR, 0, "Invalid (float) numeric constant"},
        {"1e+", SL::TK_ERROR, 0, "Invalid (float) numeric constant"},
        {"1.5u", SL::TK_ERROR, 0, "Invalid (float) numeric constant"},
        {"0x1FFFFFFFF", SL::TK_ERROR, 0, "Invalid (hexadecimal) numeric constant"},
        {"12abc", SL::TK_ERROR, 0, "Invalid (integer) numeric constant"},
        {"12u5", SL::TK_ERROR, 0, "Invalid (unsigned integer) numeric constant"},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.text);
        ShaderLanguageTestAccess::set_code(*sl, c.text);
        const SL::Token tk = ShaderLanguageTestAccess::next(*sl);
        EXPECT_EQ(tk.type, c.type);
        // Error tokens carry their message in text. Valid literals must consume the whole text, so
        // the next token is EOF.
        if (c.type == SL::TK_ERROR) {
            EXPECT_EQ(front_str(tk.text), c.error);
        } else {
            EXPECT_EQ(tk.constant, c.value);
            EXPECT_EQ(ShaderLanguageTestAccess::next(*sl).type, SL::TK_EOF);
        }
    }

    // A second period starts a new number.
    ShaderLanguageTestAccess::set_code(*sl, "1.5.3");
    EXPECT_EQ(ShaderLanguageTestAccess::next(*sl).constant, 1.5);
    // ".3" becomes 0.3 as a double, compared with a tolerance of a few units in the last place
    // rather than exactly.
    EXPECT_DOUBLE_EQ(ShaderLanguageTestAccess::next(*sl).constant, 0.3);
}

TEST_F(ShaderLanguageTest, TokenizerWordsStringsAndUnknownCharacters) {
    // The escaped quote yields a"b, and \n is not a supported escape, so the third token is an
    // error.
    ShaderLanguageTestAccess::set_code(*sl, "my_dus_value \"a\\\"b\" \"x\\n\"");
    EXPECT_EQ(front_str(ShaderLanguageTestAccess::next(*sl).text), "my__value");
    EXPECT_EQ(front_str(ShaderLanguageTestAccess::next(*sl).text), "a\"b");
    SL::Token tk = ShaderLanguageTestAccess::next(*sl);
    EXPECT_EQ(tk.type, SL::TK_ERROR);
    EXPECT_EQ(front_str(tk.text), "Only \\\" and \\\\ escape characters supported.");

    String accented;
    // U+00E9 is reported by its decimal code 233 and shown quoted; the control character 1 below
    // gets only its code.
    accented += char32_t(0xE9);
    ShaderLanguageTestAccess::set_code(*sl, accented);
    EXPECT_EQ(ShaderLanguageTestAccess::next(*sl).text,
              StringName(String("Tokenizer: Unknown character #233: '") + accented + "'"));
    String control;
    control += char32_t(1);
    ShaderLanguageTestAccess::set_code(*sl, control);
    EXPECT_EQ(front_str(ShaderLanguageTestAccess::next(*sl).text), "Tokenizer: Unknown character #1");

    // A newline before the closing quote and end of text before it give different messages.
    ShaderLanguageTestAccess::set_code(*sl, "\"open\nx\"");
    EXPECT_EQ(front_str(ShaderLanguageTestAccess::next(*sl).text), "Unexpected end of string.");
    ShaderLanguageTestAccess::set_code(*sl, "\"open");
    EXPECT_EQ(front_str(ShaderLanguageTestAccess::next(*sl).text), "EOF reached before string termination.");
}

TEST_F(ShaderLanguageTest, TokenLinesAreSixteenBits) {
    String text;
    for (int i = 1; i < 70000; i++) {
        text += "\n";
    }
    text += "x";
    ShaderLanguageTestAccess::set_code(*sl, text);
    EXPECT_EQ(ShaderLanguageTestAccess::next(*sl).line, 4464);
}

TEST_F(ShaderLanguageTest, IncludeMarkersKeepLinesAndPositions) {
    // The include's lines count from 1 and the main text resumes at the marker's line.
    ShaderLanguageTestAccess::set_code(*sl, "a\n@@>inc.gdshaderinc\nb\nc\n@@<inc.gdshaderinc\nd");
    EXPECT_EQ(ShaderLanguageTestAccess::next(*sl).line, 1);
    EXPECT_EQ(ShaderLanguageTestAccess::next(*sl).line, 1);
    EXPECT_EQ(ShaderLanguageTestAccess::next(*sl).line, 2);
    EXPECT_EQ(ShaderLanguageTestAccess::next(*sl).line, 2);

    // An exit marker with no open include and a lone @ are both tokenizer errors.
    ShaderLanguageTestAccess::set_code(*sl, "@@<x\n");
    SL::Token tk = ShaderLanguageTestAccess::next(*sl);
    EXPECT_EQ(front_str(tk.text), "Invalid include exit hint @@< without matching enter hint.");
    ShaderLanguageTestAccess::set_code(*sl, "@x");
    EXPECT_EQ(front_str(ShaderLanguageTestAccess::next(*sl).text),
              "Invalid include enter/exit hint token (@@> and @@<)");

    // An error inside the included file reports the marker line in the main text and the line
    // inside the include.
    const String code = "shader_type spatial;\n@@>res://inc.gdshaderinc\nconst float A = 1.0;\nfloat b;\n"
                        "@@<res://inc.gdshaderinc\n";
    ASSERT_NE(compile(code), OK);
    EXPECT_EQ(front_str(sl->get_error_text()), "Expected initialization of constant.");
    const Vector<SL::FilePosition> positions = sl->get_include_positions();
    ASSERT_EQ(positions.size(), 2);
    EXPECT_EQ(front_str(positions[0].file), "");
    EXPECT_EQ(positions[0].line, 2);
    EXPECT_EQ(front_str(positions[1].file), "res://inc.gdshaderinc");
    EXPECT_EQ(positions[1].line, 2);
    EXPECT_EQ(sl->get_error_line(), 2);

    // The next compile on the same object starts clean.
    EXPECT_EQ(compile("shader_type spatial;\nvoid fragment() {}\n"), OK);
    EXPECT_EQ(front_str(sl->get_error_text()), "");
    EXPECT_EQ(sl->get_include_positions().size(), 1);
}

TEST_F(ShaderLanguageTest, ShaderTypeIsFoundWithoutParsing) {
    // Comments before shader_type are skipped. An unclosed block comment hides it, a missing name
    // gives an empty result, and the semicolon is not required.
    const std::pair<const char *, const char *> cases[] = {
        {"shader_type spatial;", "spatial"},
        {"// note\nshader_type  canvas_item ;", "canvas_item"},
        {"/* never closed\nshader_type sky;", ""},
        {"shader_type;", ""},
        {"uniform float a;", ""},
        {"shader_type particles", "particles"},
        {"/* c */ shader_type fog;", "fog"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(front_str(SL::get_shader_type(c.first)), c.second) << c.first;
    }
}

TEST_F(ShaderLanguageTest, OutParametersOfBuiltins) {
    // Answers come from the builtin out-argument list: modf's second parameter is an output, its
    // first is not.
    EXPECT_TRUE(SL::is_builtin_func_out_parameter("modf", 1));
    EXPECT_TRUE(SL::is_builtin_func_out_parameter("umulExtended", 3));
    EXPECT_FALSE(SL::is_builtin_func_out_parameter("modf", 0));
    EXPECT_FALSE(SL::is_builtin_func_out_parameter("uaddCarry", 3));
    EXPECT_FALSE(SL::is_builtin_func_out_parameter("mix", 1));
}

TEST_F(ShaderLanguageTest, TextHelpers) {
    // The out-of-range DataType(40) maps to an empty name, while TYPE_MAX has its own name.
    EXPECT_EQ(front_str(SL::get_datatype_name(SL::TYPE_MAX)), "invalid");
    EXPECT_EQ(front_str(SL::get_datatype_name(SL::DataType(40))), "");
    EXPECT_EQ(front_str(SL::get_datatype_name(SL::TYPE_SAMPLEREXT)), "samplerExternalOES");
    EXPECT_EQ(front_str(SL::get_precision_name(SL::PRECISION_DEFAULT)), "");
    EXPECT_EQ(front_str(SL::get_uniform_hint_name(SL::ShaderNode::Uniform::HINT_NONE)), "");
    EXPECT_EQ(front_str(SL::get_uniform_hint_name(SL::ShaderNode::Uniform::HINT_DEPTH_TEXTURE)), "hint_depth_texture");
    EXPECT_EQ(front_str(SL::get_texture_filter_name(SL::FILTER_DEFAULT)), "");
    EXPECT_EQ(front_str(SL::get_texture_repeat_name(SL::REPEAT_DEFAULT)), "");
    EXPECT_FALSE(SL::is_float_type(SL::TYPE_SAMPLEREXT));
    EXPECT_FALSE(SL::is_float_type(SL::TYPE_ISAMPLER2D));
    EXPECT_TRUE(SL::is_float_type(SL::TYPE_SAMPLERCUBEARRAY));
    EXPECT_FALSE(SL::is_sampler_type(SL::TYPE_STRUCT));
    EXPECT_EQ(SL::get_datatype_size(SL::TYPE_MAT3), 48u);
    EXPECT_EQ(SL::get_datatype_size(SL::TYPE_VEC3), 12u);
    // Samplers report 16 bytes, while structs report 0.
    EXPECT_EQ(SL::get_datatype_size(SL::TYPE_SAMPLER2D), 16u);
    EXPECT_EQ(SL::get_datatype_size(SL::TYPE_STRUCT), 0u);

    List<String> builtins;
    builtins.push_back("kept");
    // get_builtin_funcs appends without clearing. The existing entry stays first, followed by the
    // 127 distinct builtin names in table order, bvec2 through frexp.
    SL::get_builtin_funcs(&builtins);
    EXPECT_EQ(builtins.size(), 128);
    EXPECT_EQ(front_str(builtins.front()->get()), "kept");
    EXPECT_EQ(front_str(builtins.front()->next()->get()), "bvec2");
    EXPECT_EQ(front_str(builtins.back()->get()), "frexp");

    List<String> keywords;
    SL::get_keyword_list(&keywords);
    EXPECT_EQ(front_str(keywords.front()->get()), "true");
    int vec3_count = 0;
    for (const String &k : keywords) {
        vec3_count += k == "vec3" ? 1 : 0;
    }
    // vec3 must occur exactly once in the keyword list.
    EXPECT_EQ(vec3_count, 1);
}

} // namespace
