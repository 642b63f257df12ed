// Feeds arbitrary bytes to the binary resource reader as a whole file: the
// header-only questions, the dependency list, the classes used and a full
// load. Nothing may crash or read outside the file.
//
// With ZYREL_FUZZ_SEEDS=<folder> set, the first run writes a few valid files
// (plain, compressed, big-endian) there to start a corpus from.
#include "core/core_globals.h"
#include "core/io/file_access_memory.h"
#include "core/io/resource_format_binary.h"
#include "core/register_core_types.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Keeps its own copy of the input inside the file object, and that copy's buffer is what
// open_custom is given, so the data lives exactly as long as the returned file reference.
class FuzzBinaryMemoryFile : public FileAccessMemory {
public:
    Vector<uint8_t> bytes;
};

Ref<FileAccess> fuzz_binary_open(const uint8_t *p_data, size_t p_size) {
    Ref<FuzzBinaryMemoryFile> f;
    f.instantiate();
    f->bytes.resize(p_size);
    if (p_size) {
        memcpy(f->bytes.ptrw(), p_data, p_size);
    }
    // With empty input there is no buffer to point at, so a static byte supplies a non-null
    // pointer while the length stays zero.
    static uint8_t empty = 0;
    f->open_custom(p_size ? f->bytes.ptrw() : &empty, p_size);
    return f;
}

// Builds one resource that uses most value kinds, plus a sub-resource that refers to itself and
// keys a dictionary, and saves it three times: plain, compressed and big-endian (seed0 to seed2).
void fuzz_binary_write_seeds(const char *p_dir) {
    Ref<Resource> sub;
    sub.instantiate();
    sub->set_name("sub");
    sub->set_meta("self", sub);
    Ref<Resource> main;
    main.instantiate();
    Array all;
    all.push_back(int64_t(1) << 40);
    all.push_back(0.1);
    all.push_back(String("text"));
    all.push_back(NodePath("/a/b:c"));
    all.push_back(Transform3D());
    all.push_back(Projection());
    all.push_back(PackedByteArray({1, 2, 3}));
    all.push_back(PackedVector3Array({Vector3(1, 2, 3)}));
    all.push_back(PackedStringArray({"x", "y"}));
    Dictionary d;
    d[sub] = Color(1, 0, 0);
    all.push_back(d);
    main->set_meta("all", all);
    main->set_meta("sub", sub);
    const uint32_t forms[] = {0, ResourceSaver::FLAG_COMPRESS, ResourceSaver::FLAG_SAVE_BIG_ENDIAN};
    for (uint32_t i = 0; i < 3; i++) {
        ResourceFormatSaverBinaryInstance saver;
        saver.save(String(p_dir).path_join("seed" + itos(i) + ".res"), main, forms[i]);
    }
    // Drops the reference sub holds to itself, which would otherwise keep it alive.
    sub->remove_meta("self");
}

} // namespace

// Runs once before any input: silences printing, makes the Unix file and directory classes the
// defaults so the saver can write real files, and registers the core types the seeds need.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
    DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
    register_core_types();
    if (const char *dir = getenv("ZYREL_FUZZ_SEEDS")) {
        fuzz_binary_write_seeds(dir);
    }
    return 0;
}

// Each of the four queries gets a new loader and its own memory file in its own scope, so nothing
// one of them reads or leaves half done reaches the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    {
        ResourceLoaderBinary loader;
        loader.recognize_script_class(fuzz_binary_open(p_data, p_size));
    }
    {
        ResourceLoaderBinary loader;
        List<String> deps;
        loader.get_dependencies(fuzz_binary_open(p_data, p_size), &deps, true);
    }
    {
        ResourceLoaderBinary loader;
        HashSet<StringName> classes;
        loader.get_classes_used(fuzz_binary_open(p_data, p_size), &classes);
    }
    {
        ResourceLoaderBinary loader;
        // The full load needs a resource path, and the cache mode is set to ignore so that
        // identical paths across runs do not share a resource.
        loader.local_path = "res://fuzz.res";
        loader.resource_path = loader.local_path;
        loader.cache_mode = ResourceLoadHooks::CACHE_MODE_IGNORE;
        // Load runs whether or not open succeeded.
        loader.open(fuzz_binary_open(p_data, p_size));
        loader.load();
    }
    return 0;
}
