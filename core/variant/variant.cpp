#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant_internal.h"

#include <mutex>

PagedAllocator<Variant::Pools::BucketSmall, true> Variant::Pools::_bucket_small;
PagedAllocator<Variant::Pools::BucketMedium, true> Variant::Pools::_bucket_medium;
PagedAllocator<Variant::Pools::BucketLarge, true> Variant::Pools::_bucket_large;

static_assert(sizeof(Transform2D) <= sizeof(Variant::Pools::BucketSmall), "Transform2D must fit the small bucket.");
static_assert(sizeof(AABB) <= sizeof(Variant::Pools::BucketSmall), "AABB must fit the small bucket.");
static_assert(sizeof(Basis) <= sizeof(Variant::Pools::BucketMedium), "Basis must fit the medium bucket.");
static_assert(sizeof(Transform3D) <= sizeof(Variant::Pools::BucketMedium), "Transform3D must fit the medium bucket.");
static_assert(sizeof(Projection) <= sizeof(Variant::Pools::BucketLarge), "Projection must fit the large bucket.");
static_assert(sizeof(Variant::ObjData) == 16, "Object payload must fill the 16 bytes.");
static_assert(sizeof(Callable) <= 16 && sizeof(Signal) <= 16, "Callable and Signal must fit inline.");

namespace variant_core {

template <typename T, typename B>
T *pool_new(PagedAllocator<B, true> &p_pool, const T &p_value) {
    return new (p_pool.alloc()) T(p_value);
}

template <typename T, typename B>
void pool_free(PagedAllocator<B, true> &p_pool, T *p_item) {
    p_pool.free(reinterpret_cast<B *>(p_item));
}

// Destroys a reference-counted object whose last reference just went.
void release_ref_counted(Object *p_object) {
    if (static_cast<RefCounted *>(p_object)->unreference() && predelete_handler(p_object)) {
        p_object->~Object();
        Memory::free_static(p_object, false);
    }
}

// Shares a holder by a conditional increment; a holder that is already being
// released gives a fresh empty one instead.
template <typename T>
Variant::PackedArrayRefBase *share_holder(Variant::PackedArrayRefBase *p_holder) {
    if (p_holder->refcount.ref()) {
        return p_holder;
    }
    return Variant::PackedArrayRef<T>::create();
}

const char *const type_names[Variant::VARIANT_MAX] = {
    "Nil",
    "bool",
    "int",
    "float",
    "String",
    "Vector2",
    "Vector2i",
    "Rect2",
    "Rect2i",
    "Vector3",
    "Vector3i",
    "Transform2D",
    "Vector4",
    "Vector4i",
    "Plane",
    "Quaternion",
    "AABB",
    "Basis",
    "Transform3D",
    "Projection",
    "Color",
    "StringName",
    "NodePath",
    "RID",
    "Object",
    "Callable",
    "Signal",
    "Dictionary",
    "Array",
    "PackedByteArray",
    "PackedInt32Array",
    "PackedInt64Array",
    "PackedFloat32Array",
    "PackedFloat64Array",
    "PackedStringArray",
    "PackedVector2Array",
    "PackedVector3Array",
    "PackedColorArray",
    "PackedVector4Array",
};

} // namespace variant_core

// Object payload.

void Variant::ObjData::ref(const ObjData &p_from) {
    if (p_from.id == id) {
        return;
    }
    Object *old_obj = obj;
    const ObjectID old_id = id;

    // Take the new reference before dropping the old one: both may lead to
    // the same object through different paths.
    id = p_from.id;
    obj = p_from.obj;
    if (id.is_ref_counted() && !static_cast<RefCounted *>(obj)->reference()) {
        id = ObjectID();
        obj = nullptr;
    }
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
    id = ObjectID();
    obj = nullptr;
}

void Variant::_become_object(const Object *p_object) {
    type = OBJECT;
    ObjData &od = _get_obj();
    new (&od) ObjData;
    od.ref_pointer(const_cast<Object *>(p_object));
}

Object *Variant::_resolve_object() const {
    const ObjectID id = _get_obj().id;
    if (id.is_null()) {
        return nullptr;
    }
    return ObjectDB::get_instance(id);
}

// Releasing.

void Variant::_clear_internal() {
    switch (type) {
        case STRING:
            _inline_ptr<String>()->~String();
            _data._ptr = nullptr;
            break;
        case TRANSFORM2D:
            if (_data._transform2d) {
                variant_core::pool_free(Pools::_bucket_small, _data._transform2d);
                _data._transform2d = nullptr;
            }
            break;
        case AABB:
            if (_data._aabb) {
                variant_core::pool_free(Pools::_bucket_small, _data._aabb);
                _data._aabb = nullptr;
            }
            break;
        case BASIS:
            if (_data._basis) {
                variant_core::pool_free(Pools::_bucket_medium, _data._basis);
                _data._basis = nullptr;
            }
            break;
        case TRANSFORM3D:
            if (_data._transform3d) {
                variant_core::pool_free(Pools::_bucket_medium, _data._transform3d);
                _data._transform3d = nullptr;
            }
            break;
        case PROJECTION:
            if (_data._projection) {
                variant_core::pool_free(Pools::_bucket_large, _data._projection);
                _data._projection = nullptr;
            }
            break;
        case STRING_NAME:
            _inline_ptr<StringName>()->~StringName();
            break;
        case NODE_PATH:
            _inline_ptr<NodePath>()->~NodePath();
            break;
        case OBJECT:
            _get_obj().unref();
            break;
        case CALLABLE:
            _inline_ptr<Callable>()->~Callable();
            break;
        case SIGNAL:
            _inline_ptr<Signal>()->~Signal();
            break;
        case DICTIONARY:
            _inline_ptr<Dictionary>()->~Dictionary();
            break;
        case ARRAY:
            _inline_ptr<Array>()->~Array();
            break;
        case PACKED_BYTE_ARRAY:
        case PACKED_INT32_ARRAY:
        case PACKED_INT64_ARRAY:
        case PACKED_FLOAT32_ARRAY:
        case PACKED_FLOAT64_ARRAY:
        case PACKED_STRING_ARRAY:
        case PACKED_VECTOR2_ARRAY:
        case PACKED_VECTOR3_ARRAY:
        case PACKED_COLOR_ARRAY:
        case PACKED_VECTOR4_ARRAY:
            // The holder's virtual destructor releases the right element type.
            if (_data.packed_array->refcount.unref()) {
                memdelete(_data.packed_array);
            }
            break;
        default:
            break;
    }
}

// Initial payloads.

void VariantInternal::initialize(Variant *v, Variant::Type p_type) {
    v->type = p_type;
    std::memset(v->_data._mem, 0, sizeof(v->_data._mem));
    switch (p_type) {
        case Variant::STRING:
            new (v->_data._mem) String;
            break;
        case Variant::TRANSFORM2D:
            v->_data._transform2d = variant_core::pool_new(Variant::Pools::_bucket_small, Transform2D());
            break;
        case Variant::AABB:
            v->_data._aabb = variant_core::pool_new(Variant::Pools::_bucket_small, ::AABB());
            break;
        case Variant::BASIS:
            v->_data._basis = variant_core::pool_new(Variant::Pools::_bucket_medium, Basis());
            break;
        case Variant::TRANSFORM3D:
            v->_data._transform3d = variant_core::pool_new(Variant::Pools::_bucket_medium, Transform3D());
            break;
        case Variant::PROJECTION:
            v->_data._projection = variant_core::pool_new(Variant::Pools::_bucket_large, Projection());
            break;
        case Variant::QUATERNION:
            new (v->_data._mem) Quaternion;
            break;
        case Variant::COLOR:
            new (v->_data._mem) Color;
            break;
        case Variant::STRING_NAME:
            new (v->_data._mem) StringName;
            break;
        case Variant::NODE_PATH:
            new (v->_data._mem) NodePath;
            break;
        case Variant::OBJECT:
            new (v->_data._mem) Variant::ObjData;
            break;
        case Variant::CALLABLE:
            new (v->_data._mem) Callable;
            break;
        case Variant::SIGNAL:
            new (v->_data._mem) Signal;
            break;
        case Variant::DICTIONARY:
            new (v->_data._mem) Dictionary;
            break;
        case Variant::ARRAY:
            new (v->_data._mem) Array;
            break;
        case Variant::PACKED_BYTE_ARRAY:
            v->_data.packed_array = Variant::PackedArrayRef<uint8_t>::create();
            break;
        case Variant::PACKED_INT32_ARRAY:
            v->_data.packed_array = Variant::PackedArrayRef<int32_t>::create();
            break;
        case Variant::PACKED_INT64_ARRAY:
            v->_data.packed_array = Variant::PackedArrayRef<int64_t>::create();
            break;
        case Variant::PACKED_FLOAT32_ARRAY:
            v->_data.packed_array = Variant::PackedArrayRef<float>::create();
            break;
        case Variant::PACKED_FLOAT64_ARRAY:
            v->_data.packed_array = Variant::PackedArrayRef<double>::create();
            break;
        case Variant::PACKED_STRING_ARRAY:
            v->_data.packed_array = Variant::PackedArrayRef<String>::create();
            break;
        case Variant::PACKED_VECTOR2_ARRAY:
            v->_data.packed_array = Variant::PackedArrayRef<Vector2>::create();
            break;
        case Variant::PACKED_VECTOR3_ARRAY:
            v->_data.packed_array = Variant::PackedArrayRef<Vector3>::create();
            break;
        case Variant::PACKED_COLOR_ARRAY:
            v->_data.packed_array = Variant::PackedArrayRef<Color>::create();
            break;
        case Variant::PACKED_VECTOR4_ARRAY:
            v->_data.packed_array = Variant::PackedArrayRef<Vector4>::create();
            break;
        default:
            // Numbers, vectors, rectangles, planes and RIDs start at zero.
            break;
    }
}

// Construction.

Variant::Variant(ObjectID p_id) : type(INT) {
    _data._int = int64_t(uint64_t(p_id));
}
Variant::Variant(const String &p_string) : type(STRING) {
    new (_data._mem) String(p_string);
}
Variant::Variant(const char *p_string) : type(STRING) {
    new (_data._mem) String(p_string);
}
Variant::Variant(const StringName &p_string) : type(STRING_NAME) {
    new (_data._mem) StringName(p_string);
}
Variant::Variant(const NodePath &p_node_path) : type(NODE_PATH) {
    new (_data._mem) NodePath(p_node_path);
}
Variant::Variant(const Transform2D &p_transform) : type(TRANSFORM2D) {
    _data._transform2d = variant_core::pool_new(Pools::_bucket_small, p_transform);
}
Variant::Variant(const ::AABB &p_aabb) : type(AABB) {
    _data._aabb = variant_core::pool_new(Pools::_bucket_small, p_aabb);
}
Variant::Variant(const Basis &p_basis) : type(BASIS) {
    _data._basis = variant_core::pool_new(Pools::_bucket_medium, p_basis);
}
Variant::Variant(const Transform3D &p_transform) : type(TRANSFORM3D) {
    _data._transform3d = variant_core::pool_new(Pools::_bucket_medium, p_transform);
}
Variant::Variant(const Projection &p_projection) : type(PROJECTION) {
    _data._projection = variant_core::pool_new(Pools::_bucket_large, p_projection);
}
Variant::Variant(const Object *p_object) {
    _become_object(p_object);
}
Variant::Variant(const Callable &p_callable) : type(CALLABLE) {
    new (_data._mem) Callable(p_callable);
}
Variant::Variant(const Signal &p_signal) : type(SIGNAL) {
    new (_data._mem) Signal(p_signal);
}
Variant::Variant(const Dictionary &p_dictionary) : type(DICTIONARY) {
    new (_data._mem) Dictionary(p_dictionary);
}
Variant::Variant(const Array &p_array) : type(ARRAY) {
    new (_data._mem) Array(p_array);
}
Variant::Variant(const PackedByteArray &p_byte_array) : type(PACKED_BYTE_ARRAY) {
    _data.packed_array = PackedArrayRef<uint8_t>::create(p_byte_array);
}
Variant::Variant(const PackedInt32Array &p_int32_array) : type(PACKED_INT32_ARRAY) {
    _data.packed_array = PackedArrayRef<int32_t>::create(p_int32_array);
}
Variant::Variant(const PackedInt64Array &p_int64_array) : type(PACKED_INT64_ARRAY) {
    _data.packed_array = PackedArrayRef<int64_t>::create(p_int64_array);
}
Variant::Variant(const PackedFloat32Array &p_float32_array) : type(PACKED_FLOAT32_ARRAY) {
    _data.packed_array = PackedArrayRef<float>::create(p_float32_array);
}
Variant::Variant(const PackedFloat64Array &p_float64_array) : type(PACKED_FLOAT64_ARRAY) {
    _data.packed_array = PackedArrayRef<double>::create(p_float64_array);
}
Variant::Variant(const PackedStringArray &p_string_array) : type(PACKED_STRING_ARRAY) {
    _data.packed_array = PackedArrayRef<String>::create(p_string_array);
}
Variant::Variant(const PackedVector2Array &p_vector2_array) : type(PACKED_VECTOR2_ARRAY) {
    _data.packed_array = PackedArrayRef<Vector2>::create(p_vector2_array);
}
Variant::Variant(const PackedVector3Array &p_vector3_array) : type(PACKED_VECTOR3_ARRAY) {
    _data.packed_array = PackedArrayRef<Vector3>::create(p_vector3_array);
}
Variant::Variant(const PackedColorArray &p_color_array) : type(PACKED_COLOR_ARRAY) {
    _data.packed_array = PackedArrayRef<Color>::create(p_color_array);
}
Variant::Variant(const PackedVector4Array &p_vector4_array) : type(PACKED_VECTOR4_ARRAY) {
    _data.packed_array = PackedArrayRef<Vector4>::create(p_vector4_array);
}

Variant::Variant(const Vector<Plane> &p_planes) : type(ARRAY) {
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

Variant::Variant(const Vector<StringName> &p_names) : type(PACKED_STRING_ARRAY) {
    PackedStringArray strings;
    strings.resize(p_names.size());
    String *w = strings.ptrw();
    for (int i = 0; i < p_names.size(); i++) {
        w[i] = p_names[i];
    }
    _data.packed_array = PackedArrayRef<String>::create(strings);
}

// Copying and assignment.

void Variant::reference(const Variant &p_variant) {
    if (type == OBJECT && p_variant.type == OBJECT) {
        _get_obj().ref(p_variant._get_obj());
        return;
    }
    clear();
    type = p_variant.type;

    switch (p_variant.type) {
        case NIL:
            break;
        case STRING:
            new (_data._mem) String(*p_variant._inline_ptr<String>());
            break;
        case TRANSFORM2D:
            _data._transform2d = variant_core::pool_new(Pools::_bucket_small, *p_variant._data._transform2d);
            break;
        case AABB:
            _data._aabb = variant_core::pool_new(Pools::_bucket_small, *p_variant._data._aabb);
            break;
        case BASIS:
            _data._basis = variant_core::pool_new(Pools::_bucket_medium, *p_variant._data._basis);
            break;
        case TRANSFORM3D:
            _data._transform3d = variant_core::pool_new(Pools::_bucket_medium, *p_variant._data._transform3d);
            break;
        case PROJECTION:
            _data._projection = variant_core::pool_new(Pools::_bucket_large, *p_variant._data._projection);
            break;
        case STRING_NAME:
            new (_data._mem) StringName(*p_variant._inline_ptr<StringName>());
            break;
        case NODE_PATH:
            new (_data._mem) NodePath(*p_variant._inline_ptr<NodePath>());
            break;
        case OBJECT:
            std::memset(_data._mem, 0, sizeof(_data._mem));
            new (_data._mem) ObjData;
            _get_obj().ref(p_variant._get_obj());
            break;
        case CALLABLE:
            new (_data._mem) Callable(*p_variant._inline_ptr<Callable>());
            break;
        case SIGNAL:
            new (_data._mem) Signal(*p_variant._inline_ptr<Signal>());
            break;
        case DICTIONARY:
            new (_data._mem) Dictionary(*p_variant._inline_ptr<Dictionary>());
            break;
        case ARRAY:
            new (_data._mem) Array(*p_variant._inline_ptr<Array>());
            break;
        case PACKED_BYTE_ARRAY:
            _data.packed_array = variant_core::share_holder<uint8_t>(p_variant._data.packed_array);
            break;
        case PACKED_INT32_ARRAY:
            _data.packed_array = variant_core::share_holder<int32_t>(p_variant._data.packed_array);
            break;
        case PACKED_INT64_ARRAY:
            _data.packed_array = variant_core::share_holder<int64_t>(p_variant._data.packed_array);
            break;
        case PACKED_FLOAT32_ARRAY:
            _data.packed_array = variant_core::share_holder<float>(p_variant._data.packed_array);
            break;
        case PACKED_FLOAT64_ARRAY:
            _data.packed_array = variant_core::share_holder<double>(p_variant._data.packed_array);
            break;
        case PACKED_STRING_ARRAY:
            _data.packed_array = variant_core::share_holder<String>(p_variant._data.packed_array);
            break;
        case PACKED_VECTOR2_ARRAY:
            _data.packed_array = variant_core::share_holder<Vector2>(p_variant._data.packed_array);
            break;
        case PACKED_VECTOR3_ARRAY:
            _data.packed_array = variant_core::share_holder<Vector3>(p_variant._data.packed_array);
            break;
        case PACKED_COLOR_ARRAY:
            _data.packed_array = variant_core::share_holder<Color>(p_variant._data.packed_array);
            break;
        case PACKED_VECTOR4_ARRAY:
            _data.packed_array = variant_core::share_holder<Vector4>(p_variant._data.packed_array);
            break;
        default:
            // Inline plain values: the 16 bytes are the value.
            _data = p_variant._data;
            break;
    }
}

void Variant::operator=(const Variant &p_variant) {
    if (this == &p_variant) {
        return;
    }
    if (type != p_variant.type) {
        reference(p_variant);
        return;
    }

    switch (type) {
        case NIL:
            break;
        case STRING:
            *_inline_ptr<String>() = *p_variant._inline_ptr<String>();
            break;
        case TRANSFORM2D:
            *_data._transform2d = *p_variant._data._transform2d;
            break;
        case AABB:
            *_data._aabb = *p_variant._data._aabb;
            break;
        case BASIS:
            *_data._basis = *p_variant._data._basis;
            break;
        case TRANSFORM3D:
            *_data._transform3d = *p_variant._data._transform3d;
            break;
        case PROJECTION:
            *_data._projection = *p_variant._data._projection;
            break;
        case STRING_NAME:
            *_inline_ptr<StringName>() = *p_variant._inline_ptr<StringName>();
            break;
        case NODE_PATH:
            *_inline_ptr<NodePath>() = *p_variant._inline_ptr<NodePath>();
            break;
        case OBJECT:
            _get_obj().ref(p_variant._get_obj());
            break;
        case CALLABLE:
            *_inline_ptr<Callable>() = *p_variant._inline_ptr<Callable>();
            break;
        case SIGNAL:
            *_inline_ptr<Signal>() = *p_variant._inline_ptr<Signal>();
            break;
        case DICTIONARY:
            *_inline_ptr<Dictionary>() = *p_variant._inline_ptr<Dictionary>();
            break;
        case ARRAY:
            *_inline_ptr<Array>() = *p_variant._inline_ptr<Array>();
            break;
        case PACKED_BYTE_ARRAY:
        case PACKED_INT32_ARRAY:
        case PACKED_INT64_ARRAY:
        case PACKED_FLOAT32_ARRAY:
        case PACKED_FLOAT64_ARRAY:
        case PACKED_STRING_ARRAY:
        case PACKED_VECTOR2_ARRAY:
        case PACKED_VECTOR3_ARRAY:
        case PACKED_COLOR_ARRAY:
        case PACKED_VECTOR4_ARRAY: {
            PackedArrayRefBase *from = p_variant._data.packed_array;
            if (from == _data.packed_array || !from->refcount.ref()) {
                // Same holder, or one being released: keep what we hold.
                break;
            }
            if (_data.packed_array->refcount.unref()) {
                memdelete(_data.packed_array);
            }
            _data.packed_array = from;
        } break;
        default:
            _data = p_variant._data;
            break;
    }
}

void Variant::operator=(Variant &&p_variant) {
    if (this == &p_variant) {
        return;
    }
    if (release_needed[type]) {
        _clear_internal();
    }
    type = p_variant.type;
    _data = p_variant._data;
    p_variant.type = NIL;
}

// Zero values.

void Variant::zero() {
    switch (type) {
        case NIL:
            break;
        case BOOL:
            _data._bool = false;
            break;
        case INT:
            _data._int = 0;
            break;
        case FLOAT:
            _data._float = 0;
            break;
        case VECTOR2:
        case VECTOR2I:
        case RECT2:
        case RECT2I:
        case VECTOR3:
        case VECTOR3I:
        case VECTOR4:
        case VECTOR4I:
        case PLANE:
            std::memset(_data._mem, 0, sizeof(_data._mem));
            break;
        case QUATERNION:
            *_inline_ptr<Quaternion>() = Quaternion();
            break;
        case COLOR:
            *_inline_ptr<Color>() = Color();
            break;
        default: {
            // The type's default construction; a shared record stays with its
            // other holders.
            const Type prev_type = type;
            clear();
            VariantInternal::initialize(this, prev_type);
        } break;
    }
}

bool Variant::is_zero() const {
    switch (type) {
        case NIL:
            return true;
        case BOOL:
            return !_data._bool;
        case INT:
            return _data._int == 0;
        case FLOAT:
            return _data._float == 0;
        case STRING:
            return _inline_ptr<String>()->is_empty();
        case VECTOR2:
            return *_inline_ptr<Vector2>() == Vector2();
        case VECTOR2I:
            return *_inline_ptr<Vector2i>() == Vector2i();
        case RECT2:
            return *_inline_ptr<Rect2>() == Rect2();
        case RECT2I:
            return *_inline_ptr<Rect2i>() == Rect2i();
        case VECTOR3:
            return *_inline_ptr<Vector3>() == Vector3();
        case VECTOR3I:
            return *_inline_ptr<Vector3i>() == Vector3i();
        case TRANSFORM2D:
            return *_data._transform2d == Transform2D();
        case VECTOR4:
            return *_inline_ptr<Vector4>() == Vector4();
        case VECTOR4I:
            return *_inline_ptr<Vector4i>() == Vector4i();
        case PLANE:
            return *_inline_ptr<Plane>() == Plane();
        case QUATERNION:
            return *_inline_ptr<Quaternion>() == Quaternion();
        case AABB:
            return *_data._aabb == ::AABB();
        case BASIS:
            return *_data._basis == Basis();
        case TRANSFORM3D:
            return *_data._transform3d == Transform3D();
        case PROJECTION:
            return *_data._projection == Projection();
        case COLOR:
            return *_inline_ptr<Color>() == Color();
        case STRING_NAME:
            return *_inline_ptr<StringName>() == StringName();
        case NODE_PATH:
            return _inline_ptr<NodePath>()->is_empty();
        case RID:
            return _inline_ptr<::RID>()->get_id() == 0;
        case OBJECT:
            return get_validated_object() == nullptr;
        case CALLABLE:
            return _inline_ptr<Callable>()->is_null();
        case SIGNAL:
            return _inline_ptr<Signal>()->is_null();
        case DICTIONARY:
            return _inline_ptr<Dictionary>()->is_empty();
        case ARRAY:
            return _inline_ptr<Array>()->is_empty();
        case PACKED_BYTE_ARRAY:
            return PackedArrayRef<uint8_t>::get_array(_data.packed_array).is_empty();
        case PACKED_INT32_ARRAY:
            return PackedArrayRef<int32_t>::get_array(_data.packed_array).is_empty();
        case PACKED_INT64_ARRAY:
            return PackedArrayRef<int64_t>::get_array(_data.packed_array).is_empty();
        case PACKED_FLOAT32_ARRAY:
            return PackedArrayRef<float>::get_array(_data.packed_array).is_empty();
        case PACKED_FLOAT64_ARRAY:
            return PackedArrayRef<double>::get_array(_data.packed_array).is_empty();
        case PACKED_STRING_ARRAY:
            return PackedArrayRef<String>::get_array(_data.packed_array).is_empty();
        case PACKED_VECTOR2_ARRAY:
            return PackedArrayRef<Vector2>::get_array(_data.packed_array).is_empty();
        case PACKED_VECTOR3_ARRAY:
            return PackedArrayRef<Vector3>::get_array(_data.packed_array).is_empty();
        case PACKED_COLOR_ARRAY:
            return PackedArrayRef<Color>::get_array(_data.packed_array).is_empty();
        case PACKED_VECTOR4_ARRAY:
            return PackedArrayRef<Vector4>::get_array(_data.packed_array).is_empty();
        default:
            return true;
    }
}

// Type information.

String Variant::get_type_name(Variant::Type p_type) {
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
    return found ? *found : VARIANT_MAX;
}

bool Variant::is_type_shared(Variant::Type p_type) {
    return p_type == OBJECT || p_type == DICTIONARY || p_type == ARRAY;
}

bool Variant::is_ref_counted() const {
    return type == OBJECT && _get_obj().id.is_ref_counted();
}

bool Variant::is_null() const {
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
    r_previously_freed = object == nullptr && _get_obj().id.is_valid();
    return object;
}

// Registration. The method, member and utility tables are not filled yet.

void Variant::_register_variant_methods() {}
void Variant::_unregister_variant_methods() {}
void Variant::_register_variant_setters_getters() {}
void Variant::_unregister_variant_setters_getters() {}
void Variant::_register_variant_destructors() {}
void Variant::_unregister_variant_destructors() {}
void Variant::_register_variant_utility_functions() {}
void Variant::_unregister_variant_utility_functions() {}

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
