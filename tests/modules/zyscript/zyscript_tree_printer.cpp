/*
 * Renders parse-tree nodes as one compact prefix string so tests can compare whole trees as text.
 * Every helper appends to the printer's `out` buffer. `text` and `open` call `space`, which puts a
 * blank before each item except at the start or right after an opening bracket. `node` sends
 * expressions to `expression` and everything else to `statement`. Functions, suites, patterns,
 * class members and classes recurse through it. For example, `x = 1 + 2` prints as `(= x (+ 1
 * 2))`. Nested types are printed by a separate printer so that their text can be joined into a
 * single token.
 */
#include "tests/modules/zyscript/zyscript_tree_printer.h"

// Converts an engine String to a std::string through its UTF-8 bytes.
std::string zyscript_utf8(const String &p_text) {
    return std::string(p_text.utf8().get_data());
}

namespace {

// Operator tables indexed directly by each node's `operation` enum value, so their order has to
// follow the enums.
const char *const printer_unary_names[] = {"+", "-", "~", "not"};
const char *const printer_binary_names[] = {"+", "-",   "*",  "/",  "%",  "**", "<<", ">>", "&", "|",
                                            "^", "and", "or", "in", "==", "!=", "<",  "<=", ">", ">="};
const char *const printer_assign_names[] = {"=", "+=", "-=", "*=", "/=", "%=", "**=", "<<=", ">>=", "&=", "|=", "^="};
// The binary and assignment tables must each hold exactly one name per enum value up to the last
// one. Adding an operator without a name here fails to compile.
static_assert(sizeof(printer_binary_names) / sizeof(printer_binary_names[0]) ==
              ZYScriptParser::BinaryOpNode::BINARY_GREATER_EQUAL + 1);
static_assert(sizeof(printer_assign_names) / sizeof(printer_assign_names[0]) ==
              ZYScriptParser::AssignmentNode::ASSIGN_BIT_XOR + 1);

} // namespace

// Each call uses a fresh printer, so `out` starts empty and the first item gets no leading blank.
std::string ZYScriptTreePrinter::print(const P::Node *p_node) {
    ZYScriptTreePrinter printer;
    printer.node(p_node);
    return printer.out;
}

std::string ZYScriptTreePrinter::print_class(const P::ClassNode *p_class) {
    return print(p_class);
}

void ZYScriptTreePrinter::space() {
    // Skipping the blank after '(', '[' or '{' keeps heads and first elements tight. For example,
    // `open("")` followed by a name gives `(a`, not `( a`.
    if (!out.empty() && out.back() != '(' && out.back() != '[' && out.back() != '{') {
        out += ' ';
    }
}

void ZYScriptTreePrinter::text(const std::string &p_text) {
    space();
    out += p_text;
}

// `open` must be paired with `close`. An empty head gives an unlabeled group such as `(k v)`.
void ZYScriptTreePrinter::open(const char *p_head) {
    space();
    out += '(';
    out += p_head;
}

void ZYScriptTreePrinter::close() {
    out += ')';
}

void ZYScriptTreePrinter::name(const P::IdentifierNode *p_identifier) {
    // A missing identifier prints `<null>` instead of being dereferenced.
    text(p_identifier == nullptr ? "<null>" : zyscript_utf8(p_identifier->name));
}

void ZYScriptTreePrinter::literal(const Variant &p_value) {
    // String-like values are wrapped in quotes with a prefix that tells them apart: `"s"` for
    // String, `&"s"` for StringName and `^"s"` for NodePath. Their contents are not escaped. Null
    // prints as `null`, and other types use their String conversion.
    switch (p_value.get_type()) {
        case Variant::NIL:
            text("null");
            break;
        case Variant::STRING:
            text("\"" + zyscript_utf8(p_value) + "\"");
            break;
        case Variant::STRING_NAME:
            text("&\"" + zyscript_utf8(p_value) + "\"");
            break;
        case Variant::NODE_PATH:
            text("^\"" + zyscript_utf8(p_value) + "\"");
            break;
        default:
            text(zyscript_utf8(p_value));
            break;
    }
}

void ZYScriptTreePrinter::node(const P::Node *p_node) {
    if (p_node == nullptr) {
        text("<null>");
    } else if (p_node->is_expression()) {
        expression(static_cast<const P::ExpressionNode *>(p_node));
    } else {
        statement(p_node);
    }
}

// A type becomes a single text token. The chain parts are joined by dots, an empty chain means
// `void`, and container element types follow in brackets.
void ZYScriptTreePrinter::type(const P::TypeNode *p_type) {
    if (p_type == nullptr) {
        text("<null>");
        return;
    }
    std::string chain;
    for (int i = 0; i < p_type->type_chain.size(); i++) {
        chain += (i > 0 ? "." : "") + zyscript_utf8(p_type->type_chain[i]->name);
    }
    if (p_type->type_chain.is_empty()) {
        chain = "void";
    }
    if (!p_type->container_types.is_empty()) {
        chain += "[";
        for (int i = 0; i < p_type->container_types.size(); i++) {
            // Each element is printed by its own empty printer, so its text carries no leading
            // blank. `Dictionary[String, int]` comes out as one token.
            ZYScriptTreePrinter element;
            element.type(p_type->container_types[i]);
            chain += (i > 0 ? ", " : "") + element.out;
        }
        chain += "]";
    }
    text(chain);
}

void ZYScriptTreePrinter::expression(const P::ExpressionNode *p_expression) {
    // Unknown expression kinds fall through to `<KindName>`, so new node types still print
    // something comparable.
    switch (p_expression->type) {
        case P::Node::IDENTIFIER:
            name(static_cast<const P::IdentifierNode *>(p_expression));
            break;
        case P::Node::LITERAL:
            literal(static_cast<const P::LiteralNode *>(p_expression)->value);
            break;
        case P::Node::SELF:
            text("self");
            break;
        case P::Node::UNARY_OP: {
            const P::UnaryOpNode *op = static_cast<const P::UnaryOpNode *>(p_expression);
            open(printer_unary_names[op->operation]);
            node(op->operand);
            close();
        } break;
        case P::Node::BINARY_OP: {
            const P::BinaryOpNode *op = static_cast<const P::BinaryOpNode *>(p_expression);
            open(printer_binary_names[op->operation]);
            node(op->left_operand);
            node(op->right_operand);
            close();
        } break;
        case P::Node::TERNARY_OP: {
            const P::TernaryOpNode *op = static_cast<const P::TernaryOpNode *>(p_expression);
            open("?:");
            node(op->condition);
            node(op->true_expr);
            node(op->false_expr);
            close();
        } break;
        case P::Node::ASSIGNMENT: {
            const P::AssignmentNode *op = static_cast<const P::AssignmentNode *>(p_expression);
            open(printer_assign_names[op->operation]);
            node(op->assignee);
            node(op->assigned_value);
            close();
        } break;
        case P::Node::AWAIT:
            open("await");
            node(static_cast<const P::AwaitNode *>(p_expression)->to_await);
            close();
            break;
        case P::Node::CAST: {
            const P::CastNode *cast = static_cast<const P::CastNode *>(p_expression);
            open("as");
            node(cast->operand);
            type(cast->cast_type);
            close();
        } break;
        case P::Node::TYPE_TEST: {
            const P::TypeTestNode *test = static_cast<const P::TypeTestNode *>(p_expression);
            open("is");
            node(test->operand);
            type(test->test_type);
            close();
        } break;
        case P::Node::ARRAY: {
            open("array");
            for (const P::ExpressionNode *element : static_cast<const P::ArrayNode *>(p_expression)->elements) {
                node(element);
            }
            close();
        } break;
        case P::Node::DICTIONARY: {
            const P::DictionaryNode *dictionary = static_cast<const P::DictionaryNode *>(p_expression);
            open(dictionary->style == P::DictionaryNode::KEY_EQUALS ? "dict=" : "dict:");
            for (const P::DictionaryNode::Pair &pair : dictionary->elements) {
                open("");
                node(pair.key);
                node(pair.value);
                close();
            }
            close();
        } break;
        case P::Node::SUBSCRIPT: {
            const P::SubscriptNode *subscript = static_cast<const P::SubscriptNode *>(p_expression);
            open(subscript->is_attribute ? "." : "[]");
            node(subscript->base);
            if (subscript->is_attribute) {
                name(subscript->attribute);
            } else {
                node(subscript->index);
            }
            close();
        } break;
        case P::Node::CALL: {
            const P::CallNode *call = static_cast<const P::CallNode *>(p_expression);
            // A call with no callee expression prints its bare `function_name` instead.
            open(call->is_super ? "super" : "call");
            if (call->callee != nullptr) {
                node(call->callee);
            } else {
                text(zyscript_utf8(call->function_name));
            }
            for (const P::ExpressionNode *argument : call->arguments) {
                node(argument);
            }
            close();
        } break;
        case P::Node::GET_NODE: {
            const P::GetNodeNode *get_node = static_cast<const P::GetNodeNode *>(p_expression);
            // A node path is printed as one token, with `$` in front when the dollar form was
            // used, for example `$"A/B"`.
            text(std::string(get_node->use_dollar ? "$" : "") + "\"" + zyscript_utf8(get_node->full_path) + "\"");
        } break;
        case P::Node::PRELOAD:
            open("preload");
            node(static_cast<const P::PreloadNode *>(p_expression)->path);
            close();
            break;
        case P::Node::LAMBDA:
            // Lambdas reuse the function printer with the head `lambda`.
            function(static_cast<const P::LambdaNode *>(p_expression)->function, "lambda");
            break;
        default:
            text(std::string("<") + P::Node::get_kind_name(p_expression->type) + ">");
            break;
    }
}

void ZYScriptTreePrinter::parameter(const P::ParameterNode *p_parameter) {
    // A parameter with no type, no default and no inference prints as just its name. Otherwise it
    // is grouped. For example, `a: int = 1` gives `(a : int = 1)`, and `b := 2` gives `(b := 2)`.
    if (p_parameter->datatype_specifier == nullptr && p_parameter->initializer == nullptr &&
        !p_parameter->infer_datatype) {
        name(p_parameter->identifier);
        return;
    }
    open("");
    name(p_parameter->identifier);
    if (p_parameter->datatype_specifier != nullptr) {
        text(":");
        type(p_parameter->datatype_specifier);
    }
    if (p_parameter->initializer != nullptr) {
        text(p_parameter->infer_datatype ? ":=" : "=");
        node(p_parameter->initializer);
    }
    close();
}

// Output shape: head, optional `static`, optional name, an unlabeled parameter group, optional `->
// type`, then the body block. For example, `func f(): pass` gives `(func f () (block pass))`.
void ZYScriptTreePrinter::function(const P::FunctionNode *p_function, const char *p_head) {
    open(p_head);
    if (p_function->is_static) {
        text("static");
    }
    if (p_function->identifier != nullptr) {
        name(p_function->identifier);
    }
    open("");
    for (const P::ParameterNode *parameter_node : p_function->parameters) {
        parameter(parameter_node);
    }
    if (p_function->rest_parameter != nullptr) {
        // The rest parameter goes last in the group, after a `...` marker.
        text("...");
        parameter(p_function->rest_parameter);
    }
    close();
    if (p_function->return_type != nullptr) {
        text("->");
        type(p_function->return_type);
    }
    suite(p_function->body);
    close();
}

void ZYScriptTreePrinter::suite(const P::SuiteNode *p_suite) {
    // A missing body prints `<null>`.
    if (p_suite == nullptr) {
        text("<null>");
        return;
    }
    open("block");
    for (const P::Node *statement_node : p_suite->statements) {
        node(statement_node);
    }
    close();
}

void ZYScriptTreePrinter::pattern(const P::PatternNode *p_pattern) {
    // Patterns have no head of their own. Literals, expressions, wildcards (`_`) and rests (`..`)
    // print as plain items, and binds print as `(var name)`.
    switch (p_pattern->pattern_type) {
        case P::PatternNode::PT_LITERAL:
            node(p_pattern->literal);
            break;
        case P::PatternNode::PT_EXPRESSION:
            node(p_pattern->expression);
            break;
        case P::PatternNode::PT_BIND:
            open("var");
            name(p_pattern->bind);
            close();
            break;
        case P::PatternNode::PT_WILDCARD:
            text("_");
            break;
        case P::PatternNode::PT_REST:
            text("..");
            break;
        case P::PatternNode::PT_ARRAY:
            // Array and dictionary patterns are written with raw brackets instead of `open`. The
            // blank goes before the bracket, and the first element inside gets none.
            space();
            out += "[";
            for (const P::PatternNode *element : p_pattern->array) {
                pattern(element);
            }
            out += "]";
            break;
        case P::PatternNode::PT_DICTIONARY:
            space();
            out += "{";
            for (const P::PatternNode::Pair &pair : p_pattern->dictionary) {
                // A dictionary entry with no key is a lone sub-pattern, such as a rest, and prints
                // bare. Keyed entries are grouped with their optional value pattern.
                if (pair.key == nullptr) {
                    pattern(pair.value_pattern);
                    continue;
                }
                open("");
                node(pair.key);
                if (pair.value_pattern != nullptr) {
                    pattern(pair.value_pattern);
                }
                close();
            }
            out += "}";
            break;
    }
}

void ZYScriptTreePrinter::statement(const P::Node *p_statement) {
    // Unknown statement kinds print `<KindName>`, as in `expression`.
    switch (p_statement->type) {
        case P::Node::PASS:
            text("pass");
            break;
        case P::Node::BREAK:
            text("break");
            break;
        case P::Node::CONTINUE:
            text("continue");
            break;
        case P::Node::BREAKPOINT:
            text("breakpoint");
            break;
        case P::Node::RETURN:
            open("return");
            // A bare `return` prints as `(return)`.
            if (static_cast<const P::ReturnNode *>(p_statement)->return_value != nullptr) {
                node(static_cast<const P::ReturnNode *>(p_statement)->return_value);
            }
            close();
            break;
        case P::Node::ASSERT: {
            const P::AssertNode *assert = static_cast<const P::AssertNode *>(p_statement);
            open("assert");
            node(assert->condition);
            if (assert->message != nullptr) {
                node(assert->message);
            }
            close();
        } break;
        case P::Node::IF: {
            const P::IfNode *n_if = static_cast<const P::IfNode *>(p_statement);
            open("if");
            node(n_if->condition);
            suite(n_if->true_block);
            // The else block prints as a second block only when it is present.
            if (n_if->false_block != nullptr) {
                suite(n_if->false_block);
            }
            close();
        } break;
        case P::Node::WHILE: {
            const P::WhileNode *n_while = static_cast<const P::WhileNode *>(p_statement);
            open("while");
            node(n_while->condition);
            suite(n_while->loop);
            close();
        } break;
        case P::Node::FOR: {
            const P::ForNode *n_for = static_cast<const P::ForNode *>(p_statement);
            open("for");
            name(n_for->variable);
            if (n_for->datatype_specifier != nullptr) {
                text(":");
                type(n_for->datatype_specifier);
            }
            node(n_for->list);
            suite(n_for->loop);
            close();
        } break;
        case P::Node::MATCH: {
            const P::MatchNode *n_match = static_cast<const P::MatchNode *>(p_statement);
            open("match");
            node(n_match->test);
            for (const P::MatchBranchNode *branch : n_match->branches) {
                open("branch");
                for (const P::PatternNode *pattern_node : branch->patterns) {
                    pattern(pattern_node);
                }
                if (branch->guard_body != nullptr) {
                    open("when");
                    // Only the first statement of the guard suite is printed. An empty guard suite
                    // prints `<null>` under `when`.
                    node(branch->guard_body->statements.is_empty() ? nullptr : branch->guard_body->statements[0]);
                    close();
                }
                suite(branch->block);
                close();
            }
            close();
        } break;
        case P::Node::VARIABLE:
        case P::Node::CONSTANT: {
            // Variables and constants share the `AssignableNode` fields: name, optional type, then
            // `:=` or `=` with the initializer, depending on `infer_datatype`.
            const P::AssignableNode *declaration = static_cast<const P::AssignableNode *>(p_statement);
            const bool is_variable = p_statement->type == P::Node::VARIABLE;
            open(is_variable ? "var" : "const");
            if (is_variable && static_cast<const P::VariableNode *>(p_statement)->is_static) {
                text("static");
            }
            name(declaration->identifier);
            if (declaration->datatype_specifier != nullptr) {
                text(":");
                type(declaration->datatype_specifier);
            }
            if (declaration->initializer != nullptr) {
                text(declaration->infer_datatype ? ":=" : "=");
                node(declaration->initializer);
            }
            if (is_variable) {
                const P::VariableNode *variable = static_cast<const P::VariableNode *>(p_statement);
                // Set/get that name existing functions print only those names. Inline accessors
                // print as full functions with `set` or `get` heads.
                if (variable->property == P::VariableNode::PROPERTY_SETGET) {
                    if (variable->setter_pointer != nullptr) {
                        open("set");
                        name(variable->setter_pointer);
                        close();
                    }
                    if (variable->getter_pointer != nullptr) {
                        open("get");
                        name(variable->getter_pointer);
                        close();
                    }
                } else if (variable->property == P::VariableNode::PROPERTY_INLINE) {
                    if (variable->setter != nullptr) {
                        function(variable->setter, "set");
                    }
                    if (variable->getter != nullptr) {
                        function(variable->getter, "get");
                    }
                }
            }
            close();
        } break;
        case P::Node::SUITE:
            suite(static_cast<const P::SuiteNode *>(p_statement));
            break;
        case P::Node::FUNCTION:
            function(static_cast<const P::FunctionNode *>(p_statement), "func");
            break;
        case P::Node::SIGNAL: {
            const P::SignalNode *signal = static_cast<const P::SignalNode *>(p_statement);
            open("signal");
            name(signal->identifier);
            for (const P::ParameterNode *parameter_node : signal->parameters) {
                parameter(parameter_node);
            }
            close();
        } break;
        case P::Node::ENUM: {
            const P::EnumNode *n_enum = static_cast<const P::EnumNode *>(p_statement);
            open("enum");
            if (n_enum->identifier != nullptr) {
                name(n_enum->identifier);
            }
            for (const P::EnumNode::Value &value : n_enum->values) {
                if (value.custom_value != nullptr) {
                    open("");
                    name(value.identifier);
                    node(value.custom_value);
                    close();
                } else {
                    name(value.identifier);
                }
            }
            close();
        } break;
        case P::Node::CLASS:
            class_node(static_cast<const P::ClassNode *>(p_statement));
            break;
        case P::Node::ANNOTATION: {
            const P::AnnotationNode *annotation = static_cast<const P::AnnotationNode *>(p_statement);
            open(zyscript_utf8(annotation->name).c_str());
            for (const P::ExpressionNode *argument : annotation->arguments) {
                node(argument);
            }
            close();
        } break;
        default:
            text(std::string("<") + P::Node::get_kind_name(p_statement->type) + ">");
            break;
    }
}

void ZYScriptTreePrinter::member(const P::ClassNode::Member &p_member) {
    switch (p_member.type) {
        // Enum values print only their identifier, and groups wrap their annotation. Every other
        // member prints through its node.
        case P::ClassNode::Member::ENUM_VALUE:
            open("enum_value");
            name(p_member.enum_value.identifier);
            close();
            break;
        case P::ClassNode::Member::GROUP:
            open("group");
            statement(p_member.annotation);
            close();
            break;
        case P::ClassNode::Member::UNDEFINED:
            text("<undefined member>");
            break;
        default:
            node(p_member.node);
            break;
    }
}

void ZYScriptTreePrinter::class_node(const P::ClassNode *p_class) {
    open("class");
    if (p_class->identifier != nullptr) {
        name(p_class->identifier);
    }
    if (p_class->extends_used) {
        // The extends base puts a quoted path first and then the dotted identifiers. For example,
        // a path `a.zy` with inner `B` gives `(extends "a.zy".B)`. Without a path, the identifiers
        // alone are joined, with no leading dot.
        std::string base = zyscript_utf8(p_class->extends_path);
        if (!base.empty()) {
            base = "\"" + base + "\"";
        }
        for (const P::IdentifierNode *part : p_class->extends) {
            base += (base.empty() ? "" : ".") + zyscript_utf8(part->name);
        }
        open("extends");
        text(base);
        close();
    }
    for (const P::ClassNode::Member &class_member : p_class->members) {
        member(class_member);
    }
    close();
}
