/*
 * Defines the language's token vocabulary once, as an X-macro table of name, number and display
 * text. It expands that table into the Token::Type enum and into a compile-time array whose
 * static_asserts pin the numbering. ZYScriptTokenizer is the abstract stream a caller drives: each
 * scan() returns a Token holding its type, an optional Variant, its line and column span and where
 * the editing cursor falls in it. ZYScriptTokenizerText implements that stream over a String given
 * to set_source_code. Between scan() calls it keeps its read position, indentation stacks, bracket
 * stack and queued errors as private state, and set_multiline_mode writes its flag into that same
 * state.
 */
#pragma once

#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

// Every token type with its number and display name. The numbers are stored in pre-tokenised
// scripts, so a row never moves: new types go before TK_MAX only with a new file version.
#define ZYSCRIPT_TOKEN_TYPES(X)                                                                                        \
    X(TK_EMPTY, 0, "Empty")                                                                                            \
    X(TK_ANNOTATION, 1, "Annotation")                                                                                  \
    X(TK_IDENTIFIER, 2, "Identifier")                                                                                  \
    X(TK_LITERAL, 3, "Literal")                                                                                        \
    X(TK_LESS, 4, "<")                                                                                                 \
    X(TK_LESS_EQUAL, 5, "<=")                                                                                          \
    X(TK_GREATER, 6, ">")                                                                                              \
    X(TK_GREATER_EQUAL, 7, ">=")                                                                                       \
    X(TK_EQUAL_EQUAL, 8, "==")                                                                                         \
    X(TK_BANG_EQUAL, 9, "!=")                                                                                          \
    X(TK_AND, 10, "and")                                                                                               \
    X(TK_OR, 11, "or")                                                                                                 \
    X(TK_NOT, 12, "not")                                                                                               \
    X(TK_AMPERSAND_AMPERSAND, 13, "&&")                                                                                \
    X(TK_PIPE_PIPE, 14, "||")                                                                                          \
    X(TK_BANG, 15, "!")                                                                                                \
    X(TK_AMPERSAND, 16, "&")                                                                                           \
    X(TK_PIPE, 17, "|")                                                                                                \
    X(TK_TILDE, 18, "~")                                                                                               \
    X(TK_CARET, 19, "^")                                                                                               \
    X(TK_LESS_LESS, 20, "<<")                                                                                          \
    X(TK_GREATER_GREATER, 21, ">>")                                                                                    \
    X(TK_PLUS, 22, "+")                                                                                                \
    X(TK_MINUS, 23, "-")                                                                                               \
    X(TK_STAR, 24, "*")                                                                                                \
    X(TK_STAR_STAR, 25, "**")                                                                                          \
    X(TK_SLASH, 26, "/")                                                                                               \
    X(TK_PERCENT, 27, "%")                                                                                             \
    X(TK_EQUAL, 28, "=")                                                                                               \
    X(TK_PLUS_EQUAL, 29, "+=")                                                                                         \
    X(TK_MINUS_EQUAL, 30, "-=")                                                                                        \
    X(TK_STAR_EQUAL, 31, "*=")                                                                                         \
    X(TK_STAR_STAR_EQUAL, 32, "**=")                                                                                   \
    X(TK_SLASH_EQUAL, 33, "/=")                                                                                        \
    X(TK_PERCENT_EQUAL, 34, "%=")                                                                                      \
    X(TK_LESS_LESS_EQUAL, 35, "<<=")                                                                                   \
    X(TK_GREATER_GREATER_EQUAL, 36, ">>=")                                                                             \
    X(TK_AMPERSAND_EQUAL, 37, "&=")                                                                                    \
    X(TK_PIPE_EQUAL, 38, "|=")                                                                                         \
    X(TK_CARET_EQUAL, 39, "^=")                                                                                        \
    X(TK_IF, 40, "if")                                                                                                 \
    X(TK_ELIF, 41, "elif")                                                                                             \
    X(TK_ELSE, 42, "else")                                                                                             \
    X(TK_FOR, 43, "for")                                                                                               \
    X(TK_WHILE, 44, "while")                                                                                           \
    X(TK_BREAK, 45, "break")                                                                                           \
    X(TK_CONTINUE, 46, "continue")                                                                                     \
    X(TK_PASS, 47, "pass")                                                                                             \
    X(TK_RETURN, 48, "return")                                                                                         \
    X(TK_MATCH, 49, "match")                                                                                           \
    X(TK_WHEN, 50, "when")                                                                                             \
    X(TK_AS, 51, "as")                                                                                                 \
    X(TK_ASSERT, 52, "assert")                                                                                         \
    X(TK_AWAIT, 53, "await")                                                                                           \
    X(TK_BREAKPOINT, 54, "breakpoint")                                                                                 \
    X(TK_CLASS, 55, "class")                                                                                           \
    X(TK_CLASS_NAME, 56, "class_name")                                                                                 \
    X(TK_CONST, 57, "const")                                                                                           \
    X(TK_ENUM, 58, "enum")                                                                                             \
    X(TK_EXTENDS, 59, "extends")                                                                                       \
    X(TK_FUNC, 60, "func")                                                                                             \
    X(TK_IN, 61, "in")                                                                                                 \
    X(TK_IS, 62, "is")                                                                                                 \
    X(TK_NAMESPACE, 63, "namespace")                                                                                   \
    X(TK_PRELOAD, 64, "preload")                                                                                       \
    X(TK_SELF, 65, "self")                                                                                             \
    X(TK_SIGNAL, 66, "signal")                                                                                         \
    X(TK_STATIC, 67, "static")                                                                                         \
    X(TK_SUPER, 68, "super")                                                                                           \
    X(TK_TRAIT, 69, "trait")                                                                                           \
    X(TK_VAR, 70, "var")                                                                                               \
    X(TK_VOID, 71, "void")                                                                                             \
    X(TK_YIELD, 72, "yield")                                                                                           \
    X(TK_BRACKET_OPEN, 73, "[")                                                                                        \
    X(TK_BRACKET_CLOSE, 74, "]")                                                                                       \
    X(TK_BRACE_OPEN, 75, "{")                                                                                          \
    X(TK_BRACE_CLOSE, 76, "}")                                                                                         \
    X(TK_PARENTHESIS_OPEN, 77, "(")                                                                                    \
    X(TK_PARENTHESIS_CLOSE, 78, ")")                                                                                   \
    X(TK_COMMA, 79, ",")                                                                                               \
    X(TK_SEMICOLON, 80, ";")                                                                                           \
    X(TK_PERIOD, 81, ".")                                                                                              \
    X(TK_PERIOD_PERIOD, 82, "..")                                                                                      \
    X(TK_PERIOD_PERIOD_PERIOD, 83, "...")                                                                              \
    X(TK_COLON, 84, ":")                                                                                               \
    X(TK_DOLLAR, 85, "$")                                                                                              \
    X(TK_FORWARD_ARROW, 86, "->")                                                                                      \
    X(TK_UNDERSCORE, 87, "_")                                                                                          \
    X(TK_NEWLINE, 88, "Newline")                                                                                       \
    X(TK_INDENT, 89, "Indent")                                                                                         \
    X(TK_DEDENT, 90, "Dedent")                                                                                         \
    X(TK_CONST_PI, 91, "PI")                                                                                           \
    X(TK_CONST_TAU, 92, "TAU")                                                                                         \
    X(TK_CONST_INF, 93, "INF")                                                                                         \
    X(TK_CONST_NAN, 94, "NaN")                                                                                         \
    X(TK_VCS_CONFLICT_MARKER, 95, "VCS conflict marker")                                                               \
    X(TK_BACKTICK, 96, "`")                                                                                            \
    X(TK_QUESTION_MARK, 97, "?")                                                                                       \
    X(TK_ERROR, 98, "Error")                                                                                           \
    X(TK_EOF, 99, "End of file")

// The token stream interface shared by the text tokenizer and the pre-tokenised reader. The parser owns
// one and deletes it through this base.
class ZYScriptTokenizer {
public:
    // Places the editing cursor can take relative to a token, numbered 0 to 3; CURSOR_NONE is also
    // the value every Token starts with.
    enum CursorPlace {
        CURSOR_NONE = 0,
        CURSOR_BEGINNING = 1,
        CURSOR_MIDDLE = 2,
        CURSOR_END = 3,
    };

    struct Token {
        // The int32_t base fixes the enum at four bytes on every platform, so a token type number
        // always has the same width.
        enum Type : int32_t {
// Each table row expands to "name = value,", so every enumerator equals the number written in its
// row; TK_MAX, added after the expansion, takes the next value, 100, one past TK_EOF.
#define ZYSCRIPT_TOKEN_ENUMERATOR(m_name, m_value, m_display) m_name = m_value,
            ZYSCRIPT_TOKEN_TYPES(ZYSCRIPT_TOKEN_ENUMERATOR)
#undef ZYSCRIPT_TOKEN_ENUMERATOR
                TK_MAX,
        };

        // A default-built Token is TK_EMPTY, number 0.
        Type type = TK_EMPTY;
        // Can hold a value of any Variant type; make_literal takes its value as the same type.
        Variant literal;
        // Start and end are kept apart for both line and column, so a token's span can cover more
        // than one line; all four are 0 by default.
        int start_line = 0;
        int end_line = 0;
        int start_column = 0;
        int end_column = 0;
        // -1 lies outside any index, so together with CURSOR_NONE it marks a token the cursor has
        // not been placed in.
        int cursor_position = -1;
        CursorPlace cursor_place = CURSOR_NONE;
        String source;

        const char *get_name() const;
        String get_debug_name() const;
        bool can_precede_bin_op() const;
        bool is_identifier() const;
        bool is_node_name() const;

        // Leaves every member at the defaults above.
        Token() {}
        // Explicit, so a bare Type never converts silently into a Token: Token t = Token::TK_EOF
        // fails to compile, while Token(Token::TK_EOF) builds one with only its type set.
        explicit Token(Type p_type) : type(p_type) {}
    };

    // All nine members from here on are pure virtual, so a concrete tokenizer must override each
    // one.
    virtual int get_cursor_line() const = 0;
    virtual int get_cursor_column() const = 0;
    virtual void set_cursor_position(int p_line, int p_column) = 0;
    virtual void set_multiline_mode(bool p_state) = 0;
    virtual bool is_past_cursor() const = 0;
    virtual void push_expression_indented_block() = 0;
    virtual void pop_expression_indented_block() = 0;
    // Lets a caller ask which kind of tokenizer it holds without a cast.
    virtual bool is_text() const = 0;
    // Returns each token by value, so the caller owns its copy, including the Variant and String
    // inside it.
    virtual Token scan() = 0;

    // Virtual because the parser deletes through this base: without it, deleting a
    // ZYScriptTokenizerText that way would be undefined behaviour and would skip the destructors
    // of its String, List and Token members.
    virtual ~ZYScriptTokenizer() {}
};

// The numbers are part of the pre-tokenised format: each row must keep its place and the rows must stay dense.
namespace zyscript_token_check {
// Same expansion as the enum but emitting only the number column, so entry i is the number written
// on row i: {0, 1, 2, ..., 99}.
constexpr int token_type_values[] = {
#define ZYSCRIPT_TOKEN_VALUE(m_name, m_value, m_display) m_value,
    ZYSCRIPT_TOKEN_TYPES(ZYSCRIPT_TOKEN_VALUE)
#undef ZYSCRIPT_TOKEN_VALUE
};
// Compares every entry with its index and stops at the first mismatch; if the TK_ELIF row were
// moved above TK_IF, entry 40 would read 41, this returns false and the static_assert below stops
// the build. A gap or a duplicate number fails the same way.
constexpr bool token_type_values_dense() {
    for (int i = 0; i < int(sizeof(token_type_values) / sizeof(token_type_values[0])); i++) {
        if (token_type_values[i] != i) {
            return false;
        }
    }
    return true;
}
} // namespace zyscript_token_check

// Together with the density check, a count of 100 means the rows run exactly 0 to 99; adding a row
// without raising this count breaks the build.
static_assert(sizeof(zyscript_token_check::token_type_values) / sizeof(int) == 100, "100 token types");
static_assert(zyscript_token_check::token_type_values_dense(), "token type numbers follow their rows");
// Ties the enum to the table: TK_MAX follows the last row, so it is 100 only while TK_EOF stays
// last at 99.
static_assert(ZYScriptTokenizer::Token::TK_MAX == 100);
// Spot checks on fixed numbers: reordering rows and renumbering them to stay dense still fails
// here whenever one of these tokens moves.
static_assert(ZYScriptTokenizer::Token::TK_IDENTIFIER == 2 && ZYScriptTokenizer::Token::TK_LITERAL == 3);
static_assert(ZYScriptTokenizer::Token::TK_IF == 40 && ZYScriptTokenizer::Token::TK_YIELD == 72);
static_assert(ZYScriptTokenizer::Token::TK_NEWLINE == 88 && ZYScriptTokenizer::Token::TK_CONST_NAN == 94);
static_assert(ZYScriptTokenizer::Token::TK_ERROR == 98 && ZYScriptTokenizer::Token::TK_EOF == 99);

// Scans the text of a script, one token per scan(), turning indentation into indent and dedent tokens.
class ZYScriptTokenizerText : public ZYScriptTokenizer {
    String source;
    const char32_t *current = nullptr;
    int line = -1;
    int column = -1;
    // These back get_cursor_line and get_cursor_column directly, so both getters return -1 until
    // something sets them.
    int cursor_line = -1;
    int cursor_column = -1;
    int tab_size = 4;

    const char32_t *token_start = nullptr;
    int start_line = 0;
    int start_column = 0;

    bool line_continuation = false;
    // set_multiline_mode stores its flag here and does nothing else.
    bool multiline_mode = false;
    // Keeps errors as whole Tokens, matching the push_error overload that takes a ready Token.
    List<Token> error_stack;
    bool pending_newline = false;
    Token last_token;
    Token last_newline;
    int pending_indents = 0;
    // indent_stack is a list of ints and indent_stack_stack a list of such lists, so a whole
    // indent stack can be kept per level.
    List<int> indent_stack;
    List<List<int>> indent_stack_stack;
    // Holds single characters, the same char32_t that push_paren and pop_paren take.
    List<char32_t> paren_stack;
    // '\0' is the value before any indentation character is stored; _get_indent_char_name turns
    // such a char32_t into a String.
    char32_t indent_char = '\0';
    // Both start at 0, so _is_at_end, which tests position >= length, is already true before any
    // source is set, and stays true if position ever passes length.
    int position = 0;
    int length = 0;

    // A lead surrogate escape waiting for its trail, and the column of its escape.
    struct PendingSurrogate {
        // 0 is outside the lead surrogate range D800 to DBFF, so the default holds no lead.
        char32_t lead = 0;
        int column = 0;
    };

    bool _is_at_end() const { return position >= length; }
    char32_t _peek(int p_offset = 0) const;
    char32_t _advance();
    String _get_indent_char_name(char32_t p_ch) const;
    void _skip_whitespace();
    void _close_all_indents();
    void _skip_to_line_end();
    void _queue_stray_carriage_return();
    void _queue_error_at_cursor(const String &p_message);
    // Takes the digit test as a function pointer, so one loop can serve any digit class; both
    // flags are references, so what the loop learns lands in the caller's variables.
    void _consume_digits(bool (*p_is_digit)(char32_t), bool &r_previous_underscore, bool &r_need_digits);
    void _apply_cursor(Token &r_token) const;
    // Takes the PendingSurrogate by reference, so a lead kept from one escape is still there when
    // the next escape's value arrives; decoded characters go into the caller's LocalVector.
    void _append_escape_value(char32_t p_value, PendingSurrogate &r_pending, LocalVector<char32_t> &r_out);
    void _flush_lead_surrogate(PendingSurrogate &r_pending, const char *p_message);
    bool _read_unicode_escape(int p_digits, char32_t &r_value, Token *r_error);
    bool _line_continuation(Token &r_error);
    Token _scan_symbol(char32_t p_char);
    Token _closing_bracket(char32_t p_char);

    // Each builder returns a Token by value; push_error comes in two overloads, one taking a
    // message and one taking a finished Token.
    Token make_token(Token::Type p_type);
    Token make_literal(const Variant &p_literal);
    Token make_error(const String &p_message);
    void push_error(const String &p_message);
    void push_error(const Token &p_error);
    // pop_paren returns a Token and make_paren_error builds one from a bracket character, both
    // working on the char32_t type stored in paren_stack.
    Token make_paren_error(char32_t p_paren);
    void push_paren(char32_t p_char);
    Token pop_paren(char32_t p_char);
    void newline(bool p_make_token);
    void check_indent();
    Token potential_identifier();
    Token number();
    Token string();
    Token annotation();
    Token check_vcs_marker(char32_t p_test, Token::Type p_double_type);

public:
    // Loads the text that later scan() calls read.
    void set_source_code(const String &p_source_code);

    // Marked override, like every implementation in this class, so any change to the base
    // signature fails to compile here instead of silently adding a new function.
    int get_cursor_line() const override { return cursor_line; }
    int get_cursor_column() const override { return cursor_column; }
    void set_cursor_position(int p_line, int p_column) override;
    void set_multiline_mode(bool p_state) override { multiline_mode = p_state; }
    bool is_past_cursor() const override;
    void push_expression_indented_block() override;
    void pop_expression_indented_block() override;
    // Returns true, telling callers of is_text that tokens come from script text.
    bool is_text() const override { return true; }
    Token scan() override;
};
