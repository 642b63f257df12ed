#include "core/string/ustring.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <random>
#include <unordered_map>
#include <vector>

// Insert, find and erase of a million keys in HashMap, AHashMap and HashSet, the
// maps beside std::unordered_map. The standard map hashes String keys with String::hash too,
// so only the tables differ. Every map starts empty with no reserve() and sees
// the same keys in the same orders.
namespace bench_hash_map {

constexpr int KEY_COUNT = 1000000;

#if defined(__GLIBC__)
// glibc returns large blocks to the system on free and moves its thresholds as
// a process runs, so a benchmark would pay page faults or not depending on what
// ran before it. A fixed policy that keeps freed memory makes each case
// measure its map alone, whatever the order.
const bool malloc_policy_fixed = [] {
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    return true;
}();
#endif

struct StdStringHash {
    size_t operator()(const String &p_key) const { return p_key.hash(); }
};

// std::hash<int> is the identity; the engine's integer hasher mixes the bits.
// This reference map shows how much of a gap is the hash function alone.
struct StdEngineIntHash {
    size_t operator()(int p_key) const { return HashMapHasherDefault::hash(p_key); }
};

template <typename K>
struct StdMapOf {
    using Type = std::unordered_map<K, int>;
};

template <>
struct StdMapOf<String> {
    using Type = std::unordered_map<String, int, StdStringHash>;
};

// Distinct keys in random order; lookups use a second, independent order.
template <typename K>
K make_key(uint32_t p_index);

template <>
int make_key<int>(uint32_t p_index) {
    // Odd multiplications and xor-shifts are bijections on 32 bits: distinct keys
    // with no pattern (evenly spaced keys would spare the standard map every collision).
    uint32_t x = p_index * 0x85EBCA77u;
    x ^= x >> 15;
    x *= 0xC2B2AE3Du;
    x ^= x >> 13;
    return int(x);
}

template <>
String make_key<String>(uint32_t p_index) {
    return String("node_") + itos(int64_t(p_index) * 7919);
}

template <typename K>
const std::vector<K> &insert_order() {
    static const std::vector<K> keys = [] {
        std::vector<K> result;
        result.reserve(KEY_COUNT);
        for (uint32_t i = 0; i < KEY_COUNT; i++) {
            result.push_back(make_key<K>(i));
        }
        std::shuffle(result.begin(), result.end(), std::mt19937(1));
        return result;
    }();
    return keys;
}

template <typename K>
const std::vector<K> &lookup_order() {
    static const std::vector<K> keys = [] {
        std::vector<K> result = insert_order<K>();
        std::shuffle(result.begin(), result.end(), std::mt19937(2));
        return result;
    }();
    return keys;
}

template <typename K, typename V, typename H>
void put(std::unordered_map<K, V, H> &p_map, const K &p_key, const V &p_value) {
    p_map.insert_or_assign(p_key, p_value);
}
template <typename M, typename K, typename V>
void put(M &p_map, const K &p_key, const V &p_value) {
    p_map.insert(p_key, p_value);
}

// A set stores the key alone; a found key reads as the value 1.
template <typename K, typename H, typename C>
void put(HashSet<K, H, C> &p_set, const K &p_key, const int &) {
    p_set.insert(p_key);
}
template <typename K, typename H, typename C>
const int *lookup(const HashSet<K, H, C> &p_set, const K &p_key) {
    static const int found = 1;
    return p_set.has(p_key) ? &found : nullptr;
}

template <typename K, typename V, typename H>
const V *lookup(const std::unordered_map<K, V, H> &p_map, const K &p_key) {
    auto it = p_map.find(p_key);
    return it == p_map.end() ? nullptr : &it->second;
}
template <typename M, typename K>
auto lookup(const M &p_map, const K &p_key) {
    return p_map.getptr(p_key);
}

template <typename M, typename K>
void fill(M &p_map) {
    for (const K &key : insert_order<K>()) {
        put(p_map, key, 1);
    }
}

template <typename M, typename K>
void BM_Insert(benchmark::State &state) {
    insert_order<K>();
    for (auto _ : state) {
        M map;
        fill<M, K>(map);
        benchmark::DoNotOptimize(map);
        state.PauseTiming(); // The teardown is not part of insertion.
        { M discarded(std::move(map)); }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

template <typename M, typename K>
void BM_Find(benchmark::State &state) {
    M map;
    fill<M, K>(map);
    const std::vector<K> &keys = lookup_order<K>();
    for (auto _ : state) {
        int64_t sum = 0;
        for (const K &key : keys) {
            sum += *lookup(map, key);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

template <typename M, typename K>
void BM_Erase(benchmark::State &state) {
    const std::vector<K> &keys = lookup_order<K>();
    for (auto _ : state) {
        state.PauseTiming();
        M map;
        fill<M, K>(map);
        state.ResumeTiming();
        for (const K &key : keys) {
            map.erase(key);
        }
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * KEY_COUNT);
}

using IntHashMap = HashMap<int, int>;
using IntAHashMap = AHashMap<int, int>;
using IntStdMap = StdMapOf<int>::Type;
using IntStdMapEngineHash = std::unordered_map<int, int, StdEngineIntHash>;
using StringHashMap = HashMap<String, int>;
using StringAHashMap = AHashMap<String, int>;
using StringStdMap = StdMapOf<String>::Type;
using IntHashSet = HashSet<int>;
using StringHashSet = HashSet<String>;

} // namespace bench_hash_map

using namespace bench_hash_map;

#define BENCH_MAP_OPERATIONS(m_map, m_key)                                                                             \
    BENCHMARK_TEMPLATE(BM_Insert, m_map, m_key)->Unit(benchmark::kMillisecond);                                        \
    BENCHMARK_TEMPLATE(BM_Find, m_map, m_key)->Unit(benchmark::kMillisecond);                                          \
    BENCHMARK_TEMPLATE(BM_Erase, m_map, m_key)->Unit(benchmark::kMillisecond)

BENCH_MAP_OPERATIONS(IntStdMap, int);
BENCH_MAP_OPERATIONS(IntStdMapEngineHash, int);
BENCH_MAP_OPERATIONS(IntHashMap, int);
BENCH_MAP_OPERATIONS(IntAHashMap, int);
BENCH_MAP_OPERATIONS(StringStdMap, String);
BENCH_MAP_OPERATIONS(StringHashMap, String);
BENCH_MAP_OPERATIONS(StringAHashMap, String);
BENCH_MAP_OPERATIONS(IntHashSet, int);
BENCH_MAP_OPERATIONS(StringHashSet, String);
