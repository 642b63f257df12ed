#pragma once

#include "core/object/object.h"
#include "core/object/script_instance.h"

// Calls a script's override of an engine virtual by name. False when the object has
// no script or its script does not define the method.
inline bool call_script_override(Object *p_self, const StringName &p_method, const Variant **p_args, int p_argcount,
                                 Variant *r_ret = nullptr) {
    ScriptInstance *script = p_self->get_script_instance();
    if (!script) {
        return false;
    }
    Callable::CallError error;
    const Variant ret = script->callp(p_method, p_args, p_argcount, error);
    if (error.error != Callable::CallError::CALL_OK) {
        return false;
    }
    if (r_ret) {
        *r_ret = ret;
    }
    return true;
}
