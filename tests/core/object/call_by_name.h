#pragma once

#include "core/object/object.h"

#include <gtest/gtest.h>

#include <initializer_list>

// Calls a bound method by name, as a script does; missing arguments take the
// defaults. The call itself must succeed.
inline Variant call_by_name(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args = {}) {
    const Variant *pointers[8] = {};
    int count = 0;
    for (const Variant &arg : p_args) {
        pointers[count++] = &arg;
    }
    Callable::CallError error;
    const Variant ret = p_object->callp(p_method, pointers, count, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
    return ret;
}
