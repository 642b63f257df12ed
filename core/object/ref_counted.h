#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/templates/safe_refcount.h"

#include <atomic>

// Base of every object whose lifetime is a count of owners. A new object
// starts with a count of 1 that its first owner adopts with init_ref().
class RefCounted : public Object {
    ZYCLASS(RefCounted, Object);

    SafeRefCount ref_counter{1};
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
    int get_reference_count() const { return int(ref_counter.get()); }

    RefCounted();
    ~RefCounted() override {}
};

// Owning handle to a RefCounted object. Taking a fresh object (a raw pointer)
// adopts its initial count; sharing an object already owned adds to it.
template <typename T>
class Ref {
    T *reference = nullptr;

    template <typename U>
    friend class Ref;

    // Gives up one count on p_object, destroying it when it was the last.
    static void _release(T *p_object) {
        if (p_object && p_object->unreference()) {
            memdelete(static_cast<RefCounted *>(p_object));
        }
    }

    // Points at p_object. The new count is taken before the old one is given
    // up, since the old object may be what keeps the new one alive; an object
    // that is already dying is not taken.
    void _take(T *p_object, bool p_fresh) {
        if (p_object == reference) {
            return;
        }
        T *previous = reference;
        reference = nullptr;
        if (p_object && (p_fresh ? p_object->init_ref() : p_object->reference())) {
            reference = p_object;
        }
        _release(previous);
    }

public:
    Ref() = default;
    Ref(T *p_object) { _take(p_object, true); }
    Ref(const Ref &p_other) { _take(p_other.reference, false); }
    Ref(Ref &&p_other) : reference(p_other.reference) { p_other.reference = nullptr; }
    template <typename T_Other>
    Ref(const Ref<T_Other> &p_other) {
        _take(Object::cast_to<T>(p_other.reference), false);
    }
    Ref(const Variant &p_variant) { _take(Object::cast_to<T>(p_variant.get_validated_object()), false); }
    ~Ref() {
        // Checked where a handle is destroyed, not where the class is named: a
        // unity batch may name Ref<T> while T is still only declared.
        static_assert(std::is_base_of_v<RefCounted, T>, "Ref only holds RefCounted classes.");
        unref();
    }

    Ref &operator=(T *p_object) {
        _take(p_object, true);
        return *this;
    }
    Ref &operator=(const Ref &p_other) {
        _take(p_other.reference, false);
        return *this;
    }
    Ref &operator=(Ref &&p_other) {
        if (reference != p_other.reference) {
            T *previous = reference;
            reference = p_other.reference;
            p_other.reference = nullptr;
            _release(previous);
        }
        return *this;
    }
    template <typename T_Other>
    Ref &operator=(const Ref<T_Other> &p_other) {
        _take(Object::cast_to<T>(p_other.reference), false);
        return *this;
    }
    Ref &operator=(const Variant &p_variant) {
        _take(Object::cast_to<T>(p_variant.get_validated_object()), false);
        return *this;
    }

    // Adopts a fresh object given as another class; a mismatch empties the handle.
    template <typename T_Other>
    void reference_ptr(T_Other *p_object) {
        _take(Object::cast_to<T>(p_object), true);
    }

    template <typename... VarArgs>
    void instantiate(VarArgs... p_params) {
        _take(memnew(T(p_params...)), true);
    }

    void unref() {
        // The field is cleared first so nothing sees a handle to a dying object.
        T *previous = reference;
        reference = nullptr;
        _release(previous);
    }

    _FORCE_INLINE_ T *ptr() const { return reference; }
    _FORCE_INLINE_ T *operator->() const { return reference; }
    _FORCE_INLINE_ T *operator*() const { return reference; }
    inline bool is_valid() const { return reference != nullptr; }
    inline bool is_null() const { return reference == nullptr; }

    _FORCE_INLINE_ bool operator==(const T *p_object) const { return reference == p_object; }
    _FORCE_INLINE_ bool operator!=(const T *p_object) const { return reference != p_object; }
    _FORCE_INLINE_ bool operator==(const Ref &p_other) const { return reference == p_other.reference; }
    _FORCE_INLINE_ bool operator!=(const Ref &p_other) const { return reference != p_other.reference; }
    _FORCE_INLINE_ bool operator<(const Ref &p_other) const { return reference < p_other.reference; }

    operator Variant() const { return Variant(static_cast<Object *>(reference)); }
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
