/*
 * Compares the engine's String and StringName with standard-library equivalents. It times UTF-8
 * decoding and encoding of one shared 10 MiB text, then interning, interning with release, and
 * equality of 10000 generated names. Each engine benchmark and its standard partner read the same
 * input and report the same bytes or items per pass, so their throughputs compare directly. The
 * StringName benchmarks call a one-time setup before making any name.
 */
#include "core/string/string_name.h"
#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <codecvt>
#include <locale>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

// About 10 MB of UTF-8 mixing one- to four-byte sequences.
const std::string &bench_string_mixed_text() {
    // The text is built once on first use. Whole rounds of pieces are appended until the size
    // reaches 10 MiB (10485760 bytes), so the text ends part of a round past that, and the
    // reserve's extra 256 bytes is slack for that last round.
    static const std::string text = []() {
        const char *pieces[] = {
            "The quick brown fox jumps over the lazy dog. ",
            "Gr\xc3\xbc\xc3\x9f"
            "e aus K\xc3\xb6ln, \xc3\xa7"
            "a va tr\xc3\xa8s bien. ",
            "\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac "
            "\xd0\xa0\xd1\x83\xd1\x81\xd1\x81\xd0\xba\xd0\xb8\xd0\xb9 ",
            "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe6\x96\x87\xe7\xab\xa0 "
            "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4 ",
            "\xf0\x9f\x98\x80\xf0\x9f\x8e\xae\xf0\x9f\x9a\x80 ",
        };
        std::string out;
        out.reserve(10 * 1024 * 1024 + 256);
        while (out.size() < 10 * 1024 * 1024) {
            for (const char *piece : pieces) {
                out += piece;
            }
        }
        return out;
    }();
    return text;
}

void bench_string_setup_names() {
    // The static bool makes StringName::setup run once, however many benchmarks call this.
    static const bool configured = []() {
        StringName::setup();
        return true;
    }();
    (void)configured;
}

// The standard library's UTF-8 converter, deprecated but still the closest equivalent.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
using BenchStringStdConverter = std::wstring_convert<std::codecvt_utf8<char32_t>, char32_t>;
#pragma GCC diagnostic pop

} // namespace

static void BM_String_Utf8Decode(benchmark::State &state) {
    const std::string &text = bench_string_mixed_text();
    for (auto _ : state) {
        // The explicit length bounds the decode to exactly the text's bytes.
        String s = String::utf8(text.data(), int(text.size()));
        benchmark::DoNotOptimize(s.ptr());
    }
    // Throughput is measured in UTF-8 input bytes, the same measure the standard version reports.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_String_Utf8Decode)->Unit(benchmark::kMillisecond);

static void BM_Std_Utf8Decode(benchmark::State &state) {
    const std::string &text = bench_string_mixed_text();
    // The converter is made once outside the loop, so only the conversion is timed.
    BenchStringStdConverter converter;
    for (auto _ : state) {
        std::u32string s = converter.from_bytes(text);
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Std_Utf8Decode)->Unit(benchmark::kMillisecond);

static void BM_String_Utf8Encode(benchmark::State &state) {
    const std::string &text = bench_string_mixed_text();
    // The text is decoded once outside the loop, so only encoding is timed. The count below uses
    // the UTF-8 size, which is the encoder's output size.
    const String s = String::utf8(text.data(), int(text.size()));
    for (auto _ : state) {
        CharString cs = s.utf8();
        benchmark::DoNotOptimize(cs.ptr());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_String_Utf8Encode)->Unit(benchmark::kMillisecond);

static void BM_Std_Utf8Encode(benchmark::State &state) {
    const std::string &text = bench_string_mixed_text();
    BenchStringStdConverter converter;
    const std::u32string s = converter.from_bytes(text);
    for (auto _ : state) {
        std::string bytes = converter.to_bytes(s);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Std_Utf8Encode)->Unit(benchmark::kMillisecond);

namespace {

constexpr int bench_string_name_count = 10000;

// Gives the names node_property_0 to node_property_9999; the function below makes the same texts
// as std::string.
std::vector<String> bench_string_name_texts() {
    std::vector<String> texts;
    for (int i = 0; i < bench_string_name_count; i++) {
        texts.push_back(String("node_property_") + itos(i));
    }
    return texts;
}

std::vector<std::string> bench_string_name_std_texts() {
    std::vector<std::string> texts;
    for (int i = 0; i < bench_string_name_count; i++) {
        texts.push_back("node_property_" + std::to_string(i));
    }
    return texts;
}

} // namespace

// Interning names whose entries already exist: one hash, one lock, one bucket walk.
static void BM_StringName_CreateExisting(benchmark::State &state) {
    bench_string_setup_names();
    const std::vector<String> texts = bench_string_name_texts();
    // held keeps every name alive for the whole run, so each name made in the loop finds its
    // existing entry instead of creating one.
    std::vector<StringName> held(texts.begin(), texts.end());
    for (auto _ : state) {
        for (const String &text : texts) {
            StringName name(text);
            benchmark::DoNotOptimize(name.data_unique_pointer());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * bench_string_name_count);
}
BENCHMARK(BM_StringName_CreateExisting);

static void BM_Std_InternExisting(benchmark::State &state) {
    const std::vector<std::string> texts = bench_string_name_std_texts();
    // The table is filled beforehand, so every insert below finds the existing element and returns
    // it.
    std::unordered_set<std::string> table(texts.begin(), texts.end());
    for (auto _ : state) {
        for (const std::string &text : texts) {
            const std::string *name = &*table.insert(text).first;
            benchmark::DoNotOptimize(name);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * bench_string_name_count);
}
BENCHMARK(BM_Std_InternExisting);

// Creating and releasing fresh entries.
static void BM_StringName_CreateAndRelease(benchmark::State &state) {
    bench_string_setup_names();
    const std::vector<String> texts = bench_string_name_texts();
    for (auto _ : state) {
        for (const String &text : texts) {
            // Nothing else holds these names, so each one is created here and released when it
            // goes out of scope at the end of its inner-loop pass.
            StringName name(text);
            benchmark::DoNotOptimize(name.data_unique_pointer());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * bench_string_name_count);
}
BENCHMARK(BM_StringName_CreateAndRelease);

static void BM_Std_InternAndErase(benchmark::State &state) {
    const std::vector<std::string> texts = bench_string_name_std_texts();
    std::unordered_set<std::string> table;
    for (auto _ : state) {
        for (const std::string &text : texts) {
            // An insert followed by an erase mirrors creating and releasing an entry.
            auto it = table.insert(text).first;
            benchmark::DoNotOptimize(&*it);
            table.erase(it);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * bench_string_name_count);
}
BENCHMARK(BM_Std_InternAndErase);

static void BM_StringName_Compare(benchmark::State &state) {
    bench_string_setup_names();
    const std::vector<String> texts = bench_string_name_texts();
    const std::vector<StringName> a(texts.begin(), texts.end());
    // b holds the names in reverse order, and with 10000 entries no index meets itself. So a[i] ==
    // b[i] is always false while a[i] == a[i] is always true, and equal ends at 10000 each pass.
    const std::vector<StringName> b(texts.rbegin(), texts.rend());
    for (auto _ : state) {
        int equal = 0;
        for (int i = 0; i < bench_string_name_count; i++) {
            equal += a[i] == b[i];
            equal += a[i] == a[i];
        }
        benchmark::DoNotOptimize(equal);
    }
    // Two comparisons per index give 20000 items per pass.
    state.SetItemsProcessed(int64_t(state.iterations()) * bench_string_name_count * 2);
}
BENCHMARK(BM_StringName_Compare);

static void BM_Std_StringCompare(benchmark::State &state) {
    const std::vector<std::string> texts = bench_string_name_std_texts();
    const std::vector<std::string> a(texts.begin(), texts.end());
    const std::vector<std::string> b(texts.rbegin(), texts.rend());
    // a_copy holds equal text in separate strings, so the true comparison checks two copies rather
    // than one string against itself.
    const std::vector<std::string> a_copy = a;
    for (auto _ : state) {
        int equal = 0;
        for (int i = 0; i < bench_string_name_count; i++) {
            equal += a[i] == b[i];
            equal += a[i] == a_copy[i];
        }
        benchmark::DoNotOptimize(equal);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * bench_string_name_count * 2);
}
BENCHMARK(BM_Std_StringCompare);
