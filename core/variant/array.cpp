/*
 * Array is a handle to a shared ArrayPrivate that holds a copy-on-write Vector<Variant>, an
 * element type rule and an optional read-only scratch value. Copying or assigning an Array shares
 * that private object through _ref and _unref, so a change made through one handle shows through
 * every other handle. Each mutator checks the read-only state first, then passes values through
 * the type rule, which may convert them, before it touches the vector. Methods that call a
 * Callable work on a snapshot of the vector. Equality, hashing and deep duplication carry a depth
 * counter that stops at MAX_COMPARE_DEPTH.
 */
#include "core/variant/array.h"

#include "core/io/resource.h"
#include "core/math/math_funcs.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/sort_array.h"
#include "core/templates/vector.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

// State shared by every Array handle that refers to it; the last handle to let go deletes it in
// _unref.
class ArrayPrivate {
public:
    SafeRefCount refcount;
    // Copying this vector shares its buffer until one side writes, which makes the snapshots taken
    // further down cheap.
    Vector<Variant> array;
    // Scratch value answering writable access while read-only; null while
    // writable.
    Variant *read_only = nullptr;
    // Element type rule; a type of NIL means the array is untyped and accepts any value.
    ContainerTypeValidate typed;

    // The count started here stands for the handle that creates the object; _unref deletes the
    // object when unref reports that the last reference is gone.
    ArrayPrivate() { refcount.init(); }
    // The scratch value belongs to this object, so it is freed together with the elements.
    ~ArrayPrivate() {
        if (read_only) {
            memdelete(read_only);
        }
    }
};

namespace array_detail {

// Depth cap for recursive_equal, recursive_hash and recursive_duplicate; the top call passes 0 and
// each nested level adds one, so depths 0 to 100 go ahead and 101 stops.
constexpr int MAX_COMPARE_DEPTH = 100;

// Message for assign when the element at p_index cannot be turned into the target type.
String element_conversion_error(int p_index, Variant::Type p_from, Variant::Type p_to) {
    return "Unable to convert array index " + itos(p_index) + " from \"" + Variant::get_type_name(p_from) + "\" to \"" +
           Variant::get_type_name(p_to) + "\".";
}

// Message for assign when the source's element type as a whole cannot be converted to this array's
// type.
String assignment_error(Variant::Type p_from, Variant::Type p_to) {
    return "Cannot assign contents of \"Array[" + Variant::get_type_name(p_from) + "]\" to \"Array[" +
           Variant::get_type_name(p_to) + "]\".";
}

// p_pos is the index after a negative one has been counted from the end, so the message shows the
// index that was actually checked.
String bad_position_error(int p_pos, int p_size, const char *p_outcome) {
    return "The calculated index " + itos(p_pos) + " is out of bounds (the array has " + itos(p_size) + " elements). " +
           p_outcome;
}

// Removes the element at p_pos and hands it back.
Variant take_at(Vector<Variant> &r_elements, int p_pos) {
    // Moving the value out leaves a moved-from slot that remove_at then drops, so the element is
    // never copied; write[] makes the buffer unique first, so other vectors sharing it keep their
    // value.
    Variant taken = std::move(r_elements.write[p_pos]);
    r_elements.remove_at(p_pos);
    return taken;
}

} // namespace array_detail

// Points this handle at p_from's private object; if the handle already shares it, nothing changes.
void Array::_ref(const Array &p_from) const {
    ArrayPrivate *_fp = p_from._p;
    ERR_FAIL_NULL(_fp);
    if (_fp == _p) {
        return;
    }
    // The new reference is taken before the old one is released; if taking it fails, the handle
    // keeps its current object.
    const bool success = _fp->refcount.ref();
    ERR_FAIL_COND(!success);
    _unref();
    _p = _fp;
}

// Drops this handle's reference and leaves _p null, so a second call does nothing.
void Array::_unref() const {
    if (_p == nullptr) {
        return;
    }
    if (_p->refcount.unref()) {
        memdelete(_p);
    }
    _p = nullptr;
}

// Writable iteration makes the buffer unique through ptrw; the iterator also carries the scratch
// pointer, so it can answer read-only access.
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

// While read-only, each dereference copies the element into the one shared scratch value; writes
// through the result change only that copy, and the next dereference overwrites it.
Variant &Array::Iterator::operator*() const {
    if (unlikely(read_only)) {
        *read_only = *element_ptr;
        return *read_only;
    }
    return *element_ptr;
}

// Same scheme as the iterator: a read-only array hands out its scratch copy, and a writable one
// hands out a reference into a buffer made unique by write[].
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

// The view points into the current buffer and goes stale once the vector is written or resized.
Span<Variant> Array::span() const {
    return Span<Variant>(_p->array.ptr(), _p->array.size());
}

bool Array::operator==(const Array &p_array) const {
    return recursive_equal(p_array, 0);
}

bool Array::operator!=(const Array &p_array) const {
    return !recursive_equal(p_array, 0);
}

// Handles that share one private object are equal without any element being looked at; arrays of
// different lengths are unequal before any recursion.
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
        // Each pair is compared by Variant::hash_compare at the increased depth, so nested arrays
        // come back here with a higher count.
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
    // Two elements count as equal when neither is less than the other. For example, [1, 2] against
    // [1, 3] stops at i = 1 and returns 2 < 3, while [1, 2] against [1, 2, 0] reaches common = 2
    // and decides by length.
    while (i < common && !(operator[](i) < p_array[i]) && !(p_array[i] < operator[](i))) {
        i++;
    }
    if (i < common) {
        return operator[](i) < p_array[i];
    }
    return size() < p_array.size();
}

// a <= b is computed as not (b < a), so every ordering operator rests on operator< alone.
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

// Past the depth limit the hash is 0. Otherwise the ARRAY type tag is mixed in first and each
// element's own recursive hash follows in order, so the same elements in another order usually
// hash differently.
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

// Assignment shares the other array's private object instead of copying it, so later changes made
// through either handle are seen by both.
void Array::operator=(const Array &p_array) {
    if (this == &p_array) {
        return;
    }
    _ref(p_array);
}

// Element changes.

void Array::push_back(const Variant &p_value) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    // validate works on a local copy, which it may convert to the element type, so the caller's
    // value is never touched.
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

    // An untyped target, or a type rule that accepts every element the source's rule allows, lets
    // the whole vector be appended without checking each element.
    if (!is_typed() || _p->typed.accepts_all_of(p_array._p->typed)) {
        _p->array.append_array(p_array._p->array);
        return;
    }

    // Converted copies, all or nothing.
    Vector<Variant> validated_array = p_array._p->array;
    // ptrw makes the copy unique, so conversions do not reach p_array; the first element that
    // fails returns before anything is appended.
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

    // A negative position counts from the end, and p_pos may equal the size, which appends. For a
    // size of 3: -1 becomes 2 (before the last element), 3 appends, and -4 becomes -1 and is
    // rejected.
    if (p_pos < 0) {
        p_pos += _p->array.size();
    }
    ERR_FAIL_INDEX_V_MSG(p_pos, _p->array.size() + 1, ERR_INVALID_PARAMETER,
                         array_detail::bad_position_error(p_pos, _p->array.size(), "Leaving the array untouched."));
    return _p->array.insert(p_pos, std::move(value));
}

// Read-only arrays get ERR_LOCKED. After a successful grow, typed arrays other than NIL and OBJECT
// construct the type's default value in each new slot; when shrinking, the loop does not run.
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
    // A negative size is rejected here before it reaches the vector.
    ERR_FAIL_COND_V(p_new_size < 0, ERR_INVALID_PARAMETER);
    return _p->array.reserve(p_new_size);
}

void Array::fill(const Variant &p_value) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    Variant value = p_value;
    // The value is validated once and then copied into every slot; an empty array is left as it
    // is.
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

// Removes only the first match, compared with Variant ==, whereas find, rfind and count use
// StringLikeVariantComparator.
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
    // A negative position counts from the end; an index still outside 0..size-1 logs the error and
    // leaves the array unchanged.
    if (p_pos < 0) {
        p_pos += _p->array.size();
    }
    ERR_FAIL_INDEX_MSG(p_pos, _p->array.size(),
                       array_detail::bad_position_error(p_pos, _p->array.size(), "Leaving the array untouched."));
    _p->array.remove_at(p_pos);
}

// An empty array gives null without logging an error; a read-only array logs one and also gives
// null.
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
    // Emptiness is checked before the position is adjusted, so any p_pos on an empty array returns
    // null quietly. For a size of 4, -1 becomes 3.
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
    // Unlike pop_front, an empty array here logs an error before it returns null.
    ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
    return operator[](0);
}

Variant Array::back() const {
    ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
    return operator[](_p->array.size() - 1);
}

Variant Array::pick_random() const {
    ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
    // The index is Math::rand() modulo the size, so it always falls within 0..size-1.
    return operator[](int(Math::rand() % uint32_t(_p->array.size())));
}

// Replaces the contents in one of three ways: sharing the source buffer, sharing it after each
// element passes the object check, or building converted copies. Every failure logs and leaves the
// array unchanged. Because the private object is shared, every handle sees the new contents.
void Array::assign(const Array &p_array) {
    const ContainerTypeValidate &own = _p->typed;
    const ContainerTypeValidate &incoming = p_array._p->typed;
    const Vector<Variant> &elements = p_array._p->array;

    // Share the buffer when every element is already acceptable.
    const bool widening_objects =
        incoming.type == Variant::OBJECT && own.type == Variant::OBJECT && own.accepts_all_of(incoming);
    // The buffer is shared as-is when both type rules match, when this array is untyped, or when
    // both hold objects and this rule accepts every class the source rule allows.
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

    // Conversion is only tried between non-object types, from an untyped source or from a type
    // that Variant::can_convert_strict allows.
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
        // Elements already of the target type are copied as they are; the others are built by
        // Variant::construct with the element as its single argument.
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
    // Only now, after every element has converted, is the array replaced, so a failure partway
    // through leaves it as it was.
    _p->array = converted;
}

int Array::find(const Variant &p_value, int p_from) const {
    // An empty array returns -1 before the value is validated. A negative p_from also gives -1
    // instead of counting from the end as rfind does.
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
    // has validates here, and find validates the same value again.
    ERR_FAIL_COND_V(!_p->typed.validate(value, "use 'has'"), false);
    return find(value, 0) != -1;
}

// Typing.

void Array::set_typed(uint32_t p_type, const StringName &p_class_name, const Variant &p_script) {
    // Typing is allowed only on a writable, empty, untyped array with a single user; a class name
    // is only allowed together with OBJECT. The script argument is ignored.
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

// Passes a null script, which set_typed ignores.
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

// Always a null object, in line with set_typed ignoring its script argument.
Variant Array::get_typed_script() const {
    return Variant(static_cast<Object *>(nullptr));
}

// Read-only state.

void Array::make_read_only() {
    // Read-only state belongs to the shared private object, so it applies to every handle sharing
    // it; calling again keeps the same scratch value.
    if (_p->read_only == nullptr) {
        _p->read_only = memnew(Variant);
    }
}

bool Array::is_read_only() const {
    return _p->read_only != nullptr;
}

// Gives a new empty array that is already read-only.
Array Array::create_read_only() {
    Array array;
    array.make_read_only();
    return array;
}

uint64_t Array::id() const {
    // The private object's address, so handles that share contents return the same id.
    return uint64_t(uintptr_t(_p));
}

Array::Array() : _p(memnew(ArrayPrivate)) {}

Array::Array(const Array &p_from) {
    // _p starts null, so the _unref inside _ref has nothing to release.
    _p = nullptr;
    _ref(p_from);
}

Array::Array(std::initializer_list<Variant> p_init) : _p(memnew(ArrayPrivate)) {
    // The vector is sized first and each value is then copied into its slot in order.
    _p->array.resize(int(p_init.size()));
    Variant *write = _p->array.ptrw();
    for (const Variant &value : p_init) {
        *write++ = value;
    }
}

Array::Array(const Array &p_from, uint32_t p_type, const StringName &p_class_name, const Variant &p_script)
    : _p(memnew(ArrayPrivate)) {
    // The type is set while the new array is still empty and has one user, as set_typed requires;
    // assign then validates or converts p_from's elements. Swapping the two calls would make
    // set_typed fail.
    set_typed(p_type, p_class_name, p_script);
    assign(p_from);
}

Array::~Array() {
    _unref();
}

// Searching.

namespace array_detail {

// rfind's start: negative counts from the end; anything outside the array
// starts at the last element.
int reverse_search_start(int p_from, int p_size) {
    // For a size of 5: -1 becomes 4, -6 becomes -1 and then 4, 7 becomes 4, and 2 stays 2. A size
    // of 0 gives -1, so the callers' loops do not run.
    if (p_from < 0) {
        p_from += p_size;
    }
    if (p_from < 0 || p_from >= p_size) {
        p_from = p_size - 1;
    }
    return p_from;
}

// One predicate call of find_custom/rfind_custom: 1 for a match, 0 for none,
// -1 after a reported failure.
int predicate_verdict(const Callable &p_callable, const Variant &p_element, const char *p_operation,
                      bool p_named_return) {
    // Calls the predicate with the element as its only argument; a call error or a result that is
    // not a bool is logged and gives -1.
    const Variant *argument = &p_element;
    Variant res;
    Callable::CallError ce;
    p_callable.callp(&argument, 1, res, ce);
    const int ret = -1;
    if (ce.error != Callable::CallError::CALL_OK) {
        const String message = "Error calling method from '" + String(p_operation) +
                               "': " + Variant::get_callable_error_text(p_callable, &argument, 1, ce) + ".";
        if (p_named_return) {
            ERR_FAIL_V_MSG(ret, message);
        }
        ERR_FAIL_V_MSG(-1, message);
    }
    const String type_message =
        "Error on method from '" + String(p_operation) + "': Return type of callable must be boolean.";
    if (p_named_return) {
        ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, ret, type_message);
    }
    ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, -1, type_message);
    return res.booleanize() ? 1 : 0;
}

// The result of one call of a functional operation; false after reporting
// the failure under the operation's name.
bool call_with(const Callable &p_callable, const Variant **p_arguments, int p_argcount, Variant &r_result,
               const char *p_operation, String &r_failure) {
    // On a call error the message is written to r_failure and false is returned; the caller
    // reports the message and chooses the value it returns.
    Callable::CallError ce;
    p_callable.callp(p_arguments, p_argcount, r_result, ce);
    if (ce.error == Callable::CallError::CALL_OK) {
        return true;
    }
    r_failure = "Error calling method from '" + String(p_operation) +
                "': " + Variant::get_callable_error_text(p_callable, p_arguments, p_argcount, ce) + ".";
    return false;
}

// Ordering through Variant::evaluate with OP_LESS; a pair that cannot be compared counts as not
// less.
struct VariantLessComparator {
    bool operator()(const Variant &p_left, const Variant &p_right) const {
        bool valid = false;
        Variant result;
        Variant::evaluate(Variant::OP_LESS, p_left, p_right, result, valid);
        return valid && result.booleanize();
    }
};

// The first index whose element is not before the probe (p_before), or the
// first whose element is after it.
template <typename Less>
int binary_search(const Vector<Variant> &p_array, const Variant &p_value, bool p_before, const Less &p_less) {
    uint32_t lo = 0;
    uint32_t hi = uint32_t(p_array.size());
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        // For [1, 2, 2, 3] and a probe of 2: with p_before the result is 1 (the first 2); without
        // it the result is 3 (just after the last 2). The elements must already be sorted by
        // p_less.
        const bool go_right = p_before ? p_less(p_array[mid], p_value) : !p_less(p_value, p_array[mid]);
        if (go_right) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return int(lo);
}

// min() and max(): the first element that no later one beats.
Variant extreme(const Vector<Variant> &p_array, Variant::Operator p_beats) {
    if (p_array.is_empty()) {
        return Variant();
    }
    int candidate = 0;
    for (int i = 1; i < p_array.size(); i++) {
        bool valid = false;
        Variant result;
        // The candidate changes only when a later element strictly beats it, so ties keep the
        // earliest one. For [3, 1, 1] with OP_LESS the result is the element at index 1. Any pair
        // that cannot be compared makes the whole result null.
        Variant::evaluate(p_beats, p_array[i], p_array[candidate], result, valid);
        if (!valid) {
            return Variant();
        }
        if (result.booleanize()) {
            candidate = i;
        }
    }
    return p_array[candidate];
}

} // namespace array_detail

int Array::rfind(const Variant &p_value, int p_from) const {
    if (_p->array.is_empty()) {
        return -1;
    }
    Variant value = p_value;
    ERR_FAIL_COND_V(!_p->typed.validate(value, "rfind"), -1);
    // An empty array returns -1 earlier, so the start index here is always a valid index.
    for (int i = array_detail::reverse_search_start(p_from, _p->array.size()); i >= 0; i--) {
        if (StringLikeVariantComparator::compare(_p->array[i], value)) {
            return i;
        }
    }
    return -1;
}

int Array::find_custom(const Callable &p_callable, int p_from) const {
    // A negative p_from gives -1 rather than counting from the end.
    if (p_from < 0 || _p->array.is_empty()) {
        return -1;
    }
    // Walks that call out work on a snapshot: the callable may change the
    // array under them.
    const Vector<Variant> elements = _p->array;
    for (int i = p_from; i < elements.size(); i++) {
        const int verdict = array_detail::predicate_verdict(p_callable, elements[i], "find_custom", true);
        // A failed predicate call ends the search with -1, just as if nothing had matched.
        if (verdict != 0) {
            return verdict > 0 ? i : -1;
        }
    }
    return -1;
}

int Array::rfind_custom(const Callable &p_callable, int p_from) const {
    if (_p->array.is_empty()) {
        return -1;
    }
    const Vector<Variant> elements = _p->array;
    // Same snapshot rule as find_custom; the start index follows reverse_search_start.
    for (int i = array_detail::reverse_search_start(p_from, elements.size()); i >= 0; i--) {
        const int verdict = array_detail::predicate_verdict(p_callable, elements[i], "rfind_custom", false);
        if (verdict != 0) {
            return verdict > 0 ? i : -1;
        }
    }
    return -1;
}

int Array::count(const Variant &p_value) const {
    Variant value = p_value;
    // A value that fails validation counts as 0; an empty array also gives 0.
    ERR_FAIL_COND_V(!_p->typed.validate(value, "count"), 0);
    int amount = 0;
    for (const Variant &element : _p->array) {
        if (StringLikeVariantComparator::compare(element, value)) {
            amount++;
        }
    }
    return amount;
}

// Ordering.

void Array::sort() {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    SortArray<Variant, array_detail::VariantLessComparator> sorter;
    // Sorts in place; ptrw first makes the buffer unique, so other vectors that shared it keep
    // their old order.
    sorter.sort(_p->array.ptrw(), _p->array.size());
}

void Array::sort_custom(const Callable &p_callable) {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    SortArray<Variant, CallableComparator, true> sorter;
    // The comparator holds a pointer to p_callable, which lives only for the length of this call.
    sorter.compare.func = &p_callable;
    // Sorted in a private copy: the comparator may change the array.
    Vector<Variant> sorted = _p->array;
    sorter.sort(sorted.ptrw(), sorted.size());
    // Storing the sorted copy overwrites any change the comparator made to the array while
    // sorting.
    _p->array = sorted;
}

int Array::bsearch(const Variant &p_value, bool p_before) const {
    Variant value = p_value;
    ERR_FAIL_COND_V(!_p->typed.validate(value, "binary search"), -1);
    // Expects the array to be sorted ascending by Variant's < ordering.
    return array_detail::binary_search(_p->array, value, p_before, array_detail::VariantLessComparator());
}

int Array::bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before) const {
    Variant value = p_value;
    ERR_FAIL_COND_V(!_p->typed.validate(value, "custom binary search"), -1);
    CallableComparator less;
    less.func = &p_callable;
    // The callable is treated as "less than", and the elements must already be sorted by it.
    const Vector<Variant> elements = _p->array;
    return array_detail::binary_search(elements, value, p_before, less);
}

void Array::shuffle() {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    const int size = _p->array.size();
    if (size < 2) {
        return;
    }
    Variant *elements = _p->array.ptrw();
    // Fisher–Yates: each position, from the last down to 1, is swapped with a random index j in
    // 0..i.
    for (int i = size - 1; i > 0; i--) {
        const int j = int(Math::rand() % uint32_t(i + 1));
        SWAP(elements[i], elements[j]);
    }
}

void Array::reverse() {
    ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
    Variant *elements = _p->array.ptrw();
    const int size = _p->array.size();
    // Swaps mirror pairs; for a size of 5 that is (0, 4) and (1, 3), and the middle element stays
    // put.
    for (int i = 0; i < size / 2; i++) {
        SWAP(elements[i], elements[size - 1 - i]);
    }
}

// The first of the smallest elements, or null when the array is empty or holds a pair that cannot
// be compared.
Variant Array::min() const {
    return array_detail::extreme(_p->array, Variant::OP_LESS);
}

Variant Array::max() const {
    return array_detail::extreme(_p->array, Variant::OP_GREATER);
}

// Functional operations.

Array Array::filter(const Callable &p_callable) const {
    Array kept;
    // The array is sized before the type rule is copied in, so resize does not construct typed
    // defaults; the rule is then copied directly rather than through set_typed.
    kept.resize(_p->array.size());
    kept._p->typed = _p->typed;
    Variant *out = kept._p->array.ptrw();
    int kept_count = 0;
    const Vector<Variant> elements = _p->array;
    for (const Variant &element : elements) {
        const Variant *argument = &element;
        Variant result;
        String failure;
        if (!array_detail::call_with(p_callable, &argument, 1, result, "filter", failure)) {
            // A failed call discards what was kept so far and returns an empty, untyped array.
            ERR_FAIL_V_MSG(Array(), failure);
        }
        if (result.booleanize()) {
            out[kept_count++] = element;
        }
    }
    // Shrinks to the elements kept, which were written at the front in their original order.
    kept.resize(kept_count);
    return kept;
}

Array Array::map(const Callable &p_callable) const {
    // The result is untyped whatever the source type, since the callable may return any type.
    Array mapped;
    mapped.resize(_p->array.size());
    Variant *out = mapped._p->array.ptrw();
    const Vector<Variant> elements = _p->array;
    for (int i = 0; i < elements.size(); i++) {
        const Variant *argument = &elements[i];
        String failure;
        // Each result is written straight into its output slot.
        if (!array_detail::call_with(p_callable, &argument, 1, out[i], "map", failure)) {
            ERR_FAIL_V_MSG(Array(), failure);
        }
    }
    return mapped;
}

Variant Array::reduce(const Callable &p_callable, const Variant &p_accum) const {
    int start = 0;
    Variant accumulator = p_accum;
    const Vector<Variant> elements = _p->array;
    // A null p_accum means "start from the first element". For [1, 2, 3] with a sum, calls go (1,
    // 2) then (3, 3), giving 6. An empty array returns p_accum unchanged.
    if (accumulator == Variant() && !elements.is_empty()) {
        accumulator = elements[0];
        start = 1;
    }
    for (int i = start; i < elements.size(); i++) {
        const Variant *arguments[] = {&accumulator, &elements[i]};
        Variant result;
        String failure;
        if (!array_detail::call_with(p_callable, arguments, 2, result, "reduce", failure)) {
            ERR_FAIL_V_MSG(Variant(), failure);
        }
        accumulator = std::move(result);
    }
    return accumulator;
}

// Stops at the first truthy result; an empty array gives false.
bool Array::any(const Callable &p_callable) const {
    const Vector<Variant> elements = _p->array;
    for (const Variant &element : elements) {
        const Variant *argument = &element;
        Variant result;
        String failure;
        if (!array_detail::call_with(p_callable, &argument, 1, result, "any", failure)) {
            ERR_FAIL_V_MSG(false, failure);
        }
        if (result.booleanize()) {
            return true;
        }
    }
    return false;
}

// Stops at the first falsy result; an empty array gives true.
bool Array::all(const Callable &p_callable) const {
    const Vector<Variant> elements = _p->array;
    for (const Variant &element : elements) {
        const Variant *argument = &element;
        Variant result;
        String failure;
        if (!array_detail::call_with(p_callable, &argument, 1, result, "all", failure)) {
            ERR_FAIL_V_MSG(false, failure);
        }
        if (!result.booleanize()) {
            return false;
        }
    }
    return true;
}

// Copying.

Array Array::slice(int p_begin, int p_end, int p_step, bool p_deep) const {
    Array result;
    // The result takes the source's type rule directly, so even the early returns give a typed,
    // empty array.
    result._p->typed = _p->typed;
    ERR_FAIL_COND_V_MSG(p_step == 0, result, "Slice step cannot be zero.");

    const int64_t size = _p->array.size();
    // Nothing can be taken when a positive step starts past the end or a negative step starts
    // before the front.
    if (size == 0 || (p_step < 0 && p_begin < -size) || (p_step > 0 && p_begin >= size)) {
        return result;
    }
    int64_t begin = CLAMP<int64_t>(p_begin, -size, size - 1);
    if (begin < 0) {
        begin += size;
    }
    // end may reach -size-1, which becomes -1, so a negative step can run down to index 0 itself.
    int64_t end = CLAMP<int64_t>(p_end, -size - 1, size);
    if (end < 0) {
        end += size;
    }
    ERR_FAIL_COND_V_MSG(p_step > 0 && begin > end, result, "Slice step is positive, but bounds are decreasing.");
    ERR_FAIL_COND_V_MSG(p_step < 0 && begin < end, result, "Slice step is negative, but bounds are increasing.");

    const int64_t span = end - begin;
    // The count is span / step rounded up. For a size of 5, slice(0, 5, 2) has span 5 and count 3,
    // giving indices 0, 2 and 4; slice(-1, -6, -1) runs from 4 to -1 and gives 5 elements, from 4
    // down to 0.
    const int64_t count = span / p_step + (span % p_step != 0 ? 1 : 0);
    result.resize(int(count));
    Variant *out = result._p->array.ptrw();
    for (int64_t k = 0; k < count; k++) {
        const Variant &element = _p->array[int(begin + k * p_step)];
        out[k] = p_deep ? element.duplicate(true) : element;
    }
    return result;
}

Array Array::duplicate(bool p_deep) const {
    // A shallow copy gets its own private object but shares the vector buffer until either side
    // writes, so later changes do not show through the other array.
    return recursive_duplicate(p_deep, RESOURCE_DEEP_DUPLICATE_NONE, 0);
}

Array Array::duplicate_deep(ResourceDeepDuplicateMode p_deep_subresources_mode) const {
    return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

Array Array::recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode,
                                 int p_recursion_count) const {
    Array copy;
    copy._p->typed = _p->typed;
    // Past the depth limit the copy comes back empty but still typed.
    if (p_recursion_count > array_detail::MAX_COMPARE_DEPTH) {
        ERR_PRINT("Max recursion reached");
        return copy;
    }
    if (!p_deep) {
        // A shallow copy returns before the teardown below, so that step only follows a deep pass
        // started at depth 0.
        copy._p->array = _p->array;
        return copy;
    }
    copy._p->array.resize(_p->array.size());
    Variant *out = copy._p->array.ptrw();
    for (int i = 0; i < _p->array.size(); i++) {
        // Each element is duplicated deeply at the next depth, passing the subresource mode on.
        out[i] = _p->array[i].recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count + 1);
    }
    if (p_recursion_count == 0) {
        // Ends the pass: resources met twice were copied once.
        Resource::_teardown_duplicate_from_variant();
    }
    return copy;
}
