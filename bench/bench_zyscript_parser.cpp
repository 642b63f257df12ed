/*
 * Generates a script of 10,000 lines once, in a shared fixture, then times the tokenizer alone and
 * a full parse of the same text. Both benchmarks report throughput as lines per second.
 */
#include "core/register_core_types.h"
#include "modules/zyscript/zyscript_parser.h"
#include "modules/zyscript/zyscript_tokenizer.h"

#include <benchmark/benchmark.h>

// Tokenizing and parsing a generated script of 10,000 lines; the counter gives lines per second.
namespace bench_zyscript_parser {

// The script's total line count, and the numerator of the lines/s counter.
constexpr int SCRIPT_LINES = 10000;

// One class member of 25 lines, mixing declarations, statements and expressions.
const char *const MEMBER_TEMPLATE = "@export var speed_%d: float = 1.5\n"
                                    "signal changed_%d(value: int)\n"
                                    "enum Mode_%d {IDLE, RUN = 2, JUMP}\n"
                                    "const LIMIT_%d := [1, 2, 3]\n"
                                    "func step_%d(delta: float, items: Array[int] = []) -> int:\n"
                                    "\tvar total := 0\n"
                                    "\tfor i in range(items.size()):\n"
                                    "\t\tif items[i] > 0 and not i in [3, 4]:\n"
                                    "\t\t\ttotal += items[i] * 2 ** 3 - (i % 4)\n"
                                    "\t\telif i == 1:\n"
                                    "\t\t\tcontinue\n"
                                    "\t\telse:\n"
                                    "\t\t\ttotal -= 1\n"
                                    "\tmatch total:\n"
                                    "\t\t0, 1:\n"
                                    "\t\t\treturn 0\n"
                                    "\t\t[var a, ..] when a > 1:\n"
                                    "\t\t\treturn a\n"
                                    "\t\t{\"k\": var v}:\n"
                                    "\t\t\treturn v\n"
                                    "\tvar f := func(x): return x + delta if x > 0 else -x\n"
                                    "\tvar d = {name = \"n\", value = $Path/To/%%Node}\n"
                                    "\twhile total > 100:\n"
                                    "\t\ttotal = await f.call(total) as int\n"
                                    "\treturn total\n";
// Must equal the number of lines in MEMBER_TEMPLATE. 10000 / 25 gives 400 members and exactly
// 10,000 lines.
constexpr int MEMBER_LINES = 25;

String make_script() {
    String script;
    for (int i = 0; i < SCRIPT_LINES / MEMBER_LINES; i++) {
        // The template has five %d slots, all filled with i, so every member's names end in its
        // own index. The %% becomes a single %.
        script += vformat(MEMBER_TEMPLATE, i, i, i, i, i);
    }
    return script;
}

// Registers the core types and builds the script once. Neither benchmark modifies it afterwards.
struct Fixture {
    String script;
    Fixture() {
        register_core_types();
        script = make_script();
    }
};

Fixture &fixture() {
    // Built on the first call from either benchmark. The script-building cost stays outside the
    // timed loops.
    static Fixture instance;
    return instance;
}

void BM_Tokenize(benchmark::State &state) {
    const String &script = fixture().script;
    int64_t tokens = 0;
    for (auto _ : state) {
        // A new tokenizer each iteration restarts scanning at the beginning of the script.
        ZYScriptTokenizerText tokenizer;
        tokenizer.set_source_code(script);
        // Counts every token before TK_EOF. The total accumulates across all iterations.
        while (tokenizer.scan().type != ZYScriptTokenizer::Token::TK_EOF) {
            tokens++;
        }
    }
    benchmark::DoNotOptimize(tokens);
    // kIsRate divides by elapsed time, so iterations × 10,000 lines becomes lines per second.
    state.counters["lines/s"] =
        benchmark::Counter(double(SCRIPT_LINES) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Tokenize)->Unit(benchmark::kMillisecond);

void BM_TokenizeAndParse(benchmark::State &state) {
    const String &script = fixture().script;
    for (auto _ : state) {
        // A new parser each iteration, so no state carries over between parses.
        ZYScriptParser parser;
        Error err = parser.parse(script, "res://bench.zy", false);
        if (err != OK) {
            // Marks the run as failed and leaves the loop at the first parse error. The counter
            // below is still set.
            state.SkipWithError("the generated script does not parse");
            break;
        }
    }
    state.counters["lines/s"] =
        benchmark::Counter(double(SCRIPT_LINES) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TokenizeAndParse)->Unit(benchmark::kMillisecond);

} // namespace bench_zyscript_parser
