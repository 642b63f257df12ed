/*
 * Declares the script-facing wrapper over the class database together with its APIType
 * enumeration. The class keeps one static singleton pointer, which is set by the first instance
 * constructed and cleared by that instance's destructor. As a result, get_singleton() returns null
 * before any instance exists and after the published one is destroyed. The query methods are
 * defined in class_db_bind.cpp and forward to the global database, and APIType values are mapped
 * from the database's categories by numeric value.
 */
#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

namespace CoreBind {
namespace Special {

// The class database for scripts: queries of classes and their members, creation
// by name, property access through the registered accessors and static calls.
class ClassDB : public Object {
    ZYCLASS(ClassDB, Object);

    // Shared by all instances; only the constructor and destructor write it.
    static inline ClassDB *singleton = nullptr;

protected:
    static void _bind_methods();

public:
    // Its enumerators are bound as script constants, and class_get_api_type fills it by casting
    // the database's number, so their order is significant.
    enum APIType {
        API_CORE,
        API_EDITOR,
        API_EXTENSION,
        API_EDITOR_EXTENSION,
        API_NONE,
    };

    static ClassDB *get_singleton() { return singleton; }

    Vector<String> get_class_list() const;
    Vector<String> get_inheriters_from_class(const StringName &p_class) const;
    StringName get_parent_class(const StringName &p_class) const;
    bool class_exists(const StringName &p_class) const;
    bool is_parent_class(const StringName &p_class, const StringName &p_inherits) const;
    bool can_instantiate(const StringName &p_class) const;
    Variant instantiate(const StringName &p_class) const;
    APIType class_get_api_type(const StringName &p_class) const;

    bool class_has_signal(const StringName &p_class, const StringName &p_signal) const;
    Dictionary class_get_signal(const StringName &p_class, const StringName &p_signal) const;
    Array class_get_signal_list(const StringName &p_class, bool p_no_inheritance = false) const;

    Array class_get_property_list(const StringName &p_class, bool p_no_inheritance = false) const;
    StringName class_get_property_getter(const StringName &p_class, const StringName &p_property);
    StringName class_get_property_setter(const StringName &p_class, const StringName &p_property);
    Variant class_get_property(Object *p_object, const StringName &p_property) const;
    Error class_set_property(Object *p_object, const StringName &p_property, const Variant &p_value) const;
    Variant class_get_property_default_value(const StringName &p_class, const StringName &p_property) const;

    bool class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance = false) const;
    int class_get_method_argument_count(const StringName &p_class, const StringName &p_method,
                                        bool p_no_inheritance = false) const;
    Array class_get_method_list(const StringName &p_class, bool p_no_inheritance = false) const;
    // The vararg entry point: p_arguments holds the class name, the method name and then the
    // method's own arguments, and failures are reported through r_call_error.
    Variant class_call_static(const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error);

    Vector<String> class_get_integer_constant_list(const StringName &p_class, bool p_no_inheritance = false) const;
    bool class_has_integer_constant(const StringName &p_class, const StringName &p_name) const;
    int64_t class_get_integer_constant(const StringName &p_class, const StringName &p_name) const;

    bool class_has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance = false) const;
    Vector<String> class_get_enum_list(const StringName &p_class, bool p_no_inheritance = false) const;
    Vector<String> class_get_enum_constants(const StringName &p_class, const StringName &p_enum,
                                            bool p_no_inheritance = false) const;
    StringName class_get_integer_constant_enum(const StringName &p_class, const StringName &p_name,
                                               bool p_no_inheritance = false) const;
    bool is_class_enum_bitfield(const StringName &p_class, const StringName &p_enum,
                                bool p_no_inheritance = false) const;
    bool is_class_enabled(const StringName &p_class) const;

    // Temporary instances (the class database makes one to read property defaults)
    // leave the published singleton in place.
    ClassDB() {
        if (!singleton) {
            singleton = this;
        }
    }
    ~ClassDB() override;
};

} // namespace Special
} // namespace CoreBind

// Lets APIType pass through Variant so that class_get_api_type can be bound.
VARIANT_ENUM_CAST(CoreBind::Special::ClassDB::APIType);
