// Mounts arbitrary bytes as a ZIP archive, then opens, reads and seeks in
// every entry the registry accepted.
#include "fuzz_packs_common.h"

#include "core/io/file_access_zip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    const String path = fuzz_packs::write_input("archive.zip", p_data, p_size);
    if (!path.is_empty()) {
        fuzz_packs::mount_and_read(path, ZipArchive::get_singleton());
    }
    return 0;
}
