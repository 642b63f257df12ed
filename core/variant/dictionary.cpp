/*
 * Implements Dictionary as a handle to a reference-counted DictionaryPrivate; copying or assigning
 * a handle shares the record, while duplicate and merged build a new one. Every incoming key
 * passes the key typing, and every stored value the value typing, before lookup or storage,
 * possibly being converted on the way. A read-only record answers writable access through a
 * scratch slot, so writes made that way never reach the map. The map's own iterator is carried
 * inside Dictionary::ConstIterator as one opaque pointer. Comparison, hashing and deep duplication
 * stop at MAX_COMPARE_DEPTH to survive dictionaries that contain each other.
 */
#include "core/variant/dictionary.h"

#include "core/io/resource.h"
#include "core/templates/hash_map.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

#include <cstring>
#include <type_traits>

namespace dictionary_detail {
using VariantMap = HashMap<Variant, Variant, HashMapHasherDefault, StringLikeVariantComparator>;
} // namespace dictionary_detail

// One record shared by every handle that refers to it; the last _unref deletes it.
class DictionaryPrivate {
public:
    // Starts at one through init in the constructor, for the handle that created the record.
    SafeRefCount refcount;
    // Slot answering writable access while read-only; null while writable.
    Variant *read_only = nullptr;
    // Everything iterating it follows the map's own order, which get_value_at_index and next
    // depend on.
    dictionary_detail::VariantMap variant_map;
    // A NIL type means that side is untyped; set_typed sets both sides once.
    ContainerTypeValidate typed_key;
    ContainerTypeValidate typed_value;
    // Slot answering a refused key in operator[]; made on first need.
    Variant *fallback_value = nullptr;

    DictionaryPrivate() { refcount.init(); }
    // Both slots are owned by the record and freed with it.
    ~DictionaryPrivate() {
        if (read_only) {
            memdelete(read_only);
        }
        if (fallback_value) {
            memdelete(fallback_value);
        }
    }

    // The value type's default, as a fresh construction gives it.
    void reset_to_value_default(Variant &r_slot) const {
        // Untyped values stay Nil; typed ones are built with no arguments, e.g. INT gives 0.
        r_slot.clear();
        if (typed_value.type != Variant::NIL) {
            Callable::CallError ce;
            Variant::construct(typed_value.type, r_slot, nullptr, 0, ce);
        }
    }
};

namespace dictionary_detail {

// to_map_iterator and from_map_iterator copy raw bytes, which is only sound for an iterator that
// is exactly one pointer and trivially copyable.
static_assert(sizeof(dictionary_detail::VariantMap::ConstIterator) == sizeof(const void *) &&
                  std::is_trivially_copyable_v<dictionary_detail::VariantMap::ConstIterator>,
              "The map iterator is kept as one opaque pointer.");

dictionary_detail::VariantMap::ConstIterator to_map_iterator(const void *p_element) {
    dictionary_detail::VariantMap::ConstIterator it;
    std::memcpy(static_cast<void *>(&it), &p_element, sizeof(p_element));
    return it;
}

const void *from_map_iterator(const dictionary_detail::VariantMap::ConstIterator &p_it) {
    const void *element = nullptr;
    std::memcpy(&element, static_cast<const void *>(&p_it), sizeof(element));
    return element;
}

// Also caps the depth of recursive_duplicate and recursive_hash.
constexpr int MAX_COMPARE_DEPTH = 100;

// The keys or the values, in insertion order, typed like that side.
template <typename Pick>
Array list_side(const VariantMap &p_map, const ContainerTypeValidate &p_side, Pick p_pick) {
    // The list is typed like the side, so later writes to it get that side's checks.
    Array list;
    if (p_side.type != Variant::NIL) {
        list.set_typed(p_side.type, p_side.class_name, Variant());
    }
    // Sized once up front and filled by index, in map order.
    list.resize(int(p_map.size()));
    int index = 0;
    for (const KeyValue<Variant, Variant> &entry : p_map) {
        list.set(index++, p_pick(entry));
    }
    return list;
}

// How assign() takes one side (keys or values) of the source.
enum class SideTransfer {
    AS_IS,         // Copied unchanged.
    OBJECT_CHECKS, // Nil copied, objects checked against this side's class.
    FROM_UNTYPED,  // Elements of this side's type copied, others converted.
    CONVERT,       // Every element converted.
    REFUSED,       // The typings are incompatible.
};

// e.g. own untyped, or own OBJECT of class A with source of class B deriving from A, give AS_IS;
// source A and own B reversed give OBJECT_CHECKS; own INT from untyped gives FROM_UNTYPED; a
// strictly convertible typed source gives CONVERT; object against non-object gives REFUSED.
SideTransfer side_transfer(const ContainerTypeValidate &p_own, const ContainerTypeValidate &p_source) {
    const Variant::Type own = p_own.type;
    const Variant::Type source = p_source.type;
    if (p_own == p_source || own == Variant::NIL ||
        (own == Variant::OBJECT && source == Variant::OBJECT && p_own.accepts_all_of(p_source))) {
        return SideTransfer::AS_IS;
    }
    if ((own == Variant::OBJECT && source == Variant::NIL) ||
        (own == Variant::OBJECT && source == Variant::OBJECT && p_source.accepts_all_of(p_own))) {
        return SideTransfer::OBJECT_CHECKS;
    }
    if (own == Variant::OBJECT || source == Variant::OBJECT) {
        return SideTransfer::REFUSED;
    }
    if (source == Variant::NIL) {
        return SideTransfer::FROM_UNTYPED;
    }
    return Variant::can_convert_strict(source, own) ? SideTransfer::CONVERT : SideTransfer::REFUSED;
}

// One element through a side's transfer. Reports nothing; r_ce tells a
// failed construction from a plain refusal.
bool transfer_element(SideTransfer p_transfer, const ContainerTypeValidate &p_own, const Variant &p_element,
                      Variant &r_out, Callable::CallError &r_ce) {
    // r_out is written only on success, except that a failed construction may leave something in
    // it.
    const Variant::Type element_type = p_element.get_type();
    switch (p_transfer) {
        case SideTransfer::AS_IS:
            r_out = p_element;
            return true;
        case SideTransfer::OBJECT_CHECKS:
            // Nil passes as a null object; an untyped source may hold non-objects, and those are
            // refused here.
            if (element_type == Variant::NIL ||
                (element_type == Variant::OBJECT && p_own.validate_object(p_element, "assign"))) {
                r_out = p_element;
                return true;
            }
            return false;
        case SideTransfer::FROM_UNTYPED:
            // An element already of the right type is copied; a convertible one falls into the
            // construction below, anything else is refused.
            if (element_type == p_own.type) {
                r_out = p_element;
                return true;
            }
            if (!Variant::can_convert_strict(element_type, p_own.type)) {
                return false;
            }
            [[fallthrough]];
        case SideTransfer::CONVERT: {
            const Variant *args[] = {&p_element};
            // Construction writes both the result and the error code, which tells a failed
            // conversion from a refusal.
            Variant::construct(p_own.type, r_out, args, 1, r_ce);
            return r_ce.error == Callable::CallError::CALL_OK;
        }
        case SideTransfer::REFUSED:
            break;
    }
    return false;
}

// A key the key check would pass unchanged: any key of an untyped side, or
// a non-object key of the side's own type. Lookups skip the copy for it,
// which halves a lookup of a String key (bench_variant_containers).
bool key_needs_no_check(const ContainerTypeValidate &p_side, const Variant &p_key) {
    // Object keys always go through the check because their class must still be tested.
    return p_side.type == Variant::NIL || (p_key.get_type() == p_side.type && p_side.type != Variant::OBJECT);
}

} // namespace dictionary_detail

// Sharing.

void Dictionary::_ref(const Dictionary &p_from) const {
    // Taking the same record does nothing; the new reference is taken before the old one is
    // dropped, and a failed ref leaves this handle where it was.
    DictionaryPrivate *shared = p_from._p;
    // A record being destroyed refuses the reference; keep ours then.
    if (shared == _p || !shared->refcount.ref()) {
        return;
    }
    if (_p) {
        _unref();
    }
    _p = shared;
}

// Only the handle is cleared; the record survives while other handles count it.
void Dictionary::_unref() const {
    ERR_FAIL_NULL(_p);
    if (_p->refcount.unref()) {
        memdelete(_p);
    }
    _p = nullptr;
}

// Shares the record; use assign to copy contents instead.
void Dictionary::operator=(const Dictionary &p_dictionary) {
    if (this == &p_dictionary) {
        return;
    }
    _ref(p_dictionary);
}

// Copies the contents into this record while keeping its typing; every handle sharing this record
// sees the change.
void Dictionary::assign(const Dictionary &p_dictionary) {
    using dictionary_detail::SideTransfer;
    if (p_dictionary._p == _p) {
        return;
    }
    const DictionaryPrivate &source = *p_dictionary._p;
    const SideTransfer key_transfer = dictionary_detail::side_transfer(_p->typed_key, source.typed_key);
    const SideTransfer value_transfer = dictionary_detail::side_transfer(_p->typed_value, source.typed_value);

    // Both sides copy unchanged, so entries go straight across, with room reserved for the
    // source's capacity.
    if (key_transfer == SideTransfer::AS_IS && value_transfer == SideTransfer::AS_IS) {
        _p->variant_map.clear();
        _p->variant_map.reserve(source.variant_map.get_capacity());
        for (const KeyValue<Variant, Variant> &entry : source.variant_map) {
            _p->variant_map.insert(entry.key, entry.value);
        }
        return;
    }
    // The error macro returns, leaving this dictionary unchanged.
    if (key_transfer == SideTransfer::REFUSED || value_transfer == SideTransfer::REFUSED) {
        ERR_FAIL_MSG("Cannot assign contents of \"Dictionary[" + Variant::get_type_name(source.typed_key.type) + ", " +
                     Variant::get_type_name(source.typed_value.type) + "]\" to \"Dictionary[" +
                     Variant::get_type_name(_p->typed_key.type) + ", " + Variant::get_type_name(_p->typed_value.type) +
                     "]\".");
    }

    // Convert every key, then every value; the first refusal leaves this
    // dictionary unchanged.
    const int count = int(source.variant_map.size());
    // keys[i] and values[i] belong to the i-th source entry, since both loops walk the source in
    // the same order.
    LocalVector<Variant> keys;
    LocalVector<Variant> values;
    keys.resize(count);
    values.resize(count);
    int index = 0;
    for (const KeyValue<Variant, Variant> &entry : source.variant_map) {
        Callable::CallError ce;
        if (!dictionary_detail::transfer_element(key_transfer, _p->typed_key, entry.key, keys[index], ce)) {
            const String message = "Unable to convert key from \"" + Variant::get_type_name(entry.key.get_type()) +
                                   "\" to \"" + Variant::get_type_name(_p->typed_key.type) + "\".";
            // Both macros report the same message; the first fires only for a failed construction,
            // and either way the function returns before the map is touched.
            ERR_FAIL_COND_MSG(ce.error, message);
            ERR_FAIL_MSG(message);
        }
        index++;
    }
    index = 0;
    for (const KeyValue<Variant, Variant> &entry : source.variant_map) {
        Callable::CallError ce;
        if (!dictionary_detail::transfer_element(value_transfer, _p->typed_value, entry.value, values[index], ce)) {
            const String message = "Unable to convert value at key \"" + keys[index].stringify() + "\" from \"" +
                                   Variant::get_type_name(entry.value.get_type()) + "\" to \"" +
                                   Variant::get_type_name(_p->typed_value.type) + "\".";
            ERR_FAIL_COND_MSG(ce.error, message);
            ERR_FAIL_MSG(message);
        }
        index++;
    }
    // The map is cleared only after every key and value has passed.
    _p->variant_map.clear();
    _p->variant_map.reserve(uint32_t(count));
    for (int i = 0; i < count; i++) {
        // Keys that converted to equal keys keep the first position.
        _p->variant_map[keys[i]] = values[i];
    }
}

// Each entry is validated and may be converted; a refusal returns at once, leaving entries merged
// so far in place. Without p_overwrite existing keys keep their values.
void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
    ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
    if (p_dictionary._p == _p) {
        return;
    }
    for (const KeyValue<Variant, Variant> &entry : p_dictionary._p->variant_map) {
        Variant key = entry.key;
        Variant value = entry.value;
        ERR_FAIL_COND(!_p->typed_key.validate(key, "merge"));
        ERR_FAIL_COND(!_p->typed_value.validate(value, "merge"));
        if (p_overwrite || !has(key)) {
            operator[](key) = value;
        }
    }
}

// A shallow copy with the same typing, merged into, so this dictionary stays unchanged.
Dictionary Dictionary::merged(const Dictionary &p_dictionary, bool p_overwrite) const {
    Dictionary result = recursive_duplicate(false, RESOURCE_DEEP_DUPLICATE_NONE, 0);
    result.merge(p_dictionary, p_overwrite);
    return result;
}

// An empty array answers true; a key the typing refuses is reported and answers false.
bool Dictionary::has_all(const Array &p_keys) const {
    for (int i = 0; i < p_keys.size(); i++) {
        Variant key = p_keys[i];
        ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has_all'"), false);
        if (!_p->variant_map.has(key)) {
            return false;
        }
    }
    return true;
}

// e.g. keys a then b: next(nullptr) gives a, next(a) gives b, next(b) gives nullptr; an unknown
// key also gives nullptr. The pointer is into the map and lasts until the map changes.
const Variant *Dictionary::next(const Variant *p_key) const {
    if (p_key == nullptr) {
        return _p->variant_map.is_empty() ? nullptr : &_p->variant_map.begin()->key;
    }
    Variant key = *p_key;
    ERR_FAIL_COND_V(!_p->typed_key.validate(key, "next"), nullptr);
    dictionary_detail::VariantMap::ConstIterator it = _p->variant_map.find(key);
    if (it == _p->variant_map.end()) {
        return nullptr;
    }
    ++it;
    return it == _p->variant_map.end() ? nullptr : &it->key;
}

namespace dictionary_detail {

// Key order of sort(): the less-than operator, false where it is not defined.
struct KeyLessComparator {
    // Keys whose types have no less-than, such as mixed kinds, count as equivalent for the sort.
    bool compare(const Variant &p_left, const Variant &p_right) const {
        bool valid = false;
        Variant result;
        Variant::evaluate(Variant::OP_LESS, p_left, p_right, result, valid);
        return valid && result.booleanize();
    }
};

} // namespace dictionary_detail

// Reorders the map's entries by key, which changes the iteration order every index-based method
// sees.
void Dictionary::sort() {
    ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
    _p->variant_map.sort<dictionary_detail::KeyLessComparator>();
}

Dictionary Dictionary::duplicate(bool p_deep) const {
    return recursive_duplicate(p_deep, RESOURCE_DEEP_DUPLICATE_NONE, 0);
}

Dictionary Dictionary::duplicate_deep(ResourceDeepDuplicateMode p_deep_subresources_mode) const {
    return recursive_duplicate(true, p_deep_subresources_mode, 0);
}

// Typing is copied before the depth check, so even the empty copy given back past the limit keeps
// the typing.
Dictionary Dictionary::recursive_duplicate(bool p_deep, ResourceDeepDuplicateMode p_deep_subresources_mode,
                                           int p_recursion_count) const {
    Dictionary copy;
    copy._p->typed_key = _p->typed_key;
    copy._p->typed_value = _p->typed_value;
    if (p_recursion_count > dictionary_detail::MAX_COMPARE_DEPTH) {
        ERR_PRINT("Max recursion reached");
        return copy;
    }
    copy.reserve(size());
    for (const KeyValue<Variant, Variant> &entry : _p->variant_map) {
        if (p_deep) {
            const Variant value =
                entry.value.recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count + 1);
            // In deep mode keys are duplicated too; storing through copy[key] sends each key
            // through the copy's own key check.
            const Variant key = entry.key.recursive_duplicate(true, p_deep_subresources_mode, p_recursion_count + 1);
            copy[key] = value;
        } else {
            copy[entry.key] = entry.value;
        }
    }
    // Only the outermost call ends the duplication pass, so nested calls share it.
    if (p_deep && p_recursion_count == 0) {
        // Ends the pass: resources met twice were copied once.
        Resource::_teardown_duplicate_from_variant();
    }
    return copy;
}

// The record's address, so handles sharing one record share an id.
uint64_t Dictionary::id() const {
    return uint64_t(uintptr_t(_p));
}

// Iteration.

const KeyValue<Variant, Variant> &Dictionary::ConstIterator::operator*() const {
    // The element pointer is unpacked back into the map iterator it was made from.
    return *dictionary_detail::to_map_iterator(element);
}

const KeyValue<Variant, Variant> *Dictionary::ConstIterator::operator->() const {
    return &operator*();
}

// Unpack, step, repack; an end iterator round-trips the same way.
Dictionary::ConstIterator &Dictionary::ConstIterator::operator++() {
    dictionary_detail::VariantMap::ConstIterator it = dictionary_detail::to_map_iterator(element);
    ++it;
    element = dictionary_detail::from_map_iterator(it);
    return *this;
}

Dictionary::ConstIterator Dictionary::begin() const {
    const dictionary_detail::VariantMap &map = _p->variant_map;
    return ConstIterator(dictionary_detail::from_map_iterator(map.begin()));
}

LocalVector<Variant> Dictionary::get_key_list() const {
    LocalVector<Variant> keys;
    keys.reserve(_p->variant_map.size());
    for (const KeyValue<Variant, Variant> &kv : _p->variant_map) {
        keys.push_back(kv.key);
    }
    return keys;
}

// A linear walk in map order; a negative or too-large index gives Nil.
Variant Dictionary::get_value_at_index(int p_index) const {
    int index = 0;
    for (const KeyValue<Variant, Variant> &kv : _p->variant_map) {
        if (index == p_index) {
            return kv.value;
        }
        index++;
    }
    return Variant();
}

// Element access.

Variant &Dictionary::operator[](const Variant &p_key) {
    // A refused key returns the fallback slot reset to the value default, so anything written to
    // it is lost at the next refusal.
    Variant key = p_key;
    if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
        if (_p->fallback_value == nullptr) {
            _p->fallback_value = memnew(Variant);
        }
        _p->reset_to_value_default(*_p->fallback_value);
        return *_p->fallback_value;
    }
    // Read-only: the stored value, or the default for a missing key, is copied into the scratch
    // slot; writes through the reference change only that copy.
    if (unlikely(_p->read_only)) {
        const Variant *value = _p->variant_map.getptr(key);
        if (value) {
            *_p->read_only = *value;
        } else {
            _p->reset_to_value_default(*_p->read_only);
        }
        return *_p->read_only;
    }
    // Insertion is detected by growth of the map; a new entry starts at the value default, e.g. 0
    // for typed INT rather than Nil.
    const uint32_t old_size = _p->variant_map.size();
    Variant &value = _p->variant_map[key];
    if (_p->variant_map.size() > old_size) {
        _p->reset_to_value_default(value);
    }
    return value;
}

// A missing key is reported and answers a static Nil; nothing is inserted.
const Variant &Dictionary::operator[](const Variant &p_key) const {
    static const Variant empty;
    Variant key = p_key;
    if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
        if (_p->fallback_value == nullptr) {
            _p->fallback_value = memnew(Variant);
        }
        _p->reset_to_value_default(*_p->fallback_value);
        return *_p->fallback_value;
    }
    const Variant *value = _p->variant_map.getptr(key);
    ERR_FAIL_NULL_V_MSG(value, empty,
                        "Bug: Dictionary::operator[] used when there was no value for the given key \"" +
                            key.stringify() + "\". Please report.");
    return *value;
}

const Variant *Dictionary::getptr(const Variant &p_key) const {
    // Keys that need no check are looked up directly, skipping the copy and the validation.
    if (dictionary_detail::key_needs_no_check(_p->typed_key, p_key)) {
        return _p->variant_map.getptr(p_key);
    }
    Variant key = p_key;
    if (unlikely(!_p->typed_key.validate(key, "getptr"))) {
        return nullptr;
    }
    return _p->variant_map.getptr(key);
}

// The same lookup as the const version; on a read-only record the found value is copied into the
// scratch slot, which is returned instead.
Variant *Dictionary::getptr(const Variant &p_key) {
    Variant *value = nullptr;
    if (dictionary_detail::key_needs_no_check(_p->typed_key, p_key)) {
        value = _p->variant_map.getptr(p_key);
    } else {
        Variant key = p_key;
        if (unlikely(!_p->typed_key.validate(key, "getptr"))) {
            return nullptr;
        }
        value = _p->variant_map.getptr(key);
    }
    if (value == nullptr) {
        return nullptr;
    }
    if (unlikely(_p->read_only)) {
        *_p->read_only = *value;
        return _p->read_only;
    }
    return value;
}

// Nil both for a refused key and for a missing one.
Variant Dictionary::get_valid(const Variant &p_key) const {
    Variant key = p_key;
    ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get_valid"), Variant());
    const Variant *value = _p->variant_map.getptr(key);
    return value ? *value : Variant();
}

// p_default answers a missing key and, with a report, a refused one.
Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
    Variant key = p_key;
    ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
    const Variant *value = _p->variant_map.getptr(key);
    return value ? *value : p_default;
}

// A found value is returned as stored; otherwise p_default passes the value typing, possibly
// converted, and that converted value is stored and returned.
Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
    Variant key = p_key;
    ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
    const Variant *result = getptr(key);
    if (result) {
        return *result;
    }
    Variant value = p_default;
    ERR_FAIL_COND_V(!_p->typed_value.validate(value, "add"), value);
    operator[](key) = value;
    return value;
}

// Both key and value are validated, and possibly converted, before the store; any refusal answers
// false with nothing stored.
bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
    ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
    Variant key = p_key;
    ERR_FAIL_COND_V(!_p->typed_key.validate(key, "set"), false);
    Variant value = p_value;
    ERR_FAIL_COND_V(!_p->typed_value.validate(value, "set"), false);
    _p->variant_map[key] = std::move(value);
    return true;
}

int Dictionary::size() const {
    return int(_p->variant_map.size());
}

bool Dictionary::is_empty() const {
    return _p->variant_map.size() == 0;
}

void Dictionary::clear() {
    ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
    _p->variant_map.clear();
}

// A negative capacity is refused before the conversion to unsigned.
void Dictionary::reserve(int p_new_capacity) {
    ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
    ERR_FAIL_COND_MSG(p_new_capacity < 0, "New capacity must be non-negative.");
    _p->variant_map.reserve(uint32_t(p_new_capacity));
}

bool Dictionary::has(const Variant &p_key) const {
    Variant key = p_key;
    ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has'"), false);
    return _p->variant_map.has(key);
}

// The key is checked before the read-only state, so a refused key reports as a key error; answers
// whether an entry was removed.
bool Dictionary::erase(const Variant &p_key) {
    Variant key = p_key;
    ERR_FAIL_COND_V(!_p->typed_key.validate(key, "erase"), false);
    ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
    return _p->variant_map.erase(key);
}

// The value passes the value typing first, so a convertible value matches stored converted ones;
// the first match in map order wins, and no match gives Nil.
Variant Dictionary::find_key(const Variant &p_value) const {
    Variant value = p_value;
    ERR_FAIL_COND_V(!_p->typed_value.validate(value, "find_key"), Variant());
    for (const KeyValue<Variant, Variant> &kv : _p->variant_map) {
        if (kv.value == value) {
            return kv.key;
        }
    }
    return Variant();
}

// Comparison and hashing.

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
    return recursive_equal(p_dictionary, 0);
}

bool Dictionary::operator!=(const Dictionary &p_dictionary) const {
    return !recursive_equal(p_dictionary, 0);
}

// One shared record is equal without any walk, and differing sizes end it before any lookup.
bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int p_recursion_count) const {
    if (_p == p_dictionary._p) {
        return true;
    }
    if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
        return false;
    }
    // Dictionaries holding each other answer equal at the depth limit.
    if (unlikely(p_recursion_count > dictionary_detail::MAX_COMPARE_DEPTH)) {
        ERR_FAIL_V_MSG(true, "Max recursion reached");
    }
    const int depth = p_recursion_count + 1;
    const dictionary_detail::VariantMap &theirs = p_dictionary._p->variant_map;
    // Entries are matched by key lookup, so order does not matter: {a:1, b:2} equals {b:2, a:1}.
    for (const KeyValue<Variant, Variant> &entry : _p->variant_map) {
        const Variant *counterpart = theirs.getptr(entry.key);
        if (counterpart == nullptr || !entry.value.hash_compare(*counterpart, depth, false)) {
            return false;
        }
    }
    return true;
}

uint32_t Dictionary::hash() const {
    return recursive_hash(0);
}

// Past the depth limit it reports and answers 0; otherwise the DICTIONARY tag seeds the digest and
// each key then its value is folded in, in map order.
uint32_t Dictionary::recursive_hash(int p_recursion_count) const {
    if (unlikely(p_recursion_count > dictionary_detail::MAX_COMPARE_DEPTH)) {
        ERR_FAIL_V_MSG(0, "Max recursion reached");
    }
    const int depth = p_recursion_count + 1;
    uint32_t digest = hash_murmur3_step_32(Variant::DICTIONARY, HASH_MURMUR3_DEFAULT_SEED);
    for (const KeyValue<Variant, Variant> &entry : _p->variant_map) {
        digest = hash_murmur3_step_32(entry.key.recursive_hash(depth), digest);
        digest = hash_murmur3_step_32(entry.value.recursive_hash(depth), digest);
    }
    return hash_murmur3_finalize(digest);
}

// Key and value lists.

Array Dictionary::keys() const {
    // A list of the keys in map order, typed like the key side.
    return dictionary_detail::list_side(
        _p->variant_map, _p->typed_key,
        [](const KeyValue<Variant, Variant> &p_entry) -> const Variant & { return p_entry.key; });
}

Array Dictionary::values() const {
    return dictionary_detail::list_side(
        _p->variant_map, _p->typed_value,
        [](const KeyValue<Variant, Variant> &p_entry) -> const Variant & { return p_entry.value; });
}

// Typing.

void Dictionary::set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script,
                           uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
    // Typing needs a writable, empty record with one user that is still untyped; other handles of
    // a shared record would otherwise see the typing change under them.
    ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
    ERR_FAIL_COND_MSG(_p->variant_map.size() > 0, "Type can only be set when dictionary is empty.");
    ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when dictionary has no more than one user.");
    ERR_FAIL_COND_MSG(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL,
                      "Type can only be set once.");
    ERR_FAIL_COND_MSG((p_key_class_name != StringName() && p_key_type != Variant::OBJECT) ||
                          (p_value_class_name != StringName() && p_value_type != Variant::OBJECT),
                      "Class names can only be set for type OBJECT.");
    (void)p_key_script; // Script-typed containers come with the script layer.
    (void)p_value_script;

    // The where strings name each side in validation messages.
    _p->typed_key.type = Variant::Type(p_key_type);
    _p->typed_key.class_name = p_key_class_name;
    _p->typed_key.where = "TypedDictionary.Key";
    _p->typed_value.type = Variant::Type(p_value_type);
    _p->typed_value.class_name = p_value_class_name;
    _p->typed_value.where = "TypedDictionary.Value";
}

// Both sides are typed without a script.
void Dictionary::set_typed(const ContainerType &p_key_type, const ContainerType &p_value_type) {
    set_typed(p_key_type.builtin_type, p_key_type.class_name, Variant(), p_value_type.builtin_type,
              p_value_type.class_name, Variant());
}

bool Dictionary::is_typed() const {
    return is_typed_key() || is_typed_value();
}

bool Dictionary::is_typed_key() const {
    return _p->typed_key.type != Variant::NIL;
}

bool Dictionary::is_typed_value() const {
    return _p->typed_value.type != Variant::NIL;
}

// Type and class name must match on both sides.
bool Dictionary::is_same_typed(const Dictionary &p_other) const {
    return is_same_typed_key(p_other) && is_same_typed_value(p_other);
}

bool Dictionary::is_same_typed_key(const Dictionary &p_other) const {
    return _p->typed_key == p_other._p->typed_key;
}

bool Dictionary::is_same_typed_value(const Dictionary &p_other) const {
    return _p->typed_value == p_other._p->typed_value;
}

ContainerType Dictionary::get_key_type() const {
    ContainerType type;
    type.builtin_type = _p->typed_key.type;
    type.class_name = _p->typed_key.class_name;
    return type;
}

ContainerType Dictionary::get_value_type() const {
    ContainerType type;
    type.builtin_type = _p->typed_value.type;
    type.class_name = _p->typed_value.class_name;
    return type;
}

uint32_t Dictionary::get_typed_key_builtin() const {
    return _p->typed_key.type;
}

uint32_t Dictionary::get_typed_value_builtin() const {
    return _p->typed_value.type;
}

StringName Dictionary::get_typed_key_class_name() const {
    return _p->typed_key.class_name;
}

StringName Dictionary::get_typed_value_class_name() const {
    return _p->typed_value.class_name;
}

// This layer keeps no scripts, so both getters answer a null object.
Variant Dictionary::get_typed_key_script() const {
    return Variant(static_cast<Object *>(nullptr));
}

Variant Dictionary::get_typed_value_script() const {
    return Variant(static_cast<Object *>(nullptr));
}

// Read-only state.

void Dictionary::make_read_only() {
    // Repeated calls keep the one slot; every handle sharing the record becomes read-only.
    if (_p->read_only == nullptr) {
        _p->read_only = memnew(Variant);
    }
}

bool Dictionary::is_read_only() const {
    return _p->read_only != nullptr;
}

// Each default-constructed handle gets its own new record.
Dictionary::Dictionary() : _p(memnew(DictionaryPrivate)) {}

// _p is cleared first so _ref has no old record to drop.
Dictionary::Dictionary(const Dictionary &p_from) {
    _p = nullptr;
    _ref(p_from);
}

Dictionary::~Dictionary() {
    if (_p) {
        _unref();
    }
}
