/*
 * Test support for the shader front end. ShaderLanguageTestAccess reaches the private tokenizer
 * and completion state of a ShaderLanguage. ShaderLanguageFixtureT builds a fresh ShaderTypes
 * table and ShaderLanguage for every test, on top of a rendering server fixture. info_for turns
 * one shader mode's tables into compile info and compile feeds that info to the front end.
 * error_of and constant_values reduce a compile to its error text or to the folded cells of a
 * constant. types and sl stay null until SetUp, so every helper relies on SetUp having run.
 */
#pragma once

#include "rendering_server_fixture.h"
#include "servers/rendering/shader_language.h"
#include "servers/rendering/shader_types.h"

// Reaches the tokenizer of a ShaderLanguage directly.
class ShaderLanguageTestAccess {
public:
    static void set_code(ShaderLanguage &p_sl, const String &p_code) {
        // The front end is cleared before the text is stored, so tokens pulled through next start
        // on the new code and not where an earlier compile or set_code stopped.
        p_sl.clear();
        p_sl.code = p_code;
    }
    static ShaderLanguage::Token next(ShaderLanguage &p_sl) { return p_sl._get_token(); }
    static int line(const ShaderLanguage &p_sl) { return p_sl.tk_line; }
    static ShaderLanguage::CompletionType completion_type(const ShaderLanguage &p_sl) { return p_sl.completion_type; }
    static StringName completion_function(const ShaderLanguage &p_sl) { return p_sl.completion_function; }
    static int completion_argument(const ShaderLanguage &p_sl) { return p_sl.completion_argument; }
    static int completion_line(const ShaderLanguage &p_sl) { return p_sl.completion_line; }
    static ShaderLanguage::DataType completion_base(const ShaderLanguage &p_sl) { return p_sl.completion_base; }
    static StringName completion_struct(const ShaderLanguage &p_sl) { return p_sl.completion_struct; }
    static bool completable_identifier(ShaderLanguage &p_sl, ShaderLanguage::CompletionType p_type,
                                       StringName &r_identifier) {
        return p_sl._get_completable_identifier(nullptr, p_type, r_identifier);
    }
};

// A rendering server double, the real shader mode tables and one front end per test.
template <typename ServerT = RenderingServerDouble>
class ShaderLanguageFixtureT : public RenderingServerFixture<ServerT> {
protected:
    ShaderTypes *types = nullptr;
    ShaderLanguage *sl = nullptr;

    // The base fixture is set up first and torn down last, and the front end is deleted before the
    // types table, the reverse of creation.
    void SetUp() override {
        RenderingServerFixture<ServerT>::SetUp();
        types = memnew(ShaderTypes);
        sl = memnew(ShaderLanguage);
    }

    void TearDown() override {
        memdelete(sl);
        memdelete(types);
        RenderingServerFixture<ServerT>::TearDown();
    }

    // Every call builds the info afresh from the tables of one shader mode; p_include marks the
    // text as an include.
    ShaderLanguage::ShaderCompileInfo info_for(RenderingServer::ShaderMode p_mode, bool p_include = false) const {
        ShaderLanguage::ShaderCompileInfo info;
        info.functions = types->get_functions(p_mode);
        info.render_modes = types->get_modes(p_mode);
        info.stencil_modes = types->get_stencil_modes(p_mode);
        info.shader_types = types->get_types();
        info.is_include = p_include;
        return info;
    }

    Error compile(const String &p_code, RenderingServer::ShaderMode p_mode = RenderingServer::SHADER_SPATIAL,
                  bool p_include = false) {
        return sl->compile(p_code, info_for(p_mode, p_include));
    }

    // The first error of compiling the text, or "" when it compiles.
    std::string error_of(const String &p_code, RenderingServer::ShaderMode p_mode = RenderingServer::SHADER_SPATIAL) {
        const Error err = compile(p_code, p_mode);
        if (err == OK) {
            return "";
        }
        return sl->get_error_text().utf8().get_data();
    }

    // The folded value cells of the global constant X.
    Vector<ShaderLanguage::Scalar> constant_values(const String &p_decl) {
        // A spatial shader_type line is prefixed, so p_decl holds only declarations. A failed
        // compile is reported through EXPECT_EQ with its error text. Like a missing constant named
        // X, it yields an empty vector, which callers can tell from a folded value by its size.
        const Error err = compile("shader_type spatial;\n" + p_decl);
        EXPECT_EQ(err, OK) << sl->get_error_text().utf8().get_data();
        if (err != OK || !sl->get_shader()->constants.has("X")) {
            return Vector<ShaderLanguage::Scalar>();
        }
        return sl->get_shader()->constants["X"].initializer->get_values();
    }
};

using ShaderLanguageTest = ShaderLanguageFixtureT<>;
