#pragma once

#include "core/string/string_name.h"
#include "core/templates/vector.h"

// Immutable per-class type descriptor: the parent's descriptor, the class name
// and the names of the class and all its ancestors (own name first), so class
// identity checks never need the class database.
class ZYType {
    friend class ClassDB;

    const ZYType *parent_type = nullptr;
    StringName name;
    Vector<StringName> lineage_names;
    // The class database's record of this class while it is registered (set
    // and cleared under the database's write lock), so a call by name finds
    // the class's methods without looking the class up by its name.
    mutable void *class_record = nullptr;

public:
    ZYType(const ZYType *p_parent_type, StringName p_name);

    const ZYType *get_parent_type() const { return parent_type; }
    const StringName &get_name() const { return name; }
    const Vector<StringName> &get_lineage_names() const { return lineage_names; }
};
