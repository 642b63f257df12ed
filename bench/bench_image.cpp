/*
 * Times Image::resize from a 4096 x 4096 RGBA8 source down to 2048 and 3000 pixel squares under
 * each interpolation mode, with trilinear run a second time on a source that carries mipmaps. Both
 * sources are built once as function statics, after the core types are registered. Each iteration
 * rebuilds an Image from the chosen source with timing paused, so only the resize is measured.
 */
#include "core/io/image.h"
#include "core/register_core_types.h"

#include <benchmark/benchmark.h>

namespace {

struct ImageBenchCoreTypes {
    ImageBenchCoreTypes() { register_core_types(); }
    ~ImageBenchCoreTypes() { unregister_core_types(); }
};

// A 4096 x 4096 RGBA8 picture of pseudo-random bytes, built once.
Ref<Image> bench_image_source(bool p_mipmaps) {
    const int size = 4096;
    Vector<uint8_t> bytes;
    bytes.resize(int64_t(size) * size * 4);
    uint8_t *w = bytes.ptrw();
    uint32_t state = 0x12345678u;
    for (int64_t i = 0; i < bytes.size(); i++) {
        // A linear congruential step. Keeping only the top byte of the 32-bit state gives each
        // picture byte, and the fixed seed makes every run see the same pixels.
        state = state * 1664525u + 1013904223u;
        w[i] = uint8_t(state >> 24);
    }
    Ref<Image> image = Image::create_from_data(size, size, false, Image::FORMAT_RGBA8, bytes);
    if (p_mipmaps) {
        image->generate_mipmaps();
    }
    return image;
}

void bench_image_resize(benchmark::State &p_state, Image::Interpolation p_interpolation, bool p_mipmaps) {
    // Declared before the two sources, so it is constructed first and, as statics are destroyed in
    // reverse order, torn down after both images.
    static ImageBenchCoreTypes core_types;
    static const Ref<Image> plain = bench_image_source(false);
    static const Ref<Image> with_mipmaps = bench_image_source(true);
    // Only the trilinear_mipmapped capture passes true; every other mode resizes the plain base
    // level.
    const Ref<Image> &source = p_mipmaps ? with_mipmaps : plain;
    const int target = int(p_state.range(0));
    for (auto _ : p_state) {
        p_state.PauseTiming();
        // Shares the source's bytes: resize reads them and installs a new buffer.
        Ref<Image> image = Image::create_from_data(source->get_width(), source->get_height(), source->has_mipmaps(),
                                                   source->get_format(), source->get_data());
        p_state.ResumeTiming();
        image->resize(target, target, p_interpolation);
        benchmark::DoNotOptimize(image->ptr());
    }
    // Counts output pixels, not source pixels: a target of 3000 adds 9,000,000 items per iteration
    // whatever the source size.
    p_state.SetItemsProcessed(p_state.iterations() * int64_t(target) * target);
}

} // namespace

BENCHMARK_CAPTURE(bench_image_resize, nearest, Image::INTERPOLATE_NEAREST, false)
    ->Arg(2048)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench_image_resize, bilinear, Image::INTERPOLATE_BILINEAR, false)
    ->Arg(2048)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench_image_resize, cubic, Image::INTERPOLATE_CUBIC, false)
    ->Arg(2048)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
// Without mipmaps trilinear reads the base level like bilinear; with them it
// blends two smaller levels and regenerates the result's chain.
BENCHMARK_CAPTURE(bench_image_resize, trilinear, Image::INTERPOLATE_TRILINEAR, false)
    ->Arg(2048)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench_image_resize, trilinear_mipmapped, Image::INTERPOLATE_TRILINEAR, true)
    ->Arg(2048)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(bench_image_resize, lanczos, Image::INTERPOLATE_LANCZOS, false)
    ->Arg(2048)
    ->Arg(3000)
    ->Unit(benchmark::kMillisecond);
