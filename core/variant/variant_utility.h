/*
 * Declares the native bodies of the global utility functions, grouped into scalar math, rounding
 * and snapping, interpolation, bounding, random numbers, and object, type and serialisation
 * helpers. The registry binds each function to a script-visible name through the binding
 * templates. Those templates read every parameter and result type from the signatures declared
 * here, so changing a parameter or result type changes how callers must pass or receive the value.
 * It also changes the type information reported for the function and its compatibility hash.
 */
#pragma once

#include "core/variant/variant.h"

#include <initializer_list>

// The bodies of the global utility functions. Each is registered by name in
// the utility table (Variant::call_utility_function and friends); the table
// derives the three call forms from these signatures.
struct VariantUtilityFunctions {
    // Scalar math.
    static double sin(double p_x);
    static double cos(double p_x);
    static double tan(double p_x);
    static double sinh(double p_x);
    static double cosh(double p_x);
    static double tanh(double p_x);
    static double asin(double p_x);
    static double acos(double p_x);
    static double atan(double p_x);
    static double atan2(double p_y, double p_x);
    static double asinh(double p_x);
    static double acosh(double p_x);
    static double atanh(double p_x);
    static double sqrt(double p_x);
    static double fmod(double p_x, double p_y);
    static double fposmod(double p_x, double p_y);
    static int64_t posmod(int64_t p_x, int64_t p_y);
    static double pow(double p_base, double p_exp);
    static double log(double p_x);
    static double exp(double p_x);
    static bool is_nan(double p_x);
    static bool is_inf(double p_x);
    static bool is_equal_approx(double p_a, double p_b);
    static bool is_zero_approx(double p_x);
    static bool is_finite(double p_x);
    // Both parameters are float, so Arg<float> narrows the incoming double in every call form
    // before the body runs.
    static double ease(float p_x, float p_curve);
    // The int32_t result is reported as INT and widened to 64 bits by Ret<int32_t>. The float
    // parameter is narrowed just as in ease.
    static int32_t step_decimals(float p_step);
    static double deg_to_rad(double p_deg);
    static double rad_to_deg(double p_rad);
    static double linear_to_db(double p_linear);
    static double db_to_linear(double p_db);

    // Rounding, sign and snapping.
    static Variant floor(const Variant &p_x, Callable::CallError &r_error);
    static double floorf(double p_x);
    // The i-suffixed forms return int64_t, so they register with an INT result. The f-suffixed
    // forms register with a FLOAT result. The result type is part of the function's hash.
    static int64_t floori(double p_x);
    // The Variant forms here (floor, ceil, round, abs, sign, snapped, lerp, wrap, clamp) end in a
    // CallError reference. The binding leaves that parameter out of the argument count, so ceil
    // registers with one argument. Only in the checked form does it write into the caller's error
    // record.
    static Variant ceil(const Variant &p_x, Callable::CallError &r_error);
    static double ceilf(double p_x);
    static int64_t ceili(double p_x);
    static Variant round(const Variant &p_x, Callable::CallError &r_error);
    static double roundf(double p_x);
    static int64_t roundi(double p_x);
    static Variant abs(const Variant &p_x, Callable::CallError &r_error);
    static double absf(double p_x);
    static int64_t absi(int64_t p_x);
    static Variant sign(const Variant &p_x, Callable::CallError &r_error);
    static double signf(double p_x);
    static int64_t signi(int64_t p_x);
    static Variant snapped(const Variant &p_x, const Variant &p_step, Callable::CallError &r_error);
    static double snappedf(double p_x, double p_step);
    // The parameters have mixed types, so the reported argument types are FLOAT for x and INT for
    // step.
    static int64_t snappedi(double p_x, int64_t p_step);

    // Interpolation.
    static Variant lerp(const Variant &p_from, const Variant &p_to, const Variant &p_weight,
                        Callable::CallError &r_error);
    static double lerpf(double p_from, double p_to, double p_weight);
    static double cubic_interpolate(double p_from, double p_to, double p_pre, double p_post, double p_weight);
    static double cubic_interpolate_angle(double p_from, double p_to, double p_pre, double p_post, double p_weight);
    // Eight parameters means the registration must supply exactly eight names, or the function is
    // not registered.
    static double cubic_interpolate_in_time(double p_from, double p_to, double p_pre, double p_post, double p_weight,
                                            double p_to_t, double p_pre_t, double p_post_t);
    static double cubic_interpolate_angle_in_time(double p_from, double p_to, double p_pre, double p_post,
                                                  double p_weight, double p_to_t, double p_pre_t, double p_post_t);
    static double bezier_interpolate(double p_start, double p_control_1, double p_control_2, double p_end, double p_t);
    static double bezier_derivative(double p_start, double p_control_1, double p_control_2, double p_end, double p_t);
    static double angle_difference(double p_from, double p_to);
    static double lerp_angle(double p_from, double p_to, double p_weight);
    static double inverse_lerp(double p_from, double p_to, double p_weight);
    static double remap(double p_value, double p_istart, double p_istop, double p_ostart, double p_ostop);
    static double smoothstep(double p_from, double p_to, double p_x);
    static double move_toward(double p_from, double p_to, double p_delta);
    static double rotate_toward(double p_from, double p_to, double p_delta);

    // Wrapping, bounding and comparison.
    static Variant wrap(const Variant &p_value, const Variant &p_min, const Variant &p_max,
                        Callable::CallError &r_error);
    static int64_t wrapi(int64_t p_value, int64_t p_min, int64_t p_max);
    static double wrapf(double p_value, double p_min, double p_max);
    // This is a vararg function: it receives the raw argument list and count without conversion.
    // It is registered with a nominal count of 2 and no argument names, so argument type queries
    // report NIL.
    static Variant max(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    static int64_t maxi(int64_t p_a, int64_t p_b);
    static double maxf(double p_a, double p_b);
    // Registered the same way as max: vararg, nominal count 2, no names.
    static Variant min(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    static int64_t mini(int64_t p_a, int64_t p_b);
    static double minf(double p_a, double p_b);
    static Variant clamp(const Variant &p_value, const Variant &p_min, const Variant &p_max,
                         Callable::CallError &r_error);
    static int64_t clampi(int64_t p_value, int64_t p_min, int64_t p_max);
    static double clampf(double p_value, double p_min, double p_max);
    static int64_t nearest_po2(int64_t p_value);
    static double pingpong(double p_value, double p_length);

    // Random numbers, from the one global generator.
    static void randomize();
    static int64_t randi();
    static double randf();
    static int64_t randi_range(int64_t p_from, int64_t p_to);
    static double randf_range(double p_from, double p_to);
    static double randfn(double p_mean, double p_deviation);
    // It takes a single INT argument and returns nothing, in the same way as randomize.
    static void seed(int64_t p_base);
    // In the pointer form the array result is assigned into the caller's existing PackedInt64Array
    // slot.
    static PackedInt64Array rand_from_seed(int64_t p_seed);

    // Objects, types and serialisation.
    static Variant weakref(const Variant &p_obj, Callable::CallError &r_error);
    // Registration strips one leading underscore, so this is callable as "typeof".
    static int64_t _typeof(const Variant &p_value);
    // The type parameter arrives as an INT and only its low 32 bits are kept before the cast to
    // Variant::Type.
    static Variant type_convert(const Variant &p_variant, Variant::Type p_type);
    // This is vararg with a nominal count of 1, and its String result is reported as STRING.
    static String str(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    static String error_string(Error p_error);
    static String type_string(Variant::Type p_type);
    // The print family and the push functions are void vararg functions with a nominal count of 1,
    // so no result is ever stored.
    static void print(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    static void print_rich(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    static void printerr(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    static void printt(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    static void prints(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    static void printraw(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    // It is registered explicitly under the name "print_verbose".
    static void _print_verbose(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    static void push_error(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    static void push_warning(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
    static String var_to_str(const Variant &p_var);
    static Variant str_to_var(const String &p_text);
    static PackedByteArray var_to_bytes(const Variant &p_var);
    static Variant bytes_to_var(const PackedByteArray &p_bytes);
    static PackedByteArray var_to_bytes_with_objects(const Variant &p_var);
    static Variant bytes_to_var_with_objects(const PackedByteArray &p_bytes);
    static int64_t hash(const Variant &p_value);
    // The checked and validated forms wrap the result in a Variant. The pointer form writes the
    // raw Object pointer and takes no reference.
    static Object *instance_from_id(int64_t p_id);
    static bool is_instance_id_valid(int64_t p_id);
    static bool is_instance_valid(const Variant &p_instance);
    static int64_t rid_allocate_id();
    // The INT argument is read through the unsigned conversion. In the pointer form the resulting
    // RID is written as its 64-bit id.
    static RID rid_from_int64(uint64_t p_base);
    static bool is_same(const Variant &p_a, const Variant &p_b);
};

// Registration checks seen from outside: a fixed (one float argument) or
// vararg binding under a new name, and its removal. For tests only.
void _register_utility_function_for_test(const char *p_name, bool p_vararg, int p_argcount,
                                         std::initializer_list<const char *> p_argnames);
// Erases the name from the table. It drops the name from the enumeration list only when it is the
// most recently listed one.
void _unregister_utility_function_for_test(const char *p_name);
