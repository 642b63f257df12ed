/*
 * Times ProjectSettings::get_setting_with_override on three keys, then the same read guarded by a
 * version check. One shared fixture serves all four benchmarks: it initialises the host OS and
 * core types, then stores a custom feature tag and plain and suffixed keys. It is built on first
 * use by whichever benchmark runs first and torn down at exit.
 */
#include "core/config/project_settings.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <benchmark/benchmark.h>

// The override-resolved settings read, the engine's most frequent settings call:
// a plain key, a key whose overrides do not apply, and one whose override applies.
namespace bench_settings {

struct Fixture {
    OS_Host os;
    ProjectSettings *settings = nullptr;

    Fixture() {
        // The host OS is initialised before the core types are registered and the settings object
        // is made.
        os.initialize();
        register_core_types();
        settings = memnew(ProjectSettings);
        // The custom feature tag set here is what lets the .bench override of game/applied apply,
        // while the .mobile and .web overrides of game/overridden do not.
        settings->set_setting("_custom_features", "bench");
        settings->set_setting("game/plain", 1);
        settings->set_setting("game/overridden", 2);
        settings->set_setting("game/overridden.mobile", 3);
        settings->set_setting("game/overridden.web", 4);
        settings->set_setting("game/applied", 5);
        settings->set_setting("game/applied.bench", 6);
    }

    ~Fixture() {
        memdelete(settings);
        unregister_core_types();
    }
};

Fixture &fixture() {
    static Fixture instance;
    return instance;
}

void read_setting(benchmark::State &p_state, const char *p_key) {
    ProjectSettings *settings = fixture().settings;
    // The key is interned once outside the timed loop, so only the lookup is measured.
    const StringName key = p_key;
    for (auto _ : p_state) {
        benchmark::DoNotOptimize(settings->get_setting_with_override(key));
    }
}

void BM_SettingWithoutOverrides(benchmark::State &p_state) {
    read_setting(p_state, "game/plain");
}
BENCHMARK(BM_SettingWithoutOverrides);

void BM_SettingWithInapplicableOverrides(benchmark::State &p_state) {
    read_setting(p_state, "game/overridden");
}
BENCHMARK(BM_SettingWithInapplicableOverrides);

void BM_SettingWithAppliedOverride(benchmark::State &p_state) {
    read_setting(p_state, "game/applied");
}
BENCHMARK(BM_SettingWithAppliedOverride);

void BM_SettingCachedByVersion(benchmark::State &p_state) {
    ProjectSettings *settings = fixture().settings;
    const StringName key = "game/applied";
    uint32_t cached_version = 0;
    Variant cached;
    for (auto _ : p_state) {
        // Settings never change during the run, so after the first read each pass costs one
        // version comparison.
        if (settings->get_version() != cached_version) {
            cached = settings->get_setting_with_override(key);
            cached_version = settings->get_version();
        }
        benchmark::DoNotOptimize(cached);
    }
}
BENCHMARK(BM_SettingCachedByVersion);

} // namespace bench_settings
