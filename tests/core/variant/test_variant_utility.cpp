/*
 * Tests the registry of Variant utility functions and the functions themselves, through every way
 * they can be called. Most rows go through expect_rows, which uses call_three_forms to run a name
 * and its arguments through the checked, validated and pointer forms and compares each result with
 * same_value. expect_refusals does the same for calls the checked form must refuse, and also
 * checks the CallError fields. call_checked calls by name with a known result value, so a test can
 * tell whether the function wrote anything. The print tests use a fixture that installs a print
 * handler and an OS_Host.
 */
#include "core/io/marshalls.h"
#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/variant.h"
#include "core/variant/variant_utility.h"
#include "platform/macos/os_host.h"

#include "utility_call_forms.h"
#include "variant_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using utility_test::call_three_forms;
using utility_test::same_value;
using variant_test::text;

namespace {

// Rows that expect NaN still pass, so same_value treats two NaNs as matching.
const double utility_nan = std::numeric_limits<double>::quiet_NaN();
const double utility_inf = std::numeric_limits<double>::infinity();

// name is looked up in the registry, args are passed in order, and expected is compared against
// all three forms.
struct UtilityRow {
    const char *name;
    std::vector<Variant> args;
    Variant expected;
};

// Every row through the checked, validated and pointer forms: the same
// answer each time, and the checked form reports no error.
void expect_rows(const std::vector<UtilityRow> &p_rows) {
    for (const UtilityRow &row : p_rows) {
        SCOPED_TRACE(std::string(row.name) + " row expecting " + text(row.expected));
        const utility_test::ThreeForms forms = call_three_forms(row.name, row.args);
        // Only the checked form reports errors, so only that form is checked for CALL_OK.
        EXPECT_EQ(forms.checked_error.error, Callable::CallError::CALL_OK);
        EXPECT_TRUE(same_value(forms.checked, row.expected)) << text(forms.checked);
        EXPECT_TRUE(same_value(forms.validated, row.expected)) << text(forms.validated);
        EXPECT_TRUE(same_value(forms.pointer, row.expected)) << text(forms.pointer);
    }
}

// Builds a fresh list on each call, so tests can see registrations take effect.
int utility_count() {
    List<StringName> names;
    Variant::get_utility_function_list(&names);
    return names.size();
}

Variant call_checked(const char *p_name, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
    std::vector<const Variant *> pointers;
    for (const Variant &arg : p_args) {
        pointers.push_back(&arg);
    }
    // A String value that survives only if the call never writes its result.
    Variant result = "untouched";
    // With no arguments it passes nullptr rather than data() of an empty vector.
    Variant::call_utility_function(StringName(p_name), &result, pointers.empty() ? nullptr : pointers.data(),
                                   int(p_args.size()), r_error);
    return result;
}

// A call the checked form refuses. argument is the index it blames, expected is the type (or 0) it
// reports, and result is what comes back instead.
struct Refusal {
    const char *name;
    std::vector<Variant> args;
    int argument;
    int expected;
    Variant result;
};

void expect_refusals(const std::vector<Refusal> &p_rows) {
    for (const Refusal &row : p_rows) {
        SCOPED_TRACE(row.name);
        Callable::CallError error;
        const Variant result = call_checked(row.name, row.args, error);
        // Refusals use CALL_ERROR_INVALID_ARGUMENT, which shares its value with BAD_ARGUMENT.
        EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
        EXPECT_EQ(error.argument, row.argument);
        EXPECT_EQ(error.expected, row.expected);
        EXPECT_TRUE(same_value(result, row.result)) << text(result);
        // The other forms drop the record but answer the same.
        const utility_test::ThreeForms forms = call_three_forms(row.name, row.args);
        EXPECT_TRUE(same_value(forms.validated, row.result));
        EXPECT_TRUE(same_value(forms.pointer, row.result));
    }
}

} // namespace

// --- The registry -----------------------------------------------------------------------

TEST(VariantUtilityRegistry, NamesInRegistrationOrderWithCategories) {
    // The names in registration order, grouped by category; the loops below build the expected
    // pairs in the same order.
    const char *const math[] = {"sin",
                                "cos",
                                "tan",
                                "sinh",
                                "cosh",
                                "tanh",
                                "asin",
                                "acos",
                                "atan",
                                "atan2",
                                "asinh",
                                "acosh",
                                "atanh",
                                "sqrt",
                                "fmod",
                                "fposmod",
                                "posmod",
                                "floor",
                                "floorf",
                                "floori",
                                "ceil",
                                "ceilf",
                                "ceili",
                                "round",
                                "roundf",
                                "roundi",
                                "abs",
                                "absf",
                                "absi",
                                "sign",
                                "signf",
                                "signi",
                                "snapped",
                                "snappedf",
                                "snappedi",
                                "pow",
                                "log",
                                "exp",
                                "is_nan",
                                "is_inf",
                                "is_equal_approx",
                                "is_zero_approx",
                                "is_finite",
                                "ease",
                                "step_decimals",
                                "lerp",
                                "lerpf",
                                "cubic_interpolate",
                                "cubic_interpolate_angle",
                                "cubic_interpolate_in_time",
                                "cubic_interpolate_angle_in_time",
                                "bezier_interpolate",
                                "bezier_derivative",
                                "angle_difference",
                                "lerp_angle",
                                "inverse_lerp",
                                "remap",
                                "smoothstep",
                                "move_toward",
                                "rotate_toward",
                                "deg_to_rad",
                                "rad_to_deg",
                                "linear_to_db",
                                "db_to_linear",
                                "wrap",
                                "wrapi",
                                "wrapf",
                                "max",
                                "maxi",
                                "maxf",
                                "min",
                                "mini",
                                "minf",
                                "clamp",
                                "clampi",
                                "clampf",
                                "nearest_po2",
                                "pingpong"};
    const char *const random[] = {"randomize",   "randi",  "randf", "randi_range",
                                  "randf_range", "randfn", "seed",  "rand_from_seed"};
    const char *const general[] = {"weakref",
                                   "typeof",
                                   "type_convert",
                                   "str",
                                   "error_string",
                                   "type_string",
                                   "print",
                                   "print_rich",
                                   "printerr",
                                   "printt",
                                   "prints",
                                   "printraw",
                                   "print_verbose",
                                   "push_error",
                                   "push_warning",
                                   "var_to_str",
                                   "str_to_var",
                                   "var_to_bytes",
                                   "bytes_to_var",
                                   "var_to_bytes_with_objects",
                                   "bytes_to_var_with_objects",
                                   "hash",
                                   "instance_from_id",
                                   "is_instance_id_valid",
                                   "is_instance_valid",
                                   "rid_allocate_id",
                                   "rid_from_int64",
                                   "is_same"};
    // 78 + 8 + 28 = 114 entries, which the size assertion below compares with the registry.
    static_assert(std::size(math) == 78 && std::size(random) == 8 && std::size(general) == 28);

    std::vector<std::pair<std::string, Variant::UtilityFunctionType>> expected;
    for (const char *name : math) {
        expected.emplace_back(name, Variant::UTILITY_FUNC_TYPE_MATH);
    }
    for (const char *name : random) {
        expected.emplace_back(name, Variant::UTILITY_FUNC_TYPE_RANDOM);
    }
    for (const char *name : general) {
        expected.emplace_back(name, Variant::UTILITY_FUNC_TYPE_GENERAL);
    }

    List<StringName> names;
    Variant::get_utility_function_list(&names);
    ASSERT_EQ(names.size(), int(expected.size()));
    int i = 0;
    for (const StringName &name : names) {
        // Compared by position, so any change of registration order fails here.
        EXPECT_EQ(text(String(name)), expected[i].first) << "entry " << i + 1;
        EXPECT_EQ(Variant::get_utility_function_type(name), expected[i].second) << expected[i].first;
        i++;
    }
    // The registered name is typeof; _typeof is not accepted.
    EXPECT_FALSE(Variant::has_utility_function("_typeof"));
    EXPECT_TRUE(Variant::has_utility_function("typeof"));
}

TEST(VariantUtilityRegistry, LookupsAnswerNeutrallyForUnknownNames) {
    // Vararg max reports 2, the same minimum the call check names when max gets too few arguments.
    EXPECT_EQ(Variant::get_utility_function_argument_count("max"), 2);
    EXPECT_EQ(Variant::get_utility_function_argument_count("print"), 1);
    EXPECT_EQ(Variant::get_utility_function_argument_count("randomize"), 0);
    // sin has one argument, so indexes 1 and -1 are out of range and answer NIL.
    EXPECT_EQ(Variant::get_utility_function_argument_type("sin", 1), Variant::NIL);
    EXPECT_EQ(Variant::get_utility_function_argument_type("sin", -1), Variant::NIL);
    EXPECT_EQ(Variant::get_utility_function_argument_type("atan2", 1), Variant::FLOAT);
    EXPECT_EQ(Variant::get_utility_function_argument_type("posmod", 0), Variant::INT);
    EXPECT_EQ(Variant::get_utility_function_argument_type("str_to_var", 0), Variant::STRING);

    const StringName unknown("no_such_function");
    EXPECT_FALSE(Variant::has_utility_function(unknown));
    // An unknown name gets defaults instead of a failure: count 0, null function pointers, and an
    // empty MethodInfo name.
    EXPECT_EQ(Variant::get_utility_function_argument_count(unknown), 0);
    EXPECT_EQ(Variant::get_utility_function_type(unknown), Variant::UTILITY_FUNC_TYPE_MATH);
    EXPECT_EQ(Variant::get_validated_utility_function(unknown), nullptr);
    EXPECT_EQ(Variant::get_ptr_utility_function(unknown), nullptr);
    EXPECT_EQ(Variant::get_utility_function_info(unknown).name, "");
}

TEST(VariantUtilityRegistry, MethodInfoDescribesTheSignature) {
    const MethodInfo sin_info = Variant::get_utility_function_info("sin");
    EXPECT_EQ(sin_info.name, "sin");
    EXPECT_EQ(sin_info.return_value.type, Variant::FLOAT);
    EXPECT_EQ(sin_info.return_value.usage, 6u);
    EXPECT_EQ(sin_info.flags, 1u);
    ASSERT_EQ(sin_info.arguments.size(), 1);
    EXPECT_EQ(sin_info.arguments[0].name, "angle_rad");
    EXPECT_EQ(sin_info.arguments[0].type, Variant::FLOAT);
    EXPECT_EQ(sin_info.arguments[0].usage, 6u);

    // max returns an untyped value, with the same return usage that lerp shows, and its flags
    // match print's rather than sin's.
    const MethodInfo max_info = Variant::get_utility_function_info("max");
    EXPECT_EQ(max_info.return_value.type, Variant::NIL);
    EXPECT_EQ(max_info.return_value.usage, 131078u);
    EXPECT_EQ(max_info.flags, 17u);
    // Vararg functions list no named arguments.
    EXPECT_EQ(max_info.arguments.size(), 0);

    const MethodInfo print_info = Variant::get_utility_function_info("print");
    EXPECT_EQ(print_info.return_value.type, Variant::NIL);
    EXPECT_EQ(print_info.return_value.usage, 6u);
    EXPECT_EQ(print_info.flags, 17u);
    EXPECT_EQ(print_info.arguments.size(), 0);

    const MethodInfo lerp_info = Variant::get_utility_function_info("lerp");
    EXPECT_EQ(lerp_info.return_value.usage, 131078u);
    EXPECT_EQ(lerp_info.flags, 1u);
    ASSERT_EQ(lerp_info.arguments.size(), 3);
    const char *const names[] = {"from", "to", "weight"};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(lerp_info.arguments[i].name, names[i]);
        // lerp accepts several Variant types, so each of its arguments is typed NIL.
        EXPECT_EQ(lerp_info.arguments[i].type, Variant::NIL);
    }
}

TEST(VariantUtilityRegistry, SignatureHashesAreStable) {
    EXPECT_EQ(Variant::get_utility_function_hash("sin"), 2140049587u);
    EXPECT_EQ(Variant::get_utility_function_hash("atan2"), 92296394u);
    EXPECT_EQ(Variant::get_utility_function_hash("print"), 2648703342u);
    // Equal signatures hash alike whatever the name, argument names or category.
    EXPECT_EQ(Variant::get_utility_function_hash("cos"), Variant::get_utility_function_hash("sin"));
    EXPECT_EQ(Variant::get_utility_function_hash("sqrt"), Variant::get_utility_function_hash("sin"));

    ErrorCapture capture;
    EXPECT_EQ(Variant::get_utility_function_hash("no_such_function"), 0u);
    // The unknown name answers 0 and reports one error with this exact text.
    EXPECT_EQ(capture.single_error(), "Parameter \"bfi\" is null.");
}

TEST(VariantUtilityRegistry, RegistrationRefusesDuplicatesAndWrongNameCounts) {
    const int count = utility_count();
    const uint32_t sin_hash = Variant::get_utility_function_hash("sin");
    {
        ErrorCapture capture;
        // A duplicate with a wrong name count reports only the duplicate.
        _register_utility_function_for_test("sin", false, 2, {"a"});
        EXPECT_EQ(capture.single_error(), "Condition \"utility_function_table.has(sname)\" is true.");
    }
    // The rejection leaves the count and sin's hash unchanged.
    EXPECT_EQ(utility_count(), count);
    EXPECT_EQ(Variant::get_utility_function_hash("sin"), sin_hash);
    {
        ErrorCapture capture;
        // A fixed-count function with one argument but two names is rejected and not added.
        _register_utility_function_for_test("test_fixed", false, 1, {"a", "b"});
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].message, "Wrong number of arguments binding utility function: 'test_fixed'.");
    }
    EXPECT_FALSE(Variant::has_utility_function("test_fixed"));
    EXPECT_EQ(utility_count(), count);

    // A vararg function with no names is accepted.
    _register_utility_function_for_test("test_vararg", true, 1, {});
    EXPECT_TRUE(Variant::has_utility_function("test_vararg"));
    EXPECT_EQ(utility_count(), count + 1);
    // Unregistered again so later tests see the original count.
    _unregister_utility_function_for_test("test_vararg");
}

TEST(VariantUtilityRegistry, CallByNameChecksNameAndCount) {
    Callable::CallError error;
    // argument starts at 7 to show which fields each failure rewrites.
    error.argument = 7;
    EXPECT_EQ(text(call_checked("no_such_function", {1.0}, error)), "untouched");
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_METHOD);
    // An unknown name clears argument and expected to 0.
    EXPECT_EQ(error.argument, 0);
    EXPECT_EQ(error.expected, 0);

    error = Callable::CallError();
    error.argument = 7;
    EXPECT_EQ(text(call_checked("sin", {1.0, 2.0}, error)), "untouched");
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
    EXPECT_EQ(error.expected, 1);
    // A count failure sets expected to the required count but leaves argument at 7.
    EXPECT_EQ(error.argument, 7);

    EXPECT_EQ(text(call_checked("sin", {}, error)), "untouched");
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 1);

    // A vararg function passes the count check and answers for itself.
    EXPECT_EQ(call_checked("max", {}, error).get_type(), Variant::NIL);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 2);

    // An old error is reset; arguments are converted, never refused.
    error.error = Callable::CallError::CALL_ERROR_INVALID_ARGUMENT;
    EXPECT_TRUE(same_value(call_checked("sqrt", {"4"}, error), 2.0));
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

TEST(VariantUtilityRegistry, PointerFormsWriteNativeWidths) {
    const double nan_value = utility_nan;
    const void *args[] = {&nan_value};
    uint8_t bytes[8];
    // The 0xAA fill makes any byte written past the result visible.
    std::memset(bytes, 0xAA, sizeof(bytes));
    Variant::get_ptr_utility_function("is_nan")(bytes, args, 1);
    // The bool result takes one byte; the other seven keep the fill.
    EXPECT_EQ(bytes[0], 1);
    for (int i = 1; i < 8; i++) {
        EXPECT_EQ(bytes[i], 0xAA) << "byte " << i;
    }

    const double step = 0.25;
    const void *step_args[] = {&step};
    int64_t decimals = -1;
    // step_decimals writes a full int64 over the -1.
    Variant::get_ptr_utility_function("step_decimals")(&decimals, step_args, 1);
    EXPECT_EQ(decimals, 1);

    const int64_t x = -7, y = 3;
    const void *mod_args[] = {&x, &y};
    int64_t remainder = 0;
    // posmod's pointer form reads int64 arguments: -7 mod 3 gives 2.
    Variant::get_ptr_utility_function("posmod")(&remainder, mod_args, 2);
    EXPECT_EQ(remainder, 2);
}

// --- Scalar math --------------------------------------------------------------------------

TEST(VariantUtilityMath, ScalarFunctionsInEveryForm) {
    // Inputs outside the domain are clamped rather than giving NaN: asin(2) is pi/2, acos(-2) is
    // pi, acosh(0.5) is 0 and atanh(3) is infinity. fposmod and posmod take the divisor's sign, so
    // -1 mod 3 is 2, 1 mod -3 is -2 and posmod(-7,-3) is -1. fposmod(-1e-20, 1) gives 1.0 because
    // -1e-20 + 1 rounds to 1. The is_equal_approx tolerance grows with the first argument, so
    // swapping 1.0 and 1.00001 changes the answer. ease clamps x to 0..1.
    expect_rows({
        {"asin", {2.0}, 1.5707963267948966},
        {"asin", {-2.0}, -1.5707963267948966},
        {"asin", {utility_nan}, utility_nan},
        {"acos", {2.0}, 0.0},
        {"acos", {-2.0}, 3.141592653589793},
        {"acosh", {0.5}, 0.0},
        {"atanh", {1.0}, utility_inf},
        {"atanh", {-1.0}, -utility_inf},
        {"atanh", {3.0}, utility_inf},
        {"sqrt", {-1.0}, utility_nan},
        {"atan2", {1.0, 0.0}, 1.5707963267948966},
        {"fposmod", {-1.0, 3.0}, 2.0},
        {"fposmod", {1.0, -3.0}, -2.0},
        {"fposmod", {-5.5, 2.0}, 0.5},
        {"fposmod", {-3.0, 3.0}, 0.0},
        {"fmod", {-3.0, 3.0}, -0.0},
        {"fposmod", {-1e-20, 1.0}, 1.0},
        {"fposmod", {5.0, 0.0}, utility_nan},
        {"posmod", {int64_t(-7), int64_t(3)}, int64_t(2)},
        {"posmod", {int64_t(7), int64_t(-3)}, int64_t(-2)},
        {"posmod", {int64_t(-7), int64_t(-3)}, int64_t(-1)},
        {"posmod", {std::numeric_limits<int64_t>::min(), int64_t(-1)}, int64_t(0)},
        {"is_equal_approx", {1.0, 1.00001}, false},
        {"is_equal_approx", {1.00001, 1.0}, true},
        {"is_equal_approx", {0.0, 0.00001}, false},
        {"is_equal_approx", {0.0, 0.0000099}, true},
        {"is_equal_approx", {utility_inf, utility_inf}, true},
        {"is_equal_approx", {utility_inf, -utility_inf}, false},
        {"is_equal_approx", {utility_nan, utility_nan}, false},
        {"is_zero_approx", {0.00001}, false},
        {"is_zero_approx", {-0.0000099}, true},
        {"is_nan", {utility_nan}, true},
        {"is_inf", {-utility_inf}, true},
        {"is_finite", {utility_nan}, false},
        {"is_finite", {1.0}, true},
        {"ease", {0.5, 2.0}, 0.25},
        {"ease", {0.5, 0.5}, 0.75},
        {"ease", {0.25, -2.0}, 0.125},
        {"ease", {0.75, -2.0}, 0.875},
        {"ease", {-3.0, 2.0}, 0.0},
        {"ease", {5.0, 2.0}, 1.0},
        {"ease", {1.0, 0.0}, 0.0},
        {"ease", {0.1, 1.0}, 0.10000000149011612},
        {"step_decimals", {0.25}, int64_t(1)},
        {"step_decimals", {123.456}, int64_t(1)},
        {"step_decimals", {0.01}, int64_t(2)},
        {"step_decimals", {1.00001}, int64_t(5)},
        {"step_decimals", {1e-9}, int64_t(9)},
        {"step_decimals", {1e-10}, int64_t(0)},
        {"step_decimals", {0.99995}, int64_t(0)},
        {"step_decimals", {utility_nan}, int64_t(0)},
        {"deg_to_rad", {180.0}, 3.141592653589793},
        {"rad_to_deg", {3.141592653589793}, 180.0},
        {"linear_to_db", {1.0}, 0.0},
        {"linear_to_db", {0.0}, -utility_inf},
        {"db_to_linear", {-utility_inf}, 0.0},
    });
}

// Each argument is converted to the declared type: "16" to 16, nil to 0 so cos gives 1, true to 1,
// and posmod's 7.9 and 3.2 truncate to 7 and 3, which gives 1.
TEST(VariantUtilityMath, ArgumentsAreConvertedNotRefused) {
    Callable::CallError error;
    EXPECT_TRUE(same_value(call_checked("sqrt", {"16"}, error), 4.0));
    EXPECT_TRUE(same_value(call_checked("cos", {Variant()}, error), 1.0));
    EXPECT_TRUE(same_value(call_checked("sin", {true}, error), std::sin(1.0)));
    EXPECT_TRUE(same_value(call_checked("posmod", {7.9, 3.2}, error), int64_t(1)));
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
}

TEST(VariantUtilityMath, PosmodByZeroReportsAndGivesZero) {
    ErrorCapture capture;
    Callable::CallError error;
    // posmod by zero does not fail the call; it reports once and returns 0.
    EXPECT_TRUE(same_value(call_checked("posmod", {int64_t(5), int64_t(0)}, error), int64_t(0)));
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_y == 0\" is true. Returning: 0");
    EXPECT_EQ(capture.reports[0].message, "Division by zero in posmod is undefined. Returning 0 as fallback.");
}

// --- Rounding, sign and snapping --------------------------------------------------------

TEST(VariantUtilityRounding, GeneralAndTypedForms) {
    // The integer forms return lowest for NaN, infinity and values beyond int64, and absi of
    // lowest gives lowest.
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    // The general forms keep the input type, so floor of an int stays an int. round goes half away
    // from zero and takes 0.49999999999999994 to 0. snapped follows the step's type: 2.7 with int
    // step 0 truncates to 2, with step 1 gives 3, and halves round upward, so -2.5 with step 1
    // gives -2. 9007199254740993 passes through a double and returns as 2^53. A Vector2i x of
    // 2147483647 snapped by 2 wraps to -2147483648, while step 0 leaves y as it is.
    expect_rows({
        {"floor", {int64_t(5)}, int64_t(5)},
        {"floor", {Vector2i(3, -4)}, Vector2i(3, -4)},
        {"round", {Vector2i(3, -4)}, Vector2i(3, -4)},
        {"floor", {-0.5}, -1.0},
        {"ceil", {-0.5}, -0.0},
        {"round", {2.5}, 3.0},
        {"round", {-2.5}, -3.0},
        {"round", {0.49999999999999994}, 0.0},
        {"floor", {Vector3(1.5, -1.5, 0)}, Vector3(1, -2, 0)},
        {"roundi", {-2.5}, int64_t(-3)},
        {"floori", {2.9}, int64_t(2)},
        {"ceili", {-2.9}, int64_t(-2)},
        {"floori", {utility_nan}, lowest},
        {"ceili", {utility_inf}, lowest},
        {"roundi", {1e19}, lowest},
        {"absi", {lowest}, lowest},
        {"abs", {Vector2i(-2147483648, -5)}, Vector2i(-2147483648, 5)},
        {"abs", {-0.0}, 0.0},
        {"absf", {utility_nan}, utility_nan},
        {"sign", {utility_nan}, 0.0},
        {"signf", {-0.0}, 0.0},
        {"sign", {Vector3(-2, 0, 3)}, Vector3(-1, 0, 1)},
        {"signi", {int64_t(-7)}, int64_t(-1)},
        {"snapped", {int64_t(7), int64_t(0)}, int64_t(7)},
        {"snapped", {2.7, int64_t(0)}, int64_t(2)},
        {"snapped", {2.7, int64_t(1)}, int64_t(3)},
        {"snapped", {int64_t(7), 2.5}, 7.5},
        {"snapped", {-2.5, 1.0}, -2.0},
        {"snapped", {2.5, -1.0}, 2.0},
        {"snapped", {0.3, 0.1}, 0.30000000000000004},
        {"snapped", {5.0, utility_inf}, utility_nan},
        {"snapped", {int64_t(9007199254740993), int64_t(1)}, int64_t(9007199254740992)},
        {"snapped", {int64_t(9223372036854775807), int64_t(1)}, lowest},
        {"snapped", {Vector2i(2147483647, 5), Vector2i(2, 0)}, Vector2i(-2147483648, 5)},
        {"snappedi", {2.5, int64_t(0)}, int64_t(2)},
        {"snappedi", {-2.5, int64_t(0)}, int64_t(-2)},
        {"snappedi", {-2.5, int64_t(1)}, int64_t(-2)},
        {"floorf", {true}, 1.0},
    });
}

TEST(VariantUtilityRounding, GeneralFormsRefuseOtherTypes) {
    // The rejection message for a non-numeric x. The checked form returns it as the result, as the
    // Refusal rows expect.
    const String on_x = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", "
                        "\"Vector3i\", \"Vector4\", or \"Vector4i\".";
    // A bool counts as non-numeric for floor, and snapped checks x before step. A Vector2 with a
    // Vector2i step is refused at argument 1, which wants VECTOR2, and gives nil rather than a
    // message.
    expect_refusals({
        {"floor", {true}, 0, 0, on_x},
        {"abs", {"text"}, 0, 0, on_x},
        {"snapped", {"text", int64_t(1)}, 0, 0, on_x},
        {"snapped", {int64_t(1), "text"}, 1, 0, String("Argument \"step\" must be \"int\" or \"float\".")},
        {"snapped", {Vector2(1, 2), Vector2i(1, 1)}, 1, Variant::VECTOR2, Variant()},
    });
}

// --- Interpolation ---------------------------------------------------------------------

TEST(VariantUtilityInterpolation, FunctionsInEveryForm) {
    // cubic_interpolate(1, 2, 0, 5, 0.5) is 0.5*(2 + 2*0.5 - 2*0.25 + 2*0.125) = 1.375, and the
    // timed form with times 1, -1, 2 matches it. bezier_interpolate(0,0,1,1,0.5) is 3*0.25*0.5 +
    // 0.125 = 0.5. smoothstep(0,1,0.25) is 0.0625*(3-0.5) = 0.15625, and reversed bounds give 1
    // minus that. angle_difference(0, 7) is 7 - 2pi. Int endpoints give a float, weights past 1
    // extrapolate, and a Vector2 weight counts as 0. rotate_toward with a delta of -10 stops at
    // the opposite angle, 1 - pi.
    expect_rows({
        {"lerp", {int64_t(1), int64_t(3), 0.5}, 2.0},
        {"lerp", {0.0, 1.0, 1.0 / 3.0}, 0.3333333333333333},
        {"lerp", {0.0, 1.0, 2.0}, 2.0},
        {"lerp", {0.0, 1.0, "0.5"}, 0.5},
        {"lerp", {0.0, 1.0, Vector2(1, 1)}, 0.0},
        {"lerp", {Vector2(0, 0), Vector2(1, 1), 1.0 / 3.0}, Vector2(0.3333333432674408, 0.3333333432674408)},
        {"cubic_interpolate", {1.0, 2.0, 0.0, 5.0, 0.5}, 1.375},
        {"cubic_interpolate", {0.0, 1.0, -1.0, 2.0, 0.25}, 0.25},
        {"cubic_interpolate_angle", {3.0, -3.0, 2.5, -2.5, 0.5}, 3.141592653589793},
        {"cubic_interpolate_angle", {10.0, 10.5, 9.5, 11.0, 0.0}, 3.7168146928204138},
        {"cubic_interpolate_in_time", {1.0, 2.0, 0.0, 5.0, 0.5, 1.0, -1.0, 2.0}, 1.375},
        {"cubic_interpolate_in_time", {1.0, 2.0, 0.0, 5.0, 0.5, 1.0, -0.5, 3.0}, 1.5625},
        {"cubic_interpolate_in_time", {0.0, 1.0, -1.0, 2.0, 0.3, 0.0, 0.0, 0.0}, 0.5},
        {"bezier_interpolate", {0.0, 1.0, 2.0, 3.0, 0.5}, 1.5},
        {"bezier_interpolate", {0.0, 0.0, 1.0, 1.0, 0.5}, 0.5},
        {"bezier_derivative", {0.0, 0.0, 1.0, 1.0, 0.5}, 1.5},
        {"bezier_derivative", {0.0, 1.0, 2.0, 3.0, 0.0}, 3.0},
        {"angle_difference", {0.0, 3.141592653589793}, -3.141592653589793},
        {"angle_difference", {0.0, -3.141592653589793}, 3.141592653589793},
        {"angle_difference", {0.0, 4.71238898038469}, -1.5707963267948966},
        {"angle_difference", {0.0, 7.0}, 0.7168146928204138},
        {"angle_difference", {0.0, 6.283185307179586}, 0.0},
        {"lerp_angle", {0.0, 4.71238898038469, 0.5}, -0.7853981633974483},
        {"lerp_angle", {10.0, 10.5, 0.0}, 10.0},
        {"inverse_lerp", {0.0, 10.0, 2.5}, 0.25},
        {"inverse_lerp", {5.0, 5.0, 6.0}, utility_inf},
        {"inverse_lerp", {5.0, 5.0, 5.0}, utility_nan},
        {"remap", {5.0, 0.0, 10.0, 100.0, 200.0}, 150.0},
        {"smoothstep", {0.0, 1.0, 0.25}, 0.15625},
        {"smoothstep", {1.0, 0.0, 0.25}, 0.84375},
        {"smoothstep", {0.0, 1.0, -1.0}, 0.0},
        {"smoothstep", {0.0, 1.0, 2.0}, 1.0},
        {"smoothstep", {1.0, 1.0, 1.0}, 0.0},
        {"smoothstep", {1.0, 1.0, 1.5}, 1.0},
        {"smoothstep", {2.0, 1.99999999, 1.99999999}, 1.0},
        {"move_toward", {0.0, 10.0, 15.0}, 10.0},
        {"move_toward", {0.0, 10.0, 3.0}, 3.0},
        {"move_toward", {0.0, 10.0, -3.0}, -3.0},
        {"move_toward", {5.0, 5.0, -1.0}, 5.0},
        {"rotate_toward", {0.0, 1.0, 0.5}, 0.5},
        {"rotate_toward", {0.0, 1.0, 2.0}, 1.0},
        {"rotate_toward", {0.0, 1.0, -10.0}, -2.141592653589793},
        {"rotate_toward", {0.0, -1.0, -10.0}, 2.141592653589793},
    });
}

TEST(VariantUtilityInterpolation, LerpRefusesMismatchedTypes) {
    // The message for a from value outside the lerp types; Vector2i is not among them.
    const String on_from = "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", "
                           "\"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".";
    // to must match from's type: an int from with a float to is refused at argument 1, which wants
    // INT, and gives nil.
    expect_refusals({
        {"lerp", {int64_t(2), 3.0, 0.5}, 1, Variant::INT, Variant()},
        {"lerp", {"a", "b", 0.5}, 0, 0, on_from},
        {"lerp", {Vector2i(), Vector2i(), 0.5}, 0, 0, on_from},
    });
}

// --- Wrapping, bounding and comparison --------------------------------------------------

TEST(VariantUtilityBounds, FunctionsInEveryForm) {
    const int64_t lowest = std::numeric_limits<int64_t>::min();
    // wrap treats ints as 32-bit here: 5000000000 keeps its low 32 bits, 705032704, whose
    // remainder by 10 is 4, while wrapi keeps 64 bits and gives 0. An empty range returns min. max
    // and min return the winning argument with its own type and keep the first one on ties, so
    // max(1, 3, 3.0) is int 3 and max(NaN, 1) stays NaN. clamp(5, 10, 0) gives 0, but clampi gives
    // 10 for 5 and 0 for 15. nearest_po2 sends 0 and negatives to 0, and 2^62+1 overflows to
    // lowest.
    expect_rows({
        {"wrap", {int64_t(-1), int64_t(0), int64_t(3)}, int64_t(2)},
        {"wrap", {int64_t(5), int64_t(0), 2.5}, 0.0},
        {"wrap", {int64_t(5000000000), int64_t(0), int64_t(10)}, int64_t(4)},
        {"wrapi", {int64_t(5000000000), int64_t(0), int64_t(10)}, int64_t(0)},
        {"wrap", {int64_t(1), int64_t(2), int64_t(2)}, int64_t(2)},
        {"wrapi", {int64_t(7), int64_t(3), int64_t(3)}, int64_t(3)},
        {"wrapf", {3.5, 1.0, 1.000001}, 1.0},
        {"wrapf", {-0.5, 0.0, 1.0}, 0.5},
        {"wrapf", {1.0, 0.0, 1.0}, 0.0},
        {"wrapf", {0.999999, 0.0, 1.0}, 0.0},
        {"wrapf", {-1e-20, 0.0, 1.0}, 0.0},
        {"wrapi", {int64_t(-7), int64_t(-3), int64_t(2)}, int64_t(-2)},
        {"wrapi", {int64_t(12), int64_t(10), int64_t(0)}, int64_t(2)},
        {"wrapi", {int64_t(5), int64_t(10), int64_t(0)}, int64_t(5)},
        {"wrapf", {12.0, 10.0, 0.0}, 2.0},
        {"max", {int64_t(1), 2.5}, 2.5},
        {"max", {int64_t(3), 2.5}, int64_t(3)},
        {"max", {int64_t(1), int64_t(3), 3.0}, int64_t(3)},
        {"min", {int64_t(3), int64_t(1), int64_t(2)}, int64_t(1)},
        {"min", {2.0, int64_t(2)}, 2.0},
        {"max", {utility_nan, 1.0}, utility_nan},
        {"max", {1.0, utility_nan}, 1.0},
        {"clamp", {int64_t(5), int64_t(0), int64_t(3)}, int64_t(3)},
        {"clamp", {int64_t(5), int64_t(0), 3.5}, 3.5},
        {"clamp", {int64_t(-1), 0.0, int64_t(3)}, 0.0},
        {"clamp", {int64_t(5), int64_t(10), int64_t(0)}, int64_t(0)},
        {"clamp", {"b", "a", "c"}, "b"},
        {"clamp", {"d", "a", "c"}, "c"},
        {"clamp", {Vector2(5, -5), Vector2(0, 0), Vector2(1, 1)}, Vector2(1, 1)},
        {"clampi", {int64_t(5), int64_t(10), int64_t(0)}, int64_t(10)},
        {"clampi", {int64_t(15), int64_t(10), int64_t(0)}, int64_t(0)},
        {"clampf", {utility_nan, 0.0, 1.0}, utility_nan},
        {"clampf", {0.5, utility_nan, 0.25}, 0.25},
        {"clampf", {0.5, 0.0, utility_nan}, 0.5},
        {"maxf", {0.0, -0.0}, -0.0},
        {"maxf", {-0.0, 0.0}, 0.0},
        {"minf", {1.0, utility_nan}, utility_nan},
        {"minf", {utility_nan, 1.0}, 1.0},
        {"maxi", {"5", int64_t(3)}, int64_t(5)},
        {"nearest_po2", {int64_t(0)}, int64_t(0)},
        {"nearest_po2", {int64_t(3)}, int64_t(4)},
        {"nearest_po2", {int64_t(1000)}, int64_t(1024)},
        {"nearest_po2", {int64_t(1024)}, int64_t(1024)},
        {"nearest_po2", {int64_t(1025)}, int64_t(2048)},
        {"nearest_po2", {int64_t(-5)}, int64_t(0)},
        {"nearest_po2", {int64_t(4611686018427387905)}, lowest},
        {"nearest_po2", {lowest}, lowest},
        {"pingpong", {2.5, 2.0}, 1.5},
        {"pingpong", {3.0, 2.0}, 1.0},
        {"pingpong", {4.0, 2.0}, 0.0},
        {"pingpong", {-1.0, 2.0}, 1.0},
        {"pingpong", {7.0, 0.0}, 0.0},
        {"pingpong", {1.0, -2.0}, 1.0},
    });
}

TEST(VariantUtilityBounds, GeneralFormsRefuseWithNilResults) {
    // Each refusal names the first argument that fails and the type it wanted, judged against the
    // earlier arguments. A string value makes clamp want STRING for min; a string max wants INT
    // after an int min and FLOAT after a float min. A bool or a String where wrap starts wants
    // FLOAT.
    expect_refusals({
        {"wrap", {"a", int64_t(0), int64_t(1)}, 0, Variant::FLOAT, Variant()},
        {"wrap", {true, int64_t(0), int64_t(1)}, 0, Variant::FLOAT, Variant()},
        {"wrap", {int64_t(1), "a", int64_t(2)}, 1, Variant::INT, Variant()},
        {"wrap", {1.5, int64_t(0), Variant()}, 2, Variant::FLOAT, Variant()},
        {"max", {int64_t(1), int64_t(2), "a"}, 2, Variant::FLOAT, Variant()},
        {"min", {true, int64_t(1)}, 0, Variant::FLOAT, Variant()},
        {"clamp", {"a", int64_t(1), int64_t(2)}, 1, Variant::STRING, Variant()},
        {"clamp", {int64_t(5), int64_t(0), "a"}, 2, Variant::INT, Variant()},
        {"clamp", {int64_t(-5), 0.0, "a"}, 2, Variant::FLOAT, Variant()},
    });

    Callable::CallError error;
    // A single argument to max fails the count check with a minimum of 2 and a nil result.
    EXPECT_EQ(call_checked("max", {int64_t(1)}, error).get_type(), Variant::NIL);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 2);
}

// --- Random numbers ----------------------------------------------------------------------

TEST(VariantUtilityRandom, SeedingMatchesTheStatelessDraw) {
    Callable::CallError error;
    // rand_from_seed returns the draw followed by a value equal to the seed passed in. Seeding the
    // global generator with the same seed makes randi draw the same first value.
    for (int64_t seed : {int64_t(0), int64_t(12345), int64_t(-1)}) {
        const PackedInt64Array drawn = call_checked("rand_from_seed", {seed}, error);
        ASSERT_EQ(drawn.size(), 2);
        EXPECT_EQ(drawn[1], seed);
        call_checked("seed", {seed}, error);
        EXPECT_EQ(int64_t(call_checked("randi", {}, error)), drawn[0]);
    }

    // A stateless draw between two draws leaves the sequence alone.
    call_checked("seed", {int64_t(99)}, error);
    // A local generator with the same seed and increment predicts the global sequence.
    RandomPCG reference(99, RandomPCG::DEFAULT_INC);
    reference.rand();
    const int64_t expected_second = reference.rand();
    call_checked("randi", {}, error);
    // This stateless draw must not advance the global generator, so the next randi gives the
    // second value.
    call_checked("rand_from_seed", {int64_t(5)}, error);
    EXPECT_EQ(int64_t(call_checked("randi", {}, error)), expected_second);
}

TEST(VariantUtilityRandom, RangesAndEdgeBounds) {
    Callable::CallError error;
    call_checked("seed", {int64_t(7)}, error);
    // The first draw after seed 7, predicted before any call.
    const int64_t next = RandomPCG(7, RandomPCG::DEFAULT_INC).rand();
    // Equal bounds make no draw.
    EXPECT_EQ(int64_t(call_checked("randi_range", {int64_t(7), int64_t(7)}, error)), 7);
    EXPECT_EQ(int64_t(call_checked("randi", {}, error)), next);

    for (int i = 0; i < 200; i++) {
        // Reversed bounds still give results within 1..10.
        const int64_t value = call_checked("randi_range", {int64_t(10), int64_t(1)}, error);
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 10);
        // This span exceeds 32 bits; the bounds accept results from 3000000000 - 2^32 up to 0.
        const int64_t wide = call_checked("randi_range", {int64_t(0), int64_t(3000000000)}, error);
        EXPECT_GE(wide, int64_t(3000000000) - (int64_t(1) << 32));
        EXPECT_LE(wide, 0);
        const double unit = call_checked("randf", {}, error);
        EXPECT_GE(unit, 0.0);
        EXPECT_LE(unit, 1.0);
        const double normal = call_checked("randfn", {0.0, 1.0}, error);
        EXPECT_LE(std::fabs(normal), 4.798525912188081);
        EXPECT_GE(int64_t(call_checked("randi", {}, error)), 0);
    }
    // A span of exactly 2^32 gives 0.
    EXPECT_EQ(int64_t(call_checked("randi_range", {int64_t(0), int64_t(4294967296)}, error)), 0);
    // A zero deviation and equal bounds both return the value unchanged.
    EXPECT_TRUE(same_value(call_checked("randfn", {3.0, 0.0}, error), 3.0));
    EXPECT_TRUE(same_value(call_checked("randf_range", {3.0, 3.0}, error), 3.0));
}

// --- Objects and identity ---------------------------------------------------------------

TEST(VariantUtilityObjects, InstancesAndWeakReferences) {
    Object *object = memnew(Object);
    // The unsigned instance id is passed through int64, the form the utility functions take.
    const int64_t id = int64_t(uint64_t(object->get_instance_id()));
    const Variant held(object);
    Callable::CallError error;

    EXPECT_EQ(call_checked("instance_from_id", {id}, error).get_validated_object(), object);
    EXPECT_TRUE(bool(call_checked("is_instance_id_valid", {id}, error)));
    EXPECT_TRUE(bool(call_checked("is_instance_valid", {held}, error)));

    const Variant first = call_checked("weakref", {held}, error);
    const Variant second = call_checked("weakref", {held}, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    Ref<WeakRef> reference = first;
    ASSERT_TRUE(reference.is_valid());
    EXPECT_EQ(reference->get_ref().get_validated_object(), object);
    // Each weakref call returns a new WeakRef, though both refer to the same target.
    EXPECT_NE(first.get_validated_object(), second.get_validated_object());

    // After deletion, the id and the held Variant both test invalid. instance_from_id gives a null
    // OBJECT, the weak reference reads nil, and typeof still reports OBJECT for the stale Variant.
    memdelete(object);
    EXPECT_FALSE(bool(call_checked("is_instance_id_valid", {id}, error)));
    EXPECT_FALSE(bool(call_checked("is_instance_valid", {held}, error)));
    const Variant gone = call_checked("instance_from_id", {id}, error);
    EXPECT_EQ(gone.get_type(), Variant::OBJECT);
    EXPECT_EQ(gone.get_validated_object(), nullptr);
    EXPECT_EQ(reference->get_ref().get_type(), Variant::NIL);
    EXPECT_EQ(int64_t(call_checked("typeof", {held}, error)), int64_t(Variant::OBJECT));

    EXPECT_FALSE(bool(call_checked("is_instance_valid", {Variant()}, error)));
    EXPECT_FALSE(bool(call_checked("is_instance_valid", {int64_t(5)}, error)));
    // Id 0 gives a null OBJECT, not nil.
    const Variant empty = call_checked("instance_from_id", {int64_t(0)}, error);
    EXPECT_EQ(empty.get_type(), Variant::OBJECT);

    // weakref of nil gives an empty WeakRef; an int is refused at argument 0, which wants OBJECT.
    Ref<WeakRef> empty_reference = call_checked("weakref", {Variant()}, error);
    ASSERT_TRUE(empty_reference.is_valid());
    EXPECT_EQ(empty_reference->get_ref().get_type(), Variant::NIL);
    EXPECT_EQ(call_checked("weakref", {int64_t(5)}, error).get_type(), Variant::NIL);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(error.argument, 0);
    EXPECT_EQ(error.expected, int(Variant::OBJECT));
}

TEST(VariantUtilityObjects, IdentityAndResourceIds) {
    Array array;
    array.push_back(1);
    PackedByteArray raw_bytes;
    raw_bytes.push_back(1);
    // Copies of one packed value share it; a second value built from the
    // same bytes does not.
    const Variant bytes = raw_bytes;
    // is_same compares arrays and packed arrays by identity and scalars and strings by value. Int
    // 1 and float 1.0 differ by type, NaN matches NaN, and 0.0 matches -0.0. rid_from_int64(-1)
    // keeps the bits, which gives the largest uint64.
    expect_rows({
        {"is_same", {int64_t(1), 1.0}, false},
        {"is_same", {utility_nan, utility_nan}, true},
        {"is_same", {0.0, -0.0}, true},
        {"is_same", {"ab", "ab"}, true},
        {"is_same", {array, array}, true},
        {"is_same", {array, array.duplicate()}, false},
        {"is_same", {bytes, bytes}, true},
        {"is_same", {bytes, Variant(raw_bytes)}, false},
        {"rid_from_int64", {int64_t(-1)}, RID::from_uint64(18446744073709551615ull)},
    });

    Callable::CallError error;
    const int64_t first = call_checked("rid_allocate_id", {}, error);
    const int64_t second = call_checked("rid_allocate_id", {}, error);
    // Each allocation returns a larger id than the one before it.
    EXPECT_GT(second, first);
}

// --- Types and text forms ----------------------------------------------------------------

TEST(VariantUtilityConversion, TypesAndTextForms) {
    Array values;
    values.push_back(1);
    // typeof returns the enum value of the type: nil 0, float 3, PackedVector4Array 38.
    // type_convert to 2 (INT) parses "42" and truncates -3.9 to -3. Type 0 gives nil, and 40 or -1
    // return the value unchanged. 4294967298 keeps its low 32 bits, 2, so "7" becomes int 7.
    // str_to_var reads blank text as nil and takes only the first value of "1 2".
    expect_rows({
        {"typeof", {Variant()}, int64_t(0)},
        {"typeof", {1.5}, int64_t(3)},
        {"typeof", {PackedVector4Array()}, int64_t(38)},
        {"type_convert", {"42", int64_t(2)}, int64_t(42)},
        {"type_convert", {-3.9, int64_t(2)}, int64_t(-3)},
        {"type_convert", {"abc", int64_t(4)}, "abc"},
        {"type_convert", {int64_t(5), int64_t(0)}, Variant()},
        {"type_convert", {int64_t(5), int64_t(40)}, int64_t(5)},
        {"type_convert", {int64_t(5), int64_t(-1)}, int64_t(5)},
        {"type_convert", {"7", int64_t(4294967298)}, int64_t(7)},
        {"type_convert", {values, int64_t(Variant::PACKED_INT64_ARRAY)}, PackedInt64Array({1})},
        {"var_to_str", {"abc"}, "\"abc\""},
        {"var_to_str", {-utility_inf}, "inf_neg"},
        {"str_to_var", {""}, Variant()},
        {"str_to_var", {"   "}, Variant()},
        {"str_to_var", {"1 2"}, int64_t(1)},
        {"str_to_var", {"Vector2(1, 2)"}, Vector2(1, 2)},
        {"hash", {"abc"}, int64_t(uint64_t(String("abc").hash()))},
    });

    Callable::CallError error;
    // An int argument to str_to_var comes back as the same int.
    EXPECT_TRUE(same_value(call_checked("str_to_var", {int64_t(7)}, error), int64_t(7)));
    // The type argument 2.7 truncates to 2, which is INT.
    EXPECT_TRUE(same_value(call_checked("type_convert", {"2", 2.7}, error), int64_t(2)));
    // This type gives a null OBJECT rather than nil.
    const Variant nothing = call_checked("type_convert", {int64_t(5), int64_t(24)}, error);
    EXPECT_EQ(nothing.get_type(), Variant::OBJECT);
    EXPECT_EQ(nothing.get_validated_object(), nullptr);

    ErrorCapture capture;
    // 39 is VARIANT_MAX, past the last type: the value comes back unchanged, the call stays
    // CALL_OK, and type_convert reports once.
    EXPECT_TRUE(same_value(call_checked("type_convert", {int64_t(5), int64_t(39)}, error), int64_t(5)));
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].function, "type_convert");
}

TEST(VariantUtilityText, JoinsNamesAndReports) {
    // str joins its arguments and prints nil as <null>. error_string answers codes 0 to 48 and
    // gives a fallback text outside them; 4294967297 keeps its low 32 bits, 1.
    expect_rows({
        {"str", {int64_t(1), "a", Variant()}, "1a<null>"},
        {"error_string", {int64_t(0)}, "OK"},
        {"error_string", {int64_t(7)}, "File not found"},
        {"error_string", {int64_t(48)}, "Printer on fire"},
        {"error_string", {int64_t(49)}, "(invalid error code)"},
        {"error_string", {int64_t(-1)}, "(invalid error code)"},
        {"error_string", {int64_t(4294967297)}, "Failed"},
        {"type_string", {int64_t(0)}, "Nil"},
        {"type_string", {int64_t(38)}, "PackedVector4Array"},
    });

    Callable::CallError error;
    EXPECT_TRUE(same_value(call_checked("error_string", {"7"}, error), "File not found"));
    // 2.9 truncates to code 2.
    EXPECT_TRUE(same_value(call_checked("error_string", {2.9}, error), "Unavailable"));
    // str with no arguments still writes an empty string while it reports its minimum of one
    // argument.
    EXPECT_TRUE(same_value(call_checked("str", {}, error), ""));
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 1);
    Variant validated;
    // The validated form takes a null array for zero arguments and answers with the same empty
    // string.
    Variant::get_validated_utility_function("str")(&validated, nullptr, 0);
    EXPECT_TRUE(same_value(validated, ""));

    // A value below zero and one at VARIANT_MAX are both out of bounds and report the index
    // message with that value.
    for (int64_t type : {int64_t(39), int64_t(-1)}) {
        ErrorCapture capture;
        EXPECT_TRUE(same_value(call_checked("type_string", {type}, error), "<invalid type>"));
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, "Index (int)p_type = " + std::to_string(type) +
                                                " is out of bounds ((int)Variant::VARIANT_MAX = 39).");
        EXPECT_EQ(capture.reports[0].message, "Invalid type argument to type_string(), use the TYPE_* constants.");
    }
}

TEST(VariantUtilityText, PushReportsCarryTheJoinedText) {
    Callable::CallError error;
    {
        ErrorCapture capture;
        // The arguments are joined with no separator into the error text of the report.
        call_checked("push_warning", {"x", int64_t(2)}, error);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].function, "push_warning");
        EXPECT_EQ(capture.reports[0].error, "x2");
        EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
        call_checked("push_error", {"x", int64_t(2)}, error);
        ASSERT_EQ(capture.reports.size(), 2u);
        EXPECT_EQ(capture.reports[1].function, "push_error");
        EXPECT_EQ(capture.reports[1].type, ERR_HANDLER_ERROR);
    }
    ErrorCapture capture;
    // With no arguments the count check fails before any report is made, and the known result
    // value survives.
    const Variant result = call_checked("push_error", {}, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 1);
    EXPECT_TRUE(capture.reports.empty());
    EXPECT_EQ(text(result), "untouched");
}

namespace {

// Records what reaches the print handlers while an OS is up.
class UtilityPrintTest : public testing::Test {
protected:
    // Supplies the verbose flag that print_verbose follows.
    OS_Host os;
    // Each line received, and whether it went to the error channel.
    std::vector<std::pair<std::string, bool>> lines;
    PrintHandlerList handler;
    // print_ready is global; its earlier value is restored in TearDown.
    bool saved_ready = false;

    // Static so it fits the handler's function pointer; p_userdata is the fixture.
    static void record(void *p_userdata, const String &p_string, bool p_error, bool) {
        static_cast<UtilityPrintTest *>(p_userdata)->lines.emplace_back(text(p_string), p_error);
    }
    void SetUp() override {
        saved_ready = CoreGlobals::print_ready;
        CoreGlobals::print_ready = true;
        handler.printfunc = &UtilityPrintTest::record;
        handler.userdata = this;
        // handler lives inside the fixture, so TearDown must remove it before the fixture is
        // destroyed.
        add_print_handler(&handler);
    }
    void TearDown() override {
        remove_print_handler(&handler);
        CoreGlobals::print_ready = saved_ready;
    }
};

// An object whose text form counts how often it is asked for.
class UtilityCountingObject : public Object {
public:
    // Counts each conversion to text, so a test can see whether a print converted the object.
    int conversions = 0;
    String _to_string() override {
        conversions++;
        return "counted";
    }
};

} // namespace

TEST_F(UtilityPrintTest, PrintersSeparateAndRouteTheirText) {
    Callable::CallError error;
    // print with no arguments still emits an empty line.
    call_checked("print", {}, error);
    call_checked("printt", {"a", int64_t(1), "b"}, error);
    call_checked("prints", {"a", int64_t(1), "b"}, error);
    call_checked("printt", {"solo"}, error);
    call_checked("printerr", {"bad", int64_t(1)}, error);
    // The printers leave the result as it was.
    const Variant result = call_checked("print", {"x"}, error);
    EXPECT_EQ(text(result), "untouched");
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

    // printt joins with tabs, prints joins with spaces, and printerr marks its line as an error.
    const std::vector<std::pair<std::string, bool>> expected = {{"", false},     {"a\t1\tb", false}, {"a 1 b", false},
                                                                {"solo", false}, {"bad1", true},     {"x", false}};
    EXPECT_EQ(lines, expected);
}

TEST_F(UtilityPrintTest, VerbosePrintConvertsNothingWhileOff) {
    UtilityCountingObject *object = memnew(UtilityCountingObject);
    Callable::CallError error;
    os.set_stdout_verbose(false);
    // With verbose output off, the argument is never converted to text.
    call_checked("print_verbose", {Variant(object)}, error);
    EXPECT_EQ(object->conversions, 0);
    EXPECT_TRUE(lines.empty());
    os.set_stdout_verbose(true);
    call_checked("print_verbose", {Variant(object)}, error);
    EXPECT_EQ(object->conversions, 1);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "counted");
    memdelete(object);
}

TEST(VariantUtilityConversion, BytesRoundTripAndRefuseObjectsInFull) {
    PackedByteArray nil_bytes;
    // Nil encodes as four zero bytes.
    nil_bytes.resize(4);
    for (int i = 0; i < 4; i++) {
        nil_bytes.write[i] = 0;
    }
    PackedByteArray five = VariantUtilityFunctions::var_to_bytes(int64_t(5));
    PackedByteArray padded = five;
    // Bytes after a complete value are ignored when decoding.
    padded.push_back(0xFF);
    padded.push_back(0xFF);
    expect_rows({
        {"var_to_bytes", {Variant()}, nil_bytes},
        {"bytes_to_var", {five}, int64_t(5)},
        {"bytes_to_var", {padded}, int64_t(5)},
        {"bytes_to_var_with_objects", {VariantUtilityFunctions::var_to_bytes(Vector2(1, 2))}, Vector2(1, 2)},
    });

    Callable::CallError error;
    {
        ErrorCapture capture;
        // Empty input reports an error, yet the call returns nil with CALL_OK.
        EXPECT_EQ(call_checked("bytes_to_var", {PackedByteArray()}, error).get_type(), Variant::NIL);
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
        EXPECT_FALSE(capture.reports.empty());
    }

    Ref<RefCounted> object;
    object.instantiate();
    // Encoding with objects stores the whole object.
    const PackedByteArray whole = call_checked("var_to_bytes_with_objects", {object}, error);
    ASSERT_FALSE(whole.is_empty());
    {
        ErrorCapture capture;
        // Plain bytes_to_var refuses data that holds a full object.
        EXPECT_EQ(call_checked("bytes_to_var", {whole}, error).get_type(), Variant::NIL);
        EXPECT_TRUE(capture.has_error("Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED"));
    }
    // Decoding with objects builds a new instance of the same class, not the original one.
    const Variant rebuilt = call_checked("bytes_to_var_with_objects", {whole}, error);
    ASSERT_NE(rebuilt.get_validated_object(), nullptr);
    EXPECT_NE(rebuilt.get_validated_object(), object.ptr());
    EXPECT_EQ(rebuilt.get_validated_object()->get_class(), "RefCounted");

    // Plain var_to_bytes stores only the object's id, which decodes as an EncodedObjectAsID
    // holding that id.
    const Variant as_id = call_checked("bytes_to_var", {call_checked("var_to_bytes", {object}, error)}, error);
    const EncodedObjectAsID *encoded = Object::cast_to<EncodedObjectAsID>(as_id.get_validated_object());
    ASSERT_NE(encoded, nullptr);
    EXPECT_EQ(encoded->get_object_id(), object->get_instance_id());
}
