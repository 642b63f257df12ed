#pragma once

#include "core/string/string_name.h"
#include "core/templates/vector.h"

// Immutable per-class type descriptor: the parent's descriptor, the class name
// and the names of the class and all its ancestors (own name first), so class
// identity checks never need the class database.
class ZYType {
    const ZYType *parent_type = nullptr;
    StringName name;
    Vector<StringName> lineage_names;

public:
    ZYType(const ZYType *p_parent_type, StringName p_name);

    const ZYType *get_parent_type() const { return parent_type; }
    const StringName &get_name() const { return name; }
    const Vector<StringName> &get_lineage_names() const { return lineage_names; }
};
