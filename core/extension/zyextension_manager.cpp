#include "core/extension/zyextension_manager.h"

#include "core/error/error_macros.h"

void ZYExtensionManager::initialize_extensions(ZYExtension::InitializationLevel p_level) {
    ERR_FAIL_COND(int32_t(p_level) - 1 != level);
    level = int32_t(p_level);
}

void ZYExtensionManager::deinitialize_extensions(ZYExtension::InitializationLevel p_level) {
    ERR_FAIL_COND(int32_t(p_level) != level);
    level = int32_t(p_level) - 1;
}

ZYExtensionManager::ZYExtensionManager() {
    ERR_FAIL_COND(singleton != nullptr);
    singleton = this;
}

ZYExtensionManager::~ZYExtensionManager() {
    if (singleton == this) {
        singleton = nullptr;
    }
}
