// Constants, enumerations, signals, properties and default values of the
// class records.

#include "core/object/class_db.h"

// Per-name structure records holding the code text and size given at registration. Registering a
// name again replaces its earlier record.
HashMap<StringName, ClassDB::NativeStructRecord> ClassDB::native_structs;
// Maps a resource file extension to the class that claimed it first.
HashMap<StringName, StringName> ClassDB::resource_base_extensions;
// Per-class, per-property default values. They are filled by set_property_default_value and by
// probing a temporary instance in class_get_default_property_value.
HashMap<StringName, HashMap<StringName, Variant>> ClassDB::default_values;
// Classes whose temporary instance has already been probed. This limits each class to one probe
// until cleanup_defaults.
HashSet<StringName> ClassDB::default_values_cached;

namespace class_db_members_detail {

// The next record of a chain walk: the parent, or nothing when the walk is
// limited to the class itself.
inline const ClassDB::ClassInfo *next_in_walk(const ClassDB::ClassInfo *p_info, bool p_no_inheritance) {
    // With p_no_inheritance the walk ends after the first class, because the loops stop on a null
    // record.
    return p_no_inheritance ? nullptr : p_info->parent_info;
}

// "Class.Enum" keeps "Enum"; "A.B.C" keeps "B".
StringName short_enum_name(const StringName &p_enum) {
    const String text = p_enum;
    int dot = -1;
    for (int i = 0; i < text.length(); i++) {
        if (text[i] == '.') {
            dot = i;
            break;
        }
    }
    // With no dot the name is returned as given, so "Mode" stays "Mode".
    if (dot < 0) {
        return p_enum;
    }
    String part;
    for (int i = dot + 1; i < text.length() && text[i] != '.'; i++) {
        part += text[i];
    }
    return StringName(part);
}

String prefix_with_depth(const String &p_prefix, int p_indent_depth) {
    // A positive depth is appended after a comma, so prefix "shadow_" with depth 2 gives
    // "shadow_,2". A depth of zero or less leaves the prefix unchanged.
    return p_indent_depth > 0 ? p_prefix + "," + itos(p_indent_depth) : p_prefix;
}

// Output flags are optional: a null pointer is ignored.
void set_valid(bool *r_valid, bool p_value) {
    if (r_valid) {
        *r_valid = p_value;
    }
}

} // namespace class_db_members_detail

// Constants and enumerations.

void ClassDB::bind_integer_constant(const StringName &p_class, const StringName &p_enum, const StringName &p_name,
                                    int64_t p_constant, bool p_is_bitfield) {
    Locker::Lock lock(Locker::STATE_WRITE);
    ClassInfo *type = classes.getptr(p_class);
    // For an unknown class this reports an error and binds nothing.
    ERR_FAIL_NULL(type);
    // A duplicate name fails before any change, so neither the constant map nor the enumeration
    // table is touched. Only this class's own map is checked, so a subclass can reuse an
    // ancestor's constant name.
    if (type->constant_map.has(p_name)) {
        ERR_FAIL();
    }
    // The constant is stored before the enumeration step, so plain constants with an empty p_enum
    // are still registered.
    type->constant_map[p_name] = p_constant;

    if (p_enum == StringName()) {
        return;
    }
    // Enumerations are keyed by their short name, so "Light.Mode" and "Mode" land in the same
    // record. Lookups such as has_enum and get_enum_constants must therefore use the short name.
    const StringName enum_name = class_db_members_detail::short_enum_name(p_enum);
    EnumRecord *record = type->enum_table.getptr(enum_name);
    if (record == nullptr) {
        // The first constant of an enumeration creates its record.
        record = &type->enum_table.insert(enum_name, EnumRecord())->value;
    }
    // Constants are appended in binding order.
    record->constants.push_back(p_name);
    // Each binding overwrites the bitfield flag, so the last constant bound decides it for the
    // whole enumeration.
    record->is_bitfield = p_is_bitfield;
}

void ClassDB::get_integer_constant_list(const StringName &p_class, List<String> *p_constants, bool p_no_inheritance) {
    Locker::Lock lock(Locker::STATE_READ);
    // The class's own constants come first, then those of each ancestor in turn. An unknown class
    // yields nothing. A name declared by several classes in the chain appears once per class.
    for (const ClassInfo *type = classes.getptr(p_class); type;
         type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        for (const KeyValue<StringName, int64_t> &E : type->constant_map) {
            p_constants->push_back(String(E.key));
        }
    }
}

int64_t ClassDB::get_integer_constant(const StringName &p_class, const StringName &p_name, bool *p_success) {
    Locker::Lock lock(Locker::STATE_READ);
    // This always searches the whole chain, and the nearest class declaring the name wins.
    for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_info) {
        if (const int64_t *value = type->constant_map.getptr(p_name)) {
            class_db_members_detail::set_valid(p_success, true);
            return *value;
        }
    }
    class_db_members_detail::set_valid(p_success, false);
    // Zero is also a valid constant value, so callers can tell "not found" apart only through
    // p_success.
    return 0;
}

bool ClassDB::has_integer_constant(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
    Locker::Lock lock(Locker::STATE_READ);
    for (const ClassInfo *type = classes.getptr(p_class); type;
         type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        if (type->constant_map.has(p_name)) {
            return true;
        }
    }
    return false;
}

StringName ClassDB::get_integer_constant_enum(const StringName &p_class, const StringName &p_name,
                                              bool p_no_inheritance) {
    Locker::Lock lock(Locker::STATE_READ);
    // Returns the enumeration's short key as stored by bind_integer_constant. It returns an empty
    // name when the constant belongs to no enumeration or does not exist. Every record's constant
    // list is scanned, so the cost grows with the number of enumerated constants.
    for (const ClassInfo *type = classes.getptr(p_class); type;
         type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        for (const KeyValue<StringName, EnumRecord> &E : type->enum_table) {
            for (const StringName &constant : E.value.constants) {
                if (constant == p_name) {
                    return E.key;
                }
            }
        }
    }
    return StringName();
}

void ClassDB::get_enum_list(const StringName &p_class, List<StringName> *p_enums, bool p_no_inheritance) {
    Locker::Lock lock(Locker::STATE_READ);
    for (const ClassInfo *type = classes.getptr(p_class); type;
         type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        for (const KeyValue<StringName, EnumRecord> &E : type->enum_table) {
            p_enums->push_back(E.key);
        }
    }
}

void ClassDB::get_enum_constants(const StringName &p_class, const StringName &p_enum, List<StringName> *p_constants,
                                 bool p_no_inheritance) {
    Locker::Lock lock(Locker::STATE_READ);
    // Every class of the walk contributes: a class and an ancestor may both
    // declare an enumeration of this name.
    for (const ClassInfo *type = classes.getptr(p_class); type;
         type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        // p_enum must be the short name, since records are keyed by it. The class's constants are
        // added before any ancestor's.
        if (const EnumRecord *record = type->enum_table.getptr(p_enum)) {
            for (const StringName &constant : record->constants) {
                p_constants->push_back(constant);
            }
        }
    }
}

bool ClassDB::has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
    Locker::Lock lock(Locker::STATE_READ);
    for (const ClassInfo *type = classes.getptr(p_class); type;
         type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        if (type->enum_table.has(p_name)) {
            return true;
        }
    }
    return false;
}

bool ClassDB::is_enum_bitfield(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) {
    Locker::Lock lock(Locker::STATE_READ);
    for (const ClassInfo *type = classes.getptr(p_class); type;
         type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        const EnumRecord *record = type->enum_table.getptr(p_name);
        // This is true when any class in the walk has a bitfield record of this name, even if a
        // nearer class declares a non-bitfield one.
        if (record && record->is_bitfield) {
            return true;
        }
    }
    return false;
}

// Signals.

void ClassDB::add_signal(const StringName &p_class, const MethodInfo &p_signal) {
    Locker::Lock lock(Locker::STATE_WRITE);
    ClassInfo *type = classes.getptr(p_class);
    ERR_FAIL_NULL(type);
    // A signal with the same name replaces this class's earlier one. Ancestors' entries are
    // untouched.
    type->signal_map[StringName(p_signal.name)] = p_signal;
}

void ClassDB::get_signal_list(const StringName &p_class, List<MethodInfo> *p_signals, bool p_no_inheritance) {
    Locker::Lock lock(Locker::STATE_READ);
    const ClassInfo *type = classes.getptr(p_class);
    // Unlike the other list queries, an unknown class is reported as an error here.
    ERR_FAIL_NULL(type);
    for (; type; type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        for (const KeyValue<StringName, MethodInfo> &E : type->signal_map) {
            p_signals->push_back(E.value);
        }
    }
}

bool ClassDB::has_signal(const StringName &p_class, const StringName &p_signal, bool p_no_inheritance) {
    Locker::Lock lock(Locker::STATE_READ);
    for (const ClassInfo *type = classes.getptr(p_class); type;
         type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        if (type->signal_map.has(p_signal)) {
            return true;
        }
    }
    return false;
}

bool ClassDB::get_signal(const StringName &p_class, const StringName &p_signal, MethodInfo *r_signal) {
    Locker::Lock lock(Locker::STATE_READ);
    // This always walks the full chain. r_signal may be null when the caller only tests whether
    // the signal exists.
    for (const ClassInfo *type = classes.getptr(p_class); type; type = type->parent_info) {
        if (const MethodInfo *signal = type->signal_map.getptr(p_signal)) {
            if (r_signal) {
                *r_signal = *signal;
            }
            return true;
        }
    }
    return false;
}

// Properties.

void ClassDB::add_property(const StringName &p_class, const PropertyInfo &p_pinfo, const StringName &p_setter,
                           const StringName &p_getter, int p_index) {
    Locker::Lock lock(Locker::STATE_WRITE);
    ClassInfo *type = classes.getptr(p_class);
    ERR_FAIL_NULL(type);

    PropertyAccessor accessor;
    accessor.index = p_index;
    accessor.setter = p_setter;
    accessor.getter = p_getter;
    // Resolving the binds here lets set_property and get_property call them directly. When no bind
    // is cached, the accessor is later called by name through callp.
    accessor.setter_method = p_setter == StringName() ? nullptr : get_method(p_class, p_setter);
    accessor.getter_method = p_getter == StringName() ? nullptr : get_method(p_class, p_getter);
    accessor.type = p_pinfo.type;

    const StringName name = p_pinfo.name;
    // The ordered list feeds get_property_list and also holds markers. property_map serves single
    // lookups, and accessor_map serves set_property and get_property, so all three must be updated
    // together.
    type->property_list.push_back(p_pinfo);
    type->property_map[name] = p_pinfo;
    type->accessor_map[name] = accessor;
}

void ClassDB::_add_property_marker(const StringName &p_class, const PropertyInfo &p_marker) {
    Locker::Lock lock(Locker::STATE_WRITE);
    ClassInfo *type = classes.getptr(p_class);
    ERR_FAIL_NULL(type);
    // Markers go only into the ordered list, so has_property, get_property_info, set_property and
    // get_property never find them. Their position among the properties in the list is kept as
    // registered.
    type->property_list.push_back(p_marker);
}

void ClassDB::add_property_group(const StringName &p_class, const String &p_name, const String &p_prefix,
                                 int p_indent_depth) {
    // Groups and subgroups are Nil-typed entries whose hint string carries the prefix, with the
    // depth folded in by prefix_with_depth.
    _add_property_marker(p_class, PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE,
                                               class_db_members_detail::prefix_with_depth(p_prefix, p_indent_depth),
                                               PROPERTY_USAGE_GROUP));
}

void ClassDB::add_property_subgroup(const StringName &p_class, const String &p_name, const String &p_prefix,
                                    int p_indent_depth) {
    _add_property_marker(p_class, PropertyInfo(Variant::NIL, p_name, PROPERTY_HINT_NONE,
                                               class_db_members_detail::prefix_with_depth(p_prefix, p_indent_depth),
                                               PROPERTY_USAGE_SUBGROUP));
}

void ClassDB::add_property_array_count(const StringName &p_class, const String &p_label,
                                       const StringName &p_count_property, const StringName &p_count_setter,
                                       const StringName &p_count_getter, const String &p_array_element_prefix,
                                       uint32_t p_count_usage) {
    // The count is a real INT property with accessors, and ARRAY is always added to its usage. Its
    // class-name field carries "label,prefix", so label "Layers" with prefix "layer_" gives
    // "Layers,layer_".
    add_property(p_class,
                 PropertyInfo(Variant::INT, p_count_property, PROPERTY_HINT_NONE, String(),
                              p_count_usage | PROPERTY_USAGE_ARRAY, StringName(p_label + "," + p_array_element_prefix)),
                 p_count_setter, p_count_getter);
}

void ClassDB::add_property_array(const StringName &p_class, const StringName &p_path,
                                 const String &p_array_element_prefix) {
    // Unlike the count, the array entry is a marker with no accessors. Its class-name field holds
    // the element prefix.
    _add_property_marker(p_class, PropertyInfo(Variant::NIL, p_path, PROPERTY_HINT_NONE, String(),
                                               PROPERTY_USAGE_EDITOR | PROPERTY_USAGE_ARRAY,
                                               StringName(p_array_element_prefix)));
}

void ClassDB::add_linked_property(const StringName &p_class, const String &p_property,
                                  const String &p_linked_property) {
    // Nothing reads property links at run time.
}

void ClassDB::get_property_list(const StringName &p_class, List<PropertyInfo> *p_list, bool p_no_inheritance,
                                const Object *p_validator) {
    Locker::Lock lock(Locker::STATE_READ);
    for (const ClassInfo *type = classes.getptr(p_class); type;
         type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        for (const PropertyInfo &info : type->property_list) {
            // The validator edits the copy just appended, never the record stored in the class, so
            // its changes last only for this list.
            p_list->push_back(info);
            if (p_validator) {
                p_validator->validate_property(p_list->back()->get());
            }
        }
    }
}

bool ClassDB::get_property_info(const StringName &p_class, const StringName &p_property, PropertyInfo *r_info,
                                bool p_no_inheritance, const Object *p_validator) {
    Locker::Lock lock(Locker::STATE_READ);
    for (const ClassInfo *type = classes.getptr(p_class); type;
         type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        if (const PropertyInfo *found = type->property_map.getptr(p_property)) {
            // The record is copied so the validator cannot alter the stored one. Markers are not
            // in property_map, so they are never found here.
            PropertyInfo info = *found;
            if (p_validator) {
                p_validator->validate_property(info);
            }
            if (r_info) {
                *r_info = info;
            }
            return true;
        }
    }
    return false;
}

namespace class_db_members_detail {

const ClassDB::PropertyAccessor *find_accessor(const ClassDB::ClassInfo *p_info, const StringName &p_property) {
    // The nearest class is checked first, so a subclass registering a property of the same name
    // shadows the ancestor's accessor.
    for (; p_info; p_info = p_info->parent_info) {
        if (const ClassDB::PropertyAccessor *accessor = p_info->accessor_map.getptr(p_property)) {
            return accessor;
        }
    }
    return nullptr;
}

// Calls through the bind cached at registration when there is one, else by name.
Variant call_accessor(Object *p_object, MethodBind *p_bind, const StringName &p_name, const Variant **p_args,
                      int p_argcount, Callable::CallError &r_error) {
    if (p_bind) {
        return p_bind->call(p_object, p_args, p_argcount, r_error);
    }
    return p_object->callp(p_name, p_args, p_argcount, r_error);
}

// Reads an accessor's value; false leaves r_value as it was (write-only).
void read_accessor(Object *p_object, const ClassDB::PropertyAccessor &p_accessor, Variant &r_value) {
    Callable::CallError error;
    if (p_accessor.index >= 0) {
        // Indexed getters are always called by name.
        const Variant index = p_accessor.index;
        const Variant *args[1] = {&index};
        const Variant value = p_object->callp(p_accessor.getter, args, 1, error);
        // A failed call yields Nil rather than whatever the call returned.
        r_value = error.error == Callable::CallError::CALL_OK ? value : Variant();
    } else if (p_accessor.getter_method) {
        r_value = p_accessor.getter_method->call(p_object, nullptr, 0, error);
    } else {
        const Variant value = p_object->callp(p_accessor.getter, nullptr, 0, error);
        r_value = error.error == Callable::CallError::CALL_OK ? value : Variant();
    }
}

} // namespace class_db_members_detail

bool ClassDB::set_property(Object *p_object, const StringName &p_property, const Variant &p_value, bool *r_valid) {
    ERR_FAIL_NULL_V(p_object, false);
    // The class record is found by the object's class name. An unregistered class gives a null
    // record, so no accessor is found.
    const PropertyAccessor *accessor =
        class_db_members_detail::find_accessor(classes.getptr(p_object->get_class_name()), p_property);
    if (accessor == nullptr) {
        // False means the name is not a registered property, which leaves the caller free to try
        // other ways of setting it.
        return false;
    }
    if (accessor->setter == StringName()) {
        // Read-only: the property exists but takes no value.
        class_db_members_detail::set_valid(r_valid, false);
        return true;
    }

    Callable::CallError error;
    // Indexed setters take the index first and the value second, so index 3 with value v becomes
    // the call (3, v).
    if (accessor->index >= 0) {
        const Variant index = accessor->index;
        const Variant *args[2] = {&index, &p_value};
        class_db_members_detail::call_accessor(p_object, accessor->setter_method, accessor->setter, args, 2, error);
    } else {
        const Variant *args[1] = {&p_value};
        class_db_members_detail::call_accessor(p_object, accessor->setter_method, accessor->setter, args, 1, error);
    }
    // Once the property exists the result is true. Whether the setter call succeeded is reported
    // only through r_valid.
    class_db_members_detail::set_valid(r_valid, error.error == Callable::CallError::CALL_OK);
    return true;
}

bool ClassDB::get_property(Object *p_object, const StringName &p_property, Variant &r_value) {
    ERR_FAIL_NULL_V(p_object, false);
    // In each class the checks run in this order: property, constant, method, signal. A nearer
    // class's match of any kind wins over an ancestor's property of that name.
    for (const ClassInfo *type = classes.getptr(p_object->get_class_name()); type; type = type->parent_info) {
        if (const PropertyAccessor *accessor = type->accessor_map.getptr(p_property)) {
            // A property without a getter still counts as found, but r_value keeps whatever it
            // held.
            if (accessor->getter != StringName()) {
                class_db_members_detail::read_accessor(p_object, *accessor, r_value);
            }
            return true;
        }
        if (const int64_t *constant = type->constant_map.getptr(p_property)) {
            r_value = *constant;
            return true;
        }
        if (type->method_map.has(p_property)) {
            r_value = Callable(p_object, p_property);
            return true;
        }
        if (type->signal_map.has(p_property)) {
            r_value = Signal(p_object, p_property);
            return true;
        }
    }
    // "free" is checked only after every class, so any registered member of that name takes
    // precedence.
    if (p_property == StringName("free")) {
        r_value = Callable(p_object, p_property);
        return true;
    }
    return false;
}

StringName ClassDB::get_property_setter(const StringName &p_class, const StringName &p_property) {
    const PropertyAccessor *accessor = class_db_members_detail::find_accessor(classes.getptr(p_class), p_property);
    // The result is empty both when the property is unknown and when it has no setter, so the two
    // cases cannot be told apart here.
    return accessor ? accessor->setter : StringName();
}

StringName ClassDB::get_property_getter(const StringName &p_class, const StringName &p_property) {
    const PropertyAccessor *accessor = class_db_members_detail::find_accessor(classes.getptr(p_class), p_property);
    return accessor ? accessor->getter : StringName();
}

bool ClassDB::has_property(const StringName &p_class, const StringName &p_property, bool p_no_inheritance) {
    for (const ClassInfo *type = classes.getptr(p_class); type;
         type = class_db_members_detail::next_in_walk(type, p_no_inheritance)) {
        // Only accessor-backed properties count; group, subgroup and array markers do not.
        if (type->accessor_map.has(p_property)) {
            return true;
        }
    }
    return false;
}

// Default values.

void ClassDB::set_property_default_value(const StringName &p_class, const StringName &p_name,
                                         const Variant &p_default) {
    if (!default_values.has(p_class)) {
        default_values[p_class] = HashMap<StringName, Variant>();
    }
    // A value set here before the class is first probed is kept, since probing fills only missing
    // names. A value set after probing simply overwrites the stored one.
    default_values[p_class][p_name] = p_default;
}

namespace class_db_members_detail {

// Stores the value of every stored or edited property the map lacks yet.
void fill_defaults_from(Object *p_instance, HashMap<StringName, Variant> &r_defaults) {
    List<PropertyInfo> properties;
    p_instance->get_property_list(&properties);
    for (const PropertyInfo &info : properties) {
        // Properties that are neither stored nor shown in the editor get no default recorded.
        if (!(info.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR))) {
            continue;
        }
        const StringName name = info.name;
        // Names already present, such as values given through set_property_default_value, keep
        // their value over the instance's.
        if (!r_defaults.has(name)) {
            r_defaults[name] = p_instance->get(name);
        }
    }
}

} // namespace class_db_members_detail

Variant ClassDB::class_get_default_property_value(const StringName &p_class, const StringName &p_property,
                                                  bool *r_valid) {
    // The class is marked cached even when no instance could be made. A virtual or
    // non-instantiable class is therefore never probed again and returns only explicit defaults.
    if (!default_values_cached.has(p_class)) {
        if (!default_values.has(p_class)) {
            default_values[p_class] = HashMap<StringName, Variant>();
        }
        // Engine singletons are not known to the core yet, so defaults come
        // from a temporary instance only.
        Object *instance = nullptr;
        if (class_exists(p_class) && can_instantiate(p_class) && !is_virtual(p_class)) {
            instance = _instantiate_internal(p_class, true, true);
        }
        if (instance) {
            class_db_members_detail::fill_defaults_from(instance, default_values[p_class]);
            // The instance exists only to read its values and is deleted right after.
            memdelete(instance);
        }
        default_values_cached.insert(p_class);
    }

    const HashMap<StringName, Variant> *defaults = default_values.getptr(p_class);
    const Variant *value = defaults ? defaults->getptr(p_property) : nullptr;
    // An absent property returns Nil with r_valid false, which separates it from a real Nil
    // default.
    class_db_members_detail::set_valid(r_valid, value != nullptr);
    return value ? *value : Variant();
}

void ClassDB::cleanup_defaults() {
    // Clearing both makes the next query probe a new instance, and explicitly set defaults are
    // dropped too.
    default_values.clear();
    default_values_cached.clear();
}

// Native structures and resource extensions.

void ClassDB::register_native_struct(const StringName &p_name, const String &p_code, uint64_t p_current_size) {
    NativeStructRecord record;
    record.code = p_code;
    record.struct_size = p_current_size;
    native_structs[p_name] = record;
}

uint64_t ClassDB::get_native_struct_size(const StringName &p_name) {
    // An unknown name reports an error and gives size 0.
    ERR_FAIL_COND_V(!native_structs.has(p_name), 0);
    return native_structs[p_name].struct_size;
}

void ClassDB::add_resource_base_extension(const StringName &p_extension, const StringName &p_class) {
    // The first class to claim an extension keeps it.
    if (!resource_base_extensions.has(p_extension)) {
        resource_base_extensions[p_extension] = p_class;
    }
}

void ClassDB::get_resource_base_extensions(List<String> *p_extensions) {
    for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
        p_extensions->push_back(E.key);
    }
}

bool ClassDB::is_resource_extension(const StringName &p_extension) {
    return resource_base_extensions.has(p_extension);
}

void ClassDB::get_extensions_for_type(const StringName &p_class, List<String> *p_extensions) {
    // Ancestors' and descendants' formats both hold the class.
    for (const KeyValue<StringName, StringName> &E : resource_base_extensions) {
        if (is_parent_class(p_class, E.value) || is_parent_class(E.value, p_class)) {
            p_extensions->push_back(E.key);
        }
    }
}
