#pragma once

#include "core/object/ref_counted.h"

// A profiler that scripts register with the engine debugger. Its callbacks
// come with the engine debugger; until then it is a plain reference-counted
// class in its place in the hierarchy.
class EngineProfiler : public RefCounted {
    ZYCLASS(EngineProfiler, RefCounted);
};
