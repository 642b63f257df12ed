/*
 * Checks core Variant behaviour. It covers type names, the mapping from native C++ values to
 * Variant types, and the reference-counted holder that packed arrays share. It also checks zeroed
 * payload bytes, pooled blocks for large math types, truthiness and zeroing per type, moves,
 * shared and releasing types, object lifetime, and Variant::construct by type. VariantInternal
 * exposes holder and payload pointers, so several checks compare addresses rather than values.
 */
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>

using variant_test::text;

namespace {

// The script-facing TYPE_ names must equal the type enumerators; the check covers both ends of the
// list.
static_assert(Variant::TYPE_NIL == Variant::NIL && Variant::TYPE_PACKED_VECTOR4_ARRAY == Variant::PACKED_VECTOR4_ARRAY,
              "Script names are aliases of the type numbers.");
// The names table and the release table checks below assume exactly this many types, so adding a
// type means updating them.
static_assert(Variant::VARIANT_MAX == 39, "39 types.");

// Each index's name must map back to the same index. Out-of-range types give an empty name, and
// lookups are exact and case-sensitive, so "Int", a prefix or the empty string all give
// VARIANT_MAX.
TEST(VariantTypeNames, EveryNameRoundTripsAndOutsidersAreRefused) {
    const char *const names[] = {
        "Nil",
        "bool",
        "int",
        "float",
        "String",
        "Vector2",
        "Vector2i",
        "Rect2",
        "Rect2i",
        "Vector3",
        "Vector3i",
        "Transform2D",
        "Vector4",
        "Vector4i",
        "Plane",
        "Quaternion",
        "AABB",
        "Basis",
        "Transform3D",
        "Projection",
        "Color",
        "StringName",
        "NodePath",
        "RID",
        "Object",
        "Callable",
        "Signal",
        "Dictionary",
        "Array",
        "PackedByteArray",
        "PackedInt32Array",
        "PackedInt64Array",
        "PackedFloat32Array",
        "PackedFloat64Array",
        "PackedStringArray",
        "PackedVector2Array",
        "PackedVector3Array",
        "PackedColorArray",
        "PackedVector4Array",
    };
    // Keeps the table in step with the enum, so the loop below cannot read past it.
    ASSERT_EQ(sizeof(names) / sizeof(names[0]), size_t(Variant::VARIANT_MAX));
    for (int i = 0; i < Variant::VARIANT_MAX; i++) {
        EXPECT_EQ(text(Variant::get_type_name(Variant::Type(i))), names[i]);
        EXPECT_EQ(Variant::get_type_by_name(names[i]), Variant::Type(i)) << names[i];
    }
    EXPECT_EQ(text(Variant::get_type_name(Variant::VARIANT_MAX)), "");
    EXPECT_EQ(text(Variant::get_type_name(Variant::Type(-1))), "");
    EXPECT_EQ(Variant::get_type_by_name("Int"), Variant::VARIANT_MAX);
    EXPECT_EQ(Variant::get_type_by_name("in"), Variant::VARIANT_MAX);
    EXPECT_EQ(Variant::get_type_by_name(""), Variant::VARIANT_MAX);
}

// Every native integer width, including unsigned types and ObjectID, becomes INT, and float and
// double become FLOAT. Vector<Plane> and Vector<Variant> become ARRAY, while Vector<StringName>
// becomes PACKED_STRING_ARRAY. A null Object pointer still yields OBJECT, not NIL.
TEST(VariantConstruction, NativeValuesGetTheirTypes) {
    const struct {
        Variant value;
        Variant::Type type;
    } cases[] = {
        {Variant(), Variant::NIL},
        {Variant(true), Variant::BOOL},
        {Variant(short(-3)), Variant::INT},
        {Variant((signed char)-3), Variant::INT},
        {Variant((unsigned char)200), Variant::INT},
        {Variant(7u), Variant::INT},
        {Variant(int64_t(1) << 40), Variant::INT},
        {Variant(ObjectID(uint64_t(5))), Variant::INT},
        {Variant(1.5f), Variant::FLOAT},
        {Variant(1.5), Variant::FLOAT},
        {Variant("abc"), Variant::STRING},
        {Variant(StringName("abc")), Variant::STRING_NAME},
        {Variant(NodePath("a/b")), Variant::NODE_PATH},
        {Variant(Vector2(1, 2)), Variant::VECTOR2},
        {Variant(Vector2i(1, 2)), Variant::VECTOR2I},
        {Variant(Rect2()), Variant::RECT2},
        {Variant(Rect2i()), Variant::RECT2I},
        {Variant(Vector3()), Variant::VECTOR3},
        {Variant(Vector3i()), Variant::VECTOR3I},
        {Variant(Transform2D()), Variant::TRANSFORM2D},
        {Variant(Vector4()), Variant::VECTOR4},
        {Variant(Vector4i()), Variant::VECTOR4I},
        {Variant(Plane()), Variant::PLANE},
        {Variant(Quaternion()), Variant::QUATERNION},
        {Variant(AABB()), Variant::AABB},
        {Variant(Basis()), Variant::BASIS},
        {Variant(Transform3D()), Variant::TRANSFORM3D},
        {Variant(Projection()), Variant::PROJECTION},
        {Variant(Color()), Variant::COLOR},
        {Variant(RID::from_uint64(9)), Variant::RID},
        {Variant(static_cast<Object *>(nullptr)), Variant::OBJECT},
        {Variant(Callable()), Variant::CALLABLE},
        {Variant(Signal()), Variant::SIGNAL},
        {Variant(Dictionary()), Variant::DICTIONARY},
        {Variant(Array()), Variant::ARRAY},
        {Variant(PackedByteArray()), Variant::PACKED_BYTE_ARRAY},
        {Variant(PackedInt32Array()), Variant::PACKED_INT32_ARRAY},
        {Variant(PackedInt64Array()), Variant::PACKED_INT64_ARRAY},
        {Variant(PackedFloat32Array()), Variant::PACKED_FLOAT32_ARRAY},
        {Variant(PackedFloat64Array()), Variant::PACKED_FLOAT64_ARRAY},
        {Variant(PackedStringArray()), Variant::PACKED_STRING_ARRAY},
        {Variant(PackedVector2Array()), Variant::PACKED_VECTOR2_ARRAY},
        {Variant(PackedVector3Array()), Variant::PACKED_VECTOR3_ARRAY},
        {Variant(PackedColorArray()), Variant::PACKED_COLOR_ARRAY},
        {Variant(PackedVector4Array()), Variant::PACKED_VECTOR4_ARRAY},
        {Variant(Vector<Plane>()), Variant::ARRAY},
        {Variant(Vector<Variant>()), Variant::ARRAY},
        {Variant(Vector<StringName>()), Variant::PACKED_STRING_ARRAY},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.value.get_type(), c.type) << text(Variant::get_type_name(c.type));
    }
}

TEST(VariantConstruction, IntegerPatternsAndSpecialSources) {
    // All 64 bits set are kept as a bit pattern, so reading the value back as int64_t gives -1.
    const Variant all_ones(0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(all_ones.get_type(), Variant::INT);
    EXPECT_EQ(int64_t(all_ones), -1);
    EXPECT_EQ(int64_t(Variant(ObjectID(uint64_t(5)))), 5);
    EXPECT_EQ(int64_t(Variant(0xFFFFFFFFu)), int64_t(0xFFFFFFFF)); // Zero-extended.

    // A null C string produces an empty STRING, not NIL.
    const Variant null_text(static_cast<const char *>(nullptr));
    EXPECT_EQ(null_text.get_type(), Variant::STRING);
    EXPECT_TRUE(String(null_text).is_empty());

    // Each StringName becomes one string in order, and the empty StringName gives an empty string,
    // so the size stays 2.
    Vector<StringName> names;
    names.push_back(StringName("a"));
    names.push_back(StringName());
    const PackedStringArray strings = Variant(names);
    ASSERT_EQ(strings.size(), 2);
    EXPECT_EQ(text(strings[0]), "a");
    EXPECT_EQ(text(strings[1]), "");

    Vector<Plane> planes;
    planes.push_back(Plane(1, 2, 3, 4));
    // Planes have no packed array type, so they go into an Array of PLANE values.
    const Array plane_array = Variant(planes);
    ASSERT_EQ(plane_array.size(), 1);
    EXPECT_EQ(plane_array[0].get_type(), Variant::PLANE);
}

// Copying a packed-array Variant shares one holder and raises its count to 2 instead of copying
// the data. is_shared still reports false, because it covers only objects, dictionaries and
// arrays. Leaving the scope drops the count back to 1.
TEST(VariantPackedArrays, CopiesShareOneHolder) {
    PackedInt32Array ints;
    ints.push_back(1);
    Variant a(ints);
    {
        const Variant b = a;
        EXPECT_EQ(VariantInternal::get_packed_array_holder(&a), VariantInternal::get_packed_array_holder(&b));
        EXPECT_EQ(VariantInternal::get_packed_array_holder(&a)->refcount.get(), 2u);
        EXPECT_TRUE(a.identity_compare(b));
        EXPECT_FALSE(a.is_shared());
        EXPECT_FALSE(b.is_shared());

        // A write through one value is seen through the other.
        VariantInternal::get<PackedInt32Array>(&a)->set(0, 42);
        EXPECT_EQ(PackedInt32Array(b)[0], 42);
    }
    EXPECT_EQ(VariantInternal::get_packed_array_holder(&a)->refcount.get(), 1u);

    // Same-type assignment moves to the other holder.
    Variant c(PackedInt32Array{});
    // c now refers to a's holder, so that holder counts 2 users.
    c = a;
    EXPECT_EQ(VariantInternal::get_packed_array_holder(&c), VariantInternal::get_packed_array_holder(&a));
    EXPECT_EQ(VariantInternal::get_packed_array_holder(&a)->refcount.get(), 2u);
}

// A holder that is being released elsewhere (count already 0) cannot be
// shared: a copy gets a new empty holder, an assignment keeps what it had.
TEST(VariantPackedArrays, HolderThatCannotBeReferencedIsNotShared) {
    PackedInt32Array ints;
    ints.push_back(7);
    const Variant source(ints);
    // The holder is reached through a const Variant, so const_cast is needed to set its count.
    Variant::PackedArrayRefBase *holder =
        const_cast<Variant::PackedArrayRefBase *>(VariantInternal::get_packed_array_holder(&source));
    holder->refcount.init(0);

    const Variant copy(source);
    EXPECT_NE(VariantInternal::get_packed_array_holder(&copy), holder);
    EXPECT_EQ(copy.get_type(), Variant::PACKED_INT32_ARRAY);
    EXPECT_TRUE(PackedInt32Array(copy).is_empty());
    EXPECT_EQ(VariantInternal::get_packed_array_holder(&copy)->refcount.get(), 1u);

    PackedInt32Array old;
    old.push_back(1);
    Variant target(old);
    target = source;
    EXPECT_EQ(PackedInt32Array(target)[0], 1);

    holder->refcount.init(1); // Let the source release it normally.
}

// Every constructor zeroes the payload before storing, so the bytes after a
// plain value are always zero, whatever the storage held before.
TEST(VariantPayload, BytesAfterAPlainValueAreZero) {
    // Each sample is copied into storage filled with 0xAB. A bool uses payload byte 0; INT, FLOAT,
    // Vector2, Vector2i and RID use 8 bytes; Vector3 and Vector3i use 12. Every byte from there to
    // 16 must be zero. Rect2 fills all 16 bytes, so it checks nothing beyond.
    const Variant samples[] = {
        Variant(true),
        Variant(-1),
        Variant(2.5),
        Variant(Vector2(1, 2)),
        Variant(Vector2i(1, 2)),
        Variant(Vector3(1, 2, 3)),
        Variant(Vector3i(1, 2, 3)),
        Variant(::RID::from_uint64(9)),
        Variant(Rect2(1, 2, 3, 4)),
    };
    for (const Variant &sample : samples) {
        // alignas gives the raw buffer the alignment that placement new of a Variant needs.
        alignas(Variant) uint8_t storage[sizeof(Variant)];
        std::memset(storage, 0xAB, sizeof(storage));
        Variant *value = new (storage) Variant(sample); // Copies keep the zeros.
        // The payload is the 16 bytes after the 32-bit tag and its padding.
        const uint8_t *payload = storage + 8;
        size_t used = 16;
        switch (value->get_type()) {
            case Variant::BOOL:
                used = 1;
                break;
            case Variant::INT:
            case Variant::FLOAT:
            case Variant::VECTOR2:
            case Variant::VECTOR2I:
            case Variant::RID:
                used = 8;
                break;
            case Variant::VECTOR3:
            case Variant::VECTOR3I:
                used = 12;
                break;
            default:
                break;
        }
        for (size_t i = used; i < 16; i++) {
            EXPECT_EQ(payload[i], 0) << Variant::get_type_name(value->get_type()).utf8().get_data() << " byte " << i;
        }
        // The value lives in raw storage, so it is destroyed by hand.
        value->~Variant();
    }
    // Built from the native value over dirty storage.
    alignas(Variant) uint8_t storage[sizeof(Variant)];
    std::memset(storage, 0xAB, sizeof(storage));
    Variant *v3 = new (storage) Variant(Vector3(1, 2, 3));
    // Vector3 uses payload bytes 0 to 11, so bytes 12 and 15, at offsets 20 and 23, must be zero
    // rather than 0xAB.
    EXPECT_EQ(storage[8 + 12], 0);
    EXPECT_EQ(storage[8 + 15], 0);
    v3->~Variant();
    Variant *b = new (storage) Variant(true);
    // A bool uses only byte 0, so byte 1 must be zero.
    EXPECT_EQ(storage[8 + 1], 0);
    EXPECT_EQ(storage[8 + 15], 0);
    b->~Variant();
}

// Transform3D lives in a separate block. Assigning a Transform3D over another keeps a's block and
// copies into it, while n, which held an INT, gets its own block rather than sharing source's. The
// last check expects the next Transform3D to land in the block freed by clearing the Basis, so
// both types draw from one pool and freed blocks are reused first.
TEST(VariantPools, SameTypeAssignmentReusesTheBlockAndFreedBlocksComeBackFirst) {
    Transform3D moved;
    moved.origin = Vector3(1, 2, 3);
    const Variant source{moved};
    Variant a{Transform3D()};
    const Transform3D *block = VariantInternal::get<Transform3D>(&a);
    a = source;
    EXPECT_EQ(VariantInternal::get<Transform3D>(&a), block);
    EXPECT_TRUE(VariantInternal::get<Transform3D>(&a)->origin == Vector3(1, 2, 3));

    // Assigning to an INT value takes a new block.
    Variant n(5);
    n = source;
    EXPECT_NE(VariantInternal::get<Transform3D>(&n), VariantInternal::get<Transform3D>(&source));

    Variant basis{Basis()};
    const void *basis_block = VariantInternal::get<Basis>(&basis);
    basis.clear();
    const Variant next{Transform3D()};
    EXPECT_EQ(static_cast<const void *>(VariantInternal::get<Transform3D>(&next)), basis_block);
}

// booleanize, bool() and is_zero must agree in every case: a value is false exactly when it is its
// type's zero. -0.0 counts as zero but NaN does not, including inside a Vector2.
// Default-constructed Transform2D, Quaternion, Basis, Projection and AABB are false.
// Color(0,0,0,1) is false while Color(0,0,0,0) is true. Empty containers and null objects are
// false.
TEST(VariantTruth, ZeroOfEachTypeIsFalse) {
    const struct {
        Variant value;
        bool truth;
    } cases[] = {
        {Variant(), false},
        {Variant(false), false},
        {Variant(0), false},
        {Variant(0.0), false},
        {Variant(-0.0), false},
        {Variant(NAN), true},
        {Variant(1), true},
        {Variant(""), false},
        {Variant("a"), true},
        {Variant(Vector2(1, 0)), true},
        {Variant(Vector2(-0.0f, 0)), false},
        {Variant(Vector2(NAN, 0)), true},
        {Variant(Vector2i(0, 1)), true},
        {Variant(Transform2D()), false},
        {Variant(Color(0, 0, 0, 1)), false},
        {Variant(Color(0, 0, 0, 0)), true},
        {Variant(Quaternion()), false},
        {Variant(Basis()), false},
        {Variant(Projection()), false},
        {Variant(AABB()), false},
        {Variant(StringName()), false},
        {Variant(StringName("x")), true},
        {Variant(NodePath()), false},
        {Variant(RID()), false},
        {Variant(RID::from_uint64(3)), true},
        {Variant(static_cast<Object *>(nullptr)), false},
        {Variant(Callable()), false},
        {Variant(Signal()), false},
        {Variant(Array()), false},
        {Variant(Array{1}), true},
        {Variant(Dictionary()), false},
        {Variant(PackedByteArray()), false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.value.booleanize(), c.truth) << text(c.value);
        EXPECT_EQ(bool(c.value), c.truth) << text(c.value);
        EXPECT_EQ(c.value.is_zero(), !c.truth) << text(c.value);
    }
}

// zero() resets a value in place to its type's zero without changing the type. For an Array it
// swaps in an empty array rather than clearing the shared one, so the original keeps its 2
// elements. Quaternion and Transform2D return to their default-constructed values, and NIL stays
// NIL.
TEST(VariantZero, KeepsTheTypeAndLeavesSharedRecordsAlone) {
    Array shared{1, 2};
    Variant a(shared);
    a.zero();
    EXPECT_EQ(a.get_type(), Variant::ARRAY);
    EXPECT_EQ(Array(a).size(), 0);
    EXPECT_EQ(shared.size(), 2);

    Variant q(Quaternion(1, 2, 3, 4));
    q.zero();
    EXPECT_TRUE(q.operator Quaternion() == Quaternion());
    Variant t(Transform2D(2, 0, 0, 2, 5, 5));
    t.zero();
    EXPECT_TRUE(t.operator Transform2D() == Transform2D());
    Variant v(Vector3(1, 2, 3));
    v.zero();
    EXPECT_EQ(v.get_type(), Variant::VECTOR3);
    EXPECT_TRUE(v.is_zero());
    Variant nil;
    nil.zero();
    EXPECT_EQ(nil.get_type(), Variant::NIL);
}

// The moved-from value becomes NIL and the string arrives intact, both through construction and
// through assignment over an INT.
TEST(VariantMove, SourceBecomesNilWithoutRelease) {
    Variant a("text");
    Variant b(std::move(a));
    EXPECT_EQ(a.get_type(), Variant::NIL);
    EXPECT_EQ(text(b), "text");
    Variant c(3);
    c = std::move(b);
    EXPECT_EQ(b.get_type(), Variant::NIL);
    EXPECT_EQ(text(c), "text");
}

// The loop also probes VARIANT_MAX and one past it, which must answer false rather than index out
// of range.
TEST(VariantSharedTypes, OnlyObjectsDictionariesAndArrays) {
    for (int i = 0; i <= Variant::VARIANT_MAX + 1; i++) {
        const bool expected = i == Variant::OBJECT || i == Variant::DICTIONARY || i == Variant::ARRAY;
        EXPECT_EQ(Variant::is_type_shared(Variant::Type(i)), expected) << i;
    }
}

// A Variant holding a plain Object does not own it. After memdelete the Variant is still not null,
// but validated access returns nullptr and sets freed, and the value counts as zero and prints as
// a freed object. A null object and a non-object value both set freed to false even when it starts
// true.
TEST(VariantObjects, FreedPlainObjectIsDetectedButStillNotNull) {
    Object *object = memnew(Object);
    const Variant value(object);
    EXPECT_FALSE(value.is_null());
    EXPECT_FALSE(value.is_ref_counted());
    EXPECT_EQ(value.get_validated_object(), object);
    memdelete(object);

    bool freed = false;
    EXPECT_EQ(value.get_validated_object_with_check(freed), nullptr);
    EXPECT_TRUE(freed);
    EXPECT_FALSE(value.is_null());
    EXPECT_TRUE(value.is_zero());
    EXPECT_EQ(text(value), "<Freed Object>");

    const Variant null_object(static_cast<Object *>(nullptr));
    freed = true;
    EXPECT_EQ(null_object.get_validated_object_with_check(freed), nullptr);
    EXPECT_FALSE(freed);
    EXPECT_TRUE(null_object.is_null());
    EXPECT_EQ(text(null_object), "<Object#null>");

    freed = true;
    EXPECT_EQ(Variant(5).get_validated_object_with_check(freed), nullptr);
    EXPECT_FALSE(freed);
}

// A RefCounted gains one reference per Variant that holds it. Assigning the same object again or
// self-assigning leaves the count at 2, and replacing b drops it to 1. When the last holder leaves
// scope the object is freed, and ObjectDB no longer finds its id.
TEST(VariantObjects, RefCountedObjectLivesAsLongAsAValueHoldsIt) {
    RefCounted *object = memnew(RefCounted);
    const ObjectID id = object->get_instance_id();
    {
        Variant a(object);
        EXPECT_TRUE(a.is_ref_counted());
        EXPECT_EQ(object->get_reference_count(), 1);
        Variant b = a;
        EXPECT_EQ(object->get_reference_count(), 2);
        b = a; // Same object: unchanged.
        a = a;
        EXPECT_EQ(object->get_reference_count(), 2);
        b = Variant(5);
        EXPECT_EQ(object->get_reference_count(), 1);
        EXPECT_EQ(ObjectDB::get_instance(id), object);
    }
    EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

// Clearing a must not free the text that b still holds.
TEST(VariantRelease, SharedStringSurvivesTheFirstClear) {
    const String shared = "shared text";
    Variant a(shared);
    Variant b(shared);
    a.clear();
    EXPECT_EQ(a.get_type(), Variant::NIL);
    EXPECT_EQ(text(b), "shared text");

    // Plain types only reset the tag.
    for (int i = 0; i < Variant::VARIANT_MAX; i++) {
        // The owning types are strings, names, paths, the heap-held math types, objects,
        // callables, signals, dictionaries and every type from ARRAY on. The table has an entry at
        // VARIANT_MAX, which must be false.
        const bool owning = i == Variant::STRING || i == Variant::TRANSFORM2D || i == Variant::AABB ||
                            i == Variant::BASIS || i == Variant::TRANSFORM3D || i == Variant::PROJECTION ||
                            i == Variant::STRING_NAME || i == Variant::NODE_PATH || i == Variant::OBJECT ||
                            i == Variant::CALLABLE || i == Variant::SIGNAL || i == Variant::DICTIONARY ||
                            i >= Variant::ARRAY;
        EXPECT_EQ(Variant::release_needed[i], owning) << i;
    }
    EXPECT_FALSE(Variant::release_needed[Variant::VARIANT_MAX]);
}

// With no arguments, construct must turn the previous String into the zero of each type and report
// CALL_OK. With one INT argument, FLOAT construction succeeds and gives 1.0.
TEST(VariantConstructByType, DefaultsAndStrictConversions) {
    for (int i = 0; i < Variant::VARIANT_MAX; i++) {
        Variant value("previous");
        Callable::CallError ce;
        Variant::construct(Variant::Type(i), value, nullptr, 0, ce);
        EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << i;
        EXPECT_EQ(value.get_type(), Variant::Type(i)) << i;
        EXPECT_TRUE(value.is_zero()) << i;
    }

    const Variant one(1);
    const Variant *args[] = {&one};
    Variant result;
    Callable::CallError ce;
    Variant::construct(Variant::FLOAT, result, args, 1, ce);
    EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
    EXPECT_EQ(result.get_type(), Variant::FLOAT);
    EXPECT_EQ(double(result), 1.0);

    // No strict conversion from String to Vector2: the result is untouched.
    const Variant word("x");
    const Variant *word_args[] = {&word};
    Variant kept(7);
    // Vector2 cannot be built strictly from a String, so construct reports CALL_METHOD_NOT_FOUND.
    Variant::construct(Variant::VECTOR2, kept, word_args, 1, ce);
    EXPECT_EQ(ce.error, Callable::CallError::CALL_METHOD_NOT_FOUND);
    EXPECT_EQ(int(kept), 7);
}

} // namespace
