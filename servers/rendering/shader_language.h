/*
 * Declares a shader-language front end as one class: nested enums name tokens, data types,
 * operators and hints, and nested structs form the syntax tree, whose nodes all derive from Node.
 * Nodes are created through alloc_node, which pushes each one onto the object's intrusive nodes
 * list. Callers fill a ShaderCompileInfo with per-stage built-ins, stage functions, render and
 * stencil modes and accepted shader types, pass it to compile, then read get_shader or the error
 * text, line and include positions. The private parse methods share the source text, the lexer
 * position, the completion fields and the state of the uniform being read, so they depend on being
 * called within a single compile.
 */
#pragma once

#include "core/error/error_list.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/pair.h"
#include "core/templates/rb_map.h"
#include "core/templates/vector.h"

#include <atomic>
#include <cstdint>

// The shading language front end: tokenizer, syntax tree, parser and type checker. One object
// holds one parse at a time; every node of that parse belongs to it.
namespace shader_language_tokens {
// Only a const reference to this type appears below, in _read_operator_rest, so a forward
// declaration is enough and the header does not need its definition.
struct OperatorSpelling;
} // namespace shader_language_tokens

// The node structs, enums and info records are public so callers can build inputs and walk the
// finished tree. Everything that changes while tokens are read is held in private members, so two
// compiles on one object at the same time would share that mutable state.
class ShaderLanguage {
public:
    // A saved lexer position. _get_tkpos and _set_tkpos copy both fields together, so rewinding to
    // a TkPos moves the character index and the line counter back in step.
    struct TkPos {
        int char_idx = 0;
        int tk_line = 0;
    };

    // The TK_TYPE_ block runs in the same order as DataType and the TK_FILTER_ block in the same
    // order as TextureFilter. The TK_REPEAT_ pair lists enable before disable, the reverse of
    // TextureRepeat, so that pair cannot be converted by offset. TK_MAX is the number of token
    // kinds.
    enum TokenType {
        TK_EMPTY,
        TK_IDENTIFIER,
        TK_TRUE,
        TK_FALSE,
        TK_FLOAT_CONSTANT,
        TK_INT_CONSTANT,
        TK_UINT_CONSTANT,
        TK_STRING_CONSTANT,
        TK_TYPE_VOID,
        TK_TYPE_BOOL,
        TK_TYPE_BVEC2,
        TK_TYPE_BVEC3,
        TK_TYPE_BVEC4,
        TK_TYPE_INT,
        TK_TYPE_IVEC2,
        TK_TYPE_IVEC3,
        TK_TYPE_IVEC4,
        TK_TYPE_UINT,
        TK_TYPE_UVEC2,
        TK_TYPE_UVEC3,
        TK_TYPE_UVEC4,
        TK_TYPE_FLOAT,
        TK_TYPE_VEC2,
        TK_TYPE_VEC3,
        TK_TYPE_VEC4,
        TK_TYPE_MAT2,
        TK_TYPE_MAT3,
        TK_TYPE_MAT4,
        TK_TYPE_SAMPLER2D,
        TK_TYPE_ISAMPLER2D,
        TK_TYPE_USAMPLER2D,
        TK_TYPE_SAMPLER2DARRAY,
        TK_TYPE_ISAMPLER2DARRAY,
        TK_TYPE_USAMPLER2DARRAY,
        TK_TYPE_SAMPLER3D,
        TK_TYPE_ISAMPLER3D,
        TK_TYPE_USAMPLER3D,
        TK_TYPE_SAMPLERCUBE,
        TK_TYPE_SAMPLERCUBEARRAY,
        TK_TYPE_SAMPLEREXT,
        TK_INTERPOLATION_FLAT,
        TK_INTERPOLATION_SMOOTH,
        TK_CONST,
        TK_STRUCT,
        TK_PRECISION_LOW,
        TK_PRECISION_MID,
        TK_PRECISION_HIGH,
        // Operator tokens line up with Operator by offset only from TK_OP_EQUAL through TK_OP_NOT.
        // Operator then inserts OP_NEGATE, so later kinds are one place apart: TK_OP_ADD -
        // TK_OP_EQUAL is 9, while OP_ADD is 10.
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
        TK_OP_SHIFT_LEFT,
        TK_OP_SHIFT_RIGHT,
        TK_OP_ASSIGN,
        TK_OP_ASSIGN_ADD,
        TK_OP_ASSIGN_SUB,
        TK_OP_ASSIGN_MUL,
        TK_OP_ASSIGN_DIV,
        TK_OP_ASSIGN_MOD,
        TK_OP_ASSIGN_SHIFT_LEFT,
        TK_OP_ASSIGN_SHIFT_RIGHT,
        TK_OP_ASSIGN_BIT_AND,
        TK_OP_ASSIGN_BIT_OR,
        TK_OP_ASSIGN_BIT_XOR,
        TK_OP_BIT_AND,
        TK_OP_BIT_OR,
        TK_OP_BIT_XOR,
        TK_OP_BIT_INVERT,
        TK_OP_INCREMENT,
        TK_OP_DECREMENT,
        TK_CF_IF,
        TK_CF_ELSE,
        TK_CF_FOR,
        TK_CF_WHILE,
        TK_CF_DO,
        TK_CF_SWITCH,
        TK_CF_CASE,
        TK_CF_DEFAULT,
        TK_CF_BREAK,
        TK_CF_CONTINUE,
        TK_CF_RETURN,
        TK_CF_DISCARD,
        TK_BRACKET_OPEN,
        TK_BRACKET_CLOSE,
        TK_CURLY_BRACKET_OPEN,
        TK_CURLY_BRACKET_CLOSE,
        TK_PARENTHESIS_OPEN,
        TK_PARENTHESIS_CLOSE,
        TK_QUESTION,
        TK_COMMA,
        TK_COLON,
        TK_SEMICOLON,
        TK_PERIOD,
        TK_UNIFORM,
        TK_UNIFORM_GROUP,
        TK_INSTANCE,
        TK_GLOBAL,
        TK_VARYING,
        TK_ARG_IN,
        TK_ARG_OUT,
        TK_ARG_INOUT,
        TK_RENDER_MODE,
        TK_STENCIL_MODE,
        // These hint tokens do not follow ShaderNode::Uniform::Hint order. White comes before
        // black here and the reverse there, and TK_HINT_INSTANCE_INDEX has no Hint value, so each
        // token has to be mapped by name.
        TK_HINT_DEFAULT_WHITE_TEXTURE,
        TK_HINT_DEFAULT_BLACK_TEXTURE,
        TK_HINT_DEFAULT_TRANSPARENT_TEXTURE,
        TK_HINT_NORMAL_TEXTURE,
        TK_HINT_ROUGHNESS_NORMAL_TEXTURE,
        TK_HINT_ROUGHNESS_R,
        TK_HINT_ROUGHNESS_G,
        TK_HINT_ROUGHNESS_B,
        TK_HINT_ROUGHNESS_A,
        TK_HINT_ROUGHNESS_GRAY,
        TK_HINT_ANISOTROPY_TEXTURE,
        TK_HINT_SOURCE_COLOR,
        TK_HINT_COLOR_CONVERSION_DISABLED,
        TK_HINT_RANGE,
        TK_HINT_ENUM,
        TK_HINT_INSTANCE_INDEX,
        TK_HINT_SCREEN_TEXTURE,
        TK_HINT_NORMAL_ROUGHNESS_TEXTURE,
        TK_HINT_DEPTH_TEXTURE,
        TK_FILTER_NEAREST,
        TK_FILTER_LINEAR,
        TK_FILTER_NEAREST_MIPMAP,
        TK_FILTER_LINEAR_MIPMAP,
        TK_FILTER_NEAREST_MIPMAP_ANISOTROPIC,
        TK_FILTER_LINEAR_MIPMAP_ANISOTROPIC,
        TK_REPEAT_ENABLE,
        TK_REPEAT_DISABLE,
        TK_SHADER_TYPE,
        TK_CURSOR,
        TK_ERROR,
        TK_EOF,
        TK_MAX
    };

    // Data types; the order matches the type keywords (token - TK_TYPE_VOID) and range tests
    // rely on it.
    enum DataType {
        TYPE_VOID,
        TYPE_BOOL,
        TYPE_BVEC2,
        TYPE_BVEC3,
        TYPE_BVEC4,
        TYPE_INT,
        TYPE_IVEC2,
        TYPE_IVEC3,
        TYPE_IVEC4,
        TYPE_UINT,
        TYPE_UVEC2,
        TYPE_UVEC3,
        TYPE_UVEC4,
        TYPE_FLOAT,
        TYPE_VEC2,
        // Worked offset: TK_TYPE_VEC3 - TK_TYPE_VOID is 15, which is TYPE_VEC3.
        TYPE_VEC3,
        TYPE_VEC4,
        TYPE_MAT2,
        TYPE_MAT3,
        TYPE_MAT4,
        // The opaque sampler types form the contiguous run from TYPE_SAMPLER2D (20) to
        // TYPE_SAMPLEREXT (31), directly after the matrices.
        TYPE_SAMPLER2D,
        TYPE_ISAMPLER2D,
        TYPE_USAMPLER2D,
        TYPE_SAMPLER2DARRAY,
        TYPE_ISAMPLER2DARRAY,
        TYPE_USAMPLER2DARRAY,
        TYPE_SAMPLER3D,
        TYPE_ISAMPLER3D,
        TYPE_USAMPLER3D,
        TYPE_SAMPLERCUBE,
        TYPE_SAMPLERCUBEARRAY,
        TYPE_SAMPLEREXT,
        // TYPE_STRUCT has no keyword token, so the token offset rule covers only TYPE_VOID through
        // TYPE_SAMPLEREXT. The struct's own name travels separately in the struct_name fields.
        TYPE_STRUCT,
        TYPE_MAX,
    };

    // Explicit precisions rise in value from low to high. PRECISION_DEFAULT sits after
    // PRECISION_HIGHP, so any ordered comparison of precisions must deal with it first.
    enum DataPrecision {
        PRECISION_LOWP,
        PRECISION_MEDIUMP,
        PRECISION_HIGHP,
        PRECISION_DEFAULT,
    };

    // Varying::interpolation starts at INTERPOLATION_FLAT, not INTERPOLATION_DEFAULT, so a new
    // Varying is flat unless it is set otherwise.
    enum DataInterpolation {
        INTERPOLATION_FLAT,
        INTERPOLATION_SMOOTH,
        INTERPOLATION_DEFAULT,
    };

    enum Operator {
        OP_EQUAL,
        OP_NOT_EQUAL,
        OP_LESS,
        OP_LESS_EQUAL,
        OP_GREATER,
        OP_GREATER_EQUAL,
        OP_AND,
        OP_OR,
        OP_NOT,
        // Unary minus has no token of its own in TokenType, which is why Operator is one entry
        // longer than the operator tokens from this point on.
        OP_NEGATE,
        OP_ADD,
        OP_SUB,
        OP_MUL,
        OP_DIV,
        OP_MOD,
        OP_SHIFT_LEFT,
        OP_SHIFT_RIGHT,
        OP_ASSIGN,
        OP_ASSIGN_ADD,
        OP_ASSIGN_SUB,
        OP_ASSIGN_MUL,
        OP_ASSIGN_DIV,
        OP_ASSIGN_MOD,
        OP_ASSIGN_SHIFT_LEFT,
        OP_ASSIGN_SHIFT_RIGHT,
        OP_ASSIGN_BIT_AND,
        OP_ASSIGN_BIT_OR,
        OP_ASSIGN_BIT_XOR,
        OP_BIT_AND,
        OP_BIT_OR,
        OP_BIT_XOR,
        OP_BIT_INVERT,
        OP_INCREMENT,
        OP_DECREMENT,
        OP_SELECT_IF,
        OP_SELECT_ELSE, // Used only internally, then only IF appears with 3 arguments.
        // OP_POST_INCREMENT through OP_EMPTY have no matching token kind.
        OP_POST_INCREMENT,
        OP_POST_DECREMENT,
        OP_CALL,
        OP_CONSTRUCT,
        OP_STRUCT,
        OP_INDEX,
        OP_EMPTY,
        OP_MAX
    };

    enum FlowOperation {
        FLOW_OP_IF,
        FLOW_OP_RETURN,
        FLOW_OP_FOR,
        FLOW_OP_WHILE,
        FLOW_OP_DO,
        FLOW_OP_BREAK,
        FLOW_OP_SWITCH,
        FLOW_OP_CASE,
        FLOW_OP_DEFAULT,
        FLOW_OP_CONTINUE,
        FLOW_OP_DISCARD
    };

    enum ArgumentQualifier {
        ARGUMENT_QUALIFIER_IN,
        ARGUMENT_QUALIFIER_OUT,
        ARGUMENT_QUALIFIER_INOUT,
    };

    // Stored in BlockNode::block_tag and in completion_class.
    enum SubClassTag {
        TAG_GLOBAL,
        TAG_ARRAY,
    };

    // FILTER_DEFAULT is appended after the six real filters. Uniform::filter,
    // FunctionNode::Argument::tex_argument_filter and current_uniform_filter all start at it.
    enum TextureFilter {
        FILTER_NEAREST,
        FILTER_LINEAR,
        FILTER_NEAREST_MIPMAP,
        FILTER_LINEAR_MIPMAP,
        FILTER_NEAREST_MIPMAP_ANISOTROPIC,
        FILTER_LINEAR_MIPMAP_ANISOTROPIC,
        FILTER_DEFAULT,
    };

    // As with filters, the DEFAULT entry comes after the real modes and is the starting value of
    // every repeat field below.
    enum TextureRepeat {
        REPEAT_DISABLE,
        REPEAT_ENABLE,
        REPEAT_DEFAULT,
    };

    // An anonymous enum gives a compile-time integer that needs no storage and can be used
    // wherever a constant expression is required.
    enum { MAX_INSTANCE_UNIFORM_INDICES = 16 };

    // One 32-bit constant cell; the accompanying DataType says which member is meaningful.
    union Scalar {
        // A union may give a default member initializer to only one member. Here it makes boolean
        // the active member of a default-constructed Scalar.
        bool boolean = false;
        float real;
        int32_t sint;
        uint32_t uint;
    };

    // Base of every tree node. type is fixed by each subclass constructor, so code can switch on
    // it before downcasting. The virtual getters let callers ask for the type, the type name, the
    // array size, indexing and values without knowing the subclass, and the defaults describe a
    // void, unnamed, unsized, unindexed node with no values.
    struct Node {
        // Link in the intrusive allocation list built by alloc_node, not a tree edge. Children are
        // held in each subclass's own fields.
        Node *next = nullptr;

        enum Type {
            NODE_TYPE_SHADER,
            NODE_TYPE_FUNCTION,
            NODE_TYPE_BLOCK,
            NODE_TYPE_VARIABLE,
            NODE_TYPE_VARIABLE_DECLARATION,
            NODE_TYPE_CONSTANT,
            NODE_TYPE_OPERATOR,
            NODE_TYPE_CONTROL_FLOW,
            NODE_TYPE_MEMBER,
            NODE_TYPE_ARRAY,
            NODE_TYPE_ARRAY_CONSTRUCT,
            NODE_TYPE_STRUCT,
        };

        Type type;

        virtual DataType get_datatype() const { return TYPE_VOID; }
        virtual String get_datatype_name() const { return ""; }
        virtual int get_array_size() const { return 0; }
        virtual bool is_indexed() const { return false; }
        virtual Vector<Scalar> get_values() const { return Vector<Scalar>(); }

        explicit Node(Type p_type) : type(p_type) {}
        // Virtual, so a node deleted through a Node pointer runs its subclass destructor and frees
        // its vectors and maps.
        virtual ~Node() {}
    };

    // Allocates with memnew and pushes the node onto the front of nodes, so the list runs newest
    // first. For example, allocating A and then B leaves nodes pointing at B, B->next at A, and
    // A->next at the former head. A node made any other way is not on the list.
    template <typename T>
    T *alloc_node() {
        T *node = memnew(T);
        node->next = nodes;
        nodes = node;
        return node;
    }

    // Head of the allocation list; it stays null until the first alloc_node call.
    Node *nodes = nullptr;

    // An operator, call or construction whose operands are held in arguments. The getters return
    // the return_ fields and values as stored, so they report only what was written into them; a
    // new node reports TYPE_VOID, precision default and size 0.
    struct OperatorNode : public Node {
        DataType return_cache = TYPE_VOID;
        DataPrecision return_precision_cache = PRECISION_DEFAULT;
        int return_array_size = 0;
        Operator op = OP_EQUAL;
        StringName struct_name;
        Vector<Node *> arguments;
        Vector<Scalar> values;

        virtual DataType get_datatype() const override { return return_cache; }
        virtual String get_datatype_name() const override { return String(struct_name); }
        virtual int get_array_size() const override { return return_array_size; }
        // Only OP_INDEX counts as indexed, so a call that yields an array reports false here.
        virtual bool is_indexed() const override { return op == OP_INDEX; }
        virtual Vector<Scalar> get_values() const override { return values; }

        OperatorNode() : Node(NODE_TYPE_OPERATOR) {}
    };

    // get_array_size is not overridden, so a VariableNode reports size 0 even when the named
    // variable is an array; array references use ArrayNode.
    struct VariableNode : public Node {
        DataType datatype_cache = TYPE_VOID;
        StringName name;
        StringName rname;
        StringName struct_name;
        bool is_const = false;
        bool is_local = false;

        virtual DataType get_datatype() const override { return datatype_cache; }
        virtual String get_datatype_name() const override { return String(struct_name); }

        VariableNode() : Node(NODE_TYPE_VARIABLE) {}
    };

    // One node can declare several names that share datatype, precision and constness, each name
    // having its own Declaration. get_array_size is not overridden, so the node itself reports 0.
    struct VariableDeclarationNode : public Node {
        DataPrecision precision = PRECISION_DEFAULT;
        DataType datatype = TYPE_VOID;
        String struct_name;
        bool is_const = false;

        // size starts at 0 and size_expression at null. initializer holds the initializer nodes,
        // and single_expression marks a Declaration that has a single expression as its
        // initializer.
        struct Declaration {
            StringName name;
            uint32_t size = 0U;
            Node *size_expression = nullptr;
            Vector<Node *> initializer;
            bool single_expression = false;
        };
        Vector<Declaration> declarations;

        virtual DataType get_datatype() const override { return datatype; }

        VariableDeclarationNode() : Node(NODE_TYPE_VARIABLE_DECLARATION) {}
    };

    // A reference to a named array, possibly indexed, called through or assigned. When
    // call_expression is set, the type and type name come from the call instead of the cached
    // fields.
    struct ArrayNode : public Node {
        DataType datatype_cache = TYPE_VOID;
        StringName struct_name;
        StringName name;
        Node *index_expression = nullptr;
        Node *call_expression = nullptr;
        Node *assign_expression = nullptr;
        bool is_const = false;
        int array_size = 0;
        bool is_local = false;

        virtual DataType get_datatype() const override {
            return call_expression ? call_expression->get_datatype() : datatype_cache;
        }
        virtual String get_datatype_name() const override {
            return call_expression ? call_expression->get_datatype_name() : String(struct_name);
        }
        // With an index or a call the result is one element, so the size is 0. For example, an
        // array declared with size 4 reports 4 when named bare and 0 when written with an index.
        virtual int get_array_size() const override { return (index_expression || call_expression) ? 0 : array_size; }
        // Only an index expression counts here. A call expression does not, unlike in MemberNode.
        virtual bool is_indexed() const override { return index_expression != nullptr; }

        ArrayNode() : Node(NODE_TYPE_ARRAY) {}
    };

    // An array literal. Its size is derived from the initializer count, so three initializer nodes
    // give get_array_size() == 3 whatever size was written elsewhere.
    struct ArrayConstructNode : public Node {
        DataType datatype = TYPE_VOID;
        String struct_name;
        Vector<Node *> initializer;

        virtual DataType get_datatype() const override { return datatype; }
        virtual String get_datatype_name() const override { return struct_name; }
        virtual int get_array_size() const override { return initializer.size(); }

        ArrayConstructNode() : Node(NODE_TYPE_ARRAY_CONSTRUCT) {}
    };

    // A literal or folded constant. values holds its scalar cells, and array_declarations holds
    // per-element declarations when the constant is an array. struct_name starts as an empty
    // String rather than a null one.
    struct ConstantNode : public Node {
        DataType datatype = TYPE_VOID;
        String struct_name = "";
        int array_size = 0;

        Vector<Scalar> values;
        Vector<VariableDeclarationNode::Declaration> array_declarations;

        virtual DataType get_datatype() const override { return datatype; }
        virtual String get_datatype_name() const override { return struct_name; }
        virtual int get_array_size() const override { return array_size; }
        virtual Vector<Scalar> get_values() const override { return values; }

        ConstantNode() : Node(NODE_TYPE_CONSTANT) {}
    };

    struct FunctionNode;

    // A scope in the tree. parent_block and parent_function link it to the enclosing block and
    // function. variables holds the names declared in this block, keyed by name, and statements
    // holds the statement nodes in a list.
    struct BlockNode : public Node {
        FunctionNode *parent_function = nullptr;
        BlockNode *parent_block = nullptr;

        // block_type below is an int, so these values are stored as plain integers.
        enum BlockType {
            BLOCK_TYPE_STANDARD,
            BLOCK_TYPE_FOR_INIT,
            BLOCK_TYPE_FOR_CONDITION,
            BLOCK_TYPE_FOR_EXPRESSION,
            BLOCK_TYPE_SWITCH,
            BLOCK_TYPE_CASE,
            BLOCK_TYPE_DEFAULT,
        };

        int block_type = BLOCK_TYPE_STANDARD;
        SubClassTag block_tag = SubClassTag::TAG_GLOBAL;

        // The record kept for each declared local. line is filled for completion, and values holds
        // the constant cells when there are any.
        struct Variable {
            DataType type;
            StringName struct_name;
            DataPrecision precision;
            int line = 0; // For completion.
            int array_size = 0;
            bool is_const = false;
            Vector<Scalar> values;
        };

        HashMap<StringName, Variable> variables;
        List<Node *> statements;
        bool single_statement = false;
        bool use_comma_between_statements = false;
        // Starts true, unlike the other flags of this struct.
        bool use_op_eval = true;
        DataType expected_type = TYPE_VOID;
        HashSet<int> constants;

        BlockNode() : Node(NODE_TYPE_BLOCK) {}
    };

    // A control statement. flow_op decides how many entries of expressions and blocks are
    // meaningful; for example, a return and a loop do not use the same mix of expressions and
    // child blocks.
    struct ControlFlowNode : public Node {
        FlowOperation flow_op = FLOW_OP_IF;
        Vector<Node *> expressions;
        Vector<BlockNode *> blocks;

        ControlFlowNode() : Node(NODE_TYPE_CONTROL_FLOW) {}
    };

    // Access to a member or swizzle of a value. basetype, basetype_const and base_struct_name
    // describe the value being accessed, owner is the node that produced it, and datatype,
    // array_size and struct_name describe what the access yields.
    struct MemberNode : public Node {
        DataType basetype = TYPE_VOID;
        bool basetype_const = false;
        StringName base_struct_name;
        DataPrecision precision = PRECISION_DEFAULT;
        DataType datatype = TYPE_VOID;
        int array_size = 0;
        StringName struct_name;
        StringName name;
        Node *owner = nullptr;
        Node *index_expression = nullptr;
        Node *assign_expression = nullptr;
        Node *call_expression = nullptr;
        bool has_swizzling_duplicates = false;

        // As in ArrayNode, a call through the member takes over the reported type and type name.
        virtual DataType get_datatype() const override {
            return call_expression ? call_expression->get_datatype() : datatype;
        }
        virtual String get_datatype_name() const override {
            return call_expression ? call_expression->get_datatype_name() : String(struct_name);
        }
        // Indexed or called members report 0. For example, a member array of size 3 reports 3 when
        // named bare and 0 when written with an index.
        virtual int get_array_size() const override { return (index_expression || call_expression) ? 0 : array_size; }
        // Unlike ArrayNode, a call expression also counts as indexed.
        virtual bool is_indexed() const override { return index_expression != nullptr || call_expression != nullptr; }

        MemberNode() : Node(NODE_TYPE_MEMBER) {}
    };

    // A struct definition. Its fields are MemberNode pointers held in a List, which keeps the
    // order they were added in.
    struct StructNode : public Node {
        List<MemberNode *> members;
        StructNode() : Node(NODE_TYPE_STRUCT) {}
    };

    // A user function: name, return description, argument list and body block. can_discard is a
    // flag stored per function.
    struct FunctionNode : public Node {
        struct Argument {
            ArgumentQualifier qualifier = ARGUMENT_QUALIFIER_IN;
            StringName name;
            DataType type = TYPE_VOID;
            StringName struct_name;
            DataPrecision precision = PRECISION_DEFAULT;
            // For passing textures as arguments.
            bool tex_argument_check = false;
            TextureFilter tex_argument_filter = FILTER_DEFAULT;
            TextureRepeat tex_argument_repeat = REPEAT_DEFAULT;
            bool tex_builtin_check = false;
            StringName tex_builtin;
            int tex_hint = 0; // ShaderNode::Uniform::Hint
            bool is_const = false;
            int array_size = 0;

            // Keyed by StringName, each entry holding a set of integers, so adding the same
            // integer twice under one name keeps a single copy.
            HashMap<StringName, HashSet<int>> tex_argument_connect;
        };

        StringName name;
        StringName rname;
        DataType return_type = TYPE_VOID;
        StringName return_struct_name;
        DataPrecision return_precision = PRECISION_DEFAULT;
        int return_array_size = 0;
        Vector<Argument> arguments;
        BlockNode *body = nullptr;
        bool can_discard = false;

        virtual DataType get_datatype() const override { return return_type; }
        virtual String get_datatype_name() const override { return String(return_struct_name); }
        virtual int get_array_size() const override { return return_array_size; }

        FunctionNode() : Node(NODE_TYPE_FUNCTION) {}
    };

    // Root of a parse. Constants, varyings, uniforms, structs and functions are kept in name-keyed
    // maps. The vectors vfunctions, vconstants and vstructs hold records of the same types as a
    // sequence.
    struct ShaderNode : public Node {
        struct Constant {
            StringName name;
            DataType type = TYPE_VOID;
            StringName struct_name;
            DataPrecision precision = PRECISION_DEFAULT;
            Node *initializer = nullptr;
            int array_size = 0;
        };

        // uses_function is a set, so naming the same callee twice records it once. callable is a
        // flag stored per function.
        struct Function {
            StringName name;
            StringName rname;
            FunctionNode *function = nullptr;
            HashSet<StringName> uses_function;
            bool callable = false;
        };

        struct Struct {
            StringName name;
            StructNode *shader_struct = nullptr;
        };

        // A value passed between stages. tkpos records a lexer position that can later be restored
        // with _set_tkpos.
        struct Varying {
            enum Stage {
                STAGE_UNKNOWN,
                STAGE_VERTEX,   // Transition stage to fragment or light.
                STAGE_FRAGMENT, // Transition stage to light.
            };

            Stage stage = STAGE_UNKNOWN;
            DataType type = TYPE_VOID;
            DataInterpolation interpolation = INTERPOLATION_FLAT;
            DataPrecision precision = PRECISION_DEFAULT;
            int array_size = 0;
            TkPos tkpos;

            Varying() {}
        };

        // A uniform's settings. The four order fields start at -1, a value that no zero-based
        // position takes. Scope says whether it is local, per-instance or global.
        struct Uniform {
            enum Hint {
                HINT_NONE,
                HINT_RANGE,
                HINT_ENUM,
                HINT_SOURCE_COLOR,
                HINT_COLOR_CONVERSION_DISABLED,
                HINT_NORMAL,
                HINT_ROUGHNESS_NORMAL,
                HINT_ROUGHNESS_R,
                HINT_ROUGHNESS_G,
                HINT_ROUGHNESS_B,
                HINT_ROUGHNESS_A,
                HINT_ROUGHNESS_GRAY,
                HINT_DEFAULT_BLACK,
                HINT_DEFAULT_WHITE,
                HINT_DEFAULT_TRANSPARENT,
                HINT_ANISOTROPY,
                HINT_SCREEN_TEXTURE,
                HINT_NORMAL_ROUGHNESS_TEXTURE,
                HINT_DEPTH_TEXTURE,
                HINT_MAX
            };

            enum Scope {
                SCOPE_LOCAL,
                SCOPE_INSTANCE,
                SCOPE_GLOBAL,
            };

            int order = -1;
            int prop_order = -1;
            int texture_order = -1;
            int texture_binding = -1;
            DataType type = TYPE_VOID;
            DataPrecision precision = PRECISION_DEFAULT;
            int array_size = 0;
            Vector<Scalar> default_value;
            Scope scope = SCOPE_LOCAL;
            Hint hint = HINT_NONE;
            bool use_color = false;
            TextureFilter filter = FILTER_DEFAULT;
            TextureRepeat repeat = REPEAT_DEFAULT;
            // A plain array cannot take a default in the member list as written, so the
            // constructor body sets all three values, and every Uniform starts with them.
            float hint_range[3];
            Vector<String> hint_enum_names;
            int instance_index = 0;
            String group;
            String subgroup;

            Uniform() {
                hint_range[0] = 0.0f;
                hint_range[1] = 1.0f;
                hint_range[2] = 0.001f;
            }
        };

        HashMap<StringName, Constant> constants;
        HashMap<StringName, Varying> varyings;
        HashMap<StringName, Uniform> uniforms;
        HashMap<StringName, Struct> structs;
        HashMap<StringName, Function> functions;
        Vector<StringName> render_modes;
        Vector<StringName> stencil_modes;
        int stencil_reference = -1;

        Vector<Function> vfunctions;
        Vector<Constant> vconstants;
        Vector<Struct> vstructs;

        ShaderNode() : Node(NODE_TYPE_SHADER) {}
    };

    // One lexed token. constant is a double that carries the value of numeric tokens of every
    // kind, and is_integer_constant tells the two integer kinds apart from float.
    struct Token {
        TokenType type = TK_EMPTY;
        StringName text;
        double constant = 0.0;
        // A 16-bit field, so it can hold lines up to 65535; larger numbers wrap when stored here.
        uint16_t line = 0;
        bool is_integer_constant() const { return type == TK_INT_CONSTANT || type == TK_UINT_CONSTANT; }
    };

    // IDENTIFIER_MAX counts the kinds. last_type starts there because no real identifier kind has
    // that value.
    enum IdentifierType {
        IDENTIFIER_FUNCTION,
        IDENTIFIER_UNIFORM,
        IDENTIFIER_VARYING,
        IDENTIFIER_FUNCTION_ARGUMENT,
        IDENTIFIER_LOCAL_VAR,
        IDENTIFIER_BUILTIN_VAR,
        IDENTIFIER_CONSTANT,
        IDENTIFIER_MAX,
    };

    // The value stored in completion_type; COMPLETION_NONE is its starting value.
    enum CompletionType {
        COMPLETION_NONE,
        COMPLETION_SHADER_TYPE,
        COMPLETION_RENDER_MODE,
        COMPLETION_STENCIL_MODE,
        COMPLETION_MAIN_FUNCTION,
        COMPLETION_IDENTIFIER,
        COMPLETION_FUNCTION_CALL,
        COMPLETION_CALL_ARGUMENTS,
        COMPLETION_INDEX,
        COMPLETION_STRUCT,
        COMPLETION_HINT,
    };

    struct BuiltInInfo {
        DataType type = TYPE_VOID;
        bool constant = false;
        Vector<Scalar> values;

        BuiltInInfo() {}
        // Not explicit and has a defaulted second argument, so a DataType converts implicitly to a
        // non-constant BuiltInInfo. For example, assigning TYPE_VEC3 to a built_ins entry gives
        // type TYPE_VEC3 and constant false.
        BuiltInInfo(DataType p_type, bool p_constant = false) : type(p_type), constant(p_constant) {}
    };

    struct StageFunctionInfo {
        struct Argument {
            StringName name;
            DataType type = TYPE_VOID;

            // Both parameters are defaulted, which makes Argument default-constructible as Vector
            // requires.
            Argument(const StringName &p_name = StringName(), DataType p_type = TYPE_VOID)
                : name(p_name), type(p_type) {}
        };

        Vector<Argument> arguments;
        DataType return_type = TYPE_VOID;
    };

    // A render or stencil mode. Built from a name alone it has no options; the other constructors
    // add two, three or four options in argument order. No constructor takes exactly one option.
    struct ModeInfo {
        StringName name;
        Vector<StringName> options;

        ModeInfo() {}
        ModeInfo(const StringName &p_name) : name(p_name) {}
        ModeInfo(const StringName &p_name, const StringName &p_arg1, const StringName &p_arg2) : name(p_name) {
            options.push_back(p_arg1);
            options.push_back(p_arg2);
        }
        ModeInfo(const StringName &p_name, const StringName &p_arg1, const StringName &p_arg2, const StringName &p_arg3)
            : name(p_name) {
            options.push_back(p_arg1);
            options.push_back(p_arg2);
            options.push_back(p_arg3);
        }
        ModeInfo(const StringName &p_name, const StringName &p_arg1, const StringName &p_arg2, const StringName &p_arg3,
                 const StringName &p_arg4)
            : name(p_name) {
            options.push_back(p_arg1);
            options.push_back(p_arg2);
            options.push_back(p_arg3);
            options.push_back(p_arg4);
        }
    };

    // What one processor function may use: its built-in variables and stage functions, keyed by
    // name, plus two flags that start false.
    struct FunctionInfo {
        HashMap<StringName, BuiltInInfo> built_ins;
        HashMap<StringName, StageFunctionInfo> stage_functions;

        bool can_discard = false;
        bool main_function = false;
    };

    struct VaryingFunctionNames {
        StringName fragment;
        StringName vertex;
        StringName light;

        // Sets the three stage names in the constructor body, so every default-constructed
        // instance, including the one inside ShaderCompileInfo, carries them.
        VaryingFunctionNames() {
            fragment = "fragment";
            vertex = "vertex";
            light = "light";
        }
    };

    // Alternative names used by some callers for the same records.
    typedef BuiltInInfo BuiltInEntry;
    typedef StageFunctionInfo StageFunctionEntry;
    typedef VaryingFunctionNames VaryingStageNames;

    // Signature of a callback that maps a global uniform name to its DataType. The field in
    // ShaderCompileInfo defaults to null.
    typedef DataType (*GlobalShaderUniformGetTypeFunc)(const StringName &p_name);

    // Everything a compile is given: per-processor-function FunctionInfo, the allowed modes, the
    // stage names, the accepted shader types, an optional global uniform type lookup, whether the
    // source is an include, and a starting varying index.
    struct ShaderCompileInfo {
        HashMap<StringName, FunctionInfo> functions;
        Vector<ModeInfo> render_modes;
        Vector<ModeInfo> stencil_modes;
        VaryingFunctionNames varying_function_names;
        HashSet<String> shader_types;
        GlobalShaderUniformGetTypeFunc global_shader_uniform_type_func = nullptr;
        bool is_include = false;
        uint32_t base_varying_index = 0;
    };

    // A file name and line pair; include_positions holds a vector of these.
    struct FilePosition {
        String file;
        int line = 0;
    };

    // Per-function call record. calls holds raw pointers to other CallInfo records, so these
    // records form a graph of calls. uses_restricted_items pairs each name with whether it was a
    // built-in or a varying and the position where it appeared.
    struct CallInfo {
        struct Item {
            enum Type {
                ITEM_TYPE_BUILTIN,
                ITEM_TYPE_VARYING,
            } type = ITEM_TYPE_BUILTIN;

            TkPos pos;

            Item() {}
            Item(Type p_type, TkPos p_pos) : type(p_type), pos(p_pos) {}
        };

        StringName name;
        List<Pair<StringName, Item>> uses_restricted_items;
        List<CallInfo *> calls;
    };

    // A row of the static builtin_func_out_args table: a function name and room for two argument
    // positions.
    struct BuiltinOutArgEntry {
        const char *name;
        int out_arguments[2];
    };

    // A row of the static keyword table. The two const Vector members make the struct impossible
    // to assign to after construction, which suits a constant table.
    struct KeyWord {
        TokenType token;
        const char *text;
        uint32_t flags;
        const Vector<String> excluded_shader_types;
        const Vector<String> functions; // Processor functions the word is refused in.
    };

    // Context bits of the keyword table; groups overlap, so a row carries the sum.
    enum KeywordContextFlag {
        // Each flag is a distinct power of two, so rows combine them with OR and tests use AND.
        // For example, KCF_NON_OPAQUE_DATATYPE + KCF_DATATYPE is 64 + 128 = 192, and a row with
        // 192 passes both tests.
        KCF_BLOCK = 1 << 0,
        KCF_ARGUMENT_QUALIFIER = 1 << 1,
        KCF_ARGUMENT_DATATYPE = 1 << 2,
        KCF_CONSTANT = 1 << 3,
        KCF_CONSTANT_EXPRESSION = 1 << 4,
        KCF_GLOBAL_SPACE = 1 << 5,
        KCF_NON_OPAQUE_DATATYPE = 1 << 6,
        KCF_DATATYPE = 1 << 7,
        KCF_FLOAT_DATATYPE = 1 << 8,
        KCF_PRECISION_MODIFIER = 1 << 9,
        KCF_INTERPOLATION_QUALIFIER = 1 << 10,
        KCF_UNIFORM_KEYWORD = 1 << 11,
        KCF_CONST_KEYWORD = 1 << 12,
        KCF_UNIFORM_QUALIFIER = 1 << 13,
        KCF_SHADER_TYPE = 1 << 14,
    };

    struct ExpressionInfo;

    // One entry of a flattened expression: is_operator decides whether op or node is meaningful.
    struct ExpressionItem {
        bool is_operator = false;
        Operator op = OP_EQUAL;
        Node *node = nullptr;
    };

    // expression_list is a borrowed pointer to a vector held elsewhere. stop_token starts as
    // TK_EMPTY.
    struct ExpressionInfo {
        Vector<ExpressionItem> *expression_list = nullptr;
        TokenType stop_token = TK_EMPTY;
        bool is_last_branch = false;
    };

    static const KeyWord keyword_list[];
    static const BuiltinOutArgEntry builtin_func_out_args[];

    // Text and type helpers.
    static String get_token_text(Token p_token);
    static String get_operator_text(Operator p_op);
    static String get_datatype_name(DataType p_type);
    static String get_precision_name(DataPrecision p_type);
    static String get_interpolation_name(DataInterpolation p_interpolation);
    static String get_uniform_hint_name(ShaderNode::Uniform::Hint p_hint);
    static String get_texture_filter_name(TextureFilter p_filter);
    static String get_texture_repeat_name(TextureRepeat p_repeat);
    // Predicates and conversions keyed on TokenType or DataType. Those mapping types can rely on
    // the block orders described at TokenType and DataType.
    static bool is_token_datatype(TokenType p_type);
    static bool is_token_variable_datatype(TokenType p_type);
    static DataType get_token_datatype(TokenType p_type);
    static bool is_token_interpolation(TokenType p_type);
    static DataInterpolation get_token_interpolation(TokenType p_type);
    static bool is_token_precision(TokenType p_type);
    static bool is_token_arg_qualifier(TokenType p_type);
    static DataPrecision get_token_precision(TokenType p_type);
    static bool is_token_nonvoid_datatype(TokenType p_type);
    static bool is_token_operator(TokenType p_type);
    static bool is_token_operator_assign(TokenType p_type);
    static bool is_token_hint(TokenType p_type);
    static bool is_sampler_type(DataType p_type);
    static bool is_float_type(DataType p_type);
    static bool is_scalar_type(DataType p_type);
    // Size and component-count queries answer per DataType and return unsigned counts.
    static uint32_t get_datatype_size(DataType p_type);
    static uint32_t get_datatype_component_count(DataType p_type);
    static DataType get_scalar_type(DataType p_type);

    // Answers from the name and argument position alone, using the static builtin_func_out_args
    // table.
    static bool is_builtin_func_out_parameter(const String &p_name, int p_argument);
    // Static, so it can be called on raw source text without an instance or a compile.
    static String get_shader_type(const String &p_code);

    // Takes the source and the compile info by const reference and reports its outcome as an
    // Error. The tree and the error fields are then read through the accessors below.
    Error compile(const String &p_code, const ShaderCompileInfo &p_info);
    void clear();

    // Returns the stored root pointer, which is null on a fresh object because shader starts null.
    ShaderNode *get_shader() { return shader; }
    // Keyword texts followed by the built-in function names, each once.
    static void get_keyword_list(List<String> *r_keywords);
    static void get_builtin_funcs(List<String> *r_keywords);
    static bool is_control_flow_keyword(const String &p_keyword);
    // The three error accessors return by value, so callers get their own String, int and Vector.
    String get_error_text() const { return error_str; }
    int get_error_line() const { return error_line; }
    Vector<FilePosition> get_include_positions() const { return include_positions; }

    ShaderLanguage();
    ~ShaderLanguage();

private:
    // Static and atomic, so every instance shares one counter and increments from different
    // threads do not race.
    static std::atomic<int> instance_counter;
    // One static set shared by every instance; _fill_global_func_set is the static method declared
    // for it.
    static HashSet<StringName> global_func_set;

    GlobalShaderUniformGetTypeFunc global_shader_uniform_get_type_func = nullptr;

    // error_line starts at 0 and error_str starts empty; error_set is the flag that separates a
    // reported error from none.
    bool error_set = false;
    String error_str;
    int error_line = 0;

    Vector<FilePosition> include_positions;
    HashSet<String> include_markers_handled;
    // Counts are kept per function name, so overloads of one name share a single entry.
    HashMap<StringName, int> function_overload_count;
    // An ordered map, so walking calls_info visits records in StringName order rather than
    // insertion order.
    RBMap<StringName, CallInfo> calls_info;

    // The text being lexed. char_idx indexes into it and tk_line counts lines from 1, unlike
    // TkPos, whose line defaults to 0.
    String code;
    int char_idx = 0;
    int tk_line = 1;

    StringName shader_type_identifier;
    // The name of the function being parsed, shared by the parse methods through this member
    // rather than passed as a parameter.
    StringName current_function;
    bool is_const_decl = false;
    StringName last_name;
    // last_name and last_type hold the most recent identifier and its kind.
    IdentifierType last_type = IDENTIFIER_MAX;
    bool is_shader_inc = false;
    String current_uniform_group_name;
    String current_uniform_subgroup_name;
    VaryingFunctionNames varying_function_names;
    uint32_t base_varying_index = 0;

    ShaderNode *shader = nullptr;

    // Completion state: what kind of completion applies, the line and block where it was found,
    // the base type and class, and the function, struct and argument index involved.
    CompletionType completion_type = COMPLETION_NONE;
    int completion_line = 0;
    BlockNode *completion_block = nullptr;
    DataType completion_base = TYPE_VOID;
    bool completion_base_array = false;
    SubClassTag completion_class = TAG_GLOBAL;
    StringName completion_function;
    StringName completion_struct;
    int completion_argument = 0;

    // State of the uniform currently being parsed. Each field starts at its NONE or DEFAULT value,
    // and the instance-index flag starts false.
    ShaderNode::Uniform::Hint current_uniform_hint = ShaderNode::Uniform::HINT_NONE;
    TextureFilter current_uniform_filter = FILTER_DEFAULT;
    TextureRepeat current_uniform_repeat = REPEAT_DEFAULT;
    bool current_uniform_instance_index_defined = false;

    // A borrowed pointer to the per-function info map; it starts null and this class does not free
    // it.
    const HashMap<StringName, FunctionInfo> *stages = nullptr;
    bool is_supported_frag_only_funcs = false;
    bool is_discard_supported = false;

    // Nesting depth of blocks and parenthesised expressions; capped so hostile input cannot
    // overflow the stack.
    int parse_depth = 0;

    // _get_tkpos and _set_tkpos are the only helpers that bundle the lexer position. Saving before
    // trying a parse and restoring afterwards rewinds the lexer without losing the line count.
    TkPos _get_tkpos() { return TkPos{char_idx, tk_line}; }
    void _set_tkpos(TkPos p_pos) {
        char_idx = p_pos.char_idx;
        tk_line = p_pos.tk_line;
    }

    static void _fill_global_func_set();

    void _set_error(const String &p_str);
    // The text defaults to an empty StringName, so tokens without text need only a type.
    Token _make_token(TokenType p_type, const StringName &p_text = StringName());
    TokenType _read_operator_rest(const shader_language_tokens::OperatorSpelling &p_op);
    Token _get_token();
    // const, so looking ahead at p_offset cannot move char_idx or tk_line.
    char32_t _peek(int p_offset) const;

    static String _get_qualifier_str(ArgumentQualifier p_qualifier);
    static String _get_shader_type_list(const HashSet<String> &p_shader_types);
    // p_value defaults to null, so a caller can test whether a conversion is possible without
    // receiving the converted cell.
    static bool convert_constant(ConstantNode *p_constant, DataType p_to_type, Scalar *p_value = nullptr);
    static bool has_builtin(const HashMap<StringName, FunctionInfo> &p_functions, const StringName &p_name,
                            bool p_check_global_funcs = false);

    void _report_expected(const String &p_what);
    void _report_expected_pair(const String &p_first, const String &p_second);
    void _report_expected_after(const String &p_what, const String &p_after);
    void _report_redefinition(const String &p_name);
    void _report_parser_bug();

    bool _get_completable_identifier(BlockNode *p_block, CompletionType p_type, StringName &r_identifier);
    // Every output after the identifier defaults to null, so each caller requests only the facts
    // it needs. The bool return says whether the identifier was found.
    bool _find_identifier(const BlockNode *p_block, bool p_allow_reassign, const FunctionInfo &p_function_info,
                          const StringName &p_identifier, DataType *r_data_type = nullptr,
                          IdentifierType *r_type = nullptr, bool *r_is_const = nullptr, int *r_array_size = nullptr,
                          StringName *r_struct_name = nullptr, Vector<Scalar> *r_constant_values = nullptr);
    bool _find_builtin_for_include(const StringName &p_identifier, DataType *r_data_type, bool *r_is_const) const;
    // _find_last_flow_op_in_block and _find_last_flow_op_in_op take a block and a control-flow
    // node respectively, so together they can follow nested statements.
    Error _find_last_flow_op_in_block(BlockNode *p_block, FlowOperation p_op);
    Error _find_last_flow_op_in_op(ControlFlowNode *p_flow, FlowOperation p_op);
    bool _is_name_in_use(const FunctionInfo &p_constants, const StringName &p_name);

    Error _parse_shader(const HashMap<StringName, FunctionInfo> &p_functions, const Vector<ModeInfo> &p_render_modes,
                        const Vector<ModeInfo> &p_stencil_modes, const HashSet<String> &p_shader_types);
    Error _parse_shader_mode(bool p_is_stencil, const Vector<ModeInfo> &p_modes,
                             HashMap<String, String> &r_defined_modes);
    Error _parse_uniform(const FunctionInfo &p_constants, ShaderNode::Uniform::Scope p_scope, int &r_uniforms,
                         int &r_prop_index, int &r_texture_uniforms, int &r_texture_binding, int &r_instance_index);
    Error _parse_function(const HashMap<StringName, FunctionInfo> &p_functions, const FunctionInfo &p_constants,
                          DataType p_type, const StringName &p_struct_name, DataPrecision p_precision, int p_array_size,
                          const StringName &p_name);
    Error _parse_global_constant(const FunctionInfo &p_constants, bool p_is_const, DataType p_type,
                                 const StringName &p_struct_name, DataPrecision p_precision, int p_array_size,
                                 bool p_unknown_size, const StringName &p_name, Token &r_tk);
    // p_just_one, p_can_break and p_can_continue all default to false, so a caller must pass true
    // explicitly for break or continue to be accepted in the block.
    Error _parse_block(BlockNode *p_block, const FunctionInfo &p_function_info, bool p_just_one = false,
                       bool p_can_break = false, bool p_can_continue = false);
    Error _parse_local_declaration(BlockNode *p_block, const FunctionInfo &p_function_info, Token p_tk,
                                   bool p_is_struct);
    bool _parse_numeric_constant_expression(const FunctionInfo &p_function_info, float &r_value);
    // p_previous_expression_info defaults to null for a fresh expression. The inner variant takes
    // the same parameter without a default, so every call to it states it.
    Node *_parse_expression(BlockNode *p_block, const FunctionInfo &p_function_info,
                            const ExpressionInfo *p_previous_expression_info = nullptr);
    Node *_parse_expression_inner(BlockNode *p_block, const FunctionInfo &p_function_info,
                                  const ExpressionInfo *p_previous_expression_info);
    Node *_parse_operand(BlockNode *p_block, const FunctionInfo &p_function_info, Vector<ExpressionItem> &r_expression,
                         bool &r_done);
    Node *_parse_identifier_operand(BlockNode *p_block, const FunctionInfo &p_function_info, const StringName &p_name);
    Node *_parse_call(BlockNode *p_block, const FunctionInfo &p_function_info, const StringName &p_name);
    Node *_parse_postfix(BlockNode *p_block, const FunctionInfo &p_function_info, Node *p_expr, bool p_is_const);
    Node *_parse_array_member_call(BlockNode *p_block, const FunctionInfo &p_function_info);
    // Takes the size of the array being indexed and a flag for signed-index checks.
    Node *_parse_index(BlockNode *p_block, const FunctionInfo &p_function_info, int p_array_size, bool p_signed_check);
    Node *_reduce_expression(BlockNode *p_block, Node *p_node);
    Node *_parse_and_reduce_expression(BlockNode *p_block, const FunctionInfo &p_function_info,
                                       const ExpressionInfo *p_info = nullptr);
    Error _validate_precision(DataType p_type, DataPrecision p_precision);

    Error _parse_array_size(BlockNode *p_block, const FunctionInfo &p_function_info, bool p_forbid_unknown_size,
                            Node **r_size_expression, int *r_array_size, bool *r_unknown_size);
    // Two overloads: one takes only the block and function info, and the other is also given the
    // element type, struct name and size.
    Node *_parse_array_constructor(BlockNode *p_block, const FunctionInfo &p_function_info);
    Node *_parse_array_constructor(BlockNode *p_block, const FunctionInfo &p_function_info, DataType p_type,
                                   const StringName &p_struct_name, int p_array_size);
    bool _validate_assign(Node *p_node, const FunctionInfo &p_function_info, String *r_message = nullptr);
    bool _validate_varying_assign(ShaderNode::Varying &p_varying, String *r_message);
    bool _check_node_constness(const Node *p_node) const;
    bool _propagate_function_call_sampler_uniform_settings(const StringName &p_name, int p_argument,
                                                           TextureFilter p_filter, TextureRepeat p_repeat,
                                                           ShaderNode::Uniform::Hint p_hint);
    bool _propagate_function_call_sampler_builtin_reference(const StringName &p_name, int p_argument,
                                                            const StringName &p_builtin);

    bool _validate_operator(const BlockNode *p_block, const FunctionInfo &p_function_info, OperatorNode *p_op,
                            DataType *r_ret_type = nullptr, int *r_ret_size = nullptr,
                            StringName *r_ret_struct_name = nullptr);
    bool _eval_operator(const BlockNode *p_block, const FunctionInfo &p_function_info, OperatorNode *p_op);
    Vector<Scalar> _operand_values(const BlockNode *p_block, const FunctionInfo &p_function_info, Node *p_node);
    // The evaluators report through r_is_valid instead of returning an Error. A caller has to read
    // that flag before using the returned cells.
    Vector<Scalar> _eval_vector(const Vector<Scalar> &p_va, const Vector<Scalar> &p_vb, DataType p_left_type,
                                DataType p_right_type, DataType p_ret_type, Operator p_op, bool &r_is_valid);
    Vector<Scalar> _eval_vector_transform(const Vector<Scalar> &p_va, const Vector<Scalar> &p_vb, DataType p_left_type,
                                          DataType p_right_type, DataType p_ret_type);
    Vector<Scalar> _eval_unary_vector(const Vector<Scalar> &p_va, DataType p_ret_type, Operator p_op);
    Scalar _eval_scalar(const Scalar &p_a, const Scalar &p_b, Operator p_op, DataType p_ret_type, bool &r_is_valid);

    bool _validate_function_call(BlockNode *p_block, const FunctionInfo &p_function_info, OperatorNode *p_func,
                                 DataType *r_ret_type, StringName *r_ret_type_str,
                                 bool *r_is_custom_function = nullptr);
    bool _parse_function_arguments(BlockNode *p_block, const FunctionInfo &p_function_info, OperatorNode *p_func,
                                   int *r_complete_arg = nullptr);
    // Takes type, type name and array size for both sides, so two struct values of different
    // names, or arrays of different sizes, can be told apart.
    bool _compare_datatypes(DataType p_datatype_a, String p_datatype_name_a, int p_array_size_a, DataType p_datatype_b,
                            String p_datatype_name_b, int p_array_size_b);
    bool _compare_datatypes_in_nodes(Node *p_a, Node *p_b);
    bool _validate_restricted_func(const StringName &p_name, const CallInfo *p_func_info,
                                   bool p_is_builtin_hint = false);
    // Returns a reference into calls_info, so the caller updates the stored record in place rather
    // than a copy.
    CallInfo &_call_info(const StringName &p_name);

    // Gives ShaderLanguageTestAccess access to the private parser state.
    friend class ShaderLanguageTestAccess;
};
