/*
 * Declares a printer that renders parser nodes as S-expression strings for test assertions. print
 * and print_class are the public entry points. The private writers, one per node kind, return
 * nothing and share the out string as their output. open, close, space and text are the primitives
 * they build on.
 */
#pragma once

#include "modules/zyscript/zyscript_parser.h"

#include <string>

// Writes syntax trees as S-expressions, so that tests can pin a tree's shape in one line.
class ZYScriptTreePrinter {
public:
    typedef ZYScriptParser P;

    static std::string print(const P::Node *p_node);
    static std::string print_class(const P::ClassNode *p_class);

private:
    std::string out;

    void node(const P::Node *p_node);
    void expression(const P::ExpressionNode *p_expression);
    void statement(const P::Node *p_statement);
    void suite(const P::SuiteNode *p_suite);
    void type(const P::TypeNode *p_type);
    void pattern(const P::PatternNode *p_pattern);
    void parameter(const P::ParameterNode *p_parameter);
    void function(const P::FunctionNode *p_function, const char *p_head);
    void class_node(const P::ClassNode *p_class);
    void member(const P::ClassNode::Member &p_member);
    void literal(const Variant &p_value);
    void name(const P::IdentifierNode *p_identifier);
    void open(const char *p_head);
    void close();
    void space();
    void text(const std::string &p_text);
};

std::string zyscript_utf8(const String &p_text);
