/*
 * Declares a script parser that builds a tree of node structs from tokens, along with the
 * static-type record, the annotation registry and the expression precedence table it relies on.
 * One X-macro list of node kinds drives three things: the forward declarations, the Node::Type tag
 * values, and, through ZYSCRIPT_NODE_KIND, each kind's KIND constant and constructor, so all three
 * stay in step. Every node made through alloc_node or alloc_recovery_node is pushed onto the front
 * of the parser's list and chained by Node::next. The parse methods move a cursor of previous and
 * current tokens, while current_class, current_function, current_lambda and current_suite hold the
 * context being filled. The annotation and builtin-type tables are static, so every parser
 * instance shares them.
 */
#pragma once

#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"
#include "modules/zyscript/zyscript_tokenizer.h"

// Every node kind, in the order of their fixed tag values (alphabetical; NONE is 0).
#define ZYSCRIPT_NODE_KINDS(X)                                                                                         \
    X(ANNOTATION, AnnotationNode)                                                                                      \
    X(ARRAY, ArrayNode)                                                                                                \
    X(ASSERT, AssertNode)                                                                                              \
    X(ASSIGNMENT, AssignmentNode)                                                                                      \
    X(AWAIT, AwaitNode)                                                                                                \
    X(BINARY_OP, BinaryOpNode)                                                                                         \
    X(BREAK, BreakNode)                                                                                                \
    X(BREAKPOINT, BreakpointNode)                                                                                      \
    X(CALL, CallNode)                                                                                                  \
    X(CAST, CastNode)                                                                                                  \
    X(CLASS, ClassNode)                                                                                                \
    X(CONSTANT, ConstantNode)                                                                                          \
    X(CONTINUE, ContinueNode)                                                                                          \
    X(DICTIONARY, DictionaryNode)                                                                                      \
    X(ENUM, EnumNode)                                                                                                  \
    X(FOR, ForNode)                                                                                                    \
    X(FUNCTION, FunctionNode)                                                                                          \
    X(GET_NODE, GetNodeNode)                                                                                           \
    X(IDENTIFIER, IdentifierNode)                                                                                      \
    X(IF, IfNode)                                                                                                      \
    X(LAMBDA, LambdaNode)                                                                                              \
    X(LITERAL, LiteralNode)                                                                                            \
    X(MATCH, MatchNode)                                                                                                \
    X(MATCH_BRANCH, MatchBranchNode)                                                                                   \
    X(PARAMETER, ParameterNode)                                                                                        \
    X(PASS, PassNode)                                                                                                  \
    X(PATTERN, PatternNode)                                                                                            \
    X(PRELOAD, PreloadNode)                                                                                            \
    X(RETURN, ReturnNode)                                                                                              \
    X(SELF, SelfNode)                                                                                                  \
    X(SIGNAL, SignalNode)                                                                                              \
    X(SUBSCRIPT, SubscriptNode)                                                                                        \
    X(SUITE, SuiteNode)                                                                                                \
    X(TERNARY_OP, TernaryOpNode)                                                                                       \
    X(TYPE, TypeNode)                                                                                                  \
    X(TYPE_TEST, TypeTestNode)                                                                                         \
    X(UNARY_OP, UnaryOpNode)                                                                                           \
    X(VARIABLE, VariableNode)                                                                                          \
    X(WHILE, WhileNode)

// All node structs are nested in the parser, so outside code names them as
// ZYScriptParser::ClassNode, ZYScriptParser::DataType and so on.
class ZYScriptParser {
public:
// Expands each entry of the kind list to a bare declaration, so X(ARRAY, ArrayNode) becomes struct
// ArrayNode;. This lets the node structs below hold pointers to kinds that are defined later in
// the class.
#define ZYSCRIPT_DECLARE_NODE(m_kind, m_class) struct m_class;
    ZYSCRIPT_NODE_KINDS(ZYSCRIPT_DECLARE_NODE)
#undef ZYSCRIPT_DECLARE_NODE
    struct Node;
    // The two shared bases are declared ahead like the concrete kinds, but neither appears in the
    // kind list, so neither has a Node::Type tag or KIND constant of its own.
    struct ExpressionNode;
    struct AssignableNode;

    // The static type of a value as the front end and the analyzer see it.
    struct DataType {
        // The last two kinds mark a type still being worked out: is_set reports false for
        // RESOLVING and UNRESOLVED. A default DataType starts as UNRESOLVED, so it counts as unset
        // until a real kind is assigned.
        enum Kind : int32_t {
            BUILTIN,
            NATIVE,
            SCRIPT,
            CLASS,
            ENUM,
            VARIANT,
            RESOLVING,
            UNRESOLVED,
        };
        // Order matters here: is_hard_type tests type_source > INFERRED, so UNDETECTED (0) and
        // INFERRED (1) are soft while ANNOTATED_EXPLICIT (2) and ANNOTATED_INFERRED (3) are hard.
        // Placing a new source before INFERRED would move that split.
        enum TypeSource : int32_t {
            UNDETECTED,
            INFERRED,
            ANNOTATED_EXPLICIT,
            ANNOTATED_INFERRED,
        };

        // One entry per element type of a typed container. get_container_element_type reads it by
        // index, and has_container_element_types is true as soon as any entry is present.
        Vector<DataType> container_element_types;
        Kind kind = UNRESOLVED;
        TypeSource type_source = UNDETECTED;
        bool is_constant = false;
        bool is_read_only = false;
        bool is_meta_type = false;
        bool is_pseudo_type = false;
        bool is_coroutine = false;
        Variant::Type builtin_type = Variant::NIL;
        StringName native_type;
        StringName enum_type;
        Ref<Script> script_type;
        String script_path;
        // A raw pointer into a parsed tree, so copying a DataType shares the same ClassNode rather
        // than duplicating it.
        ClassNode *class_type = nullptr;
        MethodInfo method_info;
        HashMap<StringName, int64_t> enum_values;

        bool is_set() const { return kind != RESOLVING && kind != UNRESOLVED; }
        bool is_hard_type() const { return type_source > INFERRED; }
        String to_string() const;
        PropertyInfo to_property_info(const String &p_name) const;
        bool can_reference(const DataType &p_other) const;
        bool is_typed_container_type() const;
        DataType get_typed_container_type() const;
        DataType get_container_element_type(int32_t p_index) const;
        bool has_container_element_types() const { return !container_element_types.is_empty(); }

        // The element type assumed where a container names none.
        static DataType get_default_element_type();
    };

    // One diagnostic. line and column stay 0 unless a position is filled in.
    struct ParserError {
        String message;
        int32_t line = 0;
        int32_t column = 0;
    };

    // Where an annotation may stand.
    struct AnnotationInfo {
        // Bit flags, so one annotation can allow several places. CLASS_LEVEL ORs CLASS, VARIABLE,
        // CONSTANT, SIGNAL and FUNCTION into 62 (binary 111110) and leaves out SCRIPT, STATEMENT
        // and STANDALONE.
        enum TargetKind : uint32_t {
            NONE = 0,
            SCRIPT = 1 << 0,
            CLASS = 1 << 1,
            VARIABLE = 1 << 2,
            CONSTANT = 1 << 3,
            SIGNAL = 1 << 4,
            FUNCTION = 1 << 5,
            STATEMENT = 1 << 6,
            STANDALONE = 1 << 7,
            CLASS_LEVEL = CLASS | VARIABLE | CONSTANT | SIGNAL | FUNCTION,
        };
        // Stored as uint32_t rather than TargetKind so that ORed combinations such as SCRIPT |
        // CLASS (3) fit without a cast.
        uint32_t target_kind = 0;
        // A pointer to a parser member handler with the AnnotationAction signature, and null by
        // default. Because it is a member pointer, it must be called on a parser instance, as
        // (parser->*apply)(annotation, target, class).
        bool (ZYScriptParser::*apply)(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) = nullptr;
        MethodInfo info;
    };
    typedef bool (ZYScriptParser::*AnnotationAction)(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

    struct Node {
        // NONE is 0, and ZYSCRIPT_NODE_ENUM appends the kinds in list order: ANNOTATION is 1,
        // ARRAY is 2 and WHILE is 39. Adding a kind anywhere other than the end of the list
        // renumbers every later tag.
        enum Type : int32_t {
            NONE,
#define ZYSCRIPT_NODE_ENUM(m_kind, m_class) m_kind,
            ZYSCRIPT_NODE_KINDS(ZYSCRIPT_NODE_ENUM)
#undef ZYSCRIPT_NODE_ENUM
        };

        // Each concrete node's constructor writes this through ZYSCRIPT_NODE_KIND. Only a bare
        // Node, ExpressionNode or AssignableNode keeps NONE.
        Type type = NONE;
        // Source extents. alloc_node seeds them from the previous token through reset_extents,
        // while alloc_recovery_node leaves all four at 0.
        int32_t start_line = 0, end_line = 0;
        int32_t start_column = 0, end_column = 0;
        // The link of the parser's allocation list. Each new node points at the node allocated
        // just before it, so following next from the list head visits every allocated node, newest
        // first.
        Node *next = nullptr;
        List<AnnotationNode *> annotations;
        DataType datatype;

        // Virtual so that a node kind can override how its type is read or stored. By default,
        // get_datatype returns a copy of the datatype field and set_datatype overwrites it.
        virtual DataType get_datatype() const {
            return datatype;
        }
        virtual void set_datatype(const DataType &p_datatype) {
            datatype = p_datatype;
        }
        // Lets code test for an expression without a cast. ExpressionNode overrides it to return
        // true, so every kind derived from ExpressionNode answers true and every other kind
        // answers false.
        virtual bool is_expression() const {
            return false;
        }
        // Virtual so that destroying a node through a Node pointer runs the concrete kind's
        // destructor, which releases its Vectors, HashMaps and Variants.
        virtual ~Node() {}

        // The name of a kind as written in the kind list (for diagnostics and dumps).
        static const char *get_kind_name(Type p_type);
    };

    // The base of every kind that yields a value. reduced and is_constant both start false, so
    // reduced_value means nothing until a later step sets them.
    struct ExpressionNode : public Node {
        bool reduced = false;
        bool is_constant = false;
        Variant reduced_value;

        bool is_expression() const override { return true; }
    };

    // Shared by ConstantNode, ParameterNode and VariableNode. It holds a name, an initializer and
    // a written type, each a pointer that starts null; infer_datatype starts false and usages
    // starts at 0.
    struct AssignableNode : public Node {
        IdentifierNode *identifier = nullptr;
        ExpressionNode *initializer = nullptr;
        TypeNode *datatype_specifier = nullptr;
        bool infer_datatype = false;
        bool use_conversion_assign = false;
        int32_t usages = 0;
    };

// Gives a kind a static KIND constant and a constructor that writes the matching tag, so
// ArrayNode::KIND is Node::ARRAY and a fresh ArrayNode has type ARRAY. Code can therefore compare
// node->type with T::KIND. Note that the arguments run (class, kind), the reverse of the kind
// list's (kind, class).
#define ZYSCRIPT_NODE_KIND(m_class, m_kind)                                                                            \
    static constexpr Node::Type KIND = Node::m_kind;                                                                   \
    m_class() {                                                                                                        \
        type = Node::m_kind;                                                                                           \
    }

    // arguments holds the parsed argument expressions and resolved_arguments holds Variant values;
    // info points into the shared annotation table. is_resolved and is_applied both start false.
    struct AnnotationNode : public Node {
        ZYSCRIPT_NODE_KIND(AnnotationNode, ANNOTATION)
        StringName name;
        Vector<ExpressionNode *> arguments;
        Vector<Variant> resolved_arguments;
        AnnotationInfo *info = nullptr;
        PropertyInfo export_info;
        bool is_resolved = false;
        bool is_applied = false;

        bool apply(ZYScriptParser *p_this, Node *p_target, ClassNode *p_class);
        // Takes a bitmask of AnnotationInfo::TargetKind, so one call can test several places at
        // once, e.g. VARIABLE | CONSTANT, which is 12.
        bool applies_to(uint32_t p_target_kinds) const;
    };

    struct ArrayNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(ArrayNode, ARRAY)
        Vector<ExpressionNode *> elements;
    };

    struct AssertNode : public Node {
        ZYSCRIPT_NODE_KIND(AssertNode, ASSERT)
        ExpressionNode *condition = nullptr;
        ExpressionNode *message = nullptr;
    };

    struct AssignmentNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(AssignmentNode, ASSIGNMENT)
        enum Operation : int32_t {
            ASSIGN_PLAIN,
            ASSIGN_ADD,
            ASSIGN_SUBTRACT,
            ASSIGN_MULTIPLY,
            ASSIGN_DIVIDE,
            ASSIGN_MODULO,
            ASSIGN_POWER,
            ASSIGN_SHIFT_LEFT,
            ASSIGN_SHIFT_RIGHT,
            ASSIGN_BIT_AND,
            ASSIGN_BIT_OR,
            ASSIGN_BIT_XOR,
        };
        Operation operation = ASSIGN_PLAIN;
        // Starts at Variant::OP_MAX, which lies past the real operators, so an operator that has
        // not been chosen yet is recognisable. BinaryOpNode and UnaryOpNode use the same default.
        Variant::Operator variant_op = Variant::OP_MAX;
        ExpressionNode *assignee = nullptr;
        ExpressionNode *assigned_value = nullptr;
        bool use_conversion_assign = false;
    };

    struct AwaitNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(AwaitNode, AWAIT)
        ExpressionNode *to_await = nullptr;
    };

    struct BinaryOpNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(BinaryOpNode, BINARY_OP)
        enum Operation : int32_t {
            BINARY_ADD,
            BINARY_SUBTRACT,
            BINARY_MULTIPLY,
            BINARY_DIVIDE,
            BINARY_MODULO,
            BINARY_POWER,
            BINARY_SHIFT_LEFT,
            BINARY_SHIFT_RIGHT,
            BINARY_BIT_AND,
            BINARY_BIT_OR,
            BINARY_BIT_XOR,
            BINARY_LOGIC_AND,
            BINARY_LOGIC_OR,
            BINARY_CONTENT_TEST,
            BINARY_EQUAL,
            BINARY_NOT_EQUAL,
            BINARY_LESS,
            BINARY_LESS_EQUAL,
            BINARY_GREATER,
            BINARY_GREATER_EQUAL,
        };
        Operation operation = BINARY_ADD;
        Variant::Operator variant_op = Variant::OP_MAX;
        ExpressionNode *left_operand = nullptr;
        ExpressionNode *right_operand = nullptr;
    };

    struct BreakNode : public Node {
        ZYSCRIPT_NODE_KIND(BreakNode, BREAK)
    };

    struct BreakpointNode : public Node {
        ZYSCRIPT_NODE_KIND(BreakpointNode, BREAKPOINT)
    };

    struct CallNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(CallNode, CALL)
        ExpressionNode *callee = nullptr;
        Vector<ExpressionNode *> arguments;
        StringName function_name;
        bool is_super = false;
        bool is_static = false;
    };

    struct CastNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(CastNode, CAST)
        ExpressionNode *operand = nullptr;
        TypeNode *cast_type = nullptr;
    };

    struct EnumNode : public Node {
        ZYSCRIPT_NODE_KIND(EnumNode, ENUM)
        struct Value {
            IdentifierNode *identifier = nullptr;
            ExpressionNode *custom_value = nullptr;
            EnumNode *parent_enum = nullptr;
            // index starts at -1 and resolved starts false. This keeps a Value that has not been
            // placed or valued distinct from a real first entry at index 0 with value 0.
            int32_t index = -1;
            bool resolved = false;
            int64_t value = 0;
            int32_t line = 0;
            int32_t start_column = 0;
            int32_t end_column = 0;
        };
        IdentifierNode *identifier = nullptr;
        Vector<Value> values;
        // A Variant rather than a Dictionary, so it can also stay NIL.
        Variant dictionary;
    };

    struct ClassNode : public Node {
        ZYSCRIPT_NODE_KIND(ClassNode, CLASS)
        struct Member {
            // type tells which union member to read; an ENUM_VALUE member keeps its data in
            // enum_value instead of the union.
            enum Type : int32_t {
                UNDEFINED,
                CLASS,
                CONSTANT,
                FUNCTION,
                SIGNAL,
                VARIABLE,
                ENUM,
                ENUM_VALUE,
                GROUP,
            };
            Type type = UNDEFINED;
            // All of these pointers share one slot, and node starts null. Reading a member other
            // than the one type names gives the same address seen as another kind.
            union {
                Node *node = nullptr;
                ClassNode *m_class;
                ConstantNode *constant;
                FunctionNode *function;
                SignalNode *signal;
                VariableNode *variable;
                EnumNode *m_enum;
                AnnotationNode *annotation;
            };
            // Held by value, so an ENUM_VALUE member carries its own copy of the Value, including
            // the parent_enum pointer.
            EnumNode::Value enum_value;

            String get_type_name() const;

            Member() {}
            // Sets only the union's node pointer; enum_value keeps its defaults, with index -1.
            Member(Type p_type, Node *p_node) : type(p_type), node(p_node) {}
            // explicit so an EnumNode::Value is never silently turned into a Member, for example
            // when it is passed to add_member.
            explicit Member(const EnumNode::Value &p_value) : type(ENUM_VALUE), enum_value(p_value) {}
        };

        IdentifierNode *identifier = nullptr;
        String icon_path;
        String simplified_icon_path;
        Vector<Member> members;
        // Maps each member name to its position in members, so has_member and get_member look
        // names up here and then index the vector.
        HashMap<StringName, int> members_indices;
        ClassNode *outer = nullptr;
        bool extends_used = false;
        bool onready_used = false;
        bool is_abstract = false;
        bool has_static_data = false;
        bool annotated_static_unload = false;
        String extends_path;
        Vector<IdentifierNode *> extends;
        DataType base_type;
        String fqcn;
        // The interface and the body are resolved as two separate steps, tracked by these two
        // flags, which both start false.
        bool resolved_interface = false;
        bool resolved_body = false;

        bool has_member(const StringName &p_name) const { return members_indices.has(p_name); }
        // Expects the name to be present, since a const HashMap cannot create a missing slot, so
        // call has_member first.
        const Member &get_member(const StringName &p_name) const { return members[members_indices[p_name]]; }
        void add_member(const Member &p_member, const StringName &p_name);
        void add_member_group(AnnotationNode *p_annotation);
        // The name under which a script registers this class globally (empty for inner or unnamed classes).
        StringName get_global_name() const;
    };

    struct ConstantNode : public AssignableNode {
        ZYSCRIPT_NODE_KIND(ConstantNode, CONSTANT)
    };

    struct ContinueNode : public Node {
        ZYSCRIPT_NODE_KIND(ContinueNode, CONTINUE)
    };

    struct DictionaryNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(DictionaryNode, DICTIONARY)
        struct Pair {
            ExpressionNode *key = nullptr;
            ExpressionNode *value = nullptr;
        };
        // Entries written name = value, or key: value.
        enum Style : int32_t {
            KEY_EQUALS,
            KEY_COLON,
        };
        Vector<Pair> elements;
        // Defaults to KEY_COLON. parse_dictionary_key_style receives the dictionary and an
        // r_decided flag it can set once a style has been chosen.
        Style style = KEY_COLON;
    };

    struct ForNode : public Node {
        ZYSCRIPT_NODE_KIND(ForNode, FOR)
        IdentifierNode *variable = nullptr;
        TypeNode *datatype_specifier = nullptr;
        bool use_conversion_assign = false;
        ExpressionNode *list = nullptr;
        SuiteNode *loop = nullptr;
    };

    struct FunctionNode : public Node {
        ZYSCRIPT_NODE_KIND(FunctionNode, FUNCTION)
        IdentifierNode *identifier = nullptr;
        Vector<ParameterNode *> parameters;
        // Maps each parameter name to its position in parameters. rest_parameter is kept outside
        // that vector.
        HashMap<StringName, int> parameters_indices;
        ParameterNode *rest_parameter = nullptr;
        TypeNode *return_type = nullptr;
        SuiteNode *body = nullptr;
        bool is_abstract = false;
        bool is_static = false;
        bool is_coroutine = false;
        Variant rpc_config;
        MethodInfo info;
        // Pairs with LambdaNode::function, which points the other way.
        LambdaNode *source_lambda = nullptr;
        Vector<Variant> default_arg_values;
        bool resolved_signature = false;
        bool resolved_body = false;
    };

    struct GetNodeNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(GetNodeNode, GET_NODE)
        String full_path;
        // Starts true.
        bool use_dollar = true;
    };

    struct IdentifierNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(IdentifierNode, IDENTIFIER)
        enum Source : int32_t {
            UNDEFINED_SOURCE,
            FUNCTION_PARAMETER,
            LOCAL_VARIABLE,
            LOCAL_CONSTANT,
            LOCAL_ITERATOR,
            LOCAL_BIND,
            // Values from here on are set by the analyzer.
            MEMBER_VARIABLE,
            MEMBER_CONSTANT,
            MEMBER_FUNCTION,
            MEMBER_SIGNAL,
            MEMBER_CLASS,
            INHERITED_VARIABLE,
            STATIC_VARIABLE,
            NATIVE_CLASS,
        };
        StringName name;
        SuiteNode *suite = nullptr;
        Source source = UNDEFINED_SOURCE;
        // The slot is read according to source: parameter_source for FUNCTION_PARAMETER,
        // variable_source for LOCAL_VARIABLE, constant_source for LOCAL_CONSTANT and bind_source
        // for LOCAL_BIND. All four share one pointer that starts null.
        union {
            ParameterNode *parameter_source = nullptr;
            VariableNode *variable_source;
            ConstantNode *constant_source;
            IdentifierNode *bind_source;
        };
        FunctionNode *source_function = nullptr;
        int32_t usages = 0;
    };

    struct IfNode : public Node {
        ZYSCRIPT_NODE_KIND(IfNode, IF)
        ExpressionNode *condition = nullptr;
        SuiteNode *true_block = nullptr;
        SuiteNode *false_block = nullptr;
    };

    struct LambdaNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(LambdaNode, LAMBDA)
        FunctionNode *function = nullptr;
        // parent_function and parent_lambda both start null; parent_lambda lets lambdas nested in
        // lambdas reach their enclosing one.
        FunctionNode *parent_function = nullptr;
        LambdaNode *parent_lambda = nullptr;
        Vector<IdentifierNode *> captures;
        // Maps each captured name to its position in captures.
        HashMap<StringName, int> captures_indices;
        bool use_self = false;
    };

    struct LiteralNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(LiteralNode, LITERAL)
        Variant value;
    };

    struct MatchNode : public Node {
        ZYSCRIPT_NODE_KIND(MatchNode, MATCH)
        ExpressionNode *test = nullptr;
        Vector<MatchBranchNode *> branches;
    };

    struct MatchBranchNode : public Node {
        ZYSCRIPT_NODE_KIND(MatchBranchNode, MATCH_BRANCH)
        Vector<PatternNode *> patterns;
        SuiteNode *block = nullptr;
        bool has_wildcard = false;
        // The guard is held as a whole suite, not as a single expression.
        SuiteNode *guard_body = nullptr;
    };

    struct ParameterNode : public AssignableNode {
        ZYSCRIPT_NODE_KIND(ParameterNode, PARAMETER)
    };

    struct PassNode : public Node {
        ZYSCRIPT_NODE_KIND(PassNode, PASS)
    };

    struct PatternNode : public Node {
        ZYSCRIPT_NODE_KIND(PatternNode, PATTERN)
        enum PatternType : int32_t {
            PT_LITERAL,
            PT_EXPRESSION,
            PT_BIND,
            PT_ARRAY,
            PT_DICTIONARY,
            PT_REST,
            PT_WILDCARD,
        };
        struct Pair {
            ExpressionNode *key = nullptr;
            PatternNode *value_pattern = nullptr;
        };
        // pattern_type decides which fields hold the pattern: the union's literal, bind or
        // expression member for single-value kinds, array for PT_ARRAY and dictionary for
        // PT_DICTIONARY.
        PatternType pattern_type = PT_LITERAL;
        union {
            LiteralNode *literal = nullptr;
            IdentifierNode *bind;
            ExpressionNode *expression;
        };
        Vector<PatternNode *> array;
        bool rest_used = false;
        Vector<Pair> dictionary;
        // Bound names map to their IdentifierNode; has_bind only checks this map.
        HashMap<StringName, IdentifierNode *> binds;

        bool has_bind(const StringName &p_name) const { return binds.has(p_name); }
    };

    struct PreloadNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(PreloadNode, PRELOAD)
        ExpressionNode *path = nullptr;
        // resolved_path and resource stay empty until something fills them; path is the expression
        // as written.
        String resolved_path;
        Ref<RefCounted> resource;
    };

    struct ReturnNode : public Node {
        ZYSCRIPT_NODE_KIND(ReturnNode, RETURN)
        ExpressionNode *return_value = nullptr;
        // Starts false.
        bool void_return = false;
    };

    struct SelfNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(SelfNode, SELF)
        ClassNode *current_class = nullptr;
    };

    struct SignalNode : public Node {
        ZYSCRIPT_NODE_KIND(SignalNode, SIGNAL)
        IdentifierNode *identifier = nullptr;
        Vector<ParameterNode *> parameters;
        HashMap<StringName, int> parameters_indices;
        MethodInfo method_info;
    };

    struct SubscriptNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(SubscriptNode, SUBSCRIPT)
        ExpressionNode *base = nullptr;
        // is_attribute decides which member is valid: attribute when it is true, index when it is
        // false. Both share one pointer slot.
        union {
            ExpressionNode *index = nullptr;
            IdentifierNode *attribute;
        };
        bool is_attribute = false;
    };

    struct SuiteNode : public Node {
        ZYSCRIPT_NODE_KIND(SuiteNode, SUITE)
        struct Local {
            // type tells which union member to read, in the same way Member::type does for class
            // members.
            enum Type : int32_t {
                UNDEFINED,
                CONSTANT,
                VARIABLE,
                PARAMETER,
                FOR_VARIABLE,
                PATTERN_BIND,
            };
            Type type = UNDEFINED;
            union {
                Node *node = nullptr;
                ConstantNode *constant;
                VariableNode *variable;
                ParameterNode *parameter;
                IdentifierNode *bind;
            };
            StringName name;
            FunctionNode *source_function = nullptr;
            int32_t start_line = 0, end_line = 0;
            int32_t start_column = 0, end_column = 0;

            DataType get_datatype() const;
            String get_name() const;

            Local() {}
            Local(Type p_type, Node *p_node, const StringName &p_name, FunctionNode *p_source_function);
        };

        // Links a suite to the suite that encloses it, so a walk up through parent_block reaches
        // the outer scopes.
        SuiteNode *parent_block = nullptr;
        Vector<Node *> statements;
        // A default Local: type UNDEFINED, a null node and an empty name.
        Local empty;
        Vector<Local> locals;
        // Maps each local name to its position in locals.
        HashMap<StringName, int> locals_indices;
        FunctionNode *parent_function = nullptr;
        IfNode *parent_if = nullptr;
        bool has_return = false;
        bool has_continue = false;
        bool is_in_loop = false;

        // has_local and get_local work by name. Each add_local overload builds a Local from a
        // different declaring node, and the IdentifierNode form takes its Local::Type explicitly
        // because a plain identifier can declare more than one kind of local.
        bool has_local(const StringName &p_name) const;
        const Local &get_local(const StringName &p_name) const;
        void add_local(const Local &p_local);
        void add_local(ConstantNode *p_constant, FunctionNode *p_source_function);
        void add_local(VariableNode *p_variable, FunctionNode *p_source_function);
        void add_local(ParameterNode *p_parameter, FunctionNode *p_source_function);
        void add_local(IdentifierNode *p_identifier, Local::Type p_type, FunctionNode *p_source_function);
    };

    struct TernaryOpNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(TernaryOpNode, TERNARY_OP)
        ExpressionNode *condition = nullptr;
        ExpressionNode *true_expr = nullptr;
        ExpressionNode *false_expr = nullptr;
    };

    struct TypeNode : public Node {
        ZYSCRIPT_NODE_KIND(TypeNode, TYPE)
        Vector<IdentifierNode *> type_chain;
        // Mirrors DataType::container_element_types, with one TypeNode per written element type.
        Vector<TypeNode *> container_types;
    };

    struct TypeTestNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(TypeTestNode, TYPE_TEST)
        ExpressionNode *operand = nullptr;
        TypeNode *test_type = nullptr;
        // Stored apart from test_type, which is the type as written.
        DataType test_datatype;
    };

    struct UnaryOpNode : public ExpressionNode {
        ZYSCRIPT_NODE_KIND(UnaryOpNode, UNARY_OP)
        enum Operation : int32_t {
            UNARY_POSITIVE,
            UNARY_NEGATIVE,
            UNARY_COMPLEMENT,
            UNARY_LOGIC_NOT,
        };
        Operation operation = UNARY_POSITIVE;
        Variant::Operator variant_op = Variant::OP_MAX;
        ExpressionNode *operand = nullptr;
    };

    struct VariableNode : public AssignableNode {
        ZYSCRIPT_NODE_KIND(VariableNode, VARIABLE)
        enum PropertyStyle : int32_t {
            PROPERTY_NONE,
            PROPERTY_INLINE,
            PROPERTY_SETGET,
        };
        // property decides which member of each accessor union is valid. PROPERTY_INLINE stores
        // FunctionNode pointers, PROPERTY_SETGET stores identifier pointers, and PROPERTY_NONE
        // leaves both null.
        PropertyStyle property = PROPERTY_NONE;
        // Inline accessors are functions; named accessors are the identifiers of existing functions.
        union {
            FunctionNode *setter = nullptr;
            IdentifierNode *setter_pointer;
        };
        IdentifierNode *setter_parameter = nullptr;
        union {
            FunctionNode *getter = nullptr;
            IdentifierNode *getter_pointer;
        };
        bool exported = false;
        bool onready = false;
        PropertyInfo export_info;
        // A running count that starts at 0, kept beside the usages counter inherited from
        // AssignableNode.
        int32_t assignments = 0;
        bool is_static = false;
    };

    struct WhileNode : public Node {
        ZYSCRIPT_NODE_KIND(WhileNode, WHILE)
        ExpressionNode *condition = nullptr;
        SuiteNode *loop = nullptr;
    };

#undef ZYSCRIPT_NODE_KIND

    // Expression precedence, loosest first.
    enum Precedence : int32_t {
        // Each level is one more than the one before, so comparing two levels decides which binds
        // tighter. For example, LEVEL_FACTOR (14) is above LEVEL_ADDITION (13). LEVEL_NONE (0),
        // the ParseRule default, is below every operator level.
        LEVEL_NONE,
        LEVEL_ASSIGNMENT,
        LEVEL_CAST,
        LEVEL_CONDITIONAL,
        LEVEL_LOGIC_OR,
        LEVEL_LOGIC_AND,
        LEVEL_LOGIC_NOT,
        LEVEL_CONTENT_TEST,
        LEVEL_COMPARISON,
        LEVEL_BIT_OR,
        LEVEL_BIT_XOR,
        LEVEL_BIT_AND,
        LEVEL_SHIFT,
        LEVEL_ADDITION,
        LEVEL_FACTOR,
        LEVEL_SIGN,
        LEVEL_BIT_NOT,
        LEVEL_POWER,
        LEVEL_TYPE_TEST,
        LEVEL_AWAIT,
        LEVEL_CALL,
        LEVEL_ATTRIBUTE,
        LEVEL_SUBSCRIPT,
    };

    // One signature serves both prefix and infix handlers, and p_previous_operand carries the left
    // side that has already been parsed. The two-argument forms of parse_literal and
    // parse_identifier have this shape so they fit the table, beside their zero-argument forms.
    typedef ExpressionNode *(ZYScriptParser::*ParseFunction)(ExpressionNode *p_previous_operand, bool p_can_assign);
    // Entries that are left unset keep null handlers and LEVEL_NONE.
    struct ParseRule {
        ParseFunction prefix = nullptr;
        ParseFunction infix = nullptr;
        Precedence precedence = LEVEL_NONE;
    };

    typedef ZYScriptTokenizer::Token Token;

private:
    friend class ZYScriptParserTestAccess;

    // Read through is_tool.
    bool _is_tool = false;
    String script_path;
    bool for_completion = false;
    bool parse_body = true;
    // A flag paired with synchronize. It starts false.
    bool panic_mode = false;
    bool can_break = false;
    bool can_continue = false;
    // A stack, so nested regions can each push a state with push_multiline and then restore the
    // enclosing one with pop_multiline.
    List<bool> multiline_stack;
    // Parsers of the scripts this one refers to; they come from the script cache, which holds them
    // as its parser references.
    HashMap<String, Ref<RefCounted>> depended_parsers;

    // The root class node that get_tree returns. It is null until set.
    ClassNode *head = nullptr;
    // The head of the allocation list built by alloc_node and alloc_recovery_node; it points at
    // the most recently allocated node.
    Node *list = nullptr;
    List<ParserError> errors;

    // A raw pointer that the token cursor reads from.
    ZYScriptTokenizer *tokenizer = nullptr;
    // alloc_node reads previous to seed each new node's extents, so a node takes its start from
    // the last token consumed.
    Token previous;
    Token current;

    // The context that the parse methods fill. Each one starts null.
    ClassNode *current_class = nullptr;
    FunctionNode *current_function = nullptr;
    LambdaNode *current_lambda = nullptr;
    SuiteNode *current_suite = nullptr;

    bool in_lambda = false;
    bool lambda_ended = false;

    // Annotations parsed but not yet attached to a target. take_pending_annotations and
    // move_pending_annotations draw from here.
    List<AnnotationNode *> annotation_stack;
    // Every node made by alloc_node is appended here. alloc_recovery_node skips this step.
    LocalVector<Node *> nodes_in_progress;

    // These are static, so all parser instances share one table of each; static_tables_mutex sits
    // beside them.
    static HashMap<StringName, AnnotationInfo> valid_annotations;
    static HashMap<StringName, Variant::Type> builtin_types;
    static Mutex static_tables_mutex;

    // Allocates a T, links it at the front of list, seeds its extents from the previous token and
    // records it in nodes_in_progress. For example, allocating A and then B leaves list == B and
    // B->next == A.
    template <typename T>
    T *alloc_node() {
        T *node = memnew(T);
        node->next = list;
        list = node;
        reset_extents(node, previous);
        nodes_in_progress.push_back(node);
        return node;
    }
    // A node that takes part in no extents tracking (recovery placeholders).
    template <typename T>
    T *alloc_recovery_node() {
        // Links the node into list the same way alloc_node does, but leaves its extents at 0 and
        // does not add it to nodes_in_progress.
        T *node = memnew(T);
        node->next = list;
        list = node;
        return node;
    }

    void free_nodes();

    // Token cursor.
    Token advance();
    // check is const and so cannot move the cursor. match is not const, so it can consume the
    // token it tests.
    bool check(Token::Type p_token_type) const;
    bool match(Token::Type p_token_type);
    bool consume(Token::Type p_token_type, const String &p_error_message);
    bool is_at_end() const;
    bool is_statement_end_token() const;
    bool is_statement_end() const;
    void end_statement(const String &p_context);
    Token read_first_token();

    // Errors, recovery, modes.
    void push_error(const String &p_message, const Node *p_origin = nullptr);
    // Paired with the panic_mode flag.
    void synchronize();
    void clear_unused_annotations();
    void push_multiline(bool p_state);
    void pop_multiline();
    bool is_multiline() const;

    // Extents.
    void reset_extents(Node *p_node, const Token &p_token);
    void reset_extents(Node *p_node, const Node *p_from);
    void update_extents(Node *p_node);
    void complete_extents(Node *p_node);

    Error run_parse();

    // Class level.
    void parse_program();
    // Reports through r_header_ended whether the script header has finished.
    void parse_program_header_annotation(bool &r_header_ended);
    void parse_class_name();
    void parse_extends();
    void parse_class_body(bool p_is_multiline);
    void parse_class_body_annotation();
    bool parse_doc_comment_string();
    bool handle_standalone_annotation(AnnotationNode *p_annotation);
    // Takes a pointer to a parse method with one bool parameter that returns T*. For
    // &ZYScriptParser::parse_variable, this type picks the one-argument overload; the two-argument
    // overload cannot be passed.
    template <typename T>
    void parse_class_member(T *(ZYScriptParser::*p_parse_function)(bool), AnnotationInfo::TargetKind p_target,
                            const String &p_member_kind, bool p_is_static = false);
    // Static, because it only moves annotation pointers between two lists and uses no parser
    // state.
    static void append_annotations(List<AnnotationNode *> &r_to, const List<AnnotationNode *> &p_from);
    void move_pending_annotations(Node *p_target);
    // p_target is a TargetKind bitmask, and p_refusal is the message text for annotations that do
    // not apply.
    List<AnnotationNode *> take_pending_annotations(uint32_t p_target, const String &p_refusal);
    ClassNode *parse_class(bool p_is_static);
    void parse_class_extends_in_body();
    ConstantNode *parse_constant(bool p_is_static);
    VariableNode *parse_variable(bool p_is_static);
    // Adds p_allow_property to the one-argument form that parse_class_member can use.
    VariableNode *parse_variable(bool p_is_static, bool p_allow_property);
    VariableNode *parse_property(VariableNode *p_variable, bool p_need_indent);
    void parse_property_setter(VariableNode *p_variable);
    void parse_property_getter(VariableNode *p_variable);
    void parse_named_accessor(VariableNode *p_variable, bool p_setter);
    ParameterNode *parse_parameter();
    SignalNode *parse_signal(bool p_is_static);
    EnumNode *parse_enum(bool p_is_static);
    FunctionNode *parse_function(bool p_is_static);
    bool parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type);
    void check_static_constructor(FunctionNode *p_function);
    // p_allow_void defaults to false, so void is accepted only where a caller asks for it.
    TypeNode *parse_type(bool p_allow_void = false);

    // Annotations.
    AnnotationNode *parse_annotation(uint32_t p_valid_targets);
    void parse_annotation_arguments(AnnotationNode *p_annotation, bool &r_valid);
    bool validate_annotation_arguments(AnnotationNode *p_annotation);
    static String get_missing_annotation_message(const StringName &p_name);

    // Statements.
    SuiteNode *parse_suite(const String &p_context, SuiteNode *p_suite = nullptr, bool p_for_lambda = false);
    void declare_statement_locals(Node *p_statement);
    Node *parse_statement();
    Node *parse_statement_keyword(Token::Type p_keyword);
    Node *parse_expression_statement();
    ReturnNode *parse_return();
    void parse_statement_annotation();
    Node *parse_variable_statement();
    // p_token defaults to "if", so the keyword text can be supplied by a caller that parses a
    // different keyword.
    IfNode *parse_if(const String &p_token = "if");
    SuiteNode *parse_elif_block();
    ForNode *parse_for();
    WhileNode *parse_while();
    BreakNode *parse_break();
    ContinueNode *parse_continue();
    AssertNode *parse_assert();
    MatchNode *parse_match();
    void parse_match_annotation(List<AnnotationNode *> &r_pending);
    MatchBranchNode *parse_match_branch();
    SuiteNode *make_branch_block(PatternNode *p_first_pattern);
    // p_root_pattern defaults to null, and the bind, array and dictionary helpers all receive it,
    // so nested patterns can reach the outermost pattern.
    PatternNode *parse_match_pattern(PatternNode *p_root_pattern = nullptr);
    bool parse_bind_pattern(PatternNode *p_pattern, PatternNode *p_root_pattern);
    void parse_array_pattern(PatternNode *p_pattern, PatternNode *p_root_pattern);
    void parse_dictionary_pattern(PatternNode *p_pattern, PatternNode *p_root_pattern);

    // Expressions.
    static const ParseRule *get_rule(Token::Type p_token_type);
    // p_stop_on_assign defaults to false.
    ExpressionNode *parse_expression(bool p_can_assign, bool p_stop_on_assign = false);
    ExpressionNode *parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign = false);
    ExpressionNode *parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign);
    LiteralNode *parse_literal();
    ExpressionNode *parse_self(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_identifier(ExpressionNode *p_previous_operand, bool p_can_assign);
    IdentifierNode *parse_identifier();
    ExpressionNode *parse_builtin_constant(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_unary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_binary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_binary_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_ternary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_array(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_dictionary(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_call(ExpressionNode *p_previous_operand, bool p_can_assign);
    bool parse_super_callee(CallNode *p_call);
    ExpressionNode *parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_await(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign);
    ExpressionNode *parse_invalid_token(ExpressionNode *p_previous_operand, bool p_can_assign);
    void parse_dictionary_key_style(DictionaryNode *p_dictionary, ExpressionNode *p_key, bool &r_decided);
    void parse_call_arguments(CallNode *p_call);

public:
    // Where the annotation handlers and the table's entries are declared; they are
    // defined beside the registry.
    static bool register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply,
                                    const Vector<Variant> &p_default_arguments = Vector<Variant>(),
                                    bool p_is_vararg = false);

    // p_parse_body defaults to true.
    Error parse(const String &p_source_code, const String &p_script_path, bool p_for_completion,
                bool p_parse_body = true);
    // Parses a pre-tokenised script; a rejected buffer leaves the parser as it was.
    Error parse_binary(const Vector<uint8_t> &p_binary, const String &p_script_path);
    // The root class node, which can be null.
    ClassNode *get_tree() const {
        return head;
    }
    bool is_tool() const {
        return _is_tool;
    }
    const List<ParserError> &get_errors() const {
        return errors;
    }
    const String &get_script_path() const {
        return script_path;
    }

    Ref<RefCounted> get_depended_parser_for(const String &p_path);
    // Not const, even though it hands out a const reference to the map.
    const HashMap<String, Ref<RefCounted>> &get_depended_parsers() {
        return depended_parsers;
    }
    ClassNode *find_class(const String &p_qualified_name) const;
    bool has_class(const ClassNode *p_class) const;
    // Static, so it works without a parser instance.
    static Variant::Type get_builtin_type(const StringName &p_type);

    void clear();
    static void cleanup();

    ZYScriptParser();
    ~ZYScriptParser();

    // Copying is deleted. The tree, the allocation list and the tokenizer are raw pointers, so a
    // copy would share them with the original.
    ZYScriptParser(const ZYScriptParser &) = delete;
    ZYScriptParser &operator=(const ZYScriptParser &) = delete;

    // Fills r_annotations.
    void get_annotation_list(List<MethodInfo> *r_annotations) const;

private:
    // Fills the annotation table once, when the first parser is made.
    static void ensure_annotation_table();
    // Registers every annotation of the language with its handler.
    static void register_annotations();

    // Annotation handlers: each runs at most once per annotation node, through AnnotationNode::apply.
    bool tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
    bool icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
    bool static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
    bool abstract_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
    bool onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
    bool warning_ignore_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
    bool warning_ignore_region_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
    bool rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

    // Exports: one handler for the hinted family, instantiated per hint and property type.
    static void register_export_annotations();
    // Each <hint, type> pair is a separate instantiation with its own address, so one template
    // body can back many distinct AnnotationAction handlers.
    template <PropertyHint t_hint, Variant::Type t_type>
    bool export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
    bool export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
    bool export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
    bool export_tool_button_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
    // Instantiated once per usage flag, in the same way export_annotations is instantiated per
    // hint and type.
    template <PropertyUsageFlags t_usage>
    bool export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

    // Static. It returns a Node pointer, the same kind push_error takes as an origin.
    static Node *export_argument_origin(AnnotationNode *p_annotation, int32_t p_index);
    bool check_exportable(AnnotationNode *p_annotation, VariableNode *p_variable);
    bool check_export_flag(const String &p_argument, int32_t p_index, Node *p_origin);
    bool check_export_node_path(const String &p_argument, int32_t p_index, Node *p_origin);
    // Writes its result into r_info.
    bool build_export_hint_string(AnnotationNode *p_annotation, PropertyInfo &r_info);
    bool check_node_export_owner(AnnotationNode *p_annotation, const PropertyInfo &p_info, ClassNode *p_class);
    bool describe_plain_export(AnnotationNode *p_annotation, const DataType &p_type, PropertyInfo &r_info);
    bool apply_plain_export(AnnotationNode *p_annotation, VariableNode *p_variable, ClassNode *p_class,
                            const DataType &p_type, bool p_is_dictionary);
    bool apply_export_type(AnnotationNode *p_annotation, VariableNode *p_variable, ClassNode *p_class,
                           Variant::Type p_instance_type);
};
