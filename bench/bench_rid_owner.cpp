#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/register_core_types.h"
#include "core/templates/rid_owner.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

// Resolving handles among 10^6 live records, against a plain vector index
// and a hash map; allocation churn; and a method-pointer call against a call
// by name and a direct C++ call.

namespace {

constexpr int RID_BENCH_LIVE = 1000000;

struct RidBenchRecord {
    uint64_t payload[4];
};

// Every lookup bench walks a list of handles in a shuffled order: one
// sequential read of the handle, one random access to the record, so the
// hardware prefetcher cannot hide the table walk.
template <typename H>
std::vector<H> rid_bench_shuffled(std::vector<H> p_handles) {
    std::shuffle(p_handles.begin(), p_handles.end(), std::mt19937(7));
    return p_handles;
}

// DoNotOptimize lets g++ hand the asm a memory operand, so a value read
// straight from a record is never loaded; a register operand forces the load.
inline void rid_bench_use(uint64_t p_value) {
    asm volatile("" : : "r"(p_value) : "memory");
}

void BM_RidOwnerGetOrNull(benchmark::State &state) {
    RID_Owner<RidBenchRecord, true> owner(65536, RID_BENCH_LIVE);
    std::vector<RID> rids(RID_BENCH_LIVE);
    for (int i = 0; i < RID_BENCH_LIVE; i++) {
        rids[i] = owner.make_rid(RidBenchRecord{{uint64_t(i), 0, 0, 0}});
    }
    const std::vector<RID> handles = rid_bench_shuffled(rids);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(owner.get_or_null(handles[next])->payload[0]);
        next = next + 1 == handles.size() ? 0 : next + 1;
    }
    for (const RID &rid : rids) {
        owner.free(rid);
    }
}
BENCHMARK(BM_RidOwnerGetOrNull);

// The same lookups followed by a read of the record, as callers do: the
// form to hold against BM_RidVectorIndexRead.
void BM_RidOwnerGetOrNullRead(benchmark::State &state) {
    RID_Owner<RidBenchRecord, true> owner(65536, RID_BENCH_LIVE);
    std::vector<RID> rids(RID_BENCH_LIVE);
    for (int i = 0; i < RID_BENCH_LIVE; i++) {
        rids[i] = owner.make_rid(RidBenchRecord{{uint64_t(i), 0, 0, 0}});
    }
    const std::vector<RID> handles = rid_bench_shuffled(rids);
    size_t next = 0;
    for (auto _ : state) {
        const uint64_t value = owner.get_or_null(handles[next])->payload[0];
        rid_bench_use(value);
        next = next + 1 == handles.size() ? 0 : next + 1;
    }
    for (const RID &rid : rids) {
        owner.free(rid);
    }
}
BENCHMARK(BM_RidOwnerGetOrNullRead);

void BM_RidVectorIndex(benchmark::State &state) {
    std::vector<RidBenchRecord> records(RID_BENCH_LIVE);
    std::vector<uint32_t> indices(RID_BENCH_LIVE);
    for (int i = 0; i < RID_BENCH_LIVE; i++) {
        indices[i] = uint32_t(i);
        records[i].payload[0] = uint64_t(i); // touch every page, or they all map to the zero page
    }
    const std::vector<uint32_t> handles = rid_bench_shuffled(indices);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(records[handles[next]].payload[0]);
        next = next + 1 == handles.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_RidVectorIndex);

// BM_RidVectorIndex never loads the record (see rid_bench_use): it times the
// walk of the handle list. This one loads the record.
void BM_RidVectorIndexRead(benchmark::State &state) {
    std::vector<RidBenchRecord> records(RID_BENCH_LIVE);
    std::vector<uint32_t> indices(RID_BENCH_LIVE);
    for (int i = 0; i < RID_BENCH_LIVE; i++) {
        indices[i] = uint32_t(i);
        records[i].payload[0] = uint64_t(i);
    }
    const std::vector<uint32_t> handles = rid_bench_shuffled(indices);
    size_t next = 0;
    for (auto _ : state) {
        const uint64_t value = records[handles[next]].payload[0];
        rid_bench_use(value);
        next = next + 1 == handles.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_RidVectorIndexRead);

// The least a checked lookup can do: one flat array of record-then-validator
// slots, a bounds check, one validator compare, then the read.
void BM_RidFlatCheckedRead(benchmark::State &state) {
    struct Slot {
        RidBenchRecord record;
        uint32_t validator;
    };
    std::vector<Slot> slots(RID_BENCH_LIVE);
    std::vector<uint64_t> ids(RID_BENCH_LIVE);
    for (int i = 0; i < RID_BENCH_LIVE; i++) {
        slots[i].record.payload[0] = uint64_t(i);
        slots[i].validator = uint32_t(i * 7 + 1);
        ids[i] = (uint64_t(slots[i].validator) << 32) | uint32_t(i);
    }
    const std::vector<uint64_t> handles = rid_bench_shuffled(ids);
    size_t next = 0;
    for (auto _ : state) {
        const uint64_t id = handles[next];
        const uint32_t index = uint32_t(id);
        const Slot *slot =
            index < slots.size() && slots[index].validator == uint32_t(id >> 32) ? &slots[index] : nullptr;
        const uint64_t value = slot->record.payload[0];
        rid_bench_use(value);
        next = next + 1 == handles.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_RidFlatCheckedRead);

void BM_RidUnorderedMap(benchmark::State &state) {
    std::unordered_map<uint64_t, RidBenchRecord> records;
    std::vector<uint64_t> keys(RID_BENCH_LIVE);
    std::mt19937_64 random(3);
    for (int i = 0; i < RID_BENCH_LIVE; i++) {
        keys[i] = random();
        records[keys[i]] = RidBenchRecord{{uint64_t(i), 0, 0, 0}};
    }
    const std::vector<uint64_t> handles = rid_bench_shuffled(keys);
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(records.find(handles[next])->second.payload[0]);
        next = next + 1 == handles.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_RidUnorderedMap);

void BM_RidAllocateFreeChurn(benchmark::State &state) {
    RID_Owner<RidBenchRecord, true> owner;
    std::vector<RID> window(1024);
    for (RID &rid : window) {
        rid = owner.make_rid(RidBenchRecord{});
    }
    size_t next = 0;
    for (auto _ : state) {
        owner.free(window[next]);
        window[next] = owner.make_rid(RidBenchRecord{});
        next = (next + 1) & 1023;
    }
    for (const RID &rid : window) {
        owner.free(rid);
    }
}
BENCHMARK(BM_RidAllocateFreeChurn);

class RidBenchTarget : public Object {
    ZYCLASS(RidBenchTarget, Object);

public:
    int64_t total = 0;
    void add(int64_t p_value) { total += p_value; }

protected:
    static void _bind_methods() { ClassDB::bind_method("add", &RidBenchTarget::add); }
};

struct RidBenchCoreTypes {
    RidBenchCoreTypes() {
        register_core_types();
        ClassDB::register_class<RidBenchTarget>();
    }
    ~RidBenchCoreTypes() { unregister_core_types(); }
};

RidBenchTarget *rid_bench_target() {
    static RidBenchCoreTypes core_types;
    static RidBenchTarget *target = memnew(RidBenchTarget);
    return target;
}

void rid_bench_call(benchmark::State &state, const Callable &p_callable) {
    const Variant one = 1;
    const Variant *args[1] = {&one};
    Variant result;
    Callable::CallError error;
    for (auto _ : state) {
        p_callable.callp(args, 1, result, error);
    }
}

void BM_CallMethodPointer(benchmark::State &state) {
    RidBenchTarget *target = rid_bench_target();
    rid_bench_call(state, callable_mp(target, &RidBenchTarget::add));
}
BENCHMARK(BM_CallMethodPointer);

void BM_CallByName(benchmark::State &state) {
    RidBenchTarget *target = rid_bench_target();
    rid_bench_call(state, Callable(target, "add"));
}
BENCHMARK(BM_CallByName);

void BM_CallDirect(benchmark::State &state) {
    RidBenchTarget *target = rid_bench_target();
    for (auto _ : state) {
        target->add(1);
        benchmark::DoNotOptimize(target->total);
    }
}
BENCHMARK(BM_CallDirect);

} // namespace

BENCHMARK_MAIN();
