// The shading language front end: a whole spatial shader against a plain scan of the same
// bytes, and the keyword table's linear lookup against a hash map.
#include "core/register_core_types.h"
#include "servers/rendering/shader_language.h"
#include "servers/rendering/shader_types.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

// Builds roughly p_lines lines: a five-line header, then eight-line helpers until the count
// reaches p_lines - 12, then fragment(). For 2000, 248 helpers bring the count to 1989. fragment()
// then adds 3 opening lines, 31 calls and 2 closing lines, for 2025 lines in all.
String make_spatial_shader(int p_lines) {
    String code = "shader_type spatial;\nrender_mode unshaded;\nuniform sampler2D tex : source_color;\n"
                  "uniform float amount : hint_range(0.0, 1.0) = 0.5;\nconst int N = 4;\n";
    int lines = 5;
    int f = 0;
    while (lines < p_lines - 12) {
        code += "float helper" + itos(f) + "(float x, vec3 v) {\n";
        code += "    float acc = 0.0;\n";
        code += "    for (int i = 0; i < N; i++) {\n";
        code += "        acc += sin(x * float(i)) + dot(v, vec3(1.0, 2.0, 3.0)) * amount;\n";
        code += "    }\n";
        code += "    if (acc > 1.0) { acc = clamp(acc, 0.0, 1.0); } else { acc = mix(acc, 1.0, 0.25); }\n";
        code += "    return acc;\n";
        code += "}\n";
        lines += 8;
        f++;
    }
    code += "void fragment() {\n    vec3 c = texture(tex, UV).rgb;\n    float s = 0.0;\n";
    // Only every eighth helper is called; the rest are still parsed and checked.
    for (int i = 0; i < f; i += 8) {
        code += "    s += helper" + itos(i) + "(s, c);\n";
    }
    code += "    ALBEDO = c * s;\n}\n";
    return code;
}

struct ShaderBenchSetup {
    // Members initialise in declaration order, so this comma expression registers the core types
    // before ShaderTypes is created.
    bool core_ready = (register_core_types(), true);
    ShaderTypes *types = memnew(ShaderTypes);
    String code = make_spatial_shader(2000);
    // A UTF-8 copy gives the byte count for the throughput figure and the input for the newline
    // scan.
    std::string bytes = code.utf8().get_data();
};

ShaderBenchSetup &bench_setup() {
    static ShaderBenchSetup setup;
    return setup;
}

void BM_ShaderCompileSpatial2000Lines(benchmark::State &state) {
    ShaderBenchSetup &setup = bench_setup();
    ShaderLanguage::ShaderCompileInfo info;
    // The compile info is filled once outside the loop, and the same ShaderLanguage is reused for
    // every compile.
    info.functions = setup.types->get_functions(RenderingServer::SHADER_SPATIAL);
    info.render_modes = setup.types->get_modes(RenderingServer::SHADER_SPATIAL);
    info.stencil_modes = setup.types->get_stencil_modes(RenderingServer::SHADER_SPATIAL);
    info.shader_types = setup.types->get_types();
    ShaderLanguage sl;
    for (auto _ : state) {
        const Error err = sl.compile(setup.code, info);
        // A failed compile reports its error text and stops the run, so a broken source shows up
        // as an error rather than as a fast time.
        if (err != OK) {
            state.SkipWithError(sl.get_error_text().utf8().get_data());
            break;
        }
        benchmark::DoNotOptimize(sl.get_shader());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(setup.bytes.size()));
}
BENCHMARK(BM_ShaderCompileSpatial2000Lines)->Unit(benchmark::kMillisecond);

// The floor: one pass over the same bytes.
void BM_ShaderCountNewlines2000Lines(benchmark::State &state) {
    ShaderBenchSetup &setup = bench_setup();
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::count(setup.bytes.begin(), setup.bytes.end(), '\n'));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(setup.bytes.size()));
}
BENCHMARK(BM_ShaderCountNewlines2000Lines)->Unit(benchmark::kMicrosecond);

const char *const bench_words[] = {"vec3",       "float",          "uniform",  "albedo",  "return",
                                   "hint_range", "repeat_disable", "my_value", "texture", "in"};

void BM_ShaderKeywordLinearScan(benchmark::State &state) {
    Vector<String> words;
    for (const char *w : bench_words) {
        words.push_back(w);
    }
    for (auto _ : state) {
        int found = 0;
        for (const String &w : words) {
            // The scan stops at the first entry with null text, so the table must end with such an
            // entry. A word that is not in the table walks every entry.
            for (int i = 0; ShaderLanguage::keyword_list[i].text; i++) {
                if (w == ShaderLanguage::keyword_list[i].text) {
                    // Summing the token values makes the result depend on every lookup.
                    found += int(ShaderLanguage::keyword_list[i].token);
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ShaderKeywordLinearScan);

void BM_ShaderKeywordUnorderedMap(benchmark::State &state) {
    std::unordered_map<std::string, int> map;
    // emplace keeps the first entry for a repeated text, matching the scan's break on its first
    // match.
    for (int i = 0; ShaderLanguage::keyword_list[i].text; i++) {
        map.emplace(ShaderLanguage::keyword_list[i].text, int(ShaderLanguage::keyword_list[i].token));
    }
    // The words are converted to std::string before the loop, so only the lookups are timed.
    std::vector<std::string> words(std::begin(bench_words), std::end(bench_words));
    for (auto _ : state) {
        int found = 0;
        for (const std::string &w : words) {
            auto it = map.find(w);
            if (it != map.end()) {
                found += it->second;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ShaderKeywordUnorderedMap);

} // namespace
