/*
 * Tests the class database's member tables against the fixture classes registered before each
 * test: integer constants and enums, signals, properties with their group, subgroup and array
 * markers, property access through accessors, default values, native struct sizes and resource
 * extensions. Each test calls static ClassDB functions and compares the results in list order.
 * Changing the order in which the database lists members will therefore fail several tests at
 * once. Error paths are checked by collecting reports with ErrorCapture and matching their exact
 * text. Several tests bind extra members into the shared registry while they run.
 */
#include "core/error/error_capture.h"
#include "object_test_classes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Calls register_test_classes before each test, so every ClassDB query below can find
// TestProperties, TestPropertiesChild, TestMethods, TestBase and the rest.
class ClassDBMembersTest : public testing::Test {
protected:
    void SetUp() override { register_test_classes(); }
};

// Turns a list of anything convertible to String into plain std::string names, keeping list order,
// so gtest can compare and print them; used for both List<StringName> and List<String>.
template <typename T>
std::vector<std::string> names_of(const List<T> &p_list) {
    std::vector<std::string> names;
    for (const T &item : p_list) {
        names.push_back(String(item).utf8().get_data());
    }
    return names;
}

// Copies a property list into a vector so tests can index entries by position, for example entry 1
// to inspect the group marker.
std::vector<PropertyInfo> to_vector(const List<PropertyInfo> &p_list) {
    std::vector<PropertyInfo> result;
    for (const PropertyInfo &info : p_list) {
        result.push_back(info);
    }
    return result;
}

// Group and array markers are PropertyInfo entries too, so their names appear here alongside real
// properties.
std::vector<std::string> property_names(const List<PropertyInfo> &p_list) {
    std::vector<std::string> names;
    for (const PropertyInfo &info : p_list) {
        names.push_back(info.name.utf8().get_data());
    }
    return names;
}

TEST_F(ClassDBMembersTest, ConstantsAndEnumerationsWalkTheChain) {
    bool found = false;
    // A miss returns 0 and clears found, so the return value alone cannot tell a missing constant
    // from one bound as 0.
    EXPECT_EQ(ClassDB::get_integer_constant("TestPropertiesChild", "MODE_ON", &found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(ClassDB::get_integer_constant("TestPropertiesChild", "NOPE", &found), 0);
    EXPECT_FALSE(found);

    EXPECT_TRUE(ClassDB::has_integer_constant("TestPropertiesChild", "LIMIT"));
    // The trailing true limits the lookup to the class itself; LIMIT is inherited, so the own-only
    // lookup fails.
    EXPECT_FALSE(ClassDB::has_integer_constant("TestPropertiesChild", "LIMIT", true));

    // The qualified "TestProperties.Mode" is filed under its short name.
    EXPECT_TRUE(ClassDB::has_enum("TestProperties", "Mode"));
    EXPECT_FALSE(ClassDB::has_enum("TestProperties", "TestProperties.Mode"));
    EXPECT_EQ(ClassDB::get_integer_constant_enum("TestPropertiesChild", "MODE_OFF"), StringName("Mode"));
    // A constant bound outside any enum, such as LIMIT, yields an empty StringName rather than an
    // error.
    EXPECT_EQ(ClassDB::get_integer_constant_enum("TestProperties", "LIMIT"), StringName());
    EXPECT_TRUE(ClassDB::is_enum_bitfield("TestProperties", "Flag"));
    EXPECT_FALSE(ClassDB::is_enum_bitfield("TestProperties", "Mode"));

    List<StringName> constants;
    // Enum constants come back in the order they were bound, MODE_OFF before MODE_ON.
    ClassDB::get_enum_constants("TestProperties", "Mode", &constants);
    EXPECT_EQ(names_of(constants), (std::vector<std::string>{"MODE_OFF", "MODE_ON"}));

    // Own constants first, Object's last.
    List<String> all;
    ClassDB::get_integer_constant_list("TestProperties", &all);
    const std::vector<std::string> listed = names_of(all);
    // Only a lower bound is asserted, which guards the indexing below without pinning how many
    // constants Object has.
    ASSERT_GE(listed.size(), 5u);
    EXPECT_EQ(listed[0], "LIMIT");
    EXPECT_EQ(listed.back(), "CONNECT_APPEND_SOURCE_OBJECT");
    EXPECT_TRUE(ClassDB::has_enum("Object", "ConnectFlags"));
}

TEST_F(ClassDBMembersTest, RebindingAConstantKeepsTheFirstAndTheLastBitFieldFlagWins) {
    // Both constants are bound with the bitfield flag set, so Shape starts out as a bitfield enum.
    ClassDB::bind_integer_constant("TestMethods", "Shape", "SHAPE_A", 1, true);
    ClassDB::bind_integer_constant("TestMethods", "Shape", "SHAPE_B", 2, true);
    {
        ErrorCapture capture;
        // SHAPE_A already exists under Shape, so rebinding it under Other fails: value 1 stays,
        // and no Other enum is created.
        ClassDB::bind_integer_constant("TestMethods", "Other", "SHAPE_A", 9, false);
        EXPECT_EQ(capture.single_error(), "Method/function failed.");
    }
    // A later constant bound with the flag cleared turns the whole Shape enum into a non-bitfield,
    // which is why is_enum_bitfield reports false below.
    ClassDB::bind_integer_constant("TestMethods", "Shape", "SHAPE_C", 4, false);
    EXPECT_EQ(ClassDB::get_integer_constant("TestMethods", "SHAPE_A"), 1);
    EXPECT_FALSE(ClassDB::has_enum("TestMethods", "Other"));
    EXPECT_FALSE(ClassDB::is_enum_bitfield("TestMethods", "Shape"));

    ErrorCapture capture;
    // Each of these four calls on an unregistered class fails its null type check once, giving
    // exactly four identical reports.
    ClassDB::bind_integer_constant("NoSuchClass", "", "X", 1);
    ClassDB::add_signal("NoSuchClass", MethodInfo("s"));
    ClassDB::add_property("NoSuchClass", PropertyInfo(Variant::INT, "p"), "", "");
    ClassDB::add_property_group("NoSuchClass", "G", "g_");
    ASSERT_EQ(capture.reports.size(), 4u);
    for (const ErrorCapture::Report &report : capture.reports) {
        EXPECT_EQ(report.error, "Parameter \"type\" is null.");
    }
}

TEST_F(ClassDBMembersTest, SignalsListOwnThenInheritedAndReplaceByName) {
    List<MethodInfo> signals;
    // The child's own signal landed is listed before the inherited moved.
    ClassDB::get_signal_list("TestPropertiesChild", &signals);
    std::vector<std::string> names;
    for (const MethodInfo &info : signals) {
        names.push_back(info.name.utf8().get_data());
    }
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "landed");
    EXPECT_EQ(names[1], "moved");

    EXPECT_TRUE(ClassDB::has_signal("TestPropertiesChild", "moved"));
    // With the own-only flag, moved is not found, because it is declared on the parent.
    EXPECT_FALSE(ClassDB::has_signal("TestPropertiesChild", "moved", true));
    MethodInfo moved;
    ASSERT_TRUE(ClassDB::get_signal("TestPropertiesChild", "moved", &moved));
    EXPECT_EQ(moved.arguments.size(), 1);

    ClassDB::add_signal("TestMethods", MethodInfo("twice_declared"));
    // A second add_signal under the same name replaces the first: one entry remains, and it
    // carries the second declaration's single argument.
    ClassDB::add_signal("TestMethods", MethodInfo("twice_declared", PropertyInfo(Variant::INT, "x")));
    List<MethodInfo> own;
    ClassDB::get_signal_list("TestMethods", &own, true);
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.front()->get().arguments.size(), 1);

    ErrorCapture capture;
    List<MethodInfo> none;
    // Listing signals of an unknown class reports the null type and leaves the list empty.
    ClassDB::get_signal_list("NoSuchClass", &none);
    EXPECT_EQ(capture.single_error(), "Parameter \"type\" is null.");
}

TEST_F(ClassDBMembersTest, PropertyListKeepsMarkersInPlaceAndOwnEntriesFirst) {
    List<PropertyInfo> list;
    // The child's own weight comes first, followed by the parent's entries in binding order; the
    // Motion group marker stays just before the properties it groups.
    ClassDB::get_property_list("TestPropertiesChild", &list);
    EXPECT_EQ(property_names(list),
              (std::vector<std::string>{"weight", "Motion", "speed", "slot_2", "name_value", "hidden"}));
    // The marker is recognised by its GROUP usage, and it carries its prefix in hint_string.
    EXPECT_EQ(to_vector(list)[1].usage, uint32_t(PROPERTY_USAGE_GROUP));
    EXPECT_EQ(to_vector(list)[1].hint_string, String("motion_"));

    List<PropertyInfo> own;
    ClassDB::get_property_list("TestPropertiesChild", &own, true);
    EXPECT_EQ(property_names(own), (std::vector<std::string>{"weight"}));

    PropertyInfo info;
    EXPECT_TRUE(ClassDB::get_property_info("TestPropertiesChild", "speed", &info));
    // speed is inherited, so the own-only lookup fails even though the plain lookup succeeds.
    EXPECT_FALSE(ClassDB::get_property_info("TestPropertiesChild", "speed", &info, true));
    EXPECT_FALSE(ClassDB::get_property_info("TestProperties", "Motion", &info)) << "markers are not properties";
}

TEST_F(ClassDBMembersTest, GroupsSubgroupsAndArraysFormTheirMarkers) {
    ClassDB::add_property_group("TestBase", "Plain", "plain_", 0);
    // A negative indent level still produces just the prefix, the same as level 0 above.
    ClassDB::add_property_group("TestBase", "Negative", "neg_", -3);
    // A positive level is appended to the subgroup prefix after a comma, giving "anchor_,1".
    ClassDB::add_property_subgroup("TestBase", "Anchor Points", "anchor_", 1);
    // This adds a real INT property item_count; its class_name packs the label and the element
    // prefix as "Items,item_".
    ClassDB::add_property_array_count("TestBase", "Items", "item_count", "set_item_count", "get_item_count", "item_");
    // Unlike the count form, this adds only a marker, so has_property("streams") is false below.
    ClassDB::add_property_array("TestBase", "streams", "stream_");

    List<PropertyInfo> listed;
    ClassDB::get_property_list("TestBase", &listed, true);
    const std::vector<PropertyInfo> list = to_vector(listed);
    // All five markers and properties are listed in the order they were added, since TestBase has
    // no other own properties here.
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].hint_string, String("plain_"));
    EXPECT_EQ(list[1].hint_string, String("neg_"));
    EXPECT_EQ(list[2].hint_string, String("anchor_,1"));
    EXPECT_EQ(list[2].usage, uint32_t(PROPERTY_USAGE_SUBGROUP));
    EXPECT_EQ(list[3].type, Variant::INT);
    EXPECT_EQ(list[3].usage, 262150u);
    EXPECT_EQ(list[3].class_name, StringName("Items,item_"));
    EXPECT_EQ(list[4].usage, 262148u);
    EXPECT_EQ(list[4].class_name, StringName("stream_"));

    EXPECT_TRUE(ClassDB::has_property("TestBase", "item_count"));
    EXPECT_FALSE(ClassDB::has_property("TestBase", "streams"));
    EXPECT_FALSE(ClassDB::has_property("TestBase", "Plain"));
}

TEST_F(ClassDBMembersTest, PropertyAccessThroughAccessors) {
    TestPropertiesChild *object = memnew(TestPropertiesChild);
    Variant value;

    bool valid = false;
    // The return value says whether the property exists; valid says whether the setter actually
    // took the value.
    EXPECT_TRUE(ClassDB::set_property(object, "speed", 42, &valid));
    EXPECT_TRUE(valid);
    EXPECT_EQ(object->speed, 42);

    // Indexed: the setter gets (2, value), the getter (2).
    EXPECT_TRUE(ClassDB::set_property(object, "slot_2", 99, &valid));
    // For an indexed property, the index 2 parsed from the name is passed to the setter, as
    // last_index records.
    EXPECT_EQ(object->last_index, 2);
    EXPECT_EQ(object->slots[2], 99);
    ASSERT_TRUE(ClassDB::get_property(object, "slot_2", value));
    EXPECT_EQ(int64_t(value), 99);

    // Read-only: exists, takes nothing; write-only: reads leave the output alone.
    EXPECT_TRUE(ClassDB::set_property(object, "name_value", "x", &valid));
    EXPECT_FALSE(valid);
    ASSERT_TRUE(ClassDB::get_property(object, "name_value", value));
    EXPECT_EQ(String(value), String("plain"));
    value = "untouched";
    // hidden has no getter: the call returns true and leaves the caller's "untouched" value in
    // place.
    ASSERT_TRUE(ClassDB::get_property(object, "hidden", value));
    EXPECT_EQ(String(value), String("untouched"));

    // Accessors never bound are called by name; failing calls still belong to the class.
    ClassDB::add_property("TestPropertiesChild", PropertyInfo(Variant::INT, "ghost"), "set_ghost", "get_ghost");
    EXPECT_TRUE(ClassDB::set_property(object, "ghost", 1, &valid));
    EXPECT_FALSE(valid);
    value = 5;
    ASSERT_TRUE(ClassDB::get_property(object, "ghost", value));
    EXPECT_EQ(value, Variant());

    // Constants, methods and signals of the chain, and "free".
    ASSERT_TRUE(ClassDB::get_property(object, "LIMIT", value));
    EXPECT_EQ(int64_t(value), 7);
    ASSERT_TRUE(ClassDB::get_property(object, "get_speed", value));
    EXPECT_EQ(value.get_type(), Variant::CALLABLE);
    ASSERT_TRUE(ClassDB::get_property(object, "moved", value));
    EXPECT_EQ(value.get_type(), Variant::SIGNAL);
    ASSERT_TRUE(ClassDB::get_property(object, "free", value));
    EXPECT_EQ(value.get_type(), Variant::CALLABLE);
    EXPECT_FALSE(ClassDB::get_property(object, "nothing_here", value));
    EXPECT_FALSE(ClassDB::set_property(object, "nothing_here", 1));

    EXPECT_EQ(ClassDB::get_property_setter("TestPropertiesChild", "speed"), StringName("set_speed"));
    // hidden has no getter, so an empty StringName comes back.
    EXPECT_EQ(ClassDB::get_property_getter("TestPropertiesChild", "hidden"), StringName());

    ErrorCapture capture;
    // A null object is rejected with a report before any lookup.
    EXPECT_FALSE(ClassDB::set_property(nullptr, "speed", 1));
    EXPECT_EQ(capture.single_error(), "Parameter \"p_object\" is null.");
    memdelete(object);
}

TEST_F(ClassDBMembersTest, DefaultsComeFromOneInstanceAndExplicitOnesSurvive) {
    // An explicit default overrides whatever an instance would report for speed.
    ClassDB::set_property_default_value("TestPropertiesChild", "speed", 1000);
    bool valid = false;
    EXPECT_EQ(int64_t(ClassDB::class_get_default_property_value("TestPropertiesChild", "speed", &valid)), 1000);
    EXPECT_TRUE(valid);
    // weight has no explicit default, so its 1.5 is read from an instance of the class.
    EXPECT_EQ(double(ClassDB::class_get_default_property_value("TestPropertiesChild", "weight", &valid)), 1.5);
    EXPECT_TRUE(valid);
    // "hidden" is neither stored nor edited.
    ClassDB::class_get_default_property_value("TestPropertiesChild", "hidden", &valid);
    EXPECT_FALSE(valid);

    // Computed once, from one temporary instance.
    const int constructed = TestPropertiesChild::constructed();
    ClassDB::class_get_default_property_value("TestPropertiesChild", "weight", &valid);
    EXPECT_EQ(TestPropertiesChild::constructed(), constructed);

    // A class that cannot be instantiated knows only explicit defaults.
    ClassDB::set_property_default_value("Script", "source", "x");
    EXPECT_EQ(String(ClassDB::class_get_default_property_value("Script", "source", &valid)), String("x"));
    EXPECT_TRUE(valid);
    ClassDB::class_get_default_property_value("Script", "other", &valid);
    EXPECT_FALSE(valid);
    ClassDB::cleanup_defaults();
}

TEST_F(ClassDBMembersTest, NativeStructsAndResourceExtensions) {
    ClassDB::register_native_struct("ObjectID", "uint64_t id = 0", sizeof(ObjectID));
    // ObjectID's registered size is sizeof(ObjectID), which the test expects to be 8 bytes.
    EXPECT_EQ(ClassDB::get_native_struct_size("ObjectID"), 8u);
    ClassDB::register_native_struct("Pair", "int a;int b", 8);
    ClassDB::register_native_struct("Pair", "int64_t a;int64_t b", 16);
    EXPECT_EQ(ClassDB::get_native_struct_size("Pair"), 16u) << "the later registration replaces";
    {
        ErrorCapture capture;
        // A missing struct returns 0 and reports the failed condition shown.
        EXPECT_EQ(ClassDB::get_native_struct_size("Missing"), 0u);
        EXPECT_EQ(capture.single_error(), "Condition \"!native_structs.has(p_name)\" is true. Returning: 0");
    }

    ClassDB::add_resource_base_extension("tbase", "TestBase");
    // The same extension may serve several classes; tbase is still listed only once for
    // TestDerived below.
    ClassDB::add_resource_base_extension("tbase", "TestDerived");
    ClassDB::add_resource_base_extension("tleaf", "TestLeaf");
    ClassDB::add_resource_base_extension("tmeth", "TestMethods");
    EXPECT_TRUE(ClassDB::is_resource_extension("tleaf"));
    EXPECT_FALSE(ClassDB::is_resource_extension("nope"));
    // Ancestors' and descendants' extensions both hold a class.
    List<String> extensions;
    // TestDerived gets tbase through its ancestor TestBase and tleaf through its descendant
    // TestLeaf; tmeth, bound to the unrelated TestMethods, is left out.
    ClassDB::get_extensions_for_type("TestDerived", &extensions);
    std::vector<std::string> listed;
    for (const String &extension : extensions) {
        listed.push_back(extension.utf8().get_data());
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"tbase", "tleaf"}));

    EXPECT_TRUE(ClassDB::is_default_array_arg(ClassDB::get_default_array_arg()));
    EXPECT_TRUE(ClassDB::get_default_array_arg().is_read_only());
    // A fresh empty Array is not recognised as the default argument, so the check does not go by
    // contents alone.
    EXPECT_FALSE(ClassDB::is_default_array_arg(Array()));
}

} // namespace
