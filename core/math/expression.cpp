/*
 * Parses a text expression into a tree of ENode objects and evaluates that tree against inputs and
 * an optional base object. parse drives a recursive descent that pulls tokens one at a time from
 * _get_token, with str_ofs as the shared cursor; parsers look ahead by saving str_ofs and
 * restoring it. Each operand level gathers a flat list of operands and operators that _reduce
 * folds by priority, and _adopt tracks each node's depth against MAX_DEPTH. Errors are recorded by
 * _set_error, and a recorded error makes parse discard the whole tree through _free_nodes. execute
 * walks the tree recursively and rejects a call while another is running.
 */
#include "core/math/expression.h"

#include "core/object/class_db.h"
#include "core/string/char_utils.h"
#include "core/variant/vformat.h"

#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------
// Reading characters.

char32_t Expression::_read_char() {
    // A zero return marks the end of the text for every caller, so a NUL character inside the text
    // also ends it.
    if (str_ofs >= expression.length()) {
        return 0;
    }
    return expression[str_ofs++];
}

// Same end rule as _read_char, but the cursor stays put.
char32_t Expression::_peek_char() const {
    if (str_ofs >= expression.length()) {
        return 0;
    }
    return expression[str_ofs];
}

void Expression::_set_error(const String &p_error) {
    // The first error explains the failure; later ones are its echoes.
    if (error_set) {
        return;
    }
    error_str = p_error;
    error_set = true;
}

// The message is kept only if it is the first error; the token becomes TK_ERROR with an empty
// value either way.
Error Expression::_token_error(Token &r_token, const String &p_error) {
    _set_error(p_error);
    r_token.type = TK_ERROR;
    r_token.value = Variant();
    return ERR_PARSE_ERROR;
}

// ---------------------------------------------------------------------------
// Tokenizer.

namespace {

struct ExpressionCharToken {
    char32_t character;
    Expression::TokenType type;
};

// Characters that always make a token on their own.
constexpr ExpressionCharToken expression_single_char_tokens[] = {
    {'{', Expression::TK_CURLY_BRACKET_OPEN},
    {'}', Expression::TK_CURLY_BRACKET_CLOSE},
    {'[', Expression::TK_BRACKET_OPEN},
    {']', Expression::TK_BRACKET_CLOSE},
    {'(', Expression::TK_PARENTHESIS_OPEN},
    {')', Expression::TK_PARENTHESIS_CLOSE},
    {',', Expression::TK_COMMA},
    {':', Expression::TK_COLON},
    {'+', Expression::TK_OP_ADD},
    {'-', Expression::TK_OP_SUB},
    {'/', Expression::TK_OP_DIV},
    {'%', Expression::TK_OP_MOD},
    {'^', Expression::TK_OP_BIT_XOR},
    {'~', Expression::TK_OP_BIT_INVERT},
};

// Characters whose token depends on the one after them: the pair is taken
// when the next character matches, the single character otherwise.
struct ExpressionPairToken {
    char32_t first;
    char32_t second;
    Expression::TokenType pair;
    Expression::TokenType single;
};

// Rows sharing a first character are all visited, and the last one sets the single token, so order
// only decides among pairs. For "<=", the "<<" row fails and sets TK_OP_LESS, then the "<=" row
// matches and consumes the '='.
constexpr ExpressionPairToken expression_pair_tokens[] = {
    {'!', '=', Expression::TK_OP_NOT_EQUAL, Expression::TK_OP_NOT},
    {'&', '&', Expression::TK_OP_AND, Expression::TK_OP_BIT_AND},
    {'|', '|', Expression::TK_OP_OR, Expression::TK_OP_BIT_OR},
    {'*', '*', Expression::TK_OP_POW, Expression::TK_OP_MUL},
    {'<', '<', Expression::TK_OP_SHIFT_LEFT, Expression::TK_OP_LESS},
    {'<', '=', Expression::TK_OP_LESS_EQUAL, Expression::TK_OP_LESS},
    {'>', '>', Expression::TK_OP_SHIFT_RIGHT, Expression::TK_OP_GREATER},
    {'>', '=', Expression::TK_OP_GREATER_EQUAL, Expression::TK_OP_GREATER},
};

struct ExpressionWordToken {
    const char *word;
    Expression::TokenType type;
};

// "not", "or" and "and" give the same tokens as "!", "||" and "&&", so the parser treats both
// spellings alike.
constexpr ExpressionWordToken expression_word_tokens[] = {
    {"in", Expression::TK_OP_IN},   {"not", Expression::TK_OP_NOT}, {"or", Expression::TK_OP_OR},
    {"and", Expression::TK_OP_AND}, {"self", Expression::TK_SELF},
};

// The UTF-16 lead surrogate range; a string token pairs such a code with the trail surrogate that
// follows it.
bool expression_is_lead_surrogate(char32_t p_char) {
    return p_char >= 0xd800 && p_char <= 0xdbff;
}

bool expression_is_trail_surrogate(char32_t p_char) {
    return p_char >= 0xdc00 && p_char <= 0xdfff;
}

// Callers check char_is_hex_digit first; anything that is neither a digit nor a lowercase letter
// falls through to the uppercase formula.
int expression_hex_value(char32_t p_char) {
    if (p_char >= '0' && p_char <= '9') {
        return int(p_char - '0');
    }
    if (p_char >= 'a' && p_char <= 'f') {
        return int(p_char - 'a') + 10;
    }
    return int(p_char - 'A') + 10;
}

// Named constants of the language; "in", "not"... are operators, not values.
bool expression_word_constant(const String &p_word, Variant &r_value) {
    if (p_word == "null") {
        r_value = Variant();
    } else if (p_word == "true") {
        r_value = true;
    } else if (p_word == "false") {
        r_value = false;
    } else if (p_word == "PI") {
        r_value = 3.141592653589793;
    } else if (p_word == "TAU") {
        r_value = 6.283185307179586;
    } else if (p_word == "INF") {
        r_value = std::numeric_limits<double>::infinity();
    } else if (p_word == "NAN") {
        r_value = std::numeric_limits<double>::quiet_NaN();
    } else {
        return false;
    }
    return true;
}

} // namespace

// Tries, in order, the single-character table, the pair table, '=', '$', quotes, numbers, '.', and
// identifiers; the first match returns. Reaching the end of the text yields TK_EOF with OK.
Error Expression::_get_token(Token &r_token) {
    while (true) {
        const char32_t cchar = _read_char();
        if (cchar == 0) {
            r_token.type = TK_EOF;
            return OK;
        }
        // Space and every control character up to code 32 are skipped between tokens.
        if (cchar <= 32) {
            continue;
        }

        for (const ExpressionCharToken &single : expression_single_char_tokens) {
            if (single.character == cchar) {
                r_token.type = single.type;
                return OK;
            }
        }

        // The loop does not stop at a single-character match, so a later row with the same first
        // character can still take the pair.
        bool paired_char = false;
        for (const ExpressionPairToken &pair : expression_pair_tokens) {
            if (pair.first != cchar) {
                continue;
            }
            paired_char = true;
            if (_peek_char() == pair.second) {
                str_ofs++;
                r_token.type = pair.pair;
                return OK;
            }
            r_token.type = pair.single;
        }
        if (paired_char) {
            return OK;
        }

        switch (cchar) {
            // A lone '=' is an error; only '==' makes a token.
            case '=':
                if (_peek_char() != '=') {
                    return _token_error(r_token, "Expected '='");
                }
                str_ofs++;
                r_token.type = TK_OP_EQUAL;
                return OK;
            case '$': {
                if (!char_is_digit(_peek_char())) {
                    return _token_error(r_token, "Expected number after '$'");
                }
                // Wraps like the 32-bit index it fills; an index past the
                // inputs fails at execution either way.
                uint32_t index = 0;
                while (char_is_digit(_peek_char())) {
                    index = index * 10 + uint32_t(_read_char() - '0');
                }
                r_token.type = TK_INPUT;
                // The wrapped value is cast to a signed 32-bit int, so a large index can come out
                // negative, which _execute rejects with its index < 0 check.
                r_token.value = int64_t(int32_t(index));
                return OK;
            }
            case '"':
            case '\'':
                return _read_string_token(cchar, r_token);
            default:
                break;
        }

        // A '.' starts a number only when a digit follows, so ".5" is a constant while "a.b"
        // yields a period token.
        if (char_is_digit(cchar) || (cchar == '.' && char_is_digit(_peek_char()))) {
            _read_number_token(cchar, r_token);
            return OK;
        }
        if (cchar == '.') {
            r_token.type = TK_PERIOD;
            return OK;
        }
        if (char_is_identifier_start(cchar)) {
            _read_word_token(cchar, r_token);
            return OK;
        }
        return _token_error(r_token, "Unexpected character.");
    }
}

Error Expression::_read_string_escape(char32_t &r_char) {
    const char32_t escaped = _read_char();
    if (escaped == 0) {
        _set_error("Unterminated String");
        return ERR_PARSE_ERROR;
    }
    switch (escaped) {
        case 'b':
            r_char = 0x08;
            return OK;
        case 't':
            r_char = 0x09;
            return OK;
        case 'n':
            r_char = 0x0a;
            return OK;
        case 'f':
            r_char = 0x0c;
            return OK;
        case 'r':
            r_char = 0x0d;
            return OK;
        case 'u':
        case 'U': {
            const int digits = escaped == 'u' ? 4 : 6;
            char32_t code = 0;
            for (int i = 0; i < digits; i++) {
                const char32_t digit = _read_char();
                if (digit == 0) {
                    _set_error("Unterminated String");
                    return ERR_PARSE_ERROR;
                }
                if (!char_is_hex_digit(digit)) {
                    _set_error("Malformed hex constant in string");
                    return ERR_PARSE_ERROR;
                }
                code = (code << 4) | char32_t(expression_hex_value(digit));
            }
            r_char = code;
            return OK;
        }
        default:
            r_char = escaped;
            return OK;
    }
}

// Builds the string one code point at a time. A lead surrogate is held until the next character; a
// trail surrogate then merges with it and anything else is an error, as are a trail without a lead
// and a lead still held at the closing quote.
Error Expression::_read_string_token(char32_t p_quote, Token &r_token) {
    String str;
    char32_t held_lead = 0;
    while (true) {
        char32_t ch = _read_char();
        if (ch == 0) {
            return _token_error(r_token, "Unterminated String");
        }
        // The quote test runs on the raw character, before escape decoding, so an escaped quote
        // does not end the string.
        if (ch == p_quote) {
            if (held_lead) {
                return _token_error(r_token, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
            }
            break;
        }
        // The escape reader has already recorded its message, so only the token type is set here.
        if (ch == '\\' && _read_string_escape(ch) != OK) {
            r_token.type = TK_ERROR;
            return ERR_PARSE_ERROR;
        }

        if (expression_is_lead_surrogate(ch)) {
            if (held_lead) {
                return _token_error(r_token, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
            }
            held_lead = ch;
            continue;
        }
        if (expression_is_trail_surrogate(ch)) {
            if (!held_lead) {
                return _token_error(r_token, "Invalid UTF-16 sequence in string, unpaired trail surrogate");
            }
            // Lead 0xD800 with trail 0xDC00 gives (0xD800 << 10) + 0xDC00 - (0xD800 << 10) -
            // 0xDC00 + 0x10000 = 0x10000; each step up in the lead adds 0x400 and each step up in
            // the trail adds 1.
            ch = (held_lead << 10UL) + ch - ((0xd800 << 10UL) + 0xdc00 - 0x10000);
            held_lead = 0;
        } else if (held_lead) {
            return _token_error(r_token, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
        }
        str += ch;
    }
    r_token.type = TK_CONSTANT;
    r_token.value = str;
    return OK;
}

// Collects the characters of the literal into text through a small state machine, then converts
// text once at the end: any '.' or exponent makes it a float, a "0x" or "0b" prefix makes it hex
// or binary, and everything else is an integer. For "1.5e-3" the states go integer, fraction,
// exponent; the '-' is taken once, and only before any exponent digit.
void Expression::_read_number_token(char32_t p_first, Token &r_token) {
    enum NumberState {
        NUMBER_INTEGER,
        NUMBER_FRACTION,
        NUMBER_EXPONENT,
        NUMBER_HEX,
        NUMBER_BINARY,
    };

    String text;
    text += p_first;
    NumberState state = NUMBER_INTEGER;
    bool is_float = false;
    bool exponent_signed = false;
    bool exponent_has_digits = false;

    const char32_t second = _peek_char();
    if (p_first == '.') {
        state = NUMBER_FRACTION;
        is_float = true;
    } else if (p_first == '0' && (second == 'x' || second == 'X')) {
        state = NUMBER_HEX;
        text += _read_char();
    } else if (p_first == '0' && (second == 'b' || second == 'B')) {
        state = NUMBER_BINARY;
        text += _read_char();
    }

    while (true) {
        const char32_t c = _peek_char();
        bool accepted = false;
        switch (state) {
            case NUMBER_INTEGER:
                if (char_is_digit(c)) {
                    accepted = true;
                } else if (c == '.') {
                    // In the integer state a '.' is always taken, so a period right after integer
                    // digits joins the number and never starts a member access.
                    state = NUMBER_FRACTION;
                    is_float = true;
                    accepted = true;
                } else if (c == 'e' || c == 'E') {
                    state = NUMBER_EXPONENT;
                    is_float = true;
                    accepted = true;
                }
                break;
            case NUMBER_FRACTION:
                if (char_is_digit(c)) {
                    accepted = true;
                } else if (c == 'e' || c == 'E') {
                    state = NUMBER_EXPONENT;
                    accepted = true;
                }
                break;
            case NUMBER_EXPONENT:
                if (char_is_digit(c)) {
                    exponent_has_digits = true;
                    accepted = true;
                } else if ((c == '+' || c == '-') && !exponent_signed && !exponent_has_digits) {
                    exponent_signed = true;
                    accepted = true;
                }
                break;
            case NUMBER_HEX:
                // 'e' counts as a hex digit here, so "0x1e" stays a hex integer without an
                // exponent.
                accepted = char_is_hex_digit(c);
                break;
            case NUMBER_BINARY:
                accepted = c == '0' || c == '1';
                break;
        }
        if (!accepted) {
            break;
        }
        text += _read_char();
    }

    r_token.type = TK_CONSTANT;
    if (is_float) {
        r_token.value = text.to_float();
    } else if (state == NUMBER_HEX) {
        r_token.value = text.hex_to_int();
    } else if (state == NUMBER_BINARY) {
        r_token.value = text.bin_to_int();
    } else {
        r_token.value = text.to_int();
    }
}

// Order matters: named constants come before the keyword table, type names before global
// functions, and any name left over is a plain identifier carried in the token value. A type name
// stores its Variant::Type as an integer value.
void Expression::_read_word_token(char32_t p_first, Token &r_token) {
    String word;
    word += p_first;
    while (char_is_identifier_continue(_peek_char())) {
        word += _read_char();
    }

    if (word == "in") {
        r_token.type = TK_OP_IN;
        return;
    }
    if (expression_word_constant(word, r_token.value)) {
        r_token.type = TK_CONSTANT;
        return;
    }
    for (const ExpressionWordToken &keyword : expression_word_tokens) {
        if (word == keyword.word) {
            r_token.type = keyword.type;
            return;
        }
    }
    // A name that is not a type gives VARIANT_MAX.
    const Variant::Type type = Variant::get_type_by_name(word);
    if (type != Variant::VARIANT_MAX) {
        r_token.type = TK_BASIC_TYPE;
        r_token.value = int64_t(type);
        return;
    }
    if (_has_builtin_function(StringName(word))) {
        r_token.type = TK_BUILTIN_FUNC;
        r_token.value = word;
        return;
    }
    r_token.type = TK_IDENTIFIER;
    r_token.value = word;
}

// ---------------------------------------------------------------------------
// Parser.

namespace {

struct ExpressionOperatorToken {
    Expression::TokenType token;
    Variant::Operator op;
};

// Binary operators after an operand are found here; a minus in front of an operand is mapped to
// OP_NEGATE in _parse_operand_level before this table is consulted, so TK_OP_SUB maps only to
// subtraction.
constexpr ExpressionOperatorToken expression_operator_tokens[] = {
    {Expression::TK_OP_IN, Variant::OP_IN},
    {Expression::TK_OP_EQUAL, Variant::OP_EQUAL},
    {Expression::TK_OP_NOT_EQUAL, Variant::OP_NOT_EQUAL},
    {Expression::TK_OP_LESS, Variant::OP_LESS},
    {Expression::TK_OP_LESS_EQUAL, Variant::OP_LESS_EQUAL},
    {Expression::TK_OP_GREATER, Variant::OP_GREATER},
    {Expression::TK_OP_GREATER_EQUAL, Variant::OP_GREATER_EQUAL},
    {Expression::TK_OP_AND, Variant::OP_AND},
    {Expression::TK_OP_OR, Variant::OP_OR},
    {Expression::TK_OP_NOT, Variant::OP_NOT},
    {Expression::TK_OP_ADD, Variant::OP_ADD},
    {Expression::TK_OP_SUB, Variant::OP_SUBTRACT},
    {Expression::TK_OP_MUL, Variant::OP_MULTIPLY},
    {Expression::TK_OP_DIV, Variant::OP_DIVIDE},
    {Expression::TK_OP_MOD, Variant::OP_MODULE},
    {Expression::TK_OP_POW, Variant::OP_POWER},
    {Expression::TK_OP_SHIFT_LEFT, Variant::OP_SHIFT_LEFT},
    {Expression::TK_OP_SHIFT_RIGHT, Variant::OP_SHIFT_RIGHT},
    {Expression::TK_OP_BIT_AND, Variant::OP_BIT_AND},
    {Expression::TK_OP_BIT_OR, Variant::OP_BIT_OR},
    {Expression::TK_OP_BIT_XOR, Variant::OP_BIT_XOR},
    {Expression::TK_OP_BIT_INVERT, Variant::OP_BIT_NEGATE},
};

// A token missing from the table is no operator, which ends the current operand level.
bool expression_token_operator(Expression::TokenType p_token, Variant::Operator &r_op) {
    for (const ExpressionOperatorToken &row : expression_operator_tokens) {
        if (row.token == p_token) {
            r_op = row.op;
            return true;
        }
    }
    return false;
}

struct ExpressionOperatorPriority {
    Variant::Operator op;
    int priority;
    bool unary;
};

// Smaller numbers bind tighter; equal numbers group from the left.
constexpr ExpressionOperatorPriority expression_operator_priorities[] = {
    {Variant::OP_POWER, 0, false},         {Variant::OP_BIT_NEGATE, 1, true},  {Variant::OP_NEGATE, 2, true},
    {Variant::OP_MULTIPLY, 3, false},      {Variant::OP_DIVIDE, 3, false},     {Variant::OP_MODULE, 3, false},
    {Variant::OP_ADD, 4, false},           {Variant::OP_SUBTRACT, 4, false},   {Variant::OP_SHIFT_LEFT, 5, false},
    {Variant::OP_SHIFT_RIGHT, 5, false},   {Variant::OP_BIT_AND, 6, false},    {Variant::OP_BIT_XOR, 7, false},
    {Variant::OP_BIT_OR, 8, false},        {Variant::OP_EQUAL, 9, false},      {Variant::OP_NOT_EQUAL, 9, false},
    {Variant::OP_LESS, 9, false},          {Variant::OP_LESS_EQUAL, 9, false}, {Variant::OP_GREATER, 9, false},
    {Variant::OP_GREATER_EQUAL, 9, false}, {Variant::OP_IN, 11, false},        {Variant::OP_NOT, 12, true},
    {Variant::OP_AND, 13, false},          {Variant::OP_OR, 14, false},
};

// An operator missing from the table gives nullptr, which leaves the entry at priority -1 for
// _reduce to report.
const ExpressionOperatorPriority *expression_find_priority(Variant::Operator p_op) {
    for (const ExpressionOperatorPriority &row : expression_operator_priorities) {
        if (row.op == p_op) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

// One piece of a level: an operator (with its priority, looked up once) or an operand.
struct Expression::ExpressionEntry {
    // An entry is either an operator (is_op with op, priority and unary) or an operand in node;
    // _reduce turns prefix operator entries into operand entries as it folds them.
    bool is_op = false;
    Variant::Operator op = Variant::OP_ADD;
    int priority = -1; // -1: no priority, a fault of the parser
    bool unary = false;
    ENode *node = nullptr;

    static ExpressionEntry make_operator(Variant::Operator p_op) {
        ExpressionEntry entry;
        entry.is_op = true;
        entry.op = p_op;
        if (const ExpressionOperatorPriority *row = expression_find_priority(p_op)) {
            entry.priority = row->priority;
            entry.unary = row->unary;
        }
        return entry;
    }
};

void Expression::_free_nodes() {
    // A list, not a recursive destructor: long texts make long chains.
    while (nodes) {
        ENode *next = nodes->next;
        memdelete(nodes);
        nodes = next;
    }
}

// Depth is one more than the deepest child, so a parent of children at depths 3 and 5 gets 6.
// Children are finished before they are adopted, so depths build up from the leaves, and going
// past MAX_DEPTH records an error.
bool Expression::_adopt(ENode *p_parent, const ENode *p_child) {
    if (p_child->depth + 1 > p_parent->depth) {
        p_parent->depth = p_child->depth + 1;
    }
    if (p_parent->depth > MAX_DEPTH) {
        _set_error("Expression is nested too deeply.");
        return false;
    }
    return true;
}

bool Expression::_adopt_all(ENode *p_parent, const Vector<ENode *> &p_children) {
    for (int i = 0; i < p_children.size(); i++) {
        if (!_adopt(p_parent, p_children[i])) {
            return false;
        }
    }
    return true;
}

// Parses comma-separated expressions up to p_close and consumes the close. Each loop checks for
// the close first, so "()" gives no items and a trailing comma as in "[1, 2,]" is accepted; when
// the close follows an item the cursor rewinds so the next check consumes it. A tokenizer error
// stays the reported one, since _set_error keeps the first message.
bool Expression::_parse_list(TokenType p_close, const char *p_message, Vector<ENode *> &r_items) {
    Token tk;
    while (true) {
        const int cofs = str_ofs;
        _get_token(tk);
        if (tk.type == p_close) {
            return true;
        }
        str_ofs = cofs;

        ENode *item = _parse_expression();
        if (!item) {
            return false;
        }
        r_items.push_back(item);

        const int after_item = str_ofs;
        _get_token(tk);
        if (tk.type == p_close) {
            str_ofs = after_item;
        } else if (tk.type != TK_COMMA) {
            _set_error(p_message);
            return false;
        }
    }
}

// Same loop shape as _parse_list, but each entry is key ':' value, and the pair is pushed as two
// consecutive items so execution reads dict two at a time.
bool Expression::_parse_dictionary(DictionaryNode *p_dict) {
    Token tk;
    while (true) {
        const int cofs = str_ofs;
        _get_token(tk);
        if (tk.type == TK_CURLY_BRACKET_CLOSE) {
            return true;
        }
        str_ofs = cofs;

        ENode *key = _parse_expression();
        if (!key) {
            return false;
        }
        _get_token(tk);
        if (tk.type != TK_COLON) {
            _set_error("Expected ':'");
            return false;
        }
        ENode *value = _parse_expression();
        if (!value) {
            return false;
        }
        p_dict->dict.push_back(key);
        p_dict->dict.push_back(value);

        const int after_value = str_ofs;
        _get_token(tk);
        if (tk.type == TK_CURLY_BRACKET_CLOSE) {
            str_ofs = after_value;
        } else if (tk.type != TK_COMMA) {
            _set_error("Expected ',' or '}'");
            return false;
        }
    }
}

// An identifier followed by '(' is a method call on the base instance, a name listed in
// input_names reads that input, and any other name is a named read on the base instance. The call
// test comes first, so an input name followed by '(' is still a call.
Expression::ENode *Expression::_parse_identifier(const Token &p_token) {
    const String identifier = p_token.value;
    const int cofs = str_ofs;
    Token tk;
    _get_token(tk);
    if (tk.type == TK_PARENTHESIS_OPEN) {
        CallNode *call = _alloc_node<CallNode>();
        call->method = StringName(identifier);
        call->base = _alloc_node<SelfNode>();
        if (!_parse_list(TK_PARENTHESIS_CLOSE, "Expected ',' or ')'", call->arguments) ||
            !_adopt_all(call, call->arguments) || !_adopt(call, call->base)) {
            return nullptr;
        }
        return call;
    }
    str_ofs = cofs;

    // With duplicate input names the first index wins.
    for (int i = 0; i < input_names.size(); i++) {
        if (input_names[i] == identifier) {
            InputNode *input = _alloc_node<InputNode>();
            input->index = i;
            return input;
        }
    }

    NamedIndexNode *index = _alloc_node<NamedIndexNode>();
    index->base = _alloc_node<SelfNode>();
    index->name = StringName(identifier);
    _adopt(index, index->base);
    return index;
}

// A wrong argument count records an error but still returns the node; parse then sees error_set
// and discards the tree.
Expression::ENode *Expression::_parse_builtin_call(const Token &p_token) {
    Token tk;
    _get_token(tk);
    if (tk.type != TK_PARENTHESIS_OPEN) {
        _set_error("Expected '('");
        return nullptr;
    }
    BuiltinFuncNode *func = _alloc_node<BuiltinFuncNode>();
    func->func = StringName(String(p_token.value));
    if (!_parse_list(TK_PARENTHESIS_CLOSE, "Expected ',' or ')'", func->arguments) ||
        !_adopt_all(func, func->arguments)) {
        return nullptr;
    }
    if (!_is_builtin_function_vararg(func->func)) {
        const int expected = _get_builtin_function_argument_count(func->func);
        if (expected != func->arguments.size()) {
            _set_error("Builtin func '" + String(func->func) + "' expects " + itos(expected) + " argument(s).");
        }
    }
    return func;
}

// Parentheses add no node: the inner expression is returned as it is once the ')' is found.
Expression::ENode *Expression::_parse_operand(Token &tk) {
    switch (tk.type) {
        case TK_CURLY_BRACKET_OPEN: {
            DictionaryNode *dict = _alloc_node<DictionaryNode>();
            if (!_parse_dictionary(dict) || !_adopt_all(dict, dict->dict)) {
                return nullptr;
            }
            return dict;
        }
        case TK_BRACKET_OPEN: {
            ArrayNode *array = _alloc_node<ArrayNode>();
            if (!_parse_list(TK_BRACKET_CLOSE, "Expected ',' or ']'", array->array) ||
                !_adopt_all(array, array->array)) {
                return nullptr;
            }
            return array;
        }
        case TK_PARENTHESIS_OPEN: {
            ENode *inner = _parse_expression();
            if (!inner) {
                return nullptr;
            }
            _get_token(tk);
            if (tk.type != TK_PARENTHESIS_CLOSE) {
                _set_error("Expected ')'");
                return nullptr;
            }
            return inner;
        }
        case TK_IDENTIFIER:
            return _parse_identifier(tk);
        case TK_INPUT: {
            InputNode *input = _alloc_node<InputNode>();
            // The token value holds the input index read after '$'.
            input->index = int(int64_t(tk.value));
            return input;
        }
        case TK_SELF:
            return _alloc_node<SelfNode>();
        case TK_CONSTANT: {
            ConstantNode *constant = _alloc_node<ConstantNode>();
            constant->value = tk.value;
            return constant;
        }
        case TK_BASIC_TYPE: {
            // The token value holds the Variant::Type stored by _read_word_token; a type name must
            // be followed by '(' and its constructor arguments.
            const Variant::Type type = Variant::Type(int64_t(tk.value));
            _get_token(tk);
            if (tk.type != TK_PARENTHESIS_OPEN) {
                _set_error("Expected '('");
                return nullptr;
            }
            ConstructorNode *constructor = _alloc_node<ConstructorNode>();
            constructor->data_type = type;
            if (!_parse_list(TK_PARENTHESIS_CLOSE, "Expected ',' or ')'", constructor->arguments) ||
                !_adopt_all(constructor, constructor->arguments)) {
                return nullptr;
            }
            return constructor;
        }
        case TK_BUILTIN_FUNC:
            return _parse_builtin_call(tk);
        default:
            _set_error("Expected expression.");
            return nullptr;
    }
}

// Keeps wrapping expr in postfix forms until a token is neither '[' nor '.', then rewinds to
// before that token. "a.b[0].c()" becomes a named read of a on the base instance, then a read of
// b, an index by 0, and a call of c on the result.
Expression::ENode *Expression::_parse_postfix(ENode *p_operand) {
    ENode *expr = p_operand;
    Token tk;
    while (true) {
        const int cofs = str_ofs;
        _get_token(tk);
        if (tk.type == TK_BRACKET_OPEN) {
            IndexNode *index = _alloc_node<IndexNode>();
            index->base = expr;
            index->index = _parse_expression();
            if (!index->index) {
                return nullptr;
            }
            _get_token(tk);
            if (tk.type != TK_BRACKET_CLOSE) {
                _set_error("Expected ']' at end of index.");
                return nullptr;
            }
            if (!_adopt(index, index->base) || !_adopt(index, index->index)) {
                return nullptr;
            }
            expr = index;
        } else if (tk.type == TK_PERIOD) {
            _get_token(tk);
            // Names classified as global functions are accepted after '.', so such a name still
            // works as a member.
            if (tk.type != TK_IDENTIFIER && tk.type != TK_BUILTIN_FUNC) {
                _set_error("Expected identifier after '.'");
                return nullptr;
            }
            const StringName name = StringName(String(tk.value));
            const int after_name = str_ofs;
            _get_token(tk);
            // Without '(' the token after the name is given back and the name becomes a named
            // read.
            if (tk.type == TK_PARENTHESIS_OPEN) {
                CallNode *call = _alloc_node<CallNode>();
                call->base = expr;
                call->method = name;
                if (!_parse_list(TK_PARENTHESIS_CLOSE, "Expected ',' or ')'", call->arguments) ||
                    !_adopt(call, call->base) || !_adopt_all(call, call->arguments)) {
                    return nullptr;
                }
                expr = call;
            } else {
                str_ofs = after_name;
                NamedIndexNode *index = _alloc_node<NamedIndexNode>();
                index->base = expr;
                index->name = name;
                if (!_adopt(index, index->base)) {
                    return nullptr;
                }
                expr = index;
            }
        } else {
            str_ofs = cofs;
            return expr;
        }
    }
}

// Gathers the operands and operators of one level into a flat list, then reduces it. A '-', '!' or
// 'not', or '~' in front of an operand is a prefix, so "a - -b" gives [a, SUBTRACT, NEGATE, b].
// The level ends at the first token after an operand that is not an operator, with the cursor
// rewound to it.
Expression::ENode *Expression::_parse_operand_level(bool &r_internal_error) {
    LocalVector<ExpressionEntry> list;
    Token tk;
    while (true) {
        // Prefix operators stack up in front of their operand.
        _get_token(tk);
        // A token error stops the level here; its message is already recorded.
        if (error_set) {
            return nullptr;
        }
        Variant::Operator prefix = Variant::OP_MAX;
        if (tk.type == TK_OP_SUB) {
            prefix = Variant::OP_NEGATE;
        } else if (tk.type == TK_OP_NOT) {
            prefix = Variant::OP_NOT;
        } else if (tk.type == TK_OP_BIT_INVERT) {
            prefix = Variant::OP_BIT_NEGATE;
        }
        if (prefix != Variant::OP_MAX) {
            list.push_back(ExpressionEntry::make_operator(prefix));
            continue;
        }
        ENode *operand = _parse_operand(tk);
        if (!operand) {
            return nullptr;
        }
        operand = _parse_postfix(operand);
        if (!operand) {
            return nullptr;
        }
        ExpressionEntry entry;
        entry.node = operand;
        list.push_back(entry);

        const int after_operand = str_ofs;
        _get_token(tk);
        Variant::Operator op;
        if (!expression_token_operator(tk.type, op)) {
            str_ofs = after_operand;
            break;
        }
        list.push_back(ExpressionEntry::make_operator(op));
    }
    return _reduce(list, r_internal_error);
}

// Repeatedly folds the operator with the smallest priority number, the leftmost one on ties
// because the compare is strict. "1 + 2 * 3" folds '*' first, giving 1 + (2 * 3); "8 - 3 - 2"
// folds the left '-' first, giving (8 - 3) - 2; and ties group "2 ** 3 ** 2" as (2 ** 3) ** 2.
Expression::ENode *Expression::_reduce(LocalVector<ExpressionEntry> &p_list, bool &r_internal_error) {
    while (p_list.size() > 1) {
        int next_op = -1;
        for (uint32_t i = 0; i < p_list.size(); i++) {
            const ExpressionEntry &entry = p_list[i];
            if (!entry.is_op) {
                continue;
            }
            if (entry.priority < 0) {
                _set_error("Parser bug, invalid operator in expression: " + itos(int64_t(entry.op)));
                return nullptr;
            }
            if (next_op == -1 || entry.priority < p_list[next_op].priority) {
                next_op = int(i);
            }
        }
        if (next_op == -1) {
            _set_error("Yet another parser bug....");
            // The flag makes _parse_expression raise an engine error on top of this message.
            r_internal_error = true;
            return nullptr;
        }

        // In "-a ** 2", OP_POWER has priority 0 and OP_NEGATE 2, so the power folds first and the
        // result is -(a ** 2).
        if (p_list[next_op].unary) {
            int operand_pos = next_op;
            while (p_list[operand_pos].is_op) {
                operand_pos++;
                if (operand_pos == int(p_list.size())) {
                    _set_error("Unexpected end of expression...");
                    return nullptr;
                }
            }
            // Every prefix between the picked one and its operand applies,
            // innermost first.
            for (int i = operand_pos - 1; i >= next_op; i--) {
                OperatorNode *op = _alloc_node<OperatorNode>();
                op->op = p_list[i].op;
                op->nodes[0] = p_list[i + 1].node;
                if (!_adopt(op, op->nodes[0])) {
                    return nullptr;
                }
                // The prefix slot becomes an operand holding the new node and the operand after it
                // is dropped, so [NEGATE, NEGATE, a] becomes [NEGATE, -a] and then [-(-a)] within
                // one pass.
                p_list[i].is_op = false;
                p_list[i].node = op;
                p_list.remove_at(i + 1);
            }
            continue;
        }

        // A binary operator needs an operand on each side.
        if (next_op < 1 || next_op >= int(p_list.size()) - 1 || p_list[next_op - 1].is_op) {
            _set_error("Parser bug...");
            r_internal_error = true;
            return nullptr;
        }
        // A looser prefix to the right of a tighter binary operator lands here: in "a * not b",
        // OP_MULTIPLY at 3 is picked while OP_NOT at 12 still sits before b.
        if (p_list[next_op + 1].is_op) {
            _set_error("Unexpected two consecutive operators.");
            return nullptr;
        }
        OperatorNode *op = _alloc_node<OperatorNode>();
        op->op = p_list[next_op].op;
        op->nodes[0] = p_list[next_op - 1].node;
        op->nodes[1] = p_list[next_op + 1].node;
        if (!_adopt(op, op->nodes[0]) || !_adopt(op, op->nodes[1])) {
            return nullptr;
        }
        // The new node replaces the left operand; removing the same index twice drops the operator
        // and then the right operand.
        p_list[next_op - 1].node = op;
        p_list.remove_at(next_op);
        p_list.remove_at(next_op);
    }
    return p_list[0].node;
}

// parse_level counts nested _parse_expression calls from parentheses, brackets, arguments and
// indices, which bounds recursion while the tree is still being built, before _adopt sees any
// depth.
Expression::ENode *Expression::_parse_expression() {
    if (parse_level >= MAX_DEPTH) {
        _set_error("Expression is nested too deeply.");
        return nullptr;
    }
    parse_level++;
    bool internal_error = false;
    ENode *result = _parse_operand_level(internal_error);
    parse_level--;
    if (internal_error) {
        // A reduction that cannot happen for any text; reported as a fault.
        ERR_FAIL_V(nullptr);
    }
    return result;
}

// Refused while executing, since the tree being walked would be freed. Every parse frees the
// previous tree and clears the error first. Any error recorded during parsing, even one set after
// a node was returned, discards the tree and gives ERR_INVALID_PARAMETER.
Error Expression::parse(const String &p_expression, const Vector<String> &p_input_names) {
    ERR_FAIL_COND_V_MSG(executing, ERR_BUSY, "An expression cannot be parsed while it is being executed.");
    _free_nodes();
    root = nullptr;
    error_str = String();
    error_set = false;
    str_ofs = 0;
    parse_level = 0;
    // The names are kept because _parse_identifier looks them up while parsing.
    input_names = p_input_names;
    expression = p_expression;

    root = _parse_expression();
    if (error_set) {
        root = nullptr;
        _free_nodes();
        return ERR_INVALID_PARAMETER;
    }
    return OK;
}

// ---------------------------------------------------------------------------
// Evaluation.

bool Expression::_execute_arguments(const Array &p_inputs, Object *p_instance, const Vector<ENode *> &p_arguments,
                                    LocalVector<Variant> &r_values, LocalVector<const Variant *> &r_pointers,
                                    bool p_const_calls_only, String &r_error_str) {
    // The value vector is sized before any pointer is taken and is not resized afterwards, so the
    // pointers stay valid. Unlike _execute, this returns true on success.
    const int count = p_arguments.size();
    r_values.resize(count);
    r_pointers.resize(count);
    for (int i = 0; i < count; i++) {
        if (_execute(p_inputs, p_instance, p_arguments[i], r_values[i], p_const_calls_only, r_error_str)) {
            return false;
        }
        r_pointers[i] = &r_values[i];
    }
    return true;
}

// Returns true on failure with r_error_str set, and false on success with the value in r_ret; each
// case evaluates its children first, left to right, and stops at the first failure.
bool Expression::_execute(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret,
                          bool p_const_calls_only, String &r_error_str) {
    switch (p_node->type) {
        case ENode::TYPE_INPUT: {
            const InputNode *input = static_cast<const InputNode *>(p_node);
            // A negative index can come from a wrapped '$' number.
            if (input->index < 0 || input->index >= p_inputs.size()) {
                r_error_str = vformat(RTR("Invalid input %d (not passed) in expression"), input->index);
                return true;
            }
            r_ret = p_inputs[input->index];
            return false;
        }
        case ENode::TYPE_CONSTANT:
            r_ret = static_cast<const ConstantNode *>(p_node)->value;
            return false;
        case ENode::TYPE_SELF:
            if (!p_instance) {
                r_error_str = RTR("self can't be used because instance is null (not passed)");
                return true;
            }
            r_ret = p_instance;
            return false;
        case ENode::TYPE_OPERATOR: {
            const OperatorNode *op = static_cast<const OperatorNode *>(p_node);
            Variant a;
            if (_execute(p_inputs, p_instance, op->nodes[0], a, p_const_calls_only, r_error_str)) {
                return true;
            }
            Variant b;
            // A prefix operator node has only nodes[0], so b stays an empty Variant for it.
            if (op->nodes[1] && _execute(p_inputs, p_instance, op->nodes[1], b, p_const_calls_only, r_error_str)) {
                return true;
            }
            bool valid = true;
            Variant::evaluate(op->op, a, b, r_ret, valid);
            if (!valid) {
                r_error_str =
                    vformat(RTR("Invalid operands to operator %s, %s and %s."), Variant::get_operator_name(op->op),
                            Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
                return true;
            }
            return false;
        }
        case ENode::TYPE_INDEX: {
            const IndexNode *index = static_cast<const IndexNode *>(p_node);
            Variant base;
            if (_execute(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str)) {
                return true;
            }
            Variant idx;
            if (_execute(p_inputs, p_instance, index->index, idx, p_const_calls_only, r_error_str)) {
                return true;
            }
            // valid starts false, so _get_indexed must set it for a read to pass.
            bool valid = false;
            r_ret = _get_indexed(base, idx, valid);
            if (!valid) {
                r_error_str = vformat(RTR("Invalid index of type %s for base type %s"),
                                      Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
                return true;
            }
            return false;
        }
        case ENode::TYPE_NAMED_INDEX: {
            const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);
            Variant base;
            if (_execute(p_inputs, p_instance, index->base, base, p_const_calls_only, r_error_str)) {
                return true;
            }
            bool valid = false;
            r_ret = base.get_named(index->name, valid);
            if (!valid) {
                r_error_str = vformat(RTR("Invalid named index '%s' for base type %s"), String(index->name),
                                      Variant::get_type_name(base.get_type()));
                return true;
            }
            return false;
        }
        case ENode::TYPE_ARRAY: {
            const ArrayNode *array = static_cast<const ArrayNode *>(p_node);
            Array arr;
            arr.resize(array->array.size());
            for (int i = 0; i < array->array.size(); i++) {
                Variant value;
                if (_execute(p_inputs, p_instance, array->array[i], value, p_const_calls_only, r_error_str)) {
                    return true;
                }
                arr[i] = value;
            }
            r_ret = arr;
            return false;
        }
        case ENode::TYPE_DICTIONARY: {
            const DictionaryNode *dictionary = static_cast<const DictionaryNode *>(p_node);
            Dictionary d;
            // Keys and values alternate in dict; a key given twice keeps the value evaluated last.
            for (int i = 0; i + 1 < dictionary->dict.size(); i += 2) {
                Variant key;
                if (_execute(p_inputs, p_instance, dictionary->dict[i], key, p_const_calls_only, r_error_str)) {
                    return true;
                }
                Variant value;
                if (_execute(p_inputs, p_instance, dictionary->dict[i + 1], value, p_const_calls_only, r_error_str)) {
                    return true;
                }
                d[key] = value;
            }
            r_ret = d;
            return false;
        }
        case ENode::TYPE_CONSTRUCTOR: {
            const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);
            LocalVector<Variant> values;
            LocalVector<const Variant *> pointers;
            if (!_execute_arguments(p_inputs, p_instance, constructor->arguments, values, pointers, p_const_calls_only,
                                    r_error_str)) {
                return true;
            }
            Callable::CallError ce;
            // The argument pointers point into values, which stays alive until this case ends.
            Variant::construct(constructor->data_type, r_ret, pointers.ptr(), int(pointers.size()), ce);
            if (ce.error != Callable::CallError::CALL_OK) {
                r_error_str =
                    vformat(RTR("Invalid arguments to construct '%s'"), Variant::get_type_name(constructor->data_type));
                return true;
            }
            return false;
        }
        case ENode::TYPE_BUILTIN_FUNC: {
            const BuiltinFuncNode *func = static_cast<const BuiltinFuncNode *>(p_node);
            LocalVector<Variant> values;
            LocalVector<const Variant *> pointers;
            if (!_execute_arguments(p_inputs, p_instance, func->arguments, values, pointers, p_const_calls_only,
                                    r_error_str)) {
                return true;
            }
            Callable::CallError ce;
            _call_builtin_function(func->func, r_ret, pointers.ptr(), int(pointers.size()), ce);
            if (ce.error != Callable::CallError::CALL_OK) {
                r_error_str = "Builtin call failed: " +
                              Variant::get_call_error_text(func->func, pointers.ptr(), int(pointers.size()), ce);
                return true;
            }
            return false;
        }
        case ENode::TYPE_CALL: {
            const CallNode *call = static_cast<const CallNode *>(p_node);
            Variant base;
            if (_execute(p_inputs, p_instance, call->base, base, p_const_calls_only, r_error_str)) {
                return true;
            }
            LocalVector<Variant> values;
            LocalVector<const Variant *> pointers;
            if (!_execute_arguments(p_inputs, p_instance, call->arguments, values, pointers, p_const_calls_only,
                                    r_error_str)) {
                return true;
            }
            Callable::CallError ce;
            _call_method(base, call->method, pointers.ptr(), int(pointers.size()), r_ret, ce, p_const_calls_only);
            if (ce.error != Callable::CallError::CALL_OK) {
                // The message names only the method; the details in ce are not added.
                r_error_str = vformat(RTR("On call to '%s':"), String(call->method));
                return true;
            }
            return false;
        }
    }
    return false;
}

// Refuses after a failed parse, before any parse, and when re-entered, for example from a method
// that executes this same expression. The executing flag is set around the walk and cleared before
// error handling. On failure the message replaces error_str and execution_error is set; with
// p_show_error the error is printed and an empty Variant returned.
Variant Expression::execute(const Array &p_inputs, Object *p_base, bool p_show_error, bool p_const_calls_only) {
    ERR_FAIL_COND_V_MSG(error_set, Variant(), vformat("There was previously a parse error: %s.", error_str));
    // A never-parsed expression has no tree and no parse error to point at.
    ERR_FAIL_NULL_V_MSG(root, Variant(), "No expression has been parsed.");
    ERR_FAIL_COND_V_MSG(executing, Variant(), "An expression cannot be executed from within its own execution.");

    execution_error = false;
    Variant output;
    String error_text;
    executing = true;
    const bool failed = _execute(p_inputs, p_base, root, output, p_const_calls_only, error_text);
    executing = false;
    if (failed) {
        execution_error = true;
        error_str = error_text;
        ERR_FAIL_COND_V_MSG(p_show_error, Variant(), error_str);
    }
    return output;
}

// ---------------------------------------------------------------------------
// Global functions, methods and indexed reads.

bool Expression::_has_builtin_function(const StringName &) {
    // No global function is registered yet: every such name reads as an
    // identifier, so a call of it is a method call on the base object.
    return false;
}

// A fixed count of zero, read only for names that _has_builtin_function accepts.
int Expression::_get_builtin_function_argument_count(const StringName &) {
    return 0;
}

bool Expression::_is_builtin_function_vararg(const StringName &) {
    return false;
}

// Always reports an invalid method with a nil result.
void Expression::_call_builtin_function(const StringName &, Variant &r_ret, const Variant **, int,
                                        Callable::CallError &r_error) {
    r_ret = Variant();
    r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
}

// Only object bases can take calls here, and a base whose object is not valid reports
// CALL_ERROR_INSTANCE_IS_NULL. With p_const_calls_only the call goes through call_const, which
// reaches only const methods.
void Expression::_call_method(Variant &p_base, const StringName &p_method, const Variant **p_args, int p_argcount,
                              Variant &r_ret, Callable::CallError &r_error, bool p_const_calls_only) {
    r_error.error = Callable::CallError::CALL_OK;
    if (p_base.get_type() == Variant::OBJECT) {
        Object *object = p_base.get_validated_object();
        if (!object) {
            r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
            return;
        }
        r_ret = p_const_calls_only ? object->call_const(p_method, p_args, p_argcount, r_error)
                                   : object->callp(p_method, p_args, p_argcount, r_error);
        return;
    }
    // Built-in types have no method table yet.
    r_error.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
}

Variant Expression::_get_indexed(const Variant &, const Variant &, bool &r_valid) {
    // Keyed and indexed reads of values are not available yet.
    r_valid = false;
    return Variant();
}

// ---------------------------------------------------------------------------

Expression::~Expression() {
    // Frees every node of the last parsed tree.
    _free_nodes();
}

// execute defaults to empty inputs, no base object, errors shown and non-const calls allowed;
// parse defaults to no input names.
void Expression::_bind_methods() {
    ClassDB::bind_method("parse", &Expression::parse, DEFVAL(Vector<String>()));
    ClassDB::bind_method("execute", &Expression::execute, DEFVAL(Array()), DEFVAL((Object *)nullptr), DEFVAL(true),
                         DEFVAL(false));
    ClassDB::bind_method("has_execute_failed", &Expression::has_execute_failed);
    ClassDB::bind_method("get_error_text", &Expression::get_error_text);
}
