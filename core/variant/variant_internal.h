#pragma once

#include "core/variant/variant.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Direct access to a Variant's payload for the per-type tables (operators,
// constructors), which know the type and must not pay for conversions.
class VariantInternal {
public:
    // Pointer to the payload as the native type T; the caller guarantees that
    // the value holds T's Variant type.
    template <typename T>
    static T *get(Variant *v);
    template <typename T>
    static const T *get(const Variant *v) {
        return get<T>(const_cast<Variant *>(v));
    }

    // Calls OP::template run<T, S>(p_args...) with the C++ type T and storage
    // S of p_type's row; the one switch over type numbers that the per-type
    // paths share.
    template <typename OP, typename... A>
    static decltype(auto) visit(Variant::Type p_type, A &&...p_args);

    static void set_type(Variant *v, Variant::Type p_type) { v->type = p_type; }

    static Variant::ObjData &get_obj(Variant *v) { return v->_get_obj(); }
    static const Variant::PackedArrayRefBase *get_packed_array_holder(const Variant *v) {
        return v->_data.packed_array;
    }
    static const Variant::ObjData &get_obj(const Variant *v) { return v->_get_obj(); }

    // Sets the tag and writes the type's initial payload: the default value,
    // a fresh pool block or holder, an empty handle. Releases nothing: the
    // previous payload must already be released.
    static void initialize(Variant *v, Variant::Type p_type);

    // Releases the payload of v's type, leaving the tag.
    static void release(Variant *v);
    // Makes the cleared v hold a copy (or a new share) of p_from's payload.
    static void copy(Variant *v, const Variant &p_from);
    // Assigns p_from's payload to v, which already holds the same type.
    static void assign(Variant *v, const Variant &p_from);
    // Whether v holds the zero value of its type.
    static bool is_zero(const Variant *v);

    // Makes v hold p_type with its initial payload, releasing what it held;
    // a value already of that type is left as it is.
    static void retype(Variant *v, Variant::Type p_type) {
        if (v->type == p_type) {
            return;
        }
        if (Variant::release_needed[v->type]) {
            v->_clear_internal();
        }
        initialize(v, p_type);
    }
};

// Text helpers shared by the text form, the conversions and the value text
// syntax, until String offers them itself.
namespace variant_text {
// Backslash, BEL, BS, FF, LF, CR, TAB, VT and both quotes as C escapes.
String c_escape(const String &p_text);
} // namespace variant_text

// The Variant type that holds a native type, and the row of a type number.
template <typename T>
struct VariantTypeOf;

template <Variant::Type TYPE>
struct VariantTypeRow;

#define ZY_VARIANT_ROW_TRAITS(m_type, m_cpp, m_storage, m_name)                                                        \
    template <>                                                                                                        \
    struct VariantTypeOf<m_cpp> {                                                                                      \
        static constexpr Variant::Type value = Variant::m_type;                                                        \
    };                                                                                                                 \
    template <>                                                                                                        \
    struct VariantTypeRow<Variant::m_type> {                                                                           \
        using type = m_cpp;                                                                                            \
        static constexpr VariantStorage storage = VariantStorage::m_storage;                                           \
    };

ZY_VARIANT_TYPE_LIST(ZY_VARIANT_ROW_TRAITS)

#undef ZY_VARIANT_ROW_TRAITS

// An Object value holds its object: the tables name the type by the class.
template <>
struct VariantTypeOf<Object> {
    static constexpr Variant::Type value = Variant::OBJECT;
};

template <typename OP, typename... A>
decltype(auto) VariantInternal::visit(Variant::Type p_type, A &&...p_args) {
    switch (p_type) {
#define ZY_VARIANT_VISIT_CASE(m_type, m_cpp, m_storage, m_name)                                                        \
    case Variant::m_type:                                                                                              \
        return OP::template run<m_cpp, VariantStorage::m_storage>(std::forward<A>(p_args)...);
        ZY_VARIANT_TYPE_LIST(ZY_VARIANT_VISIT_CASE)
#undef ZY_VARIANT_VISIT_CASE
        default:
            // Out-of-range tags behave as NIL.
            return OP::template run<void, VariantStorage::Nil>(std::forward<A>(p_args)...);
    }
}

// The zero of an inline type is its default value; the types below name
// their own emptiness.
template <typename T>
bool variant_value_is_zero(const T &p_value) {
    return p_value == T();
}
inline bool variant_value_is_zero(const String &p_value) {
    return p_value.is_empty();
}
inline bool variant_value_is_zero(const NodePath &p_value) {
    return p_value.is_empty();
}
inline bool variant_value_is_zero(const ::RID &p_value) {
    return p_value.get_id() == 0;
}
inline bool variant_value_is_zero(const Callable &p_value) {
    return p_value.is_null();
}
inline bool variant_value_is_zero(const Signal &p_value) {
    return p_value.is_null();
}
inline bool variant_value_is_zero(const Dictionary &p_value) {
    return p_value.is_empty();
}
inline bool variant_value_is_zero(const Array &p_value) {
    return p_value.is_empty();
}

// The pool bucket a pooled type's blocks come from: the smallest that fits.
template <typename T>
auto &variant_pool_for() {
    if constexpr (sizeof(T) <= sizeof(Variant::Pools::BucketSmall)) {
        return Variant::Pools::_bucket_small;
    } else if constexpr (sizeof(T) <= sizeof(Variant::Pools::BucketMedium)) {
        return Variant::Pools::_bucket_medium;
    } else {
        static_assert(sizeof(T) <= sizeof(Variant::Pools::BucketLarge), "No pool bucket fits this type.");
        return Variant::Pools::_bucket_large;
    }
}

// The payload operations of one storage kind; T is the row's C++ type.
template <typename T, VariantStorage S>
struct VariantPayload;

template <typename T>
struct VariantPayload<T, VariantStorage::Nil> {
    static void init(Variant *) {}
    static void release(Variant *) {}
    static void copy(Variant *, const Variant &) {}
    static void assign(Variant *, const Variant &) {}
    static bool is_zero(const Variant *) { return true; }
};

template <typename T>
struct VariantPayload<T, VariantStorage::Inline> {
    static constexpr bool plain = variant_inline_is_plain<T>();

    static T *ptr(Variant *v) { return v->_inline_ptr<T>(); }
    static void init(Variant *v) { new (v->_data._mem) T(); }
    static void construct(Variant *v, const T &p_value) {
        if constexpr (plain) {
            v->_store_inline(p_value);
        } else {
            new (v->_data._mem) T(p_value);
        }
    }
    static void release(Variant *v) {
        if constexpr (!plain) {
            ptr(v)->~T();
        }
    }
    static void copy(Variant *v, const Variant &p_from) {
        if constexpr (plain) {
            // The 16 bytes are the value.
            v->_data = p_from._data;
        } else {
            new (v->_data._mem) T(*p_from._inline_ptr<T>());
        }
    }
    static void assign(Variant *v, const Variant &p_from) {
        if constexpr (plain) {
            v->_data = p_from._data;
        } else {
            *ptr(v) = *p_from._inline_ptr<T>();
        }
    }
    static bool is_zero(const Variant *v) { return variant_value_is_zero(*v->_inline_ptr<T>()); }
};

template <typename T>
struct VariantPayload<T, VariantStorage::Pooled> {
    static T *ptr(Variant *v) { return static_cast<T *>(v->_data._ptr); }
    static void construct(Variant *v, const T &p_value) {
        v->_data._ptr = new (variant_pool_for<T>().alloc()) T(p_value);
    }
    static void init(Variant *v) { construct(v, T()); }
    static void release(Variant *v) {
        if (v->_data._ptr) {
            using Bucket = std::remove_pointer_t<decltype(variant_pool_for<T>().alloc())>;
            variant_pool_for<T>().free(static_cast<Bucket *>(v->_data._ptr));
            v->_data._ptr = nullptr;
        }
    }
    static void copy(Variant *v, const Variant &p_from) { construct(v, *static_cast<const T *>(p_from._data._ptr)); }
    static void assign(Variant *v, const Variant &p_from) { *ptr(v) = *static_cast<const T *>(p_from._data._ptr); }
    static bool is_zero(const Variant *v) { return *static_cast<const T *>(v->_data._ptr) == T(); }
};

// Packed arrays: T is Vector<element>.
template <typename T>
struct VariantPayload<T, VariantStorage::Holder> {
    using Elem = std::remove_cv_t<std::remove_pointer_t<decltype(std::declval<const T &>().ptr())>>;
    using HolderType = Variant::PackedArrayRef<Elem>;

    static T *ptr(Variant *v) { return HolderType::get_array_ptr(v->_data.packed_array); }
    static void construct(Variant *v, const T &p_value) { v->_data.packed_array = HolderType::create(p_value); }
    static void init(Variant *v) { v->_data.packed_array = HolderType::create(); }
    static void release(Variant *v) {
        // The holder's virtual destructor releases the right element type.
        if (v->_data.packed_array->refcount.unref()) {
            memdelete(v->_data.packed_array);
        }
    }
    // Shares by a conditional increment; a holder that is already being
    // released gives a fresh empty one instead.
    static void copy(Variant *v, const Variant &p_from) {
        Variant::PackedArrayRefBase *holder = p_from._data.packed_array;
        v->_data.packed_array = holder->refcount.ref() ? holder : HolderType::create();
    }
    static void assign(Variant *v, const Variant &p_from) {
        Variant::PackedArrayRefBase *from = p_from._data.packed_array;
        if (from == v->_data.packed_array || !from->refcount.ref()) {
            // Same holder, or one being released: keep what we hold.
            return;
        }
        release(v);
        v->_data.packed_array = from;
    }
    static bool is_zero(const Variant *v) { return HolderType::get_array(v->_data.packed_array).is_empty(); }
};

template <typename T>
struct VariantPayload<T, VariantStorage::Object> {
    static Variant::ObjData *ptr(Variant *v) { return &v->_get_obj(); }
    static void init(Variant *v) { new (v->_data._mem) Variant::ObjData; }
    static void release(Variant *v) { v->_get_obj().unref(); }
    static void copy(Variant *v, const Variant &p_from) {
        std::memset(v->_data._mem, 0, sizeof(v->_data._mem));
        init(v);
        v->_get_obj().ref(p_from._get_obj());
    }
    static void assign(Variant *v, const Variant &p_from) { v->_get_obj().ref(p_from._get_obj()); }
    static bool is_zero(const Variant *v) { return v->get_validated_object() == nullptr; }
};

template <typename T>
T *VariantInternal::get(Variant *v) {
    constexpr Variant::Type type = VariantTypeOf<T>::value;
    return VariantPayload<T, VariantTypeRow<type>::storage>::ptr(v);
}
