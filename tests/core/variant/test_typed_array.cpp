/*
 * Checks TypedArray: the template argument fixes the element type, pushes are converted or
 * refused, and building from an Array shares the instance only when its typing already matches.
 * GetTypeInfo describes a TypedArray to bound methods as an ARRAY with an element-type hint.
 */
#include "core/object/object.h"
#include "core/variant/typed_array.h"
#include "tests/core/variant/variant_test_utils.h"

#include <gtest/gtest.h>

using variant_test::has_message;
using variant_test::text;

namespace {

TEST(TypedArray, TypesItselfAndRefusesOtherElements) {
    TypedArray<int> ints;
    EXPECT_EQ(ints.get_typed_builtin(), uint32_t(Variant::INT));
    ints.push_back(2.0); // Converts strictly.
    EXPECT_EQ(ints[0].get_type(), Variant::INT);
    ErrorCapture capture;
    // A String cannot convert to int, so this push is reported and the size stays 1.
    ints.push_back("text");
    EXPECT_TRUE(
        has_message(capture, "Attempted to push_back a variable of type 'String' into a TypedArray of type 'int'."));
    EXPECT_EQ(ints.size(), 1);

    TypedArray<Object> objects;
    EXPECT_EQ(objects.get_typed_builtin(), uint32_t(Variant::OBJECT));
    EXPECT_EQ(text(String(objects.get_typed_class_name())), "Object");
}

TEST(TypedArray, SharesTheSameTypingAndCopiesAnyOther) {
    TypedArray<float> floats;
    floats.push_back(1.5);
    // An Array already typed float is adopted as the same instance rather than copied.
    const TypedArray<float> same(static_cast<const Array &>(floats));
    EXPECT_TRUE(same.is_same_instance(floats));

    // An untyped source is copied in, each element converted.
    Array plain = {1, 2};
    const TypedArray<float> converted(plain);
    EXPECT_FALSE(converted.is_same_instance(plain));
    EXPECT_EQ(converted[1].get_type(), Variant::FLOAT);
    // The converted copy is independent, so growing the source leaves it at two elements.
    plain.push_back(3);
    EXPECT_EQ(converted.size(), 2);

    // Through a Variant, as bound methods receive it.
    const TypedArray<float> from_variant = Variant(floats);
    EXPECT_TRUE(from_variant.is_same_instance(floats));
}

TEST(TypedArray, BoundMethodsDescribeTheElementType) {
    const PropertyInfo dictionaries = GetTypeInfo<TypedArray<Dictionary>>::get_class_info();
    EXPECT_EQ(dictionaries.type, Variant::ARRAY);
    EXPECT_EQ(dictionaries.hint, PROPERTY_HINT_ARRAY_TYPE);
    EXPECT_EQ(text(dictionaries.hint_string), "Dictionary");
    EXPECT_EQ(text(GetTypeInfo<TypedArray<Object>>::get_class_info().hint_string), "Object");

    // The object's own lists come back typed.
    Object *object = memnew(Object);
    // get_property_list is reached by name through call, the same route bound methods take, and
    // its result comes back typed Dictionary.
    const Variant list = object->call("get_property_list");
    EXPECT_EQ(Array(list).get_typed_builtin(), uint32_t(Variant::DICTIONARY));
    memdelete(object);
}

} // namespace
