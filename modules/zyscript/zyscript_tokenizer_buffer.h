#pragma once

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "modules/zyscript/zyscript_tokenizer.h"

// Replays the token stream of a pre-tokenised script (.zyc), rebuilding newline, indent and dedent tokens
// from the recorded line starts. The engine only reads these files.
class ZYScriptTokenizerBuffer : public ZYScriptTokenizer {
public:
    // Also the first bytes of the shader cache's files: the two constants are kept apart on purpose.
    static constexpr char SCRIPT_BINARY_MAGIC[4] = {'Z', 'Y', 'S', 'C'};
    static constexpr uint32_t TOKENIZER_VERSION = 101;
    static constexpr uint32_t TOKEN_FLAG_LONG = 0x80;
    static constexpr uint32_t TOKEN_TYPE_MASK = 0x7f;
    static constexpr uint32_t TOKEN_INDEX_SHIFT = 8;
    static constexpr int TOKEN_SHORT_SIZE = 5;
    static constexpr int TOKEN_LONG_SIZE = 8;
    static constexpr int HEADER_SIZE = 12;
    static constexpr int COUNTS_SIZE = 16;
    // Every byte of an identifier's characters is stored XOR-ed with this; writers use the same value.
    static constexpr uint8_t IDENTIFIER_XOR_MASK = 0xb6;
    // A decompressed body beyond this is refused before anything is allocated; real scripts are far smaller.
    static constexpr int32_t MAX_DECOMPRESSED_SIZE = 64 * 1024 * 1024;

private:
    Vector<StringName> identifiers;
    Vector<Variant> constants;
    HashMap<int, int> token_lines;
    HashMap<int, int> token_columns;
    Vector<Token> tokens;
    int current = 0;
    int current_line = 1;
    bool multiline_mode = false;
    List<uint32_t> indent_stack;
    List<List<uint32_t>> indent_stack_stack;
    int pending_indents = 0;
    bool last_token_was_newline = false;

    Error _read_body(const uint8_t *p_body, int p_length);
    Token _make_line_token(Token::Type p_type) const;
    void _measure_line_start(int p_column);

public:
    Error set_code_buffer(const Vector<uint8_t> &p_buffer);
    Token _binary_to_token(const uint8_t *p_buffer);

    int get_cursor_line() const override { return 0; }
    int get_cursor_column() const override { return 0; }
    void set_cursor_position(int p_line, int p_column) override {}
    void set_multiline_mode(bool p_state) override { multiline_mode = p_state; }
    bool is_past_cursor() const override { return false; }
    void push_expression_indented_block() override;
    void pop_expression_indented_block() override;
    bool is_text() const override { return false; }
    Token scan() override;
};
