/*
 * Declares the loader and saver that the resource system calls for key and certificate files. The
 * loader ignores the original path, sub-thread, progress and cache-mode arguments, and the saver
 * ignores its flags, because the crypto objects read and write whole files themselves.
 */
#pragma once

#include "core/io/resource_format_loader.h"
#include "core/io/resource_saver.h"

// Keys (".key", ".pub" for the public part) and certificates (".crt") as
// resources; the objects read and write their own files.
class ResourceFormatLoaderCrypto : public ResourceFormatLoader {
    ZYCLASS(ResourceFormatLoaderCrypto, ResourceFormatLoader);

public:
    Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr,
                       bool p_use_sub_threads = false, float *r_progress = nullptr,
                       CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
    void get_recognized_extensions(List<String> *p_extensions) const override;
    bool handles_type(const String &p_type) const override;
    String get_resource_type(const String &p_path) const override;
};

class ResourceFormatSaverCrypto : public ResourceFormatSaver {
    ZYCLASS(ResourceFormatSaverCrypto, ResourceFormatSaver);

public:
    Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
    bool recognize(const Ref<Resource> &p_resource) const override;
    void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
};
