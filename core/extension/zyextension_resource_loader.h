#pragma once

#include "core/io/resource_format_loader.h"

// Answers for ".zyextension" files. Opening the libraries they name comes with
// native extensions; until then a load fails with a report and nothing else.
class ZYExtensionResourceLoader : public ResourceFormatLoader {
    ZYCLASS(ZYExtensionResourceLoader, ResourceFormatLoader);

public:
    Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr,
                       bool p_use_sub_threads = false, float *r_progress = nullptr,
                       CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
    void get_recognized_extensions(List<String> *p_extensions) const override;
    bool handles_type(const String &p_type) const override;
    String get_resource_type(const String &p_path) const override;
};
