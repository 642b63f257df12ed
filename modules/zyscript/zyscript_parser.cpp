/*
 * Parses zyscript source into a tree of nodes. parse() strips a completion marker from the source,
 * builds a text tokenizer and hands over to run_parse(), which drives parse_program through
 * advance, match, consume and end_statement. Nodes are chained through next from list, and clear()
 * frees that chain and resets every per-parse field, so one parser can be reused. Errors are
 * collected rather than thrown: push_error enters panic mode, and synchronize skips ahead to a
 * likely statement start. The annotation and built-in type tables are static, shared by every
 * parser, filled lazily under one mutex and emptied by cleanup().
 */
#include "modules/zyscript/zyscript_parser.h"

#include "core/error/error_macros.h"
#include "core/variant/vformat.h"

// Shared by all parser instances; static_tables_mutex guards filling and clearing them.
HashMap<StringName, ZYScriptParser::AnnotationInfo> ZYScriptParser::valid_annotations;
HashMap<StringName, Variant::Type> ZYScriptParser::builtin_types;
Mutex ZYScriptParser::static_tables_mutex;

namespace {

// Slot 0 is "NONE"; then there is one name per entry of ZYSCRIPT_NODE_KINDS, in list order, so a
// kind's enum value indexes its own name.
const char *const zyscript_node_kind_names[] = {"NONE",
#define ZYSCRIPT_NODE_KIND_NAME(m_kind, m_class) #m_kind,
                                                ZYSCRIPT_NODE_KINDS(ZYSCRIPT_NODE_KIND_NAME)
#undef ZYSCRIPT_NODE_KIND_NAME
};
static_assert(sizeof(zyscript_node_kind_names) / sizeof(zyscript_node_kind_names[0]) == 40, "39 node kinds after NONE");
static_assert(ZYScriptParser::Node::WHILE == 39 && ZYScriptParser::Node::ANNOTATION == 1);
#define ZYSCRIPT_NODE_KIND_CHECK(m_kind, m_class)                                                                      \
    static_assert(ZYScriptParser::m_class::KIND == ZYScriptParser::Node::m_kind, #m_class " carries its own kind");
// Expands to one assertion per node class, so adding a class with a mismatched KIND fails to
// compile.
ZYSCRIPT_NODE_KINDS(ZYSCRIPT_NODE_KIND_CHECK)
#undef ZYSCRIPT_NODE_KIND_CHECK
static_assert(ZYScriptParser::Node::SUITE == 33 && ZYScriptParser::Node::VARIABLE == 38);

} // namespace

// Any value outside the 40 table slots prints an error and returns "<error>" instead of reading
// past the table.
const char *ZYScriptParser::Node::get_kind_name(Type p_type) {
    ERR_FAIL_INDEX_V(int(p_type), int(sizeof(zyscript_node_kind_names) / sizeof(zyscript_node_kind_names[0])),
                     "<error>");
    return zyscript_node_kind_names[p_type];
}

// --- Construction and clearing ----------------------------------------------

ZYScriptParser::ZYScriptParser() {
    // Every constructed parser makes sure the shared annotation table exists, which also refills
    // it after cleanup().
    ensure_annotation_table();
}

ZYScriptParser::~ZYScriptParser() {
    clear();
}

// Once the mutex is held, a second thread sees the table already filled and skips registration.
void ZYScriptParser::ensure_annotation_table() {
    // Parsers are made on several threads; the first one fills the shared table.
    MutexLock lock(static_tables_mutex);
    if (valid_annotations.is_empty()) {
        register_annotations();
    }
}

// Walks the singly linked chain from list, taking the next pointer before deleting each node; list
// ends up null.
void ZYScriptParser::free_nodes() {
    while (list != nullptr) {
        Node *element = list;
        list = list->next;
        memdelete(element);
    }
}

// Resets everything one parse leaves behind, so parse() can start from a blank state on the same
// object.
void ZYScriptParser::clear() {
    free_nodes();
    _is_tool = false;
    script_path = String();
    for_completion = false;
    parse_body = true;
    panic_mode = false;
    can_break = false;
    can_continue = false;
    multiline_stack.clear();
    head = nullptr;
    errors.clear();
    if (tokenizer != nullptr) {
        memdelete(tokenizer);
        tokenizer = nullptr;
    }
    previous = Token();
    current = Token();
    current_class = nullptr;
    current_function = nullptr;
    current_lambda = nullptr;
    current_suite = nullptr;
    in_lambda = false;
    lambda_ended = false;
    annotation_stack.clear();
    nodes_in_progress.clear();
    // Last: dropping another script's parser may run its destructor.
    depended_parsers.clear();
}

// Empties both shared tables; later parsers refill the annotations in their constructor, and
// get_builtin_type refills the types on its next call.
void ZYScriptParser::cleanup() {
    MutexLock lock(static_tables_mutex);
    builtin_types.clear();
    valid_annotations.clear();
}

// --- Entry points -------------------------------------------------------------

Error ZYScriptParser::parse(const String &p_source_code, const String &p_script_path, bool p_for_completion,
                            bool p_parse_body) {
    // Earlier results are dropped first, including the node tree that head pointed into.
    clear();
    for_completion = p_for_completion;
    parse_body = p_parse_body;

    String source = p_source_code;
    int cursor_line = -1;
    int cursor_column = -1;
    if (for_completion) {
        // The completion cursor is marked by the first U+FFFF; tabs count four columns.
        int line = 1;
        int column = 1;
        for (int i = 0; i < source.length(); i++) {
            char32_t c = source[i];
            if (c == 0xFFFF) {
                cursor_line = line;
                cursor_column = column;
                source = source.substr(0, i) + source.substr(i + 1);
                break;
            }
            if (c == '\n') {
                line++;
                column = 1;
            } else {
                column += c == '\t' ? 4 : 1;
            }
        }
    }

    ZYScriptTokenizerText *text_tokenizer = memnew(ZYScriptTokenizerText);
    text_tokenizer->set_source_code(source);
    // Receives -1, -1 when completion is off or no marker was found.
    text_tokenizer->set_cursor_position(cursor_line, cursor_column);
    tokenizer = text_tokenizer;
    // Stored in simplified form so that find_class can compare it as a prefix of qualified names.
    script_path = p_script_path.simplify_path();
    return run_parse();
}

Error ZYScriptParser::run_parse() {
    current = tokenizer->scan();
    // Blank and comment-only lines at the top never reach the grammar.
    while (current.type == Token::TK_NEWLINE || current.type == Token::TK_ERROR) {
        if (current.type == Token::TK_ERROR) {
            // Scanning errors are recorded but skipped, so the grammar always starts on a real
            // token.
            push_error(current.literal);
        }
        current = tokenizer->scan();
    }

    // This false entry is the base of the stack; the matching pop leaves it empty and the
    // tokenizer in line mode.
    push_multiline(false);
    parse_program();
    pop_multiline();

    // The tokenizer lives only for one run; the result is OK only if no error at all was recorded.
    memdelete(tokenizer);
    tokenizer = nullptr;
    return errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

// --- Token cursor ------------------------------------------------------------

ZYScriptParser::Token ZYScriptParser::advance() {
    // Any token consumed ends the lambda-end state that end_statement may have set.
    lambda_ended = false;
    if (current.type == Token::TK_EOF) {
        // At end of stream, an error is printed and the end token is returned without scanning
        // further.
        ERR_FAIL_V_MSG(current, "ZYScript parser bug: Trying to advance past the end of stream.");
    }
    previous = current;
    current = tokenizer->scan();
    while (current.type == Token::TK_ERROR) {
        push_error(current.literal);
        current = tokenizer->scan();
    }
    // Every node still being built has its end moved to the token just consumed, except when that
    // token is a dedent, so a block does not stretch to the dedent's position.
    if (previous.type != Token::TK_DEDENT) {
        for (Node *node : nodes_in_progress) {
            update_extents(node);
        }
    }
    return previous;
}

bool ZYScriptParser::check(Token::Type p_token_type) const {
    // Accepts whatever Token::is_identifier reports, not only the exact identifier type.
    if (p_token_type == Token::TK_IDENTIFIER) {
        return current.is_identifier();
    }
    return current.type == p_token_type;
}

bool ZYScriptParser::match(Token::Type p_token_type) {
    if (!check(p_token_type)) {
        return false;
    }
    advance();
    return true;
}

bool ZYScriptParser::consume(Token::Type p_token_type, const String &p_error_message) {
    if (match(p_token_type)) {
        return true;
    }
    // On failure nothing is consumed, and the error is placed at the previous token.
    push_error(p_error_message);
    return false;
}

bool ZYScriptParser::is_at_end() const {
    return check(Token::TK_EOF);
}

bool ZYScriptParser::is_statement_end_token() const {
    return check(Token::TK_NEWLINE) || check(Token::TK_SEMICOLON) || check(Token::TK_EOF);
}

bool ZYScriptParser::is_statement_end() const {
    // Inside a lambda any token counts as an end, since the lambda's body line may close in the
    // middle of an enclosing expression.
    return lambda_ended || in_lambda || is_statement_end_token();
}

void ZYScriptParser::end_statement(const String &p_context) {
    // Reports and returns without consuming anything.
    if (!is_statement_end()) {
        push_error(
            vformat(R"(Expected end of statement after %s, found "%s" instead.)", p_context, current.get_name()));
        return;
    }
    bool found = false;
    while (is_statement_end() && !is_at_end()) {
        // Runs of line ends and semicolons close one statement together.
        if (match(Token::TK_NEWLINE) || match(Token::TK_SEMICOLON)) {
            found = true;
            continue;
        }
        // The flag can only still be set here if no token was matched on the way, since advance
        // clears it; the statement ends and the flag is dropped.
        if (lambda_ended) {
            lambda_ended = false;
            break;
        }
        // Inside a lambda another token belongs to the expression around it.
        if (!found) {
            lambda_ended = true;
        }
        break;
    }
}

// --- Errors and recovery -----------------------------------------------------

void ZYScriptParser::push_error(const String &p_message, const Node *p_origin) {
    // Panic mode stays on until synchronize; with no origin node, the error is placed at the
    // previous token.
    panic_mode = true;
    ParserError err;
    err.message = p_message;
    if (p_origin == nullptr) {
        err.line = previous.start_line;
        err.column = previous.start_column;
    } else {
        err.line = p_origin->start_line;
        err.column = p_origin->start_column;
    }
    errors.push_back(err);
}

void ZYScriptParser::synchronize() {
    panic_mode = false;
    while (!is_at_end()) {
        // Stops right after a line end or semicolon, or before a keyword that starts a declaration
        // or statement; at end of stream it stops regardless.
        if (previous.type == Token::TK_NEWLINE || previous.type == Token::TK_SEMICOLON) {
            return;
        }
        switch (current.type) {
            case Token::TK_ANNOTATION:
            case Token::TK_CLASS:
            case Token::TK_FUNC:
            case Token::TK_STATIC:
            case Token::TK_CONST:
            case Token::TK_SIGNAL:
            case Token::TK_VAR:
            case Token::TK_FOR:
            case Token::TK_WHILE:
            case Token::TK_MATCH:
            case Token::TK_RETURN:
                return;
            default:
                break;
        }
        advance();
    }
}

void ZYScriptParser::clear_unused_annotations() {
    // Each annotation left over gets its own error at its own position, then the stack is emptied.
    for (AnnotationNode *annotation : annotation_stack) {
        push_error(
            vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name),
            annotation);
    }
    annotation_stack.clear();
}

void ZYScriptParser::push_multiline(bool p_state) {
    multiline_stack.push_back(p_state);
    tokenizer->set_multiline_mode(p_state);
    // Inside brackets, line structure does not matter; newline, indent and dedent tokens already
    // scanned into current are dropped.
    if (p_state) {
        // Line structure inside brackets is not significant: drop what is already queued.
        while (current.type == Token::TK_NEWLINE || current.type == Token::TK_INDENT ||
               current.type == Token::TK_DEDENT) {
            current = tokenizer->scan();
        }
    }
}

void ZYScriptParser::pop_multiline() {
    ERR_FAIL_COND_MSG(multiline_stack.is_empty(),
                      "Parser bug: trying to pop from multiline stack without available value.");
    multiline_stack.pop_back();
    // The tokenizer returns to the enclosing state, or to line mode once the stack is empty.
    tokenizer->set_multiline_mode(multiline_stack.is_empty() ? false : multiline_stack.back()->get());
}

bool ZYScriptParser::is_multiline() const {
    return !multiline_stack.is_empty() && multiline_stack.back()->get();
}

// --- Extents ------------------------------------------------------------------

void ZYScriptParser::reset_extents(Node *p_node, const Token &p_token) {
    p_node->start_line = p_token.start_line;
    p_node->end_line = p_token.end_line;
    p_node->start_column = p_token.start_column;
    p_node->end_column = p_token.end_column;
}

void ZYScriptParser::reset_extents(Node *p_node, const Node *p_from) {
    p_node->start_line = p_from->start_line;
    p_node->end_line = p_from->end_line;
    p_node->start_column = p_from->start_column;
    p_node->end_column = p_from->end_column;
}

// Only the end moves; the start set by reset_extents stays.
void ZYScriptParser::update_extents(Node *p_node) {
    p_node->end_line = previous.end_line;
    p_node->end_column = previous.end_column;
}

void ZYScriptParser::complete_extents(Node *p_node) {
    // Entries above p_node are popped with one error each. Example: with [A, B, C] and p_node B, C
    // goes with one error, then B, leaving [A]. If p_node is absent, the stack empties and the
    // empty-stack error follows.
    while (!nodes_in_progress.is_empty() && nodes_in_progress[nodes_in_progress.size() - 1] != p_node) {
        ERR_PRINT("Parser bug: Mismatch in extents tracking stack.");
        nodes_in_progress.remove_at(nodes_in_progress.size() - 1);
    }
    if (nodes_in_progress.is_empty()) {
        ERR_PRINT("Parser bug: Extents tracking stack is empty.");
    } else {
        nodes_in_progress.remove_at(nodes_in_progress.size() - 1);
    }
}

// --- Services for the analyzer -----------------------------------------------

Ref<RefCounted> ZYScriptParser::get_depended_parser_for(const String &p_path) {
    const Ref<RefCounted> *stored = depended_parsers.getptr(p_path);
    if (stored != nullptr) {
        return *stored;
    }
    // Other scripts' parsers come from the script cache, which does not exist yet:
    // every path is unknown, and nothing is stored for it.
    return Ref<RefCounted>();
}

// Accepts three forms. The first is a name starting with the head class's name or with an empty
// first part. The second is one starting with script_path. The third is one starting with an inner
// class of head. The walk then descends one inner class per "::" part after the first.
ZYScriptParser::ClassNode *ZYScriptParser::find_class(const String &p_qualified_name) const {
    if (head == nullptr) {
        return nullptr;
    }
    String first = p_qualified_name.get_slice("::", 0);

    Vector<String> class_names;
    ClassNode *result = nullptr;
    if (first.is_empty() || (head->identifier != nullptr && first == String(head->identifier->name))) {
        class_names = p_qualified_name.split("::");
        result = head;
    } else if (p_qualified_name.begins_with(script_path)) {
        // Example: a name made of script_path followed by "::Inner" leaves "::Inner", which splits
        // into "" and "Inner"; the loop skips the empty first part.
        class_names = p_qualified_name.substr(script_path.length()).split("::");
        result = head;
    } else if (head->has_member(first) && head->get_member(first).type == ClassNode::Member::CLASS) {
        class_names = p_qualified_name.split("::");
        result = head->get_member(first).m_class;
    } else {
        return nullptr;
    }

    // Any part that is missing, or names a member that is not a class, makes the whole lookup
    // null.
    for (int i = 1; i < class_names.size(); i++) {
        const StringName name = class_names[i];
        if (!result->has_member(name)) {
            return nullptr;
        }
        const ClassNode::Member &member = result->get_member(name);
        if (member.type != ClassNode::Member::CLASS) {
            return nullptr;
        }
        result = member.m_class;
    }
    return result;
}

bool ZYScriptParser::has_class(const ClassNode *p_class) const {
    if (head == nullptr || p_class == nullptr) {
        return false;
    }
    // When head has no qualified name and p_class's starts with an empty part, only identity with
    // head can match.
    if (head->fqcn.is_empty() && p_class->fqcn.get_slice("::", 0).is_empty()) {
        return p_class == head;
    }
    if (!p_class->fqcn.begins_with(head->fqcn)) {
        return false;
    }
    // The class belongs to this parser only if resolving the rest of its name here leads back to
    // the same node.
    return find_class(p_class->fqcn.substr(head->fqcn.length())) == p_class;
}

Variant::Type ZYScriptParser::get_builtin_type(const StringName &p_type) {
    {
        MutexLock lock(static_tables_mutex);
        if (builtin_types.is_empty()) {
            // Slot 0 and OBJECT are left out, so neither name resolves; any unknown name returns
            // VARIANT_MAX.
            for (int i = 1; i < Variant::VARIANT_MAX; i++) {
                if (i == Variant::OBJECT) {
                    continue;
                }
                builtin_types[Variant::get_type_name(Variant::Type(i))] = Variant::Type(i);
            }
        }
    }
    const Variant::Type *found = builtin_types.getptr(p_type);
    return found == nullptr ? Variant::VARIANT_MAX : *found;
}

// --- Annotation records ---------------------------------------------------------

bool ZYScriptParser::AnnotationNode::apply(ZYScriptParser *p_this, Node *p_target, ClassNode *p_class) {
    // The flag is set before the lookup, so a second call returns true even if the first found no
    // record.
    if (is_applied) {
        return true;
    }
    is_applied = true;
    AnnotationInfo *record = valid_annotations.getptr(name);
    ERR_FAIL_NULL_V_MSG(record, false, vformat(R"(Annotation "%s" not found to apply.)", name));
    // Calls the parser member function stored in the record on p_this, passing this annotation and
    // its target.
    return (p_this->*(record->apply))(this, p_target, p_class);
}

bool ZYScriptParser::AnnotationNode::applies_to(uint32_t p_target_kinds) const {
    // target_kind is a bit set; the annotation fits when it shares any bit with p_target_kinds.
    // With no info, it never fits.
    return info != nullptr && (info->target_kind & p_target_kinds) != 0;
}

// --- Class members and locals -----------------------------------------------------

String ZYScriptParser::ClassNode::Member::get_type_name() const {
    static const char *const names[] = {"???",      "class", "constant",   "function", "signal",
                                        "variable", "enum",  "enum value", "group"};
    static_assert(sizeof(names) / sizeof(names[0]) == GROUP + 1, "one text per member kind");
    if (type < UNDEFINED || type > GROUP) {
        return "???";
    }
    return names[type];
}

void ZYScriptParser::ClassNode::add_member(const Member &p_member, const StringName &p_name) {
    // The index is taken before the push, so it equals the new member's position; a repeated name
    // repoints the index, while the older entry stays in members.
    members_indices[p_name] = members.size();
    members.push_back(p_member);
}

void ZYScriptParser::ClassNode::add_member_group(AnnotationNode *p_annotation) {
    // The member count keeps the keys of unnamed groups apart.
    StringName key = vformat("@group_%d_%s", members.size(), p_annotation->export_info.name);
    members_indices[key] = members.size();
    members.push_back(Member(Member::GROUP, p_annotation));
}

StringName ZYScriptParser::ClassNode::get_global_name() const {
    // Only a top-level class with an identifier has a global name; inner and unnamed classes give
    // an empty name.
    return (outer == nullptr && identifier != nullptr) ? identifier->name : StringName();
}

ZYScriptParser::SuiteNode::Local::Local(Type p_type, Node *p_node, const StringName &p_name,
                                        FunctionNode *p_source_function)
    : type(p_type), node(p_node), name(p_name), source_function(p_source_function) {
    // A local takes its source span from its declaring node, so p_node must not be null.
    start_line = p_node->start_line;
    end_line = p_node->end_line;
    start_column = p_node->start_column;
    end_column = p_node->end_column;
}

String ZYScriptParser::SuiteNode::Local::get_name() const {
    switch (type) {
        case UNDEFINED:
            return "<undefined>";
        case CONSTANT:
            return "constant";
        case VARIABLE:
            return "variable";
        case PARAMETER:
            return "parameter";
        case FOR_VARIABLE:
            return "for loop iterator";
        case PATTERN_BIND:
            return "pattern bind";
    }
    return String();
}

bool ZYScriptParser::SuiteNode::has_local(const StringName &p_name) const {
    // The search climbs parent_block links outward, so names from enclosing blocks are found too.
    for (const SuiteNode *suite = this; suite != nullptr; suite = suite->parent_block) {
        if (suite->locals_indices.has(p_name)) {
            return true;
        }
    }
    return false;
}

const ZYScriptParser::SuiteNode::Local &ZYScriptParser::SuiteNode::get_local(const StringName &p_name) const {
    const SuiteNode *suite = this;
    while (true) {
        const int *index = suite->locals_indices.getptr(p_name);
        if (index != nullptr) {
            return suite->locals[*index];
        }
        if (suite->parent_block == nullptr) {
            // A miss returns the outermost suite's empty record, never a null reference.
            return suite->empty;
        }
        suite = suite->parent_block;
    }
}

void ZYScriptParser::SuiteNode::add_local(const Local &p_local) {
    // A repeated name in the same suite repoints the index to the newest local.
    locals_indices[p_local.name] = locals.size();
    locals.push_back(p_local);
}

void ZYScriptParser::SuiteNode::add_local(ConstantNode *p_constant, FunctionNode *p_source_function) {
    // These helpers take the name from the node's identifier, which has to be set.
    add_local(Local(Local::CONSTANT, p_constant, p_constant->identifier->name, p_source_function));
}

void ZYScriptParser::SuiteNode::add_local(VariableNode *p_variable, FunctionNode *p_source_function) {
    add_local(Local(Local::VARIABLE, p_variable, p_variable->identifier->name, p_source_function));
}

void ZYScriptParser::SuiteNode::add_local(ParameterNode *p_parameter, FunctionNode *p_source_function) {
    add_local(Local(Local::PARAMETER, p_parameter, p_parameter->identifier->name, p_source_function));
}

void ZYScriptParser::SuiteNode::add_local(IdentifierNode *p_identifier, Local::Type p_type,
                                          FunctionNode *p_source_function) {
    add_local(Local(p_type, p_identifier, p_identifier->name, p_source_function));
}
