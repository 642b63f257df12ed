/*
 * Fixtures for resource loader tests: a counted resource, a format loader whose behaviour the test
 * supplies, a script instance that answers a table of methods, scoped registration of the loader,
 * and a one-way thread gate. A test creates a ScopedFormatLoader, which registers the test classes
 * once and adds its LoaderTestFormat to ResourceLoader. The test may then set load_function or
 * handled_type on format. Loads that reach LoaderTestFormat::load are counted, and each either
 * defers to the test's function or returns a new LoaderTestResource holding the load count. The
 * destructor removes the loader again.
 */
#pragma once

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <string>

// A resource with one stored number, so that copies of its contents show,
// and a method "hit" that counts its calls.
class LoaderTestResource : public Resource {
    ZYCLASS(LoaderTestResource, Resource);

    int64_t value = 0;

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_value", &LoaderTestResource::set_value);
        ClassDB::bind_method("get_value", &LoaderTestResource::get_value);
        ClassDB::bind_method("hit", &LoaderTestResource::hit);
        // The property ties set_value and get_value to the name "value", so the number can be
        // reached by name through ClassDB as well as by direct calls.
        ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
    }

public:
    // Atomic, so calls of hit from several threads are each counted without a data race.
    std::atomic<int> hits{0};
    void hit() { hits++; }

    void set_value(int64_t p_value) { value = p_value; }
    int64_t get_value() const { return value; }
};

// A format loader whose load runs a function of the test; it counts loads.
class LoaderTestFormat : public ResourceFormatLoader {
    ZYCLASS(LoaderTestFormat, ResourceFormatLoader);

public:
    // Stands in for the default body of load: it receives the path and the error and progress
    // out-parameters, and its return value becomes the load result.
    typedef std::function<Ref<Resource>(const String &p_path, Error *r_error, float *r_progress)> LoadFunction;

    Vector<String> extensions;
    String handled_type;
    LoadFunction load_function;
    // Incremented before load_function is consulted, so calls that defer to the test's function
    // are counted too.
    std::atomic<int> loads{0};

    void get_recognized_extensions(List<String> *p_extensions) const override {
        for (const String &extension : extensions) {
            p_extensions->push_back(extension);
        }
    }
    // Matches only the one type name the test stored in handled_type.
    bool handles_type(const String &p_type) const override { return p_type == handled_type; }

    Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads,
                       float *r_progress, CacheMode p_cache_mode) override {
        loads++;
        if (load_function) {
            return load_function(p_path, r_error, r_progress);
        }
        Ref<LoaderTestResource> res;
        res.instantiate();
        // The counter is read again after the increment, so the first default load yields 1 and
        // the second 2; concurrent loads may see a later count.
        res->set_value(loads);
        return res;
    }
};

// A script instance that answers the methods of a table; every other call
// fails as a missing method would.
class AnswerTableScriptInstance : public ScriptInstance {
public:
    // Receives the call's raw argument array and count, and returns the call's result.
    typedef std::function<Variant(const Variant **p_args, int p_argcount)> Answer;
    std::map<std::string, Answer> answers;

    bool set(const StringName &p_name, const Variant &p_value) override { return false; }
    bool get(const StringName &p_name, Variant &r_ret) const override { return false; }
    void get_property_list(List<PropertyInfo> *p_properties) const override {}
    Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid) const override { return Variant::NIL; }
    void validate_property(PropertyInfo &p_property) const override {}
    bool property_can_revert(const StringName &p_name) const override { return false; }
    bool property_get_revert(const StringName &p_name, Variant &r_ret) const override { return false; }
    void get_method_list(List<MethodInfo> *p_list) const override {}
    bool has_method(const StringName &p_method) const override {
        // The table is keyed by std::string, so the StringName is converted through UTF-8 before
        // the lookup.
        return answers.count(String(p_method).utf8().get_data()) > 0;
    }
    Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount,
                  Callable::CallError &r_error) override {
        const auto found = answers.find(String(p_method).utf8().get_data());
        if (found == answers.end()) {
            // Reported as an invalid method, and the returned Variant is nil.
            r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
            return Variant();
        }
        r_error.error = Callable::CallError::CALL_OK;
        return found->second(p_args, p_argcount);
    }
    void notification(int p_notification, bool p_reversed) override {}
    Ref<Script> get_script() const override { return Ref<Script>(); }
    ScriptLanguage *get_language() override { return nullptr; }
};

inline void register_loader_test_classes() {
    // Function-local flag: the two classes are registered at most once per process, however many
    // ScopedFormatLoaders are made.
    static bool registered = false;
    if (!registered) {
        registered = true;
        ClassDB::register_class<LoaderTestResource>();
        ClassDB::register_class<LoaderTestFormat>();
    }
}

// Registers a loader for the test's duration.
class ScopedFormatLoader {
public:
    Ref<LoaderTestFormat> format;

    explicit ScopedFormatLoader(const Vector<String> &p_extensions, bool p_at_front = false) {
        register_loader_test_classes();
        format.instantiate();
        format->extensions = p_extensions;
        // p_at_front is passed on to ResourceLoader, which decides whether this loader goes before
        // or after those already added.
        ResourceLoader::add_resource_format_loader(format, p_at_front);
    }
    // Removes the same Ref it added, so the loader stays registered exactly for this object's
    // lifetime.
    ~ScopedFormatLoader() { ResourceLoader::remove_resource_format_loader(format); }
};

// A one-way signal between threads.
class TestGate {
    std::mutex mutex;
    std::condition_variable condition;
    // Never reset: once release has run, every later wait returns at once.
    bool open = false;

public:
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        condition.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers spurious wakeups and also the case where release ran before wait
        // began.
        condition.wait(lock, [this] { return open; });
    }
};
