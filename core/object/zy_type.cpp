/*
 * Builds a type descriptor's lineage of names: its own name first, then the parent's whole lineage
 * copied in order.
 */
#include "core/object/zy_type.h"

#include <utility>

ZYType::ZYType(const ZYType *p_parent_type, StringName p_name) : parent_type(p_parent_type), name(std::move(p_name)) {
    const int parent_count = p_parent_type ? p_parent_type->lineage_names.size() : 0;
    lineage_names.resize(parent_count + 1);
    StringName *names = lineage_names.ptrw();
    names[0] = name;
    // With parent lineage [B, A], type C gets [C, B, A]; a null parent gives a count of 0 and
    // leaves just [C].
    for (int i = 0; i < parent_count; i++) {
        names[i + 1] = p_parent_type->lineage_names[i];
    }
}
