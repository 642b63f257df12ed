#pragma once

// Shared by the pack fuzz targets: one engine set-up per process and a walk
// that opens and reads every file the registry lists.
#include "core/core_globals.h"
#include "core/io/file_access_pack.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <cstdint>
#include <cstdio>
#include <unistd.h>

namespace fuzz_packs {

// Writes the input to a file of this process and returns its path.
inline String write_input(const char *p_name, const uint8_t *p_data, size_t p_size) {
    static OS_Host *os = nullptr;
    if (!os) {
        CoreGlobals::print_error_enabled = false;
        CoreGlobals::print_line_enabled = false;
        register_core_types();
        os = new OS_Host;
        os->initialize();
    }
    char path[96];
    snprintf(path, sizeof(path), "/tmp/zyrel-fuzz-%d-%s", int(getpid()), p_name);
    FILE *out = fopen(path, "wb");
    if (!out) {
        return String();
    }
    fwrite(p_data, 1, p_size, out);
    fclose(out);
    return String(path);
}

inline void read_all(DirAccessPack *p_dir, const String &p_base, int p_depth) {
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
            read_all(sub.ptr(), dir + "/", p_depth + 1);
        }
    }
}

// Mounts the file with the registry (plus p_extra, which it then owns) and reads everything.
inline void mount_and_read(const String &p_path, PackSource *p_extra) {
    PackedData packs;
    packs.add_pack_source(p_extra);
    if (packs.add_pack(p_path, false, 0) == OK) {
        Ref<DirAccessPack> root;
        root.instantiate();
        read_all(root.ptr(), String(), 0);
    }
}

} // namespace fuzz_packs
