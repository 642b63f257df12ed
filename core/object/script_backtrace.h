#pragma once

#include "core/object/ref_counted.h"

// A snapshot of one script language's call stack.
class ScriptBacktrace : public RefCounted {
    ZYCLASS(ScriptBacktrace, RefCounted);

public:
    ScriptBacktrace() {}
};
