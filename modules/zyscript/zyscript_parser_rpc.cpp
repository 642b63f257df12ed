/*
 * Turns the resolved arguments of an "@rpc" annotation into the Dictionary stored as a function's
 * rpc_config. A static table maps each accepted word to its group, the config key it writes and a
 * factory for its value. rpc_annotation reads the fourth argument as the channel and looks every
 * other argument up in that table, counting how often each group appears. The counts are checked
 * only after all arguments are read, so repeated words still write the config and the last one
 * wins.
 */
#include "modules/zyscript/zyscript_parser.h"

#include "core/error/error_macros.h"
#include "core/variant/dictionary.h"
#include "core/variant/vformat.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/multiplayer_peer.h"

namespace {

// Each group owns one config key. RPC_GROUP_MAX sizes both the per-group counters and the message
// table, and that table is indexed by these enumerators, so the two must stay in the same order.
enum ZYScriptRPCGroup {
    RPC_GROUP_LOCALITY,
    RPC_GROUP_PERMISSION,
    RPC_GROUP_TRANSFER_MODE,
    RPC_GROUP_MAX,
};

// word is compared with the argument text, key is the Dictionary entry it writes, and value builds
// the Variant for it. Two words of one group share a key, so a later word overwrites an earlier
// one.
struct ZYScriptRPCWord {
    const char *word;
    ZYScriptRPCGroup group;
    const char *key;
    Variant (*value)();
};

// The words "@rpc" accepts in its first three arguments, in the order they are tried.
const ZYScriptRPCWord zyscript_rpc_words[] = {
    {"call_local", RPC_GROUP_LOCALITY, "call_local", [] { return Variant(true); }},
    {"call_remote", RPC_GROUP_LOCALITY, "call_local", [] { return Variant(false); }},
    {"any_peer", RPC_GROUP_PERMISSION, "rpc_mode", [] { return Variant(MultiplayerAPI::RPC_MODE_ANY_PEER); }},
    {"authority", RPC_GROUP_PERMISSION, "rpc_mode", [] { return Variant(MultiplayerAPI::RPC_MODE_AUTHORITY); }},
    {"reliable", RPC_GROUP_TRANSFER_MODE, "transfer_mode",
     [] { return Variant(MultiplayerPeer::TRANSFER_MODE_RELIABLE); }},
    {"unreliable", RPC_GROUP_TRANSFER_MODE, "transfer_mode",
     [] { return Variant(MultiplayerPeer::TRANSFER_MODE_UNRELIABLE); }},
    {"unreliable_ordered", RPC_GROUP_TRANSFER_MODE, "transfer_mode",
     [] { return Variant(MultiplayerPeer::TRANSFER_MODE_UNRELIABLE_ORDERED); }},
};

// One message per group, indexed by ZYScriptRPCGroup, used when a group is given more than once.
const char *const zyscript_rpc_group_messages[RPC_GROUP_MAX] = {
    R"(Invalid RPC config. The locality ("call_local"/"call_remote") must be specified no more than once.)",
    R"(Invalid RPC config. The permission ("any_peer"/"authority") must be specified no more than once.)",
    R"(Invalid RPC config. The transfer mode ("reliable"/"unreliable"/"unreliable_ordered") must be specified no more than once.)",
};

// Zero-based index. The fourth argument is always read as the channel and never looked up as a
// word, so words are matched only at indexes 0 to 2 and from 4 onward.
constexpr int ZYSCRIPT_RPC_CHANNEL_ARGUMENT = 3;

// Linear search in table order. It returns null when the text matches no word exactly, for example
// when a non-string argument is converted to text.
const ZYScriptRPCWord *zyscript_find_rpc_word(const String &p_word) {
    for (const ZYScriptRPCWord &row : zyscript_rpc_words) {
        if (p_word == row.word) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

// Returns false and leaves the function untouched when the target is not a function or already has
// a config. Otherwise it always stores a config and returns true, even after it has reported
// argument errors.
bool ZYScriptParser::rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
    ERR_FAIL_COND_V_MSG(p_target->type != Node::FUNCTION, false,
                        vformat(R"("%s" annotation can only be applied to functions.)", p_annotation->name));
    FunctionNode *function = static_cast<FunctionNode *>(p_target);
    // A non-NIL rpc_config means an earlier @rpc already ran on this function.
    if (function->rpc_config.get_type() != Variant::NIL) {
        push_error(R"(RPC annotations can only be used once per function.)", p_annotation);
        return false;
    }

    Dictionary config;
    // Authority is the default permission. Only an "any_peer" or "authority" word replaces it.
    config["rpc_mode"] = MultiplayerAPI::RPC_MODE_AUTHORITY;
    const Vector<Variant> &arguments = p_annotation->resolved_arguments;
    if (!arguments.is_empty()) {
        // Per-group counters start at zero. The only thing checked is whether a count goes above
        // 1.
        uint8_t counts[RPC_GROUP_MAX] = {};
        for (int i = 0; i < arguments.size(); i++) {
            // Example: ("any_peer", "call_local", "reliable", 2) gives channel 2. A channel of
            // 4294967297 becomes 1, and -1 stays -1.
            if (i == ZYSCRIPT_RPC_CHANNEL_ARGUMENT) {
                // Out-of-range channels keep their low 32 bits.
                config["channel"] = int32_t(uint32_t(uint64_t(int64_t(arguments[i]))));
                continue;
            }
            const ZYScriptRPCWord *word = zyscript_find_rpc_word(String(arguments[i]));
            if (word == nullptr) {
                push_error(
                    R"(Invalid RPC argument. Must be one of: "call_local"/"call_remote" (local calls), "any_peer"/"authority" (permission), "reliable"/"unreliable"/"unreliable_ordered" (transfer mode).)",
                    p_annotation);
                continue;
            }
            // A second word from the same group overwrites this entry. For example, ("reliable",
            // "unreliable") leaves transfer_mode unreliable and counts that group twice.
            config[word->key] = word->value();
            counts[word->group]++;
        }
        // Only the first over-used group, in enum order, is reported, and only once.
        for (int group = 0; group < RPC_GROUP_MAX; group++) {
            if (counts[group] > 1) {
                push_error(zyscript_rpc_group_messages[group], p_annotation);
                break;
            }
        }
    }
    function->rpc_config = config;
    return true;
}
