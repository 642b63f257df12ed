/*
 * Checks a value against the element type of a typed container. validate lets anything through
 * when the type is NIL; otherwise _internal_validate accepts a matching built-in type, accepts Nil
 * where objects are expected, and for other types tries a strict conversion, replacing the value
 * with the converted one on success. For object types it then checks that the object's class
 * matches or inherits from the required class through ClassDB. accepts_all_of compares two typings
 * to tell whether one accepts every value the other does.
 */
#include "core/variant/container_type_validate.h"

#include "core/object/class_db.h"
#include "core/object/object.h"

bool ContainerTypeValidate::validate(Variant &r_value, const char *p_operation) const {
    if (type == Variant::NIL) {
        return true;
    }
    return _internal_validate(r_value, p_operation);
}

bool ContainerTypeValidate::validate_object(const Variant &p_value, const char *p_operation) const {
    return _internal_validate_object(p_value, p_operation);
}

bool ContainerTypeValidate::_internal_validate(Variant &r_value, const char *p_operation) const {
    const Variant::Type value_type = r_value.get_type();
    // A mismatch is accepted only for a null object or a value that converts; in the second case
    // r_value is overwritten so the caller stores the converted value.
    if (value_type != type) {
        if (value_type == Variant::NIL && type == Variant::OBJECT) {
            // A null object.
            return true;
        }
        if (Variant::can_convert_strict(value_type, type)) {
            Variant converted;
            const Variant *args[] = {&r_value};
            Callable::CallError ce;
            Variant::construct(type, converted, args, 1, ce);
            if (ce.error == Callable::CallError::CALL_OK) {
                r_value = std::move(converted);
                return true;
            }
        }
        // Reached when no strict conversion exists or construction failed; r_value is left as it
        // was.
        ERR_FAIL_V_MSG(false, "Attempted to " + String(p_operation) + " a variable of type '" +
                                  Variant::get_type_name(value_type) + "' into a " + String(where) + " of type '" +
                                  Variant::get_type_name(type) + "'.");
    }
    if (type != Variant::OBJECT) {
        return true;
    }
    return _internal_validate_object(r_value, p_operation);
}

bool ContainerTypeValidate::_internal_validate_object(const Variant &p_value, const char *p_operation) const {
    // Nil, a non-object, or a value whose validated object is null pass, as does any object when
    // no class name is set.
    const Object *object = p_value.get_type() == Variant::OBJECT ? p_value.get_validated_object() : nullptr;
    if (object == nullptr || class_name == StringName()) {
        return true;
    }
    const StringName &object_class = object->get_class_name();
    if (object_class != class_name && !ClassDB::is_parent_class(object_class, class_name)) {
        ERR_FAIL_V_MSG(false, "Attempted to " + String(p_operation) + " an object of type '" + String(object_class) +
                                  "' into a " + String(where) + ", which does not inherit from '" + String(class_name) +
                                  "'.");
    }
    return true;
}

// e.g. both typed OBJECT, own class A, other class B deriving from A gives true; other with no
// class name may hold any object and gives false; differing built-in types give false.
bool ContainerTypeValidate::accepts_all_of(const ContainerTypeValidate &p_other) const {
    if (type != p_other.type) {
        return false;
    }
    if (type != Variant::OBJECT || class_name == StringName()) {
        return true;
    }
    if (p_other.class_name == StringName()) {
        return false;
    }
    return class_name == p_other.class_name || ClassDB::is_parent_class(p_other.class_name, class_name);
}
