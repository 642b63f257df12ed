#pragma once

#include "core/variant/variant.h"

// The script-facing form of an element type.
struct ContainerType {
    Variant::Type builtin_type = Variant::NIL;
    StringName class_name;
};

// Element-type check of typed arrays and of the keys and values of typed
// dictionaries: accepts, converts (where a strict conversion exists) or
// refuses each incoming value.
struct ContainerTypeValidate {
    Variant::Type type = Variant::NIL;
    StringName class_name;
    // Names the container kind in messages.
    const char *where = "container";

    bool is_typed() const { return type != Variant::NIL; }

    // May replace the value by its conversion; reports and answers false on
    // refusal.
    bool validate(Variant &r_value, const char *p_operation = "use") const;

    // The object checks alone (class inheritance).
    bool validate_object(const Variant &p_value, const char *p_operation = "use") const;

    // Whether every value p_other accepts is accepted here too.
    bool accepts_all_of(const ContainerTypeValidate &p_other) const;

    bool operator==(const ContainerTypeValidate &p_other) const {
        return type == p_other.type && class_name == p_other.class_name;
    }
    bool operator!=(const ContainerTypeValidate &p_other) const { return !(*this == p_other); }

private:
    bool _internal_validate(Variant &r_value, const char *p_operation) const;
    bool _internal_validate_object(const Variant &p_value, const char *p_operation) const;
};
