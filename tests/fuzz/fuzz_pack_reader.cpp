// Mounts arbitrary bytes as a pack file, then opens and reads every file the
// registry accepted. Nothing may read outside its buffers or the pack.
#include "fuzz_packs_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    const String path = fuzz_packs::write_input("pack.pck", p_data, p_size);
    if (!path.is_empty()) {
        fuzz_packs::mount_and_read(path, nullptr);
    }
    return 0;
}
