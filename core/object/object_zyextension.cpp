/*
 * Builds this record's type object once, from the parent class's registered type, and deletes it
 * with the record.
 */
#include "core/object/object_zyextension.h"

#include "core/object/class_db.h"
#include "core/object/zy_type.h"

void ObjectZYExtension::create_zytype() {
    ERR_FAIL_COND(zytype);
    zytype = memnew(ZYType(ClassDB::get_zytype(parent_class_name), class_name));
}

ObjectZYExtension::~ObjectZYExtension() {
    if (zytype) {
        memdelete(zytype);
    }
}
