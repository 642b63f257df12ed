/*
 * Parses the declaration level of a script into a tree of ClassNode objects: first the header
 * (script annotations, doc strings, class_name and extends), then the class body with its
 * variables, properties, constants, signals, enums, functions and inner classes. Control runs from
 * parse_program to parse_class_body, which sends each member keyword through parse_class_member;
 * that template takes the waiting annotations off annotation_stack, calls the member's own parse
 * function and registers the result on current_class. The state current_class, current_function
 * and current_suite is swapped before a nested construct is parsed and restored after it, and
 * annotation_stack holds annotations until the member after them claims them. Errors go through
 * push_error, and after each header or body step panic_mode triggers synchronize.
 */
#include "modules/zyscript/zyscript_parser.h"

#include "core/error/error_macros.h"
#include "core/variant/vformat.h"

namespace {

// A script path ending in the pre-tokenised extension names the same class as its source.
String zyscript_canonicalize_path(const String &p_path) {
    // Only the extension is swapped, so "dir/a.zyc" becomes "dir/a.zy" and every other path is
    // returned unchanged.
    if (p_path.get_extension() == "zyc") {
        return p_path.get_basename() + ".zy";
    }
    return p_path;
}

// Words that were keywords once; met where a member should start, they get a pointer to what replaced them.
struct ZYScriptRemovedKeyword {
    const char *word;
    const char *message;
};

// Searched in order by zyscript_removed_keyword_message; each word is distinct, so the order of
// entries has no effect on which message is chosen.
const ZYScriptRemovedKeyword zyscript_removed_keywords[] = {
    {"export",
     R"(The "export" keyword was removed in Zyrel 4. Use an export annotation ("@export", "@export_range", etc.) instead.)"},
    {"tool", R"(The "tool" keyword was removed in Zyrel 4. Use the "@tool" annotation instead.)"},
    {"onready", R"(The "onready" keyword was removed in Zyrel 4. Use the "@onready" annotation instead.)"},
    {"remote", R"(The "remote" keyword was removed in Zyrel 4. Use the "@rpc" annotation with "any_peer" instead.)"},
    {"remotesync",
     R"(The "remotesync" keyword was removed in Zyrel 4. Use the "@rpc" annotation with "any_peer" and "call_local" instead.)"},
    {"puppet", R"(The "puppet" keyword was removed in Zyrel 4. Use the "@rpc" annotation with "authority" instead.)"},
    {"puppetsync",
     R"(The "puppetsync" keyword was removed in Zyrel 4. Use the "@rpc" annotation with "authority" and "call_local" instead.)"},
    {"master",
     R"(The "master" keyword was removed in Zyrel 4. Use the "@rpc" annotation with "any_peer" and perform a check inside the function instead.)"},
    {"mastersync",
     R"(The "mastersync" keyword was removed in Zyrel 4. Use the "@rpc" annotation with "any_peer" and "call_local", and perform a check inside the function instead.)"},
};
// Fixes the table at nine entries, so adding or removing a keyword also needs this count changed
// or the build fails.
static_assert(sizeof(zyscript_removed_keywords) / sizeof(zyscript_removed_keywords[0]) == 9);

// A linear scan over the table; a word that is not listed gives nullptr, which parse_class_body
// treats as "use the generic unexpected-token error".
const char *zyscript_removed_keyword_message(const String &p_word) {
    for (const ZYScriptRemovedKeyword &keyword : zyscript_removed_keywords) {
        if (p_word == keyword.word) {
            return keyword.message;
        }
    }
    return nullptr;
}

// The function-local static builds the StringName once, on the first call, and every later call
// returns that same object; check_static_constructor compares function names against it.
const StringName &zyscript_static_init_name() {
    static const StringName name("_static_init");
    return name;
}

// The class entry kind of each member declaration kind.
ZYScriptParser::ClassNode::Member::Type zyscript_member_type(ZYScriptParser::Node::Type p_kind) {
    typedef ZYScriptParser::ClassNode::Member Member;
    switch (p_kind) {
        case ZYScriptParser::Node::CLASS:
            return Member::CLASS;
        case ZYScriptParser::Node::CONSTANT:
            return Member::CONSTANT;
        case ZYScriptParser::Node::FUNCTION:
            return Member::FUNCTION;
        case ZYScriptParser::Node::SIGNAL:
            return Member::SIGNAL;
        case ZYScriptParser::Node::VARIABLE:
            return Member::VARIABLE;
        case ZYScriptParser::Node::ENUM:
            return Member::ENUM;
        default:
            break;
    }
    return Member::UNDEFINED;
}

// Returned by get_missing_annotation_message when a script writes "@tutorial", pointing the user
// to the doc-comment form.
const char *const ZYSCRIPT_TUTORIAL_MESSAGE =
    R"("@tutorial" annotation does not exist. Use "## @tutorial(Title): https://example.com/tutorial" instead.)";

} // namespace

// --- Program and classes ------------------------------------------------------

void ZYScriptParser::append_annotations(List<AnnotationNode *> &r_to, const List<AnnotationNode *> &p_from) {
    // Appends in the source order of p_from and leaves p_from unchanged; entries already in r_to
    // stay ahead of the new ones.
    for (AnnotationNode *annotation : p_from) {
        r_to.push_back(annotation);
    }
}

// Hands every waiting annotation to p_target and then empties the stack, so none of them can later
// be taken by a member as well.
void ZYScriptParser::move_pending_annotations(Node *p_target) {
    append_annotations(p_target->annotations, annotation_stack);
    annotation_stack.clear();
}

// When current is not a string literal, nothing is consumed and false is returned, so callers can
// try a doc string first and fall back to other handling. Once a string is consumed, a missing
// newline is reported but true is still returned.
bool ZYScriptParser::parse_doc_comment_string() {
    if (!check(Token::TK_LITERAL) || current.literal.get_type() != Variant::STRING) {
        return false;
    }
    advance();
    if (!match(Token::TK_NEWLINE)) {
        push_error("Expected newline after comment string.");
    }
    return true;
}

bool ZYScriptParser::handle_standalone_annotation(AnnotationNode *p_annotation) {
    // Returns whether the annotation was an export group, which ends the script header.
    if (previous.type != Token::TK_NEWLINE) {
        push_error("Expected newline after a standalone annotation.");
    }
    const String name = p_annotation->name;
    // Group and category annotations are not applied to a node; they are stored on the current
    // class as a member group.
    if (name == "@export_category" || name == "@export_group" || name == "@export_subgroup") {
        current_class->add_member_group(p_annotation);
        return true;
    }
    if (name == "@warning_ignore_start" || name == "@warning_ignore_restore") {
        // The warning-ignore region markers are applied at once, with no target node and no class.
        p_annotation->apply(this, nullptr, nullptr);
    } else {
        push_error("Unexpected standalone annotation.");
    }
    return false;
}

// The mask 0xFF with the STATEMENT bit cleared lets parse_annotation accept any annotation in the
// header except statement-only ones, which it reports as not allowed at this level.
void ZYScriptParser::parse_program_header_annotation(bool &r_header_ended) {
    AnnotationNode *annotation = parse_annotation(0xFF & ~AnnotationInfo::STATEMENT);
    if (annotation == nullptr) {
        return;
    }
    const uint32_t targets = annotation->info->target_kind;
    // The CLASS test comes first, so an annotation that can target the class waits on the stack;
    // class_name, extends or end of file later move it onto head.
    if (targets & AnnotationInfo::CLASS) {
        annotation_stack.push_back(annotation);
    } else if (targets & AnnotationInfo::SCRIPT) {
        // Pending class annotations go to head before any script annotation. Of these, @tool,
        // @icon and @static_unload take effect right away, and the others are only recorded on
        // head.
        move_pending_annotations(head);
        const String name = annotation->name;
        if (name == "@tool" || name == "@icon" || name == "@static_unload") {
            annotation->apply(this, head, nullptr);
        } else {
            head->annotations.push_back(annotation);
        }
    } else if (targets & AnnotationInfo::STANDALONE) {
        // Only an export group or category ends the header here; warning-ignore markers let header
        // parsing continue.
        if (handle_standalone_annotation(annotation)) {
            r_header_ended = true;
        }
    } else {
        // An annotation for some member ends the header: it stays on the stack for the first
        // member of the body, and the class_name/extends loop below is skipped.
        annotation_stack.push_back(annotation);
        r_header_ended = true;
    }
}

void ZYScriptParser::parse_program() {
    head = alloc_node<ClassNode>();
    head->start_line = 1;
    head->end_line = 1;
    // The class name starts as the canonical script path, so "dir/a.zyc" and "dir/a.zy" give the
    // same name; parse_class_name replaces it with the global name.
    head->fqcn = zyscript_canonicalize_path(script_path);
    current_class = head;

    bool header_ended = false;
    // Takes the annotations and doc strings that come before class_name or extends, and stops at
    // the first token that is neither.
    while (!header_ended && !check(Token::TK_EOF)) {
        if (match(Token::TK_ANNOTATION)) {
            parse_program_header_annotation(header_ended);
        } else if (!parse_doc_comment_string()) {
            break;
        }
    }

    if (current.type == Token::TK_CLASS_NAME || current.type == Token::TK_EXTENDS) {
        reset_extents(head, current);
    }

    // Accepts class_name and extends in either order, each at most once, with doc strings between
    // them. The loop stops at end of file or at the first token that is none of these, and that
    // token is left for the body.
    while (!header_ended) {
        bool done = false;
        switch (current.type) {
            case Token::TK_CLASS_NAME:
                // Waiting annotations go to head before the keyword is consumed, so an annotation
                // written just above class_name decorates the script class.
                move_pending_annotations(head);
                advance();
                // A non-null identifier means class_name was already parsed; the second one is
                // reported and its tokens are left for synchronize.
                if (head->identifier != nullptr) {
                    push_error(R"("class_name" can only be used once.)");
                } else {
                    parse_class_name();
                }
                break;
            case Token::TK_EXTENDS:
                move_pending_annotations(head);
                advance();
                if (head->extends_used) {
                    push_error(R"("extends" can only be used once.)");
                } else {
                    parse_extends();
                    end_statement("superclass");
                }
                break;
            case Token::TK_EOF:
                move_pending_annotations(head);
                done = true;
                break;
            default:
                // A doc string is consumed and the loop goes on; any other token ends the header
                // without being consumed.
                done = !parse_doc_comment_string();
                break;
        }
        // Recovery runs after every header step, so one bad statement does not stop later
        // class_name or extends lines from being read.
        if (panic_mode) {
            synchronize();
        }
        if (done) {
            break;
        }
    }

    // @abstract on the script class is applied only after the whole header is read, and is_applied
    // keeps an annotation that already ran from running twice.
    for (AnnotationNode *annotation : head->annotations) {
        if (annotation->name == StringName("@abstract") && !annotation->is_applied) {
            annotation->apply(this, head, nullptr);
        }
    }

    if (!parse_body) {
        return;
    }

    // true makes the body loop run until a dedent or end of file rather than stop after a single
    // member.
    parse_class_body(true);
    head->end_line = current.end_line;
    head->end_column = current.end_column;
    complete_extents(head);

    // The body loop stops at a dedent without consuming it, so a stray top-level dedent leaves
    // tokens here and this error is reported.
    if (!check(Token::TK_EOF)) {
        push_error("Expected end of file.");
    }

    // Runs last, once no member is left to claim annotations still on the stack.
    clear_unused_annotations();
}

void ZYScriptParser::parse_class_name() {
    // When the name is missing, fqcn keeps the path-based name, and the optional extends on the
    // same line is still tried.
    if (consume(Token::TK_IDENTIFIER, R"(Expected identifier for the global class name after "class_name".)")) {
        current_class->identifier = parse_identifier();
        current_class->fqcn = String(current_class->identifier->name);
    }
    if (match(Token::TK_EXTENDS)) {
        // The base may follow on the same line.
        parse_extends();
        end_statement("superclass");
    } else {
        end_statement("class_name statement");
    }
}

void ZYScriptParser::parse_extends() {
    // Set before anything is parsed, so the duplicate checks see extends as used even when the
    // rest of the clause fails.
    current_class->extends_used = true;

    // Accepts a path string, a path followed by a dotted chain, or a plain dotted chain; for
    // example extends "base.zy".Inner stores "base.zy" as extends_path and Inner in extends.
    if (current.type == Token::TK_LITERAL) {
        const Variant path = current.literal;
        advance();
        // A literal that is not a string is reported but still stored as extends_path, and parsing
        // continues.
        if (path.get_type() != Variant::STRING) {
            push_error(vformat(R"(Only strings or identifiers can be used after "extends", found "%s" instead.)",
                               Variant::get_type_name(path.get_type())));
        }
        current_class->extends_path = path;
        // Without a period after the path, the path alone names the base class.
        if (!match(Token::TK_PERIOD)) {
            return;
        }
    }

    if (!consume(Token::TK_IDENTIFIER, R"(Expected superclass name after "extends".)")) {
        return;
    }
    current_class->extends.push_back(parse_identifier());

    // Each period needs a name after it; A.B.C pushes three identifiers, and a missing name stops
    // with the chain read so far.
    while (match(Token::TK_PERIOD)) {
        if (!consume(Token::TK_IDENTIFIER, R"(Expected superclass name after ".".)")) {
            return;
        }
        current_class->extends.push_back(parse_identifier());
    }
}

void ZYScriptParser::parse_class_body_annotation() {
    // Only class-level and standalone annotations are accepted here; others make parse_annotation
    // report and return nullptr.
    AnnotationNode *annotation = parse_annotation(AnnotationInfo::CLASS_LEVEL | AnnotationInfo::STANDALONE);
    if (annotation == nullptr) {
        return;
    }
    if (annotation->info->target_kind & AnnotationInfo::STANDALONE) {
        // The result of handle_standalone_annotation is ignored here because the body has no
        // header to end.
        handle_standalone_annotation(annotation);
    } else {
        // A member annotation waits on the stack until the next member keyword takes it in
        // parse_class_member.
        annotation_stack.push_back(annotation);
    }
}

// With p_is_multiline false, exactly one item is parsed, which is how a one-line inner class body
// ends. next_is_static carries a preceding "static" into the next loop pass only.
void ZYScriptParser::parse_class_body(bool p_is_multiline) {
    bool class_end = false;
    bool next_is_static = false;
    while (!class_end && !is_at_end()) {
        // The token is copied before dispatch because every branch advances current, and the copy
        // is still needed after the switch for the static reset and the error text.
        const Token token = current;
        switch (token.type) {
            case Token::TK_VAR:
                // Variables and functions get the static flag; a static variable also marks the
                // class as having static data.
                parse_class_member(&ZYScriptParser::parse_variable, AnnotationInfo::VARIABLE, "variable",
                                   next_is_static);
                if (next_is_static) {
                    current_class->has_static_data = true;
                }
                break;
            case Token::TK_CONST:
                // Constants, signals, inner classes and enums are called without the static flag;
                // "static" before them is already reported when the static token is read.
                parse_class_member(&ZYScriptParser::parse_constant, AnnotationInfo::CONSTANT, "constant");
                break;
            case Token::TK_SIGNAL:
                parse_class_member(&ZYScriptParser::parse_signal, AnnotationInfo::SIGNAL, "signal");
                break;
            case Token::TK_FUNC:
                parse_class_member(&ZYScriptParser::parse_function, AnnotationInfo::FUNCTION, "function",
                                   next_is_static);
                break;
            case Token::TK_CLASS:
                parse_class_member(&ZYScriptParser::parse_class, AnnotationInfo::CLASS, "class");
                break;
            case Token::TK_ENUM:
                // Enums take the NONE target, so any annotation waiting before an enum is refused
                // by take_pending_annotations.
                parse_class_member(&ZYScriptParser::parse_enum, AnnotationInfo::NONE, "enum");
                break;
            case Token::TK_STATIC:
                advance();
                next_is_static = true;
                // The flag is set even when the next keyword is wrong, but it is only used if var
                // or func comes next.
                if (!check(Token::TK_FUNC) && !check(Token::TK_VAR)) {
                    push_error(R"(Expected "func" or "var" after "static".)");
                }
                break;
            case Token::TK_ANNOTATION:
                advance();
                parse_class_body_annotation();
                break;
            case Token::TK_PASS:
                advance();
                end_statement(R"("pass")");
                break;
            case Token::TK_DEDENT:
                // The dedent is left unconsumed; parse_class consumes it for an inner class, and
                // parse_program reports what remains.
                class_end = true;
                break;
            case Token::TK_LITERAL:
                // A string literal alone on a line is a doc comment; any other literal falls
                // through to the unexpected-token error.
                if (parse_doc_comment_string()) {
                    break;
                }
                [[fallthrough]];
            default: {
                // The bad token is consumed before the error is reported, so the loop cannot stop
                // on the same token forever.
                advance();
                const char *removed =
                    token.type == Token::TK_IDENTIFIER ? zyscript_removed_keyword_message(token.literal) : nullptr;
                if (removed != nullptr) {
                    push_error(removed);
                } else {
                    push_error(vformat(R"(Unexpected %s in class body.)", token.get_debug_name()));
                }
            } break;
        }
        // The flag lives for exactly one pass: with "static var x", the first pass sets it, the
        // second uses it for the variable and then clears it.
        if (token.type != Token::TK_STATIC) {
            next_is_static = false;
        }
        if (panic_mode) {
            synchronize();
        }
        // A single-line class body ends here after its one item, whatever that item was.
        if (!p_is_multiline) {
            class_end = true;
        }
    }
}

List<ZYScriptParser::AnnotationNode *> ZYScriptParser::take_pending_annotations(uint32_t p_target,
                                                                                const String &p_refusal) {
    // From the annotation nearest the target backwards; the first that does not fit drops the rest.
    List<AnnotationNode *> taken;
    while (!annotation_stack.is_empty()) {
        AnnotationNode *last = annotation_stack.back()->get();
        if (last->applies_to(p_target)) {
            taken.push_front(last);
            annotation_stack.pop_back();
        } else {
            // p_refusal is a format string whose %s receives the refused annotation's name.
            push_error(vformat(p_refusal, last->name));
            clear_unused_annotations();
            break;
        }
    }
    return taken;
}

template <typename T>
void ZYScriptParser::parse_class_member(T *(ZYScriptParser::*p_parse_function)(bool),
                                        AnnotationInfo::TargetKind p_target, const String &p_member_kind,
                                        bool p_is_static) {
    // Moves past the member keyword; the parse function then starts at the member's name.
    advance();

    // The annotations are taken before the member is parsed, so the first member inside an inner
    // class body cannot claim annotations written above the class itself.
    List<AnnotationNode *> annotations =
        take_pending_annotations(p_target, R"(Annotation "%s" cannot be applied to a )" + p_member_kind + ".");

    // Calls the member-specific parser through the member-function pointer and passes the static
    // flag on to it.
    T *member = (this->*p_parse_function)(p_is_static);
    // When parsing fails, the taken annotations are attached to nothing and the member is not
    // registered.
    if (member == nullptr) {
        return;
    }
    append_annotations(member->annotations, annotations);

    // An unnamed enum has no identifier, so it is not registered as a member; parse_enum has
    // already added each of its values to the class.
    if (member->identifier == nullptr) {
        return;
    }
    const StringName name = member->identifier->name;
    // On a duplicate name the error points at the new identifier, the earlier declaration stays
    // registered and the new one is dropped.
    if (!String(name).is_empty() && current_class->has_member(name)) {
        const String kind = current_class->get_member(name).get_type_name();
        push_error(vformat(R"(%s "%s" has the same name as a previously declared %s.)", p_member_kind.capitalize(),
                           name, kind),
                   member->identifier);
        return;
    }
    // The entry kind comes from T::KIND, so a VariableNode becomes a VARIABLE entry, a
    // FunctionNode a FUNCTION entry, and so on.
    current_class->add_member(ClassNode::Member(zyscript_member_type(T::KIND), member), name);
}

ZYScriptParser::ClassNode *ZYScriptParser::parse_class(bool p_is_static) {
    // The new class becomes current_class so that members parsed in its body are registered on it;
    // the outer class is restored on both return paths.
    ClassNode *n_class = alloc_node<ClassNode>();
    ClassNode *previous_class = current_class;
    n_class->outer = previous_class;
    current_class = n_class;

    if (consume(Token::TK_IDENTIFIER, R"(Expected identifier for the class name after "class".)")) {
        n_class->identifier = parse_identifier();
        // The name is qualified by the outer class: outer "Player" and name "Stats" give
        // "Player::Stats"; an outer class with an empty name falls back to the canonical script
        // path, for example "dir/a.zy::Stats".
        if (n_class->outer != nullptr) {
            const String outer_name =
                n_class->outer->fqcn.is_empty() ? zyscript_canonicalize_path(script_path) : n_class->outer->fqcn;
            n_class->fqcn = outer_name + "::" + String(n_class->identifier->name);
        } else {
            n_class->fqcn = n_class->identifier->name;
        }
    }

    if (match(Token::TK_EXTENDS)) {
        parse_extends();
    }

    consume(Token::TK_COLON, R"(Expected ":" after class declaration.)");

    // A newline after the colon means an indented block of members; without it, one member follows
    // on the same line.
    const bool multiline = match(Token::TK_NEWLINE);
    if (multiline && !consume(Token::TK_INDENT, "Expected indented block after class declaration.")) {
        // Without the indent, the partial class is returned rather than nullptr, so
        // parse_class_member still registers it under its name.
        current_class = previous_class;
        complete_extents(n_class);
        return n_class;
    }
    // extends may also appear as the first statement inside the class body.
    if (match(Token::TK_EXTENDS)) {
        parse_class_extends_in_body();
    }

    parse_class_body(multiline);
    complete_extents(n_class);

    // The dedent that stopped parse_class_body is consumed here, and only for a multiline body.
    if (multiline) {
        consume(Token::TK_DEDENT, "Missing unindent at the end of the class body.");
    }

    current_class = previous_class;
    return n_class;
}

void ZYScriptParser::parse_class_extends_in_body() {
    // A duplicate is reported but the clause is still parsed, so its tokens are consumed instead
    // of hitting the body loop as unexpected.
    if (current_class->extends_used) {
        push_error(R"(Cannot use "extends" more than once in the same class.)");
    }
    parse_extends();
    end_statement("superclass");
}

// --- Variables, properties, types, constants --------------------------------

ZYScriptParser::VariableNode *ZYScriptParser::parse_variable(bool p_is_static) {
    // The class-member entry point always allows property syntax.
    return parse_variable(p_is_static, true);
}

ZYScriptParser::VariableNode *ZYScriptParser::parse_variable(bool p_is_static, bool p_allow_property) {
    VariableNode *variable = alloc_node<VariableNode>();

    if (!consume(Token::TK_IDENTIFIER, R"(Expected variable name after "var".)")) {
        complete_extents(variable);
        return nullptr;
    }

    variable->identifier = parse_identifier();
    variable->export_info.name = variable->identifier->name;
    variable->is_static = p_is_static;

    // After the colon: a newline starts a property block, "=" means an inferred type as in "var x
    // := 1", a leading get or set starts an inline property, and anything else is a type.
    if (match(Token::TK_COLON)) {
        if (check(Token::TK_NEWLINE)) {
            if (p_allow_property) {
                advance();
                return parse_property(variable, true);
            }
            push_error(R"(Expected type after ":")");
            complete_extents(variable);
            return nullptr;
        } else if (check(Token::TK_EQUAL)) {
            variable->infer_datatype = true;
        } else {
            // The literal is read before the identifier check; it only matters when current is an
            // identifier, so a type that happens to be named get or set is read as an accessor
            // here.
            const String word = current.literal;
            if (p_allow_property && check(Token::TK_IDENTIFIER) && (word == "get" || word == "set")) {
                return parse_property(variable, false);
            }
            variable->datatype_specifier = parse_type();
        }
    }

    if (match(Token::TK_EQUAL)) {
        variable->initializer = parse_expression(false);
        if (variable->initializer == nullptr) {
            push_error(R"(Expected expression for variable initial value after "=".)");
        }
        // Counts the initializer as one assignment to the variable.
        variable->assignments++;
    }

    // A colon after the type or initializer starts the property part, for example "var hp: int =
    // 10:" followed by an indented block, or "var hp = 10: get = get_hp" inline.
    if (p_allow_property && match(Token::TK_COLON)) {
        if (match(Token::TK_NEWLINE)) {
            return parse_property(variable, true);
        }
        return parse_property(variable, false);
    }

    complete_extents(variable);
    end_statement("variable declaration");
    return variable;
}

ZYScriptParser::VariableNode *ZYScriptParser::parse_property(VariableNode *p_variable, bool p_need_indent) {
    // p_need_indent is true for the block form, where an indent must follow; it is false when the
    // accessors sit on the declaration line.
    if (p_need_indent && !consume(Token::TK_INDENT, R"(Expected indented block for property after ":".)")) {
        complete_extents(p_variable);
        return nullptr;
    }

    VariableNode *property = p_variable;
    if (!consume(Token::TK_IDENTIFIER, R"(Expected "get" or "set" for property declaration.)")) {
        complete_extents(p_variable);
        return nullptr;
    }
    IdentifierNode *function = parse_identifier();

    // The first accessor decides the style: "get = name" makes a SETGET property that names
    // functions, and anything else makes INLINE accessors with code bodies, which are only allowed
    // in the block form.
    if (check(Token::TK_EQUAL)) {
        property->property = VariableNode::PROPERTY_SETGET;
    } else {
        property->property = VariableNode::PROPERTY_INLINE;
        if (!p_need_indent) {
            push_error("Property with inline code must go to an indented block.");
        }
    }

    bool getter_used = false;
    bool setter_used = false;

    // Up to two accessors, in either order.
    for (int i = 0; i < 2; i++) {
        if (function->name == StringName("set")) {
            if (setter_used) {
                push_error("Properties can only have one setter.");
            } else {
                parse_property_setter(property);
                setter_used = true;
            }
        } else if (function->name == StringName("get")) {
            if (getter_used) {
                push_error("Properties can only have one getter.");
            } else {
                parse_property_getter(property);
                getter_used = true;
            }
        } else {
            push_error(R"(Expected "get" or "set" for property declaration.)");
        }

        // In SETGET style the two accessors are comma-separated, as in "get = g, set = s"; without
        // a comma after the first one, the property ends. A line break after the comma is only
        // allowed in the block form.
        if (i == 0 && p_variable->property == VariableNode::PROPERTY_SETGET) {
            if (match(Token::TK_COMMA)) {
                if (match(Token::TK_NEWLINE) && !p_need_indent) {
                    push_error(
                        R"(Inline setter/getter setting cannot span across multiple lines (use "\\"" if needed).)");
                }
            } else {
                break;
            }
        }

        // The next accessor must start with an identifier; in INLINE style it follows the first
        // accessor's suite, and any other token ends the property.
        if (!match(Token::TK_IDENTIFIER)) {
            break;
        }
        function = parse_identifier();
    }

    complete_extents(p_variable);

    // Only the SETGET form ends with a statement terminator; inline accessor bodies end with their
    // own suites.
    if (p_variable->property == VariableNode::PROPERTY_SETGET) {
        end_statement("property declaration");
    }

    if (p_need_indent) {
        consume(Token::TK_DEDENT, R"(Expected end of indented block for property.)");
    }
    return property;
}

// Handles "set = name" or "get = name"; a missing "=" is reported but the function name is still
// read.
void ZYScriptParser::parse_named_accessor(VariableNode *p_variable, bool p_setter) {
    const char *accessor = p_setter ? "set" : "get";
    consume(Token::TK_EQUAL, vformat(R"(Expected "=" after "%s")", accessor));
    if (consume(Token::TK_IDENTIFIER,
                vformat(R"(Expected %s function name after "=".)", p_setter ? "setter" : "getter"))) {
        IdentifierNode *name = parse_identifier();
        if (p_setter) {
            p_variable->setter_pointer = name;
        } else {
            p_variable->getter_pointer = name;
        }
    }
}

void ZYScriptParser::parse_property_setter(VariableNode *p_variable) {
    // The SETGET form only records the named function; the rest of this method builds an INLINE
    // setter such as "set(value):" followed by a suite.
    if (p_variable->property == VariableNode::PROPERTY_SETGET) {
        parse_named_accessor(p_variable, true);
        return;
    }

    FunctionNode *function = alloc_node<FunctionNode>();
    IdentifierNode *identifier = alloc_node<IdentifierNode>();
    complete_extents(identifier);
    // The hidden setter is named from the variable, so variable hp gives "@hp_setter"; it is
    // static when the variable is static.
    identifier->name = "@" + String(p_variable->identifier->name) + "_setter";
    function->identifier = identifier;
    function->is_static = p_variable->is_static;

    consume(Token::TK_PARENTHESIS_OPEN, R"(Expected "(" after "set".)");

    ParameterNode *parameter = alloc_node<ParameterNode>();
    // The one parameter gets index 0 and is also added as a local of the body, so the suite can
    // refer to it by name.
    if (consume(Token::TK_IDENTIFIER, R"(Expected parameter name after "(".)")) {
        reset_extents(parameter, previous);
        p_variable->setter_parameter = parse_identifier();
        parameter->identifier = p_variable->setter_parameter;
        function->parameters_indices[parameter->identifier->name] = 0;
        function->parameters.push_back(parameter);
    }
    complete_extents(parameter);

    consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after parameter name.)*");
    consume(Token::TK_COLON, R"*(Expected ":" after ")".)*");

    // current_function points at the setter while its suite is parsed, and the outer function is
    // restored right after.
    FunctionNode *previous_function = current_function;
    current_function = function;
    // When the parameter name is missing, no body is parsed and the variable's setter stays unset.
    if (p_variable->setter_parameter != nullptr) {
        SuiteNode *body = alloc_node<SuiteNode>();
        body->add_local(parameter, function);
        function->body = parse_suite("setter declaration", body);
        p_variable->setter = function;
    }
    current_function = previous_function;
    complete_extents(function);
}

void ZYScriptParser::parse_property_getter(VariableNode *p_variable) {
    if (p_variable->property == VariableNode::PROPERTY_SETGET) {
        parse_named_accessor(p_variable, false);
        return;
    }

    FunctionNode *function = alloc_node<FunctionNode>();

    // Both "get:" and "get():" are accepted; the getter takes no parameters.
    if (match(Token::TK_PARENTHESIS_OPEN)) {
        consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after "get(".)*");
        consume(Token::TK_COLON, R"*(Expected ":" after "get()".)*");
    } else {
        consume(Token::TK_COLON, R"*(Expected ":" or "(" after "get".)*");
    }

    IdentifierNode *identifier = alloc_node<IdentifierNode>();
    complete_extents(identifier);
    // Named like the setter, so variable hp gives "@hp_getter", and static follows the variable.
    identifier->name = "@" + String(p_variable->identifier->name) + "_getter";
    function->identifier = identifier;
    function->is_static = p_variable->is_static;

    FunctionNode *previous_function = current_function;
    current_function = function;

    SuiteNode *body = alloc_node<SuiteNode>();
    function->body = parse_suite("getter declaration", body);
    p_variable->getter = function;

    current_function = previous_function;
    complete_extents(function);
}

// A constant must have an initializer; "const A := 1" infers its type. A missing "=" or expression
// returns nullptr, so parse_class_member registers nothing. p_is_static is not used.
ZYScriptParser::ConstantNode *ZYScriptParser::parse_constant(bool p_is_static) {
    ConstantNode *constant = alloc_node<ConstantNode>();

    if (!consume(Token::TK_IDENTIFIER, R"(Expected constant name after "const".)")) {
        complete_extents(constant);
        return nullptr;
    }

    constant->identifier = parse_identifier();

    if (match(Token::TK_COLON)) {
        if (check(Token::TK_EQUAL)) {
            constant->infer_datatype = true;
        } else {
            constant->datatype_specifier = parse_type();
        }
    }

    if (!consume(Token::TK_EQUAL, "Expected initializer after constant name.")) {
        complete_extents(constant);
        return nullptr;
    }

    constant->initializer = parse_expression(false);
    if (constant->initializer == nullptr) {
        push_error("Expected initializer expression for constant.");
        complete_extents(constant);
        return nullptr;
    }

    complete_extents(constant);
    end_statement("constant declaration");
    return constant;
}

// Reads a dotted chain such as Outer.Inner, a typed collection such as Array[int] or
// Dictionary[String, int], or void when p_allow_void is set. Without a leading identifier it
// returns nullptr.
ZYScriptParser::TypeNode *ZYScriptParser::parse_type(bool p_allow_void) {
    TypeNode *type = alloc_node<TypeNode>();
    if (!match(Token::TK_IDENTIFIER)) {
        if (match(Token::TK_VOID)) {
            if (p_allow_void) {
                // An empty chain is the void type.
                complete_extents(type);
                return type;
            }
            // void where it is not allowed is reported and gives nullptr, the same as having no
            // type.
            push_error(R"("void" is only allowed for a function return type.)");
        }
        complete_extents(type);
        return nullptr;
    }

    type->type_chain.push_back(parse_identifier());

    if (match(Token::TK_BRACKET_OPEN)) {
        bool first = true;
        do {
            // Element types are parsed with void disallowed, and an element that has its own
            // element types, as in Array[Array[int]], is reported and dropped while the list goes
            // on.
            TypeNode *container_type = parse_type(false);
            if (container_type == nullptr) {
                push_error(vformat(R"(Expected type for collection after "%s".)", first ? "[" : ","));
                complete_extents(type);
                // A missing element type makes the whole type nullptr, but the closing bracket is
                // still consumed.
                type = nullptr;
                break;
            } else if (!container_type->container_types.is_empty()) {
                push_error("Nested typed collections are not supported.");
            } else {
                type->container_types.push_back(container_type);
            }
            first = false;
        } while (match(Token::TK_COMMA));
        consume(Token::TK_BRACKET_CLOSE, R"(Expected closing "]" after collection type.)");
        if (type != nullptr) {
            complete_extents(type);
        }
        // A collection type returns here, so no dotted chain is read after the closing bracket.
        return type;
    }

    // Each period adds one name: Outer.Inner gives a chain of two identifiers.
    while (match(Token::TK_PERIOD)) {
        if (consume(Token::TK_IDENTIFIER, R"(Expected inner type name after ".".)")) {
            type->type_chain.push_back(parse_identifier());
        }
    }

    complete_extents(type);
    return type;
}

// --- Signals, enums, functions, parameters -----------------------------------

ZYScriptParser::ParameterNode *ZYScriptParser::parse_parameter() {
    // Returns nullptr without allocating anything when no name is there; otherwise it reads the
    // forms "x", "x: int", "x := 1" and "x: int = 1".
    if (!consume(Token::TK_IDENTIFIER, "Expected parameter name.")) {
        return nullptr;
    }

    ParameterNode *parameter = alloc_node<ParameterNode>();
    parameter->identifier = parse_identifier();

    if (match(Token::TK_COLON)) {
        if (check(Token::TK_EQUAL)) {
            parameter->infer_datatype = true;
        } else {
            parameter->datatype_specifier = parse_type();
        }
    }

    if (match(Token::TK_EQUAL)) {
        parameter->initializer = parse_expression(false);
    }

    complete_extents(parameter);
    return parameter;
}

ZYScriptParser::SignalNode *ZYScriptParser::parse_signal(bool p_is_static) {
    SignalNode *signal = alloc_node<SignalNode>();

    if (!consume(Token::TK_IDENTIFIER, R"(Expected signal name after "signal".)")) {
        complete_extents(signal);
        return nullptr;
    }

    signal->identifier = parse_identifier();

    // The parentheses are optional; "signal died" declares a signal with no parameters.
    if (check(Token::TK_PARENTHESIS_OPEN)) {
        // Multiline mode lets the parameter list span lines, and it is switched off again before
        // the closing parenthesis is consumed.
        push_multiline(true);
        advance();
        do {
            if (check(Token::TK_PARENTHESIS_CLOSE)) {
                break;
            }
            ParameterNode *parameter = parse_parameter();
            if (parameter == nullptr) {
                push_error("Expected signal parameter name.");
                break;
            }
            // A default value is reported, but the parameter is still kept.
            if (parameter->initializer != nullptr) {
                push_error("Signal parameters cannot have a default value.");
            }
            // A parameter with a repeated name is reported and left out, so the stored indices
            // stay 0, 1, 2 and so on in order of the kept parameters.
            if (signal->parameters_indices.has(parameter->identifier->name)) {
                push_error(vformat(R"(Parameter with name "%s" was already declared for this signal.)",
                                   parameter->identifier->name));
            } else {
                signal->parameters_indices[parameter->identifier->name] = signal->parameters.size();
                signal->parameters.push_back(parameter);
            }
        } while (match(Token::TK_COMMA) && !is_at_end());

        pop_multiline();
        consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected closing ")" after signal parameters.)*");
    }

    complete_extents(signal);
    end_statement("signal declaration");
    return signal;
}

// Handles "enum Name {A, B}" and "enum {A, B}"; the values of an unnamed enum also become class
// members.
ZYScriptParser::EnumNode *ZYScriptParser::parse_enum(bool p_is_static) {
    EnumNode *enum_node = alloc_node<EnumNode>();
    bool named = false;

    if (match(Token::TK_IDENTIFIER)) {
        enum_node->identifier = parse_identifier();
        named = true;
    }

    push_multiline(true);
    consume(Token::TK_BRACE_OPEN, vformat(R"(Expected "{" after %s.)", named ? "enum name" : R"("enum")"));

    // Maps each value name to its line, so a duplicate can be reported with the line of the
    // earlier one.
    HashMap<StringName, int> elements;

    do {
        // Allows a trailing comma, as in "{A, B,}", by stopping at the closing brace.
        if (check(Token::TK_BRACE_CLOSE)) {
            break;
        }
        if (consume(Token::TK_IDENTIFIER, "Expected identifier for enum key.")) {
            const Token name_token = previous;
            EnumNode::Value item;
            IdentifierNode *identifier = parse_identifier();
            item.identifier = identifier;
            item.parent_enum = enum_node;
            item.line = name_token.start_line;
            item.start_column = name_token.start_column;
            item.end_column = name_token.end_column;

            if (elements.has(identifier->name)) {
                push_error(vformat(R"(Name "%s" was already in this enum (at line %d).)", identifier->name,
                                   elements[identifier->name]),
                           identifier);
            } else if (!named && current_class->has_member(identifier->name)) {
                push_error(vformat(R"(Name "%s" is already used as a class %s.)", identifier->name,
                                   current_class->get_member(identifier->name).get_type_name()));
            }
            // Written even for duplicates, so a third copy of a name reports the second copy's
            // line; the duplicate value is still appended below.
            elements[identifier->name] = item.line;

            if (match(Token::TK_EQUAL)) {
                ExpressionNode *value = parse_expression(false);
                if (value == nullptr) {
                    push_error(R"(Expected expression value after "=".)");
                }
                item.custom_value = value;
            }

            // index is the value's position in the enum, not its numeric value; an explicit "=
            // expr" is kept separately as custom_value.
            item.index = enum_node->values.size();
            enum_node->values.push_back(item);
            if (!named) {
                // Values of an unnamed enum are members of the class themselves.
                current_class->add_member(ClassNode::Member(item), identifier->name);
            }
        }
    } while (match(Token::TK_COMMA));

    pop_multiline();
    consume(Token::TK_BRACE_CLOSE, R"(Expected closing "}" for enum.)");
    complete_extents(enum_node);
    end_statement("enum");

    return enum_node;
}

bool ZYScriptParser::parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type) {
    // The caller must have called push_multiline and consumed "("; the pop_multiline below pairs
    // with that call.
    if (!check(Token::TK_PARENTHESIS_CLOSE) && !is_at_end()) {
        bool default_used = false;
        do {
            bool is_rest = false;
            // "..." before a name marks it as the rest parameter.
            if (match(Token::TK_PERIOD_PERIOD_PERIOD)) {
                is_rest = true;
            }
            ParameterNode *parameter = parse_parameter();
            if (parameter == nullptr) {
                break;
            }

            bool valid = true;
            // The checks run in order: nothing after the rest parameter, no default on the rest
            // parameter, no mandatory parameter after an optional one, then no duplicate names. In
            // "(a, b = 1, c)", c is reported.
            if (p_function->rest_parameter != nullptr) {
                push_error("Cannot have parameters after the rest parameter.");
                valid = false;
            } else if (parameter->initializer != nullptr) {
                if (is_rest) {
                    push_error("The rest parameter cannot have a default value.");
                    valid = false;
                } else {
                    default_used = true;
                }
            } else if (!is_rest && default_used) {
                push_error("Cannot have mandatory parameters after optional parameters.");
                valid = false;
            }
            if (valid && p_function->parameters_indices.has(parameter->identifier->name)) {
                push_error(vformat(R"(Parameter with name "%s" was already declared for this %s.)",
                                   parameter->identifier->name, p_type));
                valid = false;
            }

            // Only valid parameters are indexed and added as locals of the body, so a rejected
            // parameter is not visible in the function.
            if (valid) {
                if (is_rest) {
                    p_function->rest_parameter = parameter;
                } else {
                    p_function->parameters_indices[parameter->identifier->name] = p_function->parameters.size();
                    p_function->parameters.push_back(parameter);
                }
                p_body->add_local(parameter, p_function);
            }
        } while (match(Token::TK_COMMA) && !check(Token::TK_PARENTHESIS_CLOSE));
    }

    pop_multiline();
    consume(Token::TK_PARENTHESIS_CLOSE, vformat(R"*(Expected closing ")" after %s parameters.)*", p_type));

    if (match(Token::TK_FORWARD_ARROW)) {
        p_function->return_type = parse_type(true);
        if (p_function->return_type == nullptr) {
            push_error(R"(Expected return type or "void" after "->".)");
        }
    }

    // Lambdas are not checked for the static constructor; named functions are.
    if (p_function->source_lambda == nullptr) {
        check_static_constructor(p_function);
    }

    if (p_type == "lambda") {
        return consume(Token::TK_COLON, R"(Expected ":" after lambda declaration.)");
    }
    // For a function, no colon means a bodyless declaration, which parse_function ends as a
    // statement; a lambda must have the colon.
    return match(Token::TK_COLON);
}

void ZYScriptParser::check_static_constructor(FunctionNode *p_function) {
    // Only a function named _static_init is checked; any other name, or no name, returns at once.
    if (p_function->identifier == nullptr || p_function->identifier->name != zyscript_static_init_name()) {
        return;
    }
    if (!p_function->is_static) {
        push_error("Static constructor must be declared static.");
    }
    if (!p_function->parameters.is_empty() || p_function->rest_parameter != nullptr) {
        push_error("Static constructor cannot have parameters.");
    }
    // The class is marked as having static data even when the errors above were reported.
    current_class->has_static_data = true;
}

ZYScriptParser::FunctionNode *ZYScriptParser::parse_function(bool p_is_static) {
    FunctionNode *function = alloc_node<FunctionNode>();
    function->is_static = p_is_static;

    if (!consume(Token::TK_IDENTIFIER, R"(Expected function name after "func".)")) {
        complete_extents(function);
        return nullptr;
    }

    // current_function and current_suite point at this function while its signature is parsed, so
    // parameters are added to its body.
    FunctionNode *previous_function = current_function;
    current_function = function;

    function->identifier = parse_identifier();

    SuiteNode *body = alloc_node<SuiteNode>();
    SuiteNode *previous_suite = current_suite;
    current_suite = body;

    // This push is popped inside parse_function_signature, before the return type and colon are
    // read.
    push_multiline(true);
    consume(Token::TK_PARENTHESIS_OPEN, R"(Expected opening "(" after function name.)");
    const bool has_body = parse_function_signature(function, body, "function");

    // current_suite is restored before the body; the body is passed to parse_suite directly
    // instead.
    current_suite = previous_suite;

    if (has_body) {
        function->body = parse_suite("function declaration", body);
    } else {
        // A bodyless function still gets an empty suite, with its extents placed at the current
        // token.
        end_statement("bodyless function declaration");
        reset_extents(body, current);
        complete_extents(body);
        function->body = body;
    }

    current_function = previous_function;
    complete_extents(function);
    return function;
}

// --- Annotations ---------------------------------------------------------------

String ZYScriptParser::get_missing_annotation_message(const StringName &p_name) {
    // Known doc-comment tags written as annotations get a pointer to the doc-comment form; any
    // other name gets the generic message.
    const String name = p_name;
    if (name == "@deprecated") {
        return R"("@deprecated" annotation does not exist. Use "## @deprecated: Reason here." instead.)";
    }
    if (name == "@experimental") {
        return R"("@experimental" annotation does not exist. Use "## @experimental: Reason here." instead.)";
    }
    if (name == "@tutorial") {
        return ZYSCRIPT_TUTORIAL_MESSAGE;
    }
    return vformat(R"(Unrecognized annotation: "%s".)", p_name);
}

ZYScriptParser::AnnotationNode *ZYScriptParser::parse_annotation(uint32_t p_valid_targets) {
    AnnotationNode *annotation = alloc_node<AnnotationNode>();
    // The annotation token has already been consumed by the caller, so its name is read from
    // previous.
    annotation->name = previous.literal;

    bool valid = true;
    AnnotationInfo *record = valid_annotations.getptr(annotation->name);
    if (record == nullptr) {
        push_error(get_missing_annotation_message(annotation->name));
        valid = false;
    } else {
        annotation->info = record;
        // A known annotation in the wrong place is reported; script-level ones get a hint to move
        // above extends and class_name.
        if ((record->target_kind & p_valid_targets) == 0) {
            if (record->target_kind & AnnotationInfo::SCRIPT) {
                push_error(
                    vformat(R"(Annotation "%s" must be at the top of the script, before "extends" and "class_name".)",
                            annotation->name));
            } else {
                push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name));
            }
            valid = false;
        }
    }

    // Arguments are parsed even when the annotation is invalid, so its tokens are consumed before
    // the caller goes on.
    if (check(Token::TK_PARENTHESIS_OPEN)) {
        parse_annotation_arguments(annotation, valid);
    }

    complete_extents(annotation);
    // Consuming the newline here is what handle_standalone_annotation checks through previous.
    match(Token::TK_NEWLINE);

    // Arguments are checked only when the annotation is still valid; nullptr tells the caller to
    // drop it.
    if (valid && validate_annotation_arguments(annotation)) {
        return annotation;
    }
    return nullptr;
}

// Multiline mode lets the arguments span lines, and stopping at ")" allows a trailing comma; a
// failed argument makes the annotation invalid but the list is still read to the end.
void ZYScriptParser::parse_annotation_arguments(AnnotationNode *p_annotation, bool &r_valid) {
    push_multiline(true);
    advance();
    do {
        if (check(Token::TK_PARENTHESIS_CLOSE)) {
            break;
        }
        ExpressionNode *argument = parse_expression(false);
        if (argument == nullptr) {
            push_error("Expected expression as the annotation argument.");
            r_valid = false;
        } else {
            p_annotation->arguments.push_back(argument);
        }
    } while (match(Token::TK_COMMA));
    pop_multiline();
    consume(Token::TK_PARENTHESIS_CLOSE, R"*(Expected ")" after annotation arguments.)*");
}

bool ZYScriptParser::validate_annotation_arguments(AnnotationNode *p_annotation) {
    const AnnotationInfo *record = valid_annotations.getptr(p_annotation->name);
    // parse_annotation only calls this for names it found, so the null case is a guard that
    // returns false.
    ERR_FAIL_NULL_V_MSG(record, false, vformat(R"(Annotation "%s" not found to validate.)", p_annotation->name));

    const MethodInfo &info = record->info;
    const int written = p_annotation->arguments.size();
    const int declared = info.arguments.size();
    const int defaults = info.default_arguments.size();

    // With 3 declared arguments and 1 default, 2 or 3 are accepted: 4 fails the upper check and 1
    // fails the lower one; vararg methods have no upper limit.
    if (!(info.flags & METHOD_FLAG_VARARG) && written > declared) {
        push_error(vformat(R"(Annotation "%s" requires at most %d arguments, but %d were given.)", p_annotation->name,
                           declared, written));
        return false;
    }
    if (written < declared - defaults) {
        push_error(vformat(R"(Annotation "%s" requires at least %d arguments, but %d were given.)", p_annotation->name,
                           declared - defaults, written));
        return false;
    }

    // The parser itself needs the arguments of these, so they must be plain strings.
    const String name = p_annotation->name;
    // These annotations have their arguments read by the parser itself, so each must be a string
    // literal; the first one that is not ends the check with false.
    if (name == "@icon" || name == "@warning_ignore_start" || name == "@warning_ignore_restore") {
        for (int i = 0; i < written; i++) {
            const ExpressionNode *argument = p_annotation->arguments[i];
            if (argument->type != Node::LITERAL ||
                static_cast<const LiteralNode *>(argument)->value.get_type() != Variant::STRING) {
                push_error(
                    vformat(R"(Argument %d of annotation "%s" must be a string literal.)", i + 1, p_annotation->name),
                    argument);
                return false;
            }
            // resolved_arguments is filled only for these three annotations, in argument order.
            p_annotation->resolved_arguments.push_back(static_cast<const LiteralNode *>(argument)->value);
        }
    }
    return true;
}
