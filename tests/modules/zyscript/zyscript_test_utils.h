#pragma once

#include "modules/zyscript/zyscript_tokenizer.h"

#include <string>
#include <vector>

using ZYToken = ZYScriptTokenizer::Token;

// Scans until the end of file (included); a tokenizer that never ends is cut short after p_limit tokens.
inline std::vector<ZYToken> zyscript_scan_all(ZYScriptTokenizer &p_tokenizer, int p_limit = 10000) {
    std::vector<ZYToken> tokens;
    for (int i = 0; i < p_limit; i++) {
        tokens.push_back(p_tokenizer.scan());
        if (tokens.back().type == ZYToken::TK_EOF) {
            break;
        }
    }
    return tokens;
}

inline std::vector<ZYToken> zyscript_scan_text(const String &p_text) {
    ZYScriptTokenizerText tokenizer;
    tokenizer.set_source_code(p_text);
    return zyscript_scan_all(tokenizer);
}

// Token names joined by blanks, for compact expectations such as "if Identifier : Newline Indent".
inline std::string zyscript_token_names(const std::vector<ZYToken> &p_tokens) {
    std::string out;
    for (const ZYToken &token : p_tokens) {
        if (!out.empty()) {
            out += ' ';
        }
        out += token.get_name();
    }
    return out;
}

inline std::string zyscript_utf8(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}
