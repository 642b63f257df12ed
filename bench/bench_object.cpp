/*
 * Times three ways of calling BenchTarget::add: by name through callp, through the MethodBind's
 * validated_call, and as a plain C++ call. It also times emission of the ping signal to 1 and 10
 * receivers, each connected to add. A WorkerThreadPool group task over ten million floats runs
 * with one worker and with every logical processor. CoreTypes registers the core types and
 * BenchTarget on first use by any benchmark, and each benchmark creates and deletes its own
 * objects.
 */
#include "core/object/class_db.h"
#include "core/object/worker_thread_pool.h"
#include "core/register_core_types.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>
#include <vector>

// Calls of one bound method by name, validated and directly; signal emission
// to 1 and 10 connections; a group task over 10^7 elements.

namespace {

class BenchTarget : public Object {
    ZYCLASS(BenchTarget, Object);

public:
    int64_t total = 0;
    void add(int64_t p_value) { total += p_value; }

protected:
    // Binds add under the name the call benchmarks look up, and declares ping with one integer
    // argument, which connected add callables receive.
    static void _bind_methods() {
        ClassDB::bind_method("add", &BenchTarget::add);
        ADD_SIGNAL(MethodInfo("ping", PropertyInfo(Variant::INT, "value")));
    }
};

struct CoreTypes {
    CoreTypes() {
        register_core_types();
        // Registered after the core types; the by-name, validated and signal benchmarks all depend
        // on this registration.
        ClassDB::register_class<BenchTarget>();
    }
    ~CoreTypes() { unregister_core_types(); }
};

void ensure_core_types() {
    static CoreTypes core_types;
}

void BM_CallByName(benchmark::State &state) {
    ensure_core_types();
    BenchTarget *target = memnew(BenchTarget);
    const StringName method = "add";
    const Variant value = 1;
    const Variant *args[1] = {&value};
    Callable::CallError error;
    for (auto _ : state) {
        // Each call adds 1 to total; the returned Variant goes to DoNotOptimize so the call is
        // kept.
        benchmark::DoNotOptimize(target->callp(method, args, 1, error));
    }
    memdelete(target);
}
BENCHMARK(BM_CallByName);

void BM_CallValidated(benchmark::State &state) {
    ensure_core_types();
    BenchTarget *target = memnew(BenchTarget);
    // Looked up once outside the loop, so only the call itself is timed.
    MethodBind *bind = ClassDB::get_method("BenchTarget", "add");
    const Variant value = 1;
    const Variant *args[1] = {&value};
    Variant ret;
    for (auto _ : state) {
        bind->validated_call(target, args, &ret);
        benchmark::DoNotOptimize(ret);
    }
    memdelete(target);
}
BENCHMARK(BM_CallValidated);

void BM_CallDirect(benchmark::State &state) {
    ensure_core_types();
    BenchTarget *target = memnew(BenchTarget);
    for (auto _ : state) {
        target->add(1);
        benchmark::DoNotOptimize(target->total);
    }
    memdelete(target);
}
BENCHMARK(BM_CallDirect);

void BM_EmitSignal(benchmark::State &state) {
    ensure_core_types();
    BenchTarget *emitter = memnew(BenchTarget);
    std::vector<BenchTarget *> receivers;
    for (int i = 0; i < state.range(0); i++) {
        receivers.push_back(memnew(BenchTarget));
        // One emission then adds 1 to every receiver's total, so the 10-receiver case performs ten
        // calls per emission.
        emitter->connect("ping", Callable(receivers.back(), "add"));
    }
    const StringName signal = "ping";
    const Variant value = 1;
    const Variant *args[1] = {&value};
    for (auto _ : state) {
        benchmark::DoNotOptimize(emitter->emit_signalp(signal, args, 1));
    }
    for (BenchTarget *receiver : receivers) {
        memdelete(receiver);
    }
    memdelete(emitter);
}
BENCHMARK(BM_EmitSignal)->Arg(1)->Arg(10);

constexpr uint32_t GROUP_ELEMENTS = 10000000;

struct GroupWork {
    std::vector<float> values;
    // 10,000,000 floats, 40,000,000 bytes, all starting at 1.0.
    GroupWork() : values(GROUP_ELEMENTS, 1.0f) {}
    // Enough arithmetic per element (a few dozen ns) that the work, not the
    // shared claim counter, dominates.
    static void run(void *p_work, uint32_t p_index) {
        // Each index is handed out once per group, so no two calls touch the same element.
        float &value = static_cast<GroupWork *>(p_work)->values[p_index];
        float x = value;
        for (int i = 0; i < 32; i++) {
            x = std::sqrt(x * 1.0001f + 0.5f);
        }
        value = x;
    }
};

// Argument: worker threads (0 means every logical processor).
void BM_GroupTask(benchmark::State &state) {
    ensure_core_types();
    WorkerThreadPool pool(false);
    const int all_cores = int(std::thread::hardware_concurrency());
    // Argument 0 selects hardware_concurrency; 1 gives the single-worker baseline.
    pool.init(state.range(0) == 0 ? all_cores : int(state.range(0)), 0.3f);
    GroupWork work;
    for (auto _ : state) {
        const WorkerThreadPool::GroupID group =
            pool.add_native_group_task(&GroupWork::run, &work, GROUP_ELEMENTS, -1, true, "bench");
        pool.wait_for_group_task_completion(group);
    }
    // Reports the thread count the pool actually has, which for argument 0 depends on the machine.
    state.counters["threads"] = pool.get_thread_count();
    state.SetItemsProcessed(int64_t(state.iterations()) * GROUP_ELEMENTS);
}
// UseRealTime reports wall-clock time, since the main thread's CPU time would leave out the work
// done by pool threads.
BENCHMARK(BM_GroupTask)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
