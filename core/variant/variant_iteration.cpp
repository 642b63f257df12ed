#include "core/variant/variant.h"

#include "core/core_string_names.h"
#include "core/object/object.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_numbers.h"

#include <type_traits>

// The loop protocol. All state lives in the caller's counter, so any number
// of loops over one value may run at once. Three shapes of iterable: numeric
// ranges (the counter is the current number), sequences (the counter is a
// position) and dictionaries (the counter is the current key); objects
// answer through their scripts.

namespace {

// from, to and step of a numeric range; counts in N (int64_t or double).
template <typename N>
struct VariantIterRange {
    N from;
    N to;
    N step;

    static N add(N p_a, N p_b) {
        if constexpr (std::is_integral_v<N>) {
            return VariantNumbers::wrapping_add(p_a, p_b);
        } else {
            return p_a + p_b;
        }
    }

    bool init(Variant &r_iter) const {
        r_iter = from;
        if (from == to) {
            return false;
        }
        // A step that leads away from the end gives nothing.
        return from < to ? step > 0 : step < 0;
    }

    bool next(Variant &r_iter) const {
        const N current = std::is_integral_v<N> ? N(int64_t(r_iter)) : N(double(r_iter));
        const N following = add(current, step);
        if ((step < 0 && following <= to) || (step > 0 && following >= to)) {
            return false;
        }
        r_iter = following;
        return true;
    }
};

// Calls p_fn with the range a number or vector stands for: n counts 0..n-1,
// a Vector2 is (from, to), a Vector3 is (from, to, step). False for every
// other type.
template <typename F>
bool variant_iter_visit_range(const Variant &p_value, F &&p_fn, bool &r_answer) {
    using IntRange = VariantIterRange<int64_t>;
    using FloatRange = VariantIterRange<double>;
    switch (p_value.get_type()) {
        case Variant::INT:
            r_answer = p_fn(IntRange{0, *VariantInternal::get<int64_t>(&p_value), 1});
            return true;
        case Variant::FLOAT:
            r_answer = p_fn(FloatRange{0.0, *VariantInternal::get<double>(&p_value), 1.0});
            return true;
        case Variant::VECTOR2: {
            const Vector2 &v = *VariantInternal::get<Vector2>(&p_value);
            r_answer = p_fn(FloatRange{v.x, v.y, 1.0});
            return true;
        }
        case Variant::VECTOR2I: {
            const Vector2i &v = *VariantInternal::get<Vector2i>(&p_value);
            r_answer = p_fn(IntRange{v.x, v.y, 1});
            return true;
        }
        case Variant::VECTOR3: {
            const Vector3 &v = *VariantInternal::get<Vector3>(&p_value);
            r_answer = p_fn(FloatRange{v.x, v.y, v.z});
            return true;
        }
        case Variant::VECTOR3I: {
            const Vector3i &v = *VariantInternal::get<Vector3i>(&p_value);
            r_answer = p_fn(IntRange{v.x, v.y, v.z});
            return true;
        }
        default:
            return false;
    }
}

struct VariantPackedSizeOp {
    template <typename T, VariantStorage S>
    static int64_t run(const Variant *p_value) {
        if constexpr (S == VariantStorage::Holder) {
            return VariantInternal::get<T>(p_value)->size();
        } else {
            return -1;
        }
    }
};

// The element count of a string, array or packed array; -1 for the rest.
int64_t variant_iter_sequence_size(const Variant &p_value) {
    switch (p_value.get_type()) {
        case Variant::STRING:
            return VariantInternal::get<String>(&p_value)->length();
        case Variant::ARRAY:
            return VariantInternal::get<Array>(&p_value)->size();
        default:
            return VariantInternal::visit<VariantPackedSizeOp>(p_value.get_type(), &p_value);
    }
}

// Runs one of the object protocol's stepping methods. The counter travels in
// a one-element array, which the script changes in place.
bool variant_iter_object_step(Object *p_object, const StringName &p_method, Variant &r_iter, bool &r_valid) {
    Array state;
    state.push_back(r_iter);
    const Variant state_value = state;
    const Variant *args[] = {&state_value};
    Callable::CallError error;
    const Variant more = p_object->callp(p_method, args, 1, error);
    if (error.error != Callable::CallError::CALL_OK || state.size() != 1) {
        r_valid = false;
        return false;
    }
    r_iter = state[0];
    return more.booleanize();
}

} // namespace

bool Variant::iter_init(Variant &r_iter, bool &r_valid) const {
    r_valid = true;
    bool answer = false;
    if (variant_iter_visit_range(
            *this, [&](const auto &p_range) { return p_range.init(r_iter); }, answer)) {
        return answer;
    }
    const int64_t size = variant_iter_sequence_size(*this);
    if (size >= 0) {
        if (size == 0) {
            return false;
        }
        r_iter = 0;
        return true;
    }
    switch (type) {
        case DICTIONARY: {
            const Variant *first = VariantInternal::get<Dictionary>(this)->next();
            if (first == nullptr) {
                return false;
            }
            r_iter = *first;
            return true;
        }
        case OBJECT: {
            Object *obj = get_validated_object();
            if (obj == nullptr) {
                r_valid = false;
                return false;
            }
            return variant_iter_object_step(obj, CoreStringNames::get_singleton()->_iter_init, r_iter, r_valid);
        }
        default:
            r_valid = false;
            return false;
    }
}

bool Variant::iter_next(Variant &r_iter, bool &r_valid) const {
    r_valid = true;
    bool answer = false;
    if (variant_iter_visit_range(
            *this, [&](const auto &p_range) { return p_range.next(r_iter); }, answer)) {
        return answer;
    }
    const int64_t size = variant_iter_sequence_size(*this);
    if (size >= 0) {
        const int64_t following = VariantNumbers::wrapping_add(int64_t(r_iter), int64_t(1));
        if (following >= size) {
            return false;
        }
        r_iter = following;
        return true;
    }
    switch (type) {
        case DICTIONARY: {
            const Variant *following = VariantInternal::get<Dictionary>(this)->next(&r_iter);
            if (following == nullptr) {
                return false;
            }
            r_iter = *following;
            return true;
        }
        case OBJECT: {
            Object *obj = get_validated_object();
            if (obj == nullptr) {
                r_valid = false;
                return false;
            }
            return variant_iter_object_step(obj, CoreStringNames::get_singleton()->_iter_next, r_iter, r_valid);
        }
        default:
            r_valid = false;
            return false;
    }
}

Variant Variant::iter_get(const Variant &r_iter, bool &r_valid) const {
    r_valid = true;
    switch (type) {
        case INT:
        case FLOAT:
        case VECTOR2:
        case VECTOR2I:
        case VECTOR3:
        case VECTOR3I:
        case DICTIONARY:
            // The counter is the number or the key itself.
            return r_iter;
        case STRING: {
            // A counter past a string that shrank reads as empty text.
            const int64_t at = int64_t(r_iter);
            const String &text = *VariantInternal::get<String>(this);
            return at < 0 || at >= text.length() ? String() : text.substr(int(at), 1);
        }
        case OBJECT: {
            Object *obj = get_validated_object();
            if (obj == nullptr) {
                r_valid = false;
                return Variant();
            }
            const Variant *args[] = {&r_iter};
            Callable::CallError error;
            const Variant element = obj->callp(CoreStringNames::get_singleton()->_iter_get, args, 1, error);
            if (error.error != Callable::CallError::CALL_OK) {
                r_valid = false;
                return Variant();
            }
            return element;
        }
        default:
            break;
    }
    const int64_t size = variant_iter_sequence_size(*this);
    const int64_t at = int64_t(r_iter);
    if (size < 0 || at < 0 || at >= size) {
        // Not iterable, or a counter that no longer names an element (the
        // array shrank during the loop).
        r_valid = false;
        return Variant();
    }
    bool oob = false;
    return get_indexed(at, r_valid, oob);
}
