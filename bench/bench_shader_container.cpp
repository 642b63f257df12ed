/*
 * Builds one container holding reflection data for 32 uniform buffers and four stages of filler
 * code. It then times serialising it with to_bytes, and loading those bytes back with from_bytes
 * into a fresh container. A plain one-megabyte copy is timed as the floor. The subclass supplies
 * only a fixed format tag and version and reports failure for SPIR-V input, because the stage code
 * is pushed straight into the container.
 */
#include "servers/rendering/rendering_shader_container.h"

#include <benchmark/benchmark.h>

#include <cstring>

// Writing and reading a shader container whose stages hold 1 MB of code in all, beside
// a plain memcpy of the same megabyte: the container's own cost is its bookkeeping and
// the one extra copy each way.

namespace {

constexpr int SHADER_BENCH_STAGES = 4;
// Four stages of 262144 bytes each make exactly 1 << 20 bytes of code.
constexpr int SHADER_BENCH_CODE_BYTES = (1 << 20) / SHADER_BENCH_STAGES;

class BenchShaderContainer : public RenderingShaderContainer {
protected:
    uint32_t _format() const override { return 0x48434E42; }
    uint32_t _format_version() const override { return 1; }
    bool _set_code_from_spirv(const ReflectShader &) override { return false; }
};

Ref<BenchShaderContainer> shader_bench_container() {
    Ref<BenchShaderContainer> container;
    container.instantiate();
    container->shader_name = String("bench").utf8();
    RenderingShaderContainer::ReflectShader reflection;
    // Bits 0 and 1 mark stages 0 and 1, the two stages that i % 2 assigns to the code below.
    reflection.stages_bits = 0x3;
    reflection.uniform_sets.resize(4);
    // Four sets of eight bindings give 32 uniforms of 256 bytes each, adding reflection
    // bookkeeping to the serialised form.
    for (uint32_t set = 0; set < 4; set++) {
        for (uint32_t binding = 0; binding < 8; binding++) {
            RenderingShaderContainer::ReflectUniform uniform;
            uniform.type = RenderingDeviceCommons::UNIFORM_TYPE_UNIFORM_BUFFER;
            uniform.binding = binding;
            uniform.stages = 0x3;
            uniform.length = 256;
            reflection.uniform_sets[set].push_back(uniform);
        }
    }
    container->set_from_shader_reflection(reflection);
    for (int i = 0; i < SHADER_BENCH_STAGES; i++) {
        RenderingShaderContainer::StageCode code;
        code.shader_stage = RenderingDeviceCommons::ShaderStage(i % 2);
        code.code_compressed_bytes.resize(SHADER_BENCH_CODE_BYTES);
        // Each stage is filled with its own byte value, 1 through 4.
        memset(code.code_compressed_bytes.ptrw(), i + 1, SHADER_BENCH_CODE_BYTES);
        container->shaders.push_back(code);
    }
    return container;
}

void BM_ShaderContainerToBytes(benchmark::State &state) {
    Ref<BenchShaderContainer> container = shader_bench_container();
    for (auto _ : state) {
        PackedByteArray bytes = container->to_bytes();
        benchmark::DoNotOptimize(bytes.ptr());
    }
    // Only the megabyte of code is counted, not headers or reflection, so the throughput lines up
    // with the memcpy baseline.
    state.SetBytesProcessed(int64_t(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_ShaderContainerToBytes);

void BM_ShaderContainerFromBytes(benchmark::State &state) {
    // The bytes are serialised once outside the loop. Each pass loads them into a newly
    // instantiated container, so allocation is part of the timing.
    const PackedByteArray bytes = shader_bench_container()->to_bytes();
    for (auto _ : state) {
        Ref<BenchShaderContainer> container;
        container.instantiate();
        const bool ok = container->from_bytes(bytes);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_ShaderContainerFromBytes);

// The floor: one fresh megabyte filled by memcpy.
void BM_ShaderContainerMemcpyBaseline(benchmark::State &state) {
    PackedByteArray source;
    source.resize(1 << 20);
    memset(source.ptrw(), 7, 1 << 20);
    for (auto _ : state) {
        // A fresh array each pass puts allocation in the timing, as the container benchmarks do.
        PackedByteArray copy;
        copy.resize(1 << 20);
        memcpy(copy.ptrw(), source.ptr(), 1 << 20);
        benchmark::DoNotOptimize(copy.ptr());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (1 << 20));
}
BENCHMARK(BM_ShaderContainerMemcpyBaseline);

} // namespace
