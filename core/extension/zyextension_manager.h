#pragma once

#include "core/extension/zyextension.h"
#include "core/object/object.h"

// Keeps the native extension libraries and takes them through the
// initialisation levels. Loading libraries comes with native extensions; until
// then no library is loaded and the levels move for none.
class ZYExtensionManager : public Object {
    ZYCLASS(ZYExtensionManager, Object);

    static inline ZYExtensionManager *singleton = nullptr;

    // The highest level reached; -1 before the core level.
    int32_t level = -1;

public:
    static ZYExtensionManager *get_singleton() { return singleton; }

    int32_t get_initialization_level() const { return level; }
    // Levels are entered one above the other and left in reverse.
    void initialize_extensions(ZYExtension::InitializationLevel p_level);
    void deinitialize_extensions(ZYExtension::InitializationLevel p_level);

    ZYExtensionManager();
    ~ZYExtensionManager() override;
};
