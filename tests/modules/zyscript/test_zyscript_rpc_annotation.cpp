/*
 * Tests the @rpc annotation. RPCCase parses the annotation above a small function, passes its
 * literal arguments in as resolved values, applies it and renders the resulting rpc_config as
 * text. The Configurations table pairs each argument list with that text and with the expected
 * errors. The remaining tests cover a second @rpc on one function, a non-function target, too many
 * arguments and the entry returned by get_annotation_list.
 */
#include "core/variant/dictionary.h"
#include "tests/core/error/error_capture.h"
#include "tests/modules/zyscript/zyscript_parser_test_utils.h"

#include <gtest/gtest.h>

namespace {

using namespace zyscript_test;

// Parses "@rpc" with these arguments on a function, resolves the literal arguments as the analyzer
// would (converted to the declared types) and applies the annotation.
struct RPCCase {
    // Kept as a member so the nodes that function points into live as long as the case does.
    Parsed parsed;
    P::FunctionNode *function = nullptr;
    // Holds the result of the last apply, so with two annotations it reflects the second.
    bool result = false;

    explicit RPCCase(const std::string &p_annotations) : parsed(parse(p_annotations + "\nfunc f():\n\tpass\n")) {
        function = parsed.member("f").function;
        for (P::AnnotationNode *annotation : function->annotations) {
            // The first three arguments must be string literals and any later one an int literal.
            // Only the first three go through String() before being stored as resolved arguments.
            const Variant::Type declared[] = {Variant::STRING, Variant::STRING, Variant::STRING, Variant::INT};
            for (int i = 0; i < annotation->arguments.size(); i++) {
                const Variant value = static_cast<const P::LiteralNode *>(annotation->arguments[i])->value;
                annotation->resolved_arguments.push_back(i < 3 ? Variant(String(value)) : value);
                EXPECT_EQ(value.get_type(), declared[i < 3 ? i : 3]);
            }
            // apply receives the parser and the function, with the third argument left null.
            result = annotation->apply(parsed.parser.get(), function, nullptr);
        }
    }

    // The configuration as "key=value" pairs in key order.
    std::string config() const {
        if (function->rpc_config.get_type() != Variant::DICTIONARY) {
            return "<none>";
        }
        const Dictionary dictionary = function->rpc_config;
        std::string out;
        const Array keys = dictionary.keys();
        for (int i = 0; i < keys.size(); i++) {
            const Variant &value = dictionary[keys[i]];
            // Each value is tagged with its Variant type name, so 2:int and true:bool keep an int
            // distinct from a bool.
            out += (out.empty() ? "" : " ") + zyscript_utf8(keys[i]) + "=" + zyscript_utf8(value) + ":" +
                   zyscript_utf8(Variant::get_type_name(value.get_type()));
        }
        return out;
    }
};

// Expected messages, reused in the rows after the 1:1: prefix of the annotation's position.
const char *const RPC_INVALID_WORD =
    "Invalid RPC argument. Must be one of: \"call_local\"/\"call_remote\" (local calls), \"any_peer\"/\"authority\" "
    "(permission), \"reliable\"/\"unreliable\"/\"unreliable_ordered\" (transfer mode).";
const char *const RPC_LOCALITY_TWICE =
    "Invalid RPC config. The locality (\"call_local\"/\"call_remote\") must be specified no more than once.";
const char *const RPC_PERMISSION_TWICE =
    "Invalid RPC config. The permission (\"any_peer\"/\"authority\") must be specified no more than once.";
const char *const RPC_TRANSFER_TWICE = "Invalid RPC config. The transfer mode "
                                       "(\"reliable\"/\"unreliable\"/\"unreliable_ordered\") must be specified no "
                                       "more than once.";

} // namespace

TEST(ZYScriptRPCAnnotation, Configurations) {
    struct Row {
        const char *annotation;
        const char *config;
        std::vector<std::string> errors;
    };
    // Bare @rpc yields rpc_mode=2 alone. rpc_mode leads in every row, and the other keys follow in
    // the order their words are written. When a group is written twice the last word still wins,
    // so call_local then call_remote gives call_local=false, and one error names that group. An
    // unknown word, including a wrongly cased one, is reported, but the valid words around it
    // still apply. 4294967298 is 2^32 + 2, hence channel=2.
    const Row rows[] = {
        {"@rpc", "rpc_mode=2:int", {}},
        {"@rpc()", "rpc_mode=2:int", {}},
        {"@rpc(\"any_peer\", \"call_local\", \"unreliable_ordered\", 2)",
         "rpc_mode=1:int call_local=true:bool transfer_mode=1:int channel=2:int",
         {}},
        {"@rpc(\"reliable\", \"any_peer\")", "rpc_mode=1:int transfer_mode=2:int", {}},
        {"@rpc(\"any_peer\", \"reliable\")", "rpc_mode=1:int transfer_mode=2:int", {}},
        {"@rpc(\"unreliable\", \"call_remote\")", "rpc_mode=2:int transfer_mode=0:int call_local=false:bool", {}},
        {"@rpc(\"call_local\", \"call_remote\")",
         "rpc_mode=2:int call_local=false:bool",
         {"1:1: " + std::string(RPC_LOCALITY_TWICE)}},
        {"@rpc(\"authority\", \"any_peer\", \"call_local\")",
         "rpc_mode=1:int call_local=true:bool",
         {"1:1: " + std::string(RPC_PERMISSION_TWICE)}},
        {"@rpc(\"reliable\", \"unreliable\", \"reliable\")",
         "rpc_mode=2:int transfer_mode=2:int",
         {"1:1: " + std::string(RPC_TRANSFER_TWICE)}},
        // Only the first group found twice is reported.
        {"@rpc(\"call_local\", \"call_local\", \"any_peer\", 0)",
         "rpc_mode=1:int call_local=true:bool channel=0:int",
         {"1:1: " + std::string(RPC_LOCALITY_TWICE)}},
        {"@rpc(\"Reliable\")", "rpc_mode=2:int", {"1:1: " + std::string(RPC_INVALID_WORD)}},
        {"@rpc(\"\")", "rpc_mode=2:int", {"1:1: " + std::string(RPC_INVALID_WORD)}},
        {"@rpc(\"any_peer\", \"sometimes\", \"reliable\")",
         "rpc_mode=1:int transfer_mode=2:int",
         {"1:1: " + std::string(RPC_INVALID_WORD)}},
        // The fourth argument is the channel whatever it holds; its low 32 bits are kept.
        {"@rpc(\"call_local\", \"any_peer\", \"reliable\", 4294967298)",
         "rpc_mode=1:int call_local=true:bool transfer_mode=2:int channel=2:int",
         {}},
        {"@rpc(\"call_local\", \"any_peer\", \"reliable\", -1)",
         "rpc_mode=1:int call_local=true:bool transfer_mode=2:int channel=-1:int",
         {}},
    };
    for (const Row &row : rows) {
        const RPCCase rpc(row.annotation);
        EXPECT_EQ(rpc.config(), row.config) << row.annotation;
        EXPECT_EQ(rpc.parsed.errors(), row.errors) << row.annotation;
        // apply returns true even when it reports errors about individual words.
        EXPECT_TRUE(rpc.result) << row.annotation;
    }
}

TEST(ZYScriptRPCAnnotation, OncePerFunction) {
    const RPCCase rpc("@rpc(\"any_peer\")\n@rpc(\"call_local\")");
    EXPECT_EQ(rpc.config(), "rpc_mode=1:int");
    EXPECT_EQ(rpc.parsed.errors(),
              std::vector<std::string>{"2:1: RPC annotations can only be used once per function."});
    EXPECT_FALSE(rpc.result);
}

TEST(ZYScriptRPCAnnotation, OnlyFunctionsAndOnlyWrittenArgumentsCount) {
    ZYScriptParser parser;
    P::VariableNode variable;
    P::AnnotationNode annotation;
    annotation.name = "@rpc";
    ErrorCapture capture;
    // Applied by hand to a VariableNode, the annotation fails its FUNCTION check and raises
    // exactly one engine report with the message below.
    EXPECT_FALSE(annotation.apply(&parser, &variable, nullptr));
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"p_target->type != Node::FUNCTION\" is true. Returning: false");
    EXPECT_EQ(capture.reports[0].message, "\"@rpc\" annotation can only be applied to functions.");

    // Five arguments are refused before any handler runs.
    const Parsed parsed = parse("@rpc(\"any_peer\", \"call_local\", \"reliable\", 1, 2)\nfunc f():\n\tpass\n");
    // Column 49 is just past the closing parenthesis of the argument list.
    EXPECT_EQ(parsed.first_error(), "1:49: Annotation \"@rpc\" requires at most 4 arguments, but 5 were given.");
}

TEST(ZYScriptRPCAnnotation, ListedEntry) {
    ZYScriptParser parser;
    List<MethodInfo> list;
    // The listed @rpc entry must declare four arguments and four defaults and must not be
    // variadic. Its first default is authority, and its fourth argument, transfer_channel, is an
    // int defaulting to 0.
    parser.get_annotation_list(&list);
    const MethodInfo *rpc = nullptr;
    for (const MethodInfo &info : list) {
        if (info.name == "@rpc") {
            rpc = &info;
        }
    }
    ASSERT_NE(rpc, nullptr);
    ASSERT_EQ(rpc->arguments.size(), 4);
    EXPECT_EQ(rpc->arguments[3].type, Variant::INT);
    EXPECT_EQ(zyscript_utf8(rpc->arguments[3].name), "transfer_channel");
    ASSERT_EQ(rpc->default_arguments.size(), 4);
    EXPECT_EQ(rpc->default_arguments[0], Variant("authority"));
    EXPECT_EQ(rpc->default_arguments[3], Variant(0));
    EXPECT_FALSE(rpc->flags & METHOD_FLAG_VARARG);
}
