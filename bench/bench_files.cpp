/*
 * Creates one set-up in a fresh temporary folder: a 100 MB file of a repeating 64 KB pattern, and
 * a pack of PACKED_FILE_COUNT copies of one 200-byte file spread over 100 folders, registered with
 * a PackedData. The Fixture is a function-local static, so the first benchmark that calls
 * fixture() pays the whole set-up, and the folder is removed at exit. The compression benchmarks
 * do not call fixture(); they share a 10 MB input made on first use.
 */
#include "core/io/compression.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/pck_packer.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Reading a 100 MB file through FileAccess against plain fread, reading every
// file of a pack of 10^4 small files, and every compression mode on 10 MB.
namespace bench_files {

// BIG_FILE_SIZE is exactly 1600 READ_CHUNKs, so the write loop stops on the size with no partial
// chunk.
constexpr size_t BIG_FILE_SIZE = 100 * 1024 * 1024;
constexpr int PACKED_FILE_COUNT = 10000;
constexpr size_t COMPRESSION_INPUT_SIZE = 10 * 1024 * 1024;
constexpr size_t READ_CHUNK = 64 * 1024;

// One engine set-up for the whole program, with files in a fresh folder.
struct Fixture {
    OS_Host os;
    std::string root;
    std::string big_file;
    std::string pack_file;
    PackedData *packs = nullptr;

    Fixture() {
        register_core_types();
        os.initialize();
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/zyrel-bench-files-XXXXXX";
        root = mkdtemp(pattern);
        big_file = root + "/big.bin";
        std::vector<uint8_t> chunk(READ_CHUNK);
        for (size_t i = 0; i < chunk.size(); i++) {
            // Only the low byte of i * 131 is kept: i = 1 gives 131, and i = 2 gives 262 - 256 =
            // 6.
            chunk[i] = uint8_t(i * 131);
        }
        FILE *out = fopen(big_file.c_str(), "wb");
        for (size_t written = 0; written < BIG_FILE_SIZE; written += chunk.size()) {
            fwrite(chunk.data(), 1, chunk.size(), out);
        }
        fclose(out);
        make_pack();
    }

    void make_pack() {
        const std::string small = root + "/small.txt";
        FILE *out = fopen(small.c_str(), "wb");
        for (int i = 0; i < 200; i++) {
            fputc('a' + i % 26, out);
        }
        fclose(out);
        pack_file = root + "/many.pck";
        Ref<PCKPacker> packer;
        packer.instantiate();
        packer->pck_start(String(pack_file.c_str()), 16);
        for (int i = 0; i < PACKED_FILE_COUNT; i++) {
            // i % 100 spreads the entries over folders d0 to d99, 100 in each: f23 and f123 both
            // land in d23, and every entry has the content of small.txt.
            packer->add_file("res://d" + itos(i % 100) + "/f" + itos(i) + ".txt", String(small.c_str()));
        }
        packer->flush();
        // The pack is added only after flush, so the file is complete on disk when add_pack opens
        // it.
        packs = new PackedData;
        packs->add_pack(String(pack_file.c_str()), false, 0);
    }

    ~Fixture() {
        delete packs;
        system(("rm -rf '" + root + "'").c_str());
        os.finalize_core();
        unregister_core_types();
    }
};

Fixture &fixture() {
    static Fixture instance;
    return instance;
}

void BM_ReadBigFile_FileAccess(benchmark::State &state) {
    // Calling fixture() here runs the set-up outside the timed loop on the first run.
    const String path = String(fixture().big_file.c_str());
    std::vector<uint8_t> buffer(READ_CHUNK);
    for (auto _ : state) {
        Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
        uint64_t total = 0;
        uint64_t got;
        // get_buffer returns the bytes read and 0 at the end, so total reaches BIG_FILE_SIZE on
        // each pass.
        while ((got = f->get_buffer(buffer.data(), buffer.size())) > 0) {
            total += got;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BIG_FILE_SIZE));
}
BENCHMARK(BM_ReadBigFile_FileAccess)->Unit(benchmark::kMillisecond);

void BM_ReadBigFile_Fread(benchmark::State &state) {
    std::vector<uint8_t> buffer(READ_CHUNK);
    for (auto _ : state) {
        FILE *f = fopen(fixture().big_file.c_str(), "rb");
        uint64_t total = 0;
        size_t got;
        while ((got = fread(buffer.data(), 1, buffer.size(), f)) > 0) {
            total += got;
        }
        fclose(f);
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BIG_FILE_SIZE));
}
BENCHMARK(BM_ReadBigFile_Fread)->Unit(benchmark::kMillisecond);

void BM_ReadEveryPackedFile(benchmark::State &state) {
    fixture();
    std::vector<String> paths;
    for (int i = 0; i < PACKED_FILE_COUNT; i++) {
        // Built with the same formula as make_pack, so each path names one packed entry, and the
        // string work stays out of the timing.
        paths.push_back("res://d" + itos(i % 100) + "/f" + itos(i) + ".txt");
    }
    // 256 bytes holds a whole 200-byte file, so one get_buffer call reads each entry.
    uint8_t buffer[256];
    for (auto _ : state) {
        uint64_t total = 0;
        for (const String &path : paths) {
            Ref<FileAccess> f = FileAccess::open(path, FileAccess::READ);
            total += f->get_buffer(buffer, sizeof(buffer));
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * PACKED_FILE_COUNT);
}
BENCHMARK(BM_ReadEveryPackedFile)->Unit(benchmark::kMillisecond);

const std::vector<uint8_t> &compression_input() {
    // Text-like data: words from a small vocabulary, so every codec finds matches.
    static std::vector<uint8_t> input = [] {
        static const char *words[] = {"engine ", "file ", "pack ", "scene ", "node ", "value ", "render ", "audio "};
        std::vector<uint8_t> data;
        uint32_t seed = 12345;
        while (data.size() < COMPRESSION_INPUT_SIZE) {
            // A linear congruential step; words are picked from bit 16 up because the low bits of
            // such a generator repeat with short periods.
            seed = seed * 1103515245u + 12345u;
            for (const char *c = words[(seed >> 16) % 8]; *c; c++) {
                data.push_back(uint8_t(*c));
            }
        }
        // The last word can run past the size; the resize trims the data to exactly 10 MB.
        data.resize(COMPRESSION_INPUT_SIZE);
        return data;
    }();
    return input;
}

void BM_Compress(benchmark::State &state) {
    const Compression::Mode mode = Compression::Mode(state.range(0));
    const std::vector<uint8_t> &input = compression_input();
    // Sized to the largest output the mode reports for this input, so compress has room on every
    // iteration.
    std::vector<uint8_t> out(size_t(Compression::get_max_compressed_buffer_size(int64_t(input.size()), mode)));
    int64_t size = 0;
    for (auto _ : state) {
        size = Compression::compress(out.data(), input.data(), int64_t(input.size()), mode);
        benchmark::DoNotOptimize(size);
    }
    // size comes from the last pass, but each pass compresses the same input, so it stands for all
    // of them.
    state.counters["ratio"] = double(size) / double(input.size());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_Compress)
    ->ArgName("mode")
    ->Arg(Compression::MODE_FASTLZ)
    ->Arg(Compression::MODE_DEFLATE)
    ->Arg(Compression::MODE_ZSTD)
    ->Arg(Compression::MODE_GZIP)
    ->Unit(benchmark::kMillisecond);

void BM_Decompress(benchmark::State &state) {
    const Compression::Mode mode = Compression::Mode(state.range(0));
    const std::vector<uint8_t> &input = compression_input();
    std::vector<uint8_t> packed(size_t(Compression::get_max_compressed_buffer_size(int64_t(input.size()), mode)));
    // compress returns the compressed length; shrinking packed to it lets decompress see exactly
    // the compressed bytes.
    packed.resize(size_t(Compression::compress(packed.data(), input.data(), int64_t(input.size()), mode)));
    std::vector<uint8_t> out(input.size());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            Compression::decompress(out.data(), int64_t(out.size()), packed.data(), int64_t(packed.size()), mode));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(input.size()));
}
BENCHMARK(BM_Decompress)
    ->ArgName("mode")
    ->Arg(Compression::MODE_FASTLZ)
    ->Arg(Compression::MODE_DEFLATE)
    ->Arg(Compression::MODE_ZSTD)
    ->Arg(Compression::MODE_GZIP)
    ->Unit(benchmark::kMillisecond);

} // namespace bench_files
