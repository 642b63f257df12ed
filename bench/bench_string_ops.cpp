/*
 * Times find, replace, split, integer parsing, number formatting, path joining and comparison on
 * String. Each sits beside a std::u32string, std::string or C library version given the same
 * input. The shared text is built once as UTF-32 and converted once to String, so both sides
 * search identical code points. The two standard helpers here supply replace and split for the
 * standard side.
 */
#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// The common text operations beside their closest standard equivalents on the same input.
namespace {

// About 64 K code points of words and separators, with a needle near the end.
const std::u32string &bench_ops_text32() {
    // Five words, each followed by a comma, are appended in turn until the size reaches 65536.
    // Then "needle" is added once at the end, so a find walks nearly the whole text.
    static const std::u32string text = [] {
        std::u32string out;
        const char32_t *words[] = {U"alpha", U"beta", U"gamma", U"delta", U"epsilon"};
        int i = 0;
        while (out.size() < 64 * 1024) {
            out += words[i++ % 5];
            out += U',';
        }
        out += U"needle";
        return out;
    }();
    return text;
}

const String &bench_ops_text() {
    static const String text = String::utf32(Span<char32_t>(bench_ops_text32().data(), bench_ops_text32().size()));
    return text;
}

// Copies each unmatched stretch, then the replacement, and resumes after the match, so matches
// never overlap: "a,gamma,b" gives "a,GAMMA!,b". p_key must not be empty, since an empty key
// matches at from and from never moves on.
std::u32string bench_ops_replace_std(const std::u32string &p_text, const std::u32string &p_key,
                                     const std::u32string &p_with) {
    std::u32string out;
    out.reserve(p_text.size());
    size_t from = 0;
    for (size_t hit = p_text.find(p_key); hit != std::u32string::npos; hit = p_text.find(p_key, from)) {
        out.append(p_text, from, hit - from);
        out += p_with;
        from = hit + p_key.size();
    }
    out.append(p_text, from, std::u32string::npos);
    return out;
}

// Always returns at least one piece. Adjacent separators give empty pieces, so "a,,b" gives "a",
// "", "b", and an empty text gives one empty string.
std::vector<std::u32string> bench_ops_split_std(const std::u32string &p_text, char32_t p_splitter) {
    std::vector<std::u32string> out;
    size_t from = 0;
    for (;;) {
        const size_t end = p_text.find(p_splitter, from);
        // When no separator remains, the rest of the text is taken whole.
        out.emplace_back(p_text, from, end == std::u32string::npos ? std::u32string::npos : end - from);
        if (end == std::u32string::npos) {
            return out;
        }
        from = end + 1;
    }
}

} // namespace

static void BM_StringOps_Find(benchmark::State &state) {
    const String needle("needle");
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench_ops_text().find(needle));
    }
}
BENCHMARK(BM_StringOps_Find);

static void BM_StringOps_FindStd(benchmark::State &state) {
    const std::u32string needle = U"needle";
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench_ops_text32().find(needle));
    }
}
BENCHMARK(BM_StringOps_FindStd);

static void BM_StringOps_Replace(benchmark::State &state) {
    const String key("gamma");
    const String with("GAMMA!");
    for (auto _ : state) {
        String out = bench_ops_text().replace(key, with);
        benchmark::DoNotOptimize(out.ptr());
    }
}
BENCHMARK(BM_StringOps_Replace);

static void BM_StringOps_ReplaceStd(benchmark::State &state) {
    for (auto _ : state) {
        std::u32string out = bench_ops_replace_std(bench_ops_text32(), U"gamma", U"GAMMA!");
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_StringOps_ReplaceStd);

static void BM_StringOps_Split(benchmark::State &state) {
    const String splitter(",");
    for (auto _ : state) {
        Vector<String> parts = bench_ops_text().split(splitter);
        benchmark::DoNotOptimize(parts.ptr());
    }
}
BENCHMARK(BM_StringOps_Split);

static void BM_StringOps_SplitStd(benchmark::State &state) {
    for (auto _ : state) {
        std::vector<std::u32string> parts = bench_ops_split_std(bench_ops_text32(), U',');
        benchmark::DoNotOptimize(parts.data());
    }
}
BENCHMARK(BM_StringOps_SplitStd);

static void BM_StringOps_ToInt(benchmark::State &state) {
    // The list includes the largest int64 value, so the parse runs up to 19 digits.
    const String numbers[] = {"0", "42", "-17", "123456789", "9223372036854775807", "-31415"};
    for (auto _ : state) {
        for (const String &number : numbers) {
            benchmark::DoNotOptimize(number.to_int());
        }
    }
}
BENCHMARK(BM_StringOps_ToInt);

static void BM_StringOps_ToIntStd(benchmark::State &state) {
    const std::string numbers[] = {"0", "42", "-17", "123456789", "9223372036854775807", "-31415"};
    for (auto _ : state) {
        for (const std::string &number : numbers) {
            // Base 10 with no end pointer gives a plain decimal parse.
            benchmark::DoNotOptimize(std::strtoll(number.c_str(), nullptr, 10));
        }
    }
}
BENCHMARK(BM_StringOps_ToIntStd);

static void BM_StringOps_Num(benchmark::State &state) {
    const double values[] = {0.1, 3.14159, -2.5e-3, 123456.789, 1.0 / 3.0};
    for (auto _ : state) {
        for (const double value : values) {
            String text = String::num(value, 6);
            benchmark::DoNotOptimize(text.ptr());
        }
    }
}
BENCHMARK(BM_StringOps_Num);

static void BM_StringOps_NumStd(benchmark::State &state) {
    const double values[] = {0.1, 3.14159, -2.5e-3, 123456.789, 1.0 / 3.0};
    for (auto _ : state) {
        for (const double value : values) {
            std::string text = std::to_string(value); // "%f": six decimals.
            benchmark::DoNotOptimize(text.data());
        }
    }
}
BENCHMARK(BM_StringOps_NumStd);

static void BM_StringOps_PathJoin(benchmark::State &state) {
    const String base("res://assets/textures");
    const String file("player/idle_01.png");
    for (auto _ : state) {
        String path = base.path_join(file);
        benchmark::DoNotOptimize(path.ptr());
    }
}
BENCHMARK(BM_StringOps_PathJoin);

static void BM_StringOps_PathJoinStd(benchmark::State &state) {
    const std::u32string base = U"res://assets/textures";
    const std::u32string file = U"player/idle_01.png";
    for (auto _ : state) {
        std::u32string path = base;
        if (path.empty() || (path.back() != U'/' && file.front() != U'/')) {
            path += U'/';
        }
        path += file;
        benchmark::DoNotOptimize(path.data());
    }
}
BENCHMARK(BM_StringOps_PathJoinStd);

// No standard natural order exists: beside it, the plain code-point comparison of the same pairs.
static void BM_StringOps_NaturalNoCaseCmp(benchmark::State &state) {
    // Every ordered pair, each name with itself included, gives 36 comparisons per pass.
    const String names[] = {"file10.png", "File9.png", "file010.png", "image_2", "Image_10", "a.txt"};
    for (auto _ : state) {
        for (const String &a : names) {
            for (const String &b : names) {
                benchmark::DoNotOptimize(a.naturalnocasecmp_to(b));
            }
        }
    }
}
BENCHMARK(BM_StringOps_NaturalNoCaseCmp);

static void BM_StringOps_PlainCmpStd(benchmark::State &state) {
    // The same 36 pairs are compared by code point.
    const std::u32string names[] = {U"file10.png", U"File9.png", U"file010.png", U"image_2", U"Image_10", U"a.txt"};
    for (auto _ : state) {
        for (const std::u32string &a : names) {
            for (const std::u32string &b : names) {
                benchmark::DoNotOptimize(a.compare(b));
            }
        }
    }
}
BENCHMARK(BM_StringOps_PlainCmpStd);
