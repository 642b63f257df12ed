#pragma once

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/object_id.h"
#include "core/os/memory.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/rid.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_type_list.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

class Object;
struct Face3;
struct IPAddress;
struct MethodInfo;
struct PropertyInfo;

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<String> PackedStringArray;
typedef Vector<Vector2> PackedVector2Array;
typedef Vector<Vector3> PackedVector3Array;
typedef Vector<Color> PackedColorArray;
typedef Vector<Vector4> PackedVector4Array;

// The engine's dynamic value: a type tag and a 16-byte payload. Small values
// live inline; the five large math types come from thread-safe pools; shared
// things (strings, containers, packed-array holders, objects) are referenced.
class Variant {
public:
    // Type numbers are stored in serialised data and index every per-type
    // table, so the order is fixed.
    enum Type : int32_t {
        NIL,
        BOOL,
        INT,
        FLOAT,
        STRING,
        VECTOR2,
        VECTOR2I,
        RECT2,
        RECT2I,
        VECTOR3,
        VECTOR3I,
        TRANSFORM2D,
        VECTOR4,
        VECTOR4I,
        PLANE,
        QUATERNION,
        AABB,
        BASIS,
        TRANSFORM3D,
        PROJECTION,
        COLOR,
        STRING_NAME,
        NODE_PATH,
        RID,
        OBJECT,
        CALLABLE,
        SIGNAL,
        DICTIONARY,
        ARRAY,
        PACKED_BYTE_ARRAY,
        PACKED_INT32_ARRAY,
        PACKED_INT64_ARRAY,
        PACKED_FLOAT32_ARRAY,
        PACKED_FLOAT64_ARRAY,
        PACKED_STRING_ARRAY,
        PACKED_VECTOR2_ARRAY,
        PACKED_VECTOR3_ARRAY,
        PACKED_COLOR_ARRAY,
        PACKED_VECTOR4_ARRAY,
        VARIANT_MAX,

        // The names scripts and the constructor tables use.
        TYPE_NIL = NIL,
        TYPE_BOOL = BOOL,
        TYPE_INT = INT,
        TYPE_FLOAT = FLOAT,
        TYPE_STRING = STRING,
        TYPE_VECTOR2 = VECTOR2,
        TYPE_VECTOR2I = VECTOR2I,
        TYPE_RECT2 = RECT2,
        TYPE_RECT2I = RECT2I,
        TYPE_VECTOR3 = VECTOR3,
        TYPE_VECTOR3I = VECTOR3I,
        TYPE_TRANSFORM2D = TRANSFORM2D,
        TYPE_VECTOR4 = VECTOR4,
        TYPE_VECTOR4I = VECTOR4I,
        TYPE_PLANE = PLANE,
        TYPE_QUATERNION = QUATERNION,
        TYPE_AABB = AABB,
        TYPE_BASIS = BASIS,
        TYPE_TRANSFORM3D = TRANSFORM3D,
        TYPE_PROJECTION = PROJECTION,
        TYPE_COLOR = COLOR,
        TYPE_STRING_NAME = STRING_NAME,
        TYPE_NODE_PATH = NODE_PATH,
        TYPE_RID = RID,
        TYPE_OBJECT = OBJECT,
        TYPE_CALLABLE = CALLABLE,
        TYPE_SIGNAL = SIGNAL,
        TYPE_DICTIONARY = DICTIONARY,
        TYPE_ARRAY = ARRAY,
        TYPE_PACKED_BYTE_ARRAY = PACKED_BYTE_ARRAY,
        TYPE_PACKED_INT32_ARRAY = PACKED_INT32_ARRAY,
        TYPE_PACKED_INT64_ARRAY = PACKED_INT64_ARRAY,
        TYPE_PACKED_FLOAT32_ARRAY = PACKED_FLOAT32_ARRAY,
        TYPE_PACKED_FLOAT64_ARRAY = PACKED_FLOAT64_ARRAY,
        TYPE_PACKED_STRING_ARRAY = PACKED_STRING_ARRAY,
        TYPE_PACKED_VECTOR2_ARRAY = PACKED_VECTOR2_ARRAY,
        TYPE_PACKED_VECTOR3_ARRAY = PACKED_VECTOR3_ARRAY,
        TYPE_PACKED_COLOR_ARRAY = PACKED_COLOR_ARRAY,
        TYPE_PACKED_VECTOR4_ARRAY = PACKED_VECTOR4_ARRAY,
        TYPE_MAX = VARIANT_MAX,
    };

    // Nesting limit of the value encodings and conversions: deeper values
    // are refused rather than recursed into.
    static constexpr int MAX_RECURSION_DEPTH = 1024;

    enum Operator : int32_t {
        OP_EQUAL,
        OP_NOT_EQUAL,
        OP_LESS,
        OP_LESS_EQUAL,
        OP_GREATER,
        OP_GREATER_EQUAL,
        OP_ADD,
        OP_SUBTRACT,
        OP_MULTIPLY,
        OP_DIVIDE,
        OP_NEGATE,
        OP_POSITIVE,
        OP_MODULE,
        OP_POWER,
        OP_SHIFT_LEFT,
        OP_SHIFT_RIGHT,
        OP_BIT_AND,
        OP_BIT_OR,
        OP_BIT_XOR,
        OP_BIT_NEGATE,
        OP_AND,
        OP_OR,
        OP_XOR,
        OP_NOT,
        OP_IN,
        OP_MAX,
    };

    struct ObjData {
        ObjectID id;
        Object *obj = nullptr;

        void ref(const ObjData &p_from);
        void ref_pointer(Object *p_object);
        void unref();
    };

    // One flag per type number (plus VARIANT_MAX): whether the payload owns
    // something that _clear_internal() must give back.
    static constexpr bool release_needed[VARIANT_MAX + 1] = {ZY_VARIANT_TYPE_LIST(ZY_VARIANT_RELEASE_FLAG) false};

    // Holder shared by every value that holds the same packed array.
    struct PackedArrayRefBase {
        SafeRefCount refcount;

        PackedArrayRefBase() { refcount.init(); }
        virtual ~PackedArrayRefBase() {}
    };

    template <typename T>
    struct PackedArrayRef : public PackedArrayRefBase {
        Vector<T> array;

        PackedArrayRef() {}
        explicit PackedArrayRef(const Vector<T> &p_from) : array(p_from) {}

        static PackedArrayRef<T> *create() { return memnew(PackedArrayRef<T>); }
        static PackedArrayRef<T> *create(const Vector<T> &p_from) { return memnew(PackedArrayRef<T>(p_from)); }
        static const Vector<T> &get_array(const PackedArrayRefBase *p_base) {
            return static_cast<const PackedArrayRef<T> *>(p_base)->array;
        }
        static Vector<T> *get_array_ptr(const PackedArrayRefBase *p_base) {
            return &const_cast<PackedArrayRef<T> *>(static_cast<const PackedArrayRef<T> *>(p_base))->array;
        }
    };

    // Blocks for the payloads that do not fit the 16 inline bytes.
    struct Pools {
        struct BucketSmall {
            alignas(8) uint8_t data[24];
        };
        struct BucketMedium {
            alignas(8) uint8_t data[48];
        };
        struct BucketLarge {
            alignas(8) uint8_t data[64];
        };

        static PagedAllocator<BucketSmall, true> _bucket_small;
        static PagedAllocator<BucketMedium, true> _bucket_medium;
        static PagedAllocator<BucketLarge, true> _bucket_large;
    };

    // The three forms of a constructor: checked (any argument types, failures
    // in the call error), validated (arguments of exactly the declared types)
    // and pointer (bare values, the result built in raw storage).
    typedef void (*ConstructorFunction)(Variant &r_base, const Variant **p_args, Callable::CallError &r_error);
    typedef void (*ValidatedConstructFn)(Variant *r_base, const Variant **p_args);
    typedef void (*PtrConstructFn)(void *r_base, const void **p_args);
    typedef ValidatedConstructFn ValidatedConstructorFunction;
    typedef PtrConstructFn PtrConstructorFunction;
    // Destroys a bare value in place, leaving its storage empty.
    typedef void (*PtrDestructFn)(void *p_base);
    typedef PtrDestructFn PtrDestructorFunction;

    // The three forms of an operator evaluator: checked, validated (both
    // operand types known, result already of the result type) and pointer
    // (bare values).
    typedef void (*OperatorEvaluatorFunction)(const Variant &p_left, const Variant &p_right, Variant *r_ret,
                                              bool &r_valid);
    typedef void (*ValidatedOperatorEvaluatorFunction)(const Variant *p_left, const Variant *p_right, Variant *r_ret);
    typedef void (*PtrOperatorEvaluatorFunction)(const void *p_left, const void *p_right, void *r_ret);
    typedef OperatorEvaluatorFunction EvaluateFn;
    typedef ValidatedOperatorEvaluatorFunction ValidatedEvaluateFn;
    typedef PtrOperatorEvaluatorFunction PtrEvaluateFn;

private:
    friend struct _VariantCall;
    friend class VariantInternal;
    template <typename, VariantStorage>
    friend struct VariantPayload;

    Type type = NIL;

    union {
        // First, so that value-initialisation zeroes all 16 bytes.
        alignas(8) uint8_t _mem[16];
        bool _bool;
        int64_t _int;
        double _float;
        Transform2D *_transform2d;
        ::AABB *_aabb;
        Basis *_basis;
        Transform3D *_transform3d;
        Projection *_projection;
        PackedArrayRefBase *packed_array;
        void *_ptr;
    } _data{};

    ObjData &_get_obj() { return *reinterpret_cast<ObjData *>(&_data._mem[0]); }
    const ObjData &_get_obj() const { return *reinterpret_cast<const ObjData *>(&_data._mem[0]); }

    template <typename T>
    T *_inline_ptr() {
        return reinterpret_cast<T *>(&_data._mem[0]);
    }
    template <typename T>
    const T *_inline_ptr() const {
        return reinterpret_cast<const T *>(&_data._mem[0]);
    }

    // Writes a plain inline value together with the zero bytes after it, in
    // whole words: separate narrow stores of the value and of the padding
    // stall the store buffer when the payload is read back.
    template <typename T>
    _FORCE_INLINE_ void _store_inline(const T &p_value) {
        static_assert(sizeof(T) <= sizeof(_data._mem) && std::is_trivially_copyable_v<T>, "Not a plain inline value.");
        alignas(8) uint8_t bytes[sizeof(_data._mem)] = {};
        std::memcpy(bytes, &p_value, sizeof(T));
        std::memcpy(_data._mem, bytes, sizeof(bytes));
    }

    void _become_object(const Object *p_object);
    Object *_resolve_object() const;

    static void _register_variant_operators();
    static void _unregister_variant_operators();
    static void _register_variant_methods();
    static void _unregister_variant_methods();
    static void _register_variant_setters_getters();
    static void _unregister_variant_setters_getters();
    static void _register_variant_constructors();
    static void _register_variant_destructors();
    static void _unregister_variant_destructors();
    static void _register_variant_utility_functions();
    static void _unregister_variant_utility_functions();

public:
    // Releases the payload of a type in the release set; the tag is left for
    // the caller to set right afterwards.
    void _clear_internal();

    _FORCE_INLINE_ Type get_type() const { return type; }

    static String get_type_name(Variant::Type p_type);
    static Variant::Type get_type_by_name(const String &p_type_name);
    static bool can_convert(Type p_type_from, Type p_type_to);
    static bool can_convert_strict(Type p_type_from, Type p_type_to);
    static bool is_type_shared(Variant::Type p_type);

    bool is_ref_counted() const;
    bool is_shared() const { return is_type_shared(type); }
    bool is_null() const;
    bool is_zero() const;

    Object *get_validated_object() const;
    Object *get_validated_object_with_check(bool &r_previously_freed) const;

    // Integer conversions.
    operator bool() const { return booleanize(); }
    operator signed char() const;
    operator unsigned char() const;
    operator short() const;
    operator unsigned short() const;
    operator int() const;
    operator unsigned int() const;
    operator long() const;
    operator unsigned long() const;
    operator long long() const;
    operator unsigned long long() const;
    operator char32_t() const;
    operator ObjectID() const;
    operator float() const;
    operator double() const;

    operator String() const;
    operator StringName() const;
    operator NodePath() const;
    operator Vector2() const;
    operator Vector2i() const;
    operator Rect2() const;
    operator Rect2i() const;
    operator Vector3() const;
    operator Vector3i() const;
    operator Vector4() const;
    operator Vector4i() const;
    operator Plane() const;
    operator ::AABB() const;
    operator Quaternion() const;
    operator Basis() const;
    operator Transform2D() const;
    operator Transform3D() const;
    operator Projection() const;
    operator Color() const;
    operator ::RID() const;
    operator Object *() const;
    operator Callable() const;
    operator Signal() const;
    operator Dictionary() const;
    operator Array() const;

    operator PackedByteArray() const;
    operator PackedInt32Array() const;
    operator PackedInt64Array() const;
    operator PackedFloat32Array() const;
    operator PackedFloat64Array() const;
    operator PackedStringArray() const;
    operator PackedVector2Array() const;
    operator PackedVector3Array() const;
    operator PackedColorArray() const;
    operator PackedVector4Array() const;
    operator Vector<::RID>() const;
    operator Vector<Plane>() const;
    // Three points per face; points that do not fill a last face are dropped.
    operator Vector<Face3>() const;
    operator Vector<Variant>() const;
    // Four numbers of a numeric packed array are an IPv4 address; anything
    // else is parsed from its text form.
    operator IPAddress() const;

    // Truth value: false exactly for the zero of the type.
    bool booleanize() const { return !is_zero(); }

    Variant(bool p_bool) : type(BOOL) { _data._bool = p_bool; }
    Variant(signed char p_char) : type(INT) { _data._int = p_char; }
    Variant(unsigned char p_char) : type(INT) { _data._int = p_char; }
    Variant(short p_short) : type(INT) { _data._int = p_short; }
    Variant(unsigned short p_short) : type(INT) { _data._int = p_short; }
    Variant(int p_int) : type(INT) { _data._int = p_int; }
    Variant(unsigned int p_int) : type(INT) { _data._int = p_int; }
    Variant(long p_long) : type(INT) { _data._int = int64_t(p_long); }
    Variant(unsigned long p_long) : type(INT) { _data._int = int64_t(p_long); }
    Variant(long long p_int) : type(INT) { _data._int = p_int; }
    Variant(unsigned long long p_int) : type(INT) { _data._int = int64_t(p_int); }
    Variant(ObjectID p_id);
    Variant(float p_float) : type(FLOAT) { _data._float = p_float; }
    Variant(double p_double) : type(FLOAT) { _data._float = p_double; }
    Variant(const String &p_string);
    Variant(const char *p_string);
    Variant(const StringName &p_string);
    Variant(const NodePath &p_node_path);
    Variant(const Vector2 &p_vector2) : type(VECTOR2) { _store_inline(p_vector2); }
    Variant(const Vector2i &p_vector2i) : type(VECTOR2I) { _store_inline(p_vector2i); }
    Variant(const Rect2 &p_rect2) : type(RECT2) { _store_inline(p_rect2); }
    Variant(const Rect2i &p_rect2i) : type(RECT2I) { _store_inline(p_rect2i); }
    Variant(const Vector3 &p_vector3) : type(VECTOR3) { _store_inline(p_vector3); }
    Variant(const Vector3i &p_vector3i) : type(VECTOR3I) { _store_inline(p_vector3i); }
    Variant(const Vector4 &p_vector4) : type(VECTOR4) { _store_inline(p_vector4); }
    Variant(const Vector4i &p_vector4i) : type(VECTOR4I) { _store_inline(p_vector4i); }
    Variant(const Plane &p_plane) : type(PLANE) { _store_inline(p_plane); }
    Variant(const Quaternion &p_quaternion) : type(QUATERNION) { _store_inline(p_quaternion); }
    Variant(const Color &p_color) : type(COLOR) { _store_inline(p_color); }
    Variant(const Transform2D &p_transform);
    Variant(const ::AABB &p_aabb);
    Variant(const Basis &p_basis);
    Variant(const Transform3D &p_transform);
    Variant(const Projection &p_projection);
    Variant(const ::RID &p_rid) : type(RID) { _store_inline(p_rid); }
    Variant(const Object *p_object);
    Variant(const Callable &p_callable);
    Variant(const Signal &p_signal);
    Variant(const Dictionary &p_dictionary);
    Variant(const Array &p_array);
    Variant(const PackedByteArray &p_byte_array);
    Variant(const PackedInt32Array &p_int32_array);
    Variant(const PackedInt64Array &p_int64_array);
    Variant(const PackedFloat32Array &p_float32_array);
    Variant(const PackedFloat64Array &p_float64_array);
    Variant(const PackedStringArray &p_string_array);
    Variant(const PackedVector2Array &p_vector2_array);
    Variant(const PackedVector3Array &p_vector3_array);
    Variant(const PackedColorArray &p_color_array);
    Variant(const PackedVector4Array &p_vector4_array);
    Variant(const Vector<Plane> &p_planes);
    // A packed array of three points per face.
    Variant(const Vector<Face3> &p_faces);
    Variant(const Vector<Variant> &p_values);
    Variant(const Vector<StringName> &p_names);
    // An address is carried as its text.
    Variant(const IPAddress &p_address);

    Variant() {}
    Variant(const Variant &p_variant) {
        if (!release_needed[p_variant.type]) {
            // Plain values are their 16 bytes.
            type = p_variant.type;
            _data = p_variant._data;
        } else {
            reference(p_variant);
        }
    }
    // Ownership passes over; the source is left NIL without a release.
    Variant(Variant &&p_variant) {
        type = p_variant.type;
        _data = p_variant._data;
        p_variant.type = NIL;
    }
    ~Variant() {
        if (release_needed[type]) {
            _clear_internal();
        }
    }

    void reference(const Variant &p_variant);
    void operator=(const Variant &p_variant);
    void operator=(Variant &&p_variant);

    void clear() {
        if (release_needed[type]) {
            _clear_internal();
        }
        type = NIL;
    }
    void zero();

    // Equality, ordering and hashing.
    bool operator==(const Variant &p_variant) const;
    bool operator!=(const Variant &p_variant) const;
    bool operator<(const Variant &p_variant) const;
    bool hash_compare(const Variant &p_variant, int p_recursion_count = 0, bool p_semantic_comparison = true) const;
    bool identity_compare(const Variant &p_variant) const;
    uint32_t hash() const;
    uint32_t recursive_hash(int p_recursion_count) const;

    // Named members of the math types (x, end, origin, r8...), in three
    // forms: checked on Variants, validated (types known), and raw pointers.
    typedef void (*ValidatedSetter)(Variant *p_base, const Variant *p_value);
    typedef void (*ValidatedGetter)(const Variant *p_base, Variant *r_value);
    typedef void (*PTRSetter)(void *p_base, const void *p_value);
    typedef void (*PTRGetter)(const void *p_base, void *r_value);

    static bool has_member(Variant::Type p_type, const StringName &p_member);
    static Variant::Type get_member_type(Variant::Type p_type, const StringName &p_member);
    static ValidatedSetter get_member_validated_setter(Variant::Type p_type, const StringName &p_member);
    static ValidatedGetter get_member_validated_getter(Variant::Type p_type, const StringName &p_member);
    static PTRSetter get_member_ptr_setter(Variant::Type p_type, const StringName &p_member);
    static PTRGetter get_member_ptr_getter(Variant::Type p_type, const StringName &p_member);

    // A member, a dictionary key or an object property, by name.
    void set_named(const StringName &p_member, const Variant &p_value, bool &r_valid);
    Variant get_named(const StringName &p_member, bool &r_valid) const;

    // Numbered elements (characters, components, columns, array elements)
    // and keys (dictionaries, objects), in the same three forms. The flags
    // tell a write that happened (valid), an index outside the elements
    // (oob) and a refused value (neither).
    typedef void (*IndexedSetterFn)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_valid,
                                    bool *r_oob);
    typedef void (*IndexedGetterFn)(const Variant *p_base, int64_t p_index, Variant *r_value, bool *r_oob);
    typedef void (*IndexedValidatedSetterFn)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob);
    typedef void (*IndexedPtrSetterFn)(void *p_base, int64_t p_index, const void *p_element);
    typedef void (*IndexedPtrGetterFn)(const void *p_base, int64_t p_index, void *r_element);
    typedef uint64_t (*IndexedSizeFn)(const Variant *p_base);
    typedef void (*KeyedSetterFn)(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid);
    typedef void (*KeyedGetterFn)(const Variant *p_base, const Variant *p_key, Variant *r_value, bool *r_valid);
    typedef bool (*KeyedCheckerFn)(const Variant *p_base, const Variant *p_key, bool *r_valid);
    typedef void (*KeyedPtrSetterFn)(void *p_base, const void *p_key, const void *p_value);
    typedef void (*KeyedPtrGetterFn)(const void *p_base, const void *p_key, void *r_value);
    typedef bool (*KeyedPtrCheckerFn)(const void *p_base, const void *p_key);

    static Variant::Type get_indexed_element_type(Variant::Type p_type);
    static IndexedValidatedSetterFn get_member_validated_indexed_setter(Variant::Type p_type);
    static IndexedGetterFn get_member_validated_indexed_getter(Variant::Type p_type);
    static IndexedPtrSetterFn get_member_ptr_indexed_setter(Variant::Type p_type);
    static IndexedPtrGetterFn get_member_ptr_indexed_getter(Variant::Type p_type);
    static KeyedSetterFn get_member_validated_keyed_setter(Variant::Type p_type);
    static KeyedGetterFn get_member_validated_keyed_getter(Variant::Type p_type);
    static KeyedPtrSetterFn get_member_ptr_keyed_setter(Variant::Type p_type);
    static KeyedPtrGetterFn get_member_ptr_keyed_getter(Variant::Type p_type);
    static KeyedPtrCheckerFn get_member_ptr_keyed_checker(Variant::Type p_type);

    void set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob);
    Variant get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const;
    void set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid);
    Variant get_keyed(const Variant &p_key, bool &r_valid) const;
    bool has_key(const Variant &p_key, bool &r_valid) const;

    // Which kind of access a generic subscript failed in.
    enum VariantSetError : int32_t {
        SET_NO_ERROR,
        SET_KEYED_FAILED,
        SET_NAMED_FAILED,
        SET_INDEXED_FAILED,
    };
    enum VariantGetError : int32_t {
        GET_NO_ERROR,
        GET_KEYED_FAILED,
        GET_NAMED_FAILED,
        GET_INDEXED_FAILED,
    };

    // base[index] with both types known only at run time: keys of
    // dictionaries and objects, numbers as indices, names as members.
    void set(const Variant &p_index, const Variant &p_value, bool *r_valid = nullptr,
             VariantSetError *r_err_code = nullptr);
    Variant get(const Variant &p_index, bool *r_valid = nullptr, VariantGetError *r_err_code = nullptr) const;

    // The named parts of the value as property descriptions, appended.
    void get_property_list(List<PropertyInfo> *p_list) const;

    // The loop protocol: the caller owns the counter r_iter; an answer false
    // with r_valid true means there are no (more) elements.
    bool iter_init(Variant &r_iter, bool &r_valid) const;
    bool iter_next(Variant &r_iter, bool &r_valid) const;
    Variant iter_get(const Variant &r_iter, bool &r_valid) const;

    // An independent copy; deep copies containers (and resources by mode).
    Variant duplicate(bool p_deep = false) const;
    Variant recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode,
                                int p_recursion_count) const;

    // Text form.
    String stringify(int p_recursion_count = 0) const;
    // The value in the value text syntax.
    String get_construct_string() const;
    // The value as compact JSON with sorted keys.
    String to_json_string() const;
    static String get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount,
                                      const Callable::CallError &p_error);
    static String get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs,
                                      int p_argcount, const Callable::CallError &p_error);
    static String get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount,
                                          const Callable::CallError &p_error);

    // Constructor and operator tables.
    static void construct(Variant::Type p_type, Variant &r_base, const Variant **p_args, int p_argcount,
                          Callable::CallError &r_error);
    static int get_constructor_count(Variant::Type p_type);
    static ValidatedConstructFn get_validated_constructor(Variant::Type p_type, int p_constructor);
    static PtrConstructFn get_ptr_constructor(Variant::Type p_type, int p_constructor);
    static int get_constructor_argument_count(Variant::Type p_type, int p_constructor);
    static Variant::Type get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument);
    static String get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument);
    static void get_constructor_list(Variant::Type p_type, List<MethodInfo> *r_list);
    static PtrDestructFn get_ptr_destructor(Variant::Type p_type);
    static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid);
    static Variant evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b) {
        bool valid = true;
        Variant res;
        evaluate(p_op, p_a, p_b, res, valid);
        return res;
    }
    static String get_operator_name(Operator p_op);
    static Variant::Type get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b);
    static ValidatedEvaluateFn get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
    static PtrEvaluateFn get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);

    // Built-in methods of the value types, by name.
    typedef void (*ValidatedBuiltInMethod)(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret);
    typedef void (*PTRBuiltInMethod)(void *p_base, const void **p_args, void *r_ret, int p_argcount);

    void callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret,
               Callable::CallError &r_error);
    void call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret,
                    Callable::CallError &r_error) const;
    static void call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount,
                            Variant &r_ret, Callable::CallError &r_error);
    template <typename... VarArgs>
    Variant call(const StringName &p_method, VarArgs... p_args) {
        Variant args[sizeof...(p_args) + 1] = {p_args..., Variant()};
        const Variant *argptrs[sizeof...(p_args) + 1];
        for (uint32_t i = 0; i < sizeof...(p_args); i++) {
            argptrs[i] = &args[i];
        }
        Variant ret;
        Callable::CallError error;
        callp(p_method, sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args), ret, error);
        return ret;
    }

    static bool has_builtin_method(Variant::Type p_type, const StringName &p_method);
    static ValidatedBuiltInMethod get_validated_builtin_method(Variant::Type p_type, const StringName &p_method);
    // The pointer entry of the signature with that hash: the current one, or
    // an older signature kept for native callers built against it.
    static PTRBuiltInMethod get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method,
                                                                      uint32_t p_hash);
    static MethodInfo get_builtin_method_info(Variant::Type p_type, const StringName &p_method);
    static int get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method);
    static Variant::Type get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method,
                                                          int p_argument);
    static Variant::Type get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method);
    static bool is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method);
    static uint32_t get_builtin_method_hash(Variant::Type p_type, const StringName &p_method);
    // The value's methods in registration order; an object's own for an
    // Object value, nothing for a freed one.
    void get_method_list(List<MethodInfo> *p_list) const;

    // Named constants and enumerations of the value types (Vector3.UP,
    // Vector3.Axis). A missing name is not an error: the valid flag says it.
    static bool has_constant(Variant::Type p_type, const StringName &p_value);
    static Variant get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid = nullptr);
    static void get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name,
                                          List<StringName> *p_enumerations);
    static int get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration,
                              bool *r_valid = nullptr);
    static bool has_enum(Variant::Type p_type, const StringName &p_enum_name);
    static StringName get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration);

    // Global utility functions (sin, lerp, print...), by name.
    typedef void (*ValidatedUtilityFunction)(Variant *r_ret, const Variant **p_args, int p_argcount);
    typedef void (*PTRUtilityFunction)(void *r_ret, const void **p_args, int p_argcount);

    enum UtilityFunctionType : int32_t {
        UTILITY_FUNC_TYPE_MATH,
        UTILITY_FUNC_TYPE_RANDOM,
        UTILITY_FUNC_TYPE_GENERAL,
    };

    static void call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount,
                                      Callable::CallError &r_error);
    static bool has_utility_function(const StringName &p_name);
    static ValidatedUtilityFunction get_validated_utility_function(const StringName &p_name);
    static PTRUtilityFunction get_ptr_utility_function(const StringName &p_name);
    static UtilityFunctionType get_utility_function_type(const StringName &p_name);
    static MethodInfo get_utility_function_info(const StringName &p_name);
    static int get_utility_function_argument_count(const StringName &p_name);
    static Variant::Type get_utility_function_argument_type(const StringName &p_name, int p_arg);
    static bool has_utility_function_return_value(const StringName &p_name);
    static Variant::Type get_utility_function_return_type(const StringName &p_name);
    static bool is_utility_function_vararg(const StringName &p_name);
    static uint32_t get_utility_function_hash(const StringName &p_name);
    static void get_utility_function_list(List<StringName> *r_functions);

    static void register_types();
    static void unregister_types();
};

static_assert(sizeof(Variant) == 24, "Variant must be a tag and 16 payload bytes.");

namespace variant_type_list_check {
#define ZY_VARIANT_ROW_TYPE(m_type, m_cpp, m_storage, m_name) Variant::m_type,
constexpr Variant::Type rows[] = {ZY_VARIANT_TYPE_LIST(ZY_VARIANT_ROW_TYPE)};
#undef ZY_VARIANT_ROW_TYPE
constexpr bool in_type_order() {
    for (int i = 0; i < int(sizeof(rows) / sizeof(rows[0])); i++) {
        if (rows[i] != Variant::Type(i)) {
            return false;
        }
    }
    return true;
}
static_assert(sizeof(rows) / sizeof(rows[0]) == Variant::VARIANT_MAX, "The type list needs one row per type.");
static_assert(in_type_order(), "The type list must be in type-number order.");
} // namespace variant_type_list_check

// Dictionary key equality: a String and a StringName with the same text are
// one key.
struct StringLikeVariantComparator {
    static bool compare(const Variant &p_lhs, const Variant &p_rhs);
};

// Dictionary key order: String and StringName by code points, otherwise by
// type number, then by the values' own order.
struct StringLikeVariantOrder {
    static bool compare(const Variant &p_lhs, const Variant &p_rhs);
    bool operator()(const Variant &p_lhs, const Variant &p_rhs) const { return compare(p_lhs, p_rhs); }
};

String stringify_variant_clean(const Variant &p_variant, int p_recursion_count);
