#pragma once

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "resource_files_fixture.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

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
        ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
    }

public:
    std::atomic<int> hits{0};
    void hit() { hits++; }

    void set_value(int64_t p_value) { value = p_value; }
    int64_t get_value() const { return value; }
};

inline Ref<Resource> make_test_resource(int64_t p_value = 0) {
    Ref<LoaderTestResource> res;
    res.instantiate();
    res->set_value(p_value);
    return res;
}

// A format loader whose load runs a function of the test; it counts loads.
class LoaderTestFormat : public ResourceFormatLoader {
    ZYCLASS(LoaderTestFormat, ResourceFormatLoader);

public:
    typedef std::function<Ref<Resource>(const String &p_path, Error *r_error, float *r_progress)> LoadFunction;

    Vector<String> extensions;
    String handled_type;
    LoadFunction load_function;
    std::atomic<int> loads{0};
    std::atomic<int> last_cache_mode{-1};

    void get_recognized_extensions(List<String> *p_extensions) const override {
        for (const String &extension : extensions) {
            p_extensions->push_back(extension);
        }
    }
    bool handles_type(const String &p_type) const override { return p_type == handled_type; }

    Ref<Resource> load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads,
                       float *r_progress, CacheMode p_cache_mode) override {
        loads++;
        last_cache_mode = int(p_cache_mode);
        if (load_function) {
            return load_function(p_path, r_error, r_progress);
        }
        return make_test_resource(loads);
    }
};

// The engine's types come and go with each test.
inline void register_loader_test_classes() {
    if (!ClassDB::class_exists("LoaderTestFormat")) {
        ClassDB::register_class<LoaderTestResource>();
        ClassDB::register_class<LoaderTestFormat>();
    }
}

// The test's own thread is the main one, as the engine's first thread is.
class ResourceLoaderTest : public ResourceFilesTest {
protected:
    void SetUp() override {
        ::Thread::make_main_thread();
        ResourceFilesTest::SetUp();
    }
};

// Registers a loader for the test's duration.
class ScopedFormatLoader {
public:
    Ref<LoaderTestFormat> format;

    explicit ScopedFormatLoader(const Vector<String> &p_extensions, bool p_at_front = false) {
        register_loader_test_classes();
        format.instantiate();
        format->extensions = p_extensions;
        ResourceLoader::add_resource_format_loader(format, p_at_front);
    }
    ~ScopedFormatLoader() { ResourceLoader::remove_resource_format_loader(format); }
};

// A one-way signal between threads.
class TestGate {
    std::mutex mutex;
    std::condition_variable condition;
    bool open = false;

public:
    void release() {
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
        condition.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> lock(mutex);
        condition.wait(lock, [this] { return open; });
    }
};
