/*
 * Parses statement blocks and the statements inside them, including match branches and their
 * patterns, and builds the nodes with alloc_node. parse_suite runs the loop: it calls
 * parse_statement, which takes pending annotations and dispatches on the current token to one
 * sub-parser per keyword, then registers each declared constant or variable in current_suite.
 * Shared parser state links the methods. current_suite and current_function decide where locals
 * go, and can_break and can_continue are saved and restored around loop bodies. has_return and
 * has_continue flags climb from inner suites into current_suite, so if and match can tell whether
 * every path returns. lambda_ended and in_lambda let a lambda body stop at a token that belongs to
 * the surrounding expression.
 */
#include "modules/zyscript/zyscript_parser.h"

#include "core/error/error_macros.h"
#include "core/variant/vformat.h"

namespace {

// A block gives up after this many statements that produced nothing.
const int ZYSCRIPT_MAX_STATEMENT_FAILURES = 101;

// True for "_init" and "_static_init". The StringNames are built once, at the first call.
bool zyscript_is_constructor_name(const StringName &p_name) {
    static const StringName init_name("_init");
    static const StringName static_init_name("_static_init");
    return p_name == init_name || p_name == static_init_name;
}

} // namespace

// --- Suites ------------------------------------------------------------------------

ZYScriptParser::SuiteNode *ZYScriptParser::parse_suite(const String &p_context, SuiteNode *p_suite, bool p_for_lambda) {
    // A caller-supplied suite already carries preset state, such as a loop variable, pattern binds
    // or is_in_loop. Without one, a fresh suite is made.
    SuiteNode *suite = p_suite != nullptr ? p_suite : alloc_node<SuiteNode>();
    // current_suite is pushed here and restored from parent_block on every exit. Missing that
    // restore would leave later statements attached to this block.
    suite->parent_block = current_suite;
    suite->parent_function = current_function;
    current_suite = suite;

    // A lambda body does not inherit is_in_loop from the block around it, so a loop enclosing a
    // lambda does not count as a loop inside the lambda.
    if (!p_for_lambda && suite->parent_block != nullptr && suite->parent_block->is_in_loop) {
        suite->is_in_loop = true;
    }

    bool multiline = false;
    // A newline right after the colon selects an indented block. Otherwise the block is the
    // single-line form, such as "if x: a; b".
    if (match(Token::TK_NEWLINE)) {
        multiline = true;
    }

    if (multiline) {
        // With no indent, the empty suite is returned after current_suite is restored, so the
        // caller still gets a node.
        if (!consume(Token::TK_INDENT, vformat("Expected indented block after %s.", p_context))) {
            current_suite = suite->parent_block;
            complete_extents(suite);
            return suite;
        }
    }
    // Extents start at the first statement's token, not at the colon or the indent.
    reset_extents(suite, current);

    int failures = 0;
    // Multiline blocks run until a dedent. Single-line blocks continue only while each statement
    // ended with ";". For "if x: a;" followed by a newline, the loop comes back after "a" and
    // stops here, and the newline is consumed after the loop.
    do {
        if (is_at_end() || (!multiline && previous.type == Token::TK_SEMICOLON && check(Token::TK_NEWLINE))) {
            break;
        }
        Node *statement = parse_statement();
        // Null results include errors, but also annotation lines and a lambda-ending token. The
        // check comes before the increment, so the 102nd null in one block stops it.
        if (statement == nullptr) {
            if (failures == ZYSCRIPT_MAX_STATEMENT_FAILURES) {
                push_error("Too many statement errors.", suite);
                break;
            }
            failures++;
            continue;
        }
        suite->statements.push_back(statement);
        // Registered after the statement is parsed, so a variable's own initializer is parsed
        // before its name exists in this suite.
        declare_statement_locals(statement);
    } while ((multiline || previous.type == Token::TK_SEMICOLON) && !check(Token::TK_DEDENT) && !is_at_end() &&
             !lambda_ended);

    complete_extents(suite);

    // When a lambda ended inside this block, the dedent is optional, because the token that ended
    // it may belong to the outer expression.
    if (multiline) {
        if (!lambda_ended) {
            consume(Token::TK_DEDENT, vformat("Missing unindent at the end of %s.", p_context));
        } else {
            match(Token::TK_DEDENT);
        }
    } else if (previous.type == Token::TK_SEMICOLON) {
        consume(Token::TK_NEWLINE, vformat(R"(Expected newline after ";" at the end of %s.)", p_context));
    }

    // Tells the loops of enclosing suites that the lambda body is finished. This method does not
    // reset the flag.
    if (p_for_lambda) {
        lambda_ended = true;
    }
    current_suite = suite->parent_block;
    return suite;
}

// Only constant and variable statements declare names. A clash is reported, but the new local is
// still added afterwards.
void ZYScriptParser::declare_statement_locals(Node *p_statement) {
    if (p_statement->type != Node::CONSTANT && p_statement->type != Node::VARIABLE) {
        return;
    }
    AssignableNode *declaration = static_cast<AssignableNode *>(p_statement);
    const SuiteNode::Local &local = current_suite->get_local(declaration->identifier->name);
    // For a new constant, the clash is worded only as "constant" or "variable", based on the
    // existing local. For a new variable, the existing local's own get_name() is used.
    if (local.type != SuiteNode::Local::UNDEFINED) {
        const String kind = p_statement->type == Node::CONSTANT
                                ? String(local.type == SuiteNode::Local::CONSTANT ? "constant" : "variable")
                                : local.get_name();
        push_error(
            vformat(R"(There is already a %s named "%s" declared in this scope.)", kind, declaration->identifier->name),
            declaration->identifier);
    }
    if (p_statement->type == Node::CONSTANT) {
        current_suite->add_local(static_cast<ConstantNode *>(p_statement), current_function);
    } else {
        current_suite->add_local(static_cast<VariableNode *>(p_statement), current_function);
    }
}

// --- Statements -----------------------------------------------------------------

ZYScriptParser::Node *ZYScriptParser::parse_statement() {
    // Pending annotations are taken only when this statement is not itself another annotation, so
    // several annotation lines in a row all wait for the statement that follows them.
    List<AnnotationNode *> annotations;
    if (current.type != Token::TK_ANNOTATION) {
        annotations =
            take_pending_annotations(AnnotationInfo::STATEMENT, R"(Annotation "%s" cannot be applied to a statement.)");
    }

    Node *result = parse_statement_keyword(current.type);

    // When the statement failed, the collected annotations are attached to nothing.
    if (result != nullptr) {
        append_annotations(result->annotations, annotations);
    }
    // After an error put the parser in panic mode, synchronize skips ahead so the next statement
    // starts at a recovery point.
    if (panic_mode) {
        synchronize();
    }
    return result;
}

// Each keyword case advances past its keyword before calling its sub-parser, so the sub-parser
// starts at the token after the keyword. The default case does not advance, because the current
// token begins the expression.
ZYScriptParser::Node *ZYScriptParser::parse_statement_keyword(Token::Type p_keyword) {
    switch (p_keyword) {
        case Token::TK_PASS: {
            advance();
            PassNode *pass = alloc_node<PassNode>();
            complete_extents(pass);
            end_statement(R"("pass")");
            return pass;
        }
        case Token::TK_BREAKPOINT: {
            advance();
            BreakpointNode *breakpoint = alloc_node<BreakpointNode>();
            complete_extents(breakpoint);
            end_statement(R"("breakpoint")");
            return breakpoint;
        }
        case Token::TK_VAR:
            advance();
            return parse_variable(false, false);
        case Token::TK_CONST:
            advance();
            return parse_constant(false);
        case Token::TK_IF:
            advance();
            return parse_if("if");
        case Token::TK_FOR:
            advance();
            return parse_for();
        case Token::TK_WHILE:
            advance();
            return parse_while();
        case Token::TK_MATCH:
            advance();
            return parse_match();
        case Token::TK_BREAK:
            advance();
            return parse_break();
        case Token::TK_CONTINUE:
            advance();
            return parse_continue();
        case Token::TK_RETURN:
            advance();
            return parse_return();
        case Token::TK_ASSERT:
            advance();
            return parse_assert();
        // A statement annotation yields no node. parse_suite counts this null toward its failure
        // limit.
        case Token::TK_ANNOTATION:
            advance();
            parse_statement_annotation();
            return nullptr;
        default:
            return parse_expression_statement();
    }
}

ZYScriptParser::Node *ZYScriptParser::parse_expression_statement() {
    ExpressionNode *expression = parse_expression(true);
    // Inside a lambda, the token is left unconsumed so the enclosing expression can read it.
    // Outside a lambda, the parser advances past the token so it makes progress, and previous then
    // names the offending token in the message.
    if (expression == nullptr) {
        if (in_lambda) {
            // The token ends the lambda: it belongs to the expression around it.
            lambda_ended = true;
        } else {
            advance();
            push_error(vformat(R"(Expected statement, found "%s" instead.)", previous.get_name()));
        }
        return nullptr;
    }
    end_statement("expression");
    return expression;
}

ZYScriptParser::ReturnNode *ZYScriptParser::parse_return() {
    ReturnNode *return_node = alloc_node<ReturnNode>();
    // A value is parsed even for a constructor after the error is reported, so the rest of the
    // line is still consumed.
    if (!is_statement_end()) {
        if (current_function != nullptr && current_function->identifier != nullptr &&
            zyscript_is_constructor_name(current_function->identifier->name)) {
            push_error("Constructor cannot return a value.");
        }
        return_node->return_value = parse_expression(false);
    } else if (in_lambda && !is_statement_end_token()) {
        return_node->return_value = parse_expression(false);
    }
    complete_extents(return_node);
    // Marks only the current suite. parse_if and parse_match decide whether the enclosing suite
    // also always returns.
    current_suite->has_return = true;
    end_statement("return statement");
    return return_node;
}

void ZYScriptParser::parse_statement_annotation() {
    AnnotationNode *annotation = parse_annotation(AnnotationInfo::STATEMENT | AnnotationInfo::STANDALONE);
    if (annotation == nullptr) {
        return;
    }
    // Standalone annotations must end their line and take effect at once, with no target. Any
    // other annotation waits in annotation_stack for the next statement.
    if (annotation->info->target_kind & AnnotationInfo::STANDALONE) {
        if (previous.type != Token::TK_NEWLINE) {
            push_error("Expected newline after a standalone annotation.");
        }
        const String name = annotation->name;
        if (name == "@warning_ignore_start" || name == "@warning_ignore_restore") {
            annotation->apply(this, nullptr, nullptr);
        } else {
            push_error("Unexpected standalone annotation.");
        }
    } else {
        annotation_stack.push_back(annotation);
    }
}

ZYScriptParser::IfNode *ZYScriptParser::parse_if(const String &p_token) {
    IfNode *n_if = alloc_node<IfNode>();

    // A missing condition is reported, but parsing goes on to the colon and the block so later
    // errors are still found.
    n_if->condition = parse_expression(false);
    if (n_if->condition == nullptr) {
        push_error(vformat(R"(Expected conditional expression after "%s".)", p_token));
    }

    consume(Token::TK_COLON, vformat(R"(Expected ":" after "%s" condition.)", p_token));

    n_if->true_block = parse_suite(vformat(R"("%s" block)", p_token));
    n_if->true_block->parent_if = n_if;

    // A continue in the true block is passed up whether or not there is an else.
    if (n_if->true_block->has_continue) {
        current_suite->has_continue = true;
    }

    if (match(Token::TK_ELIF)) {
        n_if->false_block = parse_elif_block();
    } else if (match(Token::TK_ELSE)) {
        consume(Token::TK_COLON, R"(Expected ":" after "else".)");
        n_if->false_block = parse_suite(R"("else" block)");
    }
    complete_extents(n_if);

    // The enclosing suite always returns only when both branches return. "if a: return 1" alone
    // does not count, but adding "else: return 2" does. For an elif chain, the nested parse_if
    // marks its own block first, so if, elif and else all returning propagate up.
    if (n_if->false_block != nullptr) {
        if (n_if->false_block->has_return && n_if->true_block->has_return) {
            current_suite->has_return = true;
        }
        if (n_if->false_block->has_continue) {
            current_suite->has_continue = true;
        }
    }
    return n_if;
}

ZYScriptParser::SuiteNode *ZYScriptParser::parse_elif_block() {
    // An elif is an if standing alone in the false block of the one before it.
    SuiteNode *block = alloc_node<SuiteNode>();
    block->parent_function = current_function;
    block->parent_block = current_suite;
    // is_in_loop is copied by hand, because this block does not go through parse_suite.
    block->is_in_loop = current_suite->is_in_loop;
    SuiteNode *previous_suite = current_suite;
    current_suite = block;

    IfNode *elif = parse_if("elif");
    block->statements.push_back(elif);
    complete_extents(block);
    current_suite = previous_suite;
    return block;
}

ZYScriptParser::ForNode *ZYScriptParser::parse_for() {
    ForNode *n_for = alloc_node<ForNode>();

    // A missing loop variable is reported, but parsing continues, and no local is declared for the
    // loop variable.
    if (match(Token::TK_IDENTIFIER)) {
        n_for->variable = parse_identifier();
    } else {
        push_error(R"(Expected loop variable name after "for".)");
    }

    if (match(Token::TK_COLON)) {
        n_for->datatype_specifier = parse_type();
        if (n_for->datatype_specifier == nullptr) {
            push_error(R"(Expected type specifier after ":".)");
        }
    }

    if (n_for->datatype_specifier == nullptr) {
        consume(Token::TK_IN, R"(Expected "in" or ":" after "for" variable name.)");
    } else {
        consume(Token::TK_IN, R"(Expected "in" after "for" variable type specifier.)");
    }

    n_for->list = parse_expression(false);
    if (n_for->list == nullptr) {
        push_error(R"(Expected iterable after "in".)");
    }

    consume(Token::TK_COLON, R"(Expected ":" after "for" condition.)");

    // Saved and restored around the body, so that after a nested loop, break and continue are
    // again allowed only when they were allowed before.
    const bool could_break = can_break;
    const bool could_continue = can_continue;
    can_break = true;
    can_continue = true;

    SuiteNode *suite = alloc_node<SuiteNode>();
    if (n_for->variable != nullptr) {
        // The name is checked against the enclosing scope but declared in the body suite, so the
        // loop variable is visible only inside the body.
        const SuiteNode::Local &local = current_suite->get_local(n_for->variable->name);
        if (local.type != SuiteNode::Local::UNDEFINED) {
            push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", local.get_name(),
                               n_for->variable->name),
                       n_for->variable);
        }
        suite->add_local(n_for->variable, SuiteNode::Local::FOR_VARIABLE, current_function);
    }
    suite->is_in_loop = true;
    n_for->loop = parse_suite(R"("for" block)", suite);
    complete_extents(n_for);

    can_break = could_break;
    can_continue = could_continue;
    return n_for;
}

ZYScriptParser::WhileNode *ZYScriptParser::parse_while() {
    WhileNode *n_while = alloc_node<WhileNode>();

    n_while->condition = parse_expression(false);
    if (n_while->condition == nullptr) {
        push_error(R"(Expected conditional expression after "while".)");
    }

    consume(Token::TK_COLON, R"(Expected ":" after "while" condition.)");

    // Same save-and-restore of break and continue permission as in parse_for.
    const bool could_break = can_break;
    const bool could_continue = can_continue;
    can_break = true;
    can_continue = true;

    SuiteNode *suite = alloc_node<SuiteNode>();
    suite->is_in_loop = true;
    n_while->loop = parse_suite(R"("while" block)", suite);
    complete_extents(n_while);

    can_break = could_break;
    can_continue = could_continue;
    return n_while;
}

ZYScriptParser::BreakNode *ZYScriptParser::parse_break() {
    // The error does not stop parsing; a BreakNode is still returned.
    if (!can_break) {
        push_error(R"(Cannot use "break" outside of a loop.)");
    }
    BreakNode *break_node = alloc_node<BreakNode>();
    complete_extents(break_node);
    end_statement(R"("break")");
    return break_node;
}

ZYScriptParser::ContinueNode *ZYScriptParser::parse_continue() {
    if (!can_continue) {
        push_error(R"(Cannot use "continue" outside of a loop.)");
    }
    // Set even when continue is not allowed here, so has_continue still reaches enclosing if
    // blocks.
    current_suite->has_continue = true;
    ContinueNode *cont = alloc_node<ContinueNode>();
    complete_extents(cont);
    end_statement(R"("continue")");
    return cont;
}

ZYScriptParser::AssertNode *ZYScriptParser::parse_assert() {
    AssertNode *assert = alloc_node<AssertNode>();

    // Multiline mode lets the condition and message span lines inside the parentheses. Every exit
    // pops it, to keep the multiline stack balanced.
    push_multiline(true);
    consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after "assert".)");

    assert->condition = parse_expression(false);
    // Returning null here makes parse_suite count a failure, and the closing parenthesis is not
    // consumed.
    if (assert->condition == nullptr) {
        push_error("Expected expression to assert.");
        pop_multiline();
        complete_extents(assert);
        return nullptr;
    }

    // A trailing comma is accepted. "assert(x,)" has no message, and "assert(x, m,)" consumes the
    // second comma.
    if (match(Token::TK_COMMA) && !check(Token::TK_PARENTHESIS_CLOSE)) {
        assert->message = parse_expression(false);
        if (assert->message == nullptr) {
            push_error(R"(Expected error message for assert after ",".)");
            pop_multiline();
            complete_extents(assert);
            return nullptr;
        }
        match(Token::TK_COMMA);
    }

    pop_multiline();
    consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after assert expression.)*");

    complete_extents(assert);
    end_statement(R"("assert")");
    return assert;
}

// --- Match ----------------------------------------------------------------------

ZYScriptParser::MatchNode *ZYScriptParser::parse_match() {
    MatchNode *match_node = alloc_node<MatchNode>();

    match_node->test = parse_expression(false);
    if (match_node->test == nullptr) {
        push_error(R"(Expected expression to test after "match".)");
    }

    consume(Token::TK_COLON, R"(Expected ":" after "match" expression.)");
    consume(Token::TK_NEWLINE, R"(Expected a newline after "match" statement.)");

    // With no indented block, the match has no branches and does not affect has_return.
    if (!consume(Token::TK_INDENT, R"(Expected an indented block after "match" statement.)")) {
        complete_extents(match_node);
        return match_node;
    }

    bool all_have_return = true;
    bool have_wildcard = false;
    List<AnnotationNode *> pending;

    // "pass" lines are skipped. Annotations pile up in pending until the next branch takes them
    // all.
    while (!check(Token::TK_DEDENT) && !is_at_end()) {
        if (match(Token::TK_PASS)) {
            consume(Token::TK_NEWLINE, R"(Expected newline after "pass".)");
            continue;
        }
        if (match(Token::TK_ANNOTATION)) {
            parse_match_annotation(pending);
            continue;
        }

        MatchBranchNode *branch = parse_match_branch();
        append_annotations(branch->annotations, pending);
        pending.clear();

        if (branch->has_wildcard) {
            have_wildcard = true;
        }
        // A guarded wildcard branch counts as having no wildcard, because parse_match_branch
        // clears the flag when a guard is present.
        if (!branch->block->has_return) {
            all_have_return = false;
        }
        match_node->branches.push_back(branch);
    }
    complete_extents(match_node);

    consume(Token::TK_DEDENT, R"(Expected an indented block after "match" statement.)");

    // The enclosing suite always returns only when every branch returns and some branch matches
    // anything. Branches "1: return a" and "_: return b" qualify; without "_" they do not.
    if (all_have_return && have_wildcard) {
        current_suite->has_return = true;
    }

    // Annotations still pending at the end of the match are reported here.
    for (AnnotationNode *annotation : pending) {
        push_error(
            vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name),
            annotation);
    }
    return match_node;
}

// Inside a match block, only @warning_ignore may precede a branch. Any other annotation is
// reported and dropped.
void ZYScriptParser::parse_match_annotation(List<AnnotationNode *> &r_pending) {
    AnnotationNode *annotation = parse_annotation(AnnotationInfo::STATEMENT);
    if (annotation == nullptr) {
        return;
    }
    if (annotation->name == StringName("@warning_ignore")) {
        r_pending.push_back(annotation);
    } else {
        push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name), annotation);
    }
}

// Only the first pattern's binds are added, because a bind combined with more than one pattern is
// already an error. The guard and the body each get their own block, so each declares the binds
// separately.
ZYScriptParser::SuiteNode *ZYScriptParser::make_branch_block(PatternNode *p_first_pattern) {
    SuiteNode *block = alloc_node<SuiteNode>();
    if (p_first_pattern != nullptr) {
        for (const KeyValue<StringName, IdentifierNode *> &bind : p_first_pattern->binds) {
            block->add_local(bind.value, SuiteNode::Local::PATTERN_BIND, current_function);
        }
    }
    return block;
}

ZYScriptParser::MatchBranchNode *ZYScriptParser::parse_match_branch() {
    MatchBranchNode *branch = alloc_node<MatchBranchNode>();
    reset_extents(branch, current);

    bool has_bind = false;
    // In this do-while, continue jumps to the comma test, so a failed pattern is skipped and the
    // list goes on after the next comma.
    do {
        PatternNode *pattern = parse_match_pattern();
        if (pattern == nullptr) {
            continue;
        }
        if (!pattern->binds.is_empty()) {
            has_bind = true;
        }
        // has_bind stays set once seen. "1, var x" fails at the bind, and "var x, 1" fails at the
        // 1, since the first pattern added no error and the second finds a bind plus an earlier
        // pattern.
        if (has_bind && !branch->patterns.is_empty()) {
            push_error("Cannot use a variable bind with multiple patterns.");
        }
        if (pattern->pattern_type == PatternNode::PT_REST) {
            push_error("Rest pattern can only be used inside array and dictionary patterns.");
        } else if (pattern->pattern_type == PatternNode::PT_BIND || pattern->pattern_type == PatternNode::PT_WILDCARD) {
            branch->has_wildcard = true;
        }
        branch->patterns.push_back(pattern);
    } while (match(Token::TK_COMMA));

    if (branch->patterns.is_empty()) {
        push_error(R"(No pattern found for "match" branch.)");
    }
    PatternNode *first_pattern = branch->patterns.is_empty() ? nullptr : branch->patterns[0];

    bool has_guard = false;
    if (match(Token::TK_WHEN)) {
        has_guard = true;
        // The guard is parsed with its own block as current_suite, so the pattern's binds resolve
        // in the condition. current_suite is restored right after.
        SuiteNode *guard = make_branch_block(first_pattern);
        guard->parent_block = current_suite;
        SuiteNode *previous_suite = current_suite;
        current_suite = guard;
        ExpressionNode *condition = parse_expression(false);
        if (condition == nullptr) {
            push_error(R"(Expected expression for pattern guard after "when".)");
        } else {
            guard->statements.push_back(condition);
        }
        current_suite = previous_suite;
        complete_extents(guard);
        branch->guard_body = guard;
        // A guard may reject the value, so the branch no longer counts as matching everything.
        branch->has_wildcard = false;
    }

    // The message lists "when" as an alternative only while no guard has been read.
    if (!match(Token::TK_COLON)) {
        push_error(vformat(R"(Expected ":"%s after "match" %s.)", has_guard ? "" : R"( or "when")",
                           has_guard ? "pattern guard" : "patterns"));
        // Recover at the next line, which is read as the next branch.
        SuiteNode *recovery = alloc_recovery_node<SuiteNode>();
        recovery->parent_block = current_suite;
        recovery->parent_function = current_function;
        recovery->is_in_loop = current_suite->is_in_loop;
        branch->block = recovery;
        complete_extents(branch);
        while (!check(Token::TK_NEWLINE) && !is_at_end()) {
            advance();
        }
        match(Token::TK_NEWLINE);
        return branch;
    }

    // parse_suite sets the body's parent_block to current_suite and pushes it, so the binds added
    // by make_branch_block are visible in the body.
    SuiteNode *body = make_branch_block(first_pattern);
    branch->block = parse_suite("match pattern block", body);
    complete_extents(branch);
    return branch;
}

// Returns false after reporting an error. parse_match_pattern then drops the pattern.
bool ZYScriptParser::parse_bind_pattern(PatternNode *p_pattern, PatternNode *p_root_pattern) {
    if (!consume(Token::TK_IDENTIFIER, R"(Expected bind name after "var".)")) {
        return false;
    }
    p_pattern->pattern_type = PatternNode::PT_BIND;
    p_pattern->bind = parse_identifier();

    // Binds of nested patterns are stored on the root pattern, so in "[var a, {"k": var a}]" the
    // second "a" is found as a duplicate.
    PatternNode *bind_owner = p_root_pattern != nullptr ? p_root_pattern : p_pattern;
    const StringName name = p_pattern->bind->name;
    if (p_root_pattern != nullptr && p_root_pattern->has_bind(name)) {
        push_error(vformat(R"(Bind variable name "%s" was already used in this pattern.)", name));
        return false;
    }
    // A bind may not reuse any name that current_suite already reports as a local.
    if (current_suite->has_local(name)) {
        push_error(vformat(R"(There's already a %s named "%s" in this scope.)",
                           current_suite->get_local(name).get_name(), name));
        return false;
    }
    bind_owner->binds[name] = p_pattern->bind;
    return true;
}

void ZYScriptParser::parse_array_pattern(PatternNode *p_pattern, PatternNode *p_root_pattern) {
    push_multiline(true);
    // Skips the "[" itself, which is why the caller does not advance first.
    advance();
    p_pattern->pattern_type = PatternNode::PT_ARRAY;
    PatternNode *root = p_root_pattern != nullptr ? p_root_pattern : p_pattern;
    do {
        // An empty "[]" or a trailing comma ends the list without an error.
        if (check(Token::TK_BRACKET_CLOSE) || is_at_end()) {
            break;
        }
        PatternNode *sub_pattern = parse_match_pattern(root);
        if (sub_pattern == nullptr) {
            continue;
        }
        // An element after ".." is reported but still added. "[1, .., 2]" reports once, at 2.
        if (p_pattern->rest_used) {
            push_error(R"(The ".." pattern must be the last element in the pattern array.)");
        } else if (sub_pattern->pattern_type == PatternNode::PT_REST) {
            p_pattern->rest_used = true;
        }
        p_pattern->array.push_back(sub_pattern);
    } while (match(Token::TK_COMMA));
    consume(Token::TK_BRACKET_CLOSE, R"(Expected "]" to close the array pattern.)");
    pop_multiline();
}

void ZYScriptParser::parse_dictionary_pattern(PatternNode *p_pattern, PatternNode *p_root_pattern) {
    push_multiline(true);
    advance();
    p_pattern->pattern_type = PatternNode::PT_DICTIONARY;
    PatternNode *root = p_root_pattern != nullptr ? p_root_pattern : p_pattern;
    do {
        if (check(Token::TK_BRACE_CLOSE) || is_at_end()) {
            break;
        }
        // A ".." rest entry is stored with a null key and is not parsed as a pattern.
        if (match(Token::TK_PERIOD_PERIOD)) {
            if (p_pattern->rest_used) {
                push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
            } else {
                PatternNode *sub_pattern = alloc_node<PatternNode>();
                complete_extents(sub_pattern);
                sub_pattern->pattern_type = PatternNode::PT_REST;
                p_pattern->dictionary.push_back({nullptr, sub_pattern});
                p_pattern->rest_used = true;
            }
            continue;
        }

        ExpressionNode *key = parse_expression(false);
        if (key == nullptr) {
            push_error(R"(Expected expression as key for dictionary pattern.)");
        }
        // A key with a value must not be a rest pattern, and it must not follow "..". Entries that
        // fail these checks are reported and left out.
        if (match(Token::TK_COLON)) {
            PatternNode *value = parse_match_pattern(root);
            if (value == nullptr) {
                continue;
            }
            if (p_pattern->rest_used) {
                push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
            } else if (value->pattern_type == PatternNode::PT_REST) {
                push_error(R"(The ".." pattern cannot be used as a value.)");
            } else {
                p_pattern->dictionary.push_back({key, value});
            }
        } else {
            // A key alone only tests that the key is there.
            p_pattern->dictionary.push_back({key, nullptr});
        }
    } while (match(Token::TK_COMMA));
    consume(Token::TK_BRACE_CLOSE, R"(Expected "}" to close the dictionary pattern.)");
    pop_multiline();
}

// The pattern kind is chosen by the current token. Bind, wildcard and rest patterns advance past
// their token here, while the array and dictionary helpers advance past their own opening token.
ZYScriptParser::PatternNode *ZYScriptParser::parse_match_pattern(PatternNode *p_root_pattern) {
    PatternNode *pattern = alloc_node<PatternNode>();
    reset_extents(pattern, current);

    switch (current.type) {
        case Token::TK_VAR:
            advance();
            if (!parse_bind_pattern(pattern, p_root_pattern)) {
                complete_extents(pattern);
                return nullptr;
            }
            break;
        case Token::TK_UNDERSCORE:
            advance();
            pattern->pattern_type = PatternNode::PT_WILDCARD;
            break;
        case Token::TK_PERIOD_PERIOD:
            advance();
            pattern->pattern_type = PatternNode::PT_REST;
            break;
        case Token::TK_BRACKET_OPEN:
            parse_array_pattern(pattern, p_root_pattern);
            break;
        case Token::TK_BRACE_OPEN:
            parse_dictionary_pattern(pattern, p_root_pattern);
            break;
        default: {
            ExpressionNode *expression = parse_expression(false);
            if (expression == nullptr) {
                push_error("Expected expression for match pattern.");
                complete_extents(pattern);
                return nullptr;
            }
            // A plain literal becomes PT_LITERAL. Any other expression, such as a constant name,
            // becomes PT_EXPRESSION.
            if (expression->type == Node::LITERAL) {
                pattern->pattern_type = PatternNode::PT_LITERAL;
                pattern->literal = static_cast<LiteralNode *>(expression);
            } else {
                pattern->pattern_type = PatternNode::PT_EXPRESSION;
                pattern->expression = expression;
            }
        } break;
    }

    complete_extents(pattern);
    return pattern;
}
