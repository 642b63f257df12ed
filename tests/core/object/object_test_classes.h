/*
 * Declares the classes used by the object-model tests; register_test_classes registers them with
 * parents before children. TestBase, TestDerived and TestLeaf form a chain whose notification
 * hooks append to the shared NotificationLog. Tests read that log to see which classes received a
 * notification and in what order, and TestDerived can cancel its own deletion. TestRefCounted
 * counts destructions, and TestMethods binds methods of several shapes. TestProperties and its
 * child bind properties, constants, enums, bitfields and signals.
 */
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
    // A function-local static, so one log is shared by every test and created on first use;
    // nothing here ever clears it.
    static std::vector<std::string> &entries() {
        static std::vector<std::string> log;
        return log;
    }
    static void add(const char *p_class, int p_what) {
        // Entries take the form class:number; for example TestDerived with 5 gives
        // "TestDerived:5".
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
    // Checked on every predelete notification; the flag is never reset here, so it stays in force
    // until a test clears it.
    bool cancel_next_free = false;

protected:
    void _notification(int p_what) {
        NotificationLog::add("TestDerived", p_what);
        // The entry is logged before the cancel, so the log shows the predelete even when the free
        // is cancelled.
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
    // A shared static count that grows with every TestRefCounted destroyed.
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
    // These hold the arguments of the last set_three call; touch overwrites last_a with -1.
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
    // Reports success for any count and returns how many arguments arrived, whatever their types.
    Variant gather(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
        r_error.error = Callable::CallError::CALL_OK;
        return int64_t(p_argcount);
    }

protected:
    static void _bind_methods() {
        // The defaults fill the trailing parameters: one argument gives (a, "a", 2.5), and two
        // arguments keep only the 2.5.
        ClassDB::bind_method("set_three", &TestMethods::set_three, DEFVAL(String("a")), DEFVAL(2.5));
        ClassDB::bind_method("sum", &TestMethods::sum);
        ClassDB::bind_method("describe", &TestMethods::describe);
        ClassDB::bind_method("touch", &TestMethods::touch);
        // Static binding names the class explicitly because no instance is involved.
        ClassDB::bind_static_method("TestMethods", "twice", &TestMethods::twice);
        ClassDB::bind_method("echo_ref", &TestMethods::echo_ref);
        // A vararg method has no typed signature to read from, so its two described arguments are
        // listed by hand; gather still accepts any count.
        MethodInfo info("gather");
        info.arguments.push_back(PropertyInfo(Variant::INT, "first"));
        info.arguments.push_back(PropertyInfo(Variant::STRING, "second"));
        ClassDB::bind_vararg_method("gather", &TestMethods::gather, info);
    }
};

// Properties, constants, enumerations and signals registered through the
// class database.
class TestProperties : public Object {
    ZYCLASS(TestProperties, Object);

public:
    enum Mode {
        MODE_OFF,
        MODE_ON,
    };
    enum Flag {
        FLAG_A = 1,
        FLAG_B = 2,
    };
    enum {
        LIMIT = 7,
    };

    int64_t speed = 5;
    // Indices 0 to 3 are valid; set_slot also notes the index it was given in last_index.
    int64_t slots[4] = {10, 11, 12, 13};
    int64_t last_index = -1;
    String name_value = "plain";
    int64_t hidden = 3;

    void set_speed(int64_t p_speed) { speed = p_speed; }
    int64_t get_speed() const { return speed; }
    void set_slot(int64_t p_index, int64_t p_value) {
        last_index = p_index;
        slots[p_index] = p_value;
    }
    int64_t get_slot(int64_t p_index) const { return slots[p_index]; }
    String get_name_value() const { return name_value; }
    void set_hidden(int64_t p_value) { hidden = p_value; }

protected:
    // Defined after the class so that the enum and bitfield casts below are declared before
    // binding uses them.
    static void _bind_methods();
};

// Let Mode travel through Variant as an enum and Flag as a bitfield.
VARIANT_ENUM_CAST(TestProperties::Mode);
VARIANT_BITFIELD_CAST(TestProperties::Flag);

inline void TestProperties::_bind_methods() {
    ClassDB::bind_method("set_speed", &TestProperties::set_speed);
    ClassDB::bind_method("get_speed", &TestProperties::get_speed);
    ClassDB::bind_method("set_slot", &TestProperties::set_slot);
    ClassDB::bind_method("get_slot", &TestProperties::get_slot);
    ClassDB::bind_method("get_name_value", &TestProperties::get_name_value);
    ClassDB::bind_method("set_hidden", &TestProperties::set_hidden);

    ADD_GROUP("Motion", "motion_");
    ADD_PROPERTY(PropertyInfo(Variant::INT, "speed"), "set_speed", "get_speed");
    // Indexed property: reading slot_2 calls get_slot(2) and writing it calls set_slot(2, value),
    // leaving last_index at 2.
    ADD_PROPERTYI(PropertyInfo(Variant::INT, "slot_2"), "set_slot", "get_slot", 2);
    // An empty setter name makes this property read-only.
    ADD_PROPERTY(PropertyInfo(Variant::STRING, "name_value"), "", "get_name_value");
    // An empty getter and no usage flags make a write-only property carrying no usage.
    ADD_PROPERTY(PropertyInfo(Variant::INT, "hidden", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_hidden", "");

    // A plain constant outside any enum.
    BIND_CONSTANT(LIMIT);
    BIND_ENUM_CONSTANT(MODE_OFF);
    BIND_ENUM_CONSTANT(MODE_ON);
    BIND_BITFIELD_FLAG(FLAG_A);
    BIND_BITFIELD_FLAG(FLAG_B);

    // moved carries one int argument named distance.
    ADD_SIGNAL(MethodInfo("moved", PropertyInfo(Variant::INT, "distance")));
}

// Child class: one property and a signal of its own.
class TestPropertiesChild : public TestProperties {
    ZYCLASS(TestPropertiesChild, TestProperties);

public:
    double weight = 1.5;
    // Counts every construction, shared across tests like the other static counters.
    static int &constructed() {
        static int count = 0;
        return count;
    }
    TestPropertiesChild() { constructed()++; }
    void set_weight(double p_weight) { weight = p_weight; }
    double get_weight() const { return weight; }

protected:
    static void _bind_methods() {
        ClassDB::bind_method("set_weight", &TestPropertiesChild::set_weight);
        ClassDB::bind_method("get_weight", &TestPropertiesChild::get_weight);
        ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "weight"), "set_weight", "get_weight");
        ADD_SIGNAL(MethodInfo("landed"));
    }
};

// Each parent is registered before its children.
inline void register_test_classes() {
    ClassDB::register_class<TestBase>();
    ClassDB::register_class<TestDerived>();
    ClassDB::register_class<TestLeaf>();
    ClassDB::register_class<TestRefCounted>();
    ClassDB::register_class<TestMethods>();
    ClassDB::register_class<TestProperties>();
    ClassDB::register_class<TestPropertiesChild>();
}
