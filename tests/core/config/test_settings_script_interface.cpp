/*
 * Tests the script-facing side of ProjectSettings. It covers the order get_property_list lists
 * entries in, how feature overrides such as a/b.mobile inherit the information registered for
 * their base key, how add_property_info refuses malformed dictionaries, and that methods called by
 * name reach the same store. listed_project_keys reduces the property list to stored keys that are
 * not built in, joined into one string, so a whole listing order can be compared at once.
 */
#include "settings_fixture.h"

namespace {

using SettingsScriptInterface = SettingsTest;

// The store's entries that are not built in, in listing order.
std::string listed_project_keys(ProjectSettings *p_settings) {
    List<PropertyInfo> list;
    p_settings->get_property_list(&list);
    std::string keys;
    for (const PropertyInfo &info : list) {
        if (info.usage & PROPERTY_USAGE_CATEGORY) {
            continue;
        }
        // An entry counts only if it is stored and its order is at least NO_BUILTIN_ORDER_BASE,
        // which leaves out the built-in entries. Every key is followed by a space, so a non-empty
        // result ends in one.
        if (p_settings->has_setting(info.name) &&
            p_settings->get_order(info.name) >= ProjectSettings::NO_BUILTIN_ORDER_BASE) {
            keys += settings_text(info.name) + " ";
        }
    }
    return keys;
}

TEST_F(SettingsScriptInterface, ListingOrderGroupsOverridesUnderTheirBase) {
    settings->set_setting("b/z", 1);
    // a/b.mobile is stored before its base a/b exists, yet it still lists directly after a/b.
    settings->set_setting("a/b.mobile", 2);
    settings->set_setting("c/only.mobile", 3);
    settings->set_setting("a/b", 4);
    settings->set_order("b/z", 70000);
    settings->set_order("a/b", 70000);
    // Equal positions fall back to key order; overrides follow their base wherever they stand.
    EXPECT_EQ(listed_project_keys(settings), "c/only.mobile a/b a/b.mobile b/z ");

    List<PropertyInfo> list;
    settings->get_property_list(&list);
    const PropertyInfo &category = list.front()->get();
    EXPECT_EQ(category.usage, uint32_t(PROPERTY_USAGE_CATEGORY));
    EXPECT_EQ(settings_text(category.name), "ProjectSettings");
    // Built-in entries come first, straight after the category.
    EXPECT_EQ(settings_text(list.front()->next()->get().name), "application/config/name");
}

// After hints are registered for a/b, a/b.mobile carries the same hint and hint string. Its usage
// stays PROPERTY_USAGE_DEFAULT because the usage key is reported as unsupported rather than
// applied.
TEST_F(SettingsScriptInterface, OverridesInheritTheirBaseInformation) {
    settings->set_setting("a/b", 1);
    settings->set_setting("a/b.mobile", 2);
    Dictionary info;
    info["name"] = "a/b";
    info["type"] = Variant::INT;
    info["hint"] = PROPERTY_HINT_RANGE;
    info["hint_string"] = "0,10,1";
    info["usage"] = 0;
    ErrorCapture capture;
    settings->call("add_property_info", info);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "\"usage\" is not supported in add_property_info().");

    List<PropertyInfo> list;
    settings->get_property_list(&list);
    for (const PropertyInfo &entry : list) {
        if (entry.name == "a/b.mobile") {
            EXPECT_EQ(entry.hint, PROPERTY_HINT_RANGE);
            EXPECT_EQ(settings_text(entry.hint_string), "0,10,1");
            EXPECT_EQ(entry.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
        }
    }
}

// Each malformed dictionary gives exactly one report. The cases are a missing name, a missing
// type, a name not in the store, and a type outside 0 to VARIANT_MAX - 1; with VARIANT_MAX at 39,
// the value 39 is one past the end and -1 is below the start.
TEST_F(SettingsScriptInterface, AddPropertyInfoRefusesBadRequests) {
    settings->set_setting("a/b", 1);
    struct Case {
        Dictionary info;
        const char *report;
    };
    Dictionary no_name;
    no_name["type"] = 2;
    Dictionary no_type;
    no_type["name"] = "a/b";
    Dictionary unstored;
    unstored["name"] = "x/y";
    unstored["type"] = 2;
    Dictionary bad_type;
    bad_type["name"] = "a/b";
    bad_type["type"] = 39;
    Dictionary negative_type = bad_type.duplicate();
    negative_type["type"] = -1;
    const Case cases[] = {
        {no_name, "Condition \"!p_info.has(\"name\")\" is true."},
        {no_type, "Condition \"!p_info.has(\"type\")\" is true."},
        {unstored, "Condition \"!props.has(pinfo.name)\" is true."},
        {bad_type, "Index pinfo.type = 39 is out of bounds (Variant::VARIANT_MAX = 39)."},
        {negative_type, "Index pinfo.type = -1 is out of bounds (Variant::VARIANT_MAX = 39)."},
    };
    for (const Case &c : cases) {
        ErrorCapture capture;
        settings->call("add_property_info", c.info);
        EXPECT_EQ(capture.single_error(), c.report);
    }
    // Nothing was registered: the entry still has no hint.
    List<PropertyInfo> list;
    settings->get_property_list(&list);
    for (const PropertyInfo &entry : list) {
        if (entry.name == "a/b") {
            EXPECT_EQ(entry.hint, PROPERTY_HINT_NONE);
        }
    }
}

// Each call goes through the by-name method interface. get_setting returns its second argument (9
// here) when the key is absent.
TEST_F(SettingsScriptInterface, BoundMethodsReachTheStore) {
    settings->call("set_setting", "game/lives", 3);
    EXPECT_TRUE(bool(settings->call("has_setting", "game/lives")));
    EXPECT_EQ(int(settings->call("get_setting", "game/lives")), 3);
    EXPECT_EQ(int(settings->call("get_setting", "game/none", 9)), 9);
    EXPECT_EQ(settings_text(settings->call("globalize_path", "/tmp/x")), "/tmp/x");
    EXPECT_TRUE(ClassDB::has_signal("ProjectSettings", "settings_changed"));
    // One store per process: scripts cannot make another.
    EXPECT_FALSE(ClassDB::can_instantiate("ProjectSettings"));
}

} // namespace
