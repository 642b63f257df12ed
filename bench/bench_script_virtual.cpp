#include "core/object/object_zyextension.h"
#include "core/object/script_language_extension.h"
#include "core/register_core_types.h"

#include <benchmark/benchmark.h>

// One call of a script-overridable virtual answered by a native extension
// class (after the first, cached, lookup) beside the same work as a plain C++
// virtual call; and the same virtual when nothing answers it.

namespace {

void virtual_bench_count(void *, const void *const *, void *r_ret) {
    *static_cast<int64_t *>(r_ret) = 3;
}

void *virtual_bench_find(void *, const void *p_name) {
    return *static_cast<const StringName *>(p_name) == StringName("_debug_get_stack_level_count")
               ? reinterpret_cast<void *>(&virtual_bench_count)
               : nullptr;
}

// Built inside one static whose construction also makes the virtuals' interned
// names, so they outlive it and are let go after the name table is gone, as at
// the engine's own exit.
struct VirtualBenchLanguage {
    ObjectZYExtension record;
    ScriptLanguageExtension *language = nullptr;

    VirtualBenchLanguage() {
        register_core_types();
        record.class_name = "BenchLanguage";
        record.parent_class_name = "ScriptLanguageExtension";
        record.get_virtual = &virtual_bench_find;
        record.create_zytype();
        ClassDB::register_extension_class(&record);
        language = memnew(ScriptLanguageExtension);
        ClassDB::set_object_extension_instance(language, record.class_name, nullptr);
        language->debug_get_stack_level_count();
        language->debug_get_stack_level_line(0); // Makes its one report now.
    }
    ~VirtualBenchLanguage() {
        memdelete(language);
        ClassDB::unregister_extension_class(record.class_name);
        unregister_core_types();
    }
};

VirtualBenchLanguage &virtual_bench_language() {
    static VirtualBenchLanguage bench;
    return bench;
}

// The plain C++ form of the same operation.
class VirtualBenchDirect {
public:
    virtual int debug_get_stack_level_count() const { return 3; }
    virtual ~VirtualBenchDirect() = default;
};

void BM_ForwardedToNativeClass(benchmark::State &state) {
    ScriptLanguage *language = virtual_bench_language().language;
    for (auto _ : state) {
        benchmark::DoNotOptimize(language->debug_get_stack_level_count());
    }
}
BENCHMARK(BM_ForwardedToNativeClass);

void BM_PlainVirtualCall(benchmark::State &state) {
    VirtualBenchDirect direct;
    VirtualBenchDirect *object = &direct;
    benchmark::DoNotOptimize(object);
    for (auto _ : state) {
        benchmark::DoNotOptimize(object->debug_get_stack_level_count());
    }
}
BENCHMARK(BM_PlainVirtualCall);

// Not provided: one slot test after the first lookup (the report is made once).
void BM_ForwardedNotProvided(benchmark::State &state) {
    ScriptLanguage *language = virtual_bench_language().language;
    for (auto _ : state) {
        benchmark::DoNotOptimize(language->debug_get_stack_level_line(0));
    }
}
BENCHMARK(BM_ForwardedNotProvided);

} // namespace
