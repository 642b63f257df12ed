// PNG decode and encode through the engine beside the same libpng simplified
// calls made directly, and the PNG/WAV movie writer's frame rate.
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/register_core_types.h"
#include "drivers/png/png_driver_common.h"
#include "drivers/png/resource_saver_png.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"
#include "servers/movie_writer/movie_writer_pngwav.h"

#include <benchmark/benchmark.h>
#include <png.h>

#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Makes the Unix file and directory access the filesystem defaults before registering core types,
// and holds one ResourceSaverPNG. Teardown runs in reverse, dropping the saver before
// unregistering.
struct PNGBenchCoreTypes {
    PNGBenchCoreTypes() {
        FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
        DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
        register_core_types();
        saver.instantiate();
    }
    ~PNGBenchCoreTypes() {
        saver.unref();
        unregister_core_types();
    }
    Ref<ResourceSaverPNG> saver;
};

// A static local, so the first bench to call this does the setup once and its destructor runs at
// exit. Every bench here calls it before touching engine types.
PNGBenchCoreTypes &png_bench_core() {
    static PNGBenchCoreTypes core;
    return core;
}

// Smooth gradients with a little noise: compresses like a rendered frame,
// not like random bytes.
Ref<Image> png_bench_picture(int p_width, int p_height) {
    Vector<uint8_t> bytes;
    // The size is formed in 64 bits; for 2048×2048 RGBA it is 16,777,216 bytes.
    bytes.resize(int64_t(p_width) * p_height * 4);
    uint8_t *w = bytes.ptrw();
    uint32_t state = 0x2468aceu;
    for (int y = 0; y < p_height; y++) {
        for (int x = 0; x < p_width; x++) {
            // A linear congruential step. The top three bits, taken next, give noise from 0 to 7.
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 29);
            uint8_t *px = w + (int64_t(y) * p_width + x) * 4;
            // Red ramps with x and green with y; e.g. x = 1024 of 2048 gives 127 plus noise, and &
            // 0xff wraps sums past 255. Blue steps every 8 along the diagonal, and alpha stays
            // opaque.
            px[0] = uint8_t((x * 255 / p_width + noise) & 0xff);
            px[1] = uint8_t((y * 255 / p_height + noise) & 0xff);
            px[2] = uint8_t(((x + y) / 8) & 0xff);
            px[3] = 255;
        }
    }
    return Image::create_from_data(p_width, p_height, false, Image::FORMAT_RGBA8, bytes);
}

// Built once on first use and shared by the encode benches and the encoded file.
const Ref<Image> &png_bench_image() {
    static Ref<Image> image = png_bench_picture(2048, 2048);
    return image;
}

const Vector<uint8_t> &png_bench_file() {
    // Encoded once by the engine, so both decode benches read the same bytes and neither times any
    // encoding.
    static Vector<uint8_t> file = [] {
        Vector<uint8_t> out;
        PNGDriverCommon::image_to_png(png_bench_image(), out);
        return out;
    }();
    return file;
}

void BM_PNGDecodeEngine(benchmark::State &p_state) {
    png_bench_core();
    const Vector<uint8_t> &file = png_bench_file();
    for (auto _ : p_state) {
        Ref<Image> image;
        image.instantiate();
        if (PNGDriverCommon::png_to_image(file.ptr(), file.size(), false, image) != OK) {
            p_state.SkipWithError("decode failed");
        }
        benchmark::DoNotOptimize(image->ptr());
    }
}
BENCHMARK(BM_PNGDecodeEngine)->Unit(benchmark::kMillisecond);

void BM_PNGDecodeLibpng(benchmark::State &p_state) {
    png_bench_core();
    const Vector<uint8_t> &file = png_bench_file();
    for (auto _ : p_state) {
        png_image png;
        // The simplified libpng API needs a zeroed png_image with its version set before the first
        // call.
        memset(&png, 0, sizeof(png));
        png.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_memory(&png, file.ptr(), file.size());
        // The requested output is 8-bit RGBA, so the buffer is width × height × 4 and the row
        // stride is width × 4, which is 8192 bytes for 2048 pixels.
        png.format = PNG_FORMAT_RGBA;
        png.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
        std::vector<uint8_t> pixels(size_t(png.width) * png.height * 4);
        if (!png_image_finish_read(&png, nullptr, pixels.data(), png.width * 4, nullptr)) {
            p_state.SkipWithError("decode failed");
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PNGDecodeLibpng)->Unit(benchmark::kMillisecond);

void BM_PNGEncodeEngine(benchmark::State &p_state) {
    png_bench_core();
    const Ref<Image> &image = png_bench_image();
    for (auto _ : p_state) {
        Vector<uint8_t> out;
        if (PNGDriverCommon::image_to_png(image, out) != OK) {
            p_state.SkipWithError("encode failed");
        }
        benchmark::DoNotOptimize(out.ptr());
    }
}
BENCHMARK(BM_PNGEncodeEngine)->Unit(benchmark::kMillisecond);

void BM_PNGEncodeLibpng(benchmark::State &p_state) {
    png_bench_core();
    const Ref<Image> &image = png_bench_image();
    for (auto _ : p_state) {
        png_image png;
        memset(&png, 0, sizeof(png));
        png.version = PNG_IMAGE_VERSION;
        png.width = image->get_width();
        png.height = image->get_height();
        png.format = PNG_FORMAT_RGBA;
        // PNG_IMAGE_PNG_SIZE_MAX bounds the encoded size. size goes in as the buffer capacity and
        // comes back as the bytes written, and the vector is then trimmed to it.
        std::vector<uint8_t> out(PNG_IMAGE_PNG_SIZE_MAX(png));
        size_t size = out.size();
        // A row stride of 0 lets libpng derive it from width and format. The image was built as
        // RGBA8, matching PNG_FORMAT_RGBA.
        if (!png_image_write_to_memory(&png, out.data(), &size, 0, image->ptr(), 0, nullptr)) {
            p_state.SkipWithError("encode failed");
        }
        out.resize(size);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PNGEncodeLibpng)->Unit(benchmark::kMillisecond);

void BM_MovieWriterPNGWAVWriteFrame(benchmark::State &p_state) {
    png_bench_core();
    // The process id keeps concurrent runs apart.
    const String dir = String::utf8(("/tmp/zyrel_bench_movie_" + std::to_string(getpid())).c_str());
    DirAccess::make_dir_recursive_absolute(dir);
    const Ref<Image> frame = png_bench_picture(1280, 720);
    // 1,600 zeroed 32-bit samples, handed unchanged to every frame.
    std::vector<int32_t> audio(800 * 2, 0);
    MovieWriterPNGWAV *writer = memnew(MovieWriterPNGWAV);
    // Begin and end sit outside the loop, so only write_frame is timed. frames/s divides the
    // iteration count by the elapsed time.
    writer->write_begin(Vector2i(1280, 720), 60, dir.path_join("movie.png"));
    for (auto _ : p_state) {
        writer->write_frame(frame, audio.data());
    }
    writer->write_end();
    memdelete(writer);
    p_state.counters["frames/s"] = benchmark::Counter(double(p_state.iterations()), benchmark::Counter::kIsRate);
    // The directory is emptied first so that remove_absolute can delete it.
    Ref<DirAccess> d = DirAccess::open(dir);
    if (d.is_valid()) {
        d->erase_contents_recursive();
    }
    DirAccess::remove_absolute(dir);
}
BENCHMARK(BM_MovieWriterPNGWAVWriteFrame)->Unit(benchmark::kMillisecond);

} // namespace
