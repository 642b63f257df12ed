/*
 * Registers a loader for .digest files with ResourceLoader and writes 100 such files into a
 * temporary folder, all inside a static fixture built on first use. Each load reads a file whole
 * and hashes it. The two benches issue the same 100 loads, either as threaded requests collected
 * afterward or as loads made one by one on the calling thread. Teardown unregisters the loader
 * before removing the folder and unregistering core types.
 */
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/object/worker_thread_pool.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

// Loading 100 resources: each request reads a 256 KiB file and digests it, so
// a load costs file access plus some work, as a small texture or mesh would.
namespace bench_resource_loader {

constexpr int RESOURCE_COUNT = 100;
constexpr int FILE_SIZE = 256 * 1024;

class DigestResource : public Resource {
    ZYCLASS(DigestResource, Resource);

public:
    uint64_t digest = 0;
};

// Reads "*.digest" files whole and folds their bytes into one number.
class DigestLoader : public ResourceFormatLoader {
    ZYCLASS(DigestLoader, ResourceFormatLoader);

public:
    void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("digest"); }

    Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads,
                       float *r_progress, CacheMode p_cache_mode) override {
        // An empty read, including a failed one, yields a null Ref, with r_error left as
        // get_file_as_bytes set it.
        const Vector<uint8_t> bytes = FileAccess::get_file_as_bytes(p_path, r_error);
        if (bytes.is_empty()) {
            return Ref<Resource>();
        }
        Ref<DigestResource> res;
        res.instantiate();
        uint64_t digest = 1469598103934665603ull;
        // Four xor-then-multiply passes make 4 × 262,144 = 1,048,576 byte steps per file, so each
        // load does work in proportion to its size.
        for (int round = 0; round < 4; round++) {
            for (const uint8_t byte : bytes) {
                digest = (digest ^ byte) * 1099511628211ull;
            }
        }
        res->digest = digest;
        return res;
    }
};

struct Fixture {
    OS_Host os;
    Ref<DigestLoader> loader;
    String folder;
    Vector<String> paths;

    Fixture() {
        os.initialize();
        register_core_types();
        ClassDB::register_class<DigestResource>();
        ClassDB::register_class<DigestLoader>();
        WorkerThreadPool::get_singleton()->init(); // One worker per core.
        loader.instantiate();
        // From here on, ResourceLoader sends .digest paths to this loader.
        ResourceLoader::add_resource_format_loader(loader);

        char pattern[] = "/tmp/zyrel-bench-loader-XXXXXX";
        folder = String::utf8(mkdtemp(pattern));
        std::string content(FILE_SIZE, '\0');
        for (int i = 0; i < RESOURCE_COUNT; i++) {
            for (int b = 0; b < FILE_SIZE; b++) {
                // Byte b of file i is (b × 31 + i) & 0xFF; e.g. file 2, byte 10 gives 312 & 255 =
                // 56. Byte 0 equals i, so no two files match.
                content[b] = char((b * 31 + i) & 0xFF);
            }
            const String path = folder.path_join("r" + itos(i) + ".digest");
            Ref<FileAccess> f = FileAccess::open(path, FileAccess::WRITE);
            f->store_buffer(reinterpret_cast<const uint8_t *>(content.data()), content.size());
            paths.push_back(path);
        }
    }

    ~Fixture() {
        ResourceLoader::remove_resource_format_loader(loader);
        loader.unref();
        const std::string command = "rm -rf '" + std::string(folder.utf8().get_data()) + "'";
        if (system(command.c_str()) != 0) {
            fprintf(stderr, "Could not remove %s\n", folder.utf8().get_data());
        }
        unregister_core_types();
    }
};

Fixture &fixture() {
    static Fixture instance;
    return instance;
}

// Every request ignores the cache, so each iteration reads all files again.
void BM_ThreadedLoad100(benchmark::State &p_state) {
    const Fixture &f = fixture();
    for (auto _ : p_state) {
        for (const String &path : f.paths) {
            // Every request is queued before any result is collected, so the loads can run on the
            // workers together.
            ResourceLoader::load_threaded_request(path, "", false, ResourceFormatLoader::CACHE_MODE_IGNORE);
        }
        for (const String &path : f.paths) {
            benchmark::DoNotOptimize(ResourceLoader::load_threaded_get(path));
        }
    }
    // The worker count, for reading the speed-up.
    p_state.counters["threads"] = WorkerThreadPool::get_singleton()->get_thread_count();
}
// Uses real time, since the work runs on other threads and the calling thread's CPU time would
// miss it.
BENCHMARK(BM_ThreadedLoad100)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same loads one after the other on the calling thread, for comparison.
void BM_SequentialLoad100(benchmark::State &p_state) {
    const Fixture &f = fixture();
    for (auto _ : p_state) {
        for (const String &path : f.paths) {
            // Each load runs start to finish before the next one begins.
            benchmark::DoNotOptimize(ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_IGNORE));
        }
    }
}
BENCHMARK(BM_SequentialLoad100)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace bench_resource_loader
