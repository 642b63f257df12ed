/*
 * Builds a JSON text of just over 10 MB by repeating one record, then times JSON::parse on it, the
 * local PlainJsonParser on the same characters, and JSON::stringify of the parsed value. Each
 * benchmark registers core types through json_bench_setup and rebuilds the text before its timed
 * loop. Any parse failure ends the benchmark with an error rather than timing a failing path.
 */
#include "core/io/json.h"
#include "core/register_core_types.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// JSON parsing of a 10 MB document (an array of records with numbers,
// strings, nested arrays and booleans) by JSON::parse, beside a plain
// recursive-descent parser written here that builds the same values from the
// same UTF-32 text, without line counting, error messages or escapes beyond
// the simple ones.

namespace {

struct JsonBenchCoreTypes {
    JsonBenchCoreTypes() { register_core_types(); }
    ~JsonBenchCoreTypes() { unregister_core_types(); }
};

// Each benchmark calls this first; the function static registers core types once for the whole
// run.
void json_bench_setup() {
    static JsonBenchCoreTypes core_types;
}

String json_bench_document() {
    String record = "{\"id\": 12345, \"name\": \"record name\\n\", \"score\": -17.25e-1, \"tags\": "
                    "[\"alpha\", \"beta\", \"gamma\"], \"active\": true, \"parent\": null, "
                    "\"position\": [1.5, 2.5, 3.5]},\n";
    String text = "[";
    const int target = 10 * 1024 * 1024;
    // Whole records are appended until the length reaches 10 * 1024 * 1024 = 10,485,760
    // characters, so the text can overshoot by part of one record.
    while (text.length() < target) {
        text += record;
    }
    // The empty object follows the last record's trailing comma and the bracket closes the array.
    text += "{}]";
    return text;
}

// The baseline.
class PlainJsonParser {
    // Cursor into the text's characters, advanced in place by every helper; the parser keeps no
    // other state.
    const char32_t *p;

    void skip_space() {
        while (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r') {
            p++;
        }
    }

    bool parse_string(String &r_out) {
        p++; // The opening quote.
        while (*p != '"') {
            if (*p == 0) {
                return false;
            }
            // Only \n and \t are translated; any other escaped character is appended as itself, so
            // \" yields a quote.
            if (*p == '\\') {
                p++;
                switch (*p) {
                    case 'n':
                        r_out += '\n';
                        break;
                    case 't':
                        r_out += '\t';
                        break;
                    default:
                        r_out += *p;
                        break;
                }
                p++;
                continue;
            }
            r_out += *p++;
        }
        // Steps past the closing quote.
        p++;
        return true;
    }

public:
    // Points at the String's own character buffer, so p_text must stay alive and unchanged while
    // the parser is used.
    explicit PlainJsonParser(const String &p_text) : p(p_text.get_data()) {}

    bool parse_value(Variant &r_value) {
        skip_space();
        switch (*p) {
            case '{': {
                p++;
                Dictionary dict;
                skip_space();
                // After each member a comma is skipped if present, then the loop runs until the
                // closing brace.
                while (*p != '}') {
                    String key;
                    if (*p != '"' || !parse_string(key)) {
                        return false;
                    }
                    skip_space();
                    // The character is consumed even when it is not a colon; parsing fails either
                    // way.
                    if (*p++ != ':') {
                        return false;
                    }
                    Variant value;
                    if (!parse_value(value)) {
                        return false;
                    }
                    // A repeated key overwrites the earlier value.
                    dict[key] = value;
                    skip_space();
                    if (*p == ',') {
                        p++;
                        skip_space();
                    }
                }
                p++;
                r_value = dict;
                return true;
            }
            case '[': {
                p++;
                Array array;
                skip_space();
                while (*p != ']') {
                    Variant value;
                    if (!parse_value(value)) {
                        return false;
                    }
                    array.push_back(value);
                    skip_space();
                    if (*p == ',') {
                        p++;
                        skip_space();
                    }
                }
                p++;
                r_value = array;
                return true;
            }
            case '"': {
                String text;
                if (!parse_string(text)) {
                    return false;
                }
                r_value = text;
                return true;
            }
            // Literals are recognised by their first letter and skipped by length, 4 for true and
            // null and 5 for false; the remaining letters are not checked.
            case 't':
                p += 4;
                r_value = true;
                return true;
            case 'f':
                p += 5;
                r_value = false;
                return true;
            case 'n':
                p += 4;
                r_value = Variant();
                return true;
            default: {
                const char32_t *end = nullptr;
                // to_float reports where it stopped; an unchanged end means no number could be
                // read, and the parse fails.
                r_value = String::to_float(p, &end);
                if (end == p) {
                    return false;
                }
                p = end;
                return true;
            }
        }
    }
};

void BM_JsonParse10MB(benchmark::State &state) {
    json_bench_setup();
    const String text = json_bench_document();
    Ref<JSON> json;
    json.instantiate();
    for (auto _ : state) {
        if (json->parse(text) != OK) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(json->get_data());
    }
    // length() counts characters, so the reported byte rate is characters per second.
    state.SetBytesProcessed(state.iterations() * int64_t(text.length()));
}
BENCHMARK(BM_JsonParse10MB)->Unit(benchmark::kMillisecond);

void BM_PlainRecursiveDescent10MB(benchmark::State &state) {
    json_bench_setup();
    const String text = json_bench_document();
    for (auto _ : state) {
        Variant value;
        // A new parser per iteration starts its cursor at the beginning of the text.
        if (!PlainJsonParser(text).parse_value(value)) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.length()));
}
BENCHMARK(BM_PlainRecursiveDescent10MB)->Unit(benchmark::kMillisecond);

void BM_JsonStringify10MB(benchmark::State &state) {
    json_bench_setup();
    // Parsed once outside the loop; only stringify is timed, and no byte count is reported.
    const Variant value = JSON::parse_string(json_bench_document());
    for (auto _ : state) {
        benchmark::DoNotOptimize(JSON::stringify(value));
    }
}
BENCHMARK(BM_JsonStringify10MB)->Unit(benchmark::kMillisecond);

} // namespace
