/*
 * Implements Variant's value storage: construction from each engine type, copy, move and
 * assignment, zeroing, type names and the order in which the per-type tables are registered. Work
 * that depends on the type goes through VariantInternal::visit, which sends one of the Payload
 * functors to VariantPayload<T, S> according to the runtime type tag. An object payload pairs an
 * ObjectID with a raw pointer. For reference-counted objects ObjData takes and drops the
 * references itself, and the last drop destroys the object. The static_asserts tie the bucket
 * sizes of the three paged pools to the types they must hold.
 */
#include "core/variant/variant.h"

#include "core/io/ip_address.h"
#include "core/math/face3.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant_internal.h"

#include <mutex>

// Pools of fixed-size buckets, one per size class. The asserts below check which types each bucket
// size must be able to hold.
PagedAllocator<Variant::Pools::BucketSmall, true> Variant::Pools::_bucket_small;
PagedAllocator<Variant::Pools::BucketMedium, true> Variant::Pools::_bucket_medium;
PagedAllocator<Variant::Pools::BucketLarge, true> Variant::Pools::_bucket_large;

// Checked at compile time, so if a math type grows past its bucket the build fails instead of
// writing outside the bucket.
static_assert(sizeof(Transform2D) <= sizeof(Variant::Pools::BucketSmall), "Transform2D must fit the small bucket.");
static_assert(sizeof(AABB) <= sizeof(Variant::Pools::BucketSmall), "AABB must fit the small bucket.");
static_assert(sizeof(Basis) <= sizeof(Variant::Pools::BucketMedium), "Basis must fit the medium bucket.");
static_assert(sizeof(Transform3D) <= sizeof(Variant::Pools::BucketMedium), "Transform3D must fit the medium bucket.");
static_assert(sizeof(Projection) <= sizeof(Variant::Pools::BucketLarge), "Projection must fit the large bucket.");
// The object payload is exactly the id plus the pointer. The asserts pin this layout in the shared
// storage.
static_assert(sizeof(Variant::ObjData) == 16, "Object payload must fill the 16 bytes.");
static_assert(sizeof(Callable) <= 16 && sizeof(Signal) <= 16, "Callable and Signal must fit inline.");

namespace variant_core {

// Destroys a reference-counted object whose last reference just went.
void release_ref_counted(Object *p_object) {
    // The && short-circuits, so predelete_handler runs only after unreference reports the last
    // reference. The object is destroyed and freed only if that handler also agrees.
    if (static_cast<RefCounted *>(p_object)->unreference() && predelete_handler(p_object)) {
        p_object->~Object();
        Memory::free_static(p_object, false);
    }
}

// Names listed in type-list order, so index i names Type(i). The assert after the array keeps its
// length equal to VARIANT_MAX.
const char *const type_names[] = {
#define ZY_VARIANT_ROW_NAME(m_type, m_cpp, m_storage, m_name) m_name,
    ZY_VARIANT_TYPE_LIST(ZY_VARIANT_ROW_NAME)
#undef ZY_VARIANT_ROW_NAME
};
static_assert(sizeof(type_names) / sizeof(type_names[0]) == Variant::VARIANT_MAX, "One name per type.");

// The per-type payload paths, each dispatched once over the type list.
struct PayloadInit {
    // Each functor exposes run as a template over T and its storage kind S. This lets visit pick
    // the instantiation that matches a type tag known only at runtime.
    template <typename T, VariantStorage S>
    static void run(Variant *v) {
        VariantPayload<T, S>::init(v);
    }
};
struct PayloadRelease {
    template <typename T, VariantStorage S>
    static void run(Variant *v) {
        VariantPayload<T, S>::release(v);
    }
};
struct PayloadCopy {
    template <typename T, VariantStorage S>
    static void run(Variant *v, const Variant &p_from) {
        VariantPayload<T, S>::copy(v, p_from);
    }
};
struct PayloadAssign {
    template <typename T, VariantStorage S>
    static void run(Variant *v, const Variant &p_from) {
        VariantPayload<T, S>::assign(v, p_from);
    }
};
struct PayloadIsZero {
    template <typename T, VariantStorage S>
    static bool run(const Variant *v) {
        return VariantPayload<T, S>::is_zero(v);
    }
};
// The zero value: plain inline values are overwritten in place; any other
// payload is released and made afresh, so a shared record stays with its
// other holders.
struct PayloadZero {
    template <typename T, VariantStorage S>
    static void run(Variant *v) {
        // A Nil has no payload, so there is nothing to reset.
        if constexpr (S == VariantStorage::Nil) {
            return;
        } else if constexpr (S == VariantStorage::Inline && variant_inline_is_plain<T>()) {
            // A plain inline value has nothing to release, so it is overwritten with T() in place.
            VariantPayload<T, S>::construct(v, T());
        } else {
            // The tag is saved before release and handed to initialize, which sets the tag again,
            // zero-fills the storage and runs the type's init.
            const Variant::Type type = v->get_type();
            VariantPayload<T, S>::release(v);
            VariantInternal::initialize(v, type);
        }
    }
};

// A fresh payload for a value of T, tagged with T's type.
template <typename T>
void construct_payload(Variant *v, const T &p_value) {
    // The tag is set before the payload is built, so the tag and the storage match once
    // construction is done.
    VariantInternal::set_type(v, VariantTypeOf<T>::value);
    VariantPayload<T, VariantTypeRow<VariantTypeOf<T>::value>::storage>::construct(v, p_value);
}

} // namespace variant_core

// Object payload.

void Variant::ObjData::ref(const ObjData &p_from) {
    // The same id means this handle already holds the reference. Returning early also avoids
    // dropping what may be the only reference and then trying to take it again.
    if (p_from.id == id) {
        return;
    }
    Object *old_obj = obj;
    const ObjectID old_id = id;

    // Take the new reference before dropping the old one: both may lead to
    // the same object through different paths.
    id = p_from.id;
    obj = p_from.obj;
    // If reference() fails, the handle is emptied rather than left pointing at an object it holds
    // no reference to.
    if (id.is_ref_counted() && !static_cast<RefCounted *>(obj)->reference()) {
        id = ObjectID();
        obj = nullptr;
    }
    // The old object is released through the saved pointer, after the fields already hold the new
    // object.
    if (old_id.is_ref_counted()) {
        variant_core::release_ref_counted(old_obj);
    }
}

void Variant::ObjData::ref_pointer(Object *p_object) {
    if (p_object == obj) {
        return;
    }
    Object *old_obj = obj;
    const ObjectID old_id = id;

    id = ObjectID();
    obj = nullptr;
    if (p_object) {
        id = p_object->get_instance_id();
        obj = p_object;
        // A fresh pointer takes its reference with init_ref, whereas ref copies one from another
        // handle with reference().
        if (id.is_ref_counted() && !static_cast<RefCounted *>(p_object)->init_ref()) {
            id = ObjectID();
            obj = nullptr;
        }
    }
    if (old_id.is_ref_counted()) {
        variant_core::release_ref_counted(old_obj);
    }
}

void Variant::ObjData::unref() {
    if (id.is_ref_counted()) {
        variant_core::release_ref_counted(obj);
    }
    // The fields are reset after the release, so the handle never keeps the id or pointer of an
    // object that may now be destroyed.
    id = ObjectID();
    obj = nullptr;
}

void Variant::_become_object(const Object *p_object) {
    type = OBJECT;
    ObjData &od = _get_obj();
    // An empty ObjData is constructed first so that ref_pointer reads a null id and pointer as the
    // old state. Without it, leftover bytes in the storage could be taken for a reference and
    // released.
    new (&od) ObjData;
    od.ref_pointer(const_cast<Object *>(p_object));
}

Object *Variant::_resolve_object() const {
    // Looks the object up in ObjectDB by its id instead of returning the stored pointer. A null id
    // returns null without any lookup.
    const ObjectID id = _get_obj().id;
    if (id.is_null()) {
        return nullptr;
    }
    return ObjectDB::get_instance(id);
}

// Releasing and initial payloads.

void Variant::_clear_internal() {
    VariantInternal::release(this);
}

void VariantInternal::release(Variant *v) {
    visit<variant_core::PayloadRelease>(v->type, v);
}

void VariantInternal::initialize(Variant *v, Variant::Type p_type) {
    v->type = p_type;
    // The storage is zero-filled before the type's init runs, so any byte that init does not write
    // reads as zero.
    std::memset(v->_data._mem, 0, sizeof(v->_data._mem));
    visit<variant_core::PayloadInit>(p_type, v);
}

void VariantInternal::copy(Variant *v, const Variant &p_from) {
    // Dispatches on the source's type and leaves the destination's tag alone, so callers such as
    // reference set the tag first.
    visit<variant_core::PayloadCopy>(p_from.type, v, p_from);
}

void VariantInternal::assign(Variant *v, const Variant &p_from) {
    // Dispatches on the destination's type. operator= calls this only after checking that both
    // types are equal.
    visit<variant_core::PayloadAssign>(v->type, v, p_from);
}

bool VariantInternal::is_zero(const Variant *v) {
    return visit<variant_core::PayloadIsZero>(v->type, v);
}

// Construction.

Variant::Variant(ObjectID p_id) : type(INT) {
    // The id is kept as an INT, its 64 bits taken over unchanged through uint64_t.
    _data._int = int64_t(uint64_t(p_id));
}
Variant::Variant(const String &p_string) {
    variant_core::construct_payload(this, p_string);
}
Variant::Variant(const char *p_string) : type(STRING) {
    // Builds the String directly in the storage; the STRING tag comes from the initializer.
    new (_data._mem) String(p_string);
}
Variant::Variant(const StringName &p_string) {
    variant_core::construct_payload(this, p_string);
}
Variant::Variant(const NodePath &p_node_path) {
    variant_core::construct_payload(this, p_node_path);
}
Variant::Variant(const Transform2D &p_transform) {
    variant_core::construct_payload(this, p_transform);
}
Variant::Variant(const ::AABB &p_aabb) {
    variant_core::construct_payload(this, p_aabb);
}
Variant::Variant(const Basis &p_basis) {
    variant_core::construct_payload(this, p_basis);
}
Variant::Variant(const Transform3D &p_transform) {
    variant_core::construct_payload(this, p_transform);
}
Variant::Variant(const Projection &p_projection) {
    variant_core::construct_payload(this, p_projection);
}
Variant::Variant(const Object *p_object) {
    _become_object(p_object);
}
Variant::Variant(const Callable &p_callable) {
    variant_core::construct_payload(this, p_callable);
}
Variant::Variant(const Signal &p_signal) {
    variant_core::construct_payload(this, p_signal);
}
Variant::Variant(const Dictionary &p_dictionary) {
    variant_core::construct_payload(this, p_dictionary);
}
Variant::Variant(const Array &p_array) {
    variant_core::construct_payload(this, p_array);
}
Variant::Variant(const PackedByteArray &p_byte_array) {
    variant_core::construct_payload(this, p_byte_array);
}
Variant::Variant(const PackedInt32Array &p_int32_array) {
    variant_core::construct_payload(this, p_int32_array);
}
Variant::Variant(const PackedInt64Array &p_int64_array) {
    variant_core::construct_payload(this, p_int64_array);
}
Variant::Variant(const PackedFloat32Array &p_float32_array) {
    variant_core::construct_payload(this, p_float32_array);
}
Variant::Variant(const PackedFloat64Array &p_float64_array) {
    variant_core::construct_payload(this, p_float64_array);
}
Variant::Variant(const PackedStringArray &p_string_array) {
    variant_core::construct_payload(this, p_string_array);
}
Variant::Variant(const PackedVector2Array &p_vector2_array) {
    variant_core::construct_payload(this, p_vector2_array);
}
Variant::Variant(const PackedVector3Array &p_vector3_array) {
    variant_core::construct_payload(this, p_vector3_array);
}
Variant::Variant(const PackedColorArray &p_color_array) {
    variant_core::construct_payload(this, p_color_array);
}
Variant::Variant(const PackedVector4Array &p_vector4_array) {
    variant_core::construct_payload(this, p_vector4_array);
}

// Flattens the faces into consecutive points, with face i point j at index i*3+j. For example, 2
// faces give 6 points, and face 1 point 2 lands at index 5. The tag starts as NIL so that the
// final assignment sees two different types and goes through reference.
Variant::Variant(const Vector<Face3> &p_faces) : type(NIL) {
    PackedVector3Array points;
    points.resize(p_faces.size() * 3);
    Vector3 *out = points.ptrw();
    for (int i = 0; i < p_faces.size(); i++) {
        for (int j = 0; j < 3; j++) {
            out[i * 3 + j] = p_faces[i].points[j];
        }
    }
    *this = Variant(points);
}

Variant::Variant(const Vector<Plane> &p_planes) : type(ARRAY) {
    // The Array is constructed in place in the storage, and each plane is wrapped as its own
    // Variant element.
    Array *array = new (_data._mem) Array;
    array->resize(p_planes.size());
    for (int i = 0; i < p_planes.size(); i++) {
        array->set(i, Variant(p_planes[i]));
    }
}

Variant::Variant(const Vector<Variant> &p_values) : type(ARRAY) {
    Array *array = new (_data._mem) Array;
    array->resize(p_values.size());
    for (int i = 0; i < p_values.size(); i++) {
        array->set(i, p_values[i]);
    }
}

// The address is stored as its String form, not as a separate type.
Variant::Variant(const IPAddress &p_address) : Variant(String(p_address)) {}

Variant::Variant(const Vector<StringName> &p_names) {
    PackedStringArray strings;
    strings.resize(p_names.size());
    String *w = strings.ptrw();
    for (int i = 0; i < p_names.size(); i++) {
        // Each StringName is converted to a String when it is written into the packed array.
        w[i] = p_names[i];
    }
    variant_core::construct_payload(this, strings);
}

// Copying and assignment.

void Variant::reference(const Variant &p_variant) {
    // Object to object changes references through ObjData::ref without a clear, so the old
    // reference is dropped only after the new one is taken. Every other case clears this value,
    // copies the tag and then copies the payload.
    if (type == OBJECT && p_variant.type == OBJECT) {
        _get_obj().ref(p_variant._get_obj());
        return;
    }
    clear();
    type = p_variant.type;
    VariantInternal::copy(this, p_variant);
}

void Variant::operator=(const Variant &p_variant) {
    if (this == &p_variant) {
        return;
    }
    // Different types are rebuilt through reference. Equal types reuse the existing payload
    // through the per-type assign.
    if (type != p_variant.type) {
        reference(p_variant);
        return;
    }
    VariantInternal::assign(this, p_variant);
}

void Variant::operator=(Variant &&p_variant) {
    if (this == &p_variant) {
        return;
    }
    // Releases only for types whose release_needed entry is set, then takes the source's raw
    // bytes. Setting the source to NIL keeps its destructor from releasing the same payload a
    // second time.
    if (release_needed[type]) {
        _clear_internal();
    }
    type = p_variant.type;
    _data = p_variant._data;
    p_variant.type = NIL;
}

// Zero values.

void Variant::zero() {
    VariantInternal::visit<variant_core::PayloadZero>(type, this);
}

bool Variant::is_zero() const {
    return VariantInternal::is_zero(this);
}

// Type information.

String Variant::get_type_name(Variant::Type p_type) {
    // The unsigned comparison also maps negative values above VARIANT_MAX, so any out-of-range
    // type yields an empty String.
    if (uint32_t(p_type) >= uint32_t(VARIANT_MAX)) {
        return String();
    }
    return String(variant_core::type_names[p_type]);
}

Variant::Type Variant::get_type_by_name(const String &p_type_name) {
    // Built once, even under concurrent first calls; destroyed at exit.
    static const HashMap<String, Type> type_map = [] {
        HashMap<String, Type> map;
        for (int i = 0; i < VARIANT_MAX; i++) {
            map[String(variant_core::type_names[i])] = Type(i);
        }
        return map;
    }();

    const Type *found = type_map.getptr(p_type_name);
    // Unknown names return VARIANT_MAX, which is not a valid type.
    return found ? *found : VARIANT_MAX;
}

bool Variant::is_type_shared(Variant::Type p_type) {
    return p_type == OBJECT || p_type == DICTIONARY || p_type == ARRAY;
}

bool Variant::is_ref_counted() const {
    return type == OBJECT && _get_obj().id.is_ref_counted();
}

bool Variant::is_null() const {
    // True for every type that is not an object. For an object it checks only the stored pointer,
    // not whether the object still exists.
    return type != OBJECT || _get_obj().obj == nullptr;
}

Object *Variant::get_validated_object() const {
    if (type != OBJECT) {
        return nullptr;
    }
    return _resolve_object();
}

Object *Variant::get_validated_object_with_check(bool &r_previously_freed) const {
    if (type != OBJECT) {
        r_previously_freed = false;
        return nullptr;
    }
    Object *object = _resolve_object();
    // Reports a freed object: the stored id is valid, but the ObjectDB lookup found nothing.
    r_previously_freed = object == nullptr && _get_obj().id.is_valid();
    return object;
}

// Registration: the method table first (it allocates the per-type tables),
// the utility functions last.

void Variant::register_types() {
    _register_variant_operators();
    _register_variant_methods();
    _register_variant_setters_getters();
    _register_variant_constructors();
    _register_variant_destructors();
    _register_variant_utility_functions();
}

void Variant::unregister_types() {
    _unregister_variant_operators();
    _unregister_variant_methods();
    _unregister_variant_setters_getters();
    _unregister_variant_destructors();
    _unregister_variant_utility_functions();
}
