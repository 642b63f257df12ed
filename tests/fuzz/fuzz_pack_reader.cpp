// Mounts arbitrary bytes as a pack file, then opens and reads every file the
// registry accepted. Nothing may read outside its buffers or the pack.
#include "core/core_globals.h"
#include "core/io/file_access_pack.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

OS_Host *fuzz_pack_os = nullptr;
char fuzz_pack_path[64];

void fuzz_pack_setup() {
    if (fuzz_pack_os) {
        return;
    }
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
    fuzz_pack_os = new OS_Host;
    fuzz_pack_os->initialize();
    snprintf(fuzz_pack_path, sizeof(fuzz_pack_path), "/tmp/zyrel-fuzz-pack-%d.pck", int(getpid()));
}

void fuzz_pack_read_all(DirAccessPack *p_dir, const String &p_base, int p_depth) {
    if (p_depth > 8) {
        return;
    }
    p_dir->list_dir_begin();
    Vector<String> dirs;
    for (String name = p_dir->get_next(); !name.is_empty(); name = p_dir->get_next()) {
        const String path = p_base + name;
        if (p_dir->current_is_dir()) {
            dirs.push_back(path);
            continue;
        }
        Ref<FileAccess> f = FileAccess::open("res://" + path, FileAccess::READ);
        if (f.is_valid()) {
            uint8_t chunk[256];
            while (f->get_buffer(chunk, sizeof(chunk)) == sizeof(chunk)) {
            }
        }
    }
    for (const String &dir : dirs) {
        Ref<DirAccessPack> sub;
        sub.instantiate();
        if (sub->change_dir("res://" + dir) == OK) {
            fuzz_pack_read_all(sub.ptr(), dir + "/", p_depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    fuzz_pack_setup();
    FILE *out = fopen(fuzz_pack_path, "wb");
    if (!out) {
        return 0;
    }
    fwrite(p_data, 1, p_size, out);
    fclose(out);

    PackedData packs;
    if (packs.add_pack(String(fuzz_pack_path), false, 0) == OK) {
        Ref<DirAccessPack> root;
        root.instantiate();
        fuzz_pack_read_all(root.ptr(), String(), 0);
    }
    return 0;
}
