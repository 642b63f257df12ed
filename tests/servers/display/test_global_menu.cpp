/*
 * Tests the global menu layer of the headless display server, which maps menu names to native menu
 * RIDs and forwards each operation to the NativeMenu singleton. A map-backed NativeMenu subclass
 * keeps real menus and records what is freed and which popup callbacks are set, so the tests can
 * see what was forwarded. A server subclass exposes the layer's name table. The fixture makes the
 * test menu after the server, so the test menu becomes the singleton. Tests that delete it check
 * the layer with no native menu, or with a plain NativeMenu. System names such as _main resolve to
 * system RIDs and are not stored in the table.
 */
#include "display_server_fixture.h"

#include "scene/resources/texture.h"

#include <map>
#include <string>
#include <vector>

namespace {

// A native menu server with real menus, just enough to see what the global menu layer forwards.
class GlobalMenuTestNativeMenu : public NativeMenu {
public:
    // One menu entry as the test menu keeps it. Apart from text, submenu and callback, only the
    // state value is stored.
    struct Item {
        String text;
        RID submenu;
        Callable callback;
        int state = 0;
    };
    // Menus keyed by RID id. System menus occupy MAIN_MENU_ID through DOCK_MENU_ID, and created
    // menus take ids from next_id.
    std::map<uint64_t, std::vector<Item>> menus;
    // Ids passed to free_menu, in call order, so tests can tell freeing from clearing.
    std::vector<uint64_t> freed;
    // Popup callback registrations recorded as "open <id>" and "close <id>", to check their order
    // and target.
    std::vector<std::string> log;
    // When false, has_system_menu answers no for every id, which leaves the system roots empty.
    bool with_system_menus = true;
    // Created menus start at id 100, above the system ids, so is_system_menu does not classify
    // them as system menus.
    uint64_t next_id = 100;

    // A system menu's RID id is its enum value; for example DOCK_MENU_ID gives id 5, which the
    // popup test expects in the log.
    static RID system_rid(SystemMenus p_id) { return RID::from_uint64(uint64_t(p_id)); }

    // Pre-creates an empty menu for each system id, so items can be added to system menus without
    // create_menu.
    GlobalMenuTestNativeMenu() {
        for (int id = MAIN_MENU_ID; id <= DOCK_MENU_ID; id++) {
            menus[uint64_t(id)];
        }
    }

    bool has_system_menu(SystemMenus p_id) const override { return with_system_menus; }
    RID get_system_menu(SystemMenus p_id) const override { return system_rid(p_id); }
    // Classifies a RID by its id range alone.
    bool is_system_menu(const RID &p_rid) const override {
        return p_rid.get_id() >= MAIN_MENU_ID && p_rid.get_id() <= DOCK_MENU_ID;
    }
    RID create_menu() override {
        const RID rid = RID::from_uint64(next_id++);
        menus[rid.get_id()];
        return rid;
    }
    bool has_menu(const RID &p_rid) const override { return menus.count(p_rid.get_id()) > 0; }
    void free_menu(const RID &p_rid) override {
        freed.push_back(p_rid.get_id());
        menus.erase(p_rid.get_id());
    }
    void set_popup_open_callback(const RID &p_rid, const Callable &p_callback) override {
        log.push_back("open " + std::to_string(p_rid.get_id()));
        open_callback = p_callback;
    }
    void set_popup_close_callback(const RID &p_rid, const Callable &p_callback) override {
        log.push_back("close " + std::to_string(p_rid.get_id()));
        close_callback = p_callback;
    }
    // Ignores position, tag, accelerator and key callback. Each item is appended and its index
    // returned, so a menu's first item gets 0.
    int add_item(const RID &p_rid, const String &p_label, const Callable &p_callback, const Callable &p_key_callback,
                 const Variant &p_tag, Key p_accel, int p_index) override {
        menus[p_rid.get_id()].push_back({p_label, RID(), p_callback, 0});
        return int(menus[p_rid.get_id()].size()) - 1;
    }
    int add_submenu_item(const RID &p_rid, const String &p_label, const RID &p_submenu_rid, const Variant &p_tag,
                         int p_index) override {
        menus[p_rid.get_id()].push_back({p_label, p_submenu_rid, Callable(), 0});
        return int(menus[p_rid.get_id()].size()) - 1;
    }
    // at() throws on an unknown menu or index instead of answering a default value.
    RID get_item_submenu(const RID &p_rid, int p_idx) const override {
        return menus.at(p_rid.get_id()).at(size_t(p_idx)).submenu;
    }
    void set_item_submenu(const RID &p_rid, int p_idx, const RID &p_submenu) override {
        menus.at(p_rid.get_id()).at(size_t(p_idx)).submenu = p_submenu;
    }
    String get_item_text(const RID &p_rid, int p_idx) const override {
        return menus.at(p_rid.get_id()).at(size_t(p_idx)).text;
    }
    int get_item_state(const RID &p_rid, int p_idx) const override {
        return menus.at(p_rid.get_id()).at(size_t(p_idx)).state;
    }
    void set_item_state(const RID &p_rid, int p_idx, int p_state) override {
        menus.at(p_rid.get_id()).at(size_t(p_idx)).state = p_state;
    }
    // Unknown menus count as empty instead of throwing, unlike the item getters above.
    int get_item_count(const RID &p_rid) const override {
        const auto it = menus.find(p_rid.get_id());
        return it == menus.end() ? 0 : int(it->second.size());
    }
    // operator[] creates the entry if it is missing, so clearing an unknown menu adds an empty
    // one.
    void clear(const RID &p_rid) override { menus[p_rid.get_id()].clear(); }

    Callable open_callback;
    Callable close_callback;
};

// Exposes the name table of the global menu layer.
class GlobalMenuTestServer : public DisplayServerHeadless {
public:
    // Read-only view of named_menus, the layer's table from menu name to RID.
    const HashMap<String, RID> &names() const { return named_menus; }
};

class GlobalMenuTest : public DisplayServerFixture<GlobalMenuTestServer> {
protected:
    GlobalMenuTestNativeMenu *menu = nullptr;

    // Order matters: the test menu is made after the base set-up has created the server, so it is
    // the newest NativeMenu object.
    void SetUp() override {
        DisplayServerFixture::SetUp();
        // Replaces the headless driver's own menu object as the singleton.
        menu = memnew(GlobalMenuTestNativeMenu);
    }

    // Tests that delete the menu early set it to null, so it is freed at most once and before the
    // server.
    void TearDown() override {
        if (menu) {
            memdelete(menu);
        }
        DisplayServerFixture::TearDown();
    }
};

} // namespace

// Even a count query on an unknown name creates a native menu and stores it under that name.
TEST_F(GlobalMenuTest, UnknownNamesGetANewMenuOnFirstUseEvenFromQueries) {
    EXPECT_EQ(server->global_menu_get_item_count("Recent"), 0);
    ASSERT_TRUE(server->names().has("Recent"));
    const RID recent = server->names()["Recent"];
    EXPECT_TRUE(menu->has_menu(recent));

    // The same name keeps its menu.
    EXPECT_EQ(server->global_menu_add_item("Recent", "a.txt"), 0);
    EXPECT_EQ(server->names()["Recent"], recent);
    EXPECT_EQ(server->global_menu_get_item_count("Recent"), 1);
    EXPECT_EQ(server->global_menu_get_item_text("Recent", 0), "a.txt");

    // System names are looked up, never stored.
    server->global_menu_add_item("_main", "Quit");
    // The item lands in the pre-made main system menu, and the table still holds only Recent.
    EXPECT_EQ(menu->menus[NativeMenu::MAIN_MENU_ID].size(), 1u);
    EXPECT_FALSE(server->names().has("_main"));
    EXPECT_EQ(server->names().size(), 1u);
}

TEST_F(GlobalMenuTest, SubmenusAreAddressedByName) {
    // An unknown submenu name creates that menu and links its RID to the item; reading the item
    // back turns the RID into the name again.
    EXPECT_EQ(server->global_menu_add_submenu_item("_main", "File", "File menu"), 0);
    ASSERT_TRUE(server->names().has("File menu"));
    EXPECT_EQ(menu->menus[NativeMenu::MAIN_MENU_ID][0].submenu, server->names()["File menu"]);
    EXPECT_EQ(server->global_menu_get_item_submenu("_main", 0), "File menu");

    // A system submenu has no name; an item without a submenu finds none either.
    server->global_menu_add_submenu_item("_main", "Help", "_help");
    // _help maps to a system RID that is not in the table, so the reverse lookup finds no name.
    EXPECT_EQ(server->global_menu_get_item_submenu("_main", 1), "");
    server->global_menu_add_item("_main", "Quit");
    EXPECT_EQ(server->global_menu_get_item_submenu("_main", 2), "");

    // Setting a submenu by a new name creates that menu, so item 2 now reports it.
    server->global_menu_set_item_submenu("_main", 2, "Quit menu");
    EXPECT_EQ(server->global_menu_get_item_submenu("_main", 2), "Quit menu");
}

TEST_F(GlobalMenuTest, ClearingFreesNamedMenusButOnlyEmptiesSystemOnes) {
    server->global_menu_add_item("Tools", "Run");
    const RID tools = server->names()["Tools"];
    // Clearing a named menu frees its native menu and drops the name from the table.
    server->global_menu_clear("Tools");
    EXPECT_EQ(menu->freed, std::vector<uint64_t>{tools.get_id()});
    EXPECT_FALSE(server->names().has("Tools"));
    // The next use makes a fresh menu.
    server->global_menu_get_item_count("Tools");
    EXPECT_NE(server->names()["Tools"], tools);

    server->global_menu_add_item("_main", "Quit");
    server->global_menu_clear("_main");
    EXPECT_TRUE(menu->menus[NativeMenu::MAIN_MENU_ID].empty());
    // A system menu is only emptied: freed still holds just the id of Tools.
    EXPECT_EQ(menu->freed.size(), 1u);
}

TEST_F(GlobalMenuTest, PopupCallbacksGoToOpenThenClose) {
    DisplayTestRecording opened;
    DisplayTestRecording closed;
    // _dock resolves to system id 5. The open callback is set before the close one, and both reach
    // the native menu unchanged.
    server->global_menu_set_popup_callbacks("_dock", opened.callable, closed.callable);
    EXPECT_EQ(menu->log, (std::vector<std::string>{"open 5", "close 5"}));
    EXPECT_EQ(menu->open_callback, opened.callable);
    EXPECT_EQ(menu->close_callback, closed.callable);
}

TEST_F(GlobalMenuTest, SystemMenuRootsListWhatThePlatformHasInFixedOrder) {
    // Roots come in a fixed order: dock, application, window, help. The first two map to names
    // starting with "@".
    const Dictionary roots = server->global_menu_get_system_menu_roots();
    const Array keys = roots.keys();
    ASSERT_EQ(keys.size(), 4);
    EXPECT_EQ(keys[0], "_dock");
    EXPECT_EQ(keys[1], "_apple");
    EXPECT_EQ(keys[2], "_window");
    EXPECT_EQ(keys[3], "_help");
    EXPECT_EQ(roots["_dock"], "@Dock");
    EXPECT_EQ(roots["_apple"], "@Apple");
    EXPECT_EQ(roots["_window"], "Window");
    EXPECT_EQ(roots["_help"], "Help");

    // With no system menu reported, no root is listed at all.
    menu->with_system_menus = false;
    EXPECT_TRUE(server->global_menu_get_system_menu_roots().is_empty());
}

TEST_F(GlobalMenuTest, ScriptCallsForwardTheirDefaults) {
    // Only menu and label are passed, so the bindings supply the remaining arguments. The index
    // comes back as 0, and a state set through the bindings reads back as 2.
    const Variant index = call("global_menu_add_item", {"_main", "Open"});
    EXPECT_EQ(index, Variant(0));
    call("global_menu_set_item_state", {"_main", 0, 2});
    EXPECT_EQ(call("global_menu_get_item_state", {"_main", 0}), Variant(2));
}

// Without a native menu server nothing is forwarded and no name is remembered.
TEST_F(GlobalMenuTest, WithoutNativeMenusEveryOperationReportsAndAnswersNeutrally) {
    // With the test menu deleted, there is no NativeMenu singleton at all.
    memdelete(menu);
    menu = nullptr;
    // The headless driver's own menu object lost the singleton when the test's was made.
    ASSERT_EQ(NativeMenu::get_singleton(), nullptr);

    const Ref<Texture2D> no_icon;
    struct Case {
        const char *name;
        Variant result;
        Variant expected;
    };
    ErrorCapture errors;
    // Each result is computed while the vector is built, all inside one capture, and each must be
    // the neutral value listed beside it.
    const std::vector<Case> cases = {
        {"add_item", server->global_menu_add_item("Recent", "a"), -1},
        {"add_icon_item", server->global_menu_add_icon_item("Recent", no_icon, "a"), -1},
        {"add_multistate_item", server->global_menu_add_multistate_item("Recent", "a", 3, 1), -1},
        {"add_submenu_item", server->global_menu_add_submenu_item("Recent", "a", "Sub"), -1},
        {"add_separator", server->global_menu_add_separator("Recent"), -1},
        {"index_from_text", server->global_menu_get_item_index_from_text("Recent", "a"), -1},
        {"get_item_state", server->global_menu_get_item_state("Recent", 0), -1},
        {"get_item_max_states", server->global_menu_get_item_max_states("Recent", 0), -1},
        {"get_item_indentation_level", server->global_menu_get_item_indentation_level("Recent", 0), 0},
        {"get_item_count", server->global_menu_get_item_count("Recent"), 0},
        {"get_item_accelerator", int64_t(server->global_menu_get_item_accelerator("Recent", 0)), int64_t(0)},
        {"is_item_checked", server->global_menu_is_item_checked("Recent", 0), false},
        {"get_item_tag", server->global_menu_get_item_tag("Recent", 0), Variant()},
        {"get_item_text", server->global_menu_get_item_text("Recent", 0), String()},
        {"get_item_submenu", server->global_menu_get_item_submenu("Recent", 0), String()},
        {"get_item_callback", server->global_menu_get_item_callback("Recent", 0), Callable()},
        {"get_system_menu_roots", server->global_menu_get_system_menu_roots(), Dictionary()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.name;
    }
    EXPECT_TRUE(server->global_menu_get_item_icon("Recent", 0).is_null());
    server->global_menu_set_item_text("Recent", 0, "b");
    server->global_menu_clear("Recent");
    server->global_menu_set_popup_callbacks("Recent", Callable(), Callable());

    // Seventeen table calls plus get_item_icon, set_item_text, clear and set_popup_callbacks make
    // 21 reports, each from the same null check on nmenu.
    const size_t calls = cases.size() + 4;
    ASSERT_EQ(errors.reports.size(), calls);
    for (const ErrorCapture::Report &report : errors.reports) {
        EXPECT_EQ(report.error, "Parameter \"nmenu\" is null.");
        EXPECT_EQ(report.type, ERR_HANDLER_ERROR);
    }
    // Failed calls must leave no name behind, not even Recent.
    EXPECT_EQ(server->names().size(), 0u);
}

// The headless driver's own menu object is the interface itself: calls pass through, it warns, and
// a new name is stored with the empty menu it answers.
TEST_F(GlobalMenuTest, OnTheHeadlessMenuObjectCallsPassThroughAndWarn) {
    memdelete(menu);
    menu = nullptr;
    // A plain NativeMenu becomes the singleton, which gives the base class's warning behaviour.
    NativeMenu *plain = memnew(NativeMenu);
    {
        ErrorCapture errors;
        EXPECT_EQ(server->global_menu_add_item("Recent", "a"), -1);
        // create_menu, then add_item.
        ASSERT_EQ(errors.reports.size(), 2u);
        for (const ErrorCapture::Report &report : errors.reports) {
            EXPECT_EQ(report.type, ERR_HANDLER_WARNING);
            EXPECT_EQ(display_test_report_text(report), "Global menus are not supported on this platform.");
        }
    }
    // The name is stored with the empty RID that create_menu answered.
    ASSERT_TRUE(server->names().has("Recent"));
    EXPECT_EQ(server->names()["Recent"], RID());
    memdelete(plain);
}
