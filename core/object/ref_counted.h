#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/safe_refcount.h"

#include <atomic>

// Base of every object whose lifetime is a count of owners. A new object
// starts with a count of 1 that its first owner adopts with init_ref().
class RefCounted : public Object {
    ZYCLASS(RefCounted, Object);

    std::atomic<uint32_t> ref_counter{1};
    std::atomic<uint32_t> init_counter{1};
    std::atomic<uint32_t> unref_in_flight{0};

    // Tells the instance bindings that the object gained its second owner or
    // dropped back to one or none; any of them may veto the death.
    void _notify_reference_change(bool p_gained, bool *r_allow_death);

protected:
    static void _bind_methods();

public:
    bool init_ref();
    bool reference();   // Returns false when the object is already dying.
    bool unreference(); // Returns true when the caller must destroy the object.
    int get_reference_count() const { return int(ref_counter.load(std::memory_order_acquire)); }

    RefCounted();
    ~RefCounted() override {}
};

template <typename T>
class Ref {
    T *reference = nullptr;

    template <typename U>
    friend class Ref;

    void ref(const Ref &p_from) { ref_pointer<false>(p_from.reference); }

    template <bool Init>
    void ref_pointer(T *p_refcounted) {
        if (p_refcounted == reference) {
            return;
        }
        // Take the new reference before dropping the old one: it may be the
        // only thing keeping the new object alive.
        T *old = reference;
        reference = nullptr;
        if (p_refcounted) {
            const bool taken = Init ? p_refcounted->init_ref() : p_refcounted->reference();
            if (taken) {
                reference = p_refcounted;
            }
        }
        if (old && old->unreference()) {
            memdelete(static_cast<RefCounted *>(old));
        }
    }

public:
    static_assert(std::is_base_of_v<RefCounted, T>, "Ref only holds RefCounted classes.");

    _FORCE_INLINE_ bool operator==(const T *p_ptr) const { return reference == p_ptr; }
    _FORCE_INLINE_ bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
    _FORCE_INLINE_ bool operator<(const Ref<T> &p_r) const { return reference < p_r.reference; }
    _FORCE_INLINE_ bool operator==(const Ref<T> &p_r) const { return reference == p_r.reference; }
    _FORCE_INLINE_ bool operator!=(const Ref<T> &p_r) const { return reference != p_r.reference; }

    _FORCE_INLINE_ T *operator*() const { return reference; }
    _FORCE_INLINE_ T *operator->() const { return reference; }
    _FORCE_INLINE_ T *ptr() const { return reference; }

    operator Variant() const { return Variant(static_cast<Object *>(reference)); }

    void operator=(const Ref &p_from) { ref(p_from); }
    void operator=(Ref &&p_from) {
        if (reference == p_from.reference) {
            return;
        }
        unref();
        reference = p_from.reference;
        p_from.reference = nullptr;
    }

    template <typename T_Other>
    void operator=(const Ref<T_Other> &p_from) {
        ref_pointer<false>(Object::cast_to<T>(p_from.ptr()));
    }

    void operator=(T *p_from) { ref_pointer<true>(p_from); }

    void operator=(const Variant &p_variant) {
        Object *object = p_variant.get_validated_object();
        if (object == reference) {
            return;
        }
        ref_pointer<false>(Object::cast_to<T>(object));
    }

    template <typename T_Other>
    void reference_ptr(T_Other *p_ptr) {
        if (reference == p_ptr) {
            return;
        }
        ref_pointer<true>(Object::cast_to<T>(p_ptr));
    }

    Ref(const Ref &p_from) { this->operator=(p_from); }
    Ref(Ref &&p_from) {
        reference = p_from.reference;
        p_from.reference = nullptr;
    }

    template <typename T_Other>
    Ref(const Ref<T_Other> &p_from) {
        this->operator=(p_from);
    }

    Ref(T *p_from) { this->operator=(p_from); }

    Ref(const Variant &p_from) { this->operator=(p_from); }

    inline bool is_valid() const { return reference != nullptr; }
    inline bool is_null() const { return reference == nullptr; }

    void unref() {
        if (reference) {
            // Clear the field first so nothing sees a handle to a dying object.
            T *old = reference;
            reference = nullptr;
            if (old->unreference()) {
                memdelete(static_cast<RefCounted *>(old));
            }
        }
    }

    template <typename... VarArgs>
    void instantiate(VarArgs... p_params) {
        ref_pointer<true>(memnew(T(p_params...)));
    }

    Ref() = default;

    ~Ref() { unref(); }
};

// A reference parameter or result is an object limited to the referenced
// class, which the hint names.
template <typename T>
struct GetTypeInfo<Ref<T>> {
    static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
    static PropertyInfo get_class_info() {
        return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, String(T::get_class_static()));
    }
};

// Remembers an object by its id without keeping it alive.
class WeakRef : public RefCounted {
    ZYCLASS(WeakRef, RefCounted);

    ObjectID target_id;

protected:
    static void _bind_methods();

public:
    Variant get_ref() const;
    void set_obj(Object *p_object);
    void set_ref(const Ref<RefCounted> &p_ref);

    WeakRef() {}
};
