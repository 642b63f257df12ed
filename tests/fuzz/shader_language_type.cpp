// Finds the shader type of arbitrary text; no input may crash or read out of bounds.
#include "core/core_globals.h"
#include "servers/rendering/shader_language.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    CoreGlobals::print_error_enabled = false;
    String text;
    text.append_utf8(reinterpret_cast<const char *>(p_data), int(p_size));
    ShaderLanguage::get_shader_type(text);
    return 0;
}
