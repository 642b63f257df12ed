#pragma once

#include "core/object/object.h"

// The engine as a native extension library sees it. Completed with native
// extensions; until then no object of it is made.
class ZyrelInstance : public Object {
    ZYCLASS(ZyrelInstance, Object);
};
