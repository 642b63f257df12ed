#pragma once

#include "modules/zyscript/zyscript_parser.h"
#include "tests/modules/zyscript/zyscript_tree_printer.h"

#include <memory>
#include <string>
#include <vector>

namespace zyscript_test {

typedef ZYScriptParser P;

// A parse of one source text, kept alive with its tree.
struct Parsed {
    std::unique_ptr<ZYScriptParser> parser = std::make_unique<ZYScriptParser>();
    Error result = OK;

    const P::ClassNode *tree() const { return parser->get_tree(); }

    // Every error as "line:column: message", in the order reported.
    std::vector<std::string> errors() const {
        std::vector<std::string> list;
        for (const P::ParserError &error : parser->get_errors()) {
            list.push_back(std::to_string(error.line) + ":" + std::to_string(error.column) + ": " +
                           zyscript_utf8(error.message));
        }
        return list;
    }

    std::string first_error() const {
        std::vector<std::string> list = errors();
        return list.empty() ? std::string("<no error>") : list[0];
    }

    bool has_error(const std::string &p_message) const {
        for (const P::ParserError &error : parser->get_errors()) {
            if (zyscript_utf8(error.message) == p_message) {
                return true;
            }
        }
        return false;
    }

    const P::ClassNode::Member &member(const char *p_name) const { return tree()->get_member(StringName(p_name)); }

    // The statements of the body of the class's function of this name.
    const P::SuiteNode *body(const char *p_function = "f") const { return member(p_function).function->body; }
};

inline Parsed parse(const std::string &p_source, const std::string &p_path = "res://test.zy") {
    Parsed parsed;
    parsed.result = parsed.parser->parse(String::utf8(p_source.c_str()), String::utf8(p_path.c_str()), false);
    return parsed;
}

// Parses one statement as the only line of a function body.
inline Parsed parse_statement(const std::string &p_statement) {
    return parse("func f():\n\t" + p_statement + "\n");
}

// The first statement of the function body, printed.
inline std::string print_statement(const Parsed &p_parsed) {
    const P::SuiteNode *body = p_parsed.body();
    if (body == nullptr || body->statements.is_empty()) {
        return "<no statement>";
    }
    return ZYScriptTreePrinter::print(body->statements[0]);
}

// Data types as the analyzer would set them.
typedef P::DataType DataType;

inline DataType builtin(Variant::Type p_type, DataType::TypeSource p_source = DataType::ANNOTATED_EXPLICIT) {
    DataType type;
    type.kind = DataType::BUILTIN;
    type.builtin_type = p_type;
    type.type_source = p_source;
    return type;
}

inline DataType of_kind(DataType::Kind p_kind, DataType::TypeSource p_source = DataType::ANNOTATED_EXPLICIT) {
    DataType type;
    type.kind = p_kind;
    type.type_source = p_source;
    return type;
}

inline DataType native(const char *p_class) {
    DataType type = of_kind(DataType::NATIVE);
    type.builtin_type = Variant::OBJECT;
    type.native_type = p_class;
    return type;
}

inline DataType container(Variant::Type p_type, std::initializer_list<DataType> p_elements) {
    DataType type = builtin(p_type);
    for (const DataType &element : p_elements) {
        type.container_element_types.push_back(element);
    }
    return type;
}

} // namespace zyscript_test
