/*
 * Exercises the registry of built-in Variant methods and the calls made through it. The lookup
 * tests check pinned signature hashes, flags, return and argument types, method lists, duplicate
 * and compat registration, and call_const. The table tests run each MethodCase through
 * builtin_forms::run_all, which calls the method by name, through the validated entry and through
 * the pointer entry. The by-name result must equal the expected value, and the other two results
 * must match it bit for bit. Calls outside the tables go through call_by_name. ErrorCapture scopes
 * collect the reports that refused calls produce, so a test can count them or match their text.
 */
#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/expression.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include "builtin_call_forms.h"
#include "variant_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using builtin_forms::same_bits;
using variant_test::has_message;
using variant_test::text;

namespace {

// One table row: the value the method is called on, the method name as a literal, the arguments in
// call order, and the result the by-name call must give.
struct MethodCase {
    Variant base;
    const char *method;
    std::vector<Variant> args;
    Variant expected;
};

// Equal values of one type; -0 equals +0 here, unlike same_bits.
bool equal_value(const Variant &p_a, const Variant &p_b) {
    // The type check means a row expecting int64_t(2) fails on a result of any other type, so the
    // tables pin result types as well as values.
    return p_a.get_type() == p_b.get_type() && p_a == p_b;
}

// Each row through all three entries: the call by name must succeed and
// give the expected value, and the other two must give the same bits.
void run_cases(const std::vector<MethodCase> &p_cases) {
    for (const MethodCase &row : p_cases) {
        // Failures are labelled with "Type.method", so rows of one large table can be told apart
        // in the output.
        SCOPED_TRACE(text(Variant::get_type_name(row.base.get_type())) + "." + row.method);
        const builtin_forms::ThreeForms forms = builtin_forms::run_all(row.base, row.method, row.args);
        // Every row must succeed. Refusals are tested separately with call_by_name and
        // ErrorCapture.
        EXPECT_EQ(forms.error.error, Callable::CallError::CALL_OK);
        EXPECT_TRUE(equal_value(forms.by_name, row.expected))
            << text(forms.by_name) << " (" << text(Variant::get_type_name(forms.by_name.get_type())) << ") vs "
            << text(row.expected);
        // same_bits is stricter than equal_value: a widened float rounded differently, or a -0
        // against a +0, fails here even where the by-name value passed.
        EXPECT_TRUE(same_bits(forms.validated, forms.by_name)) << text(forms.validated);
        EXPECT_TRUE(same_bits(forms.pointer, forms.by_name)) << text(forms.pointer);
    }
}

// This overload hands back the call error so refusals such as CALL_ERROR_TOO_FEW_ARGUMENTS can be
// checked. p_base is a copy, yet the tests expect changes made on a Dictionary base (merge,
// assign) to show in the caller's dictionary.
Variant call_by_name(Variant p_base, const char *p_method, const std::vector<Variant> &p_args,
                     Callable::CallError &r_error) {
    return builtin_forms::by_name(p_base, StringName(p_method), p_args, r_error);
}

// Fails the test, naming the method, on any call error, and still returns whatever the call
// produced.
Variant call_by_name(Variant p_base, const char *p_method, const std::vector<Variant> &p_args = {}) {
    Callable::CallError error;
    const Variant result = call_by_name(p_base, p_method, p_args, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
    return result;
}

// The nine Basis arguments are read row by row, the same order from_columns below relies on.
Basis diagonal(float p_x, float p_y, float p_z) {
    return Basis(p_x, 0, 0, 0, p_y, 0, 0, 0, p_z);
}

Basis from_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
    // Each vector becomes a column, so the first three arguments form row 0: (x.x, y.x, z.x).
    return Basis(p_x.x, p_y.x, p_z.x, p_x.y, p_y.y, p_z.y, p_x.z, p_y.z, p_z.z);
}

} // namespace

// --- Lookups -------------------------------------------------------------------------

TEST(BuiltinMethodLookup, SignatureHashesArePinned) {
    struct HashCase {
        Variant::Type type;
        const char *method;
        uint32_t hash;
    };
    // The hash values are fixed, so any change to signature hashing breaks these rows. Rows with
    // equal signatures must have equal hashes, as the three Dictionary rows and the
    // is_absolute/is_empty pair show.
    const HashCase cases[] = {
        {Variant::NODE_PATH, "is_absolute", 3918633141u},
        {Variant::NODE_PATH, "get_name", 2948586938u},
        {Variant::NODE_PATH, "slice", 421628484u},
        // Non-const, no result, no arguments; the name takes no part.
        {Variant::DICTIONARY, "clear", 3218959716u},
        {Variant::DICTIONARY, "make_read_only", 3218959716u},
        {Variant::DICTIONARY, "sort", 3218959716u},
        // Same signature as is_absolute.
        {Variant::NODE_PATH, "is_empty", 3918633141u},
    };
    for (const HashCase &row : cases) {
        // Looks up the hash by type and name only. The record itself is not touched.
        EXPECT_EQ(Variant::get_builtin_method_hash(row.type, row.method), row.hash) << row.method;
    }
}

TEST(BuiltinMethodLookup, RecordsDescribeFlagsResultsAndArguments) {
    // rpc_id is vararg but declares one fixed argument, and the count covers only the declared
    // one.
    EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::CALLABLE, "rpc_id"), 1);
    EXPECT_TRUE(Variant::is_builtin_method_vararg(Variant::CALLABLE, "rpc_id"));
    const MethodInfo rpc_id = Variant::get_builtin_method_info(Variant::CALLABLE, "rpc_id");
    ASSERT_EQ(rpc_id.arguments.size(), 1);
    EXPECT_EQ(text(rpc_id.arguments[0].name), "arg1");
    EXPECT_EQ(rpc_id.arguments[0].type, Variant::INT);
    EXPECT_TRUE(rpc_id.flags & METHOD_FLAG_VARARG);
    // The raw BuiltinMethodInfo agrees with the MethodInfo built from it about the number of named
    // arguments.
    EXPECT_EQ(get_builtin_method(Variant::CALLABLE, "rpc_id")->argument_names.size(), 1);

    // No result and a result of any type share the return type; the usage bit tells them apart.
    EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::DICTIONARY, "clear"), Variant::NIL);
    // clear has no result and get returns any type, yet both report NIL as the return type.
    EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::DICTIONARY, "get"), Variant::NIL);
    // Only PROPERTY_USAGE_NIL_IS_VARIANT separates "no result" (clear, bit clear) from "any value"
    // (get, bit set).
    EXPECT_FALSE(Variant::get_builtin_method_info(Variant::DICTIONARY, "clear").return_value.usage &
                 PROPERTY_USAGE_NIL_IS_VARIANT);
    EXPECT_TRUE(Variant::get_builtin_method_info(Variant::DICTIONARY, "get").return_value.usage &
                PROPERTY_USAGE_NIL_IS_VARIANT);

    // present lists bits that must all be set and absent lists bits that must all be clear. A zero
    // in either field asks for nothing.
    struct FlagCase {
        Variant::Type type;
        const char *method;
        uint32_t present;
        uint32_t absent;
    };
    // Static methods (create, from_euler) must not be const. Methods that change their base
    // (bindv, connect, disconnect, get_or_add) are non-const, while merged, which builds a new
    // dictionary, is const.
    const FlagCase flags[] = {
        {Variant::CALLABLE, "bindv", 0, METHOD_FLAG_CONST},
        {Variant::CALLABLE, "bind", METHOD_FLAG_CONST | METHOD_FLAG_VARARG, 0},
        {Variant::CALLABLE, "unbind", METHOD_FLAG_CONST, METHOD_FLAG_VARARG},
        {Variant::CALLABLE, "create", METHOD_FLAG_STATIC, METHOD_FLAG_CONST},
        {Variant::CALLABLE, "call_deferred", METHOD_FLAG_VARARG | METHOD_FLAG_CONST, 0},
        {Variant::SIGNAL, "connect", 0, METHOD_FLAG_CONST},
        {Variant::SIGNAL, "disconnect", 0, METHOD_FLAG_CONST},
        {Variant::SIGNAL, "emit", METHOD_FLAG_VARARG | METHOD_FLAG_CONST, 0},
        {Variant::BASIS, "from_euler", METHOD_FLAG_STATIC, METHOD_FLAG_CONST},
        {Variant::DICTIONARY, "merged", METHOD_FLAG_CONST, 0},
        {Variant::DICTIONARY, "get_or_add", 0, METHOD_FLAG_CONST},
    };
    for (const FlagCase &row : flags) {
        const uint32_t got = Variant::get_builtin_method_info(row.type, row.method).flags;
        // Masking and comparing with present demands every listed bit. For example, CONST|VARARG
        // for bind fails if only one of the two is set.
        EXPECT_EQ(got & row.present, row.present) << row.method;
        EXPECT_EQ(got & row.absent, 0u) << row.method;
    }

    struct ArgumentCase {
        Variant::Type type;
        const char *method;
        // The final entry is checked at the index just past the declared arguments.
        std::vector<Variant::Type> types; // index 0 upwards, then one past the end
    };
    // For fixed-arity methods the index past the end gives NIL. For vararg rpc_id, indices 1 and 2
    // still give INT. create's first argument is NIL, meaning any type is accepted there.
    const ArgumentCase arguments[] = {
        {Variant::BASIS, "looking_at", {Variant::VECTOR3, Variant::VECTOR3, Variant::BOOL, Variant::NIL}},
        {Variant::DICTIONARY, "recursive_equal", {Variant::DICTIONARY, Variant::INT, Variant::NIL}},
        {Variant::CALLABLE, "create", {Variant::NIL, Variant::STRING_NAME, Variant::NIL}},
        {Variant::SIGNAL, "connect", {Variant::CALLABLE, Variant::INT, Variant::NIL}},
        {Variant::CALLABLE, "rpc_id", {Variant::INT, Variant::INT, Variant::INT}},
        {Variant::CALLABLE, "call", {Variant::NIL, Variant::NIL}},
    };
    for (const ArgumentCase &row : arguments) {
        // The raw record is used because get_argument_type is tested directly, including negative
        // indices.
        const BuiltinMethodInfo *info = get_builtin_method(row.type, row.method);
        ASSERT_NE(info, nullptr) << row.method;
        for (size_t i = 0; i < row.types.size(); i++) {
            EXPECT_EQ(info->get_argument_type(int(i)), row.types[i]) << row.method << " " << i;
        }
        // A negative index gives INT for rpc_id and NIL for every other row.
        EXPECT_EQ(info->get_argument_type(-1), row.method == std::string("rpc_id") ? Variant::INT : Variant::NIL);
    }
}

TEST(BuiltinMethodLookup, BadTypesNamesAndIndicesReportAndGiveNeutralValues) {
    {
        ErrorCapture capture;
        // get_name takes one argument, so index 1 is past the end: the result is NIL and one
        // out-of-bounds report is raised.
        EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::NODE_PATH, "get_name", 1), Variant::NIL);
        EXPECT_EQ(capture.single_error(), "Index p_argument = 1 is out of bounds (method->argument_count = 1).");
    }
    // Index 0 outside any capture: the valid lookup gives the declared INT.
    EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::NODE_PATH, "get_name", 0), Variant::INT);
    {
        ErrorCapture capture;
        // Type(39) equals VARIANT_MAX, as the expected message shows, so it is one past the last
        // valid type. The hash comes back as 0.
        EXPECT_EQ(Variant::get_builtin_method_hash(Variant::Type(39), "get_name"), 0u);
        EXPECT_EQ(capture.single_error(), "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
    }
    {
        ErrorCapture capture;
        // An unknown name gives a default MethodInfo with an empty name and a null-parameter
        // report.
        const MethodInfo info = Variant::get_builtin_method_info(Variant::AABB, "no_such_method");
        EXPECT_TRUE(info.name.is_empty());
        EXPECT_EQ(capture.single_error(), "Parameter \"method\" is null.");
    }
}

TEST(BuiltinMethodLookup, MethodListsFollowRegistrationOrder) {
    List<MethodInfo> list;
    // NodePath lists 11 methods in registration order, starting with is_absolute and ending with
    // is_empty.
    Variant(NodePath("a/b")).get_method_list(&list);
    ASSERT_EQ(list.size(), 11);
    EXPECT_EQ(text(list.front()->get().name), "is_absolute");
    EXPECT_EQ(text(list.back()->get().name), "is_empty");

    List<MethodInfo> rid_list;
    // The global RID type, not any RID in this scope, contributes exactly two methods.
    Variant(::RID()).get_method_list(&rid_list);
    ASSERT_EQ(rid_list.size(), 2);
    EXPECT_EQ(text(rid_list.front()->get().name), "is_valid");

    // No methods of its own, and a freed object: nothing added, nothing reported.
    ErrorCapture capture;
    List<MethodInfo> untouched;
    // int has no methods of its own, so nothing is appended to the list.
    Variant(int64_t(4)).get_method_list(&untouched);
    Object *object = memnew(Object);
    // The Variant is built while the object is alive, then keeps referring to it after memdelete.
    const Variant freed(object);
    memdelete(object);
    // The same list is reused, so a size of 0 below proves that neither the int nor the freed
    // object added anything.
    freed.get_method_list(&untouched);
    EXPECT_EQ(untouched.size(), 0);
    EXPECT_TRUE(capture.reports.empty());
}

TEST(BuiltinMethodLookup, RegistrationKeepsTheFirstRecordAndOlderSignaturesAnswerByHash) {
    // A copy of the current record, kept to compare ptrcall against after the attempted
    // re-registration.
    const BuiltinMethodInfo first = *get_builtin_method(Variant::DICTIONARY, "size");
    // A different method's record, used as the replacement payload and then as a compat signature.
    BuiltinMethodInfo other = *get_builtin_method(Variant::DICTIONARY, "is_empty");
    {
        ErrorCapture capture;
        // Registering a name that is already taken raises one report. The check below shows the
        // first record is kept.
        register_builtin_method(Variant::DICTIONARY, "size", other);
        EXPECT_EQ(capture.reports.size(), 1u);
    }
    EXPECT_EQ(get_builtin_method(Variant::DICTIONARY, "size")->ptrcall, first.ptrcall);

    // An older signature is found by its own hash only.
    register_builtin_compat_method(Variant::DICTIONARY, "size", other);
    // The compat lookup finds each record by its own signature hash: other's hash gives the compat
    // record, the current hash gives the current one.
    EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::DICTIONARY, "size", other.signature_hash()),
              other.ptrcall);
    EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::DICTIONARY, "size", first.signature_hash()),
              first.ptrcall);
    // A hash matching no registered signature gives null rather than falling back to the current
    // record.
    EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::DICTIONARY, "size", 12345u), nullptr);
    {
        ErrorCapture capture;
        // A compat record for a name with no current method is refused with one report.
        register_builtin_compat_method(Variant::DICTIONARY, "no_such_method", other);
        EXPECT_EQ(capture.reports.size(), 1u);
    }
    // The refused compat registration does not make the name visible.
    EXPECT_FALSE(Variant::has_builtin_method(Variant::DICTIONARY, "no_such_method"));
}

TEST(BuiltinMethodLookup, CallConstRefusesMethodsThatChangeTheirBase) {
    Dictionary dictionary;
    dictionary["a"] = 1;
    // The const Variant refers to the same dictionary, so any change would show in
    // dictionary.size() below.
    const Variant base = dictionary;
    // Pre-set so the test can show that a refused call_const leaves the result untouched.
    Variant result = "untouched";
    Callable::CallError error;
    // clear is not const, so call_const refuses it with CALL_ERROR_METHOD_NOT_CONST before running
    // it.
    base.call_const("clear", nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
    EXPECT_EQ(dictionary.size(), 1);
    EXPECT_EQ(text(result), "untouched");

    // The error is reset because the previous refusal would otherwise still be recorded.
    error = Callable::CallError();
    // size is const, so the same base is accepted and the single entry is counted.
    base.call_const("size", nullptr, 0, result, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(int64_t(result), 1);
}

// --- The three entries ---------------------------------------------------------------

TEST(BuiltinMethodStubs, DefaultsTooFewAndExtraArguments) {
    const Variant path = NodePath("a/b:c");
    Callable::CallError error;
    // Only begin is given, so the declared default fills end: slicing "a/b:c" from 1 gives "b:c".
    EXPECT_EQ(text(call_by_name(path, "slice", {int64_t(1)}, error)), "b:c");
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

    // With no arguments the call is refused. error.expected is 2, the declared total, even though
    // one argument is enough thanks to the default.
    const Variant untouched = call_by_name(path, "slice", {}, error);
    EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
    EXPECT_EQ(error.expected, 2);
    // A refused call returns Nil.
    EXPECT_EQ(untouched.get_type(), Variant::NIL);

    // Text converts to the declared int; extra arguments are ignored.
    error = Callable::CallError();
    // "1" converts to name index 1, so "a/b:c" gives "b". The extra 7 and 8 are dropped without an
    // error.
    EXPECT_EQ(text(call_by_name(path, "get_name", {"1", int64_t(7), int64_t(8)}, error)), "b");
    EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

    // A method without result leaves Nil behind.
    Variant dictionary = Dictionary();
    // Pre-filled so the test shows that a method without result overwrites it with Nil.
    Variant result = "previous";
    error = Callable::CallError();
    // callp is used directly with a null argument pointer and a count of 0.
    dictionary.callp("clear", nullptr, 0, result, error);
    EXPECT_EQ(result.get_type(), Variant::NIL);
}

TEST(BuiltinMethodStubs, NarrowResultsWidenExactly) {
    // A single-precision result arrives as the same value in 64 bits; a
    // 32-bit hash arrives zero-extended.
    const Transform2D rotation(0.3f, Vector2());
    // The rotation is built from 0.3f, so get_rotation has a single-precision result to widen.
    const builtin_forms::ThreeForms forms = builtin_forms::run_all(rotation, "get_rotation", {});
    // The comparison is exact: the widened value must equal the native float result converted to
    // double, with no extra rounding.
    EXPECT_EQ(double(forms.by_name), double(rotation.get_rotation()));
    EXPECT_TRUE(same_bits(forms.pointer, forms.by_name));
    EXPECT_TRUE(same_bits(forms.validated, forms.by_name));

    const NodePath path("some/long/path:with:subnames");
    const builtin_forms::ThreeForms hash = builtin_forms::run_all(path, "hash", {});
    EXPECT_EQ(int64_t(hash.by_name), int64_t(path.hash()));
    // A non-negative int64 shows that the 32-bit hash was zero-extended, not sign-extended.
    EXPECT_GE(int64_t(hash.pointer), 0);
    EXPECT_TRUE(same_bits(hash.pointer, hash.by_name));
}

// --- Per-type tables -----------------------------------------------------------------

TEST(BuiltinMethodTables, RidAndNodePath) {
    // "a/b:c" has the names a and b and the subname c.
    const NodePath relative("a/b:c");
    const NodePath absolute("/root/a");
    // RID 0x8000000000000001 expects INT64_MIN + 1, the unsigned id read as signed. slice(-1)
    // counts from the end and gives ":c". On "/root/a", slice(0, 1) keeps the slash ("/root"),
    // while slice(1) gives a plain "a". The empty NodePath hashes to 0.
    run_cases({
        {::RID(), "is_valid", {}, false},
        {::RID(), "get_id", {}, int64_t(0)},
        {::RID::from_uint64(0x8000000000000001ull), "get_id", {}, int64_t(INT64_MIN + 1)},
        {::RID::from_uint64(5), "is_valid", {}, true},
        {relative, "get_name_count", {}, int64_t(2)},
        {relative, "get_subname_count", {}, int64_t(1)},
        {relative, "get_concatenated_names", {}, StringName("a/b")},
        {relative, "get_concatenated_subnames", {}, StringName("c")},
        {relative, "get_name", {int64_t(1)}, StringName("b")},
        {relative, "get_subname", {int64_t(0)}, StringName("c")},
        {relative, "slice", {int64_t(1)}, NodePath("b:c")},
        {relative, "slice", {int64_t(0), int64_t(1)}, NodePath("a")},
        {relative, "slice", {int64_t(-1)}, NodePath(":c")},
        {relative, "get_as_property_path", {}, NodePath(":a/b:c")},
        {relative, "is_absolute", {}, false},
        {relative, "is_empty", {}, false},
        {absolute, "is_absolute", {}, true},
        {absolute, "slice", {int64_t(0), int64_t(1)}, NodePath("/root")},
        {absolute, "slice", {int64_t(1)}, NodePath("a")},
        {NodePath(), "is_empty", {}, true},
        {NodePath(), "hash", {}, int64_t(0)},
        {NodePath(), "get_name_count", {}, int64_t(0)},
    });
    // A slice from 0 of an absolute path stays absolute.
    EXPECT_TRUE(bool(call_by_name(absolute, "slice", {int64_t(0), int64_t(1)}).operator NodePath().is_absolute()));

    ErrorCapture capture;
    // Unlike slice, get_name refuses -1: it returns an empty value and raises one report.
    EXPECT_EQ(text(call_by_name(relative, "get_name", {int64_t(-1)})), "");
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST(BuiltinMethodTables, Transform2D) {
    // A basis of 2 on both axes with the origin at (2, 0).
    const Transform2D scaled_by_two(Vector2(2, 0), Vector2(0, 2), Vector2(2, 0));
    const Transform2D flipped(Vector2(1, 0), Vector2(0, -1), Vector2());
    const Transform2D skewed(Vector2(1, 0), Vector2(1, 1), Vector2());
    const Transform2D general(Vector2(1, 2), Vector2(3, 4), Vector2(10, 10));
    // In the inverse row, the diagonal basis stays 2 and the origin becomes -(2·2) = -4.
    // affine_inverse halves the basis and gives -(0.5·2) = -1. basis_xform of (1, 1) with columns
    // (1, 2) and (3, 4) sums the columns: (4, 6). basis_xform_inv takes dot products with the
    // columns: (3, 7). Angles and weights are passed as doubles and compared against float calls.
    // looking_at without arguments uses Vector2().
    run_cases({
        // inverse only transposes: not the inverse of a scaled transform.
        {scaled_by_two, "inverse", {}, Transform2D(Vector2(2, 0), Vector2(0, 2), Vector2(-4, 0))},
        {scaled_by_two, "affine_inverse", {}, Transform2D(Vector2(0.5, 0), Vector2(0, 0.5), Vector2(-1, 0))},
        {flipped, "get_scale", {}, Vector2(1, -1)},
        {flipped, "determinant", {}, -1.0},
        {flipped, "is_conformal", {}, true},
        {Transform2D(), "get_skew", {}, 0.0},
        {skewed, "get_skew", {}, double(skewed.get_skew())},
        {general, "basis_xform", {Vector2(1, 1)}, Vector2(4, 6)},
        {general, "basis_xform_inv", {Vector2(1, 1)}, Vector2(3, 7)},
        {general, "get_origin", {}, Vector2(10, 10)},
        {general, "rotated", {0.5}, general.rotated(0.5f)},
        {general, "rotated_local", {0.5}, general.rotated_local(0.5f)},
        {general, "scaled", {Vector2(2, 3)}, general.scaled(Vector2(2, 3))},
        {general, "translated_local", {Vector2(1, 1)}, general.translated_local(Vector2(1, 1))},
        {general, "interpolate_with", {scaled_by_two, 0.25}, general.interpolate_with(scaled_by_two, 0.25f)},
        {general, "looking_at", {}, general.looking_at(Vector2())},
        {general, "is_equal_approx", {general}, true},
        {general, "is_finite", {}, true},
    });
    // A y column of (1, 1) gives a skew of -π/4, about -0.785398.
    EXPECT_NEAR(double(call_by_name(skewed, "get_skew")), -0.785398, 1e-5);

    // A singular basis gives non-finite components and no report.
    ErrorCapture capture;
    // The columns (1, 2) and (2, 4) are parallel, so the determinant is 0.
    const Variant singular = call_by_name(Transform2D(Vector2(1, 2), Vector2(2, 4), Vector2()), "affine_inverse");
    EXPECT_FALSE(bool(call_by_name(singular, "is_finite")));
    EXPECT_TRUE(capture.reports.empty());
}

TEST(BuiltinMethodTables, Basis) {
    // A rotation about y followed by one about x, so the Euler angles of every order are
    // non-trivial.
    const Basis rotation = Basis(Vector3(0, 1, 0), 0.7f) * Basis(Vector3(1, 0, 0), 0.2f);
    // Basis(1, 2, 3, 0, 0, 0, 4, 5, 6) has a zero middle row, so its determinant is 0. The tdot
    // methods dot one row with the argument: for diagonal(2, 3, 4), row y is (0, 3, 0), which
    // gives 3. get_scale of diagonal(-2, 3, 4) expects all three signs flipped. get_euler defaults
    // to YXZ, and 0 selects XYZ. The value 2^32 + 2 expects the default order's result. The static
    // from_scale and from_euler are called on a Basis() base.
    run_cases({
        {Basis(), "determinant", {}, 1.0},
        {diagonal(-1, 1, 1), "determinant", {}, -1.0},
        {Basis(1, 2, 3, 0, 0, 0, 4, 5, 6), "determinant", {}, 0.0},
        {Basis(), "tdotx", {Vector3(5, 6, 7)}, 5.0},
        {Basis(), "tdotz", {Vector3(5, 6, 7)}, 7.0},
        {diagonal(2, 3, 4), "tdoty", {Vector3(1, 1, 1)}, 3.0},
        {diagonal(-2, 3, 4), "get_scale", {}, Vector3(-2, -3, -4)},
        {Basis(), "is_conformal", {}, true},
        {diagonal(2, 2, 2), "is_conformal", {}, true},
        {diagonal(1, 2, 1), "is_conformal", {}, false},
        {rotation, "get_euler", {}, rotation.get_euler(EulerOrder::YXZ)},
        {rotation, "get_euler", {int64_t(4294967298ll)}, rotation.get_euler(EulerOrder::YXZ)},
        {rotation, "get_euler", {int64_t(0)}, rotation.get_euler(EulerOrder::XYZ)},
        {rotation, "rotated", {Vector3(0, 0, 1), 0.4}, rotation.rotated(Vector3(0, 0, 1), 0.4f)},
        {rotation, "slerp", {Basis(), 0.5}, rotation.slerp(Basis(), 0.5f)},
        {rotation, "transposed", {}, rotation.transposed()},
        {rotation, "get_rotation_quaternion", {}, rotation.get_rotation_quaternion()},
        {Basis(), "looking_at", {Vector3(0, 0, -1)}, Basis()},
        {Basis(), "looking_at", {Vector3(0, 0, -1), Vector3(0, 1, 0), true}, diagonal(-1, 1, -1)},
        {Basis(), "from_scale", {Vector3(2, 3, 4)}, diagonal(2, 3, 4)},
        {Basis(), "from_euler", {Vector3(0.1, 0.2, 0.3)}, Basis::from_euler(Vector3(0.1, 0.2, 0.3))},
    });

    // The angle is narrowed before use: angles that differ beyond single precision agree.
    EXPECT_TRUE(same_bits(call_by_name(rotation, "rotated", {Vector3(0, 1, 0), 0.1}),
                          call_by_name(rotation, "rotated", {Vector3(0, 1, 0), 0.1 + 1e-12})));

    {
        ErrorCapture capture;
        // Order 6 is refused: the identity Basis comes back and a report is raised.
        EXPECT_TRUE(equal_value(call_by_name(Basis(), "from_euler", {Vector3(1, 2, 3), int64_t(6)}), Basis()));
        EXPECT_TRUE(has_message(capture, "Invalid Euler order parameter."));
    }
    {
        ErrorCapture capture;
        // Order -1 gives a zero vector and raises a report.
        EXPECT_TRUE(equal_value(call_by_name(rotation, "get_euler", {int64_t(-1)}), Vector3()));
        EXPECT_TRUE(has_message(capture, "Invalid parameter for get_euler(order)"));
    }
    {
        ErrorCapture capture;
        // The target (0, 2, 0) lies along the default up vector. The row expects the matrix below
        // and exactly one report.
        const Variant colinear = call_by_name(Basis(), "looking_at", {Vector3(0, 2, 0)});
        EXPECT_TRUE(equal_value(colinear, from_columns(Vector3(0, 0, -1), Vector3(1, 0, 0), Vector3(0, -1, 0))))
            << text(colinear);
        EXPECT_EQ(capture.reports.size(), 1u);
    }
    // A singular basis inverts to non-finite elements without a report.
    ErrorCapture capture;
    // diagonal(1, 0, 1) has a zero scale on y, so its inverse is not finite.
    EXPECT_FALSE(bool(call_by_name(call_by_name(diagonal(1, 0, 1), "inverse"), "is_finite")));
    EXPECT_TRUE(capture.reports.empty());
}

TEST(BuiltinMethodTables, Transform3D) {
    // A uniform scale of 2 with the origin at (2, 0, 0).
    const Transform3D doubled(diagonal(2, 2, 2), Vector3(2, 0, 0));
    const Transform3D at_one(Basis(), Vector3(1, 0, 0));
    const Transform3D turned(Basis(Vector3(0, 1, 0), 0.5f), Vector3(1, 2, 3));
    // inverse only transposes, so the basis stays 2 and the origin becomes -(2·2) = -4.
    // affine_inverse gives 0.5 and -(0.5·2) = -1. translated adds (1, 0, 0) in parent space, while
    // translated_local first scales it by 2. scaled also scales the origin, from (1, 1, 1) to (2,
    // 2, 2). scaled_local keeps the origin. Looking straight down -z from either origin changes
    // nothing.
    run_cases({
        {doubled, "inverse", {}, Transform3D(diagonal(2, 2, 2), Vector3(-4, 0, 0))},
        {doubled, "affine_inverse", {}, Transform3D(diagonal(0.5, 0.5, 0.5), Vector3(-1, 0, 0))},
        {Transform3D(diagonal(2, 2, 2), Vector3()),
         "translated",
         {Vector3(1, 0, 0)},
         Transform3D(diagonal(2, 2, 2), Vector3(1, 0, 0))},
        {Transform3D(diagonal(2, 2, 2), Vector3()),
         "translated_local",
         {Vector3(1, 0, 0)},
         Transform3D(diagonal(2, 2, 2), Vector3(2, 0, 0))},
        {Transform3D(Basis(), Vector3(1, 1, 1)),
         "scaled",
         {Vector3(2, 2, 2)},
         Transform3D(diagonal(2, 2, 2), Vector3(2, 2, 2))},
        {Transform3D(Basis(), Vector3(1, 1, 1)),
         "scaled_local",
         {Vector3(2, 2, 2)},
         Transform3D(diagonal(2, 2, 2), Vector3(1, 1, 1))},
        {at_one,
         "rotated",
         {Vector3(0, 1, 0), 1.5707963267948966},
         at_one.rotated(Vector3(0, 1, 0), float(1.5707963267948966))},
        {at_one,
         "rotated_local",
         {Vector3(0, 1, 0), 1.5707963267948966},
         at_one.rotated_local(Vector3(0, 1, 0), float(1.5707963267948966))},
        {Transform3D(), "looking_at", {Vector3(0, 0, -1)}, Transform3D()},
        {Transform3D(Basis(), Vector3(1, 2, 3)),
         "looking_at",
         {Vector3(1, 2, 2)},
         Transform3D(Basis(), Vector3(1, 2, 3))},
        {turned, "interpolate_with", {doubled, 0.3}, turned.interpolate_with(doubled, 0.3f)},
        {turned, "orthonormalized", {}, turned.orthonormalized()},
        {turned, "is_equal_approx", {turned}, true},
        {turned, "is_finite", {}, true},
    });
    // A quarter turn about y carries the origin (1, 0, 0) to about (0, 0, -1).
    const Vector3 moved =
        call_by_name(at_one, "rotated", {Vector3(0, 1, 0), 1.5707963267948966}).operator Transform3D().origin;
    EXPECT_NEAR(moved.x, 0, 1e-6);
    EXPECT_NEAR(moved.z, -1, 1e-6);

    ErrorCapture capture;
    // The target is the transform's own origin. The expected result has zero y and z columns, and
    // exactly one report is raised.
    const Variant at_origin = call_by_name(Transform3D(), "looking_at", {Vector3()});
    EXPECT_TRUE(equal_value(at_origin, Transform3D(from_columns(Vector3(0, 0, -1), Vector3(), Vector3()), Vector3())))
        << text(at_origin);
    EXPECT_EQ(capture.reports.size(), 1u);
}

TEST(BuiltinMethodTables, Aabb) {
    const ::AABB unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
    // The corners run from (1, 2, 3) to (5, 7, 9). For get_endpoint, bit 1 adds size.z, bit 4 adds
    // size.x and 7 adds all three sizes. 4294967299 is 2^32 + 3 and expects corner 3 (1, 7, 9), so
    // only the low 32 bits count.
    const ::AABB box(Vector3(1, 2, 3), Vector3(4, 5, 6));
    // abs moves the position by negative sizes: x = 1 - 2 = -1 and z = 1 - 4 = -3. get_volume is
    // signed: 2 · -3 · 4 = -24. has_point includes the far corner. Boxes touching only at x = 1 do
    // not intersect, yet their intersection is a zero-width box. merge with the empty box at the
    // origin stretches the result to include the origin. get_support toward (1, -1, 0) takes max x
    // and min y: (5, 2, 3). Equal sides report axis 0. A segment that starts inside returns its
    // start, and a ray with zero direction returns its origin.
    run_cases({
        {::AABB(Vector3(1, 1, 1), Vector3(-2, 3, -4)), "abs", {}, ::AABB(Vector3(-1, 1, -3), Vector3(2, 3, 4))},
        {::AABB(Vector3(1, 1, 1), Vector3(-2, 3, -4)), "has_volume", {}, false},
        {::AABB(Vector3(1, 1, 1), Vector3(-2, 0, -4)), "has_surface", {}, false},
        {box, "get_center", {}, Vector3(3, 4.5, 6)},
        {::AABB(Vector3(), Vector3(2, -3, 4)), "get_volume", {}, -24.0},
        {unit, "has_point", {Vector3(1, 1, 1)}, true},
        {unit, "has_point", {Vector3(0.5, 0, 0.5)}, true},
        {unit, "has_point", {Vector3(1.001, 0.5, 0.5)}, false},
        {unit, "intersects", {::AABB(Vector3(1, 0, 0), Vector3(1, 1, 1))}, false},
        {unit,
         "intersection",
         {::AABB(Vector3(1, 0, 0), Vector3(1, 1, 1))},
         ::AABB(Vector3(1, 0, 0), Vector3(0, 1, 1))},
        {unit, "intersection", {::AABB(Vector3(2, 0, 0), Vector3(1, 1, 1))}, ::AABB()},
        {unit, "encloses", {unit}, true},
        {unit, "encloses", {::AABB(Vector3(0, 0, 0), Vector3(1, 1.0001, 1))}, false},
        {::AABB(Vector3(5, 5, 5), Vector3(1, 1, 1)), "merge", {::AABB()}, ::AABB(Vector3(), Vector3(6, 6, 6))},
        {box, "get_support", {Vector3()}, Vector3(1, 2, 3)},
        {box, "get_support", {Vector3(1, -1, 0)}, Vector3(5, 2, 3)},
        {::AABB(Vector3(), Vector3(2, 2, 2)), "get_longest_axis_index", {}, int64_t(0)},
        {::AABB(Vector3(), Vector3(2, 2, 2)), "get_shortest_axis", {}, Vector3(1, 0, 0)},
        {::AABB(Vector3(), Vector3(1, 2, 2)), "get_longest_axis_index", {}, int64_t(1)},
        {::AABB(Vector3(), Vector3(1, 2, 2)), "get_shortest_axis_index", {}, int64_t(0)},
        {::AABB(Vector3(), Vector3(3, 3, 1)), "get_shortest_axis_index", {}, int64_t(2)},
        {::AABB(Vector3(), Vector3(3, 3, 1)), "get_shortest_axis_size", {}, 1.0},
        {::AABB(Vector3(), Vector3(3, 7, 1)), "get_longest_axis_size", {}, 7.0},
        {box, "get_endpoint", {int64_t(0)}, Vector3(1, 2, 3)},
        {box, "get_endpoint", {int64_t(1)}, Vector3(1, 2, 9)},
        {box, "get_endpoint", {int64_t(4)}, Vector3(5, 2, 3)},
        {box, "get_endpoint", {int64_t(7)}, Vector3(5, 7, 9)},
        {box, "get_endpoint", {int64_t(4294967299ll)}, Vector3(1, 7, 9)},
        {unit, "grow", {0.5}, ::AABB(Vector3(-0.5, -0.5, -0.5), Vector3(2, 2, 2))},
        {unit, "expand", {Vector3(2, -1, 0.5)}, ::AABB(Vector3(0, -1, 0), Vector3(2, 2, 1))},
        {unit, "intersects_plane", {Plane(Vector3(0, 1, 0), 0)}, true},
        {unit, "intersects_plane", {Plane(Vector3(0, 1, 0), 1)}, false},
        {unit, "intersects_plane", {Plane(Vector3(0, 1, 0), -1)}, false},
        {unit, "intersects_segment", {Vector3(0.2, 0.2, 0.2), Vector3(0.8, 0.8, 0.8)}, Vector3(0.2, 0.2, 0.2)},
        {unit, "intersects_segment", {Vector3(-2, 0.5, 0.5), Vector3(-1, 0.5, 0.5)}, Variant()},
        {unit, "intersects_ray", {Vector3(-5, 0.5, 0.5), Vector3(1, 0, 0)}, Vector3(0, 0.5, 0.5)},
        {unit, "intersects_ray", {Vector3(0.5, 0.5, 0.5), Vector3()}, Vector3(0.5, 0.5, 0.5)},
        {unit, "intersects_ray", {Vector3(-5, 0.5, 0.5), Vector3(-1, 0, 0)}, Variant()},
        {unit, "intersects_ray", {Vector3(2, 0.5, -3), Vector3(0, 0, 1)}, Variant()},
        {unit, "is_equal_approx", {unit}, true},
        {unit, "is_finite", {}, true},
    });
    // Other types convert: a Vector2 point is (x, y, 0); an int is the origin.
    EXPECT_TRUE(bool(call_by_name(::AABB(Vector3(0, 0, 0), Vector3(2, 3, 1)), "has_point", {Vector2(1, 2)})));
    // The int converts to the origin, which lies inside unit.
    EXPECT_TRUE(bool(call_by_name(unit, "has_point", {int64_t(9)})));

    // 8 and -1 fall outside corners 0 to 7. Each gives a zero vector and one failure report.
    for (int64_t corner : {int64_t(8), int64_t(-1)}) {
        ErrorCapture capture;
        EXPECT_TRUE(equal_value(call_by_name(box, "get_endpoint", {corner}), Vector3()));
        EXPECT_EQ(capture.single_error(), "Method/function failed. Returning: Vector3()");
    }
}

TEST(BuiltinMethodTables, Dictionary) {
    Dictionary ab;
    ab["a"] = 1;
    ab["b"] = 2;
    Dictionary ba;
    ba["b"] = 2;
    // ba holds the same entries as ab, inserted in the opposite order.
    ba["a"] = 1;
    Dictionary a0;
    a0["a"] = 0;
    Dictionary same_values;
    same_values["a"] = 1;
    // Both keys share the value 1, so find_key has two candidates.
    same_values["b"] = 1;
    Array keys_absent;
    keys_absent.push_back("a");
    // "zz" is never a key, so has_all with this array must fail.
    keys_absent.push_back("zz");
    // get without a default gives Nil for a missing key, and with 9 as default gives 9. has_all of
    // an empty array is true. find_key expects "a", the key inserted first. recursive_equal
    // ignores insertion order, so ab matches ba. The untyped dictionary reports 0 as its typed key
    // builtin and an empty class name.
    run_cases({
        {Dictionary(), "hash", {}, int64_t(2697048408u)},
        {ab, "size", {}, int64_t(2)},
        {ab, "get", {"c"}, Variant()},
        {ab, "get", {"c", 9}, int64_t(9)},
        {ab, "get", {"b"}, int64_t(2)},
        {ab, "has", {"a"}, true},
        {ab, "has_all", {Array()}, true},
        {Dictionary(a0), "has_all", {keys_absent}, false},
        {same_values, "find_key", {int64_t(1)}, "a"},
        {same_values, "find_key", {int64_t(2)}, Variant()},
        {ab, "recursive_equal", {ba, int64_t(0)}, true},
        {ab, "recursive_equal", {a0, int64_t(101)}, false},
        {ab, "is_typed", {}, false},
        {ab, "get_typed_key_builtin", {}, int64_t(0)},
        {ab, "get_typed_key_class_name", {}, StringName()},
        {ab, "is_read_only", {}, false},
    });
    // The script of an untyped dictionary is an Object value holding nothing.
    const Variant script = call_by_name(ab, "get_typed_key_script");
    // The result is an Object-typed Variant, not Nil, even though it holds no object.
    EXPECT_EQ(script.get_type(), Variant::OBJECT);
    EXPECT_EQ(script.get_validated_object(), nullptr);

    // merge keeps existing values unless told to overwrite; "a" keeps its place.
    Dictionary target = a0.duplicate();
    // Without overwrite, the existing "a": 0 stays and only "b" is added.
    call_by_name(target, "merge", {ab});
    EXPECT_EQ(text(Variant(target)), "{ \"a\": 0, \"b\": 2 }");
    // With overwrite true, "a" takes ab's value 1 and keeps its first place.
    call_by_name(target, "merge", {ab, true});
    EXPECT_EQ(text(Variant(target)), "{ \"a\": 1, \"b\": 2 }");

    // duplicate is shallow by default, deep when asked.
    Dictionary holder;
    Array shared;
    holder["list"] = shared;
    // The shallow copy shares the inner array, so a push through it grows shared to 1.
    Dictionary shallow = call_by_name(holder, "duplicate");
    // The deep copy gets its own array, so pushing through it leaves shared at 1.
    Dictionary deep = call_by_name(holder, "duplicate", {true});
    Array(shallow["list"]).push_back(1);
    EXPECT_EQ(shared.size(), 1);
    Array(deep["list"]).push_back(1);
    EXPECT_EQ(shared.size(), 1);
}

TEST(BuiltinMethodTables, ReadOnlyAndTypedDictionariesRefuseThroughReports) {
    Dictionary locked;
    locked["a"] = 1;
    call_by_name(locked, "make_read_only");
    // The second call is made on an already locked dictionary, outside any capture.
    call_by_name(locked, "make_read_only");
    Dictionary other;
    other["b"] = 2;
    {
        ErrorCapture capture;
        Callable::CallError error;
        // set returns false, yet the call error stays CALL_OK: the refusal is reported, not
        // signalled through the error.
        EXPECT_FALSE(bool(call_by_name(locked, "set", {"a", 5}, error)));
        EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
        EXPECT_FALSE(bool(call_by_name(locked, "erase", {"a"})));
        call_by_name(locked, "clear");
        call_by_name(locked, "sort");
        call_by_name(locked, "merge", {other});
        // Five refused changes (set, erase, clear, sort, merge) give exactly five reports.
        EXPECT_EQ(capture.reports.size(), 5u);
        EXPECT_TRUE(has_message(capture, "Dictionary is in read-only state."));
    }
    {
        ErrorCapture capture;
        // On the locked dictionary, get_or_add with a new key returns the default 3 with no report
        // and adds nothing, as the next check shows.
        EXPECT_EQ(int64_t(call_by_name(locked, "get_or_add", {"z", 3})), 3);
        EXPECT_TRUE(capture.reports.empty());
    }
    EXPECT_EQ(text(Variant(locked)), "{ \"a\": 1 }");
    // merged builds a new dictionary that is not read-only and holds both entries.
    const Dictionary merged = call_by_name(locked, "merged", {other});
    EXPECT_FALSE(merged.is_read_only());
    EXPECT_EQ(merged.size(), 2);
    // The Dictionary copy of locked still reports read-only.
    EXPECT_TRUE(bool(call_by_name(Dictionary(locked), "is_read_only")));

    // assign does not consult the read-only flag.
    Dictionary x;
    x["x"] = 1;
    // assign replaces the whole content of the locked dictionary.
    call_by_name(locked, "assign", {x});
    EXPECT_EQ(text(Variant(locked)), "{ \"x\": 1 }");

    Dictionary typed;
    // Keys are typed as int and values are left untyped.
    typed.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
    ErrorCapture capture;
    // A Vector2 key is refused with the typed-key report.
    EXPECT_FALSE(bool(call_by_name(typed, "set", {Vector2(1, 2), 1})));
    EXPECT_TRUE(has_message(capture,
                            "Attempted to set a variable of type 'Vector2' into a TypedDictionary.Key of type 'int'."));
    EXPECT_FALSE(bool(call_by_name(typed, "has", {Vector2(1, 2)})));
    // Lookups with the wrongly typed key find nothing: has is false and get falls back to 7, with
    // nothing stored.
    EXPECT_EQ(int64_t(call_by_name(typed, "get", {Vector2(1, 2), 7})), 7);
    EXPECT_EQ(typed.size(), 0);
}

TEST(BuiltinMethodTables, ExpressionsCallTheMethods) {
    struct ExpressionCase {
        const char *source;
        Variant expected;
    };
    // In the AABB row, the sizes are (1, 2, 3), so the longest axis is index 2.
    const ExpressionCase cases[] = {
        {"Basis().determinant()", 1.0},
        {"NodePath(\"a/b:c\").get_subname(0)", StringName("c")},
        {"{\"k\": 3}.get(\"k\")", int64_t(3)},
        {"AABB(Vector3(), Vector3(1, 2, 3)).get_longest_axis_index()", int64_t(2)},
    };
    for (const ExpressionCase &row : cases) {
        Expression expression;
        ASSERT_EQ(expression.parse(row.source), OK) << row.source;
        const Variant result = expression.execute();
        EXPECT_FALSE(expression.has_execute_failed()) << row.source;
        // same_bits is used here, so the parser's call must give the exact result type, such as
        // int64 3 and not a float.
        EXPECT_TRUE(same_bits(result, row.expected)) << row.source << " gave " << text(result);
    }
}

TEST(BuiltinMethodTables, Projection) {
    // A frustum with left -2, right 2, bottom -1, top 1, near 1 and far 10. The x scale is
    // 2n/(r-l) = 2/4 = 0.5 and the y scale is 2/2 = 1. The z entry is -(f+n)/(f-n) = -11/9 and the
    // w entry is -2fn/(f-n) = -20/9.
    const Projection frustum(Vector4(0.5, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, float(-11.0 / 9.0), -1),
                             Vector4(0, 0, float(-20.0 / 9.0), 0));
    // 60 degrees of field of view, aspect 1.5, near 0.1 and far 100.
    const Projection perspective = Projection::create_perspective(60, 1.5, 0.1, 100);
    Projection zero;
    zero.set_zero();
    // create_frustum_aspect with size 2 and aspect 2 rebuilds the same frustum. With the flag
    // true, the expected bounds are halved vertically and horizontally. Degenerate perspectives
    // (aspect 0, near equal to far, field of view 0) and create_for_hmd with eyes 0 or 3 give the
    // identity. get_fovy with aspect 0 gives 0. The identity reports a field of view of 90 and
    // counts as orthogonal. Plane indices 6 and -1 give Plane().
    run_cases({
        {Projection(), "create_frustum", {-2.0, 2.0, -1.0, 1.0, 1.0, 10.0}, frustum},
        {Projection(), "create_frustum_aspect", {2.0, 2.0, Vector2(), 1.0, 10.0}, frustum},
        {Projection(),
         "create_frustum_aspect",
         {2.0, 2.0, Vector2(), 1.0, 10.0, true},
         Projection::create_frustum(-1, 1, -0.5, 0.5, 1, 10)},
        {Projection(),
         "create_orthogonal_aspect",
         {2.0, 2.0, 1.0, 10.0},
         Projection::create_orthogonal(-2, 2, -1, 1, 1, 10)},
        {Projection(),
         "create_orthogonal_aspect",
         {2.0, 2.0, 1.0, 10.0, true},
         Projection::create_orthogonal(-1, 1, -0.5, 0.5, 1, 10)},
        {Projection(), "create_perspective", {60.0, 1.5, 0.1, 100.0}, perspective},
        {Projection(), "create_perspective", {60.0, 0.0, 0.1, 100.0}, Projection()},
        {Projection(), "create_perspective", {60.0, 1.5, 5.0, 5.0}, Projection()},
        {Projection(), "create_perspective", {0.0, 1.5, 0.1, 100.0}, Projection()},
        {Projection(), "create_for_hmd", {int64_t(0), 1.0, 0.06, 0.12, 0.05, 1.0, 0.1, 100.0}, Projection()},
        {Projection(), "create_for_hmd", {int64_t(3), 1.0, 0.06, 0.12, 0.05, 1.0, 0.1, 100.0}, Projection()},
        {Projection(), "get_fovy", {90.0, 1.0}, 90.0},
        {Projection(), "get_fovy", {37.0, 0.0}, 0.0},
        {Projection(), "get_fov", {}, 90.0},
        {Projection(), "is_orthogonal", {}, true},
        {Projection::create_orthogonal(-1, 2, -3, 4, 1, 9), "is_orthogonal", {}, true},
        {Projection::create_fit_aabb(::AABB(Vector3(1, 2, 3), Vector3(2, 2, 2))), "is_orthogonal", {}, true},
        {perspective, "is_orthogonal", {}, false},
        {perspective, "get_z_near", {}, double(perspective.get_z_near())},
        {perspective, "flipped_y", {}, perspective.flipped_y()},
        {perspective, "perspective_znear_adjusted", {1.0}, perspective.perspective_znear_adjusted(1)},
        {perspective,
         "get_projection_plane",
         {int64_t(Projection::PLANE_LEFT)},
         perspective.get_projection_plane(Projection::PLANE_LEFT)},
        {perspective, "get_projection_plane", {int64_t(6)}, Plane()},
        {perspective, "get_projection_plane", {int64_t(-1)}, Plane()},
        {perspective, "jitter_offseted", {Vector2(1, 2)}, perspective.jitter_offseted(Vector2(1, 2))},
        {perspective, "inverse", {}, perspective.inverse()},
        {perspective, "get_pixels_per_meter", {int64_t(1000)}, int64_t(perspective.get_pixels_per_meter(1000))},
    });
    // Flipping y twice restores the matrix exactly.
    EXPECT_TRUE(same_bits(call_by_name(call_by_name(perspective, "flipped_y"), "flipped_y"), perspective));

    // The near distance of a perspective projection comes back; the inverse undoes it.
    EXPECT_NEAR(double(call_by_name(perspective, "get_z_near")), 0.1, 1e-6);
    // The far distance is checked with a looser tolerance of 1e-2.
    EXPECT_NEAR(double(call_by_name(perspective, "get_z_far")), 100.0, 1e-2);
    // The product must be the identity to within 1e-4 in every cell.
    const Projection product = perspective * perspective.inverse();
    for (int c = 0; c < 4; c++) {
        for (int r = 0; r < 4; r++) {
            EXPECT_NEAR(product.columns[c][r], c == r ? 1.0 : 0.0, 1e-4);
        }
    }
    // A near plane faces away from the view (+z) and passes through z = -near.
    const Plane near_plane = call_by_name(perspective, "get_projection_plane", {int64_t(0)});
    // The near plane's normal faces +z and its d is -0.1, which puts the plane at z = -near.
    EXPECT_NEAR(near_plane.normal.z, 1.0, 1e-6);
    EXPECT_NEAR(near_plane.d, -0.1, 1e-5);

    // jitter_offseted converts its argument: a Vector3 gives its x and y, an int nothing.
    EXPECT_TRUE(equal_value(call_by_name(perspective, "jitter_offseted", {Vector3(1, 2, 3)}),
                            perspective.jitter_offseted(Vector2(1, 2))));
    // An int argument expects the projection unchanged.
    EXPECT_TRUE(equal_value(call_by_name(perspective, "jitter_offseted", {int64_t(5)}), perspective));

    // Pixels per metre truncate toward zero, both ways.
    Projection wide = Projection::create_orthogonal(-5, 5, -1, 1, 1, 10);
    // The view is 10 wide. The expected 2 and -2 match 2.9 and -2.9 cut toward zero, not rounded
    // down.
    EXPECT_EQ(int64_t(call_by_name(wide, "get_pixels_per_meter", {int64_t(29)})), 2);
    EXPECT_EQ(int64_t(call_by_name(wide, "get_pixels_per_meter", {int64_t(-29)})), -2);
}

TEST(BuiltinMethodTables, ProjectionRefusalsReportAndReturnAMatrix) {
    {
        ErrorCapture capture;
        // Right equals left (both 1), so the first check refuses the call. The identity comes back
        // with a single report.
        const Variant refused = call_by_name(Projection(), "create_frustum", {1.0, 1.0, 1.0, -1.0, 10.0, 0.1});
        EXPECT_TRUE(equal_value(refused, Projection()));
        EXPECT_EQ(capture.single_error(), "Condition \"p_right <= p_left\" is true.");
    }
    for (int64_t eye : {int64_t(0), int64_t(1), int64_t(2)}) {
        ErrorCapture capture;
        // Near and far are both 1, so the far check refuses the call.
        const Projection result =
            call_by_name(Projection(), "create_perspective_hmd", {70.0, 1.0, 1.0, 1.0, false, eye, 0.06, 2.0});
        EXPECT_EQ(capture.single_error(), "Condition \"p_far <= p_near\" is true.");
        Projection expected;
        // Only the x offset of the identity is set: half of the 0.06 interocular distance,
        // positive for eye 1 and negative for eye 2. Eye 0 leaves it at 0.
        expected.columns[3][0] = eye == 1 ? 0.03f : (eye == 2 ? -0.03f : 0.0f);
        EXPECT_TRUE(result == expected) << text(Variant(result));
    }
    ErrorCapture capture;
    Projection zero;
    zero.set_zero();
    // A zero matrix cannot be inverted. The call returns its input unchanged and reports the zero
    // pivot.
    EXPECT_TRUE(equal_value(call_by_name(zero, "inverse"), zero));
    EXPECT_EQ(capture.single_error(), "Condition \"0.0 == r0[0]\" is true.");
}
