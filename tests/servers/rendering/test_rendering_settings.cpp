/*
 * Checks how the rendering server registers its project settings once init runs. It checks each
 * definition's position, default value and type, editor hint and usage flags. It also checks that
 * init keeps values already set and that feature-tagged variants such as ".mobile" override their
 * base key. Each test calls server->init() before reading, except one that first stores a value to
 * show init leaves it alone. The listed() helper turns the settings object's property list into a
 * name-keyed map so hint text and flag bits can be compared directly.
 */
#include "rendering_server_fixture.h"

#include <map>
#include <string>

namespace {

// Copy of the PropertyInfo fields under test, held in std types so gtest can compare and print
// them. usage is a bit set that the tests read through masks.
struct ListedSetting {
    Variant::Type type = Variant::NIL;
    PropertyHint hint = PROPERTY_HINT_NONE;
    std::string hint_text;
    uint32_t usage = 0;
};

class RenderingSettingsTest : public RenderingServerTest {
protected:
    // Builds a map from each property's UTF-8 name to its type, hint, hint text and usage. If a
    // name appeared twice, the later entry would replace the earlier one. It reads whatever the
    // settings object reports at call time, so callers run it after init.
    std::map<std::string, ListedSetting> listed() const {
        List<PropertyInfo> properties;
        settings->get_property_list(&properties);
        std::map<std::string, ListedSetting> result;
        for (const PropertyInfo &info : properties) {
            result[info.name.utf8().get_data()] = {info.type, info.hint, info.hint_string.utf8().get_data(),
                                                   info.usage};
        }
        return result;
    }
};

} // namespace

// The definitions take consecutive built-in positions in their fixed order, each feature variant
// right after its base key.
TEST_F(RenderingSettingsTest, DefinitionsKeepTheirOrder) {
    // init registers the definitions whose positions are compared below.
    server->init();
    const char *const in_order[] = {
        "rendering/textures/vram_compression/import_s3tc_bptc",
        "rendering/textures/vram_compression/import_etc2_astc",
        "rendering/lights_and_shadows/directional_shadow/size",
        "rendering/lights_and_shadows/directional_shadow/size.mobile",
        "rendering/shader_compiler/shader_cache/strip_debug",
        "rendering/shader_compiler/shader_cache/strip_debug.release",
        "rendering/scaling_3d/mode",
        "rendering/scaling_3d/mode.ios",
        "rendering/scaling_3d/mode.macos",
        "rendering/scaling_3d/scale",
        "xr/shaders/enabled",
        "debug/shader_language/warnings/enable",
        "debug/shader_language/warnings/treat_warnings_as_errors",
    };
    // Positions are compared relative to the first key, so the test does not depend on how many
    // settings come before it.
    const int first = settings->get_order(in_order[0]);
    // The last listed key sits exactly 102 positions after the first, so 101 definitions lie
    // between them, most not listed here. Adding or removing any definition in that range changes
    // this number.
    EXPECT_EQ(settings->get_order("debug/shader_language/warnings/treat_warnings_as_errors"), first + 102);
    // Each neighbour must come strictly later than the one before it; the later key is streamed
    // into the failure message.
    for (size_t i = 1; i < sizeof(in_order) / sizeof(in_order[0]); i++) {
        EXPECT_LT(settings->get_order(in_order[i - 1]), settings->get_order(in_order[i])) << in_order[i];
    }
    // A feature variant must take the very next position after its base key: size at n,
    // size.mobile at n + 1.
    EXPECT_EQ(settings->get_order("rendering/lights_and_shadows/directional_shadow/size.mobile"),
              settings->get_order("rendering/lights_and_shadows/directional_shadow/size") + 1);
}

// Each default is compared for its Variant type as well as its value, so a default that changes
// type is reported on its own line.
TEST_F(RenderingSettingsTest, DefaultsKeepTheirTypes) {
    server->init();
    struct Row {
        const char *key;
        Variant expected;
    };
    const Row rows[] = {
        {"rendering/textures/vram_compression/compress_with_gpu", true},
        {"rendering/textures/webp_compression/lossless_compression_factor", 25},
        {"rendering/limits/time/time_rollover_secs", 3600},
        {"rendering/lightmapping/probe_capture/update_speed", 15},
        {"rendering/limits/cluster_builder/max_clustered_elements", 512},
        {"rendering/scaling_3d/fsr_sharpness", double(0.2f)},
        {"rendering/anti_aliasing/screen_space_roughness_limiter/limit", 0.18},
        {"rendering/environment/ssao/fadeout_to", 300.0},
        {"rendering/driver/depth_prepass/disable_for_vendors", "PowerVR,Mali,Adreno,Apple"},
        {"rendering/environment/glow/upscale_mode.mobile", 0},
        {"rendering/global_illumination/sdfgi/frames_to_converge", 5},
        {"debug/shader_language/warnings/enable", true},
    };
    for (const Row &row : rows) {
        const Variant value = settings->get_setting(row.key);
        EXPECT_EQ(value.get_type(), row.expected.get_type()) << row.key;
        EXPECT_EQ(value, row.expected) << row.key;
    }
    // 0.20000000298023224 is exactly 0.2f widened, so the default is stored at single precision
    // and then read back as a double.
    EXPECT_EQ(double(settings->get_setting("rendering/scaling_3d/fsr_sharpness")), 0.20000000298023224);
    // The revert value is the default.
    EXPECT_EQ(settings->property_get_revert("rendering/limits/time/time_rollover_secs"), Variant(3600));
}

// Usage flags are checked through two bits only: RESTART_IF_CHANGED and EDITOR_BASIC_SETTING. Any
// other usage bits are ignored.
TEST_F(RenderingSettingsTest, HintsAndFlagsAreRecorded) {
    server->init();
    // Taken after init so every definition and its hint is present.
    const std::map<std::string, ListedSetting> all = listed();
    struct Row {
        const char *key;
        Variant::Type type;
        PropertyHint hint;
        const char *hint_text;
        bool restart;
        bool basic;
    };
    const Row rows[] = {
        {"rendering/textures/vram_compression/import_s3tc_bptc", Variant::BOOL, PROPERTY_HINT_NONE, "", true, false},
        {"rendering/limits/time/time_rollover_secs", Variant::FLOAT, PROPERTY_HINT_RANGE,
         "1,10000,1,or_greater,suffix:s", false, false},
        {"rendering/lights_and_shadows/directional_shadow/size", Variant::INT, PROPERTY_HINT_RANGE, "256,16384", false,
         false},
        {"rendering/2d/batching/item_buffer_size", Variant::INT, PROPERTY_HINT_RANGE, "128,1048576,1", true, false},
        {"rendering/textures/default_filters/anisotropic_filtering_level", Variant::INT, PROPERTY_HINT_ENUM,
         "Disabled (Fastest),2\u00d7 (Faster),4\u00d7 (Fast),8\u00d7 (Average),16\u00d7 (Slow)", false, false},
        {"rendering/anti_aliasing/quality/msaa_3d", Variant::INT, PROPERTY_HINT_ENUM,
         "Disabled (Fastest),2\u00d7 (Average),4\u00d7 (Slow),8\u00d7 (Slowest)", false, true},
        {"rendering/viewport/hdr_2d", Variant::BOOL, PROPERTY_HINT_NONE, "", false, true},
        {"rendering/environment/ssil/quality", Variant::INT, PROPERTY_HINT_ENUM,
         "Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)", false, false},
        {"rendering/global_illumination/sdfgi/probe_ray_count", Variant::INT, PROPERTY_HINT_ENUM,
         "8 (Fastest),16,32,64,96,128 (Slowest)", false, false},
        {"xr/shaders/enabled", Variant::BOOL, PROPERTY_HINT_NONE, "", true, true},
    };
    for (const Row &row : rows) {
        const auto it = all.find(row.key);
        // ASSERT stops this test at a missing key, since it->second would be invalid.
        ASSERT_NE(it, all.end()) << row.key;
        const ListedSetting &s = it->second;
        EXPECT_EQ(s.type, row.type) << row.key;
        EXPECT_EQ(s.hint, row.hint) << row.key;
        EXPECT_EQ(s.hint_text, row.hint_text) << row.key;
        EXPECT_EQ((s.usage & PROPERTY_USAGE_RESTART_IF_CHANGED) != 0, row.restart) << row.key;
        EXPECT_EQ((s.usage & PROPERTY_USAGE_EDITOR_BASIC_SETTING) != 0, row.basic) << row.key;
    }
    // The platform variant of the 3D scaling mode offers the two MetalFX modes as well.
    EXPECT_EQ(String(all.at("rendering/scaling_3d/mode").hint_text.c_str()).split(",").size(), 3);
    // The macOS variant lists five options against the base key's three.
    EXPECT_EQ(String(all.at("rendering/scaling_3d/mode.macos").hint_text.c_str()).split(",").size(), 5);
}

TEST_F(RenderingSettingsTest, ExistingValuesAndFeatureVariantsWin) {
    // Stored before init so init must find an existing value and keep it.
    settings->set_setting("rendering/environment/ssao/quality", 4);
    server->init();
    EXPECT_EQ(settings->get_setting("rendering/environment/ssao/quality"), Variant(4));
    // A later definition does not reset the value either.
    server->init();
    EXPECT_EQ(settings->get_setting("rendering/environment/ssao/quality"), Variant(4));

    // With no feature tags the base key's 4096 applies; the "mobile" tag selects size.mobile's
    // 2048 instead.
    EXPECT_EQ(settings->get_setting_with_override_and_custom_features(
                  "rendering/lights_and_shadows/directional_shadow/size", Vector<String>()),
              Variant(4096));
    EXPECT_EQ(settings->get_setting_with_override_and_custom_features(
                  "rendering/lights_and_shadows/directional_shadow/size", Vector<String>({"mobile"})),
              Variant(2048));
}
