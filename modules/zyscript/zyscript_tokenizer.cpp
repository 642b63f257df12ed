/*
 * Turns script source text into tokens on demand. Each scan() call skips blanks and comments, then
 * returns one of these: a queued error, a pending line break, one indentation change, or the next
 * word, number, string or symbol. All movement through the text goes through _peek and _advance,
 * which keep the pointer, index, line and column in step. make_token cuts a token's text from
 * token_start to the current pointer and stores it as last_token, which later decides whether a
 * sign is an operator or part of a number. Indentation is a stack of widths plus a signed count of
 * INDENT or DEDENT tokens still owed, and brackets are a stack of opening characters.
 * set_source_code must run before the first scan, and a cursor set with set_cursor_position is
 * recorded on each non-error token.
 */
#include "modules/zyscript/zyscript_tokenizer.h"

#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/variant/vformat.h"

using Token = ZYScriptTokenizer::Token;

// Each number pinned apart from the table, so that moving or renaming a row cannot go unnoticed.
static_assert(Token::TK_EMPTY == 0 && Token::TK_ANNOTATION == 1 && Token::TK_IDENTIFIER == 2 &&
              Token::TK_LITERAL == 3 && Token::TK_LESS == 4 && Token::TK_LESS_EQUAL == 5 && Token::TK_GREATER == 6 &&
              Token::TK_GREATER_EQUAL == 7 && Token::TK_EQUAL_EQUAL == 8 && Token::TK_BANG_EQUAL == 9);
static_assert(Token::TK_AND == 10 && Token::TK_OR == 11 && Token::TK_NOT == 12 && Token::TK_AMPERSAND_AMPERSAND == 13 &&
              Token::TK_PIPE_PIPE == 14 && Token::TK_BANG == 15 && Token::TK_AMPERSAND == 16 && Token::TK_PIPE == 17 &&
              Token::TK_TILDE == 18 && Token::TK_CARET == 19);
static_assert(Token::TK_LESS_LESS == 20 && Token::TK_GREATER_GREATER == 21 && Token::TK_PLUS == 22 &&
              Token::TK_MINUS == 23 && Token::TK_STAR == 24 && Token::TK_STAR_STAR == 25 && Token::TK_SLASH == 26 &&
              Token::TK_PERCENT == 27 && Token::TK_EQUAL == 28 && Token::TK_PLUS_EQUAL == 29);
static_assert(Token::TK_MINUS_EQUAL == 30 && Token::TK_STAR_EQUAL == 31 && Token::TK_STAR_STAR_EQUAL == 32 &&
              Token::TK_SLASH_EQUAL == 33 && Token::TK_PERCENT_EQUAL == 34 && Token::TK_LESS_LESS_EQUAL == 35 &&
              Token::TK_GREATER_GREATER_EQUAL == 36 && Token::TK_AMPERSAND_EQUAL == 37 && Token::TK_PIPE_EQUAL == 38 &&
              Token::TK_CARET_EQUAL == 39);
static_assert(Token::TK_IF == 40 && Token::TK_ELIF == 41 && Token::TK_ELSE == 42 && Token::TK_FOR == 43 &&
              Token::TK_WHILE == 44 && Token::TK_BREAK == 45 && Token::TK_CONTINUE == 46 && Token::TK_PASS == 47 &&
              Token::TK_RETURN == 48 && Token::TK_MATCH == 49);
static_assert(Token::TK_WHEN == 50 && Token::TK_AS == 51 && Token::TK_ASSERT == 52 && Token::TK_AWAIT == 53 &&
              Token::TK_BREAKPOINT == 54 && Token::TK_CLASS == 55 && Token::TK_CLASS_NAME == 56 &&
              Token::TK_CONST == 57 && Token::TK_ENUM == 58 && Token::TK_EXTENDS == 59);
static_assert(Token::TK_FUNC == 60 && Token::TK_IN == 61 && Token::TK_IS == 62 && Token::TK_NAMESPACE == 63 &&
              Token::TK_PRELOAD == 64 && Token::TK_SELF == 65 && Token::TK_SIGNAL == 66 && Token::TK_STATIC == 67 &&
              Token::TK_SUPER == 68 && Token::TK_TRAIT == 69);
static_assert(Token::TK_VAR == 70 && Token::TK_VOID == 71 && Token::TK_YIELD == 72 && Token::TK_BRACKET_OPEN == 73 &&
              Token::TK_BRACKET_CLOSE == 74 && Token::TK_BRACE_OPEN == 75 && Token::TK_BRACE_CLOSE == 76 &&
              Token::TK_PARENTHESIS_OPEN == 77 && Token::TK_PARENTHESIS_CLOSE == 78 && Token::TK_COMMA == 79);
static_assert(Token::TK_SEMICOLON == 80 && Token::TK_PERIOD == 81 && Token::TK_PERIOD_PERIOD == 82 &&
              Token::TK_PERIOD_PERIOD_PERIOD == 83 && Token::TK_COLON == 84 && Token::TK_DOLLAR == 85 &&
              Token::TK_FORWARD_ARROW == 86 && Token::TK_UNDERSCORE == 87 && Token::TK_NEWLINE == 88 &&
              Token::TK_INDENT == 89);
// TK_MAX closes the list, so its value is the count of real token types, and the name table below
// is checked against it.
static_assert(Token::TK_DEDENT == 90 && Token::TK_CONST_PI == 91 && Token::TK_CONST_TAU == 92 &&
              Token::TK_CONST_INF == 93 && Token::TK_CONST_NAN == 94 && Token::TK_VCS_CONFLICT_MARKER == 95 &&
              Token::TK_BACKTICK == 96 && Token::TK_QUESTION_MARK == 97 && Token::TK_ERROR == 98 &&
              Token::TK_EOF == 99 && Token::TK_MAX == 100);

namespace {

// Built from the same token list macro as the enum, taking each entry's display text, so index N
// holds the display name of the token type with value N.
const char *const zyscript_token_names[] = {
#define ZYSCRIPT_TOKEN_NAME(m_name, m_value, m_display) m_display,
    ZYSCRIPT_TOKEN_TYPES(ZYSCRIPT_TOKEN_NAME)
#undef ZYSCRIPT_TOKEN_NAME
};
// Keeps get_name's index in range: if a token is added to the list without a display name, this no
// longer compiles.
static_assert(sizeof(zyscript_token_names) / sizeof(zyscript_token_names[0]) == Token::TK_MAX);

// One reserved word, stored with its length and the token type it scans as.
struct ZYScriptKeyword {
    const char *word;
    // Stored ahead of time so a lookup can skip rows of the wrong length before comparing any
    // characters.
    int length;
    Token::Type type;
};

// Grouped by first letter; a lookup compares only words with the same first letter and length.
const ZYScriptKeyword zyscript_keywords[] = {
    {"and", 3, Token::TK_AND},
    {"as", 2, Token::TK_AS},
    {"assert", 6, Token::TK_ASSERT},
    {"await", 5, Token::TK_AWAIT},
    {"break", 5, Token::TK_BREAK},
    {"breakpoint", 10, Token::TK_BREAKPOINT},
    {"class", 5, Token::TK_CLASS},
    {"class_name", 10, Token::TK_CLASS_NAME},
    {"const", 5, Token::TK_CONST},
    {"continue", 8, Token::TK_CONTINUE},
    {"elif", 4, Token::TK_ELIF},
    {"else", 4, Token::TK_ELSE},
    {"enum", 4, Token::TK_ENUM},
    {"extends", 7, Token::TK_EXTENDS},
    {"for", 3, Token::TK_FOR},
    {"func", 4, Token::TK_FUNC},
    {"if", 2, Token::TK_IF},
    {"in", 2, Token::TK_IN},
    {"is", 2, Token::TK_IS},
    {"match", 5, Token::TK_MATCH},
    {"namespace", 9, Token::TK_NAMESPACE},
    {"not", 3, Token::TK_NOT},
    {"or", 2, Token::TK_OR},
    {"pass", 4, Token::TK_PASS},
    {"preload", 7, Token::TK_PRELOAD},
    {"return", 6, Token::TK_RETURN},
    {"self", 4, Token::TK_SELF},
    {"signal", 6, Token::TK_SIGNAL},
    {"static", 6, Token::TK_STATIC},
    {"super", 5, Token::TK_SUPER},
    {"trait", 5, Token::TK_TRAIT},
    {"var", 3, Token::TK_VAR},
    {"void", 4, Token::TK_VOID},
    {"when", 4, Token::TK_WHEN},
    {"while", 5, Token::TK_WHILE},
    {"yield", 5, Token::TK_YIELD},
    {"INF", 3, Token::TK_CONST_INF},
    {"NAN", 3, Token::TK_CONST_NAN},
    {"PI", 2, Token::TK_CONST_PI},
    {"TAU", 3, Token::TK_CONST_TAU},
};
// Adding or removing a keyword must update this count and, if a new word is shorter or longer than
// every current one, the length bounds below.
static_assert(sizeof(zyscript_keywords) / sizeof(zyscript_keywords[0]) == 40);

// Bounds of the keyword lengths in the table ("as", "if" have 2; "breakpoint", "class_name" have
// 10). potential_identifier skips the lookup for names outside them.
constexpr int ZYSCRIPT_KEYWORD_MIN_LENGTH = 2;
constexpr int ZYSCRIPT_KEYWORD_MAX_LENGTH = 10;

// Index of the first keyword starting with each ASCII letter, -1 when none does.
struct ZYScriptKeywordIndex {
    // int8_t is wide enough because the table has 40 rows. Indexed by a character code below 128.
    int8_t first[128];
    ZYScriptKeywordIndex() {
        for (int8_t &f : first) {
            f = -1;
        }
        // Walks backwards so that each letter's slot ends up holding the lowest row index with
        // that first letter. For 'c' that is "class", the first of the three 'c' words.
        for (int i = int(sizeof(zyscript_keywords) / sizeof(zyscript_keywords[0])) - 1; i >= 0; i--) {
            first[int(zyscript_keywords[i].word[0])] = int8_t(i);
        }
    }
};
// Filled once during static initialization, before any tokenizer scans.
const ZYScriptKeywordIndex zyscript_keyword_index;

// Returns the keyword's token type, or TK_EMPTY when the word is not a keyword. The caller must
// pass an all-ASCII word, because p_word[0] indexes the 128-entry table directly.
Token::Type zyscript_find_keyword(const char32_t *p_word, int p_length) {
    // Jumps straight to the first row sharing the word's first letter. Letters that start no
    // keyword end the search here.
    const int start = zyscript_keyword_index.first[p_word[0]];
    if (start < 0) {
        return Token::TK_EMPTY;
    }
    const int count = int(sizeof(zyscript_keywords) / sizeof(zyscript_keywords[0]));
    // Stops at the first row whose first letter differs, which only works because the table keeps
    // each letter's words next to each other.
    for (int i = start; i < count && char32_t(zyscript_keywords[i].word[0]) == p_word[0]; i++) {
        const ZYScriptKeyword &kw = zyscript_keywords[i];
        if (kw.length != p_length) {
            continue;
        }
        // Starts at 1 because the first character already matched. For "else", the "elif" row
        // stops at k == 2 ('i' against 's'), and the next row "else" reaches k == 4 and is
        // returned.
        int k = 1;
        while (k < p_length && char32_t(kw.word[k]) == p_word[k]) {
            k++;
        }
        if (k == p_length) {
            return kw.type;
        }
    }
    return Token::TK_EMPTY;
}

// The code points that string() reports as invisible text direction controls: two single values
// and two ranges.
bool zyscript_is_direction_control(char32_t p_char) {
    return p_char == 0x200e || p_char == 0x200f || (p_char >= 0x202a && p_char <= 0x202e) ||
           (p_char >= 0x2066 && p_char <= 0x2069);
}

// One character as text for messages; characters a String cannot hold show as the replacement character.
String zyscript_char_text(char32_t p_char) {
    // Zero, values above the Unicode range, and surrogate halves are replaced by U+FFFD before
    // being put into the message.
    const bool valid = p_char != 0 && p_char <= 0x10ffff && !(p_char >= 0xd800 && p_char <= 0xdfff);
    String text;
    text += valid ? p_char : char32_t(0xfffd);
    return text;
}

// Maps an opening bracket to its closing one.
char32_t zyscript_closing_counterpart(char32_t p_open) {
    switch (p_open) {
        case '(':
            return ')';
        case '[':
            return ']';
        case '{':
            return '}';
        default:
            // Any other character gives 0, which never equals a closing bracket, so pop_paren
            // treats it as a mismatch.
            return 0;
    }
}

} // namespace

// --- Token ----------------------------------------------------------------------------------------------

const char *Token::get_name() const {
    // A type outside the enum reports an error and returns "<error>" instead of reading past the
    // name table.
    ERR_FAIL_INDEX_V_MSG(type, TK_MAX, "<error>", "Using token type out of the enum.");
    return zyscript_token_names[type];
}

String Token::get_debug_name() const {
    if (type == TK_IDENTIFIER) {
        // Identifiers include their own source text in messages. Every other token shows only its
        // fixed display name.
        return vformat("identifier \"%s\"", source);
    }
    return vformat("\"%s\"", String(get_name()));
}

// True for tokens that can end an operand. _scan_symbol uses this on last_token: in "x -1" the
// minus follows an identifier and stays an operator, while in "= -1" the minus becomes part of the
// number.
bool Token::can_precede_bin_op() const {
    switch (type) {
        case TK_IDENTIFIER:
        case TK_LITERAL:
        case TK_SELF:
        case TK_BRACKET_CLOSE:
        case TK_BRACE_CLOSE:
        case TK_PARENTHESIS_CLOSE:
        case TK_CONST_PI:
        case TK_CONST_TAU:
        case TK_CONST_INF:
        case TK_CONST_NAN:
            return true;
        default:
            return false;
    }
}

// Besides plain identifiers, accepts the "match" and "when" keywords and the four named constants,
// so those words can still be used where an identifier is expected.
bool Token::is_identifier() const {
    switch (type) {
        case TK_IDENTIFIER:
        case TK_MATCH:
        case TK_WHEN:
        case TK_CONST_PI:
        case TK_CONST_TAU:
        case TK_CONST_INF:
        case TK_CONST_NAN:
            return true;
        default:
            return false;
    }
}

bool Token::is_node_name() const {
    // Relies on the pinned numbering: every type from TK_IF (40) to TK_YIELD (72) is a keyword
    // token, so the whole block counts as a node name.
    if (type >= TK_IF && type <= TK_YIELD) {
        return true;
    }
    // TK_CONST_PI through TK_CONST_NAN are the four adjacent values 91 to 94.
    if (type >= TK_CONST_PI && type <= TK_CONST_NAN) {
        return true;
    }
    return type == TK_IDENTIFIER || type == TK_AND || type == TK_OR || type == TK_NOT || type == TK_UNDERSCORE;
}

// --- Text tokenizer: set-up and cursor ------------------------------------------------------------------

void ZYScriptTokenizerText::set_source_code(const String &p_source_code) {
    // The source is kept as a member, so current and token_start point into this copy's buffer and
    // stay valid until the next call here.
    source = p_source_code;
    current = source.get_data();
    token_start = current;
    line = 1;
    column = 1;
    position = 0;
    // Lines and columns start at 1, and position is the 0-based index that matches current.
    length = source.length();
}

void ZYScriptTokenizerText::set_cursor_position(int p_line, int p_column) {
    // make_token applies cursor placement only while cursor_line is above -1.
    cursor_line = p_line;
    cursor_column = p_column;
}

bool ZYScriptTokenizerText::is_past_cursor() const {
    // Compares by line first and by column only on the cursor's own line. Being exactly at the
    // cursor column counts as past it.
    if (line < cursor_line) {
        return false;
    }
    if (line > cursor_line) {
        return true;
    }
    return column >= cursor_column;
}

void ZYScriptTokenizerText::push_expression_indented_block() {
    // Saves a copy of the current indentation levels so that a block inside an expression can
    // change them and pop_expression_indented_block can restore them.
    indent_stack_stack.push_back(indent_stack);
}

void ZYScriptTokenizerText::pop_expression_indented_block() {
    // Popping without a matching push reports an error and leaves indent_stack unchanged.
    ERR_FAIL_COND(indent_stack_stack.is_empty());
    indent_stack = indent_stack_stack.back()->get();
    indent_stack_stack.pop_back();
}

// --- Characters -----------------------------------------------------------------------------------------

char32_t ZYScriptTokenizerText::_peek(int p_offset) const {
    // Index arithmetic is done in 64 bits so that a negative offset or a large position cannot
    // wrap around. Out-of-range reads return 0, which the scanners treat as "no character".
    const int64_t index = int64_t(position) + p_offset;
    if (index < 0 || index >= length) {
        return 0;
    }
    return source.get_data()[index];
}

char32_t ZYScriptTokenizerText::_advance() {
    // At the end nothing moves and 0 is returned, so loops that call _advance until some condition
    // always stop.
    if (_is_at_end()) {
        return 0;
    }
    current++;
    column++;
    position++;
    // Reaching the end while advancing produces the final line break and closes every open
    // indentation level, so the parser sees these before TK_EOF.
    if (_is_at_end()) {
        // Every script ends with a line break, and every open level closes.
        newline(true);
        check_indent();
    }
    // Returns the character just stepped over.
    return _peek(-1);
}

// --- Token building -------------------------------------------------------------------------------------

Token ZYScriptTokenizerText::make_token(Token::Type p_type) {
    // The span runs from the position saved by scan() (start_line, start_column) to the current
    // line and column, so the end column is one past the last character.
    Token token(p_type);
    token.start_line = start_line;
    token.end_line = line;
    token.start_column = start_column;
    token.end_column = column;
    const char32_t *base = source.get_data();
    // Both offsets are pointer differences inside the source buffer: token_start gives the
    // substring's start and current gives its end.
    token.source = source.substr(int(token_start - base), int(current - token_start));
    // Error tokens never carry cursor placement.
    if (p_type != Token::TK_ERROR && cursor_line > -1) {
        _apply_cursor(token);
    }
    // Stores a copy before the caller adds a literal, which is why make_literal and make_error
    // also write the literal into last_token.
    last_token = token;
    return token;
}

Token ZYScriptTokenizerText::make_literal(const Variant &p_literal) {
    Token token = make_token(Token::TK_LITERAL);
    token.literal = p_literal;
    // Keeps last_token's literal the same as the returned copy.
    last_token.literal = p_literal;
    return token;
}

Token ZYScriptTokenizerText::make_error(const String &p_message) {
    Token error = make_token(Token::TK_ERROR);
    error.literal = p_message;
    last_token.literal = p_message;
    return error;
}

void ZYScriptTokenizerText::push_error(const String &p_message) {
    // scan() takes errors from the back of error_stack, so the error queued most recently is
    // returned first.
    error_stack.push_back(make_error(p_message));
}

void ZYScriptTokenizerText::push_error(const Token &p_error) {
    error_stack.push_back(p_error);
}

void ZYScriptTokenizerText::_apply_cursor(Token &r_token) const {
    // Counts the spaces and tabs after the token, so a cursor placed in that trailing gap still
    // counts as being at the token's end.
    int trail = 0;
    while (_peek(trail) == ' ' || _peek(trail) == '\t') {
        trail++;
    }
    // Example: "foo" starts at column 5 and ends at column 8, followed by two spaces, so
    // last_column is 10. Cursor column 5 gives BEGINNING with position 0, columns 6 and 7 give
    // MIDDLE, and columns 8 to 10 give END with positions 3 to 5.
    const int last_column = column + trail;
    // A token that starts and ends on the current line. The cursor must be on that line, between
    // the token's start and the end of the trailing blanks.
    if (r_token.start_line == line) {
        if (cursor_line == start_line && cursor_column >= start_column && cursor_column <= last_column) {
            r_token.cursor_position = cursor_column - start_column;
            if (cursor_column == start_column) {
                r_token.cursor_place = CURSOR_BEGINNING;
            } else if (cursor_column < column) {
                r_token.cursor_place = CURSOR_MIDDLE;
            } else {
                r_token.cursor_place = CURSOR_END;
            }
        }
        return;
    }
    // Multi-line tokens such as triple-quoted strings: a cursor on the first line at or after the
    // start is at the beginning or middle.
    if (cursor_line == start_line && cursor_column >= start_column) {
        r_token.cursor_position = cursor_column - start_column;
        r_token.cursor_place = cursor_column == start_column ? CURSOR_BEGINNING : CURSOR_MIDDLE;
    } else if (cursor_line == line && cursor_column <= last_column) {
        r_token.cursor_position = cursor_column - start_column;
        r_token.cursor_place = cursor_column < column ? CURSOR_MIDDLE : CURSOR_END;
    } else if (cursor_line > start_line && cursor_line < line) {
        r_token.cursor_place = CURSOR_MIDDLE;
    }
}

void ZYScriptTokenizerText::newline(bool p_make_token) {
    // Only one NEWLINE is held at a time, so a run of line breaks gives one token. While a
    // backslash line continuation is active, no token is made at all. The line count still
    // advances in every case.
    if (p_make_token && !pending_newline && !line_continuation) {
        Token newline_token(Token::TK_NEWLINE);
        newline_token.start_line = line;
        newline_token.end_line = line;
        // The token covers the single column where the line break character sat.
        newline_token.start_column = column - 1;
        newline_token.end_column = column;
        pending_newline = true;
        last_token = newline_token;
        last_newline = newline_token;
    }
    line++;
    column = 1;
}

// --- Brackets -------------------------------------------------------------------------------------------

void ZYScriptTokenizerText::push_paren(char32_t p_char) {
    paren_stack.push_back(p_char);
}

Token ZYScriptTokenizerText::make_paren_error(char32_t p_paren) {
    if (paren_stack.is_empty()) {
        // A closing bracket with nothing open gets its own message, and the stack stays empty.
        return make_error(vformat("Closing \"%c\" doesn't have an opening counterpart.", int64_t(p_paren)));
    }
    const char32_t opening = paren_stack.back()->get();
    // The mismatched opener is dropped anyway, so later closers are compared with the next outer
    // level. For "(]" the error names "]" and "(", and the "(" is gone.
    paren_stack.pop_back();
    return make_error(vformat("Closing \"%c\" doesn't match the opening \"%c\".", int64_t(p_paren), int64_t(opening)));
}

Token ZYScriptTokenizerText::pop_paren(char32_t p_char) {
    // The top opener's closing counterpart must equal this character. Otherwise the error path
    // pops the opener and returns an error token.
    if (paren_stack.is_empty() || zyscript_closing_counterpart(paren_stack.back()->get()) != p_char) {
        return make_paren_error(p_char);
    }
    paren_stack.pop_back();
    switch (p_char) {
        case ')':
            return make_token(Token::TK_PARENTHESIS_CLOSE);
        case ']':
            return make_token(Token::TK_BRACKET_CLOSE);
        // Only ')', ']' and '}' reach here, and the first two are handled above, so this case
        // means '}'.
        default:
            return make_token(Token::TK_BRACE_CLOSE);
    }
}

// --- Indentation and blanks -----------------------------------------------------------------------------

String ZYScriptTokenizerText::_get_indent_char_name(char32_t p_ch) const {
    if (p_ch == ' ') {
        return "space";
    }
    if (p_ch == '\t') {
        return "tab";
    }
    // Any character other than a space or tab reports an error and returns that character's
    // escaped text as its name.
    ERR_FAIL_V_MSG(zyscript_char_text(p_ch).c_escape(), "Unexpected indentation character.");
}

void ZYScriptTokenizerText::_close_all_indents() {
    // pending_indents goes negative by one for each open level, and scan() hands out one DEDENT
    // per negative unit.
    pending_indents -= indent_stack.size();
    indent_stack.clear();
}

void ZYScriptTokenizerText::_queue_stray_carriage_return() {
    push_error("Stray carriage return character in source code.");
}

// Consumes up to the next line feed, which stays unread.
void ZYScriptTokenizerText::_skip_to_line_end() {
    while (!_is_at_end() && _peek() != '\n') {
        _advance();
    }
}

void ZYScriptTokenizerText::check_indent() {
    // Indentation is measured only at the start of a line. The line must be consumed from column
    // 1.
    ERR_FAIL_COND_MSG(column != 1, "Checking tokenizer indentation in the middle of a line.");
    // At end of text, every open level is closed.
    if (_is_at_end()) {
        _close_all_indents();
        return;
    }
    for (;;) {
        const char32_t first = _peek();
        // A line starting with some other character has no indentation, so all levels close.
        // Inside a backslash continuation or multiline mode, the levels stay as they are.
        if (first != ' ' && first != '\t' && first != '\r' && first != '\n' && first != '#') {
            if (!line_continuation && !multiline_mode) {
                _close_all_indents();
            }
            return;
        }
        // A carriage return must be followed by a line feed. If it is not, an error is queued and
        // scanning goes on after it.
        if (first == '\r') {
            _advance();
            if (_peek() != '\n') {
                _queue_stray_carriage_return();
            }
        }
        if (_peek() == '\n') {
            _advance();
            newline(false);
            continue;
        }

        // The line's first blank decides which character counts as mixed in.
        const char32_t indent = _peek();
        int width = 0;
        bool mixed = false;
        // A space adds 1 to the width and a tab adds tab_size. Example with a tab_size of 4: tab,
        // space, space gives a width of 6 and marks the line as mixed.
        while (_peek() == ' ' || _peek() == '\t') {
            const char32_t blank = _peek();
            if (blank == ' ') {
                width++;
            } else {
                width += tab_size;
                // _advance adds one column, so a tab moves the column forward tab_size in total.
                column += tab_size - 1;
            }
            mixed = mixed || blank != indent;
            _advance();
        }

        // Trailing blanks at the end of the text close every open level.
        if (_is_at_end()) {
            _close_all_indents();
            return;
        }
        if (_peek() == '\r') {
            _advance();
            if (_peek() != '\n') {
                _queue_stray_carriage_return();
            }
        }
        if (_peek() == '\n') {
            _advance();
            newline(false);
            continue;
        }
        // A line holding only blanks and a comment does not change indentation. It is skipped
        // along with its line feed, and no NEWLINE token is made.
        if (_peek() == '#') {
            _skip_to_line_end();
            if (_is_at_end()) {
                _close_all_indents();
                return;
            }
            _advance();
            newline(false);
            continue;
        }

        // Lines inside a continuation or in multiline mode may mix blanks freely.
        if (mixed && !line_continuation && !multiline_mode) {
            Token error = make_error("Mixed use of tabs and spaces for indentation.");
            error.start_line = line;
            error.start_column = 1;
            push_error(error);
        }
        // Past this point the width changes indentation levels, which never happens inside a
        // continuation or multiline mode.
        if (line_continuation || multiline_mode) {
            return;
        }
        if (width > 0) {
            // The first indented line of the file fixes the indent character. A later line that
            // starts with the other character is reported, but its width is still used.
            if (indent_char == '\0') {
                indent_char = indent;
            } else if (indent != indent_char) {
                Token error =
                    make_error(vformat("Used %s character for indentation instead of %s as used before in the file.",
                                       _get_indent_char_name(indent), _get_indent_char_name(indent_char)));
                error.start_line = line;
                error.start_column = 1;
                push_error(error);
            }
        }

        // With no open level, the current depth counts as width 0.
        const int previous = indent_stack.is_empty() ? 0 : indent_stack.back()->get();
        if (width == previous) {
            return;
        }
        // A deeper line opens exactly one new level, however much deeper it is.
        if (width > previous) {
            indent_stack.push_back(width);
            pending_indents++;
            return;
        }
        // Closes every level deeper than this line and owes one DEDENT for each. Example: levels
        // [4, 8] and width 4 pop the 8 and leave the 4.
        while (!indent_stack.is_empty() && indent_stack.back()->get() > width) {
            indent_stack.pop_back();
            pending_indents--;
        }
        // With levels [4, 8] and width 2, both levels are popped. The stack is now empty while the
        // width is not 0, so the line lands between levels and an error is reported.
        const bool lands_between = indent_stack.is_empty() ? width != 0 : indent_stack.back()->get() != width;
        if (lands_between) {
            Token error = make_error("Unindent doesn't match the previous indentation level.");
            error.start_line = line;
            error.start_column = 1;
            error.end_column = column + 1;
            push_error(error);
            // Scanning goes on at the new width.
            indent_stack.push_back(width);
        }
        return;
    }
}

void ZYScriptTokenizerText::_skip_whitespace() {
    // While INDENT or DEDENT tokens are owed, nothing is consumed, so scan() can hand them out
    // before reading further text.
    if (pending_indents != 0) {
        return;
    }
    // At the start of a line, check_indent takes over, because leading blanks are indentation, not
    // spacing.
    if (column == 1) {
        check_indent();
        return;
    }
    for (;;) {
        switch (_peek()) {
            case ' ':
                _advance();
                break;
            case '\t':
                _advance();
                column += tab_size - 1;
                break;
            // A lone carriage return stops the skipping after queuing its error. A CR LF pair is
            // left for the line feed case below.
            case '\r':
                _advance();
                if (_peek() != '\n') {
                    _queue_stray_carriage_return();
                    return;
                }
                break;
            // A line break ends the logical line. It queues one NEWLINE and then measures the next
            // line's indentation.
            case '\n':
                _advance();
                newline(true);
                check_indent();
                break;
            case '#':
                _skip_to_line_end();
                // A comment that runs to the end of the text has no line feed to consume. The
                // final NEWLINE was already made by _advance at the end.
                if (_is_at_end()) {
                    return;
                }
                _advance();
                newline(true);
                check_indent();
                break;
            default:
                return;
        }
    }
}

// --- Scanning -------------------------------------------------------------------------------------------

Token ZYScriptTokenizerText::scan() {
    // A backslash at a line's end joins the next line: scanning starts over there.
    for (;;) {
        // Errors queued by earlier scanning come out before any more text is read.
        if (!error_stack.is_empty()) {
            Token error = error_stack.back()->get();
            error_stack.pop_back();
            return error;
        }
        _skip_whitespace();
        if (pending_newline) {
            pending_newline = false;
            // In multiline mode line breaks are dropped: the flag is cleared and scanning carries
            // on to the next real token.
            if (!multiline_mode) {
                return last_newline;
            }
        }
        // Errors found while skipping blanks or measuring indentation come out before the next
        // token.
        if (!error_stack.is_empty()) {
            Token error = error_stack.back()->get();
            error_stack.pop_back();
            return error;
        }

        token_start = current;
        start_line = line;
        start_column = column;

        if (pending_indents != 0) {
            const char32_t *line_start = source.get_data();
            // INDENT and DEDENT tokens cover the leading blanks of their line, so token_start
            // moves back to the line's first character and the start column becomes 1.
            while (token_start > line_start && token_start[-1] != '\n') {
                token_start--;
            }
            start_column = 1;
            // One INDENT per call. A jump of several levels is impossible because check_indent
            // opens only one level at a time.
            if (pending_indents > 0) {
                pending_indents--;
                return make_token(Token::TK_INDENT);
            }
            // One DEDENT per call. The count moves back toward zero until every closed level has
            // had its token.
            pending_indents++;
            Token dedent = make_token(Token::TK_DEDENT);
            dedent.end_column++;
            return dedent;
        }

        // Reached only after the end-of-text NEWLINE and all DEDENT tokens have been returned,
        // because those are handled above first.
        if (_is_at_end()) {
            return make_token(Token::TK_EOF);
        }

        const char32_t c = _advance();
        // A good continuation consumes the line break and loops, so the joined line is scanned as
        // part of the same logical line. A bad one returns its error token.
        if (c == '\\') {
            Token error;
            if (_line_continuation(error)) {
                continue;
            }
            return error;
        }
        // The first real character after a continuation ends it, so later line breaks give NEWLINE
        // tokens and change indentation again.
        line_continuation = false;

        if (char_is_digit(c)) {
            return number();
        }
        // Checked before the identifier test, because 'r' is itself an identifier start and would
        // otherwise scan as a name.
        if (c == 'r' && (_peek() == '"' || _peek() == '\'')) {
            return string();
        }
        if (char_is_identifier_start(c)) {
            return potential_identifier();
        }
        return _scan_symbol(c);
    }
}

// Accepts a backslash followed by LF or by CR LF. Otherwise it stores an error token in r_error
// and returns false.
bool ZYScriptTokenizerText::_line_continuation(Token &r_error) {
    // A carriage return counts only when a line feed follows it.
    if (_peek() == '\r') {
        if (_peek(1) != '\n') {
            r_error = make_error("Unexpected carriage return character.");
            return false;
        }
        _advance();
    }
    if (_peek() != '\n') {
        r_error = make_error("Expected new line after \"\\\".");
        return false;
    }
    _advance();
    // The line and column are set by hand instead of through newline(), so no NEWLINE token is
    // queued for the joined line break.
    line++;
    column = 1;
    // Set before skipping, so check_indent treats the joined line's leading blanks as spacing and
    // leaves the indentation levels alone.
    line_continuation = true;
    _skip_whitespace();
    return true;
}

namespace {

// One operator spelling: its first character, the characters that must follow it, and the token it
// scans as.
struct ZYScriptOperatorRow {
    char32_t first;
    // The characters that must follow the first one.
    const char *rest;
    Token::Type type;
    // A doubled character that a longer run turns into a version-control conflict marker.
    bool may_be_marker;
};

// Every spelling of an operator or punctuation token, the longest first for each first character.
const ZYScriptOperatorRow zyscript_operator_rows[] = {
    {'!', "=", Token::TK_BANG_EQUAL, false},
    {'!', "", Token::TK_BANG, false},
    {'$', "", Token::TK_DOLLAR, false},
    {',', "", Token::TK_COMMA, false},
    {':', "", Token::TK_COLON, false},
    {';', "", Token::TK_SEMICOLON, false},
    {'?', "", Token::TK_QUESTION_MARK, false},
    {'`', "", Token::TK_BACKTICK, false},
    {'~', "", Token::TK_TILDE, false},
    {'%', "=", Token::TK_PERCENT_EQUAL, false},
    {'%', "", Token::TK_PERCENT, false},
    {'&', "&", Token::TK_AMPERSAND_AMPERSAND, false},
    {'&', "=", Token::TK_AMPERSAND_EQUAL, false},
    {'&', "", Token::TK_AMPERSAND, false},
    {'^', "=", Token::TK_CARET_EQUAL, false},
    {'^', "", Token::TK_CARET, false},
    {'|', "=", Token::TK_PIPE_EQUAL, false},
    {'|', "|", Token::TK_PIPE_PIPE, false},
    {'|', "", Token::TK_PIPE, false},
    {'*', "*=", Token::TK_STAR_STAR_EQUAL, false},
    {'*', "*", Token::TK_STAR_STAR, false},
    {'*', "=", Token::TK_STAR_EQUAL, false},
    {'*', "", Token::TK_STAR, false},
    {'+', "=", Token::TK_PLUS_EQUAL, false},
    {'+', "", Token::TK_PLUS, false},
    {'-', "=", Token::TK_MINUS_EQUAL, false},
    {'-', ">", Token::TK_FORWARD_ARROW, false},
    {'-', "", Token::TK_MINUS, false},
    {'.', "..", Token::TK_PERIOD_PERIOD_PERIOD, false},
    {'.', ".", Token::TK_PERIOD_PERIOD, false},
    {'.', "", Token::TK_PERIOD, false},
    {'/', "=", Token::TK_SLASH_EQUAL, false},
    {'/', "", Token::TK_SLASH, false},
    {'<', "<=", Token::TK_LESS_LESS_EQUAL, false},
    {'<', "<", Token::TK_LESS_LESS, true},
    {'<', "=", Token::TK_LESS_EQUAL, false},
    {'<', "", Token::TK_LESS, false},
    {'=', "=", Token::TK_EQUAL_EQUAL, true},
    {'=', "", Token::TK_EQUAL, false},
    {'>', ">=", Token::TK_GREATER_GREATER_EQUAL, false},
    {'>', ">", Token::TK_GREATER_GREATER, true},
    {'>', "=", Token::TK_GREATER_EQUAL, false},
    {'>', "", Token::TK_GREATER, false},
};

} // namespace

Token ZYScriptTokenizerText::_scan_symbol(char32_t p_char) {
    const char32_t next = _peek();
    switch (p_char) {
        case '"':
        case '\'':
            return string();
        case '&':
        case '^':
            // A quote right after makes a name or node path literal.
            if (next == '"' || next == '\'') {
                return string();
            }
            break;
        case '+':
        case '-':
            // A sign where no operand can stand before it belongs to the number.
            if (char_is_digit(next) && !last_token.can_precede_bin_op()) {
                return number();
            }
            break;
        case '.':
            if (char_is_digit(next)) {
                return number();
            }
            break;
        case '@':
            return annotation();
        case '(':
        case '[':
        case '{':
            push_paren(p_char);
            return make_token(p_char == '(' ? Token::TK_PARENTHESIS_OPEN
                                            : (p_char == '[' ? Token::TK_BRACKET_OPEN : Token::TK_BRACE_OPEN));
        case ')':
        case ']':
        case '}':
            return pop_paren(p_char);
        default:
            break;
    }

    // Rows are tried in table order, and for each first character the longer spellings come first,
    // so the first full match is the longest one. For "**x", the "**=" row fails on 'x' and the
    // "**" row matches.
    for (const ZYScriptOperatorRow &row : zyscript_operator_rows) {
        if (row.first != p_char) {
            continue;
        }
        int length = 0;
        // Compares the row's remaining characters with the text after the consumed one, without
        // consuming anything yet.
        while (row.rest[length] != '\0' && _peek(length) == char32_t(row.rest[length])) {
            length++;
        }
        // A partial match rejects the row, and the search goes on to the shorter spelling that
        // follows it.
        if (row.rest[length] != '\0') {
            continue;
        }
        // "<<", "==" and ">>" may be the start of a conflict marker line. "<<=" and ">>=" come
        // earlier in the table, so they never reach this check.
        if (row.may_be_marker) {
            return check_vcs_marker(p_char, row.type);
        }
        // Consumes the matched characters after the first one, so the token's text covers the
        // whole operator.
        for (int i = 0; i < length; i++) {
            _advance();
        }
        return make_token(row.type);
    }

    // Characters that no row or case accepts become error tokens. White space gets its own
    // message, and both messages give the code point in hex with at least four digits.
    if (char_is_space(p_char)) {
        return make_error(vformat("Invalid white space character U+%04X.", int64_t(p_char)));
    }
    return make_error(vformat("Invalid character \"%s\" (U+%04X).", zyscript_char_text(p_char), int64_t(p_char)));
}

Token ZYScriptTokenizerText::check_vcs_marker(char32_t p_test, Token::Type p_double_type) {
    // Starts at 2 because the first character is consumed and the row has already matched the
    // second. The loop then counts further copies from _peek(1) on.
    int run = 2;
    while (_peek(run - 1) == p_test) {
        run++;
    }
    // For "<<<<<<<", the run reaches 7 and all six unread characters are consumed into a single
    // TK_VCS_CONFLICT_MARKER token.
    if (run >= 7) {
        for (int i = 1; i < run; i++) {
            _advance();
        }
        return make_token(Token::TK_VCS_CONFLICT_MARKER);
    }
    // A shorter run, such as "<<<", gives only the double token. The rest is scanned again as new
    // tokens.
    _advance();
    return make_token(p_double_type);
}

// --- Words ----------------------------------------------------------------------------------------------

Token ZYScriptTokenizerText::potential_identifier() {
    // The first character has already been consumed. The name counts as ASCII only if every
    // character is below 128, which find_keyword needs because it indexes a 128-entry table.
    bool ascii = _peek(-1) < 128;
    while (char_is_identifier_continue(_peek())) {
        ascii = ascii && _peek() < 128;
        _advance();
    }
    const int name_length = int(current - token_start);
    // A lone underscore is its own token type with "_" as its literal. Longer names that begin
    // with '_' are ordinary identifiers.
    if (name_length == 1 && token_start[0] == '_') {
        Token token = make_token(Token::TK_UNDERSCORE);
        token.literal = String("_");
        last_token.literal = token.literal;
        return token;
    }
    // Keywords and the words true, false and null are all ASCII and between 2 and 10 characters
    // long, so other names skip every check below.
    if (ascii && name_length >= ZYSCRIPT_KEYWORD_MIN_LENGTH && name_length <= ZYSCRIPT_KEYWORD_MAX_LENGTH) {
        const Token::Type keyword = zyscript_find_keyword(token_start, name_length);
        if (keyword != Token::TK_EMPTY) {
            Token token = make_token(keyword);
            token.literal = token.source;
            last_token.literal = token.literal;
            return token;
        }
        // These three words become literal tokens with a bool or null value, not keyword tokens.
        if (name_length == 4 && token_start[0] == 't' && token_start[1] == 'r' && token_start[2] == 'u' &&
            token_start[3] == 'e') {
            return make_literal(true);
        }
        if (name_length == 5 && token_start[0] == 'f' && token_start[1] == 'a' && token_start[2] == 'l' &&
            token_start[3] == 's' && token_start[4] == 'e') {
            return make_literal(false);
        }
        if (name_length == 4 && token_start[0] == 'n' && token_start[1] == 'u' && token_start[2] == 'l' &&
            token_start[3] == 'l') {
            return make_literal(Variant());
        }
    }
    // Identifiers carry their text as a StringName literal.
    Token token = make_token(Token::TK_IDENTIFIER);
    token.literal = StringName(token.source);
    last_token.literal = token.literal;
    return token;
}

Token ZYScriptTokenizerText::annotation() {
    // A missing name after '@' queues an error, but an annotation token is still returned first.
    // The error comes out on the next scan call.
    if (char_is_identifier_start(_peek())) {
        _advance();
    } else {
        push_error("Expected annotation identifier after \"@\".");
    }
    while (char_is_identifier_continue(_peek())) {
        _advance();
    }
    // The literal includes the leading '@', because the token's source starts at it.
    Token token = make_token(Token::TK_ANNOTATION);
    token.literal = StringName(token.source);
    last_token.literal = token.literal;
    return token;
}

// --- Numbers --------------------------------------------------------------------------------------------

void ZYScriptTokenizerText::_queue_error_at_cursor(const String &p_message) {
    // The error marks only the single column where scanning currently stands, not the whole token.
    Token error = make_error(p_message);
    error.start_column = column;
    error.end_column = column + 1;
    push_error(error);
}

// Consumes digits accepted by p_is_digit and any '_' separators. Every accepted digit clears
// r_need_digits, and r_previous_underscore carries across calls, so "1__0" is reported even when
// the pair falls between parts of the number.
void ZYScriptTokenizerText::_consume_digits(bool (*p_is_digit)(char32_t), bool &r_previous_underscore,
                                            bool &r_need_digits) {
    // A digit of the wrong base ends the run here and is left for the notation check in number().
    while (p_is_digit(_peek()) || _peek() == '_') {
        if (_peek() == '_') {
            if (r_previous_underscore) {
                _queue_error_at_cursor("Multiple underscores cannot be adjacent in a numeric literal.");
            }
            r_previous_underscore = true;
        } else {
            r_previous_underscore = false;
            r_need_digits = false;
        }
        _advance();
    }
}

namespace {
bool zyscript_is_decimal_digit(char32_t p_char) {
    return char_is_digit(p_char);
}
bool zyscript_is_hex_digit(char32_t p_char) {
    return char_is_hex_digit(p_char);
}
bool zyscript_is_binary_digit(char32_t p_char) {
    return char_is_binary_digit(p_char);
}
} // namespace

// Entered with the first character already consumed: a digit, a sign that _scan_symbol found
// before a digit, or a '.' before a digit. The reads below use the current base, and problems are
// queued so that a literal token is still returned.
Token ZYScriptTokenizerText::number() {
    int base = 10;
    bool (*is_base_digit)(char32_t) = zyscript_is_decimal_digit;
    bool has_decimal = false;
    bool has_exponent = false;
    bool has_error = false;
    bool need_digits = false;
    bool previous_underscore = false;

    // Consumes the '0' after a sign, so the prefix test below sees it as the previous character.
    // For "-0x1F" this leads to base 16.
    if ((_peek(-1) == '+' || _peek(-1) == '-') && _peek() == '0') {
        _advance();
    }
    // A number that starts with '.', such as ".5", already has its decimal point.
    if (_peek(-1) == '.') {
        has_decimal = true;
    } else if (_peek(-1) == '0') {
        if (_peek() == 'x' || _peek() == 'X') {
            base = 16;
            is_base_digit = zyscript_is_hex_digit;
        } else if (_peek() == 'b' || _peek() == 'B') {
            base = 2;
            is_base_digit = zyscript_is_binary_digit;
        }
        if (base != 10) {
            _advance();
            need_digits = true;
        }
    }
    // An underscore right after "0x" or "0b" is reported, because a separator must come after at
    // least one digit.
    if (base != 10 && _peek() == '_') {
        _queue_error_at_cursor(vformat("Unexpected underscore after \"0%c\".", int64_t(_peek(-1))));
        has_error = true;
    }
    _consume_digits(is_base_digit, previous_underscore, need_digits);

    // A '.' followed by a second '.' is left alone, so "1..2" scans as 1 followed by the ".."
    // operator.
    if (_peek() == '.' && _peek(1) != '.') {
        if (base == 10 && !has_decimal) {
            _advance();
            has_decimal = true;
            if (_peek() == '_') {
                _queue_error_at_cursor("Unexpected underscore after decimal point.");
                has_error = true;
            }
            _consume_digits(zyscript_is_decimal_digit, previous_underscore, need_digits);
        } else {
            // The '.' is not consumed in these cases, so it is scanned afterwards as a period
            // token.
            const char *message = base == 10   ? "Cannot use a decimal point twice in a number."
                                  : base == 16 ? "Cannot use a decimal point in a hexadecimal number."
                                               : "Cannot use a decimal point in a binary number.";
            _queue_error_at_cursor(message);
            has_error = true;
        }
    }

    // Exponents exist only in base 10, because 'e' is a hex digit and is already consumed by the
    // hex digit run.
    if (base == 10 && (_peek() == 'e' || _peek() == 'E')) {
        _advance();
        has_exponent = true;
        if (_peek() == '+' || _peek() == '-') {
            _advance();
        }
        // A missing exponent value is reported, but the literal is still returned.
        if (!char_is_digit(_peek())) {
            _queue_error_at_cursor("Expected exponent value after \"e\".");
        }
        _consume_digits(zyscript_is_decimal_digit, previous_underscore, need_digits);
    }

    // "0x" or "0b" with no digit returns an error token at once, in place of a literal.
    if (need_digits) {
        Token error = make_error(vformat("Expected %s digit after \"0%c\".", base == 16 ? "hexadecimal" : "binary",
                                         int64_t(base == 16 ? 'x' : 'b')));
        error.start_column = column;
        error.end_column = column + 1;
        return error;
    }

    // A second decimal point after the digits, as in "1.2.3", is reported here unless an earlier
    // problem was already found.
    if (!has_error && has_decimal && _peek() == '.' && _peek(1) != '.') {
        _queue_error_at_cursor("Cannot use a decimal point twice in a number.");
    } else if (char_is_identifier_start(_peek()) || char_is_identifier_continue(_peek())) {
        push_error("Invalid numeric notation.");
    }

    // The literal's characters without the digit separators.
    LocalVector<char32_t> digits;
    for (const char32_t *c = token_start; c < current; c++) {
        // Underscores are removed. A leading '+' is also removed for hex and binary text, while
        // base 10 keeps any sign in the text it converts.
        if (*c != '_' && !(base != 10 && c == token_start && *c == '+')) {
            digits.push_back(*c);
        }
    }
    const String text = String::utf32(Span<char32_t>(digits.ptr(), digits.size()));
    if (base == 16) {
        return make_literal(text.hex_to_int());
    }
    if (base == 2) {
        return make_literal(text.bin_to_int());
    }
    // A decimal point or an exponent makes the value a float. Otherwise the value is an integer.
    if (has_decimal || has_exponent) {
        return make_literal(text.to_float());
    }
    return make_literal(text.to_int());
}

// --- Strings --------------------------------------------------------------------------------------------

void ZYScriptTokenizerText::_flush_lead_surrogate(PendingSurrogate &r_pending, const char *p_message) {
    // Reports a lead surrogate that was never followed by a trail surrogate, at the column
    // recorded for it, and then clears it.
    if (r_pending.lead == 0) {
        return;
    }
    Token error = make_error(p_message);
    error.start_column = r_pending.column;
    push_error(error);
    r_pending.lead = 0;
}

void ZYScriptTokenizerText::_append_escape_value(char32_t p_value, PendingSurrogate &r_pending,
                                                 LocalVector<char32_t> &r_out) {
    // A lead surrogate is held until the next value arrives. A second lead while one is held is
    // reported, and neither of the two is kept.
    if (p_value >= 0xd800 && p_value <= 0xdbff) {
        if (r_pending.lead == 0) {
            r_pending.lead = p_value;
            r_pending.column = column - 2;
        } else {
            Token error = make_error("Invalid UTF-16 sequence in string, unpaired lead surrogate.");
            error.start_column = column - 2;
            push_error(error);
            r_pending.lead = 0;
        }
        return;
    }
    if (p_value >= 0xdc00 && p_value <= 0xdfff) {
        if (r_pending.lead != 0) {
            r_out.push_back((r_pending.lead << 10UL) + p_value - ((0xd800 << 10UL) + 0xdc00 - 0x10000));
            r_pending.lead = 0;
        } else {
            Token error = make_error("Invalid UTF-16 sequence in string, unpaired trail surrogate.");
            error.start_column = column - 2;
            push_error(error);
        }
        return;
    }
    // Any other value first reports a held lead surrogate, then is added as it is.
    _flush_lead_surrogate(r_pending, "Invalid UTF-16 sequence in string, unpaired lead surrogate.");
    r_out.push_back(p_value);
}

// Reads the digits of a \u or \U escape. False when the text ends (r_error set) or a digit is missing
// (queued; the escape is dropped and the character left for the string loop).
bool ZYScriptTokenizerText::_read_unicode_escape(int p_digits, char32_t &r_value, Token *r_error) {
    r_value = 0;
    for (int i = 0; i < p_digits; i++) {
        if (_is_at_end()) {
            *r_error = make_error("Unterminated string.");
            return false;
        }
        const char32_t digit = _peek();
        if (!char_is_hex_digit(digit)) {
            _queue_error_at_cursor("Invalid hexadecimal digit in unicode escape sequence.");
            return false;
        }
        // OR-ing with 0x20 lowercases a hex letter, so 'A' and 'a' both give 10. The digits "00e9"
        // give 0xE9.
        const char32_t value = char_is_digit(digit) ? digit - '0' : (digit | 0x20) - 'a' + 10;
        r_value = (r_value << 4) | value;
        _advance();
    }
    return true;
}

Token ZYScriptTokenizerText::string() {
    enum StringKind { STRING_REGULAR, STRING_RAW, STRING_NAME, STRING_NODEPATH };
    StringKind kind = STRING_REGULAR;
    // The character before the quote selects the kind: r for raw, & for a StringName, ^ for a
    // NodePath, or the quote itself for a plain string.
    switch (_peek(-1)) {
        case 'r':
            kind = STRING_RAW;
            break;
        case '&':
            kind = STRING_NAME;
            break;
        case '^':
            kind = STRING_NODEPATH;
            break;
        default:
            break;
    }
    if (kind != STRING_REGULAR) {
        _advance();
    }
    // For a prefixed string the opening quote was consumed just above. Otherwise it is the
    // character scan() consumed.
    const char32_t quote = _peek(-1);
    bool triple = false;
    // Two more copies of the quote right after it open a triple-quoted string, which only the same
    // three quotes close.
    if (_peek() == quote && _peek(1) == quote) {
        _advance();
        _advance();
        triple = true;
    }

    LocalVector<char32_t> value;
    PendingSurrogate pending;
    for (;;) {
        if (_is_at_end()) {
            return make_error("Unterminated string.");
        }
        const char32_t ch = _peek();
        // The direction control is reported but still kept in the value, since scanning falls
        // through to the normal character handling.
        if (zyscript_is_direction_control(ch)) {
            if (kind == STRING_RAW) {
                _queue_error_at_cursor("Invisible text direction control character present in the string, use regular "
                                       "string literal instead of r-string.");
            } else {
                _queue_error_at_cursor(String("Invisible text direction control character present in the string, "
                                              "escape it (\"\\u") +
                                       String::num_int64(ch, 16) + "\") to avoid confusion.");
            }
        }

        if (ch == '\\') {
            _advance();
            if (_is_at_end()) {
                return make_error("Unterminated string.");
            }
            // Raw strings keep every backslash.
            if (kind == STRING_RAW) {
                const char32_t next = _peek();
                // A backslash before the quote or before another backslash keeps both characters,
                // and that quote does not end the string. So r"a\"b" holds a, backslash, quote, b.
                if (next == quote || next == '\\') {
                    _advance();
                    if (_is_at_end()) {
                        return make_error("Unterminated string.");
                    }
                    value.push_back('\\');
                    value.push_back(next);
                } else {
                    value.push_back('\\');
                }
                continue;
            }

            const char32_t code = _peek();
            _advance();
            // A string whose text ends right after an escape character is unterminated, even if
            // that character completed a valid escape.
            if (_is_at_end()) {
                return make_error("Unterminated string.");
            }
            char32_t escaped = 0;
            bool has_value = true;
            switch (code) {
                case 'a':
                    escaped = 0x07;
                    break;
                case 'b':
                    escaped = 0x08;
                    break;
                case 'f':
                    escaped = 0x0c;
                    break;
                case 'n':
                    escaped = 0x0a;
                    break;
                case 'r':
                    escaped = 0x0d;
                    break;
                case 't':
                    escaped = 0x09;
                    break;
                case 'v':
                    escaped = 0x0b;
                    break;
                case '\'':
                case '"':
                case '\\':
                    escaped = code;
                    break;
                case 'u':
                case 'U': {
                    Token error;
                    // A failure at the end of the text returns the stored error. A bad digit drops
                    // the whole escape, since only the end-of-text case sets error to an error
                    // token.
                    if (!_read_unicode_escape(code == 'u' ? 4 : 6, escaped, &error)) {
                        if (error.type == Token::TK_ERROR) {
                            return error;
                        }
                        has_value = false;
                    }
                } break;
                case '\r':
                    // A carriage return and line feed is an escaped line break like a lone line feed.
                    if (_peek() != '\n') {
                        Token error = make_error("Invalid escape in string.");
                        error.start_column = column - 2;
                        push_error(error);
                        has_value = false;
                        break;
                    }
                    // An escaped line break joins lines inside the string: the break is consumed,
                    // the line count moves on, and nothing is added to the value.
                    _advance();
                    newline(false);
                    has_value = false;
                    break;
                // The line feed was already consumed when the escape code was read, so only the
                // line bookkeeping remains.
                case '\n':
                    newline(false);
                    has_value = false;
                    break;
                // An unknown escape is reported and dropped, and the string goes on with the next
                // character.
                default: {
                    Token error = make_error("Invalid escape in string.");
                    error.start_column = column - 2;
                    push_error(error);
                    has_value = false;
                } break;
            }
            if (has_value) {
                _append_escape_value(escaped, pending, value);
            }
            continue;
        }

        // A lead surrogate held at the closing quote is reported before the string ends.
        if (ch == quote) {
            _flush_lead_surrogate(pending, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
            _advance();
            if (!triple) {
                break;
            }
            // Inside a triple-quoted string, a quote closes the string only when two more copies
            // follow it.
            if (_peek() == quote && _peek(1) == quote) {
                _advance();
                _advance();
                break;
            }
            // A single quote inside a triple-quoted string is content. """a"b""" holds a, quote,
            // b.
            value.push_back(quote);
            continue;
        }

        // A plain character after a held lead surrogate means the pair was broken, so the lead is
        // reported before the character is added.
        _flush_lead_surrogate(pending, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
        value.push_back(ch);
        _advance();
        // Raw line breaks are allowed in every kind of string. They are kept in the value and
        // advance the line count without a NEWLINE token.
        if (ch == '\n') {
            newline(false);
        }
    }

    String text;
    // An empty string skips the conversion and leaves text as a default-constructed String.
    if (value.size() > 0) {
        text = String::utf32(Span<char32_t>(value.ptr(), value.size()));
    }
    // The literal's type follows the prefix: a StringName for &, a NodePath for ^, and a String
    // for plain and raw strings.
    switch (kind) {
        case STRING_NAME:
            return make_literal(StringName(text));
        case STRING_NODEPATH:
            return make_literal(NodePath(text));
        default:
            return make_literal(text);
    }
}
