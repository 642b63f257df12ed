/*
 * Checks the in-memory project settings store of the shared SettingsTest fixture. It covers
 * version counting, removal by nil, custom features and the feature-suffixed override keys they
 * select, autoload and global-group keys, and definitions with their revert values and order.
 * Writes only collect changed names. Flushing the fixture's queue emits one settings_changed
 * signal and empties that list, so several tests flush first to start from an empty batch.
 */
#include "settings_fixture.h"

namespace {

using Store = SettingsTest;

// Writing the value already held changes neither the version nor the changed list; changing 3 to 4
// adds exactly one to the version.
TEST_F(Store, SettingTheHeldValueChangesNothing) {
    settings->set_setting("game/speed", 3);
    const uint32_t version = settings->get_version();
    queue->flush();
    settings->set_setting("game/speed", 3);
    EXPECT_EQ(settings->get_version(), version);
    EXPECT_EQ(settings->get_changed_settings().size(), 0);

    settings->set_setting("game/speed", 4);
    EXPECT_EQ(settings->get_version(), version + 1);
    EXPECT_EQ(int(settings->get_setting("game/speed")), 4);
}

// Nil counts as a change even for a key that never existed. On an existing key it removes the key,
// so a read falls back to the default 7.
TEST_F(Store, NilRemovesAndStillCounts) {
    const uint32_t version = settings->get_version();
    settings->set_setting("game/absent", Variant());
    EXPECT_EQ(settings->get_version(), version + 1);
    EXPECT_TRUE(settings->check_changed_settings_in_group("game/"));

    settings->set_setting("game/present", true);
    ASSERT_TRUE(settings->has_setting("game/present"));
    settings->set_setting("game/present", Variant());
    EXPECT_FALSE(settings->has_setting("game/present"));
    EXPECT_EQ(int(settings->get_setting("game/present", 7)), 7);
}

// The value is split on commas without trimming into a, " b", an empty name and c, so plain b is
// not a feature. A later write adds to the set, and the key itself is never stored.
TEST_F(Store, CustomFeaturesAreSplitAndNeverStored) {
    settings->set_setting("_custom_features", "a, b,,c");
    EXPECT_FALSE(settings->has_setting("_custom_features"));
    for (const char *feature : {"a", " b", "", "c"}) {
        EXPECT_TRUE(settings->has_custom_feature(feature)) << feature;
    }
    EXPECT_FALSE(settings->has_custom_feature("b"));
    settings->set_setting("_custom_features", "d");
    EXPECT_TRUE(settings->has_custom_feature("a"));
    EXPECT_TRUE(settings->has_custom_feature("d"));
    // Project features count as platform features.
    EXPECT_TRUE(OS::get_singleton()->has_feature("d"));
}

// Overrides are keys named base.feature. x/y has two applicable overrides and the earlier
// registered one wins. u/v.a.b applies because b alone is a feature.
TEST_F(Store, OverridesResolveByFeature) {
    settings->set_setting("_custom_features", "mobile,pc,b,Mobile");
    settings->set_setting("x/y", "base");
    settings->set_setting("x/y.mobile", "mobile");
    settings->set_setting("x/y.pc", "pc");
    settings->set_setting("u/v.a.b", "a or b");
    settings->set_setting("w/z. Mobile ", "spaced");

    struct Case {
        const char *key;
        const char *expected;
    } cases[] = {
        {"x/y", "mobile"}, // the first registered applicable override wins
        {"u/v", "a or b"}, // any one of several features applies, even without a base key
        {"w/z", "spaced"}, // feature names are trimmed
        {"x/y.pc", "pc"},  // an override key is an ordinary setting
    };
    for (const Case &c : cases) {
        EXPECT_EQ(settings_text(settings->get_setting_with_override(c.key)), c.expected) << c.key;
    }
    // Plain reads ignore overrides.
    EXPECT_EQ(settings_text(settings->get_setting("x/y")), "base");

    // A removed override key is inert.
    settings->set_setting("x/y.mobile", Variant());
    EXPECT_EQ(settings_text(settings->get_setting_with_override("x/y")), "pc");
}

// A caller's feature list matches the suffix case-insensitively, so web picks x/y.Web. The project
// features lack it, so x/y stays base.
TEST_F(Store, OverridesAgainstAFeatureListCompareLowerCase) {
    settings->set_setting("x/y", "base");
    settings->set_setting("x/y.Web", "web");
    Vector<String> features;
    features.push_back("web");
    EXPECT_EQ(settings_text(settings->get_setting_with_override_and_custom_features("x/y", features)), "web");
    EXPECT_EQ(settings_text(settings->get_setting_with_override("x/y")), "base");

    ErrorCapture capture;
    EXPECT_EQ(settings->get_setting_with_override_and_custom_features("nowhere", features).get_type(), Variant::NIL);
    EXPECT_EQ(settings->get_setting_with_override("nowhere").get_type(), Variant::NIL);
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Property not found: nowhere");
    EXPECT_EQ(capture.reports[1].error, "Property not found: 'nowhere'.");
}

TEST_F(Store, AutoloadsFollowTheirKeys) {
    settings->set_setting("autoload/Foo", "*res://foo.tscn");
    settings->set_setting("autoload/Bar", "res://a/../bar.tscn");
    ProjectSettings::AutoloadInfo foo = settings->get_autoload("Foo");
    EXPECT_TRUE(foo.is_singleton);
    EXPECT_EQ(settings_text(foo.path), "res://foo.tscn");
    ProjectSettings::AutoloadInfo bar = settings->get_autoload("Bar");
    EXPECT_FALSE(bar.is_singleton);
    EXPECT_EQ(settings_text(bar.path), "res://bar.tscn");

    auto names = [&]() {
        std::string list;
        for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &E : settings->get_autoload_list()) {
            list += settings_text(String(E.key)) + " ";
        }
        return list;
    };
    // Rewriting a key keeps its place, an autoload_prepend key moves it to the front, and nil
    // removes it.
    settings->set_setting("autoload/Foo", "res://other.tscn");
    EXPECT_EQ(names(), "Foo Bar ");
    settings->set_setting("autoload_prepend/Bar", "res://bar.tscn");
    EXPECT_EQ(names(), "Bar Foo ");
    settings->set_setting("autoload/Foo", Variant());
    EXPECT_EQ(names(), "Bar ");
    settings->set_setting("autoload_prepend/Bar", Variant());
    EXPECT_EQ(names(), "");

    // A nameless global group is still stored, but it is reported once.
    ErrorCapture capture;
    settings->set_setting("global_group/", "nameless");
    EXPECT_TRUE(settings->has_setting("global_group/"));
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].message, "Trying to add global group with no name.");
    settings->set_setting("global_group/enemies", "Things that bite");
    EXPECT_EQ(settings_text(settings->get_global_groups_list()["enemies"]), "Things that bite");
}

// A plain write gets an order at or above NO_BUILTIN_ORDER_BASE. Defining the key afterwards keeps
// the loaded 10, moves it below that base and sets the revert value to 5. Redefining keeps the
// position and only updates the revert value to 6.
TEST_F(Store, DefinitionsKeepLoadedValuesAndTakeBuiltinPositions) {
    settings->set_setting("mod/setting", 10);
    EXPECT_GE(settings->get_order("mod/setting"), ProjectSettings::NO_BUILTIN_ORDER_BASE);

    const Variant value = _GLOBAL_DEF("mod/setting", 5, true, false, true);
    EXPECT_EQ(int(value), 10);
    const int position = settings->get_order("mod/setting");
    EXPECT_LT(position, ProjectSettings::NO_BUILTIN_ORDER_BASE);
    EXPECT_TRUE(settings->property_can_revert("mod/setting"));
    EXPECT_EQ(int(settings->property_get_revert("mod/setting")), 5);

    _GLOBAL_DEF("mod/setting", 6);
    EXPECT_EQ(settings->get_order("mod/setting"), position);
    EXPECT_EQ(int(settings->property_get_revert("mod/setting")), 6);
}

// Mutating the returned revert array or the caller's defaults leaves the stored revert value at
// one element.
TEST_F(Store, RevertValuesAreCopies) {
    Array defaults;
    defaults.push_back(1);
    _GLOBAL_DEF("mod/list", defaults);
    Array revert = settings->property_get_revert("mod/list");
    revert.push_back(2);
    defaults.push_back(3);
    EXPECT_EQ(Array(settings->property_get_revert("mod/list")).size(), 1);

    // editor_overrides/ keys and keys never stored have no revert value.
    settings->set_setting("editor_overrides/x", 1);
    EXPECT_FALSE(settings->property_can_revert("editor_overrides/x"));
    EXPECT_FALSE(settings->property_can_revert("not/stored"));
}

// Each call on a missing key reports the same condition and message once, and get_order returns
// -1. input/ is expected to be a hidden prefix already.
TEST_F(Store, MissingKeysAreReported) {
    ErrorCapture capture;
    settings->set_as_basic("no/such", true);
    EXPECT_EQ(settings->get_order("no/such"), -1);
    settings->clear("no/such");
    ASSERT_EQ(capture.reports.size(), 3u);
    for (const ErrorCapture::Report &report : capture.reports) {
        EXPECT_EQ(report.error.rfind("Condition \"!props.has(p_name)\" is true.", 0), 0u);
        EXPECT_EQ(report.message, "Request for nonexistent project setting: 'no/such'.");
    }
    settings->add_hidden_prefix("input/");
    EXPECT_EQ(capture.reports.back().message, "Hidden prefix 'input/' already exists.");
}

// Counts emissions and copies the changed list during the signal, since the list is empty again
// once emission is over.
class ChangeListener : public Object {
    ZYCLASS(ChangeListener, Object);

public:
    int emissions = 0;
    PackedStringArray seen;

    void on_changed() {
        emissions++;
        seen = ProjectSettings::get_singleton()->get_changed_settings();
    }

protected:
    static void _bind_methods() { ClassDB::bind_method("on_changed", &ChangeListener::on_changed); }
};

// Three writes give no emission until the flush. The flush then gives one emission listing
// b/second and a/first once each, in first-write order. A write after the flush starts a new
// batch.
TEST_F(Store, OneSignalPerBatch) {
    queue->flush();
    ClassDB::register_class<ChangeListener>();
    ChangeListener *listener = memnew(ChangeListener);
    ASSERT_EQ(settings->connect("settings_changed", Callable(listener, "on_changed")), OK);

    settings->set_setting("b/second", 1);
    settings->set_setting("a/first", 2);
    settings->set_setting("b/second", 3);
    EXPECT_EQ(listener->emissions, 0);
    queue->flush();
    EXPECT_EQ(listener->emissions, 1);
    ASSERT_EQ(listener->seen.size(), 2);
    EXPECT_EQ(settings_text(listener->seen[0]), "b/second");
    EXPECT_EQ(settings_text(listener->seen[1]), "a/first");
    EXPECT_EQ(settings->get_changed_settings().size(), 0);

    settings->set_setting("c/third", 1);
    queue->flush();
    EXPECT_EQ(listener->emissions, 2);
    memdelete(listener);
}

} // namespace
