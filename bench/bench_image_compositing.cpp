/*
 * Compares Image::blend_rect over a whole 2048 square with the same blend done pixel by pixel, and
 * Image::generate_mipmaps on a 4096 square with a hand-written byte-wise 2x2 box filter. Sources
 * are seeded pseudo-random RGBA8 images held as function statics. The two Image benchmarks of each
 * pair rebuild a working copy with timing paused and modify that copy. The box filter allocates
 * and fills its own buffer inside the timed loop. Items processed always count pixels of the
 * full-size level, so each pair's rates compare directly.
 */
#include "core/io/image.h"
#include "core/register_core_types.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

struct ImageCompositingBenchCoreTypes {
    ImageCompositingBenchCoreTypes() { register_core_types(); }
    ~ImageCompositingBenchCoreTypes() { unregister_core_types(); }
};

// Every benchmark's images are made after the core types and released before.
void bench_compositing_core_types() {
    static ImageCompositingBenchCoreTypes core_types;
}

// A square RGBA8 picture of pseudo-random bytes; alpha spans 0 to 255, so
// some source pixels are skipped and most blend.
Ref<Image> bench_compositing_source(int p_size, uint32_t p_seed) {
    Vector<uint8_t> bytes;
    bytes.resize(int64_t(p_size) * p_size * 4);
    uint8_t *w = bytes.ptrw();
    uint32_t state = p_seed;
    for (int64_t i = 0; i < bytes.size(); i++) {
        // Same step as the image resize benchmark; the seed parameter gives dest (1) and src (2)
        // different content, while both mipmap benchmarks use seed 3 and so filter identical
        // pixels.
        state = state * 1664525u + 1013904223u;
        w[i] = uint8_t(state >> 24);
    }
    return Image::create_from_data(p_size, p_size, false, Image::FORMAT_RGBA8, bytes);
}

// Rebuilds an Image with the same width, height, mipmap flag, format and data; the timed
// operations modify this object rather than the static source.
Ref<Image> bench_compositing_copy(const Ref<Image> &p_image) {
    return Image::create_from_data(p_image->get_width(), p_image->get_height(), p_image->has_mipmaps(),
                                   p_image->get_format(), p_image->get_data());
}

constexpr int BENCH_BLEND_SIZE = 2048;

void bench_blend_rect(benchmark::State &p_state) {
    bench_compositing_core_types();
    static const Ref<Image> dest = bench_compositing_source(BENCH_BLEND_SIZE, 1);
    static const Ref<Image> src = bench_compositing_source(BENCH_BLEND_SIZE, 2);
    for (auto _ : p_state) {
        p_state.PauseTiming();
        Ref<Image> image = bench_compositing_copy(dest);
        p_state.ResumeTiming();
        // The rectangle covers the whole source, placed at the destination origin, so every one of
        // the 4,194,304 pixels is considered.
        image->blend_rect(src, Rect2i(0, 0, BENCH_BLEND_SIZE, BENCH_BLEND_SIZE), Vector2i());
        benchmark::DoNotOptimize(image->ptr());
    }
    p_state.SetItemsProcessed(p_state.iterations() * int64_t(BENCH_BLEND_SIZE) * BENCH_BLEND_SIZE);
}
BENCHMARK(bench_blend_rect)->Unit(benchmark::kMillisecond);

// The same blend written as a script would: get_pixel, Color::blend, set_pixel.
void bench_blend_per_pixel_loop(benchmark::State &p_state) {
    bench_compositing_core_types();
    static const Ref<Image> dest = bench_compositing_source(BENCH_BLEND_SIZE, 1);
    static const Ref<Image> src = bench_compositing_source(BENCH_BLEND_SIZE, 2);
    for (auto _ : p_state) {
        p_state.PauseTiming();
        Ref<Image> image = bench_compositing_copy(dest);
        p_state.ResumeTiming();
        for (int y = 0; y < BENCH_BLEND_SIZE; y++) {
            for (int x = 0; x < BENCH_BLEND_SIZE; x++) {
                const Color over = src->get_pixel(x, y);
                // Alpha bytes are spread over 0 to 255, so about one pixel in 256 is fully
                // transparent and skips the destination read and write.
                if (over.a != 0.0f) {
                    image->set_pixel(x, y, image->get_pixel(x, y).blend(over));
                }
            }
        }
        benchmark::DoNotOptimize(image->ptr());
    }
    p_state.SetItemsProcessed(p_state.iterations() * int64_t(BENCH_BLEND_SIZE) * BENCH_BLEND_SIZE);
}
BENCHMARK(bench_blend_per_pixel_loop)->Unit(benchmark::kMillisecond);

constexpr int BENCH_MIPMAP_SIZE = 4096;

void bench_generate_mipmaps(benchmark::State &p_state) {
    bench_compositing_core_types();
    static const Ref<Image> source = bench_compositing_source(BENCH_MIPMAP_SIZE, 3);
    for (auto _ : p_state) {
        p_state.PauseTiming();
        Ref<Image> image = bench_compositing_copy(source);
        p_state.ResumeTiming();
        image->generate_mipmaps();
        benchmark::DoNotOptimize(image->ptr());
    }
    p_state.SetItemsProcessed(p_state.iterations() * int64_t(BENCH_MIPMAP_SIZE) * BENCH_MIPMAP_SIZE);
}
BENCHMARK(bench_generate_mipmaps)->Unit(benchmark::kMillisecond);

// A plain 2x2 box filter over the whole chain, one byte at a time, into one
// buffer laid out as the image's own chain.
void bench_naive_box_filter(benchmark::State &p_state) {
    bench_compositing_core_types();
    static const Ref<Image> source = bench_compositing_source(BENCH_MIPMAP_SIZE, 3);
    // Size of the full 4096 x 4096 RGBA8 mipmap chain as Image reports it; the loop below packs
    // every level into this buffer in order.
    const int64_t chain_bytes =
        Image::get_image_data_size(BENCH_MIPMAP_SIZE, BENCH_MIPMAP_SIZE, Image::FORMAT_RGBA8, true);
    for (auto _ : p_state) {
        std::vector<uint8_t> chain(static_cast<size_t>(chain_bytes));
        // Only the base level is copied; every smaller level is produced by the loop.
        memcpy(chain.data(), source->ptr(), size_t(source->get_data_size()));
        size_t from = 0;
        size_t to = size_t(source->get_data_size());
        int w = BENCH_MIPMAP_SIZE;
        int h = BENCH_MIPMAP_SIZE;
        // Each pass reads level `from` and writes level `to`, halving both sides with a floor of
        // 1; a 4096 square takes 12 passes to reach 1 x 1.
        while (w > 1 || h > 1) {
            const int nw = std::max(w / 2, 1);
            const int nh = std::max(h / 2, 1);
            for (int y = 0; y < nh; y++) {
                for (int x = 0; x < nw; x++) {
                    // A side already at 1 cannot be halved, so both taps on that axis read the
                    // same row or column.
                    const int x0 = w == 1 ? 0 : 2 * x;
                    const int y0 = h == 1 ? 0 : 2 * y;
                    const int x1 = w == 1 ? x0 : x0 + 1;
                    const int y1 = h == 1 ? y0 : y0 + 1;
                    for (int c = 0; c < 4; c++) {
                        const int sum =
                            chain[from + (size_t(y0) * w + x0) * 4 + c] + chain[from + (size_t(y0) * w + x1) * 4 + c] +
                            chain[from + (size_t(y1) * w + x0) * 4 + c] + chain[from + (size_t(y1) * w + x1) * 4 + c];
                        // Rounded average of four bytes: adding 2 before the shift maps sums
                        // 0..1020 to 0..255, e.g. 1+2+2+2 = 7 gives (7+2)>>2 = 2.
                        chain[to + (size_t(y) * nw + x) * 4 + c] = uint8_t((sum + 2) >> 2);
                    }
                }
            }
            from = to;
            // The next level starts right after this one: the first pass writes 2048*2048*4 =
            // 16,777,216 bytes after the base level's 67,108,864.
            to += size_t(nw) * nh * 4;
            w = nw;
            h = nh;
        }
        benchmark::DoNotOptimize(chain.data());
    }
    p_state.SetItemsProcessed(p_state.iterations() * int64_t(BENCH_MIPMAP_SIZE) * BENCH_MIPMAP_SIZE);
}
BENCHMARK(bench_naive_box_filter)->Unit(benchmark::kMillisecond);

} // namespace
