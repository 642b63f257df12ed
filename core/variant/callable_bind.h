/*
 * Declares the two CallableCustom subclasses used by Callable's bind and unbind: each holds one
 * target Callable plus either the values to append or the number of trailing arguments to leave
 * out, and overrides every query to forward it to the target, adjusting argument counts on the
 * way. The static _equal_func and _less_func are what the compare getters return, so comparison of
 * two adapters depends on the target and a count.
 */
#pragma once

#include "core/variant/callable.h"
#include "core/variant/variant.h"

// Calls its target with fixed values appended after the caller's arguments.
class CallableCustomBind : public CallableCustom {
    // Held by value; every forwarded query and call goes to it.
    Callable target_callable;
    // Appended after the caller's arguments, in this order, on each call and rpc.
    Vector<Variant> bound_values;

public:
    // Compare target and bound count only, never the values.
    static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
    static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

    uint32_t hash() const override;
    String get_as_text() const override;
    CompareEqualFunc get_compare_equal_func() const override { return _equal_func; }
    CompareLessFunc get_compare_less_func() const override { return _less_func; }
    bool is_valid() const override;
    StringName get_method() const override;
    ObjectID get_object() const override;
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override;
    Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount,
              Callable::CallError &r_call_error) const override;
    const Callable *get_base_comparator() const override;
    int get_argument_count(bool &r_is_valid) const override;
    int get_bound_arguments_count() const override;
    void get_bound_arguments(Vector<Variant> &r_arguments) const override;
    int get_unbound_arguments_count() const override;

    CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds);
};

// Calls its target without the caller's last few arguments.
class CallableCustomUnbind : public CallableCustom {
    // Held by value; receives the caller's arguments minus the last dropped_count.
    Callable target_callable;
    // How many trailing arguments are left out; unbind only builds an adapter with 1 or more.
    int dropped_count = 0;

public:
    // Compare target and dropped_count.
    static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
    static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

    uint32_t hash() const override;
    String get_as_text() const override;
    CompareEqualFunc get_compare_equal_func() const override { return _equal_func; }
    CompareLessFunc get_compare_less_func() const override { return _less_func; }
    bool is_valid() const override;
    StringName get_method() const override;
    ObjectID get_object() const override;
    void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value,
              Callable::CallError &r_call_error) const override;
    Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount,
              Callable::CallError &r_call_error) const override;
    const Callable *get_base_comparator() const override;
    int get_argument_count(bool &r_is_valid) const override;
    int get_bound_arguments_count() const override;
    void get_bound_arguments(Vector<Variant> &r_arguments) const override;
    int get_unbound_arguments_count() const override;

    CallableCustomUnbind(const Callable &p_callable, int p_argcount);
};
