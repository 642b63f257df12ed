/*
 * Stores, in a name-to-value map, the properties of a resource whose class is unavailable, and
 * hands them back through the generic property hooks. While recording_properties is on, any name
 * that is set is added to the map. Once it is off, only names already stored can change, and
 * unknown names are left unhandled.
 */
#include "core/io/missing_resource.h"

#include "core/object/class_db.h"

bool MissingResource::_set(const StringName &p_name, const Variant &p_value) {
    // Returning false passes the name on to normal class handling. For example, with recording
    // off, setting a new name "foo" stores nothing.
    if (!recording_properties && !properties.has(p_name)) {
        return false;
    }
    properties[p_name] = p_value;
    return true;
}

bool MissingResource::_get(const StringName &p_name, Variant &r_ret) const {
    const Variant *value = properties.getptr(p_name);
    if (!value) {
        return false;
    }
    r_ret = *value;
    return true;
}

void MissingResource::_get_property_list(List<PropertyInfo> *p_list) const {
    for (const KeyValue<StringName, Variant> &kv : properties) {
        // Each listed type comes from the value stored now, so a property whose value changed type
        // is listed with its new type.
        p_list->push_back(PropertyInfo(kv.value.get_type(), kv.key));
    }
}

void MissingResource::_bind_methods() {
    ClassDB::bind_method("set_original_class", &MissingResource::set_original_class);
    ClassDB::bind_method("get_original_class", &MissingResource::get_original_class);
    ClassDB::bind_method("set_recording_properties", &MissingResource::set_recording_properties);
    ClassDB::bind_method("is_recording_properties", &MissingResource::is_recording_properties);

    // Usage NONE keeps these bookkeeping properties from being stored with the resource or shown
    // in the property list.
    ADD_PROPERTY(PropertyInfo(Variant::STRING, "original_class", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
                 "set_original_class", "get_original_class");
    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "recording_properties", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
                 "set_recording_properties", "is_recording_properties");
}
