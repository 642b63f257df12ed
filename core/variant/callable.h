#pragma once

#include "core/error/error_list.h"
#include "core/object/object_id.h"
#include "core/string/string_name.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

#include <cstdint>

class Array;
class CallableCustom;
class Object;
class Variant;

// Names something to call: a method of an object (name and id), or a shared
// custom callable. Two words; never keeps its object alive.
class Callable {
    StringName method_name;
    union {
        uint64_t target_id = 0;
        CallableCustom *custom_callable;
    };

public:
    struct CallError {
        // One set of values, spelled three ways by different parts of the
        // engine.
        enum Error : int32_t {
            CALL_OK,
            CALL_ERROR_METHOD_NOT_FOUND,
            CALL_ERROR_BAD_ARGUMENT,
            CALL_ERROR_EXCESS_ARGUMENTS,
            CALL_ERROR_MISSING_ARGUMENTS,
            CALL_ERROR_NULL_INSTANCE,
            CALL_ERROR_NOT_CONST,

            CALL_METHOD_NOT_FOUND = CALL_ERROR_METHOD_NOT_FOUND,
            CALL_ARGUMENT_TYPE_MISMATCH = CALL_ERROR_BAD_ARGUMENT,

            CALL_ERROR_INVALID_METHOD = CALL_ERROR_METHOD_NOT_FOUND,
            CALL_ERROR_INVALID_ARGUMENT = CALL_ERROR_BAD_ARGUMENT,
            CALL_ERROR_TOO_MANY_ARGUMENTS = CALL_ERROR_EXCESS_ARGUMENTS,
            CALL_ERROR_TOO_FEW_ARGUMENTS = CALL_ERROR_MISSING_ARGUMENTS,
            CALL_ERROR_INSTANCE_IS_NULL = CALL_ERROR_NULL_INSTANCE,
            CALL_ERROR_METHOD_NOT_CONST = CALL_ERROR_NOT_CONST,
        };

        Error error = CALL_OK;
        // Index of the offending argument.
        int32_t argument = 0;
        // Expected type, or expected argument count; one field, three names.
        union {
            int32_t expected = 0;
            int32_t expected_value;
            int32_t expected_type;
        };
    };

    Callable() {}
    Callable(const Object *p_object, const StringName &p_method);
    Callable(ObjectID p_object, const StringName &p_method);
    Callable(CallableCustom *p_custom);
    Callable(const Callable &p_callable);
    ~Callable();

    void operator=(const Callable &p_callable);

    // A callable on an object (Nil gives object id 0), or on a built-in
    // method of any other value; an empty name gives a null callable.
    static Callable create(const Variant &p_variant, const StringName &p_method);

    void callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const;
    Variant callv(const Array &p_arguments) const;
    Error rpcp(int p_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const;
    // Queues the call on the calling thread's message queue (or the main
    // one); the queue copies the callable and the arguments now.
    void call_deferredp(const Variant **p_arguments, int p_argcount) const;

    // Adapters: bound values appended after the caller's arguments, or the
    // caller's last arguments dropped.
    Callable bindp(const Variant **p_arguments, int p_argcount) const;
    Callable bindv(const Array &p_arguments) const;
    Callable unbind(int p_argcount) const;

    bool is_null() const { return method_name == StringName() && target_id == 0; }
    bool is_custom() const { return method_name == StringName() && custom_callable != nullptr; }
    bool is_standard() const { return method_name != StringName(); }
    bool is_valid() const;

    Object *get_object() const;
    ObjectID get_object_id() const;
    StringName get_method() const;
    CallableCustom *get_custom() const;
    int get_argument_count(bool *r_is_valid = nullptr) const;
    int get_bound_arguments_count() const;
    void get_bound_arguments_ref(Vector<Variant> &r_arguments) const;
    Array get_bound_arguments() const;
    int get_unbound_arguments_count() const;
    const Callable *get_base_comparator() const;

    uint32_t hash() const;

    bool operator==(const Callable &p_callable) const;
    bool operator!=(const Callable &p_callable) const;
    bool operator<(const Callable &p_callable) const;

    operator String() const;
};

// Base of callables that implement calling themselves. Heap-allocated with
// memnew, shared by reference count, wrapped by exactly one Callable first.
class CallableCustom {
    friend class Callable;

    SafeRefCount reference_count;
    bool is_wrapped = false;

public:
    typedef bool (*CompareEqualFunc)(const CallableCustom *p_a, const CallableCustom *p_b);
    typedef bool (*CompareLessFunc)(const CallableCustom *p_a, const CallableCustom *p_b);

    CallableCustom();

    virtual uint32_t hash() const = 0;
    virtual String get_as_text() const = 0;
    virtual CompareEqualFunc get_compare_equal_func() const = 0;
    virtual CompareLessFunc get_compare_less_func() const = 0;
    virtual bool is_valid() const;
    virtual StringName get_method() const;
    virtual ObjectID get_object() const = 0;
    virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
                      Callable::CallError &r_call_error) const = 0;
    virtual Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount,
                      Callable::CallError &r_call_error) const;
    virtual const Callable *get_base_comparator() const;
    virtual int get_argument_count(bool &r_is_valid) const;
    virtual int get_bound_arguments_count() const;
    virtual void get_bound_arguments(Vector<Variant> &r_arguments) const;
    virtual int get_unbound_arguments_count() const;

    virtual ~CallableCustom() {}
};

// Names a signal of an object.
class Signal {
    StringName signal_name;
    ObjectID target_id;

public:
    Signal() {}
    Signal(const Object *p_object, const StringName &p_name);
    Signal(ObjectID p_object, const StringName &p_name);

    bool is_null() const { return target_id.is_null() && signal_name == StringName(); }
    Object *get_object() const;
    ObjectID get_object_id() const { return target_id; }
    StringName get_name() const { return signal_name; }

    // Through the owning object; a missing object is reported (except by
    // emit and get_connections, which answer quietly).
    Error emit(const Variant **p_arguments, int p_argcount) const;
    Error connect(const Callable &p_callable, uint32_t p_flags = 0);
    void disconnect(const Callable &p_callable);
    bool is_connected(const Callable &p_callable) const;
    bool has_connections() const;
    Array get_connections() const;

    bool operator==(const Signal &p_signal) const;
    bool operator!=(const Signal &p_signal) const;
    bool operator<(const Signal &p_signal) const;

    operator String() const;
};

// Orders two values through a user callable, for custom sorts; a failing
// call reports and counts as false.
struct CallableComparator {
    const Callable *func = nullptr;

    bool operator()(const Variant &p_l, const Variant &p_r) const;
};
