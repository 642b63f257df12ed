/*
 * Builds a static fixture on first use: core types and the host OS, a temporary directory, and a
 * main resource whose metadata array holds a chain of sub-resources, saved once plain and once
 * compressed. The load benches reopen one of those files each iteration and report its size. The
 * save bench writes the same resource to a third file.
 */
#include "core/io/file_access.h"
#include "core/io/resource_format_binary.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

// Loading and saving one binary resource file holding 10^4 sub-resources,
// plain and compressed. Each sub-resource carries a name, a few numbers, a
// vector and a reference to its predecessor; the main resource lists them all.
namespace bench_resource_binary {

constexpr int SUB_RESOURCE_COUNT = 10000;

struct Fixture {
    OS_Host os;
    std::string root;
    Ref<Resource> main;
    String plain_path;
    String compressed_path;

    Fixture() {
        register_core_types();
        os.initialize();
        char pattern[] = "/tmp/zyrel-bench-resource-binary-XXXXXX";
        // mkdtemp fills in the XXXXXX of the writable array in place and returns it.
        root = mkdtemp(pattern);
        plain_path = String(root.c_str()).path_join("many.res");
        compressed_path = String(root.c_str()).path_join("many_compressed.res");

        main.instantiate();
        Array subs;
        Ref<Resource> previous;
        for (int i = 0; i < SUB_RESOURCE_COUNT; i++) {
            Ref<Resource> sub;
            sub.instantiate();
            sub->set_name("sub " + itos(i));
            sub->set_meta("index", i);
            sub->set_meta("weight", i * 0.25);
            sub->set_meta("position", Vector3(i, -i, 0.5f));
            // The first sub-resource's previous is an empty Ref; each later one points at the one
            // before it.
            sub->set_meta("previous", previous);
            subs.push_back(sub);
            previous = sub;
        }
        main->set_meta("subs", subs);
        // Both files are written here, so no load bench times a save.
        ResourceFormatSaverBinaryInstance().save(plain_path, main);
        ResourceFormatSaverBinaryInstance().save(compressed_path, main, ResourceSaver::FLAG_COMPRESS);
    }

    ~Fixture() {
        const std::string command = "rm -rf '" + root + "'";
        if (system(command.c_str()) != 0) {
            fprintf(stderr, "could not remove %s\n", root.c_str());
        }
    }
};

Fixture &fixture() {
    static Fixture f;
    return f;
}

void load_file(benchmark::State &p_state, const String &p_path) {
    for (auto _ : p_state) {
        ResourceLoaderBinary loader;
        loader.local_path = p_path;
        loader.resource_path = p_path;
        // Ignoring the cache makes every iteration build new resources instead of reusing the last
        // load.
        loader.cache_mode = ResourceLoadHooks::CACHE_MODE_IGNORE;
        loader.open(FileAccess::open(p_path, FileAccess::READ));
        if (loader.load() != OK) {
            p_state.SkipWithError("load failed");
            break;
        }
        benchmark::DoNotOptimize(loader.resource.ptr());
    }
    p_state.counters["sub_resources"] = SUB_RESOURCE_COUNT;
    // The counters are set after the loop; bytes is the file's size on disk.
    p_state.counters["bytes"] = double(FileAccess::get_size(p_path));
}

void BM_LoadSubResources(benchmark::State &p_state) {
    load_file(p_state, fixture().plain_path);
}
BENCHMARK(BM_LoadSubResources)->Unit(benchmark::kMillisecond);

void BM_LoadSubResourcesCompressed(benchmark::State &p_state) {
    load_file(p_state, fixture().compressed_path);
}
BENCHMARK(BM_LoadSubResourcesCompressed)->Unit(benchmark::kMillisecond);

void BM_SaveSubResources(benchmark::State &p_state) {
    Fixture &f = fixture();
    // Each iteration overwrites this one file with the full resource.
    const String path = String(f.root.c_str()).path_join("saved.res");
    for (auto _ : p_state) {
        if (ResourceFormatSaverBinaryInstance().save(path, f.main) != OK) {
            p_state.SkipWithError("save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveSubResources)->Unit(benchmark::kMillisecond);

} // namespace bench_resource_binary
