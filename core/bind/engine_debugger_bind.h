#pragma once

#include "core/object/object.h"

namespace CoreBind {

// The engine debugger as scripts see it. Its methods come with the engine
// debugger; until then it only publishes itself.
class EngineDebugger : public Object {
    ZYCLASS(EngineDebugger, Object);

    static inline EngineDebugger *singleton = nullptr;

public:
    static EngineDebugger *get_singleton() { return singleton; }

    EngineDebugger() { singleton = this; }
    ~EngineDebugger() override {
        if (singleton == this) {
            singleton = nullptr;
        }
    }
};

} // namespace CoreBind
