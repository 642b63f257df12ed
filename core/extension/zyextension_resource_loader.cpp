#include "core/extension/zyextension_resource_loader.h"

#include "core/error/error_macros.h"

Ref<Resource> ZYExtensionResourceLoader::load(const String &p_path, const String &p_original_path, Error *r_error,
                                              bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
    if (r_error) {
        *r_error = ERR_UNAVAILABLE;
    }
    ERR_FAIL_V_MSG(Ref<Resource>(), "Native extension libraries cannot be loaded by this build: '" + p_path + "'.");
}

void ZYExtensionResourceLoader::get_recognized_extensions(List<String> *p_extensions) const {
    p_extensions->push_back("zyextension");
}

bool ZYExtensionResourceLoader::handles_type(const String &p_type) const {
    return p_type == "ZYExtension";
}

String ZYExtensionResourceLoader::get_resource_type(const String &p_path) const {
    return p_path.get_extension().to_lower() == "zyextension" ? "ZYExtension" : "";
}
