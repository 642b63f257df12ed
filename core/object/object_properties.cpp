// Object properties, metadata and script attachment.

#include "core/object/object.h"

#include "core/core_string_names.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/object_zyextension.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/variant/array.h"
#include "core/variant/typed_array.h"

namespace object_properties_detail {

// Prefix under which each metadata entry shows up as a property; METADATA_PREFIX_LENGTH must match
// its character count, because both the prefix check and the name extraction index by it.
const char *const METADATA_PREFIX = "metadata/";
constexpr int METADATA_PREFIX_LENGTH = 9;

// Compares the first METADATA_PREFIX_LENGTH characters one by one. A name shorter than the prefix
// fails early, so the loop never reads past its end.
bool begins_with_metadata_prefix(const String &p_name) {
    if (p_name.length() < METADATA_PREFIX_LENGTH) {
        return false;
    }
    for (int i = 0; i < METADATA_PREFIX_LENGTH; i++) {
        if (p_name[i] != char32_t(METADATA_PREFIX[i])) {
            return false;
        }
    }
    return true;
}

// Letters, digits and underscores, not starting with a digit.
bool is_valid_ascii_identifier(const String &p_name) {
    // An empty name is rejected before the loop, which would otherwise accept it with no
    // characters to check.
    if (p_name.is_empty()) {
        return false;
    }
    for (int i = 0; i < p_name.length(); i++) {
        const char32_t c = p_name[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // A digit passes only at index 1 or later. For example, "_a1" passes, while "1a" fails at
        // index 0 and "a-b" fails at the hyphen.
        if (!letter && !(digit && i > 0)) {
            return false;
        }
    }
    return true;
}

// Text after the first "metadata/" of a name that begins with it.
String metadata_name_of(const String &p_name) {
    // Copies every character from index METADATA_PREFIX_LENGTH onward. "metadata/color" yields
    // "color", and "metadata/" alone yields an empty string.
    String rest;
    for (int i = METADATA_PREFIX_LENGTH; i < p_name.length(); i++) {
        rest += p_name[i];
    }
    return rest;
}

// Lets callers pass a null r_valid when they don't need the flag.
void set_valid(bool *r_valid, bool p_value) {
    if (r_valid) {
        *r_valid = p_value;
    }
}

// A member of a value reached by name. Objects answer through their own
// properties; other values have no named members to offer here.
Variant get_member(const Variant &p_value, const StringName &p_name, bool &r_valid) {
    // Only a live object can yield a member here. Any other value, or a freed object, clears
    // r_valid and returns an empty Variant, which stops the walk in get_indexed and set_indexed.
    Object *object = p_value.get_validated_object();
    if (object == nullptr) {
        r_valid = false;
        return Variant();
    }
    return object->get(p_name, &r_valid);
}

void set_member(Variant &p_value, const StringName &p_name, const Variant &p_member, bool &r_valid) {
    // Writes through the held object itself, so the caller's Variant does not need to be replaced
    // afterwards.
    Object *object = p_value.get_validated_object();
    if (object == nullptr) {
        r_valid = false;
        return;
    }
    object->set(p_name, p_member, &r_valid);
}

// The path read as a property path: its node names, then its sub-names.
Vector<StringName> property_path_names(const NodePath &p_path) {
    // Node names come first, then sub-names. Both parts are chained as property names, starting
    // from this object.
    Vector<StringName> names = p_path.get_names();
    names.append_array(p_path.get_subnames());
    return names;
}

// Absent name, class name or hint string pointers become empty values. The numeric fields are cast
// straight to their enum types.
PropertyInfo from_extension_info(const ZYExtensionPropertyInfo &p_info) {
    PropertyInfo info;
    info.type = Variant::Type(p_info.type);
    info.name = p_info.name ? String(*p_info.name) : String();
    info.class_name = p_info.class_name ? *p_info.class_name : StringName();
    info.hint = PropertyHint(p_info.hint);
    info.hint_string = p_info.hint_string ? *p_info.hint_string : String();
    info.usage = p_info.usage;
    return info;
}

} // namespace object_properties_detail

// Tries each handler in a fixed order and stops at the first that accepts: script instance,
// extension, class database, the "script" property, existing metadata paths, new "metadata/"
// names, then the class chain. Only the chain's refusal reports r_valid false.
bool Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
    // Set to true up front. The class-database step receives r_valid too, and only the final chain
    // step overrides it otherwise.
    object_properties_detail::set_valid(r_valid, true);

    if (script_instance && script_instance->set(p_name, p_value)) {
        return true;
    }
    if (extension && extension->set && extension->set(extension_instance, &p_name, &p_value)) {
        return true;
    }
    if (ClassDB::set_property(this, p_name, p_value, r_valid)) {
        return true;
    }
    if (p_name == CoreStringNames::singleton->script) {
        set_script(p_value);
        return true;
    }
    // An existing entry is overwritten in place through the stored pointer, which skips set_meta
    // and its list-change signal.
    if (Variant **value = metadata_paths.getptr(p_name)) {
        **value = p_value;
        return true;
    }
    const String name = p_name;
    // A prefixed name that has no entry yet creates one through set_meta. There it must still pass
    // the identifier check.
    if (object_properties_detail::begins_with_metadata_prefix(name)) {
        set_meta(StringName(object_properties_detail::metadata_name_of(name)), p_value);
        return true;
    }
    const bool taken = _set_chain(p_name, p_value);
    object_properties_detail::set_valid(r_valid, taken);
    return taken;
}

// Mirrors set's order of lookups. The script instance and extension can therefore shadow
// properties of the same name registered in the class database.
Variant Object::get(const StringName &p_name, bool *r_valid) const {
    object_properties_detail::set_valid(r_valid, true);
    Variant value;

    if (script_instance && script_instance->get(p_name, value)) {
        return value;
    }
    if (extension && extension->get && extension->get(extension_instance, &p_name, &value)) {
        return value;
    }
    // Reading through the class database may call non-const getters.
    if (ClassDB::get_property(const_cast<Object *>(this), p_name, value)) {
        return value;
    }
    if (p_name == CoreStringNames::singleton->script) {
        return get_script();
    }
    if (Variant *const *meta = metadata_paths.getptr(p_name)) {
        return **meta;
    }
    if (_get_chain(p_name, value)) {
        return value;
    }
    // Reached only when no handler produced a value. The result is then an empty Variant with
    // r_valid false.
    object_properties_detail::set_valid(r_valid, false);
    return Variant();
}

void Object::set_indexed(const Vector<StringName> &p_names, const Variant &p_value, bool *r_valid) {
    // An empty path names nothing, so nothing is set.
    if (p_names.is_empty()) {
        object_properties_detail::set_valid(r_valid, false);
        return;
    }
    if (p_names.size() == 1) {
        set(p_names[0], p_value, r_valid);
        return;
    }

    // Reads down the path and keeps every intermediate value. For names [a, b, c], the stack
    // becomes [A, B], then [A, B, value] once the new value is pushed.
    bool valid = false;
    LocalVector<Variant> value_stack;
    value_stack.push_back(get(p_names[0], &valid));
    // Stops one name short of the end, since the last name is the one being assigned, not read.
    for (int i = 1; valid && i < p_names.size() - 1; i++) {
        value_stack.push_back(
            object_properties_detail::get_member(value_stack[value_stack.size() - 1], p_names[i], valid));
    }
    if (valid) {
        value_stack.push_back(p_value);
        // Write each member back into the value that holds it.
        for (int i = p_names.size() - 1; valid && i >= 1; i--) {
            const Variant member = value_stack[value_stack.size() - 1];
            value_stack.resize(value_stack.size() - 1);
            object_properties_detail::set_member(value_stack[value_stack.size() - 1], p_names[i], member, valid);
        }
    }
    if (!valid) {
        object_properties_detail::set_valid(r_valid, false);
        return;
    }
    set(p_names[0], value_stack[value_stack.size() - 1], r_valid);
    value_stack.resize(value_stack.size() - 1);
    // After the final pop, the stack must hold nothing. Anything left means the read and write
    // loops disagreed on depth.
    ERR_FAIL_COND(!value_stack.is_empty());
}

Variant Object::get_indexed(const Vector<StringName> &p_names, bool *r_valid) const {
    if (p_names.is_empty()) {
        object_properties_detail::set_valid(r_valid, false);
        return Variant();
    }
    bool valid = false;
    // Each step reads from the previous result. The loop stops at the first name that fails, and
    // r_valid then reports false.
    Variant current = get(p_names[0], &valid);
    for (int i = 1; valid && i < p_names.size(); i++) {
        current = object_properties_detail::get_member(current, p_names[i], valid);
    }
    object_properties_detail::set_valid(r_valid, valid);
    return current;
}

void Object::setvar(const Variant &p_key, const Variant &p_value, bool *r_valid) {
    // Starts as false, so a key that is neither a String nor a StringName reports invalid and
    // changes nothing.
    object_properties_detail::set_valid(r_valid, false);
    const Variant::Type type = p_key.get_type();
    if (type == Variant::STRING || type == Variant::STRING_NAME) {
        set(StringName(p_key), p_value, r_valid);
    }
}

Variant Object::getvar(const Variant &p_key, bool *r_valid) const {
    object_properties_detail::set_valid(r_valid, false);
    const Variant::Type type = p_key.get_type();
    // Only string keys are property names. Everything else falls through to an empty Variant with
    // r_valid false.
    if (type == Variant::STRING || type == Variant::STRING_NAME) {
        return get(StringName(p_key), r_valid);
    }
    return Variant();
}

// With p_reversed, script properties come first rather than after the class chain. The script
// entry and metadata entries are always listed after the chain.
void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
    if (script_instance && p_reversed) {
        script_instance->get_property_list(p_list);
    }

    // Walks from the instance's extension class up through its parents. Each one adds a category
    // entry, its class-database properties, then any properties the extension reports itself.
    for (const ObjectZYExtension *current = extension; current; current = current->parent) {
        const String class_name = current->class_name;
        p_list->push_back(
            PropertyInfo(Variant::NIL, class_name, PROPERTY_HINT_NONE, class_name, PROPERTY_USAGE_CATEGORY));
        ClassDB::get_property_list(current->class_name, p_list, true, this);
        if (!current->get_property_list) {
            continue;
        }
        uint32_t count = 0;
        const ZYExtensionPropertyInfo *infos =
            static_cast<const ZYExtensionPropertyInfo *>(current->get_property_list(extension_instance, &count));
        if (!infos) {
            continue;
        }
        for (uint32_t i = 0; i < count; i++) {
            p_list->push_back(object_properties_detail::from_extension_info(infos[i]));
        }
        // The library owns the array; it gets it back at once.
        if (current->release_property_list) {
            current->release_property_list(extension_instance, infos, count);
        } else if (current->release_property_list_legacy) {
            current->release_property_list_legacy(extension_instance, infos);
        }
    }

    _get_property_list_chain(p_list, p_reversed);

    // Classes whose lineage includes Script do not offer a "script" property of their own.
    bool is_script_class = false;
    for (const StringName &name : _current_zytype().get_lineage_names()) {
        if (name == StringName("Script")) {
            is_script_class = true;
            break;
        }
    }
    if (!is_script_class) {
        p_list->push_back(PropertyInfo(Variant::OBJECT, "script", PROPERTY_HINT_RESOURCE_TYPE, "Script",
                                       PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NEVER_DUPLICATE));
    }

    if (script_instance && !p_reversed) {
        script_instance->get_property_list(p_list);
    }

    // Each metadata entry is listed under its prefixed name with the type of its current value.
    // Object values get a resource hint, with "Script" for scripts and "Resource" otherwise.
    for (const KeyValue<StringName, Variant> &E : metadata) {
        PropertyInfo info(E.value.get_type(), object_properties_detail::METADATA_PREFIX + String(E.key));
        if (E.value.get_type() == Variant::OBJECT) {
            const Object *object = E.value.get_validated_object();
            info.hint = PROPERTY_HINT_RESOURCE_TYPE;
            if (object && object->is_script) {
                info.hint_string = "Script";
                info.usage |= PROPERTY_USAGE_NEVER_DUPLICATE;
            } else {
                info.hint_string = "Resource";
            }
        }
        p_list->push_back(info);
    }
}

void Object::validate_property(PropertyInfo &p_property) const {
    _validate_property_chain(p_property);
    if (extension && extension->validate_property) {
        // The extension receives pointers into these locals, so any names it writes back are read
        // from them before they go out of scope.
        StringName name = p_property.name;
        StringName class_name = p_property.class_name;
        String hint_string = p_property.hint_string;
        ZYExtensionPropertyInfo info;
        info.type = uint32_t(p_property.type);
        info.name = &name;
        info.class_name = &class_name;
        info.hint = uint32_t(p_property.hint);
        info.hint_string = &hint_string;
        info.usage = p_property.usage;
        // Only a true return copies the extension's edits back. Otherwise the chain's result
        // stands for the script instance to adjust.
        if (extension->validate_property(extension_instance, &info)) {
            p_property = object_properties_detail::from_extension_info(info);
        }
    }
    if (script_instance) {
        script_instance->validate_property(p_property);
    }
}

// True if the script instance, the extension or the class chain says the property can revert,
// checked in that order.
bool Object::property_can_revert(const StringName &p_name) const {
    if (script_instance && script_instance->property_can_revert(p_name)) {
        return true;
    }
    if (extension && extension->property_can_revert && extension->property_can_revert(extension_instance, &p_name)) {
        return true;
    }
    return _property_can_revert_chain(p_name);
}

// The first of script instance, extension and chain that supplies a value wins. If none does, the
// result is an empty Variant.
Variant Object::property_get_revert(const StringName &p_name) const {
    Variant value;
    if (script_instance && script_instance->property_get_revert(p_name, value)) {
        return value;
    }
    if (extension && extension->property_get_revert &&
        extension->property_get_revert(extension_instance, &p_name, &value)) {
        return value;
    }
    if (_property_get_revert_chain(p_name, value)) {
        return value;
    }
    return Variant();
}

void Object::notify_property_list_changed() {
    // Emitted with no arguments, for listeners that rebuild their view of the property list.
    emit_signalp(CoreStringNames::singleton->property_list_changed, nullptr, 0);
}

// Metadata.

void Object::set_meta(const StringName &p_name, const Variant &p_value) {
    // A NIL value means removal. Both the entry and its prefixed path are erased, and a missing
    // name is ignored without a signal.
    if (p_value.get_type() == Variant::NIL) {
        if (!metadata.has(p_name)) {
            return;
        }
        metadata.erase(p_name);
        metadata_paths.erase(StringName(object_properties_detail::METADATA_PREFIX + String(p_name)));
    } else {
        // Overwriting an existing entry returns before the notification, because the property list
        // itself is unchanged.
        if (Variant *existing = metadata.getptr(p_name)) {
            *existing = p_value;
            return;
        }
        // Only new names are checked, so the error is reported only when adding an entry.
        if (unlikely(!object_properties_detail::is_valid_ascii_identifier(p_name.operator String()))) {
            // Worded as the identifier check of String reports it.
            _err_print_error(FUNCTION_STR, __FILE__, __LINE__,
                             "Condition \"!p_name.operator String().is_valid_ascii_identifier()\" is true.",
                             "Invalid metadata identifier: '" + String(p_name) + "'.");
            return;
        }
        // The path map stores a pointer to the value held in metadata, so set and get reach it by
        // the prefixed name.
        Variant *stored = &metadata.insert(p_name, p_value)->value;
        metadata_paths[StringName(object_properties_detail::METADATA_PREFIX + String(p_name))] = stored;
    }
    // Names starting with an underscore are hidden bookkeeping.
    const String name = p_name;
    // For example, adding "_cache" stays silent, while adding "color" emits property_list_changed.
    if (name.is_empty() || name[0] != '_') {
        notify_property_list_changed();
    }
}

void Object::remove_meta(const StringName &p_name) {
    set_meta(p_name, Variant());
}

Variant Object::get_meta(const StringName &p_name, const Variant &p_default) const {
    if (const Variant *value = metadata.getptr(p_name)) {
        return *value;
    }
    // A NIL default counts as no default. A missing key then logs an error and returns an empty
    // Variant.
    if (p_default != Variant()) {
        return p_default;
    }
    ERR_FAIL_V_MSG(Variant(), "The object does not have any 'meta' values with the key '" + String(p_name) + "'.");
}

bool Object::has_meta(const StringName &p_name) const {
    return metadata.has(p_name);
}

void Object::get_meta_list(List<StringName> *p_list) const {
    for (const KeyValue<StringName, Variant> &E : metadata) {
        p_list->push_back(E.key);
    }
}

// Goes through set_meta for each name, so new names are validated and existing ones are
// overwritten.
void Object::merge_meta_from(const Object *p_src) {
    List<StringName> names;
    p_src->get_meta_list(&names);
    for (const StringName &name : names) {
        set_meta(name, p_src->get_meta(name));
    }
}

// Script attachment.

Variant Object::get_script() const {
    // With no script instance, this is NIL even if a script was assigned that could not be
    // instantiated.
    return script_instance ? Variant(script_instance->get_script()) : Variant();
}

void Object::set_script(const Variant &p_script) {
    // Returns early when the same script is already in use. A script that never got an instance
    // reads as NIL here, so assigning it again runs the whole sequence.
    if (get_script() == p_script) {
        return;
    }
    Ref<Script> s = p_script;
    if (p_script.get_type() != Variant::NIL) {
        // A non-null value must convert to a script that is not abstract. Otherwise the current
        // instance is kept and nothing is emitted.
        ERR_FAIL_COND_MSG(s.is_null(),
                          "Cannot set object script. Parameter should be null or a reference to a valid script.");
        ERR_FAIL_COND_MSG(s->is_abstract(),
                          "Cannot set object script. Script '" + s->get_path() + "' should not be abstract.");
    }

    if (script_instance) {
        // The member is cleared before deletion, so script_instance never points at an instance
        // being destroyed.
        ScriptInstance *previous = script_instance;
        script_instance = nullptr;
        memdelete(previous);
    }
    // A null script, or one that cannot instantiate, leaves the object with no instance.
    if (s.is_valid() && s->can_instantiate()) {
        script_instance = s->instance_create(this);
    }

    notify_property_list_changed();
    emit_signalp(CoreStringNames::singleton->script_changed, nullptr, 0);
}

// Takes ownership of p_instance and deletes the previous instance, unless they are the same
// pointer.
void Object::set_script_instance(ScriptInstance *p_instance) {
    if (script_instance == p_instance) {
        return;
    }
    if (script_instance) {
        memdelete(script_instance);
    }
    script_instance = p_instance;
}

// Script-facing wrappers.

void Object::_set_bind(const StringName &p_set, const Variant &p_value) {
    set(p_set, p_value);
}

// Skips the validity flag, so scripts get an empty Variant for unknown names.
Variant Object::_get_bind(const StringName &p_name) const {
    return get(p_name);
}

void Object::_set_indexed_bind(const NodePath &p_name, const Variant &p_value) {
    // A path such as "position:x" becomes ["position", "x"] and is then handled by set_indexed.
    set_indexed(object_properties_detail::property_path_names(p_name), p_value);
}

Variant Object::_get_indexed_bind(const NodePath &p_name) const {
    return get_indexed(object_properties_detail::property_path_names(p_name));
}

TypedArray<Dictionary> Object::_get_property_list_bind() const {
    // Lists properties in the default, non-reversed order before converting them for scripts.
    List<PropertyInfo> properties;
    get_property_list(&properties);
    return convert_property_list(&properties);
}

TypedArray<StringName> Object::_get_meta_list_bind() const {
    TypedArray<StringName> names;
    // Reads metadata keys directly, in the container's iteration order.
    for (const KeyValue<StringName, Variant> &E : metadata) {
        names.push_back(E.key);
    }
    return names;
}

// Deferred work.

void Object::_push_deferred_call(const StringName &p_method, const Variant **p_args, int p_argcount) {
    // Queues the call by instance ID rather than by pointer.
    MessageQueue::get_singleton()->push_callp(get_instance_id(), p_method, p_args, p_argcount, true);
}

void Object::set_deferred(const StringName &p_property, const Variant &p_value) {
    // Only queues the assignment; the property keeps its old value until the queue runs.
    MessageQueue::get_singleton()->push_set(this, p_property, p_value);
}

Variant Object::_call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
    // The first argument names the method, so at least one is required.
    if (p_argcount < 1) {
        r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
        r_error.expected = 1;
        return Variant();
    }
    const Variant::Type method_type = p_args[0]->get_type();
    // The method name may be a String or a StringName. Any other type is rejected at argument 0.
    if (method_type != Variant::STRING_NAME && method_type != Variant::STRING) {
        r_error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
        r_error.argument = 0;
        r_error.expected = Variant::STRING_NAME;
        return Variant();
    }
    r_error.error = Callable::CallError::CALL_OK;
    const StringName method = *p_args[0];
    // The remaining arguments are forwarded. With ("foo", 1, 2), the queue receives &p_args[1] and
    // a count of 2. With ("foo") alone, it receives nullptr and 0.
    MessageQueue::get_singleton()->push_callp(get_instance_id(), method, p_argcount > 1 ? &p_args[1] : nullptr,
                                              p_argcount - 1, true);
    return Variant();
}
