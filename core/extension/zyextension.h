#pragma once

#include "core/io/resource.h"

// A native extension library as a resource. Loading and running libraries
// comes with native extensions; until then the class only holds its place in
// the class hierarchy and the initialisation levels.
class ZYExtension : public Resource {
    ZYCLASS(ZYExtension, Resource);

public:
    enum InitializationLevel {
        INITIALIZATION_LEVEL_CORE,
        INITIALIZATION_LEVEL_SERVERS,
        INITIALIZATION_LEVEL_SCENE,
        INITIALIZATION_LEVEL_EDITOR,
    };
};
