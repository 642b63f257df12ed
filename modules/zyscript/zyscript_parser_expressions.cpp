/*
 * Builds expression trees for the script parser by precedence climbing. get_rule maps each token
 * type to an optional prefix handler, an optional infix handler and a binding level.
 * parse_precedence reads one prefix form, then hands the tree built so far to the infix handler of
 * each following token, for as long as that token binds at least as tightly as the requested
 * level. The handlers share the parser's current and previous tokens, the multiline stack, and
 * context such as current_function, current_suite and current_lambda. Bracketed forms depend on a
 * multiline push made before they run, and they pop it before consuming their closer. Two lookup
 * tables turn operator tokens into node operations and Variant operators, and errors are recorded
 * with push_error while parsing goes on with partial nodes.
 */
#include "modules/zyscript/zyscript_parser.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

// --- The rule table ---------------------------------------------------------------

const ZYScriptParser::ParseRule *ZYScriptParser::get_rule(Token::Type p_token_type) {
    // P shortens the member-function pointers in the table. Each row holds a prefix handler, used
    // when the token starts an operand, an infix handler, used when it follows one, and the level
    // the infix form binds at. Every row without an infix handler carries LEVEL_NONE.
    // parse_precedence calls the infix handler without a null check, so LEVEL_NONE has to stay
    // below every level that loop is entered with.
    typedef ZYScriptParser P;
    // One row per token type, in the order of their numbers.
    static const ParseRule rules[] = {
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_EMPTY
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_ANNOTATION
        {&P::parse_identifier, nullptr, LEVEL_NONE},                                      // TK_IDENTIFIER
        {&P::parse_literal, nullptr, LEVEL_NONE},                                         // TK_LITERAL
        {nullptr, &P::parse_binary_operator, LEVEL_COMPARISON},                           // TK_LESS
        {nullptr, &P::parse_binary_operator, LEVEL_COMPARISON},                           // TK_LESS_EQUAL
        {nullptr, &P::parse_binary_operator, LEVEL_COMPARISON},                           // TK_GREATER
        {nullptr, &P::parse_binary_operator, LEVEL_COMPARISON},                           // TK_GREATER_EQUAL
        {nullptr, &P::parse_binary_operator, LEVEL_COMPARISON},                           // TK_EQUAL_EQUAL
        {nullptr, &P::parse_binary_operator, LEVEL_COMPARISON},                           // TK_BANG_EQUAL
        {nullptr, &P::parse_binary_operator, LEVEL_LOGIC_AND},                            // TK_AND
        {nullptr, &P::parse_binary_operator, LEVEL_LOGIC_OR},                             // TK_OR
        {&P::parse_unary_operator, &P::parse_binary_not_in_operator, LEVEL_CONTENT_TEST}, // TK_NOT
        {nullptr, &P::parse_binary_operator, LEVEL_LOGIC_AND},                            // TK_AMPERSAND_AMPERSAND
        {nullptr, &P::parse_binary_operator, LEVEL_LOGIC_OR},                             // TK_PIPE_PIPE
        {&P::parse_unary_operator, nullptr, LEVEL_NONE},                                  // TK_BANG
        {nullptr, &P::parse_binary_operator, LEVEL_BIT_AND},                              // TK_AMPERSAND
        {nullptr, &P::parse_binary_operator, LEVEL_BIT_OR},                               // TK_PIPE
        {&P::parse_unary_operator, nullptr, LEVEL_NONE},                                  // TK_TILDE
        {nullptr, &P::parse_binary_operator, LEVEL_BIT_XOR},                              // TK_CARET
        {nullptr, &P::parse_binary_operator, LEVEL_SHIFT},                                // TK_LESS_LESS
        {nullptr, &P::parse_binary_operator, LEVEL_SHIFT},                                // TK_GREATER_GREATER
        {&P::parse_unary_operator, &P::parse_binary_operator, LEVEL_ADDITION},            // TK_PLUS
        {&P::parse_unary_operator, &P::parse_binary_operator, LEVEL_ADDITION},            // TK_MINUS
        {nullptr, &P::parse_binary_operator, LEVEL_FACTOR},                               // TK_STAR
        {nullptr, &P::parse_binary_operator, LEVEL_POWER},                                // TK_STAR_STAR
        {nullptr, &P::parse_binary_operator, LEVEL_FACTOR},                               // TK_SLASH
        {&P::parse_get_node, &P::parse_binary_operator, LEVEL_FACTOR},                    // TK_PERCENT
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_EQUAL
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_PLUS_EQUAL
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_MINUS_EQUAL
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_STAR_EQUAL
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_STAR_STAR_EQUAL
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_SLASH_EQUAL
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_PERCENT_EQUAL
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_LESS_LESS_EQUAL
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_GREATER_GREATER_EQUAL
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_AMPERSAND_EQUAL
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_PIPE_EQUAL
        {nullptr, &P::parse_assignment, LEVEL_ASSIGNMENT},                                // TK_CARET_EQUAL
        {nullptr, &P::parse_ternary_operator, LEVEL_CONDITIONAL},                         // TK_IF
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_ELIF
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_ELSE
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_FOR
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_WHILE
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_BREAK
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_CONTINUE
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_PASS
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_RETURN
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_MATCH
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_WHEN
        {nullptr, &P::parse_cast, LEVEL_CAST},                                            // TK_AS
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_ASSERT
        {&P::parse_await, nullptr, LEVEL_NONE},                                           // TK_AWAIT
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_BREAKPOINT
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_CLASS
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_CLASS_NAME
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_CONST
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_ENUM
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_EXTENDS
        {&P::parse_lambda, nullptr, LEVEL_NONE},                                          // TK_FUNC
        {nullptr, &P::parse_binary_operator, LEVEL_CONTENT_TEST},                         // TK_IN
        {nullptr, &P::parse_type_test, LEVEL_TYPE_TEST},                                  // TK_IS
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_NAMESPACE
        {&P::parse_preload, nullptr, LEVEL_NONE},                                         // TK_PRELOAD
        {&P::parse_self, nullptr, LEVEL_NONE},                                            // TK_SELF
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_SIGNAL
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_STATIC
        {&P::parse_call, nullptr, LEVEL_NONE},                                            // TK_SUPER
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_TRAIT
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_VAR
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_VOID
        {&P::parse_yield, nullptr, LEVEL_NONE},                                           // TK_YIELD
        {&P::parse_array, &P::parse_subscript, LEVEL_SUBSCRIPT},                          // TK_BRACKET_OPEN
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_BRACKET_CLOSE
        {&P::parse_dictionary, nullptr, LEVEL_NONE},                                      // TK_BRACE_OPEN
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_BRACE_CLOSE
        {&P::parse_grouping, &P::parse_call, LEVEL_CALL},                                 // TK_PARENTHESIS_OPEN
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_PARENTHESIS_CLOSE
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_COMMA
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_SEMICOLON
        {nullptr, &P::parse_attribute, LEVEL_ATTRIBUTE},                                  // TK_PERIOD
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_PERIOD_PERIOD
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_PERIOD_PERIOD_PERIOD
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_COLON
        {&P::parse_get_node, nullptr, LEVEL_NONE},                                        // TK_DOLLAR
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_FORWARD_ARROW
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_UNDERSCORE
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_NEWLINE
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_INDENT
        {nullptr, nullptr, LEVEL_NONE},                                                   // TK_DEDENT
        {nullptr, nullptr, LEVEL_NONE},                 // TK_CONST_PI (read through the identifier row)
        {nullptr, nullptr, LEVEL_NONE},                 // TK_CONST_TAU
        {nullptr, nullptr, LEVEL_NONE},                 // TK_CONST_INF
        {nullptr, nullptr, LEVEL_NONE},                 // TK_CONST_NAN
        {nullptr, nullptr, LEVEL_NONE},                 // TK_VCS_CONFLICT_MARKER
        {nullptr, nullptr, LEVEL_NONE},                 // TK_BACKTICK
        {nullptr, &P::parse_invalid_token, LEVEL_CAST}, // TK_QUESTION_MARK
        {nullptr, nullptr, LEVEL_NONE},                 // TK_ERROR
        {nullptr, nullptr, LEVEL_NONE},                 // TK_EOF
    };
    // The count check catches a token added to the enum without a row. It cannot catch rows in the
    // wrong order, and the order matters because the token number is the index.
    static_assert(sizeof(rules) / sizeof(rules[0]) == Token::TK_MAX, "one parse rule per token type");
    // No range check is made here, so p_token_type must be below TK_MAX.
    return &rules[p_token_type];
}

namespace {

// Links an operator token to the node operation it builds and to the Variant operator that
// evaluates it. parse_binary_operator copies both fields into the node.
struct ZYScriptBinaryOperatorRow {
    ZYScriptTokenizer::Token::Type token;
    ZYScriptParser::BinaryOpNode::Operation operation;
    Variant::Operator variant_op;
};

typedef ZYScriptParser::BinaryOpNode ZYScriptBinary;
// Searched linearly by token, so row order does not matter. "and"/"&&" and "or"/"||" map to the
// same operation and operator.
const ZYScriptBinaryOperatorRow zyscript_binary_operators[] = {
    {ZYScriptTokenizer::Token::TK_PLUS, ZYScriptBinary::BINARY_ADD, Variant::OP_ADD},
    {ZYScriptTokenizer::Token::TK_MINUS, ZYScriptBinary::BINARY_SUBTRACT, Variant::OP_SUBTRACT},
    {ZYScriptTokenizer::Token::TK_STAR, ZYScriptBinary::BINARY_MULTIPLY, Variant::OP_MULTIPLY},
    {ZYScriptTokenizer::Token::TK_SLASH, ZYScriptBinary::BINARY_DIVIDE, Variant::OP_DIVIDE},
    {ZYScriptTokenizer::Token::TK_PERCENT, ZYScriptBinary::BINARY_MODULO, Variant::OP_MODULE},
    {ZYScriptTokenizer::Token::TK_STAR_STAR, ZYScriptBinary::BINARY_POWER, Variant::OP_POWER},
    {ZYScriptTokenizer::Token::TK_LESS_LESS, ZYScriptBinary::BINARY_SHIFT_LEFT, Variant::OP_SHIFT_LEFT},
    {ZYScriptTokenizer::Token::TK_GREATER_GREATER, ZYScriptBinary::BINARY_SHIFT_RIGHT, Variant::OP_SHIFT_RIGHT},
    {ZYScriptTokenizer::Token::TK_AMPERSAND, ZYScriptBinary::BINARY_BIT_AND, Variant::OP_BIT_AND},
    {ZYScriptTokenizer::Token::TK_PIPE, ZYScriptBinary::BINARY_BIT_OR, Variant::OP_BIT_OR},
    {ZYScriptTokenizer::Token::TK_CARET, ZYScriptBinary::BINARY_BIT_XOR, Variant::OP_BIT_XOR},
    {ZYScriptTokenizer::Token::TK_AND, ZYScriptBinary::BINARY_LOGIC_AND, Variant::OP_AND},
    {ZYScriptTokenizer::Token::TK_AMPERSAND_AMPERSAND, ZYScriptBinary::BINARY_LOGIC_AND, Variant::OP_AND},
    {ZYScriptTokenizer::Token::TK_OR, ZYScriptBinary::BINARY_LOGIC_OR, Variant::OP_OR},
    {ZYScriptTokenizer::Token::TK_PIPE_PIPE, ZYScriptBinary::BINARY_LOGIC_OR, Variant::OP_OR},
    {ZYScriptTokenizer::Token::TK_IN, ZYScriptBinary::BINARY_CONTENT_TEST, Variant::OP_IN},
    {ZYScriptTokenizer::Token::TK_EQUAL_EQUAL, ZYScriptBinary::BINARY_EQUAL, Variant::OP_EQUAL},
    {ZYScriptTokenizer::Token::TK_BANG_EQUAL, ZYScriptBinary::BINARY_NOT_EQUAL, Variant::OP_NOT_EQUAL},
    {ZYScriptTokenizer::Token::TK_LESS, ZYScriptBinary::BINARY_LESS, Variant::OP_LESS},
    {ZYScriptTokenizer::Token::TK_LESS_EQUAL, ZYScriptBinary::BINARY_LESS_EQUAL, Variant::OP_LESS_EQUAL},
    {ZYScriptTokenizer::Token::TK_GREATER, ZYScriptBinary::BINARY_GREATER, Variant::OP_GREATER},
    {ZYScriptTokenizer::Token::TK_GREATER_EQUAL, ZYScriptBinary::BINARY_GREATER_EQUAL, Variant::OP_GREATER_EQUAL},
};
// The count of 22 covers the 20 operations plus the second spellings of logical and/or. Adding an
// operator means raising this count as well.
static_assert(sizeof(zyscript_binary_operators) / sizeof(zyscript_binary_operators[0]) == 22,
              "20 binary operations, two of them with a second spelling");

// Returns the first row for the token, or nullptr for a token with no row, such as TK_NOT.
const ZYScriptBinaryOperatorRow *zyscript_find_binary_operator(ZYScriptTokenizer::Token::Type p_token) {
    for (const ZYScriptBinaryOperatorRow &row : zyscript_binary_operators) {
        if (row.token == p_token) {
            return &row;
        }
    }
    return nullptr;
}

// Assignments by token, from "=" on: the token order puts "**=" before "/=".
typedef ZYScriptParser::AssignmentNode ZYScriptAssignment;
// Indexed by token number minus TK_EQUAL, so the entries must follow the enum order of the
// assignment tokens. For example, TK_STAR_STAR_EQUAL sits four after TK_EQUAL, which gives
// ASSIGN_POWER here and OP_POWER in the parallel table.
const ZYScriptAssignment::Operation zyscript_assignment_operations[] = {
    ZYScriptAssignment::ASSIGN_PLAIN,    ZYScriptAssignment::ASSIGN_ADD,        ZYScriptAssignment::ASSIGN_SUBTRACT,
    ZYScriptAssignment::ASSIGN_MULTIPLY, ZYScriptAssignment::ASSIGN_POWER,      ZYScriptAssignment::ASSIGN_DIVIDE,
    ZYScriptAssignment::ASSIGN_MODULO,   ZYScriptAssignment::ASSIGN_SHIFT_LEFT, ZYScriptAssignment::ASSIGN_SHIFT_RIGHT,
    ZYScriptAssignment::ASSIGN_BIT_AND,  ZYScriptAssignment::ASSIGN_BIT_OR,     ZYScriptAssignment::ASSIGN_BIT_XOR,
};
// Uses the same index as the operation table. Plain "=" has no combining operator, so its slot
// holds OP_MAX.
const Variant::Operator zyscript_assignment_variant_ops[] = {
    Variant::OP_MAX,         Variant::OP_ADD,     Variant::OP_SUBTRACT, Variant::OP_MULTIPLY,
    Variant::OP_POWER,       Variant::OP_DIVIDE,  Variant::OP_MODULE,   Variant::OP_SHIFT_LEFT,
    Variant::OP_SHIFT_RIGHT, Variant::OP_BIT_AND, Variant::OP_BIT_OR,   Variant::OP_BIT_XOR,
};
// Checks length only. The assignment tokens must run without gaps from TK_EQUAL to TK_CARET_EQUAL
// for the subtraction in parse_assignment to stay in range.
static_assert(sizeof(zyscript_assignment_operations) / sizeof(zyscript_assignment_operations[0]) ==
                  ZYScriptTokenizer::Token::TK_CARET_EQUAL - ZYScriptTokenizer::Token::TK_EQUAL + 1,
              "one assignment operation per assignment token");
static_assert(sizeof(zyscript_assignment_variant_ops) / sizeof(zyscript_assignment_variant_ops[0]) ==
                  sizeof(zyscript_assignment_operations) / sizeof(zyscript_assignment_operations[0]),
              "one operator per assignment operation");

} // namespace

// --- The precedence loop ----------------------------------------------------------

ZYScriptParser::ExpressionNode *ZYScriptParser::parse_expression(bool p_can_assign, bool p_stop_on_assign) {
    // Entering at LEVEL_ASSIGNMENT admits the assignment rows, which carry that level. A whole
    // expression, including "=" and the compound forms, can therefore be read; p_can_assign
    // decides whether an assignment is accepted.
    return parse_precedence(LEVEL_ASSIGNMENT, p_can_assign, p_stop_on_assign);
}

// Reads one prefix form, then infix forms while the next token binds at least as tightly as
// p_precedence. Example for "a - b - c": the prefix yields a and "-" passes the test.
// parse_binary_operator reads the right side at LEVEL_ADDITION + 1, which stops before the second
// "-" and gives (a - b). The loop then sees "-" again and builds ((a - b) - c).
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_precedence(Precedence p_precedence, bool p_can_assign,
                                                                 bool p_stop_on_assign) {
    // Line structure inside brackets is not significant; the form that closes the bracket pops this.
    switch (current.type) {
        case Token::TK_BRACKET_OPEN:
        case Token::TK_BRACE_OPEN:
        case Token::TK_PARENTHESIS_OPEN:
            // Pushed before advance consumes the opener, so the tokens scanned inside the brackets
            // follow the bracket's line rule. parse_array, parse_dictionary and parse_grouping pop
            // it.
            push_multiline(true);
            break;
        default:
            break;
    }

    // A token the tokenizer reports as identifier-like uses the identifier row even when its type
    // is something else, so it reaches parse_identifier.
    const Token::Type prefix_type = current.is_identifier() ? Token::TK_IDENTIFIER : current.type;
    ParseFunction prefix_rule = get_rule(prefix_type)->prefix;
    if (prefix_rule == nullptr) {
        // The caller words the error. A bracket always has a prefix form, so nothing was pushed here.
        return nullptr;
    }

    // Prefix handlers read the token they were chosen for from previous, so it is consumed first;
    // they receive no left operand.
    advance();
    ExpressionNode *previous_operand = (this->*prefix_rule)(nullptr, p_can_assign);

    // The row is looked up again on each pass. A token whose level is below p_precedence ends this
    // call and is left for an outer call with a looser level.
    while (p_precedence <= get_rule(current.type)->precedence) {
        // The chain ends without consuming current in three cases: the operand failed, an "="
        // arrives when the caller asked to stop there (dictionary keys), or lambda_ended is set.
        if (previous_operand == nullptr || (p_stop_on_assign && current.type == Token::TK_EQUAL) || lambda_ended) {
            return previous_operand;
        }
        // An infix "(" or "[" opens a call or a subscript, and parse_call and parse_subscript pop
        // this push. "{" has no infix form, so it is not pushed here.
        if (current.type == Token::TK_PARENTHESIS_OPEN || current.type == Token::TK_BRACKET_OPEN) {
            push_multiline(true);
        }
        // The consumed operator is also in previous, which is where the infix handlers read it.
        const Token token = advance();
        ParseFunction infix_rule = get_rule(token.type)->infix;
        // The new node becomes the left operand for the next pass. p_can_assign is passed on so
        // that parse_assignment can reject an assignment where the caller disallowed it.
        previous_operand = (this->*infix_rule)(previous_operand, p_can_assign);
    }
    return previous_operand;
}

// --- Operand forms ------------------------------------------------------------------

ZYScriptParser::ExpressionNode *ZYScriptParser::parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign) {
    // Adapts to the rule-table signature; a literal needs neither the operand nor the flag.
    return parse_literal();
}

ZYScriptParser::LiteralNode *ZYScriptParser::parse_literal() {
    // The rule table reaches this only after a TK_LITERAL was consumed. A failure here means that
    // order was broken, so messages go to both the script error list and the engine log, and
    // nullptr is returned.
    if (previous.type != Token::TK_LITERAL) {
        push_error("Parser bug: parsing literal node without literal token.");
        ERR_FAIL_V_MSG(nullptr, "Parser bug: parsing literal node without literal token.");
    }
    LiteralNode *literal = alloc_node<LiteralNode>();
    // The token's literal Variant becomes the node's value as it is.
    literal->value = previous.literal;
    complete_extents(literal);
    return literal;
}

ZYScriptParser::ExpressionNode *ZYScriptParser::parse_self(ExpressionNode *p_previous_operand, bool p_can_assign) {
    // The error is recorded but the node is still built, so parsing goes on. Inside a lambda,
    // current_function is the lambda's FunctionNode, and parse_lambda copies its is_static from
    // the enclosing function. "self" in a lambda inside a static function is therefore caught here
    // too.
    if (current_function != nullptr && current_function->is_static) {
        push_error(R"(Cannot use "self" inside a static function.)");
    }
    SelfNode *self = alloc_node<SelfNode>();
    complete_extents(self);
    // Records the class being parsed as the one "self" belongs to.
    self->current_class = current_class;
    return self;
}

ZYScriptParser::ExpressionNode *ZYScriptParser::parse_identifier(ExpressionNode *p_previous_operand,
                                                                 bool p_can_assign) {
    return parse_identifier();
}

// Builds the node for the identifier token in previous. When current_suite reports a local of that
// name, it links the node to the declaration and counts one use on it.
ZYScriptParser::IdentifierNode *ZYScriptParser::parse_identifier() {
    // Precondition: the consumed token must be identifier-like. Otherwise the engine log gets a
    // message and nullptr is returned.
    ERR_FAIL_COND_V_MSG(!previous.is_identifier(), nullptr,
                        "Parser bug: parsing identifier node without identifier token.");
    IdentifierNode *identifier = alloc_node<IdentifierNode>();
    complete_extents(identifier);
    identifier->name = previous.literal;
    // An empty name is only logged, and the node is still built and returned.
    if (String(identifier->name).is_empty()) {
        print_line("Empty identifier found.");
    }
    // The suite is stored whether or not the name turns out to be local.
    identifier->suite = current_suite;

    // With no suite, or no matching local, the node is returned with source left at its default
    // and no usage counted.
    if (current_suite == nullptr || !current_suite->has_local(identifier->name)) {
        return identifier;
    }
    const SuiteNode::Local &declaration = current_suite->get_local(identifier->name);
    identifier->source_function = declaration.source_function;
    // Each declaration kind sets a matching source tag and pointer, then bumps that declaration's
    // usages counter. For-loop variables and pattern binds both use bind_source and differ only in
    // the tag.
    switch (declaration.type) {
        case SuiteNode::Local::CONSTANT:
            identifier->source = IdentifierNode::LOCAL_CONSTANT;
            identifier->constant_source = declaration.constant;
            declaration.constant->usages++;
            break;
        case SuiteNode::Local::VARIABLE:
            identifier->source = IdentifierNode::LOCAL_VARIABLE;
            identifier->variable_source = declaration.variable;
            declaration.variable->usages++;
            break;
        case SuiteNode::Local::PARAMETER:
            identifier->source = IdentifierNode::FUNCTION_PARAMETER;
            identifier->parameter_source = declaration.parameter;
            declaration.parameter->usages++;
            break;
        case SuiteNode::Local::FOR_VARIABLE:
            identifier->source = IdentifierNode::LOCAL_ITERATOR;
            identifier->bind_source = declaration.bind;
            declaration.bind->usages++;
            break;
        case SuiteNode::Local::PATTERN_BIND:
            identifier->source = IdentifierNode::LOCAL_BIND;
            identifier->bind_source = declaration.bind;
            declaration.bind->usages++;
            break;
        case SuiteNode::Local::UNDEFINED:
            // An UNDEFINED local is logged and nullptr is returned instead of the node, so the
            // caller sees a failed operand.
            ERR_FAIL_V_MSG(nullptr, "Undefined local found.");
    }
    return identifier;
}

// --- Operators --------------------------------------------------------------------

ZYScriptParser::ExpressionNode *ZYScriptParser::parse_unary_operator(ExpressionNode *p_previous_operand,
                                                                     bool p_can_assign) {
    // Prefix handler for "-", "+", "~", "not" and "!"; previous holds the operator.
    const Token::Type op_type = previous.type;
    UnaryOpNode *operation = alloc_node<UnaryOpNode>();

    // Each operator reads its operand at its own level. The operand's loop stops at any infix
    // token whose row level is below that level, so the level sets how much of what follows the
    // operator covers. Signs use LEVEL_SIGN, "~" uses LEVEL_BIT_NOT and logical not uses
    // LEVEL_LOGIC_NOT.
    Precedence operand_level = LEVEL_SIGN;
    switch (op_type) {
        case Token::TK_MINUS:
            operation->operation = UnaryOpNode::UNARY_NEGATIVE;
            operation->variant_op = Variant::OP_NEGATE;
            break;
        case Token::TK_PLUS:
            operation->operation = UnaryOpNode::UNARY_POSITIVE;
            operation->variant_op = Variant::OP_POSITIVE;
            break;
        case Token::TK_TILDE:
            operation->operation = UnaryOpNode::UNARY_COMPLEMENT;
            operation->variant_op = Variant::OP_BIT_NEGATE;
            operand_level = LEVEL_BIT_NOT;
            break;
        // This covers TK_NOT and TK_BANG, the other two rows that name this handler as their
        // prefix.
        default: // "not" and "!"
            operation->operation = UnaryOpNode::UNARY_LOGIC_NOT;
            operation->variant_op = Variant::OP_NOT;
            operand_level = LEVEL_LOGIC_NOT;
            break;
    }
    // Assignment is never allowed inside the operand.
    operation->operand = parse_precedence(operand_level, false);
    if (operation->operand == nullptr) {
        // The error is reported and the unary node is still returned, with a null operand.
        push_error(vformat(R"(Expected expression after "%s" operator.)", Token(op_type).get_name()));
    }
    complete_extents(operation);
    return operation;
}

// Infix handler for "not" after a left operand, at LEVEL_CONTENT_TEST. The "not" must be followed
// by "in", and "a not in b" becomes not(a in b).
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_binary_not_in_operator(ExpressionNode *p_previous_operand,
                                                                             bool p_can_assign) {
    // "not in" is the negation of the content test.
    UnaryOpNode *operation = alloc_node<UnaryOpNode>();
    // The wrapper's extents start at the left operand, so they cover the whole "a not in b" span.
    reset_extents(operation, p_previous_operand);
    update_extents(operation);
    consume(Token::TK_IN, R"(Expected "in" after "not" in content-test operator.)");
    // With "in" now in previous, parse_binary_operator finds its row and reads b at
    // LEVEL_CONTENT_TEST + 1.
    ExpressionNode *in_operation = parse_binary_operator(p_previous_operand, p_can_assign);
    operation->operation = UnaryOpNode::UNARY_LOGIC_NOT;
    operation->variant_op = Variant::OP_NOT;
    operation->operand = in_operation;
    complete_extents(operation);
    return operation;
}

// Shared infix handler for every row in zyscript_binary_operators. The right side is read one
// level above the operator's own, so chains at the same level group to the left: "2 ** 3 ** 2"
// becomes (2 ** 3) ** 2, and "a < b < c" becomes (a < b) < c.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_binary_operator(ExpressionNode *p_previous_operand,
                                                                      bool p_can_assign) {
    // Copied before the right side is parsed, because parsing it moves previous on.
    const Token op = previous;
    BinaryOpNode *operation = alloc_node<BinaryOpNode>();
    reset_extents(operation, p_previous_operand);
    update_extents(operation);

    const Precedence level = Precedence(get_rule(op.type)->precedence + 1);
    operation->left_operand = p_previous_operand;
    // Assignment is never allowed on the right side of a binary operator.
    operation->right_operand = parse_precedence(level, false);
    complete_extents(operation);

    // A missing right side is reported, but the node is kept with a null right operand.
    if (operation->right_operand == nullptr) {
        push_error(vformat(R"(Expected expression after "%s" operator.)", op.get_name()));
    }

    // The mapping is looked up after parsing, so the right side is consumed even for a token with
    // no row.
    const ZYScriptBinaryOperatorRow *row = zyscript_find_binary_operator(op.type);
    if (row == nullptr) {
        // Only "not" without "in" gets here.
        return nullptr;
    }
    operation->operation = row->operation;
    operation->variant_op = row->variant_op;
    return operation;
}

// Infix handler for "if". In "x if c else y", the left operand x is the value used when c holds.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_ternary_operator(ExpressionNode *p_previous_operand,
                                                                       bool p_can_assign) {
    TernaryOpNode *operation = alloc_node<TernaryOpNode>();
    reset_extents(operation, p_previous_operand);
    update_extents(operation);

    operation->true_expr = p_previous_operand;
    // The condition is read at LEVEL_CONDITIONAL, so a nested "if" is folded into it. "else" has
    // no infix form, which ends the condition.
    operation->condition = parse_precedence(LEVEL_CONDITIONAL, false);
    if (operation->condition == nullptr) {
        push_error(R"(Expected expression as ternary condition after "if".)");
    }

    // consume reports the message when "else" is missing, and the false branch is still attempted.
    consume(Token::TK_ELSE, R"(Expected "else" after ternary operator condition.)");

    // The false branch is read at the same level, so an "if" inside it forms a new ternary and
    // chains nest to the right. "a if p else b if q else c" becomes a if p else (b if q else c).
    operation->false_expr = parse_precedence(LEVEL_CONDITIONAL, false);
    if (operation->false_expr == nullptr) {
        push_error(R"(Expected expression after "else".)");
    }
    complete_extents(operation);
    return operation;
}

// Infix handler for "=" and every compound form. Each error path still parses the right-hand side
// with assignment disallowed, so its tokens are consumed and the caller gets that expression in
// place of an assignment.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_assignment(ExpressionNode *p_previous_operand,
                                                                 bool p_can_assign) {
    if (!p_can_assign) {
        push_error("Assignment is not allowed inside an expression.");
        // Example: in "x = y = 1", the value after the first "=" is parsed with p_can_assign
        // false. The second "=" lands here, reports the error and returns 1, so x's value becomes
        // 1 rather than y = 1.
        return parse_expression(false);
    }
    // parse_precedence never passes a null operand, but a direct call could. The right side is
    // still read in that case.
    if (p_previous_operand == nullptr) {
        return parse_expression(false);
    }
    // Attribute access is also a SubscriptNode, so these two node types cover all three target
    // kinds. A name in parentheses passes too, because parse_grouping returns the inner node
    // itself.
    if (p_previous_operand->type != Node::IDENTIFIER && p_previous_operand->type != Node::SUBSCRIPT) {
        push_error(R"(Only identifier, attribute access, and subscription access can be used as assignment target.)");
        return parse_expression(false);
    }

    AssignmentNode *assignment = alloc_node<AssignmentNode>();
    reset_extents(assignment, p_previous_operand);
    update_extents(assignment);

    // The token number minus TK_EQUAL indexes both assignment tables. For "-=", two after "=",
    // this gives ASSIGN_SUBTRACT with OP_SUBTRACT.
    const int row = previous.type - Token::TK_EQUAL;
    assignment->operation = zyscript_assignment_operations[row];
    assignment->variant_op = zyscript_assignment_variant_ops[row];
    assignment->assignee = p_previous_operand;
    // The value is a full expression with assignment disallowed, which turns a chained assignment
    // into the error above.
    assignment->assigned_value = parse_expression(false);
    if (assignment->assigned_value == nullptr) {
        push_error(R"(Expected an expression after "=".)");
    }
    complete_extents(assignment);
    return assignment;
}

// Prefix handler for "await". It reads its operand at LEVEL_AWAIT with assignment disallowed and
// marks the function being parsed as a coroutine. Inside a lambda, current_function is the
// lambda's own FunctionNode, so the lambda is marked rather than the function around it. With no
// function in scope, nothing is marked.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_await(ExpressionNode *p_previous_operand, bool p_can_assign) {
    AwaitNode *await = alloc_node<AwaitNode>();
    await->to_await = parse_precedence(LEVEL_AWAIT, false);
    if (await->to_await == nullptr) {
        push_error(R"(Expected signal or coroutine after "await".)");
    }
    complete_extents(await);
    if (current_function != nullptr) {
        current_function->is_coroutine = true;
    }
    return await;
}

// Infix handler for "as". "x as T" keeps x as the operand and reads T through parse_type. If no
// type can be read, the cast node is dropped and x is returned unchanged, so apart from the error
// the expression parses as if "as" were absent.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign) {
    CastNode *cast = alloc_node<CastNode>();
    reset_extents(cast, p_previous_operand);
    update_extents(cast);

    cast->operand = p_previous_operand;
    cast->cast_type = parse_type();
    complete_extents(cast);

    if (cast->cast_type == nullptr) {
        push_error(R"(Expected type specifier after "as".)");
        return p_previous_operand;
    }
    return cast;
}

// Infix handler for "is", which also covers "is not". The "not" is taken straight after "is", so
// "a is not T" becomes not(a is T). Both nodes start their extents at a.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign) {
    UnaryOpNode *not_node = nullptr;
    if (match(Token::TK_NOT)) {
        not_node = alloc_node<UnaryOpNode>();
        not_node->operation = UnaryOpNode::UNARY_LOGIC_NOT;
        not_node->variant_op = Variant::OP_NOT;
        reset_extents(not_node, p_previous_operand);
        update_extents(not_node);
    }

    TypeTestNode *type_test = alloc_node<TypeTestNode>();
    reset_extents(type_test, p_previous_operand);
    update_extents(type_test);

    type_test->operand = p_previous_operand;
    // Unlike parse_cast, a missing type keeps the test node in the tree, with a null test_type.
    type_test->test_type = parse_type();
    complete_extents(type_test);

    if (not_node != nullptr) {
        not_node->operand = type_test;
        complete_extents(not_node);
    }

    if (type_test->test_type == nullptr) {
        push_error(not_node != nullptr ? R"(Expected type specifier after "is not".)"
                                       : R"(Expected type specifier after "is".)");
    }
    if (not_node != nullptr) {
        return not_node;
    }
    return type_test;
}

// --- Containers and grouping ---------------------------------------------------------

ZYScriptParser::ExpressionNode *ZYScriptParser::parse_array(ExpressionNode *p_previous_operand, bool p_can_assign) {
    // Prefix handler for "[". parse_precedence pushed the multiline value before the bracket was
    // consumed.
    ArrayNode *array = alloc_node<ArrayNode>();

    // An empty "[]" skips the loop. For "[1, 2,]", 1 and 2 are added, the comma after 2 is
    // matched, and the next pass finds "]" and stops.
    if (!check(Token::TK_BRACKET_CLOSE)) {
        do {
            if (check(Token::TK_BRACKET_CLOSE)) {
                // Allow for trailing comma.
                break;
            }
            // A failed element is reported and left out, and the loop still goes on if a comma
            // follows.
            ExpressionNode *element = parse_expression(false);
            if (element == nullptr) {
                push_error(R"(Expected expression as array element.)");
            } else {
                array->elements.push_back(element);
            }
        } while (match(Token::TK_COMMA) && !is_at_end());
    }
    // Popped before "]" is consumed, so the token read after the closer follows the enclosing line
    // rule again.
    pop_multiline();
    consume(Token::TK_BRACKET_CLOSE, R"(Expected closing "]" after array elements.)");
    complete_extents(array);
    return array;
}

// Reads the separator after a dictionary key. The first entry fixes the style for the whole
// dictionary through r_decided: "=" selects KEY_EQUALS and ":" selects KEY_COLON. Later entries
// are checked against that style.
void ZYScriptParser::parse_dictionary_key_style(DictionaryNode *p_dictionary, ExpressionNode *p_key, bool &r_decided) {
    if (!r_decided) {
        if (check(Token::TK_EQUAL)) {
            p_dictionary->style = DictionaryNode::KEY_EQUALS;
        } else if (check(Token::TK_COLON)) {
            p_dictionary->style = DictionaryNode::KEY_COLON;
        } else {
            // r_decided is still set below, so a first key followed by neither separator leaves
            // the style as the node was created, and later entries cannot choose one.
            push_error(R"(Expected ":" or "=" after dictionary key.)");
        }
        r_decided = true;
    }

    // In colon style the key node is left untouched; only the separator is checked.
    if (p_dictionary->style == DictionaryNode::KEY_COLON) {
        if (match(Token::TK_COLON)) {
            return;
        }
        if (match(Token::TK_EQUAL)) {
            push_error(R"(Expected ":" after dictionary key. Mixing dictionary styles is not allowed.)");
            advance(); // Skip the value written after the wrong separator.
        } else {
            push_error(R"(Expected ":" after dictionary key.)");
        }
        return;
    }

    // Key-equals entries name their keys: only a name or a string may stand there.
    if (p_key != nullptr) {
        // The key check runs before the separator is taken, so a bad key and a bad separator are
        // both reported.
        const bool name_key = p_key->type == Node::IDENTIFIER;
        const bool text_key =
            p_key->type == Node::LITERAL && static_cast<LiteralNode *>(p_key)->value.get_type() == Variant::STRING;
        if (!name_key && !text_key) {
            push_error(R"(Expected identifier or string as Lua-style dictionary key (e.g "{ key = value }").)");
        }
    }
    if (match(Token::TK_EQUAL)) {
        // Separator found.
    } else if (match(Token::TK_COLON)) {
        push_error(R"(Expected "=" after dictionary key. Mixing dictionary styles is not allowed.)");
        advance(); // Skip the value written after the wrong separator.
    } else {
        push_error(R"(Expected "=" after dictionary key.)");
    }
    // An equals-style key is made a constant StringName: identifier x and literal "x" both yield
    // "x", so { x = 1 } and { "x" = 1 } give the same key. A non-string literal, already reported,
    // is converted through its String form as well.
    if (p_key != nullptr) {
        p_key->is_constant = true;
        if (p_key->type == Node::IDENTIFIER) {
            p_key->reduced_value = static_cast<IdentifierNode *>(p_key)->name;
        } else if (p_key->type == Node::LITERAL) {
            p_key->reduced_value = StringName(static_cast<LiteralNode *>(p_key)->value.operator String());
        }
    }
}

// Prefix handler for "{". Each entry is a key, a separator and a value; entries are split by
// commas, and a trailing comma is allowed.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_dictionary(ExpressionNode *p_previous_operand,
                                                                 bool p_can_assign) {
    DictionaryNode *dictionary = alloc_node<DictionaryNode>();

    // Local to this dictionary: the style is decided once, by the first key that reaches
    // parse_dictionary_key_style.
    bool decided = false;
    if (!check(Token::TK_BRACE_CLOSE)) {
        do {
            if (check(Token::TK_BRACE_CLOSE)) {
                // Allow for trailing comma.
                break;
            }

            // p_stop_on_assign stops the key before "=", so in { a = 1 } the key is a and the "="
            // is left for the style check. Only plain "=" stops it: "+=" would still be taken as
            // an infix form and reported as an assignment.
            ExpressionNode *key = parse_expression(false, true);
            if (key == nullptr) {
                push_error(R"(Expected expression as dictionary key.)");
            }
            parse_dictionary_key_style(dictionary, key, decided);

            ExpressionNode *value = parse_expression(false);
            if (value == nullptr) {
                push_error(R"(Expected expression as dictionary value.)");
            }

            // An entry whose halves both failed is dropped.
            if (key != nullptr || value != nullptr) {
                // A missing half is held by a null literal so that the entry keeps its place.
                if (key == nullptr) {
                    key = alloc_recovery_node<LiteralNode>();
                }
                if (value == nullptr) {
                    value = alloc_recovery_node<LiteralNode>();
                }
                dictionary->elements.push_back({key, value});
            }
        } while (match(Token::TK_COMMA) && !is_at_end());
    }
    // Popped before "}" is consumed, as in parse_array.
    pop_multiline();
    consume(Token::TK_BRACE_CLOSE, R"(Expected closing "}" after dictionary elements.)");
    complete_extents(dictionary);
    return dictionary;
}

// Prefix handler for "(". It returns the inner expression itself with no node for the parentheses,
// so "(a + b) * c" changes only the shape of the tree.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign) {
    ExpressionNode *grouped = parse_expression(false);
    // Popped even on failure, which keeps the push from parse_precedence balanced.
    pop_multiline();
    // When the inner expression fails, ")" is not consumed and is left for the surrounding parse.
    if (grouped == nullptr) {
        push_error(R"(Expected grouping expression.)");
    } else {
        consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after grouping expression.)*");
    }
    return grouped;
}

// Infix handler for ".". The result is a SubscriptNode with is_attribute set and the name in
// attribute, the same node type used for "[ ]" access.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign) {
    SubscriptNode *attribute = alloc_node<SubscriptNode>();
    reset_extents(attribute, p_previous_operand);
    update_extents(attribute);

    // Keywords are valid attribute names (obj.class, v.PI).
    if (current.is_node_name()) {
        // Keyword tokens are retyped in place to TK_IDENTIFIER so the consume below accepts them.
        // Their literal becomes a StringName for the IdentifierNode name.
        current.type = Token::TK_IDENTIFIER;
        if (current.literal.get_type() != Variant::STRING_NAME) {
            current.literal = StringName(current.literal.operator String());
        }
    }
    attribute->base = p_previous_operand;

    // When the name is missing, the node keeps only its base, with is_attribute false and
    // attribute null; parse_call checks for that null.
    if (!consume(Token::TK_IDENTIFIER, R"(Expected identifier after "." for attribute access.)")) {
        complete_extents(attribute);
        return attribute;
    }

    attribute->is_attribute = true;
    attribute->attribute = parse_identifier();
    complete_extents(attribute);
    return attribute;
}

// Infix handler for "[". parse_precedence's loop made the multiline push, and the index may be any
// expression without assignment.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign) {
    SubscriptNode *subscript = alloc_node<SubscriptNode>();
    reset_extents(subscript, p_previous_operand);
    update_extents(subscript);

    subscript->base = p_previous_operand;
    subscript->index = parse_expression(false);
    if (subscript->index == nullptr) {
        push_error(R"(Expected expression after "[".)");
    }

    pop_multiline();
    consume(Token::TK_BRACKET_CLOSE, R"(Expected "]" after subscription index.)");
    complete_extents(subscript);
    return subscript;
}

// --- Calls ----------------------------------------------------------------------------

bool ZYScriptParser::parse_super_callee(CallNode *p_call) {
    // Returns false when the call cannot go on; the multiline value has been popped then.
    p_call->is_super = true;
    // parse_precedence pushes only when an operand starts with a bracket, not for "super". On
    // success the value stays pushed and parse_call pops it after the arguments; each failing
    // return pops it here.
    push_multiline(true);
    if (match(Token::TK_PARENTHESIS_OPEN)) {
        // Implicit call to the parent's version of this function.
        if (current_function == nullptr) {
            push_error(R"(Cannot use implicit "super" call outside of a function.)");
            pop_multiline();
            return false;
        }
        // The name is copied from the function being parsed; a lambda without a name gives
        // "<anonymous>".
        p_call->function_name =
            current_function->identifier != nullptr ? current_function->identifier->name : StringName("<anonymous>");
        return true;
    }
    // A missing period is reported, and the name is still attempted.
    consume(Token::TK_PERIOD, R"(Expected "." or "(" after "super".)");
    if (!consume(Token::TK_IDENTIFIER, R"(Expected function name after ".".)")) {
        pop_multiline();
        return false;
    }
    // The name goes through parse_identifier and becomes both the callee and function_name.
    IdentifierNode *identifier = parse_identifier();
    p_call->callee = identifier;
    p_call->function_name = identifier->name;
    if (!consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after function name.)")) {
        pop_multiline();
        return false;
    }
    return true;
}

// Reads comma-separated arguments up to, but not including, ")". A trailing comma ends the list,
// and a failed argument is reported and left out. The caller pops multiline and consumes ")".
void ZYScriptParser::parse_call_arguments(CallNode *p_call) {
    do {
        if (check(Token::TK_PARENTHESIS_CLOSE)) {
            // Allow for trailing comma.
            break;
        }
        ExpressionNode *argument = parse_expression(false);
        if (argument == nullptr) {
            push_error(R"(Expected expression as the function argument.)");
        } else {
            p_call->arguments.push_back(argument);
        }
    } while (match(Token::TK_COMMA));
}

// Infix handler for "(" and prefix handler for "super". For super, parse_super_callee supplies the
// callee; otherwise the left operand is the callee.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_call(ExpressionNode *p_previous_operand, bool p_can_assign) {
    CallNode *call = alloc_node<CallNode>();

    if (previous.type == Token::TK_SUPER) {
        if (!parse_super_callee(call)) {
            complete_extents(call);
            // Returning nullptr makes parse_precedence end its chain at once.
            return nullptr;
        }
    } else {
        reset_extents(call, p_previous_operand);
        update_extents(call);
        call->callee = p_previous_operand;

        // function_name is known only for a plain name or an attribute access: "f(x)" gives f and
        // "obj.m(x)" gives m. A callee such as "a[0]" falls to the error below.
        if (call->callee->type == Node::IDENTIFIER) {
            call->function_name = static_cast<IdentifierNode *>(call->callee)->name;
        } else if (call->callee->type == Node::SUBSCRIPT && static_cast<SubscriptNode *>(call->callee)->is_attribute) {
            IdentifierNode *attribute = static_cast<SubscriptNode *>(call->callee)->attribute;
            if (attribute != nullptr) {
                call->function_name = attribute->name;
            }
        } else {
            // The error is reported, but the arguments are still parsed, so the tokens up to ")"
            // are consumed.
            push_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
        }
    }

    parse_call_arguments(call);

    pop_multiline();
    consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after call arguments.)*");
    complete_extents(call);
    return call;
}

// --- Node paths, preload -------------------------------------------------------------

ZYScriptParser::ExpressionNode *ZYScriptParser::parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign) {
    // Checks the token after the leading "$" or "%": it must be a node name, a literal, "/" or
    // "%".
    if (!current.is_node_name() && !check(Token::TK_LITERAL) && !check(Token::TK_SLASH) && !check(Token::TK_PERCENT)) {
        push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
        return nullptr;
    }
    // A literal is accepted only as a string, so a number after "$" fails here.
    if (check(Token::TK_LITERAL) && current.literal.get_type() != Variant::STRING) {
        push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
        return nullptr;
    }

    GetNodeNode *get_node = alloc_node<GetNodeNode>();

    // Only one of "$" and "%" leads; "%Name" is the unique-name form.
    if (previous.type == Token::TK_DOLLAR) {
        // After "$", a leading "/" is consumed here. match leaves it in previous, so the loop's
        // first pass appends it as the start of the path.
        match(Token::TK_SLASH);
    } else {
        // With a "%" lead, previous is still "%", so the loop's first pass writes "%" as the first
        // item of the path.
        get_node->use_dollar = false;
    }

    // Tracks the last path item to decide what may follow it: "%" only at the start or after "/",
    // and "/" only at the start or after a name.
    enum PathItem {
        PATH_START,
        PATH_SLASH,
        PATH_PERCENT,
        PATH_NODE_NAME,
    };
    PathItem last_item = PATH_START;

    // Each pass first handles a separator left in previous, then reads one name, then consumes the
    // next "/" or "%" or stops. Traces: "$Player/Sprite" gives "Player/Sprite", "$/root" gives
    // "/root" and "%Unique" gives "%Unique". "$A//B" fails when the second "/" arrives while
    // last_item is PATH_SLASH.
    while (true) {
        if (previous.type == Token::TK_PERCENT) {
            if (last_item != PATH_START && last_item != PATH_SLASH) {
                push_error(R"("%" is only valid in the beginning of a node name (either after "$" or after "/"))");
                complete_extents(get_node);
                return nullptr;
            }
            get_node->full_path += "%";
            last_item = PATH_PERCENT;
        } else if (previous.type == Token::TK_SLASH) {
            if (last_item != PATH_START && last_item != PATH_NODE_NAME) {
                push_error(R"("/" is only valid at the beginning of the path or after a node name.)");
                complete_extents(get_node);
                return nullptr;
            }
            get_node->full_path += "/";
            last_item = PATH_SLASH;
        }

        if (match(Token::TK_LITERAL)) {
            if (previous.literal.get_type() != Variant::STRING) {
                // The message names the separator that the bad literal followed.
                const char *lead = last_item == PATH_START ? "$" : (last_item == PATH_SLASH ? "/" : "%");
                push_error(vformat(R"(Expected node path as string or identifier after "%s".)", lead));
                complete_extents(get_node);
                return nullptr;
            }
            get_node->full_path += previous.literal.operator String();
            last_item = PATH_NODE_NAME;
        } else if (current.is_node_name()) {
            advance();
            get_node->full_path += previous.literal.operator String();
            last_item = PATH_NODE_NAME;
        } else if (!check(Token::TK_SLASH) && !check(Token::TK_PERCENT)) {
            push_error(vformat(R"(Unexpected "%s" in node path.)", current.get_name()));
            complete_extents(get_node);
            return nullptr;
        }

        // With no separator after the item, the path ends and the token stays current for the
        // enclosing expression.
        if (!match(Token::TK_SLASH) && !match(Token::TK_PERCENT)) {
            break;
        }
    }
    complete_extents(get_node);
    return get_node;
}

// Prefix handler for "preload". It pushes its own multiline value because the operand began with
// "preload", not a bracket. resolved_path starts as placeholder text, and the path expression is
// stored here without checks.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign) {
    PreloadNode *preload = alloc_node<PreloadNode>();
    preload->resolved_path = "<missing path>";

    push_multiline(true);
    consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after "preload".)");

    preload->path = parse_expression(false);
    if (preload->path == nullptr) {
        push_error(R"(Expected resource path after "(".)");
    }
    // An optional comma after the path is allowed.
    match(Token::TK_COMMA);

    pop_multiline();
    consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after preload path.)*");
    complete_extents(preload);
    return preload;
}

// --- Lambdas and removed forms ---------------------------------------------------------

ZYScriptParser::ExpressionNode *ZYScriptParser::parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign) {
    // Prefix handler for "func". It builds a LambdaNode wrapping a FunctionNode and parses the
    // signature and body with the parser's context switched to the lambda, then restores that
    // context.
    LambdaNode *lambda = alloc_node<LambdaNode>();
    lambda->parent_function = current_function;
    lambda->parent_lambda = current_lambda;

    FunctionNode *function = alloc_node<FunctionNode>();
    function->source_lambda = lambda;
    // The lambda inherits staticness from the enclosing function, and parse_self relies on that to
    // reject "self" in lambdas inside static functions.
    function->is_static = current_function != nullptr ? current_function->is_static : false;

    if (match(Token::TK_IDENTIFIER)) {
        function->identifier = parse_identifier();
    }

    // Whether the lambda sits inside brackets decides whether the tokenizer must treat the
    // indented body as a block inside an expression.
    const bool multiline_context = is_multiline();

    // The body's line structure counts again, even inside brackets.
    push_multiline(false);
    if (multiline_context) {
        tokenizer->push_expression_indented_block();
    }

    // The parameters sit inside parentheses, so their line structure is ignored again.
    push_multiline(true); // For the parameters.
    if (function->identifier != nullptr) {
        consume(Token::TK_PARENTHESIS_OPEN, R"(Expected opening "(" after lambda name.)");
    } else {
        consume(Token::TK_PARENTHESIS_OPEN, R"(Expected opening "(" after "func".)");
    }

    FunctionNode *previous_function = current_function;
    // From here on, current_function and current_lambda name the lambda, so await and self inside
    // it see the lambda's function.
    current_function = function;
    LambdaNode *previous_lambda = current_lambda;
    current_lambda = lambda;

    SuiteNode *body = alloc_node<SuiteNode>();
    body->parent_function = current_function;
    // The body records the enclosing suite as its parent_block.
    body->parent_block = current_suite;

    SuiteNode *previous_suite = current_suite;
    // current_suite points at the body only while the signature is parsed; parse_suite is given
    // the body directly.
    current_suite = body;
    parse_function_signature(function, body, "lambda");
    current_suite = previous_suite;

    const bool previous_in_lambda = in_lambda;
    in_lambda = true;
    // A loop around the lambda is not the lambda's loop.
    const bool could_break = can_break;
    const bool could_continue = can_continue;
    can_break = false;
    can_continue = false;

    // The body is parsed with in_lambda set and break/continue disallowed.
    function->body = parse_suite("lambda declaration", body, true);
    complete_extents(function);
    complete_extents(lambda);

    pop_multiline();

    if (multiline_context) {
        // Drop the line structure that closed the body; the brackets around it resume.
        while (current.type == Token::TK_NEWLINE || current.type == Token::TK_INDENT ||
               current.type == Token::TK_DEDENT) {
            // Tokens are scanned straight into current, bypassing advance, so previous still holds
            // the body's last consumed token.
            current = tokenizer->scan();
        }
        tokenizer->pop_expression_indented_block();
    }

    // The saved values are restored, so a nested lambda unwinds to its enclosing lambda and
    // function.
    current_function = previous_function;
    current_lambda = previous_lambda;
    in_lambda = previous_in_lambda;
    can_break = could_break;
    can_continue = could_continue;
    // The function is attached last, and the returned node carries the whole lambda.
    lambda->function = function;
    return lambda;
}

// Prefix handler for "yield". It reports the error and returns nullptr, so parse_precedence
// returns without reading an operand.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign) {
    push_error(R"("yield" was removed in Zyrel 4. Use "await" instead.)");
    return nullptr;
}

// In the rule table, only "?" names this infix handler. The "?" is consumed and reported, and the
// left operand is returned unchanged, so the expression goes on as if the "?" were absent.
ZYScriptParser::ExpressionNode *ZYScriptParser::parse_invalid_token(ExpressionNode *p_previous_operand,
                                                                    bool p_can_assign) {
    if (previous.type == Token::TK_QUESTION_MARK) {
        push_error(
            R"(Unexpected "?" in source. If you want a ternary operator, use "truthy_value if true_condition else falsy_value".)");
        return p_previous_operand;
    }
    return nullptr;
}
