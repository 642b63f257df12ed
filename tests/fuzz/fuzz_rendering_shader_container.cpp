// Reads arbitrary bytes as a shader container. A container that reads must write
// itself back, read that again and yield its reflection; packed stage code is unpacked.
#include "core/core_globals.h"
#include "core/register_core_types.h"
#include "servers/rendering/rendering_shader_container.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool fuzz_shader_container_ready = false;

class FuzzShaderContainer : public RenderingShaderContainer {
public:
    uint32_t format = 0;

protected:
    // The format follows the input so that the fuzzer spends its time past the header.
    uint32_t _format() const override { return format; }
    uint32_t _format_version() const override { return 1; }
    bool _set_code_from_spirv(const ReflectShader &) override { return false; }
};

void fuzz_shader_container(const uint8_t *p_data, size_t p_size) {
    PackedByteArray bytes;
    bytes.resize(int64_t(p_size));
    if (p_size > 0) {
        memcpy(bytes.ptrw(), p_data, p_size);
    }
    Ref<FuzzShaderContainer> container;
    container.instantiate();
    if (p_size >= 12) {
        memcpy(&container->format, p_data + 8, 4);
    }
    if (!container->from_bytes(bytes)) {
        return;
    }
    const RenderingDeviceCommons::ShaderReflection reflection = container->get_shader_reflection();
    (void)reflection;

    const PackedByteArray written = container->to_bytes();
    Ref<FuzzShaderContainer> again;
    again.instantiate();
    again->format = container->format;
    // Names are re-encoded as UTF-8 on reading, so only the layout (and so the size) must hold.
    if (written.is_empty() || !again->from_bytes(written) || again->to_bytes().size() != written.size()) {
        abort();
    }

    for (int i = 0; i < container->shaders.size(); i++) {
        const RenderingShaderContainer::StageCode &code = container->shaders[i];
        if (code.code_decompressed_size == 0 || code.code_decompressed_size > (1u << 20) ||
            code.code_compressed_bytes.is_empty()) {
            continue;
        }
        Vector<uint8_t> out;
        out.resize(code.code_decompressed_size);
        container->decompress_code(code.code_compressed_bytes.ptr(), uint32_t(code.code_compressed_bytes.size()),
                                   code.code_compression_flags, out.ptrw(), code.code_decompressed_size);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    if (!fuzz_shader_container_ready) {
        fuzz_shader_container_ready = true;
        CoreGlobals::print_error_enabled = false;
        CoreGlobals::print_line_enabled = false;
        register_core_types();
    }
    fuzz_shader_container(p_data, p_size);
    return 0;
}
