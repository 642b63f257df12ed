/*
 * Calls the builtin methods of the math value types through three entry points and checks that
 * they agree to the bit. The call form fills missing trailing arguments from defaults, the
 * validated form takes Variants of the declared types, and the pointer form takes raw payload
 * addresses. run_forms drives all three from one base and argument list, using native_of for
 * payload addresses. same_bits compares results with any two NaNs equal. expect_rows also checks
 * an expected value, while agreed_result checks only agreement.
 */
#include "core/math/basis.h"
#include "core/math/expression.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"

#include "variant_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using variant_test::method_order;
using variant_test::text;

namespace {

// Kept as float so rows built from them hold float payloads; expected FLOAT results wrap them in
// f().
const float NaN = std::numeric_limits<float>::quiet_NaN();
const float INF = std::numeric_limits<float>::infinity();

// Where the value of a declared type sits: the payload for the pointer form,
// the Variant itself where any type is declared.
void *native_of(Variant &p_value, Variant::Type p_declared) {
    // NIL as a declared type means any Variant, so the pointer form gets the Variant itself. Every
    // other case returns the payload address for that type, which requires the Variant to already
    // hold it. run_forms ensures this by converting arguments and constructing results as the
    // declared types first. An unlisted type fails the test and falls back to the Variant's
    // address.
    switch (p_declared) {
        case Variant::NIL:
            return &p_value;
        case Variant::BOOL:
            return VariantInternal::get<bool>(&p_value);
        case Variant::INT:
            return VariantInternal::get<int64_t>(&p_value);
        case Variant::FLOAT:
            return VariantInternal::get<double>(&p_value);
        case Variant::STRING:
            return VariantInternal::get<String>(&p_value);
        case Variant::VECTOR2:
            return VariantInternal::get<Vector2>(&p_value);
        case Variant::VECTOR2I:
            return VariantInternal::get<Vector2i>(&p_value);
        case Variant::RECT2:
            return VariantInternal::get<Rect2>(&p_value);
        case Variant::RECT2I:
            return VariantInternal::get<Rect2i>(&p_value);
        case Variant::VECTOR3:
            return VariantInternal::get<Vector3>(&p_value);
        case Variant::VECTOR3I:
            return VariantInternal::get<Vector3i>(&p_value);
        case Variant::VECTOR4:
            return VariantInternal::get<Vector4>(&p_value);
        case Variant::VECTOR4I:
            return VariantInternal::get<Vector4i>(&p_value);
        case Variant::PLANE:
            return VariantInternal::get<Plane>(&p_value);
        case Variant::QUATERNION:
            return VariantInternal::get<Quaternion>(&p_value);
        case Variant::BASIS:
            return VariantInternal::get<Basis>(&p_value);
        case Variant::COLOR:
            return VariantInternal::get<Color>(&p_value);
        default:
            ADD_FAILURE() << "no native slot for type " << int(p_declared);
            return &p_value;
    }
}

// Compares the raw bytes of two payloads of type T; both Variants must hold T. Used only for the
// integer vector and rect types below.
template <typename T>
bool same_payload(const Variant &p_a, const Variant &p_b) {
    return std::memcmp(VariantInternal::get<T>(&p_a), VariantInternal::get<T>(&p_b), sizeof(T)) == 0;
}

// True only for NaN, the one value unequal to itself.
bool is_nan_float(float p_value) {
    return p_value != p_value;
}

// Bit equality of two results; any two NaN payloads count as the same, since
// the sign of a NaN from 0 / 0 is the processor's choice.
bool same_bits(const Variant &p_a, const Variant &p_b) {
    // Types must match first, so an INT result never equals a FLOAT expectation; this is why rows
    // wrap expected numbers with i() or f().
    if (p_a.get_type() != p_b.get_type()) {
        return false;
    }
    // Compares float by float in bytes, so 0.0f and -0.0f count as different; only a pair where
    // both are NaN is let through.
    auto floats_match = [](const float *p_x, const float *p_y, int p_count) {
        for (int i = 0; i < p_count; i++) {
            const bool both_nan = is_nan_float(p_x[i]) && is_nan_float(p_y[i]);
            if (!both_nan && std::memcmp(&p_x[i], &p_y[i], sizeof(float)) != 0) {
                return false;
            }
        }
        return true;
    };
    // Copies, because native_of takes a non-const Variant; the float pointers below point into
    // these copies, which live until the function returns.
    Variant a_copy = p_a, b_copy = p_b;
    auto float_payloads_match = [&](int p_count) {
        // Reads each payload as p_count consecutive floats starting at its first component.
        return floats_match(static_cast<const float *>(native_of(a_copy, a_copy.get_type())),
                            static_cast<const float *>(native_of(b_copy, b_copy.get_type())), p_count);
    };
    switch (p_a.get_type()) {
        case Variant::FLOAT: {
            // FLOAT results are doubles, so a float result widened to double must match the
            // expected double in every bit.
            const double a = p_a, b = p_b;
            return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(double)) == 0;
        }
        case Variant::VECTOR2:
        case Variant::RECT2:
        case Variant::VECTOR3:
        case Variant::VECTOR4:
        case Variant::PLANE:
        case Variant::QUATERNION:
        case Variant::COLOR:
            // Four floats for every type here except Vector2 (2) and Vector3 (3). Rect2 is
            // position plus size, Plane is normal plus d, and Vector4, Quaternion and Color have
            // four components each.
            return float_payloads_match(p_a.get_type() == Variant::VECTOR2   ? 2
                                        : p_a.get_type() == Variant::VECTOR3 ? 3
                                                                             : 4);
        case Variant::BASIS: {
            // Compared as three rows of three floats each rather than as one block.
            const Basis a = p_a, b = p_b;
            return floats_match(&a.rows[0].x, &b.rows[0].x, 3) && floats_match(&a.rows[1].x, &b.rows[1].x, 3) &&
                   floats_match(&a.rows[2].x, &b.rows[2].x, 3);
        }
        case Variant::VECTOR2I:
            return same_payload<Vector2i>(p_a, p_b);
        case Variant::RECT2I:
            return same_payload<Rect2i>(p_a, p_b);
        case Variant::VECTOR3I:
            return same_payload<Vector3i>(p_a, p_b);
        case Variant::VECTOR4I:
            return same_payload<Vector4i>(p_a, p_b);
        default:
            // Every other type, such as BOOL, INT, STRING and NIL, must agree under both
            // hash_compare and ==.
            return p_a.hash_compare(p_b) && p_a == p_b;
    }
}

struct CallForms {
    Callable::CallError error;
    // Starts as a String, so a call form that refuses its arguments can be seen to leave its
    // result unwritten.
    Variant called = "untouched";
    // validated and pointer stay NIL when the call form fails, since run_forms returns before
    // reaching them.
    Variant validated;
    Variant pointer;
};

// Runs one method through the call form with the given arguments, then
// through the validated and pointer forms with every declared argument (the
// defaults filled in as the call form would). Static methods get no base.
CallForms run_forms(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
    CallForms forms;
    const Variant::Type type = p_base.get_type();
    const StringName method(p_method);
    // The table entry gives the method's call function, static flag, argument count and types,
    // return type and defaults. It is null if the type has no such method.
    const BuiltinMethodInfo *info = get_builtin_method(type, method);
    if (info == nullptr) {
        ADD_FAILURE() << "no method " << p_method;
        return forms;
    }

    std::vector<const Variant *> given;
    for (const Variant &arg : p_args) {
        given.push_back(&arg);
    }
    // Each form gets its own copy of the base, so a method writing to its base cannot change the
    // next form's input.
    Variant base = p_base;
    // The defaults are passed so the call form fills missing trailing arguments itself; too few
    // arguments end here with an error.
    info->call(info->is_static ? nullptr : &base, given.data(), int(given.size()), forms.called,
               info->default_arguments, forms.error);
    // The other two forms run only after a successful call form, which guarantees the given
    // arguments plus defaults cover every declared argument.
    if (forms.error.error != Callable::CallError::CALL_OK) {
        return forms;
    }

    // Every declared argument, converted to its declared type.
    const int count = info->argument_count;
    std::vector<Variant> full;
    for (int i = 0; i < count; i++) {
        // Indexes the defaults, which cover the last default_arguments.size() arguments. For
        // Color.clamp (two arguments, two defaults) argument 1 maps to default 1; for
        // Vector2.limit_length (one and one) argument 0 maps to default 0. The value is read only
        // past the given arguments, where the call form's success keeps it at zero or above.
        const int from_defaults = i - (count - info->default_arguments.size());
        const Variant &source = i < int(p_args.size()) ? p_args[i] : info->default_arguments[from_defaults];
        Variant converted;
        const Variant *source_ptr = &source;
        Callable::CallError construct_error;
        // Converts to the declared type, so an int64 given where FLOAT is declared becomes a
        // double. This matters because the validated and pointer forms read the payload as that
        // type. If the conversion is refused, the source is kept unchanged.
        Variant::construct(info->get_argument_type(i), converted, &source_ptr, 1, construct_error);
        full.push_back(construct_error.error == Callable::CallError::CALL_OK ? converted : source);
    }
    // Built only after full is complete and never resized, so the pointers into its elements stay
    // valid for both calls.
    std::vector<const Variant *> validated_args;
    std::vector<const void *> native_args;
    for (int i = 0; i < count; i++) {
        validated_args.push_back(&full[i]);
        native_args.push_back(native_of(full[i], info->get_argument_type(i)));
    }

    Callable::CallError construct_error;
    // Pre-constructed as the return type so native_of finds a payload of that type; for a NIL
    // return type it stays NIL and the method may store any type.
    Variant::construct(info->return_type, forms.validated, nullptr, 0, construct_error);
    Variant validated_base = p_base;
    Variant::get_validated_builtin_method(type, method)(info->is_static ? nullptr : &validated_base,
                                                        validated_args.data(), count, &forms.validated);

    Variant::construct(info->return_type, forms.pointer, nullptr, 0, construct_error);
    Variant pointer_base = p_base;
    // Looked up with the hash that get_builtin_method_hash reports, so the hash and this lookup
    // must agree for the method to be found.
    const Variant::PTRBuiltInMethod pointer = Variant::get_ptr_builtin_method_with_compatibility(
        type, method, Variant::get_builtin_method_hash(type, method));
    // Base, arguments and result are all raw payload addresses here; the result lands in the
    // payload of forms.pointer.
    pointer(info->is_static ? nullptr : native_of(pointer_base, type), native_args.data(),
            native_of(forms.pointer, info->return_type), count);
    return forms;
}

// One expected call: args go to the call form as they stand, and missing trailing ones come from
// the defaults.
struct Row {
    Variant base;
    const char *method;
    std::vector<Variant> args;
    Variant expected;
};

// Each row through the three forms: the same bits everywhere, and the
// expected ones.
void expect_rows(const std::vector<Row> &p_rows) {
    // Each form is checked against the expectation, not just against the others; the trace names
    // the row in any failure.
    for (const Row &row : p_rows) {
        SCOPED_TRACE(text(row.base) + "." + row.method + " expecting " + text(row.expected));
        const CallForms forms = run_forms(row.base, row.method, row.args);
        EXPECT_EQ(forms.error.error, Callable::CallError::CALL_OK);
        EXPECT_TRUE(same_bits(forms.called, row.expected)) << "call: " << text(forms.called);
        EXPECT_TRUE(same_bits(forms.validated, row.expected)) << "validated: " << text(forms.validated);
        EXPECT_TRUE(same_bits(forms.pointer, row.expected)) << "pointer: " << text(forms.pointer);
    }
}

// Every form agrees to the bit, whatever the result is.
Variant agreed_result(const Variant &p_base, const char *p_method, const std::vector<Variant> &p_args) {
    // For results whose last bits depend on the math library, such as slerp, rotated and
    // get_euler, only agreement between the forms is checked. The call form's result is returned
    // for the caller's closeness checks.
    SCOPED_TRACE(text(p_base) + "." + p_method);
    const CallForms forms = run_forms(p_base, p_method, p_args);
    EXPECT_EQ(forms.error.error, Callable::CallError::CALL_OK);
    EXPECT_TRUE(same_bits(forms.called, forms.validated)) << text(forms.called) << " / " << text(forms.validated);
    EXPECT_TRUE(same_bits(forms.called, forms.pointer)) << text(forms.called) << " / " << text(forms.pointer);
    return forms.called;
}

// Widens a float into a FLOAT Variant, so f(5) matches a method's float result 5.0f after
// widening, bit for bit.
Variant f(float p_value) {
    return double(p_value);
}

// An INT Variant, needed because same_bits rejects a FLOAT where an INT is returned.
Variant i(int64_t p_value) {
    return p_value;
}

} // namespace

// --- Records ------------------------------------------------------------------------------

TEST(VariantCallMath, TablesHoldEveryMethodInOrder) {
    // Each row fixes a type's method count and the first and last names method_order gives for it.
    // The counts add to 48 + 17 + 16 + 13 + 48 + 16 + 32 + 16 + 11 + 19 + 26 = 262, checked below.
    const struct {
        Variant::Type type;
        size_t count;
        const char *first;
        const char *last;
    } tables[] = {
        {Variant::VECTOR2, 48, "angle", "from_angle"},
        {Variant::VECTOR2I, 17, "aspect", "maxi"},
        {Variant::RECT2, 16, "get_center", "abs"},
        {Variant::RECT2I, 13, "get_center", "abs"},
        {Variant::VECTOR3, 48, "min_axis_index", "octahedron_decode"},
        {Variant::VECTOR3I, 16, "min_axis_index", "maxi"},
        {Variant::VECTOR4, 32, "min_axis_index", "maxf"},
        {Variant::VECTOR4I, 16, "min_axis_index", "distance_squared_to"},
        {Variant::PLANE, 11, "normalized", "intersects_segment"},
        {Variant::QUATERNION, 19, "length", "get_angle"},
        {Variant::COLOR, 26, "to_argb32", "from_rgba8"},
    };
    size_t total = 0;
    int statics = 0;
    std::vector<std::string> any_result;
    for (const auto &table : tables) {
        const std::vector<std::string> order = method_order(table.type);
        SCOPED_TRACE(text(Variant::get_type_name(table.type)));
        // ASSERT, so front() and back() are never read from a list of the wrong size.
        ASSERT_EQ(order.size(), table.count);
        // The raw table indexed by type must hold the same number of entries.
        EXPECT_EQ(builtin_method_info[table.type].size(), table.count);
        EXPECT_EQ(order.front(), table.first);
        EXPECT_EQ(order.back(), table.last);
        total += order.size();
        for (const std::string &name : order) {
            const BuiltinMethodInfo *method = get_builtin_method(table.type, StringName(name.c_str()));
            // Every method here returns a value, takes a fixed number of arguments and is exactly
            // one of static or const.
            EXPECT_TRUE(method->has_return_type) << name;
            EXPECT_FALSE(method->is_vararg) << name;
            EXPECT_NE(method->is_static, method->is_const) << name;
            EXPECT_TRUE(method->argument_names.is_empty()) << name;
            EXPECT_LE(method->argument_count, 7) << name;
            EXPECT_LE(method->default_arguments.size(), method->argument_count) << name;
            // The out-of-range indices -1 and argument_count give NIL, while every real argument
            // has a concrete type.
            EXPECT_EQ(method->get_argument_type(-1), Variant::NIL) << name;
            EXPECT_EQ(method->get_argument_type(method->argument_count), Variant::NIL) << name;
            for (int a = 0; a < method->argument_count; a++) {
                EXPECT_NE(method->get_argument_type(a), Variant::NIL) << name << " argument " << a;
            }
            statics += method->is_static ? 1 : 0;
            // A NIL return type marks a result of any type; across all these tables only the three
            // Plane methods listed below have one.
            if (method->return_type == Variant::NIL) {
                any_result.push_back(name);
            }
        }
    }
    EXPECT_EQ(total, 262u);
    EXPECT_EQ(statics, 12);
    EXPECT_EQ(any_result, (std::vector<std::string>{"intersect_3", "intersects_ray", "intersects_segment"}));

    const std::vector<std::string> vector2 = method_order(Variant::VECTOR2);
    EXPECT_EQ(std::vector<std::string>(vector2.begin(), vector2.begin() + 3),
              (std::vector<std::string>{"angle", "angle_to", "angle_to_point"}));
    const std::vector<std::string> color = method_order(Variant::COLOR);
    // Index 24 is the second to last of Color's 26 names, just before from_rgba8.
    EXPECT_EQ(color[24], "from_rgbe9995");
    // Vector2i alone lists the largest axis first.
    EXPECT_EQ(method_order(Variant::VECTOR2I)[1], "max_axis_index");
}

TEST(VariantCallMath, DeclaredTypesAndDefaults) {
    const BuiltinMethodInfo *in_time = get_builtin_method(Variant::VECTOR2, "cubic_interpolate_in_time");
    // Seven is the largest argument count allowed by the previous test: three Vector2 points
    // followed by four FLOAT values.
    ASSERT_EQ(in_time->argument_count, 7);
    for (int a = 0; a < 7; a++) {
        EXPECT_EQ(in_time->get_argument_type(a), a < 3 ? Variant::VECTOR2 : Variant::FLOAT) << a;
    }
    EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::VECTOR3, "outer"), Variant::BASIS);
    EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::VECTOR3, "octahedron_encode"), Variant::VECTOR2);
    // Enum-like arguments, such as a side or a rotation order, are declared INT.
    EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::RECT2, "grow_side", 0), Variant::INT);
    EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::QUATERNION, "get_euler", 0), Variant::INT);
    EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::COLOR, "to_html"), Variant::STRING);

    const MethodInfo from_angle = Variant::get_builtin_method_info(Variant::VECTOR2, "from_angle");
    EXPECT_EQ(from_angle.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
    const MethodInfo intersect = Variant::get_builtin_method_info(Variant::PLANE, "intersect_3");
    // An any-type result carries this usage bit on its return value, so NIL there means any
    // Variant rather than no value.
    EXPECT_TRUE(intersect.return_value.usage & PROPERTY_USAGE_NIL_IS_VARIANT);

    // Default lists, element by element, with their types.
    const struct {
        Variant::Type type;
        const char *method;
        std::vector<Variant> defaults;
    } cases[] = {
        {Variant::VECTOR2, "limit_length", {1.0}},
        {Variant::VECTOR3, "limit_length", {1.0}},
        {Variant::RECT2, "intersects", {false}},
        {Variant::PLANE, "has_point", {0.00001}},
        {Variant::QUATERNION, "get_euler", {int64_t(2)}},
        {Variant::COLOR, "to_html", {true}},
        {Variant::COLOR, "clamp", {Color(0, 0, 0, 0), Color(1, 1, 1, 1)}},
        {Variant::COLOR, "from_hsv", {1.0}},
        {Variant::COLOR, "from_ok_hsl", {1.0}},
        {Variant::COLOR, "from_rgba8", {int64_t(255)}},
        {Variant::VECTOR4, "lerp", {}},
    };
    // same_bits also checks each default's type: 1.0 must be FLOAT, false BOOL, int64_t(2) INT. An
    // empty list means no defaults.
    for (const auto &c : cases) {
        const Vector<Variant> defaults = get_builtin_method(c.type, c.method)->default_arguments;
        // ASSERT, so the loop below never indexes past the end of a shorter list.
        ASSERT_EQ(size_t(defaults.size()), c.defaults.size()) << c.method;
        for (size_t d = 0; d < c.defaults.size(); d++) {
            EXPECT_TRUE(same_bits(defaults[d], c.defaults[d])) << c.method << " " << text(defaults[d]);
        }
    }
}

TEST(VariantCallMath, CallFormArgumentRules) {
    // Too few: refused with the declared count, the result left alone.
    const CallForms missing = run_forms(Vector2(1, 0), "angle_to", {});
    EXPECT_EQ(missing.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(missing.error.expected, 1);
    EXPECT_EQ(text(missing.called), "untouched");
    Callable::CallError error;
    Variant result = "untouched";
    // Both clamp arguments have defaults, so a call with no arguments is accepted.
    Variant(Color()).callp("clamp", nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    const Variant only_alpha = 0.5;
    const Variant *lerp_args[] = {&only_alpha};
    // Vector4.lerp has no defaults, so one of its two arguments is too few, and expected reports
    // the full count of 2.
    Variant(Vector4()).callp("lerp", lerp_args, 1, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 2);

    // Surplus arguments are never read.
    const Variant one = 1, two = 2;
    const Variant *surplus[] = {&one, &two};
    Variant(Vector2(0, 1)).callp("angle", surplus, 2, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    // The base (0, 1) gives atan2(1, 0), the same as with no arguments.
    EXPECT_TRUE(same_bits(result, f(std::atan2(1.0f, 0.0f))));

    // Other types are converted by the Variant operators.
    const struct {
        Variant base;
        const char *method;
        Variant arg0;
        Variant arg1;
        Variant expected;
    } conversions[] = {
        {Vector4(1, 1, 1, 5), "dot", Vector3(1, 2, 3), Variant(), f(6)},
        {Vector4(), "lerp", Vector4(2, 2, 2, 2), String("0.5"), Vector4(1, 1, 1, 1)},
        {Vector4(), "lerp", Vector4(2, 2, 2, 2), Array(), Vector4()},
        {Vector2(0, 0), "distance_to", Vector2i(3, 4), Variant(), f(5)},
        {Vector2i(3, -3), "mini", int64_t(4294967296), Variant(), Vector2i(0, -3)},
        {Vector2(1, 1), "lerp", Vector2(2, 2), true, Vector2(2, 2)},
    };
    // Vector3(1, 2, 3) becomes Vector4(1, 2, 3, 0), so the dot is 1 + 2 + 3 and the w of 5 drops
    // out. "0.5" becomes weight 0.5, halfway from 0 to 2, and the empty Array leaves the base
    // unchanged. Vector2i(3, 4) lies at distance 5. 4294967296 reaches mini as 0, giving min(3, 0)
    // and min(-3, 0), and true acts as weight 1.
    for (const auto &c : conversions) {
        const Variant *args[] = {&c.arg0, &c.arg1};
        Variant base = c.base;
        // A NIL second argument marks a one-argument row, so only the first pointer is read.
        base.callp(c.method, args, c.arg1.get_type() == Variant::NIL ? 1 : 2, result, error);
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << c.method;
        EXPECT_TRUE(same_bits(result, c.expected)) << c.method << ": " << text(result);
    }

    // Static methods need no value, and their forms ignore any they get.
    const Variant angle = 0.0;
    const Variant *angle_args[] = {&angle};
    Variant::call_static(Variant::VECTOR2, "from_angle", angle_args, 1, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_TRUE(same_bits(result, Vector2(1, 0)));
    Variant base = Vector2(7, 7);
    // from_angle is static, so the base (7, 7) plays no part in the result.
    base.callp("from_angle", angle_args, 1, result, error);
    EXPECT_TRUE(same_bits(result, Vector2(1, 0)));
    Variant::call_static(Variant::COLOR, "to_html", nullptr, 0, result, error);
    // to_html is an instance method, so calling it with no value is refused.
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

TEST(VariantCallMath, VariantResultOverwritesAnyType) {
    Variant base = Plane(Vector3(0, 1, 0), 0);
    Variant from = Vector3(0, 5, 0), down = Vector3(0, -1, 0), up = Vector3(0, 1, 0);
    const Variant *hit[] = {&from, &down};
    // The result holds a String before the call. The validated form of an any-type method replaces
    // it with the hit point, or with NIL on a miss (the ray pointing away), so nothing of the old
    // value survives.
    Variant result = String("held a string");
    Variant::get_validated_builtin_method(Variant::PLANE, "intersects_ray")(&base, hit, 2, &result);
    EXPECT_TRUE(same_bits(result, Vector3(0, 0, 0)));
    const Variant *miss[] = {&from, &up};
    Variant::get_validated_builtin_method(Variant::PLANE, "intersects_ray")(&base, miss, 2, &result);
    EXPECT_EQ(result.get_type(), Variant::NIL);

    Variant other = Plane(Vector3(1, 0, 0), 1), third = Plane(Vector3(0, 0, 1), 2);
    const Variant *planes[] = {&other, &third};
    // The same holds for intersect_3, over a result that held an Array.
    result = Array();
    Variant::get_validated_builtin_method(Variant::PLANE, "intersect_3")(&base, planes, 2, &result);
    // The triple product of these normals is -1, which signs the zero.
    EXPECT_TRUE(same_bits(result, Vector3(1, -0.0f, 2))) << text(result);
}

// --- Per-type tables --------------------------------------------------------------------

TEST(VariantCallMath, Vector2Methods) {
    // limit_length's default of 1 shrinks (3, 4) to (0.6, 0.8), and aspect is x / y, so a zero y
    // gives ±INF and (0, 0) gives NaN. lerp extrapolates, reaching (15, -15) at weight 1.5, and
    // the interpolators return the base at weight 0 and the target at 1. Orthogonal of (0, 1) has
    // a -0 y, which same_bits tells from +0. min and max keep or drop a NaN depending on which
    // operand holds it. sign maps -0 and NaN to 0, and clampf with min 5 above max 1 gives 5.
    expect_rows({
        {Vector2(3, 4), "limit_length", {}, Vector2(0.6f, 0.8f)},
        {Vector2(3, 4), "limit_length", {10.0}, Vector2(3, 4)},
        {Vector2(3, 4), "length", {}, f(5)},
        {Vector2(3, 4), "length_squared", {}, f(25)},
        {Vector2(1, 3), "aspect", {}, 0.3333333432674408},
        {Vector2(1, 0), "aspect", {}, f(INF)},
        {Vector2(-1, 0), "aspect", {}, f(-INF)},
        {Vector2(0, 0), "aspect", {}, f(NaN)},
        {Vector2(0.26f, -0.34f), "snappedf", {0.1}, Vector2(0.3f, -0.3f)},
        {Vector2(0, 0), "lerp", {Vector2(10, -10), 1.5}, Vector2(15, -15)},
        {Vector2(0, 0), "slerp", {Vector2(4, 0), 0.25}, Vector2(1, 0)},
        {Vector2(1, 1), "cubic_interpolate", {Vector2(5, 5), Vector2(2, 2), Vector2(10, 10), 0.0}, Vector2(1, 1)},
        {Vector2(1, 1),
         "cubic_interpolate",
         {Vector2(5, 5), Vector2(2, 2), Vector2(10, 10), 0.5},
         Vector2(2.625f, 2.625f)},
        {Vector2(1, 1), "cubic_interpolate", {Vector2(5, 5), Vector2(2, 2), Vector2(10, 10), 1.0}, Vector2(5, 5)},
        {Vector2(0, 0),
         "cubic_interpolate_in_time",
         {Vector2(4, 4), Vector2(-4, -4), Vector2(8, 8), 0.25, 1.0, -1.0, 2.0},
         Vector2(1, 1)},
        {Vector2(0, 0),
         "cubic_interpolate_in_time",
         {Vector2(4, 4), Vector2(-4, -4), Vector2(8, 8), 1.0, 1.0, -1.0, 2.0},
         Vector2(4, 4)},
        {Vector2(0, 0),
         "cubic_interpolate_in_time",
         {Vector2(10, 0), Vector2(2, 0), Vector2(6, 0), 0.3, 0.0, 0.0, 0.0},
         Vector2(4, 0)},
        {Vector2(0, 0),
         "bezier_interpolate",
         {Vector2(1, 1), Vector2(2, 2), Vector2(4, 4), 0.5},
         Vector2(1.625f, 1.625f)},
        {Vector2(0.1f, 0.7f),
         "bezier_interpolate",
         {Vector2(1, 1), Vector2(2, 2), Vector2(4, 4), 0.0},
         Vector2(0.1f, 0.7f)},
        {Vector2(0, 0), "bezier_interpolate", {Vector2(1, 1), Vector2(2, 2), Vector2(0.3f, 4), 1.0}, Vector2(0.3f, 4)},
        {Vector2(0, 0), "bezier_derivative", {Vector2(1, 1), Vector2(2, 2), Vector2(4, 4), 0.5}, Vector2(3.75f, 3.75f)},
        {Vector2(0, 0), "bezier_derivative", {Vector2(1, 2), Vector2(2, 2), Vector2(4, 4), 0.0}, Vector2(3, 6)},
        // Inputs where the order of the products decides the last bit.
        {Vector2(4.3f, 0),
         "bezier_interpolate",
         {Vector2(-5.8f, 0), Vector2(6.6f, 0), Vector2(1.5f, 0), 0.3},
         Vector2(0.20499999821186066f, 0)},
        {Vector2(4.3f, 0),
         "bezier_derivative",
         {Vector2(-5.8f, 0), Vector2(6.6f, 0), Vector2(1.5f, 0), 0.3},
         Vector2(-0.6000014543533325f, 0)},
        {Vector2(2, 2), "max_axis_index", {}, i(0)},
        {Vector2(2, 2), "min_axis_index", {}, i(1)},
        {Vector2(1, 3), "max_axis_index", {}, i(1)},
        {Vector2(1, 0), "orthogonal", {}, Vector2(0, -1)},
        {Vector2(0, 1), "orthogonal", {}, Vector2(1, -0.0f)},
        {Vector2(-0.0f, -3), "abs", {}, Vector2(0, 3)},
        {Vector2(1, NaN), "min", {Vector2(2, 5)}, Vector2(1, 5)},
        {Vector2(1, 2), "max", {Vector2(NaN, 0)}, Vector2(NaN, 2)},
        {Vector2(-0.0f, 3), "minf", {0.0}, Vector2(0, 0)},
        {Vector2(5, -5), "maxf", {1.0}, Vector2(5, 1)},
        {Vector2(2, 3), "direction_to", {Vector2(2, 3)}, Vector2(0, 0)},
        {Vector2(2, 3), "direction_to", {Vector2(2, 7)}, Vector2(0, 1)},
        {Vector2(1, 0), "angle_to", {Vector2(0, 1)}, f(std::atan2(1.0f, 0.0f))},
        {Vector2(3, 4), "cross", {Vector2(1, 2)}, f(2)},
        {Vector2(3, 4), "dot", {Vector2(1, 2)}, f(11)},
        {Vector2(-3, 4), "posmod", {2.0}, Vector2(1, 0)},
        {Vector2(-0.0f, NaN), "sign", {}, Vector2(0, 0)},
        {Vector2(2, 0), "project", {Vector2(0, 0)}, Vector2(NaN, NaN)},
        {Vector2(1, 2), "clampf", {5.0, 1.0}, Vector2(5, 5)},
        {Vector2(1, 2), "is_normalized", {}, false},
        {Vector2(0.6f, 0.8f), "is_normalized", {}, true},
        {Vector2(INF, 0), "is_finite", {}, false},
        {Vector2(5, 5), "from_angle", {0.0}, Vector2(1, 0)},
    });
    // About 45 degrees at length 1.5.
    const Vector2 arc = agreed_result(Vector2(1, 0), "slerp", {Vector2(0, 2), 0.5});
    // Halfway from 0° to 90° while the length goes from 1 to 2: 1.5 × cos 45° = 1.5 × 0.7071068 ≈
    // 1.0606601 on both axes. Only closeness is checked, since the last bits come from the
    // trigonometric functions.
    EXPECT_NEAR(arc.x, 1.0606601, 1e-6);
    EXPECT_NEAR(arc.y, 1.0606601, 1e-6);
}

TEST(VariantCallMath, Vector2iMethods) {
    // aspect returns a float, and 16777217 as a float is 16777216. distance_squared_to between
    // 2147483647 and -2147483648 expects 1, the square of -1, the difference taken in 32 bits. Two
    // squares of -2147483648 sum to 2^63, which comes back as INT64_MIN, and length of that is
    // NaN. abs leaves -2147483648 as it is. 4294967296 and 4294967297 reach mini and maxi as 0 and
    // 1. snappedi with step 10 sends 5 to 10 and -5 to 0, while step 0 leaves values alone.
    expect_rows({
        {Vector2i(3, 3), "max_axis_index", {}, i(0)},
        {Vector2i(3, 3), "min_axis_index", {}, i(1)},
        {Vector2i(0, -4), "sign", {}, Vector2i(0, -1)},
        {Vector2i(-2147483647 - 1, 7), "abs", {}, Vector2i(-2147483647 - 1, 7)},
        {Vector2i(5, 0), "aspect", {}, f(INF)},
        {Vector2i(0, 0), "aspect", {}, f(NaN)},
        {Vector2i(16777217, 1), "aspect", {}, 16777216.0},
        {Vector2i(2147483647, 0), "distance_squared_to", {Vector2i(-2147483647 - 1, 0)}, i(1)},
        {Vector2i(2147483647, 0), "distance_to", {Vector2i(-2147483647 - 1, 0)}, 1.0},
        {Vector2i(-2147483647 - 1, -2147483647 - 1), "length_squared", {}, i(INT64_MIN)},
        {Vector2i(-2147483647 - 1, -2147483647 - 1), "length", {}, std::nan("")},
        {Vector2i(3, 4), "length", {}, 5.0},
        {Vector2i(3, -3), "mini", {int64_t(4294967296)}, Vector2i(0, -3)},
        {Vector2i(3, -3), "maxi", {int64_t(4294967297)}, Vector2i(3, 1)},
        {Vector2i(5, 15), "clampi", {int64_t(10), int64_t(0)}, Vector2i(10, 0)},
        {Vector2i(5, 15), "clamp", {Vector2i(6, 0), Vector2i(9, 9)}, Vector2i(6, 9)},
        {Vector2i(5, -5), "snappedi", {int64_t(10)}, Vector2i(10, 0)},
        {Vector2i(5, -5), "snappedi", {int64_t(0)}, Vector2i(5, -5)},
        {Vector2i(7, -7), "snapped", {Vector2i(4, 0)}, Vector2i(8, -7)},
        {Vector2i(1, 9), "min", {Vector2i(2, 3)}, Vector2i(1, 3)},
        {Vector2i(1, 9), "max", {Vector2i(2, 3)}, Vector2i(2, 9)},
    });
}

TEST(VariantCallMath, Rect2Methods) {
    // has_point is half-open: the origin edges are inside and the far edges at 10 are outside. A
    // NaN point is expected inside, while a rect of negative size contains nothing and has no
    // area.
    const Rect2 square(0, 0, 10, 10);
    // intersects with include_borders true also accepts rects that touch at an edge or corner.
    // merge with the empty Rect2() still reaches the origin, giving (0, 0, 6, 6). Expanding
    // Rect2(16777216, 0, 1, 1) to its own x gives width 0, since its end 16777217 rounds to
    // 16777216 as a float. grow_side ignores side indices 4 and -1. grow_individual adds left 1,
    // top 2, right 3 and bottom 4, so 10 by 10 becomes 14 by 16. abs moves the position to cover
    // the same area, (10, 10, -4, -6) becoming (6, 4, 4, 6).
    expect_rows({
        {square, "has_point", {Vector2(0, 0)}, true},
        {square, "has_point", {Vector2(9.5f, 9.5f)}, true},
        {square, "has_point", {Vector2(10, 5)}, false},
        {square, "has_point", {Vector2(5, 10)}, false},
        {square, "has_point", {Vector2(-0.5f, 5)}, false},
        {square, "has_point", {Vector2(NaN, NaN)}, true},
        {Rect2(0, 0, -5, 5), "has_point", {Vector2(-1, 1)}, false},
        {Rect2(0, 0, -5, 5), "has_area", {}, false},
        {Rect2(0, 0, 0, 5), "has_area", {}, false},
        {square, "encloses", {square}, true},
        {square, "encloses", {Rect2(5, 5, 6, 1)}, false},
        {square, "encloses", {Rect2(NaN, 0, 1, 1)}, false},
        {square, "intersects", {Rect2(10, 0, 5, 5)}, false},
        {square, "intersects", {Rect2(10, 0, 5, 5), true}, true},
        {square, "intersects", {Rect2(10, 10, 1, 1)}, false},
        {square, "intersects", {Rect2(10, 10, 1, 1), true}, true},
        {square, "intersection", {Rect2(10, 0, 5, 5)}, Rect2()},
        {square, "intersection", {Rect2(5, 5, 10, 10)}, Rect2(5, 5, 5, 5)},
        {Rect2(5, 5, 1, 1), "merge", {Rect2()}, Rect2(0, 0, 6, 6)},
        {Rect2(0, 0, 1, 1), "expand", {Vector2(3, -2)}, Rect2(0, -2, 3, 3)},
        {Rect2(16777216, 0, 1, 1), "expand", {Vector2(16777216, 0)}, Rect2(16777216, 0, 0, 1)},
        {Rect2(1, 2, 3, 4), "get_support", {Vector2(0, 1)}, Vector2(1, 6)},
        {Rect2(1, 2, 3, 4), "get_support", {Vector2(1, 1)}, Vector2(4, 6)},
        {Rect2(1, 2, 3, 4), "get_support", {Vector2(-1, -1)}, Vector2(1, 2)},
        {Rect2(1, 2, 3, 4), "get_center", {}, Vector2(2.5f, 4)},
        {Rect2(0, 0, 1, 1), "grow", {-1.0}, Rect2(1, 1, -1, -1)},
        {square, "grow_side", {int64_t(SIDE_TOP), 2.0}, Rect2(0, -2, 10, 12)},
        {square, "grow_side", {int64_t(SIDE_RIGHT), 2.0}, Rect2(0, 0, 12, 10)},
        {square, "grow_side", {int64_t(4), 2.0}, square},
        {square, "grow_side", {int64_t(-1), 2.0}, square},
        {square, "grow_individual", {1.0, 2.0, 3.0, 4.0}, Rect2(-1, -2, 14, 16)},
        {Rect2(10, 10, -4, -6), "abs", {}, Rect2(6, 4, 4, 6)},
        {Rect2(-0.0f, 1, NaN, 2), "abs", {}, Rect2(-0.0f, 1, NaN, 2)},
        {Rect2(0, 0, -2, 3), "get_area", {}, f(-6)},
        {square, "is_equal_approx", {Rect2(0, 0, 10, 10.000001f)}, true},
        {Rect2(0, 0, INF, 1), "is_finite", {}, false},
    });
}

TEST(VariantCallMath, Rect2iMethods) {
    // Integer rects do not share borders: points on the far edges lie outside, and rects meeting
    // only at an edge or corner do not intersect.
    const Rect2i square(0, 0, 10, 10);
    // A rect at x 2147483647 with width 1 does not contain a point at that x, its end lying beyond
    // the int32 range. get_center halves toward zero, 5 giving 2 and -5 giving -2. An area of
    // 65536 × 65536 = 2^32 comes back as 0. grow by 4294967297 acts as grow by 1. abs of width
    // -2147483648 moves x to -2147483648 and keeps the width.
    expect_rows({
        {square, "has_point", {Vector2i(0, 0)}, true},
        {square, "has_point", {Vector2i(9, 9)}, true},
        {square, "has_point", {Vector2i(10, 5)}, false},
        {square, "has_point", {Vector2i(5, 10)}, false},
        {square, "has_point", {Vector2i(-1, 5)}, false},
        {Rect2i(2147483647, 0, 1, 5), "has_point", {Vector2i(2147483647, 1)}, false},
        {Rect2i(0, 0, 5, 5), "get_center", {}, Vector2i(2, 2)},
        {Rect2i(0, 0, -5, -5), "get_center", {}, Vector2i(-2, -2)},
        {Rect2i(1, 1, 3, 3), "get_center", {}, Vector2i(2, 2)},
        {Rect2i(0, 0, 65536, 65536), "get_area", {}, i(0)},
        {Rect2i(0, 0, -2, 3), "get_area", {}, i(-6)},
        {square, "intersects", {Rect2i(10, 0, 5, 5)}, false},
        {square, "intersects", {Rect2i(10, 10, 1, 1)}, false},
        {square, "intersects", {Rect2i(9, 9, 5, 5)}, true},
        {square, "intersection", {Rect2i(10, 0, 5, 5)}, Rect2i()},
        {square, "intersection", {Rect2i(5, 5, 10, 10)}, Rect2i(5, 5, 5, 5)},
        {square, "encloses", {square}, true},
        {square, "encloses", {Rect2i(5, 5, 6, 1)}, false},
        {Rect2i(5, 5, 1, 1), "merge", {Rect2i()}, Rect2i(0, 0, 6, 6)},
        {Rect2i(0, 0, 1, 1), "expand", {Vector2i(3, -2)}, Rect2i(0, -2, 3, 3)},
        {Rect2i(0, 0, 1, 1), "grow", {int64_t(-1)}, Rect2i(1, 1, -1, -1)},
        {Rect2i(0, 0, 1, 1), "grow", {int64_t(4294967297)}, Rect2i(-1, -1, 3, 3)},
        {square, "grow_side", {int64_t(SIDE_LEFT), int64_t(2)}, Rect2i(-2, 0, 12, 10)},
        {square, "grow_side", {int64_t(SIDE_BOTTOM), int64_t(2)}, Rect2i(0, 0, 10, 12)},
        {square, "grow_side", {int64_t(4), int64_t(2)}, square},
        {square, "grow_side", {int64_t(-1), int64_t(2)}, square},
        {square, "grow_individual", {int64_t(1), int64_t(2), int64_t(3), int64_t(4)}, Rect2i(-1, -2, 14, 16)},
        {Rect2i(10, 10, -4, -6), "abs", {}, Rect2i(6, 4, 4, 6)},
        {Rect2i(0, 0, -2147483647 - 1, 1), "abs", {}, Rect2i(-2147483647 - 1, 0, -2147483647 - 1, 1)},
    });
}

TEST(VariantCallMath, Vector3Methods) {
    // Axis index ties go to the last axis for min and the first for max. slide with normal (0, 0,
    // 2) gives (1, 2, 3) − (0, 0, 2) × 6 = (1, 2, -9), and cross of (1, 2, 3) and (4, 5, 6) is (12
    // − 15, 12 − 6, 5 − 8). The dot of (1e8, -1e8, 1) with ones is 1 only when x and y are added
    // first, since -1e8 + 1 rounds back to -1e8 as a float. With min above max, clamp raises
    // values below min to min and lowers the rest to max.
    expect_rows({
        {Vector3(1, 1, 1), "min_axis_index", {}, i(2)},
        {Vector3(1, 1, 1), "max_axis_index", {}, i(0)},
        {Vector3(2, 1, 1), "min_axis_index", {}, i(2)},
        {Vector3(1, 3, 3), "max_axis_index", {}, i(1)},
        {Vector3(0, 0, 0), "normalized", {}, Vector3(0, 0, 0)},
        {Vector3(3, 4, 0), "normalized", {}, Vector3(0.6f, 0.8f, 0)},
        {Vector3(1, 2, 3), "direction_to", {Vector3(1, 2, 3)}, Vector3(0, 0, 0)},
        {Vector3(1.0004f, 0, 0), "is_normalized", {}, true},
        {Vector3(1.0005f, 0, 0), "is_normalized", {}, false},
        {Vector3(3, 4, 0), "limit_length", {}, Vector3(0.6f, 0.8f, 0)},
        {Vector3(0.3f, 0.4f, 0), "limit_length", {}, Vector3(0.3f, 0.4f, 0)},
        {Vector3(1, 0, 0), "angle_to", {Vector3(-1, 0, 0)}, 3.1415927410125732},
        {Vector3(1, 0, 0), "signed_angle_to", {Vector3(0, 1, 0), Vector3(0, 0, 1)}, f(float(Math::PI / 2))},
        {Vector3(1, 0, 0), "signed_angle_to", {Vector3(0, 1, 0), Vector3(0, 0, -1)}, f(-float(Math::PI / 2))},
        {Vector3(1, 0, 0), "signed_angle_to", {Vector3(0, 1, 0), Vector3(1, 0, 0)}, f(float(Math::PI / 2))},
        {Vector3(1, 0, 0), "slerp", {Vector3(-1, 0, 0), 0.5}, Vector3(0, 0, 0)},
        {Vector3(0, 0, 0), "slerp", {Vector3(4, 2, 0), 0.5}, Vector3(2, 1, 0)},
        {Vector3(1, 1, 1),
         "cubic_interpolate",
         {Vector3(5, 5, 5), Vector3(2, 2, 2), Vector3(10, 10, 10), 0.5},
         Vector3(2.625f, 2.625f, 2.625f)},
        {Vector3(1, 1, 1),
         "cubic_interpolate",
         {Vector3(5, 5, 5), Vector3(2, 2, 2), Vector3(10, 10, 10), 1.0},
         Vector3(5, 5, 5)},
        {Vector3(0, 0, 0),
         "cubic_interpolate_in_time",
         {Vector3(4, 4, 4), Vector3(-4, -4, -4), Vector3(8, 8, 8), 0.5, 1.0, -1.0, 2.0},
         Vector3(2, 2, 2)},
        {Vector3(9, 9, 9),
         "cubic_interpolate_in_time",
         {Vector3(1, 2, 3), Vector3(2, 4, 6), Vector3(6, 8, 10), 0.7, 0.0, 0.0, 0.0},
         Vector3(4, 6, 8)},
        {Vector3(0, 0, 0),
         "bezier_interpolate",
         {Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(4, 4, 4), 0.5},
         Vector3(1.625f, 1.625f, 1.625f)},
        {Vector3(0, 0, 0),
         "bezier_derivative",
         {Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(4, 4, 4), 0.5},
         Vector3(3.75f, 3.75f, 3.75f)},
        {Vector3(0, 0, 0),
         "bezier_derivative",
         {Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(4, 3, 4), 1.0},
         Vector3(6, 3, 6)},
        {Vector3(-4, -1, 5), "posmod", {2.0}, Vector3(0, 1, 1)},
        {Vector3(5, 0, 0), "posmod", {-3.0}, Vector3(-1, 0, 0)},
        {Vector3(5, 1, 0), "posmod", {0.0}, Vector3(NaN, NaN, NaN)},
        {Vector3(2.5f, -2.5f, 0.5f), "round", {}, Vector3(3, -3, 1)},
        {Vector3(-0.5f, 0.49999997f, 1), "floor", {}, Vector3(-1, 0, 1)},
        {Vector3(-0.5f, 0.2f, 1), "ceil", {}, Vector3(-0.0f, 1, 1)},
        {Vector3(-0.0f, NaN, -3), "sign", {}, Vector3(0, 0, -1)},
        {Vector3(-0.0f, -2, 3), "abs", {}, Vector3(0, 2, 3)},
        {Vector3(NaN, 1, 2), "min", {Vector3(4, NaN, 1)}, Vector3(4, NaN, 1)},
        {Vector3(NaN, 1, 2), "max", {Vector3(4, NaN, 1)}, Vector3(4, NaN, 2)},
        {Vector3(5, 12, -3), "clamp", {Vector3(10, 10, 0), Vector3(0, 0, 0)}, Vector3(10, 0, 0)},
        {Vector3(0, -0.0f, 2), "inverse", {}, Vector3(INF, -INF, 0.5f)},
        {Vector3(1, 2, 3), "project", {Vector3(0, 0, 0)}, Vector3(NaN, NaN, NaN)},
        {Vector3(1, 2, 3), "slide", {Vector3(0, 0, 0)}, Vector3(1, 2, 3)},
        {Vector3(1, 2, 3), "slide", {Vector3(0, 0, 2)}, Vector3(1, 2, -9)},
        {Vector3(1, 2, 3), "reflect", {Vector3(0, 0, 1)}, Vector3(-1, -2, 3)},
        {Vector3(1, 2, 3), "bounce", {Vector3(0, 0, 1)}, Vector3(1, 2, -3)},
        {Vector3(1, 2, 3), "cross", {Vector3(4, 5, 6)}, Vector3(-3, 6, -3)},
        {Vector3(1e8f, -1e8f, 1), "dot", {Vector3(1, 1, 1)}, f(1)},
        {Vector3(1, 2, 3), "outer", {Vector3(4, 5, 6)}, Basis(4, 5, 6, 8, 10, 12, 12, 15, 18)},
        {Vector3(0, 0, 5), "octahedron_encode", {}, Vector2(0.5f, 0.5f)},
        {Vector3(9, 9, 9), "octahedron_decode", {Vector2(0.5f, 0.5f)}, Vector3(0, 0, 1)},
        {Vector3(1, 2, 3), "move_toward", {Vector3(1, 2, 13), 4.0}, Vector3(1, 2, 7)},
        {Vector3(0.26f, 0, 5), "snappedf", {0.1}, Vector3(0.3f, 0, 5)},
        {Vector3(1, 0, 0), "rotated", {Vector3(0, 1, 0), 0.0}, Vector3(1, 0, 0)},
    });
    // The same arc as in the Vector2 case, and z must come out exactly 0.
    const Vector3 arc = agreed_result(Vector3(1, 0, 0), "slerp", {Vector3(0, 2, 0), 0.5});
    EXPECT_NEAR(arc.x, 1.0606601, 1e-6);
    EXPECT_NEAR(arc.y, 1.0606601, 1e-6);
    EXPECT_EQ(arc.z, 0.0f);
    // A quarter turn about z takes (1, 0, 0) to about (0, 1, 0); only y is checked, within 1e-6.
    const Vector3 turned = agreed_result(Vector3(1, 0, 0), "rotated", {Vector3(0, 0, 1), Math::PI / 2});
    EXPECT_NEAR(turned.y, 1.0, 1e-6);
}

TEST(VariantCallMath, Vector3iMethods) {
    // Unlike Vector2i and Vector4i, distance_to and distance_squared_to here give 2147483649 and
    // its exact square, so the difference is formed beyond 32 bits. Three squares of -2147483648
    // sum to 3 × 2^62, which comes back as -2^62, and length of that is NaN.
    expect_rows({
        {Vector3i(1, 1, 1), "min_axis_index", {}, i(2)},
        {Vector3i(1, 1, 1), "max_axis_index", {}, i(0)},
        {Vector3i(2, 5, 5), "max_axis_index", {}, i(1)},
        {Vector3i(0, -4, 9), "sign", {}, Vector3i(0, -1, 1)},
        {Vector3i(-2147483647 - 1, 7, 0), "abs", {}, Vector3i(-2147483647 - 1, 7, 0)},
        {Vector3i(2147483647, 0, 0), "distance_to", {Vector3i(-2, 0, 0)}, 2147483649.0},
        {Vector3i(2147483647, 0, 0), "distance_squared_to", {Vector3i(-2, 0, 0)}, i(2147483649LL * 2147483649LL)},
        {Vector3i(-2147483647 - 1, -2147483647 - 1, -2147483647 - 1), "length_squared", {}, i(-4611686018427387904LL)},
        {Vector3i(-2147483647 - 1, -2147483647 - 1, -2147483647 - 1), "length", {}, std::nan("")},
        {Vector3i(3, -3, 5), "mini", {int64_t(4294967296)}, Vector3i(0, -3, 0)},
        {Vector3i(5, 15, 10), "clampi", {int64_t(10), int64_t(0)}, Vector3i(10, 0, 0)},
        {Vector3i(5, -5, 15), "snappedi", {int64_t(10)}, Vector3i(10, 0, 20)},
        {Vector3i(5, -5, 15), "snappedi", {int64_t(0)}, Vector3i(5, -5, 15)},
    });
}

TEST(VariantCallMath, Vector4Methods) {
    // length_squared of (4096, 1, 1, 0) is 16777216, not 16777218, since each +1 added to 16777216
    // rounds back as a float. A component of 1e-30 squares to 0 as a float, so normalized treats
    // the vector as zero. is_normalized accepts 1.0004 but not 1.0006. is_equal_approx is
    // relative: 100000.9 matches 100000, but 0.00001 does not match 0. posmod takes the sign of a
    // negative modulus, so 1 gives -2 for -3, and gives NaN for 0. snappedf rounds halves up: -0.5
    // to 0, -1.5 to -1.
    expect_rows({
        {Vector4(1, 1, 1, 1), "min_axis_index", {}, i(3)},
        {Vector4(1, 1, 1, 1), "max_axis_index", {}, i(0)},
        {Vector4(2, 1, 1, 3), "min_axis_index", {}, i(2)},
        {Vector4(2, 1, 1, 3), "max_axis_index", {}, i(3)},
        {Vector4(1e8f, 1, -1e8f, 1), "dot", {Vector4(1, 1, 1, 1)}, f(1)},
        {Vector4(-0.0f, NaN, 1, 2), "min", {Vector4(0, 5, NaN, 1)}, Vector4(0, 5, NaN, 1)},
        {Vector4(-0.0f, NaN, 1, 2), "max", {Vector4(0, 5, NaN, 1)}, Vector4(0, 5, NaN, 2)},
        {Vector4(1, 2, 3, 4), "minf", {std::nan("")}, Vector4(NaN, NaN, NaN, NaN)},
        {Vector4(1, 2, 3, 4), "maxf", {2.5}, Vector4(2.5f, 2.5f, 3, 4)},
        {Vector4(0, 0, 0, 0), "normalized", {}, Vector4(0, 0, 0, 0)},
        {Vector4(1e-30f, 0, 0, 0), "normalized", {}, Vector4(0, 0, 0, 0)},
        {Vector4(1, 2, 3, 4), "direction_to", {Vector4(1, 2, 3, 4)}, Vector4(0, 0, 0, 0)},
        {Vector4(1.0004f, 0, 0, 0), "is_normalized", {}, true},
        {Vector4(1.0006f, 0, 0, 0), "is_normalized", {}, false},
        {Vector4(100000, 0, 0, 0), "is_equal_approx", {Vector4(100000.9f, 0, 0, 0)}, true},
        {Vector4(100000, 0, 0, 0), "is_equal_approx", {Vector4(100001.1f, 0, 0, 0)}, false},
        {Vector4(0, 0, 0, 0), "is_equal_approx", {Vector4(0.00001f, 0, 0, 0)}, false},
        {Vector4(0.00001f, 0, 0, 0), "is_zero_approx", {}, false},
        {Vector4(NaN, 0, 0, 0), "is_zero_approx", {}, false},
        {Vector4(-0.0f, NaN, -3, 2), "sign", {}, Vector4(0, 0, -1, 1)},
        {Vector4(0.5f, -0.5f, 2.5f, -2.5f), "round", {}, Vector4(1, -1, 3, -3)},
        {Vector4(0, -0.0f, 2, -4), "inverse", {}, Vector4(INF, -INF, 0.5f, -0.25f)},
        {Vector4(-1, -3, 4, 0), "posmod", {3.0}, Vector4(2, 0, 1, 0)},
        {Vector4(1, 0, 0, 0), "posmod", {-3.0}, Vector4(-2, 0, 0, 0)},
        {Vector4(1, 2, 3, 4), "posmod", {0.0}, Vector4(NaN, NaN, NaN, NaN)},
        {Vector4(0.5f, -0.5f, 1.5f, -1.5f), "snappedf", {1.0}, Vector4(1, 0, 2, -1)},
        {Vector4(0.3f, 5, 0.5f, 3), "snapped", {Vector4(0.25f, 0, 1, 2)}, Vector4(0.25f, 5, 1, 4)},
        {Vector4(3, 7, 0, 5), "clampf", {5.0, 1.0}, Vector4(5, 1, 5, 1)},
        {Vector4(0, 0, 0, 0), "lerp", {Vector4(1, 1, 1, 1), 2.0}, Vector4(2, 2, 2, 2)},
        {Vector4(0, 0, 0, 0), "lerp", {Vector4(1, 1, 1, 1), 0.1}, Vector4(0.1f, 0.1f, 0.1f, 0.1f)},
        {Vector4(0, 0, 0, 0),
         "cubic_interpolate_in_time",
         {Vector4(10, 0, 0, 0), Vector4(2, 0, 0, 0), Vector4(6, 0, 0, 0), 0.4, 0.0, 0.0, 0.0},
         Vector4(4, 0, 0, 0)},
        {Vector4(1, 2, 2, 4), "length", {}, f(5)},
        {Vector4(4096, 1, 1, 0), "length_squared", {}, f(16777216)},
        {Vector4(1, 2, 3, 4), "distance_squared_to", {Vector4(2, 2, 3, 4)}, f(1)},
    });
}

TEST(VariantCallMath, Vector4iMethods) {
    const int32_t MIN32 = -2147483647 - 1;
    // Four squares of -2147483648 sum to 2^64, which comes back as 0, so length is 0 too. The
    // extremes are again at squared distance 1. abs turns -1 into 1 but leaves -2147483648
    // unchanged. snappedi rounds halves up, -15 to -10.
    expect_rows({
        {Vector4i(1, 1, 1, 1), "min_axis_index", {}, i(3)},
        {Vector4i(1, 1, 1, 1), "max_axis_index", {}, i(0)},
        {Vector4i(0, -4, 9, 0), "sign", {}, Vector4i(0, -1, 1, 0)},
        {Vector4i(MIN32, 7, 0, -1), "abs", {}, Vector4i(MIN32, 7, 0, 1)},
        {Vector4i(2147483647, 0, 0, 0), "distance_squared_to", {Vector4i(MIN32, 0, 0, 0)}, i(1)},
        {Vector4i(2147483647, 0, 0, 0), "distance_to", {Vector4i(MIN32, 0, 0, 0)}, 1.0},
        {Vector4i(MIN32, MIN32, MIN32, MIN32), "length_squared", {}, i(0)},
        {Vector4i(MIN32, MIN32, MIN32, MIN32), "length", {}, 0.0},
        {Vector4i(3, -3, 5, 0), "mini", {int64_t(4294967296)}, Vector4i(0, -3, 0, 0)},
        {Vector4i(5, 15, 10, -1), "clampi", {int64_t(10), int64_t(0)}, Vector4i(10, 0, 0, 10)},
        {Vector4i(5, -5, 15, -15), "snappedi", {int64_t(10)}, Vector4i(10, 0, 20, -10)},
        {Vector4i(5, -5, 15, -15), "snappedi", {int64_t(0)}, Vector4i(5, -5, 15, -15)},
    });
}

TEST(VariantCallMath, PlaneMethods) {
    const Plane flat(Vector3(0, 0, 1), 0);
    // A normal of length 2 with d 2 shows the methods do not normalize first. Distance to (0, 0,
    // 5) is 2 × 5 − 2 = 8, and project gives (1, 1, 5) − (0, 0, 2) × 8 = (1, 1, -11). get_center
    // is normal × d = (0, 0, 4), and normalized divides both parts by 2.
    const Plane doubled(Vector3(0, 0, 2), 2);
    const Plane ground(Vector3(0, 1, 0), 0);
    // has_point's default tolerance 0.00001 accepts a point exactly that far but rejects
    // 1.00001e-05, and a negative tolerance rejects even a point on the plane. A NaN point is
    // neither on nor over the plane. The parallel planes z = 0 and z = 5 share no point, so
    // intersect_3 gives NIL. A ray pointing away or running parallel also gives NIL, as does a
    // segment that does not cross.
    expect_rows({
        {flat, "is_point_over", {Vector3(4, 4, 0)}, false},
        {flat, "distance_to", {Vector3(4, 4, 0)}, f(0)},
        {flat, "has_point", {Vector3(4, 4, 0), 0.0}, true},
        {flat, "has_point", {Vector3(0, 0, 0.00001f)}, true},
        {flat, "has_point", {Vector3(0, 0, 1.00001e-05f)}, false},
        {flat, "has_point", {Vector3(0, 0, 2e-05f)}, false},
        {flat, "has_point", {Vector3(0, 0, 0), -1.0}, false},
        {flat, "has_point", {Vector3(NaN, 0, 0)}, false},
        {flat, "is_point_over", {Vector3(NaN, 0, 0)}, false},
        {flat, "distance_to", {Vector3(0, NaN, 0)}, f(NaN)},
        {Plane(Vector3(1, 1, 1), 0), "distance_to", {Vector3(1e8f, -1e8f, 1)}, f(1)},
        {doubled, "distance_to", {Vector3(0, 0, 5)}, f(8)},
        {doubled, "project", {Vector3(1, 1, 5)}, Vector3(1, 1, -11)},
        {doubled, "get_center", {}, Vector3(0, 0, 4)},
        {doubled, "normalized", {}, Plane(Vector3(0, 0, 1), 1)},
        {Plane(), "get_center", {}, Vector3(0, 0, 0)},
        {doubled, "is_finite", {}, true},
        {doubled, "is_equal_approx", {Plane(Vector3(0, 0, 2), 2.000001f)}, true},
        {flat, "intersect_3", {Plane(Vector3(0, 0, 1), 5), ground}, Variant()},
        {flat, "intersect_3", {Plane(Vector3(1, 0, 0), 3), ground}, Vector3(3, 0, 0)},
        {ground, "intersects_ray", {Vector3(0, 5, 0), Vector3(0, -1, 0)}, Vector3(0, 0, 0)},
        {ground, "intersects_ray", {Vector3(0, 5, 0), Vector3(0, 1, 0)}, Variant()},
        {ground, "intersects_ray", {Vector3(0, 5, 0), Vector3(1, 0, 0)}, Variant()},
        {ground, "intersects_segment", {Vector3(0, 5, 0), Vector3(0, -5, 0)}, Vector3(0, 0, 0)},
        {ground, "intersects_segment", {Vector3(0, 5, 0), Vector3(0, 1, 0)}, Variant()},
        {ground, "intersects_segment", {Vector3(0, 5, 0), Vector3(3, 5, 0)}, Variant()},
    });
}

TEST(VariantCallMath, QuaternionMethods) {
    // A rotation built from known angles, so get_euler can be checked against them afterwards.
    const Quaternion turn = Quaternion::from_euler(Vector3(0.3f, -0.2f, 0.1f));
    // Order 2 is the default listed in the defaults test. This result serves as the expectation
    // for the default call and for 4294967298, which reaches get_euler as 2.
    const Variant euler_yxz = agreed_result(turn, "get_euler", {int64_t(2)});
    // length_squared sums 1 + 4 + 9 + 16 = 30, and (4096, 1, 1, 0) gives 16777216 as in the
    // Vector4 case. inverse of (1, 2, 3, 4) negates x, y and z. from_euler is static, so the base
    // (7, 7, 7, 7) is unused.
    expect_rows({
        {Quaternion(1, 2, 3, 4), "length_squared", {}, f(30)},
        {Quaternion(), "length_squared", {}, f(1)},
        {Quaternion(4096, 1, 1, 0), "length_squared", {}, f(16777216)},
        {Quaternion(1, 1, 1, 1), "dot", {Quaternion(1e8f, -1e8f, 1, 0)}, f(1)},
        {Quaternion(1, 2, 3, 4), "inverse", {}, Quaternion(-1, -2, -3, 4)},
        {Quaternion(), "length", {}, f(1)},
        {Quaternion(), "is_normalized", {}, true},
        {Quaternion(), "get_angle", {}, f(0)},
        {Quaternion(), "exp", {}, Quaternion()},
        {Quaternion(), "is_finite", {}, true},
        {Quaternion(), "angle_to", {Quaternion()}, f(0)},
        {Quaternion(), "slerp", {Quaternion(), 0.5}, Quaternion()},
        {Quaternion(7, 7, 7, 7), "from_euler", {Vector3(0, 0, 0)}, Quaternion()},
        {turn, "get_euler", {}, euler_yxz},
        {turn, "get_euler", {int64_t(4294967298)}, euler_yxz},
    });
    // The angles come back within 1e-5 of those turn was built from.
    const Vector3 angles = euler_yxz;
    EXPECT_NEAR(angles.x, 0.3, 1e-5);
    EXPECT_NEAR(angles.y, -0.2, 1e-5);
    EXPECT_NEAR(angles.z, 0.1, 1e-5);

    // An unknown order is reported by the rotation and gives zero angles.
    for (int64_t order : {int64_t(7), int64_t(-1)}) {
        // A fresh capture per order; all three forms still agree on a zero Vector3, and the first
        // report names the bad parameter.
        ErrorCapture capture;
        expect_rows({{turn, "get_euler", {order}, Vector3()}});
        ASSERT_FALSE(capture.reports.empty());
        EXPECT_EQ(capture.reports[0].message, "Invalid parameter for get_euler(order)");
    }
}

TEST(VariantCallMath, ColorMethods) {
    // Opaque red packs as ARGB bytes FF FF 00 00, 0xFFFF0000 = 4294901760. Both RGBA and ABGR are
    // FF 00 00 FF = 4278190335. The 64-bit forms use FFFF or 0000 per channel.
    const Color red(1, 0, 0, 1);
    // clamp defaults to the range 0 to 1, alpha included. lightened and darkened at weight 1 reach
    // white or black but keep alpha. Below the threshold the sRGB conversions are linear, scaling
    // a negative by 0.07739938 or 12.92. from_rgba8 divides by 255 without clamping, so 510 gives
    // 2, and alpha defaults to 255. Codes of 3, 4, 6 or 8 hex digits are accepted with or without
    // #, but 5 digits are not. An empty code gives opaque black.
    expect_rows({
        {red, "to_html", {}, String("ff0000ff")},
        {red, "to_html", {false}, String("ff0000")},
        {red, "to_argb32", {}, i(4294901760LL)},
        {red, "to_rgba32", {}, i(4278190335LL)},
        {red, "to_abgr32", {}, i(4278190335LL)},
        {red, "to_argb64", {}, i(int64_t(0xFFFFFFFF00000000ULL))},
        {red, "to_rgba64", {}, i(int64_t(0xFFFF00000000FFFFULL))},
        {Color(0, 0, 0, 1), "to_abgr64", {}, i(int64_t(0xFFFF000000000000ULL))},
        {Color(-0.5f, 0.5f, 1.5f, 2), "clamp", {}, Color(0, 0.5f, 1, 1)},
        {Color(-0.5f, 0.5f, 1.5f, 2), "clamp", {Color(0.6f, 0, 0, 0)}, Color(0.6f, 0.5f, 1, 1)},
        {Color(0.25f, 0.5f, 1, 0.3f), "inverted", {}, Color(0.75f, 0.5f, 0, 0.3f)},
        {Color(0.02f, 0.5f, 0, 0), "lerp", {Color(0.1f, 0.5f, 1, 1), 1.0}, Color(0.099999994f, 0.5f, 1, 1)},
        {Color(0.02f, 0.5f, 0, 0), "lerp", {Color(0.1f, 0.5f, 1, 1), 0.0}, Color(0.02f, 0.5f, 0, 0)},
        {Color(0.2f, 0.5f, 0, 0.4f), "lightened", {1.0}, Color(1, 1, 1, 0.4f)},
        {Color(0.2f, 0.5f, 0, 0.4f), "darkened", {1.0}, Color(0, 0, 0, 0.4f)},
        {Color(0.2f, 0.5f, 0, 0.4f), "lightened", {0.0}, Color(0.2f, 0.5f, 0, 0.4f)},
        {Color(0.2f, 0.5f, 0, 0.4f), "darkened", {0.0}, Color(0.2f, 0.5f, 0, 0.4f)},
        {Color(0.2f, 0.5f, 0, 0), "blend", {Color(1, 1, 1, 0)}, Color(0, 0, 0, 0)},
        {Color(0.2f, 0.5f, 0, 0.5f), "blend", {Color(0.1f, 0.7f, 0.3f, 1)}, Color(0.1f, 0.7f, 0.3f, 1)},
        {Color(1, 1, 1, 1), "get_luminance", {}, 1.0},
        {Color(0, 0, 0, 1), "get_luminance", {}, 0.0},
        {Color(0, 1, 0, 0.5f), "srgb_to_linear", {}, Color(0, 1, 0, 0.5f)},
        {Color(0, 1, 0, 0.5f), "linear_to_srgb", {}, Color(0, 1, 0, 0.5f)},
        {Color(-0.5f, 0, 0, 1), "srgb_to_linear", {}, Color(-0.5f * 0.07739938f, 0, 0, 1)},
        {Color(-0.5f, 0, 0, 1), "linear_to_srgb", {}, Color(-0.5f * 12.92f, 0, 0, 1)},
        {Color(1, 1, 1, 1), "is_equal_approx", {Color(1.000009f, 1, 1, 1)}, true},
        {Color(1, 1, 1, 1), "is_equal_approx", {Color(1.00002f, 1, 1, 1)}, false},
        {Color(), "hex", {int64_t(0xFF0000FF)}, red},
        {Color(), "hex64", {int64_t(0xFFFF00000000FFFFULL)}, red},
        {Color(), "html", {String("f00")}, red},
        {Color(), "html", {String("#f00")}, red},
        {Color(), "html", {String("ff0000")}, red},
        {Color(), "html", {String("#ff0000ff")}, red},
        {Color(), "html", {String("")}, Color(0, 0, 0, 1)},
        {Color(), "html_is_valid", {String("#abcd")}, true},
        {Color(), "html_is_valid", {String("ABCDEF")}, true},
        {Color(), "html_is_valid", {String("#abcde")}, false},
        {Color(), "html_is_valid", {String("xyz")}, false},
        {Color(), "html_is_valid", {String("")}, false},
        {Color(),
         "from_string",
         {String("not a colour"), Color(0.1f, 0.2f, 0.3f, 0.4f)},
         Color(0.1f, 0.2f, 0.3f, 0.4f)},
        {Color(), "from_string", {String("#00f"), red}, Color(0, 0, 1, 1)},
        {Color(), "from_hsv", {0.0, 1.0, 1.0}, red},
        {Color(), "from_hsv", {0.5, 0.0, 0.25}, Color(0.25f, 0.25f, 0.25f, 1)},
        {Color(), "from_ok_hsl", {0.0, 0.0, 1.0}, Color(1, 1, 1, 1)},
        {Color(), "from_rgba8", {int64_t(255), int64_t(0), int64_t(0)}, red},
        {Color(), "from_rgba8", {int64_t(510), int64_t(0), int64_t(0), int64_t(0)}, Color(2, 0, 0, 0)},
        {Color(), "from_rgbe9995", {int64_t((24u << 27) | 1u)}, Color(1, 0, 0, 1)},
        {Color(), "from_rgbe9995", {int64_t((31u << 27) | (3u << 18))}, Color(0, 0, 3 * 128.0f, 1)},
        {Color(), "from_rgbe9995", {int64_t(256)}, Color(1.0f / 65536, 0, 0, 1)},
        // A NaN hue lands in the last sector rather than in an undefined conversion.
        {Color(), "from_hsv", {std::nan(""), 1.0, 1.0}, Color(1, 0, NaN, 1)},
    });

    // The power branch starts at the threshold itself.
    const Color at_threshold = agreed_result(Color(0.04045f, 0, 0, 1), "srgb_to_linear", {});
    // Both branches nearly meet at the threshold, near 0.04045 / 12.92 ≈ 0.0031308, so only the
    // exact bits tell the power branch from the linear one.
    EXPECT_NE(at_threshold.r, 0.04045f * 0.07739938f);
    EXPECT_NEAR(at_threshold.r, 0.04045 / 12.92, 1e-6);

    // Refusals: a code of a wrong length or with a bad digit is reported.
    for (const char *code : {"#12345", "#ggg"}) {
        // A fresh capture per code; all three forms must still return opaque black.
        ErrorCapture capture;
        expect_rows({{Color(), "html", {String(code)}, Color(0, 0, 0, 1)}});
        EXPECT_FALSE(capture.reports.empty()) << code;
    }
    // from_string given the same bad code falls back to its second argument and raises no report.
    ErrorCapture quiet;
    expect_rows({{Color(), "from_string", {String("#12345"), red}, red}});
    EXPECT_TRUE(quiet.reports.empty());
}

// --- Reached from outside ---------------------------------------------------------------

TEST(VariantCallMath, ExpressionCallsValueMethods) {
    // Expression parses a call on a value built inside the expression and reaches the same builtin
    // methods.
    Ref<Expression> expression;
    expression.instantiate();
    ASSERT_EQ(expression->parse("Vector2(3, 4).length()"), OK);
    // No inputs and no base instance, with the last flag false; success is read from
    // has_execute_failed.
    const Variant length = expression->execute(Array(), nullptr, false);
    EXPECT_FALSE(expression->has_execute_failed());
    // The result must be a FLOAT bit-equal to 5.0.
    EXPECT_TRUE(same_bits(length, 5.0));

    ASSERT_EQ(expression->parse("Color(1, 0, 0).to_html(false)"), OK);
    // The false argument reaches to_html through the expression, so alpha is dropped.
    EXPECT_EQ(text(expression->execute(Array(), nullptr, false)), "ff0000");
}
