/*
 * Supplies test doubles for calls that an object forwards outward. AnsweringScriptInstance answers
 * from a table of named callbacks and can log each call it receives. FakeExtensionClass registers
 * itself in ClassDB when constructed and unregisters when destroyed, counting lookups of its
 * virtuals. A test typically attaches an instance with attach_answers, fills answers using
 * answer_with, and points calls at a vector to read the call order back. The remaining helpers
 * build dictionaries, collect report texts and index lists.
 */
#pragma once

#include "core/object/class_db.h"
#include "core/object/object_zyextension.h"
#include "core/object/script_language_extension.h"
#include "core/variant/dictionary.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A script instance that answers the methods of its table and records every
// call it was asked for, answered or not.
class AnsweringScriptInstance : public ScriptInstance {
public:
    using Answer = std::function<Variant(const Variant **p_args, int p_argcount)>;

    // Keyed by UTF-8 method name; has_method and callp both look names up here.
    std::map<std::string, Answer> answers;
    // Optional log supplied by the test; while null, calls are not recorded.
    std::vector<std::string> *calls = nullptr;

    // Properties are not handled: set and get report failure for every name.
    bool set(const StringName &p_name, const Variant &p_value) override { return false; }
    bool get(const StringName &p_name, Variant &r_ret) const override { return false; }
    void get_property_list(List<PropertyInfo> *p_properties) const override {}
    Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override { return Variant::NIL; }
    void validate_property(PropertyInfo &p_property) const override {}
    bool property_can_revert(const StringName &p_name) const override { return false; }
    bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
    void get_method_list(List<MethodInfo> *p_list) const override {}
    bool has_method(const StringName &p_method) const override {
        return answers.count(String(p_method).utf8().get_data()) != 0;
    }
    Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                  Callable::CallError &r_error) override {
        const std::string name = String(p_method).utf8().get_data();
        // The name is logged before the lookup, so calls with no answer appear in the log too.
        if (calls) {
            calls->push_back(name);
        }
        auto found = answers.find(name);
        if (found == answers.end()) {
            // An unknown name reports an invalid method and returns a nil Variant.
            r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
            return Variant();
        }
        r_error.error = Callable::CallError::CALL_OK;
        // The arguments pass through to the answer unchanged, so an answer can inspect them.
        return found->second(p_args, p_argcount);
    }
    void notification(int p_notification, bool p_reversed) override {}
    Ref<Script> get_script() const override { return Ref<Script>(); }
    ScriptLanguage *get_language() override { return nullptr; }
};

// Attaches a fresh answering instance (owned by the object) and returns it.
inline AnsweringScriptInstance *attach_answers(Object *p_object) {
    AnsweringScriptInstance *instance = memnew(AnsweringScriptInstance);
    p_object->set_script_instance(instance);
    return instance;
}

inline AnsweringScriptInstance::Answer answer_with(const Variant &p_value) {
    // The lambda captures the value by copy, so the answer keeps returning it after the caller's
    // Variant is gone, whatever arguments arrive.
    return [p_value](const Variant **, int) { return p_value; };
}

// A native extension class as a library would register it: its virtuals are
// plain functions found by name, and the lookups are counted.
class FakeExtensionClass {
public:
    using Function = void (*)(void *p_instance, const void *const *p_args, void *r_ret);

    // Extension description handed to ClassDB; class_data points back to this object so the static
    // lookup callbacks can recover it.
    ObjectZYExtension record;
    std::map<std::string, Function> functions;
    // Counts how many times each lookup callback ran.
    std::atomic<int> by_name_lookups{0};
    std::atomic<int> hashed_lookups{0};
    std::vector<uint32_t> hashes_seen;
    // Picks which single callback the record gets: only one of get_virtual and get_virtual_hashed
    // is set, so only the matching counter moves.
    bool hashed = false;

    FakeExtensionClass(const char *p_class_name, const char *p_parent, bool p_hashed = false) : hashed(p_hashed) {
        record.class_name = p_class_name;
        record.parent_class_name = p_parent;
        record.class_data = this;
        if (hashed) {
            record.get_virtual_hashed = &FakeExtensionClass::_find_hashed;
        } else {
            record.get_virtual = &FakeExtensionClass::_find;
        }
        record.create_zytype();
        ClassDB::register_extension_class(&record);
    }
    // Unregisters by class name, so the name stays registered for the whole life of this object.
    ~FakeExtensionClass() { ClassDB::unregister_extension_class(record.class_name); }

    // Makes p_object an instance of this class, with p_instance as the library's data.
    void adopt(Object *p_object, void *p_instance = nullptr) {
        ClassDB::set_object_extension_instance(p_object, record.class_name, p_instance);
    }

private:
    // p_name points to a StringName. It is turned into a UTF-8 key, and the matching function is
    // returned as void*, or null when none is mapped.
    static void *_found(FakeExtensionClass *p_self, const void *p_name) {
        const std::string name = String(*static_cast<const StringName *>(p_name)).utf8().get_data();
        auto found = p_self->functions.find(name);
        return found == p_self->functions.end() ? nullptr : reinterpret_cast<void *>(found->second);
    }
    static void *_find(void *p_class_data, const void *p_name) {
        FakeExtensionClass *self = static_cast<FakeExtensionClass *>(p_class_data);
        self->by_name_lookups++;
        return _found(self, p_name);
    }
    // The hash is only recorded; the function is still found by name.
    static void *_find_hashed(void *p_class_data, const void *p_name, uint32_t p_hash) {
        FakeExtensionClass *self = static_cast<FakeExtensionClass *>(p_class_data);
        self->hashed_lookups++;
        self->hashes_seen.push_back(p_hash);
        return _found(self, p_name);
    }
};

// Dictionary literal helper: dict({{"key", value}, ...}).
inline Dictionary dict(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
    Dictionary d;
    for (const auto &entry : p_entries) {
        // Keys become String; a repeated key overwrites the earlier entry, so the last value wins.
        d[String(entry.first)] = entry.second;
    }
    return d;
}

// Error texts of the reports, in order.
template <typename Capture>
std::vector<std::string> error_texts(const Capture &p_capture) {
    // Capture needs a reports member whose items have an error field convertible to std::string.
    std::vector<std::string> texts;
    for (const auto &report : p_capture.reports) {
        texts.push_back(report.error);
    }
    return texts;
}

// The element at p_index of a list (which must have it).
template <typename T>
const T &nth(const List<T> &p_list, int p_index) {
    // Steps forward from the front p_index times; index 0 returns the front element.
    const typename List<T>::Element *element = p_list.front();
    for (int i = 0; i < p_index; i++) {
        element = element->next();
    }
    return element->get();
}
