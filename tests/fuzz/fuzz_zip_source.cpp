// Mounts arbitrary bytes as a ZIP archive, then opens and reads every entry the
// registry accepted. Nothing may read outside its buffers or the pack.
#include "core/core_globals.h"
#include "core/io/file_access_zip.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace {

OS_Host *fuzz_zip_os = nullptr;
char fuzz_zip_path[64];

void fuzz_zip_setup() {
    if (fuzz_zip_os) {
        return;
    }
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    register_core_types();
    fuzz_zip_os = new OS_Host;
    fuzz_zip_os->initialize();
    snprintf(fuzz_zip_path, sizeof(fuzz_zip_path), "/tmp/zyrel-fuzz-zip-%d.zip", int(getpid()));
}

void fuzz_zip_read_all(DirAccessPack *p_dir, const String &p_base, int p_depth) {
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
        if (f.is_valid() && f->is_open()) {
            uint8_t chunk[256];
            while (f->get_buffer(chunk, sizeof(chunk)) == sizeof(chunk)) {
            }
            f->seek(1);
            f->get_8();
        }
    }
    for (const String &dir : dirs) {
        Ref<DirAccessPack> sub;
        sub.instantiate();
        if (sub->change_dir("res://" + dir) == OK) {
            fuzz_zip_read_all(sub.ptr(), dir + "/", p_depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    fuzz_zip_setup();
    FILE *out = fopen(fuzz_zip_path, "wb");
    if (!out) {
        return 0;
    }
    fwrite(p_data, 1, p_size, out);
    fclose(out);

    PackedData packs;
    packs.add_pack_source(ZipArchive::get_singleton());
    if (packs.add_pack(String(fuzz_zip_path), false, 0) == OK) {
        Ref<DirAccessPack> root;
        root.instantiate();
        fuzz_zip_read_all(root.ptr(), String(), 0);
    }
    return 0;
}
