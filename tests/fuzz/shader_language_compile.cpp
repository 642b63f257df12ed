// Feeds arbitrary text to the shading language front end. The first byte picks the shader mode
// (or an include file); the rest is the source. No input may crash, hang or leak.
#include "core/core_globals.h"
#include "core/register_core_types.h"
#include "servers/rendering/shader_language.h"
#include "servers/rendering/shader_types.h"

#include <cstdint>

namespace {

ShaderTypes *fuzz_shader_types = nullptr;
// Built once: copying the mode tables per input would dominate the run time.
ShaderLanguage::ShaderCompileInfo fuzz_shader_infos[RenderingServer::SHADER_MAX + 1];

void fuzz_shader_compile_setup() {
    if (fuzz_shader_types) {
        return;
    }
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
    fuzz_shader_types = memnew(ShaderTypes);
    for (int i = 0; i <= RenderingServer::SHADER_MAX; i++) {
        const RenderingServer::ShaderMode mode = RenderingServer::ShaderMode(i == RenderingServer::SHADER_MAX ? 0 : i);
        ShaderLanguage::ShaderCompileInfo &info = fuzz_shader_infos[i];
        info.functions = fuzz_shader_types->get_functions(mode);
        info.render_modes = fuzz_shader_types->get_modes(mode);
        info.stencil_modes = fuzz_shader_types->get_stencil_modes(mode);
        info.shader_types = fuzz_shader_types->get_types();
        info.is_include = i == RenderingServer::SHADER_MAX;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    if (p_size < 1) {
        return 0;
    }
    fuzz_shader_compile_setup();
    const int selector = p_data[0] % (RenderingServer::SHADER_MAX + 1);
    String text;
    text.append_utf8(reinterpret_cast<const char *>(p_data + 1), int(p_size - 1));

    const ShaderLanguage::ShaderCompileInfo &info = fuzz_shader_infos[selector];

    // One front end for the whole run, as a renderer keeps one per compiler: each compile must
    // start from a clean state whatever the previous input left behind.
    static ShaderLanguage sl;
    sl.compile(text, info);
    return 0;
}
