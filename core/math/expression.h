#pragma once

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

// A one-line expression language over Variant: parsed once into a node tree,
// then evaluated any number of times against inputs and a base object.
class Expression : public RefCounted {
    ZYCLASS(Expression, RefCounted);

public:
    // Bounds both the parser's recursion and the depth of the tree, so that
    // neither parsing, evaluating nor freeing a hostile text runs out of stack.
    static constexpr int MAX_DEPTH = 512;

    enum TokenType {
        TK_CURLY_BRACKET_OPEN,
        TK_CURLY_BRACKET_CLOSE,
        TK_BRACKET_OPEN,
        TK_BRACKET_CLOSE,
        TK_PARENTHESIS_OPEN,
        TK_PARENTHESIS_CLOSE,
        TK_IDENTIFIER,
        TK_BUILTIN_FUNC,
        TK_SELF,
        TK_CONSTANT,
        TK_BASIC_TYPE,
        TK_COLON,
        TK_COMMA,
        TK_PERIOD,
        TK_OP_IN,
        TK_OP_EQUAL,
        TK_OP_NOT_EQUAL,
        TK_OP_LESS,
        TK_OP_LESS_EQUAL,
        TK_OP_GREATER,
        TK_OP_GREATER_EQUAL,
        TK_OP_AND,
        TK_OP_OR,
        TK_OP_NOT,
        TK_OP_ADD,
        TK_OP_SUB,
        TK_OP_MUL,
        TK_OP_DIV,
        TK_OP_MOD,
        TK_OP_POW,
        TK_OP_SHIFT_LEFT,
        TK_OP_SHIFT_RIGHT,
        TK_OP_BIT_AND,
        TK_OP_BIT_OR,
        TK_OP_BIT_XOR,
        TK_OP_BIT_INVERT,
        TK_INPUT,
        TK_EOF,
        TK_ERROR,
        TK_MAX
    };

    struct Token {
        TokenType type = TK_EOF;
        Variant value;
    };

    // Every node is linked to the one made before it; the chain owns them all
    // and is freed as one list, whether or not a node ended up in the tree.
    struct ENode {
        enum Type {
            TYPE_INPUT,
            TYPE_CONSTANT,
            TYPE_SELF,
            TYPE_OPERATOR,
            TYPE_INDEX,
            TYPE_NAMED_INDEX,
            TYPE_ARRAY,
            TYPE_DICTIONARY,
            TYPE_CONSTRUCTOR,
            TYPE_BUILTIN_FUNC,
            TYPE_CALL
        };

        ENode *next = nullptr;
        Type type = TYPE_CONSTANT;
        // Height of the subtree under this node, leaves counting 1.
        int depth = 1;

        virtual ~ENode() {}
    };

    struct InputNode : public ENode {
        int index = 0;
        InputNode() { type = TYPE_INPUT; }
    };

    struct ConstantNode : public ENode {
        Variant value;
        ConstantNode() { type = TYPE_CONSTANT; }
    };

    struct SelfNode : public ENode {
        SelfNode() { type = TYPE_SELF; }
    };

    struct OperatorNode : public ENode {
        Variant::Operator op = Variant::OP_ADD;
        ENode *nodes[2] = {nullptr, nullptr};
        OperatorNode() { type = TYPE_OPERATOR; }
    };

    struct IndexNode : public ENode {
        ENode *base = nullptr;
        ENode *index = nullptr;
        IndexNode() { type = TYPE_INDEX; }
    };

    struct NamedIndexNode : public ENode {
        ENode *base = nullptr;
        StringName name;
        NamedIndexNode() { type = TYPE_NAMED_INDEX; }
    };

    struct ArrayNode : public ENode {
        Vector<ENode *> array;
        ArrayNode() { type = TYPE_ARRAY; }
    };

    // Keys and values alternate.
    struct DictionaryNode : public ENode {
        Vector<ENode *> dict;
        DictionaryNode() { type = TYPE_DICTIONARY; }
    };

    struct ConstructorNode : public ENode {
        Variant::Type data_type = Variant::NIL;
        Vector<ENode *> arguments;
        ConstructorNode() { type = TYPE_CONSTRUCTOR; }
    };

    struct BuiltinFuncNode : public ENode {
        StringName func;
        Vector<ENode *> arguments;
        BuiltinFuncNode() { type = TYPE_BUILTIN_FUNC; }
    };

    struct CallNode : public ENode {
        ENode *base = nullptr;
        StringName method;
        Vector<ENode *> arguments;
        CallNode() { type = TYPE_CALL; }
    };

private:
    String expression;
    int str_ofs = 0;
    String error_str;
    bool error_set = false;
    ENode *root = nullptr;
    ENode *nodes = nullptr;
    Vector<String> input_names;
    bool execution_error = false;
    int parse_level = 0;
    // Set while the tree is being walked: a call back into this object must
    // neither free the tree under the walk nor recurse into it.
    bool executing = false;

    char32_t _read_char();
    char32_t _peek_char() const;
    void _set_error(const String &p_error);

    Error _get_token(Token &r_token);
    Error _token_error(Token &r_token, const String &p_error);
    Error _read_string_token(char32_t p_quote, Token &r_token);
    Error _read_string_escape(char32_t &r_char);
    void _read_number_token(char32_t p_first, Token &r_token);
    void _read_word_token(char32_t p_first, Token &r_token);

    template <typename T>
    T *_alloc_node() {
        T *node = memnew(T);
        node->next = nodes;
        nodes = node;
        return node;
    }
    void _free_nodes();
    bool _adopt(ENode *p_parent, const ENode *p_child);
    bool _adopt_all(ENode *p_parent, const Vector<ENode *> &p_children);

    ENode *_parse_expression();
    ENode *_parse_operand_level(bool &r_internal_error);
    ENode *_parse_operand(Token &tk);
    ENode *_parse_postfix(ENode *p_operand);
    bool _parse_list(TokenType p_close, const char *p_message, Vector<ENode *> &r_items);
    bool _parse_dictionary(DictionaryNode *p_dict);
    ENode *_parse_identifier(const Token &p_token);
    ENode *_parse_builtin_call(const Token &p_token);

    struct ExpressionEntry;
    ENode *_reduce(LocalVector<ExpressionEntry> &p_list, bool &r_internal_error);

    bool _execute(const Array &p_inputs, Object *p_instance, ENode *p_node, Variant &r_ret, bool p_const_calls_only,
                  String &r_error_str);
    bool _execute_arguments(const Array &p_inputs, Object *p_instance, const Vector<ENode *> &p_arguments,
                            LocalVector<Variant> &r_values, LocalVector<const Variant *> &r_pointers,
                            bool p_const_calls_only, String &r_error_str);

    // The only doors to global functions, methods and indexed reads, so that
    // the registries behind them can change without touching the evaluator.
    static bool _has_builtin_function(const StringName &p_name);
    static int _get_builtin_function_argument_count(const StringName &p_name);
    static bool _is_builtin_function_vararg(const StringName &p_name);
    static void _call_builtin_function(const StringName &p_name, Variant &r_ret, const Variant **p_args, int p_argcount,
                                       Callable::CallError &r_error);
    static void _call_method(Variant &p_base, const StringName &p_method, const Variant **p_args, int p_argcount,
                             Variant &r_ret, Callable::CallError &r_error, bool p_const_calls_only);
    static Variant _get_indexed(const Variant &p_base, const Variant &p_index, bool &r_valid);

protected:
    static void _bind_methods();

public:
    Error parse(const String &p_expression, const Vector<String> &p_input_names = Vector<String>());
    Variant execute(const Array &p_inputs = Array(), Object *p_base = nullptr, bool p_show_error = true,
                    bool p_const_calls_only = false);
    bool has_execute_failed() const { return execution_error; }
    String get_error_text() const { return error_str; }

    Expression() {}
    ~Expression() override;
};
