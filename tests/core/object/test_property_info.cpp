/*
 * Tests PropertyInfo and MethodInfo: their defaults, their conversion to and from Dictionary, and
 * a method's compatibility hash. Conversion to Dictionary is implicit and from_dict reads it back,
 * with any field missing from the dictionary keeping its default. The hash tests rebuild expected
 * values with chain, which feeds the same murmur3 steps in order from the default seed, so
 * changing what get_compatibility_hash mixes in, or the order, shows up here.
 */
#include "core/object/property_info.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

namespace {

TEST(PropertyInfoTest, DefaultsAndResourceHint) {
    const PropertyInfo info;
    EXPECT_EQ(info.type, Variant::NIL);
    EXPECT_EQ(info.hint, PROPERTY_HINT_NONE);
    // The default usage is compared as the raw value 6; the partial from_dict test below expects
    // the same value for an absent key.
    EXPECT_EQ(info.usage, 6u);

    // With a resource-type hint, class_name is taken from the hint string, and the last
    // constructor argument has no effect.
    const PropertyInfo resource(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D",
                                PROPERTY_USAGE_DEFAULT, "Ignored");
    EXPECT_EQ(resource.class_name, StringName("Texture2D"));
}

TEST(PropertyInfoTest, DictionaryFormKeepsKeyOrder) {
    // The six keys come out in the order the conversion inserts them, and class_name is stored as
    // a StringName, not a String.
    const Dictionary d = PropertyInfo();
    const char *keys[] = {"name", "class_name", "type", "hint", "hint_string", "usage"};
    const LocalVector<Variant> order = d.get_key_list();
    ASSERT_EQ(order.size(), 6u);
    for (uint32_t i = 0; i < 6; i++) {
        EXPECT_EQ(order[i], Variant(String(keys[i])));
    }
    EXPECT_EQ(d[String("usage")], Variant(6));
    EXPECT_EQ(d[String("class_name")].get_type(), Variant::STRING_NAME);
}

TEST(PropertyInfoTest, FromDictReadsPresentKeysOnly) {
    const PropertyInfo empty = PropertyInfo::from_dict(Dictionary());
    // An empty dictionary yields a value equal to a default-constructed PropertyInfo.
    EXPECT_EQ(empty, PropertyInfo());

    const PropertyInfo original(Variant::FLOAT, "speed", PROPERTY_HINT_RANGE, "0,10", PROPERTY_USAGE_EDITOR, "Foo");
    EXPECT_EQ(PropertyInfo::from_dict(original), original);

    Dictionary partial;
    partial[String("name")] = "only_name";
    // Unknown keys are ignored, and keys that are absent keep their defaults, so usage stays 6.
    partial[String("unrelated")] = 5;
    const PropertyInfo read = PropertyInfo::from_dict(partial);
    EXPECT_EQ(read.name, "only_name");
    EXPECT_EQ(read.usage, 6u);
}

// The dictionary has six keys from name to return, with args as a typed Array. id, return_metadata
// and argument_metadata do not survive the round trip and come back as 0 and empty.
TEST(MethodInfoTest, RoundTripKeepsAllButIdAndMetadata) {
    MethodInfo mi(Variant::INT, "move", PropertyInfo(Variant::VECTOR2, "by"), PropertyInfo(Variant::BOOL, "fast"));
    mi.default_arguments.push_back(true);
    mi.flags = METHOD_FLAG_NORMAL | METHOD_FLAG_CONST;
    mi.id = 17;
    mi.return_metadata = 3;
    mi.argument_metadata.push_back(3);

    const Dictionary d = mi;
    const LocalVector<Variant> order = d.get_key_list();
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], Variant(String("name")));
    EXPECT_EQ(order[5], Variant(String("return")));
    const Array args = d[String("args")];
    EXPECT_TRUE(args.is_typed());

    const MethodInfo back = MethodInfo::from_dict(d);
    EXPECT_EQ(back.name, mi.name);
    ASSERT_EQ(back.arguments.size(), 2);
    EXPECT_EQ(back.arguments[0], mi.arguments[0]);
    EXPECT_EQ(back.arguments[1], mi.arguments[1]);
    ASSERT_EQ(back.default_arguments.size(), 1);
    EXPECT_EQ(back.default_arguments[0], Variant(true));
    EXPECT_EQ(back.flags, mi.flags);
    EXPECT_EQ(back.return_value, mi.return_value);
    EXPECT_EQ(back.id, 0);
    EXPECT_EQ(back.return_metadata, 0);
    EXPECT_TRUE(back.argument_metadata.is_empty());
}

// Starts from the default seed, applies one step per value and finalizes, so the number of steps
// matters as well as their values.
uint32_t chain(std::initializer_list<uint32_t> p_steps) {
    uint32_t h = HASH_MURMUR3_DEFAULT_SEED;
    for (uint32_t step : p_steps) {
        h = hash_murmur3_step_32(step, h);
    }
    return hash_murmur3_finalize(h);
}

// A plain method hashes as five zero steps; the const flag turns the fourth into 1, and a return
// value marked NIL_IS_VARIANT adds a leading 1, making six steps.
TEST(MethodInfoTest, CompatibilityHashSteps) {
    MethodInfo plain("f");
    EXPECT_EQ(plain.get_compatibility_hash(), chain({0, 0, 0, 0, 0}));

    MethodInfo constant("f");
    constant.flags |= METHOD_FLAG_CONST;
    EXPECT_EQ(constant.get_compatibility_hash(), chain({0, 0, 0, 1, 0}));

    MethodInfo any_result("f");
    any_result.return_value.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
    EXPECT_EQ(any_result.get_compatibility_hash(), chain({1, 0, 0, 0, 0, 0}));
}

// Argument names, hints and hint strings leave the hash unchanged, while the class_name of an
// object argument changes it.
TEST(MethodInfoTest, HashIgnoresNamesButSeesClasses) {
    MethodInfo a("a", PropertyInfo(Variant::INT, "x", PROPERTY_HINT_RANGE, "0,1"));
    MethodInfo b("b", PropertyInfo(Variant::INT, "y", PROPERTY_HINT_NONE, ""));
    EXPECT_EQ(a.get_compatibility_hash(), b.get_compatibility_hash());

    MethodInfo node("f", PropertyInfo(Variant::OBJECT, "n", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node"));
    MethodInfo node2d("f",
                      PropertyInfo(Variant::OBJECT, "n", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT, "Node2D"));
    EXPECT_NE(node.get_compatibility_hash(), node2d.get_compatibility_hash());
}

} // namespace
