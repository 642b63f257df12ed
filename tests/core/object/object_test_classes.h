#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"

#include <string>
#include <vector>

// Small classes shared by the object-model tests.

// Records the notifications each class of a chain receives, in order.
class NotificationLog {
public:
    static std::vector<std::string> &entries() {
        static std::vector<std::string> log;
        return log;
    }
    static void add(const char *p_class, int p_what) {
        entries().push_back(std::string(p_class) + ":" + std::to_string(p_what));
    }
};

class TestBase : public Object {
    ZYCLASS(TestBase, Object);

protected:
    void _notification(int p_what) { NotificationLog::add("TestBase", p_what); }
};

class TestDerived : public TestBase {
    ZYCLASS(TestDerived, TestBase);

public:
    bool cancel_next_free = false;

protected:
    void _notification(int p_what) {
        NotificationLog::add("TestDerived", p_what);
        if (p_what == NOTIFICATION_PREDELETE && cancel_next_free) {
            cancel_free();
        }
    }
};

// A class without a notification hook of its own: the chain skips it.
class TestLeaf : public TestDerived {
    ZYCLASS(TestLeaf, TestDerived);
};

class TestRefCounted : public RefCounted {
    ZYCLASS(TestRefCounted, RefCounted);

public:
    static int &destroyed_count() {
        static int count = 0;
        return count;
    }
    ~TestRefCounted() override { destroyed_count()++; }
};

// Bound methods covering the binding families.
class TestMethods : public Object {
    ZYCLASS(TestMethods, Object);

public:
    int64_t last_a = 0;
    String last_b;
    double last_c = 0;

    void set_three(int64_t p_a, const String &p_b, double p_c) {
        last_a = p_a;
        last_b = p_b;
        last_c = p_c;
    }
    int64_t sum(int64_t p_a, int64_t p_b) const { return p_a + p_b; }
    String describe(const String &p_prefix) { return p_prefix + "!"; }
    void touch() { last_a = -1; }
    static int64_t twice(int64_t p_value) { return p_value * 2; }
    Ref<TestRefCounted> echo_ref(const Ref<TestRefCounted> &p_ref) { return p_ref; }
    Variant gather(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
        r_error.error = Callable::CallError::CALL_OK;
        return int64_t(p_argcount);
    }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_three", &TestMethods::set_three, DEFVAL(String("a")), DEFVAL(2.5));
        ClassDB::bind_method("sum", &TestMethods::sum);
        ClassDB::bind_method("describe", &TestMethods::describe);
        ClassDB::bind_method("touch", &TestMethods::touch);
        ClassDB::bind_static_method("TestMethods", "twice", &TestMethods::twice);
        ClassDB::bind_method("echo_ref", &TestMethods::echo_ref);
        MethodInfo info("gather");
        info.arguments.push_back(PropertyInfo(Variant::INT, "first"));
        info.arguments.push_back(PropertyInfo(Variant::STRING, "second"));
        ClassDB::bind_vararg_method("gather", &TestMethods::gather, info);
    }
};

inline void register_test_classes() {
    ClassDB::register_class<TestBase>();
    ClassDB::register_class<TestDerived>();
    ClassDB::register_class<TestLeaf>();
    ClassDB::register_class<TestRefCounted>();
    ClassDB::register_class<TestMethods>();
}
