/*
 * Tests the NativeMenu base class on its own. It checks the fixed system menu names, the neutral
 * answer and single warning of each unsupported operation, and the submenu lookup built on
 * has_menu, get_item_count and get_item_submenu. It also checks the singleton rule and the script
 * bindings. The fixture registers the server types on top of the settings set-up, so ClassDB knows
 * NativeMenu.
 */
#include "display_server_fixture.h"

#include <algorithm>
#include <vector>

namespace {

class NativeMenuTest : public SettingsTest {
protected:
    // register_server_types runs after the settings set-up, and the bindings test reads from
    // ClassDB.
    void SetUp() override {
        SettingsTest::SetUp();
        register_server_types();
    }
};

// Menus that exist and hold items with given submenus, for the lookup the base class implements.
class NativeMenuTestWithSubmenus : public NativeMenu {
public:
    // Submenu RID for each item by index. Its size is the item count of every menu.
    std::vector<RID> submenus;
    // The menu searched, with id 7. Here any valid RID counts as an existing menu.
    RID own = RID::from_uint64(7);

    bool has_menu(const RID &p_rid) const override { return p_rid.is_valid(); }
    int get_item_count(const RID &p_rid) const override { return int(submenus.size()); }
    RID get_item_submenu(const RID &p_rid, int p_idx) const override { return submenus[size_t(p_idx)]; }
};

} // namespace

TEST_F(NativeMenuTest, SystemMenuNamesAreFixed) {
    NativeMenu *menu = memnew(NativeMenu);
    // Only ids 1 through 5 have names; -1, 0 and 6 all map to "Invalid" without a report.
    const std::vector<std::pair<int, const char *>> names = {
        {-1, "Invalid"},    {0, "Invalid"},   {1, "Main menu"}, {2, "Application menu"},
        {3, "Window menu"}, {4, "Help menu"}, {5, "Dock menu"}, {6, "Invalid"},
    };
    ErrorCapture errors;
    for (const auto &name : names) {
        EXPECT_EQ(menu->get_system_menu_name(NativeMenu::SystemMenus(name.first)), name.second) << name.first;
    }
    EXPECT_TRUE(errors.reports.empty());
    memdelete(menu);
}

TEST_F(NativeMenuTest, BaseClassAnswersNeutrallyWithOneWarningPerCall) {
    NativeMenu *menu = memnew(NativeMenu);
    {
        // The capability queries are asked first and must stay silent.
        ErrorCapture errors;
        for (int feature = NativeMenu::FEATURE_GLOBAL_MENU; feature <= NativeMenu::FEATURE_KEY_CALLBACK; feature++) {
            EXPECT_FALSE(menu->has_feature(NativeMenu::Feature(feature)));
        }
        EXPECT_FALSE(menu->has_system_menu(NativeMenu::MAIN_MENU_ID));
        EXPECT_TRUE(errors.reports.empty());
    }
    const RID rid = RID::from_uint64(3);
    struct Case {
        const char *name;
        Variant result;
        Variant expected;
    };
    ErrorCapture errors;
    // One warning per call, including create_menu and get_system_menu, which both answer an empty
    // RID.
    const std::vector<Case> cases = {
        {"get_item_count", menu->get_item_count(rid), 0},
        {"get_item_state", menu->get_item_state(rid, 0), -1},
        {"get_item_max_states", menu->get_item_max_states(rid, 0), -1},
        {"get_item_indentation_level", menu->get_item_indentation_level(rid, 0), 0},
        {"add_item", menu->add_item(rid, "a"), -1},
        {"add_separator", menu->add_separator(rid), -1},
        {"create_menu", menu->create_menu(), RID()},
        {"get_system_menu", menu->get_system_menu(NativeMenu::MAIN_MENU_ID), RID()},
        {"get_size", menu->get_size(rid), Vector2()},
        {"get_minimum_width", menu->get_minimum_width(rid), 0.0},
        {"get_item_accelerator", int64_t(menu->get_item_accelerator(rid, 0)), int64_t(0)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
    ASSERT_EQ(errors.reports.size(), cases.size());
    for (const ErrorCapture::Report &report : errors.reports) {
        EXPECT_EQ(report.type, ERR_HANDLER_WARNING);
        EXPECT_EQ(display_test_report_text(report), "Global menus are not supported on this platform.");
    }
    memdelete(menu);
}

TEST_F(NativeMenuTest, SubmenuLookupFindsTheFirstHolder) {
    {
        // On the base class the first has_menu warns and ends the lookup.
        NativeMenu *menu = memnew(NativeMenu);
        ErrorCapture errors;
        // The lookup gives -1 after that single warning.
        EXPECT_EQ(menu->find_item_index_with_submenu(RID::from_uint64(1), RID::from_uint64(2)), -1);
        EXPECT_EQ(errors.reports.size(), 1u);
        memdelete(menu);
    }
    NativeMenuTestWithSubmenus *menu = memnew(NativeMenuTestWithSubmenus);
    const RID sub = RID::from_uint64(9);
    // Item 0 has no submenu, and sub appears at both index 1 and index 3.
    menu->submenus = {RID(), sub, RID::from_uint64(4), sub};
    // The scan stops at the first holder, index 1.
    EXPECT_EQ(menu->find_item_index_with_submenu(menu->own, sub), 1);
    EXPECT_EQ(menu->find_item_index_with_submenu(menu->own, RID::from_uint64(11)), -1);
    // An empty submenu is no menu, even though item 0 has none.
    EXPECT_EQ(menu->find_item_index_with_submenu(menu->own, RID()), -1);
    memdelete(menu);
}

TEST_F(NativeMenuTest, TheNewestObjectIsTheSingletonAndAnyDestructionClearsIt) {
    // Each construction takes over the singleton. Deleting either object clears it, even the one
    // that was no longer the singleton.
    NativeMenu *first = memnew(NativeMenu);
    EXPECT_EQ(NativeMenu::get_singleton(), first);
    NativeMenu *second = memnew(NativeMenu);
    EXPECT_EQ(NativeMenu::get_singleton(), second);
    memdelete(first);
    EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
    memdelete(second);
    EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
}

TEST_F(NativeMenuTest, BindingsListEveryOperationWithTheirDefaults) {
    List<MethodInfo> methods;
    ClassDB::get_method_list("NativeMenu", &methods, true);
    // The bound list, in binding order, has 68 entries, running from has_feature to clear.
    ASSERT_EQ(methods.size(), 68);
    std::vector<String> names;
    for (const MethodInfo &info : methods) {
        names.push_back(info.name);
    }
    EXPECT_EQ(names.front(), "has_feature");
    EXPECT_EQ(names.back(), "clear");
    // Hover callbacks come before key callbacks in the table.
    const auto hover = std::find(names.begin(), names.end(), "set_item_hover_callbacks");
    ASSERT_NE(hover, names.end());
    EXPECT_EQ(*(hover + 1), "set_item_key_callback");
    EXPECT_TRUE(ClassDB::can_instantiate("NativeMenu"));
    EXPECT_EQ(ClassDB::get_parent_class("NativeMenu"), "Object");

    MethodBind *add_item = ClassDB::get_method("NativeMenu", "add_item");
    ASSERT_NE(add_item, nullptr);
    // add_item has five default arguments, and get_item_count is bound as const.
    EXPECT_EQ(add_item->get_default_count(), 5);
    EXPECT_TRUE(ClassDB::get_method("NativeMenu", "get_item_count")->is_const());

    bool found = false;
    // DOCK_MENU_ID is 5, the last of the named system menus.
    EXPECT_EQ(ClassDB::get_integer_constant("NativeMenu", "DOCK_MENU_ID", &found), 5);
    EXPECT_TRUE(found);
    EXPECT_EQ(ClassDB::get_integer_constant_enum("NativeMenu", "DOCK_MENU_ID"), "SystemMenus");
    EXPECT_EQ(ClassDB::get_integer_constant_enum("NativeMenu", "FEATURE_KEY_CALLBACK"), "Feature");
}
