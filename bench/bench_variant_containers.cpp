/*
 * Times three things. First, Variant assignment and copy construction over five payload kinds,
 * selected by argument 0..4. Second, String key lookup in a Dictionary beside a std::unordered_map
 * hashed with String::hash. Third, parsing of a generated text of about a megabyte. The engine
 * benchmarks register the core types once through a function-local static. Keys and text are
 * prepared before timing, so each loop measures only the lookup or the parse.
 */
#include "core/register_core_types.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_writer.h"

#include <benchmark/benchmark.h>

#include <unordered_map>

// Variant assignment per kind of payload, Dictionary lookup beside
// std::unordered_map, and reading a megabyte of value text.

namespace {

struct ContainerBenchCoreTypes {
    ContainerBenchCoreTypes() { register_core_types(); }
    ~ContainerBenchCoreTypes() { unregister_core_types(); }
};

void ensure_container_bench_core_types() {
    static ContainerBenchCoreTypes core_types;
}

// Kinds 0 to 3 are int, float, a long String and Vector3. Any larger value yields an Array.
Variant assignment_sample(int p_kind) {
    switch (p_kind) {
        case 0:
            return int64_t(123456789);
        case 1:
            return 3.25;
        case 2:
            return String("a text long enough to leave any small-string buffer");
        case 3:
            return Vector3(1, 2, 3);
        default:
            return Array({1, 2, 3});
    }
}

// The label index must stay in 0..4, the range DenseRange(0, 4) supplies.
const char *const assignment_kind_names[] = {"int", "float", "String", "Vector3", "Array"};

// Copy-assigns between two slots of the same type (the in-place path) and
// then into a slot of another type (release and retake).
void BM_VariantAssign(benchmark::State &state) {
    ensure_container_bench_core_types();
    const Variant source = assignment_sample(int(state.range(0)));
    // Starts as a copy of source, so every timed assignment goes into a slot that already holds
    // the same type.
    Variant same = source;
    for (auto _ : state) {
        same = source;
        benchmark::DoNotOptimize(same);
    }
    state.SetLabel(assignment_kind_names[state.range(0)]);
}

void BM_VariantAssignAcrossTypes(benchmark::State &state) {
    ensure_container_bench_core_types();
    const Variant source = assignment_sample(int(state.range(0)));
    const Variant other = Variant(true);
    Variant slot;
    for (auto _ : state) {
        // The slot switches to bool and back to the source's type on each iteration, so both type
        // changes are timed.
        slot = other;
        slot = source;
        benchmark::DoNotOptimize(slot);
    }
    state.SetLabel(assignment_kind_names[state.range(0)]);
}

void BM_VariantCopyConstruct(benchmark::State &state) {
    ensure_container_bench_core_types();
    const Variant source = assignment_sample(int(state.range(0)));
    for (auto _ : state) {
        Variant copy(source);
        benchmark::DoNotOptimize(copy);
    }
    state.SetLabel(assignment_kind_names[state.range(0)]);
}

// Keys are key_0, key_1, … key_{count-1}.
String lookup_key(int p_index) {
    return "key_" + itos(p_index);
}

// Adapts String::hash to the hasher std::unordered_map expects. Key equality comes from String's
// operator==.
struct StringStdHasher {
    size_t operator()(const String &p_text) const { return p_text.hash(); }
};

void BM_DictionaryLookup(benchmark::State &state) {
    ensure_container_bench_core_types();
    const int count = int(state.range(0));
    Dictionary dictionary;
    Vector<Variant> keys;
    for (int i = 0; i < count; i++) {
        dictionary[lookup_key(i)] = i;
        // 7919 is prime and shares no factor with 16, 1024 or 65536, so (i × 7919) % count visits
        // every key once in a scattered order. With count 16, i = 1 gives key_15. The largest
        // product, 65535 × 7919, still fits in an int.
        keys.push_back(lookup_key((i * 7919) % count));
    }
    int next = 0;
    for (auto _ : state) {
        // Every looked-up key was inserted, so getptr always finds an entry.
        benchmark::DoNotOptimize(dictionary.getptr(keys[next]));
        next = next + 1 == count ? 0 : next + 1;
    }
}

void BM_StdUnorderedMapLookup(benchmark::State &state) {
    const int count = int(state.range(0));
    std::unordered_map<String, Variant, StringStdHasher> map;
    Vector<String> keys;
    for (int i = 0; i < count; i++) {
        map[lookup_key(i)] = i;
        keys.push_back(lookup_key((i * 7919) % count));
    }
    int next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(keys[next]));
        next = next + 1 == count ? 0 : next + 1;
    }
}

// About a megabyte of settings-like text: sections of mixed values.
String megabyte_of_value_text() {
    // One mixed-value dictionary is written to text once and then repeated in numbered sections.
    Dictionary entry;
    entry["name"] = "an entry with a name";
    entry["position"] = Vector3(1.5, -2, 3.25);
    entry["tags"] = Vector<String>({"alpha", "beta", "gamma"});
    entry["weights"] = Vector<float>({0.25f, 0.5f, 0.75f, 1});
    entry["nested"] = Array({1, 2.5, true, Color(1, 0.5, 0, 1)});
    String one;
    VariantWriter::write_to_string(entry, one);
    String text;
    int index = 0;
    // Length is counted in characters. The loop stops once it reaches 1,048,576, so the last
    // section can run past that.
    while (text.length() < 1024 * 1024) {
        text += "[section_" + itos(index) + "]\n\nvalue = " + one + "\ncount = " + itos(index) + "\n\n";
        index++;
    }
    return text;
}

void BM_ReadMegabyteOfValueText(benchmark::State &state) {
    ensure_container_bench_core_types();
    const String text = megabyte_of_value_text();
    for (auto _ : state) {
        VariantParser::StreamString stream;
        // A fresh stream each iteration restarts parsing at the beginning of the text.
        stream.source = text;
        VariantParser::Tag tag;
        int line = 1;
        int items = 0;
        while (true) {
            String error;
            String assign;
            Variant value;
            // Stops at the first result other than OK, so an error ends the pass the same way the
            // end of the text does. items counts only the successful tags and assignments.
            if (VariantParser::parse_tag_assign_eof(&stream, line, error, tag, assign, value, nullptr, true) != OK) {
                break;
            }
            items++;
        }
        benchmark::DoNotOptimize(items);
    }
    // Throughput uses the character count of the text as its byte count.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}

} // namespace

BENCHMARK(BM_VariantAssign)->DenseRange(0, 4);
BENCHMARK(BM_VariantAssignAcrossTypes)->DenseRange(0, 4);
BENCHMARK(BM_VariantCopyConstruct)->DenseRange(0, 4);
// Map sizes of 16, 1024 and 65536 keys.
BENCHMARK(BM_DictionaryLookup)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_StdUnorderedMapLookup)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_ReadMegabyteOfValueText)->Unit(benchmark::kMillisecond);
