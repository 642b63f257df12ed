#pragma once

#include "core/io/file_access.h"
#include "core/io/resource_format_loader.h"

class Translation;

// Reads gettext catalogues, text (PO) or compiled (MO), into a Translation.
// The first four bytes decide the format, not the extension.
class TranslationLoaderPO : public ResourceFormatLoader {
    ZYCLASS(TranslationLoaderPO, ResourceFormatLoader);

    static bool _read_mo(const Ref<FileAccess> &p_file, Translation &p_translation, String &r_config);
    static bool _read_po(const Ref<FileAccess> &p_file, Translation &p_translation, String &r_config);

public:
    static Ref<Resource> load_translation(const Ref<FileAccess> &p_file, Error *r_error = nullptr);

    Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr,
                       bool p_use_sub_threads = false, float *r_progress = nullptr,
                       CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
    void get_recognized_extensions(List<String> *p_extensions) const override;
    bool handles_type(const String &p_type) const override;
    String get_resource_type(const String &p_path) const override;
};
