#include "core/variant/array.h"

#include "core/templates/hashfuncs.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

class ArrayPrivate {
public:
    SafeRefCount refcount;
    Vector<Variant> array;
    // Scratch value answering writable access while read-only; null while
    // writable.
    Variant *read_only = nullptr;
    ContainerTypeValidate typed;

    ArrayPrivate() { refcount.init(); }
    ~ArrayPrivate() {
        if (read_only) {
            memdelete(read_only);
        }
    }
};

namespace array_detail {

constexpr int MAX_COMPARE_DEPTH = 100;

String element_conversion_error(int p_index, Variant::Type p_from, Variant::Type p_to) {
    return "Unable to convert array index " + itos(p_index) + " from \"" + Variant::get_type_name(p_from) + "\" to \"" +
           Variant::get_type_name(p_to) + "\".";
}

String assignment_error(Variant::Type p_from, Variant::Type p_to) {
    return "Cannot assign contents of \"Array[" + Variant::get_type_name(p_from) + "]\" to \"Array[" +
           Variant::get_type_name(p_to) + "]\".";
}

String bad_position_error(int p_pos, int p_size, const char *p_outcome) {
    return "The calculated index " + itos(p_pos) + " is out of bounds (the array has " + itos(p_size) + " elements). " +
           p_outcome;
}

// Removes the element at p_pos and hands it back.
Variant take_at(Vector<Variant> &r_elements, int p_pos) {
    Variant taken = std::move(r_elements.write[p_pos]);
    r_elements.remove_at(p_pos);
    return taken;
}

} // namespace array_detail

void Array::_ref(const Array &p_from) const {
    ArrayPrivate *_fp = p_from._p;
    ERR_FAIL_NULL(_fp);
    if (_fp == _p) {
        return;
    }
    const bool success = _fp->refcount.ref();
    ERR_FAIL_COND(!success);
    _unref();
    _p = _fp;
}

void Array::_unref() const {
    if (_p == nullptr) {
        return;
    }
    if (_p->refcount.unref()) {
        memdelete(_p);
    }
    _p = nullptr;
}

Array::Iterator Array::begin() {
    return Iterator(_p->array.ptrw(), _p->read_only);
}

Array::Iterator Array::end() {
    return Iterator(_p->array.ptrw() + _p->array.size(), _p->read_only);
}

const Variant *Array::begin() const {
    return _p->array.ptr();
}

const Variant *Array::end() const {
    return _p->array.ptr() + _p->array.size();
}

Array::Iterator &Array::Iterator::operator++() {
    element_ptr++;
    return *this;
}

Variant &Array::Iterator::operator*() const {
    if (unlikely(read_only)) {
        *read_only = *element_ptr;
        return *read_only;
    }
    return *element_ptr;
}

Variant &Array::operator[](int p_idx) {
    if (unlikely(_p->read_only)) {
        *_p->read_only = _p->array[p_idx];
        return *_p->read_only;
    }
    return _p->array.write[p_idx];
}

const Variant &Array::operator[](int p_idx) const {
    return _p->array[p_idx];
}

int Array::size() const {
    return _p->array.size();
}

bool Array::is_empty() const {
    return _p->array.is_empty();
}

void Array::clear() {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    _p->array.clear();
}

Span<Variant> Array::span() const {
    return Span<Variant>(_p->array.ptr(), _p->array.size());
}

bool Array::operator==(const Array &p_array) const {
    return recursive_equal(p_array, 0);
}

bool Array::operator!=(const Array &p_array) const {
    return !recursive_equal(p_array, 0);
}

bool Array::recursive_equal(const Array &p_array, int p_recursion_count) const {
    if (_p == p_array._p) {
        return true;
    }
    const Span<Variant> mine = span();
    const Span<Variant> theirs = p_array.span();
    if (mine.size() != theirs.size()) {
        return false;
    }
    // Self-holding arrays answer equal at the depth limit.
    if (unlikely(p_recursion_count > array_detail::MAX_COMPARE_DEPTH)) {
        ERR_FAIL_V_MSG(true, "Max recursion reached");
    }
    const int depth = p_recursion_count + 1;
    const Variant *other = theirs.ptr();
    for (const Variant &element : mine) {
        if (!element.hash_compare(*other++, depth, false)) {
            return false;
        }
    }
    return true;
}

bool Array::operator<(const Array &p_array) const {
    // Lexicographic: the first element that differs decides, else the shorter
    // array comes first.
    const int common = MIN(size(), p_array.size());
    int i = 0;
    while (i < common && !(operator[](i) < p_array[i]) && !(p_array[i] < operator[](i))) {
        i++;
    }
    if (i < common) {
        return operator[](i) < p_array[i];
    }
    return size() < p_array.size();
}

bool Array::operator<=(const Array &p_array) const {
    return !p_array.operator<(*this);
}

bool Array::operator>(const Array &p_array) const {
    return p_array < *this;
}

bool Array::operator>=(const Array &p_array) const {
    return !operator<(p_array);
}

uint32_t Array::hash() const {
    return recursive_hash(0);
}

uint32_t Array::recursive_hash(int p_recursion_count) const {
    if (unlikely(p_recursion_count > array_detail::MAX_COMPARE_DEPTH)) {
        ERR_FAIL_V_MSG(0, "Max recursion reached");
    }
    const int depth = p_recursion_count + 1;
    uint32_t digest = hash_murmur3_step_32(Variant::ARRAY, HASH_MURMUR3_DEFAULT_SEED);
    for (const Variant &element : span()) {
        digest = hash_murmur3_step_32(element.recursive_hash(depth), digest);
    }
    return hash_murmur3_finalize(digest);
}

void Array::operator=(const Array &p_array) {
    if (this == &p_array) {
        return;
    }
    _ref(p_array);
}

// Element changes.

void Array::push_back(const Variant &p_value) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    Variant value = p_value;
    ERR_FAIL_COND(!_p->typed.validate(value, "push_back"));
    _p->array.push_back(std::move(value));
}

void Array::push_front(const Variant &p_value) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    Variant value = p_value;
    ERR_FAIL_COND(!_p->typed.validate(value, "push_front"));
    _p->array.insert(0, std::move(value));
}

void Array::append_array(const Array &p_array) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");

    if (!is_typed() || _p->typed.accepts_all_of(p_array._p->typed)) {
        _p->array.append_array(p_array._p->array);
        return;
    }

    // Converted copies, all or nothing.
    Vector<Variant> validated_array = p_array._p->array;
    Variant *write = validated_array.ptrw();
    for (int i = 0; i < validated_array.size(); ++i) {
        ERR_FAIL_COND(!_p->typed.validate(write[i], "append_array"));
    }
    _p->array.append_array(validated_array);
}

Error Array::insert(int p_pos, const Variant &p_value) {
    ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
    Variant value = p_value;
    ERR_FAIL_COND_V(!_p->typed.validate(value, "insert"), ERR_INVALID_PARAMETER);

    if (p_pos < 0) {
        p_pos += _p->array.size();
    }
    ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size() + 1, ERR_INVALID_PARAMETER,
                         array_detail::bad_position_error(p_pos, _p->array.size(), "Leaving the array untouched."));
    return _p->array.insert(p_pos, std::move(value));
}

Error Array::resize(int p_new_size) {
    ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
    const Variant::Type element_type = _p->typed.type;
    const int old_size = _p->array.size();
    const Error err = _p->array.resize(p_new_size);
    if (err == OK && element_type != Variant::NIL && element_type != Variant::OBJECT) {
        // New slots hold the element type's default value.
        Variant *write = _p->array.ptrw();
        for (int i = old_size; i < p_new_size; i++) {
            Callable::CallError ce;
            Variant::construct(element_type, write[i], nullptr, 0, ce);
        }
    }
    return err;
}

Error Array::reserve(int p_new_size) {
    ERR_FAIL_COND_V_MSG(_p->read_only, ERR_LOCKED, "Array is in read-only state.");
    ERR_FAIL_COND_V(p_new_size < 0, ERR_INVALID_PARAMETER);
    return _p->array.reserve(p_new_size);
}

void Array::fill(const Variant &p_value) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    Variant value = p_value;
    ERR_FAIL_COND(!_p->typed.validate(value, "fill"));
    Variant *write = _p->array.ptrw();
    for (int i = 0; i < _p->array.size(); i++) {
        write[i] = value;
    }
}

void Array::set(int p_idx, const Variant &p_value) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    Variant value = p_value;
    ERR_FAIL_COND(!_p->typed.validate(value, "set"));
    _p->array.write[p_idx] = std::move(value);
}

const Variant &Array::get(int p_idx) const {
    return operator[](p_idx);
}

void Array::erase(const Variant &p_value) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    Variant value = p_value;
    ERR_FAIL_COND(!_p->typed.validate(value, "erase"));
    for (int i = 0; i < _p->array.size(); i++) {
        if (_p->array[i] == value) {
            _p->array.remove_at(i);
            return;
        }
    }
}

void Array::remove_at(int p_pos) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    if (p_pos < 0) {
        p_pos += _p->array.size();
    }
    ERR_FAIL_INDEX_MSG(p_pos, _p->array.size(),
                       array_detail::bad_position_error(p_pos, _p->array.size(), "Leaving the array untouched."));
    _p->array.remove_at(p_pos);
}

Variant Array::pop_back() {
    ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
    return _p->array.is_empty() ? Variant() : array_detail::take_at(_p->array, _p->array.size() - 1);
}

Variant Array::pop_front() {
    ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
    return _p->array.is_empty() ? Variant() : array_detail::take_at(_p->array, 0);
}

Variant Array::pop_at(int p_pos) {
    ERR_FAIL_COND_V_MSG(_p->read_only, Variant(), "Array is in read-only state.");
    if (_p->array.is_empty()) {
        return Variant();
    }
    if (p_pos < 0) {
        p_pos += _p->array.size();
    }
    ERR_FAIL_INDEX_V_MSG(
        p_pos, _p->array.size(), Variant(),
        array_detail::bad_position_error(p_pos, _p->array.size(), "Leaving the array untouched and returning `null`."));
    return array_detail::take_at(_p->array, p_pos);
}

Variant Array::front() const {
    ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
    return operator[](0);
}

Variant Array::back() const {
    ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
    return operator[](_p->array.size() - 1);
}

void Array::assign(const Array &p_array) {
    const ContainerTypeValidate &own = _p->typed;
    const ContainerTypeValidate &incoming = p_array._p->typed;
    const Vector<Variant> &elements = p_array._p->array;

    // Share the buffer when every element is already acceptable.
    const bool widening_objects =
        incoming.type == Variant::OBJECT && own.type == Variant::OBJECT && own.accepts_all_of(incoming);
    if (own == incoming || own.type == Variant::NIL || widening_objects) {
        _p->array = elements;
        return;
    }

    // Narrowing to objects: share too, once each element passes the class
    // check.
    const bool narrowing_objects = (incoming.type == Variant::NIL && own.type == Variant::OBJECT) ||
                                   (incoming.type == Variant::OBJECT && incoming.accepts_all_of(own));
    if (narrowing_objects) {
        for (int i = 0; i < elements.size(); i++) {
            const Variant::Type element_type = elements[i].get_type();
            const bool acceptable = element_type == Variant::NIL ||
                                    (element_type == Variant::OBJECT && own.validate_object(elements[i], "assign"));
            if (!acceptable) {
                ERR_FAIL_MSG(array_detail::element_conversion_error(i, element_type, own.type));
            }
        }
        _p->array = elements;
        return;
    }

    const bool convertible = own.type != Variant::OBJECT && incoming.type != Variant::OBJECT &&
                             (incoming.type == Variant::NIL || Variant::can_convert_strict(incoming.type, own.type));
    if (!convertible) {
        ERR_FAIL_MSG(array_detail::assignment_error(incoming.type, own.type));
    }

    // Build every converted element first; a failure leaves us unchanged.
    Vector<Variant> converted;
    converted.resize(elements.size());
    Variant *out = converted.ptrw();
    for (int i = 0; i < elements.size(); i++) {
        const Variant &element = elements[i];
        if (element.get_type() == own.type) {
            out[i] = element;
            continue;
        }
        if (!Variant::can_convert_strict(element.get_type(), own.type)) {
            ERR_FAIL_MSG(array_detail::element_conversion_error(i, element.get_type(), own.type));
        }
        const Variant *argument = &element;
        Callable::CallError ce;
        Variant::construct(own.type, out[i], &argument, 1, ce);
        ERR_FAIL_COND_MSG(ce.error, array_detail::element_conversion_error(i, element.get_type(), own.type));
    }
    _p->array = converted;
}

int Array::find(const Variant &p_value, int p_from) const {
    if (_p->array.is_empty()) {
        return -1;
    }
    Variant value = p_value;
    ERR_FAIL_COND_V(!_p->typed.validate(value, "find"), -1);
    if (p_from < 0) {
        return -1;
    }
    for (int i = p_from; i < _p->array.size(); i++) {
        if (StringLikeVariantComparator::compare(_p->array[i], value)) {
            return i;
        }
    }
    return -1;
}

bool Array::has(const Variant &p_value) const {
    Variant value = p_value;
    ERR_FAIL_COND_V(!_p->typed.validate(value, "use 'has'"), false);
    return find(value, 0) != -1;
}

// Typing.

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    ERR_FAIL_COND_MSG(_p->array.size() > 0, "Type can only be set when array is empty.");
    ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when array has no more than one user.");
    ERR_FAIL_COND_MSG(_p->typed.type != Variant::NIL, "Type can only be set once.");
    ERR_FAIL_COND_MSG(p_class_name != StringName() && p_type != Variant::OBJECT,
                      "Class names can only be set for type OBJECT");
    (void)p_script; // Script-typed containers come with the script layer.

    _p->typed.type = Variant::Type(p_type);
    _p->typed.class_name = p_class_name;
    _p->typed.where = "TypedArray";
}

void Array::set_typed(const ContainerType &p_element_type) {
    set_typed(p_element_type.builtin_type, p_element_type.class_name, Variant());
}

bool Array::is_typed() const {
    return _p->typed.type != Variant::NIL;
}

bool Array::is_same_typed(const Array &p_other) const {
    return _p->typed == p_other._p->typed;
}

ContainerType Array::get_element_type() const {
    ContainerType type;
    type.builtin_type = _p->typed.type;
    type.class_name = _p->typed.class_name;
    return type;
}

uint32_t Array::get_typed_builtin() const {
    return _p->typed.type;
}

StringName Array::get_typed_class_name() const {
    return _p->typed.class_name;
}

Variant Array::get_typed_script() const {
    return Variant(static_cast<Object *>(nullptr));
}

// Read-only state.

void Array::make_read_only() {
    if (_p->read_only == nullptr) {
        _p->read_only = memnew(Variant);
    }
}

bool Array::is_read_only() const {
    return _p->read_only != nullptr;
}

Array Array::create_read_only() {
    Array array;
    array.make_read_only();
    return array;
}

uint64_t Array::id() const {
    return uint64_t(uintptr_t(_p));
}

Array::Array() : _p(memnew(ArrayPrivate)) {}

Array::Array(const Array &p_from) {
    _p = nullptr;
    _ref(p_from);
}

Array::Array(std::initializer_list<Variant> p_init) : _p(memnew(ArrayPrivate)) {
    _p->array.resize(int(p_init.size()));
    Variant *write = _p->array.ptrw();
    for (const Variant &value : p_init) {
        *write++ = value;
    }
}

Array::Array(const Array &p_from, uint32_t p_type, const StringName &p_class_name, const Variant &p_script)
    : _p(memnew(ArrayPrivate)) {
    set_typed(p_type, p_class_name, p_script);
    assign(p_from);
}

Array::~Array() {
    _unref();
}
