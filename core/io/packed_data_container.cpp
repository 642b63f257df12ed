/*
 * Packs an Array or Dictionary into one flat byte buffer and reads it back in place. The buffer is
 * a tree of records linked by byte offsets. A container record holds a type tag, an element count
 * and fixed-size slots that point to its children, and each leaf is a Variant in the marshalls
 * encoding. _pack builds the buffer depth first with the root at offset 0. Lookups and the
 * iteration hooks start from a record's offset, check bounds against the stored bytes and decode
 * only what they return.
 */
#include "core/io/packed_data_container.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"

#include <algorithm>
#include <cstring>
#include <vector>

// The record check, done in 64 bits so that a stored offset near the top of
// the 32-bit range cannot wrap around it.
#define PDC_FAIL_OFS_OUTSIDE(m_ofs, m_retval)                                                                          \
    if (unlikely(uint64_t(m_ofs) + 4 > uint64_t(data.size()))) {                                                       \
        _err_print_error(FUNCTION_STR, __FILE__, __LINE__,                                                             \
                         "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: " #m_retval);            \
        return m_retval;                                                                                               \
    } else                                                                                                             \
        ((void)0)

namespace {

// A container record starts with one of these tags, then a count, then count slots. Each array
// slot is 4 bytes (the child's offset). Each dictionary slot is 12 bytes (key hash, key offset,
// value offset).
constexpr uint32_t PACKED_TYPE_DICT = 0xFFFFFFFF;
constexpr uint32_t PACKED_TYPE_ARRAY = 0xFFFFFFFE;
constexpr int PACKED_ARRAY_SLOT = 4;
constexpr int PACKED_DICT_SLOT = 12;

uint32_t packed_word(const uint8_t *p_buf, uint32_t p_ofs) {
    uint32_t word;
    // memcpy allows offsets that are not 4-aligned. Words are kept in host byte order, with no
    // swap.
    memcpy(&word, p_buf + p_ofs, 4);
    return word;
}

void packed_put_word(uint8_t *p_buf, uint32_t p_ofs, uint32_t p_word) {
    memcpy(p_buf + p_ofs, &p_word, 4);
}

// Whether the record at p_ofs, with its count and p_count slots of
// p_slot_size bytes, lies within p_size bytes. Stored data may be hostile.
bool packed_record_fits(uint32_t p_ofs, uint32_t p_count, int p_slot_size, int p_size) {
    // Example: p_ofs 0xFFFFFFF8 with no slots gives 0x100000000, which no int size can reach. In
    // 32-bit math it would wrap to 0 and pass.
    return uint64_t(p_ofs) + 8 + uint64_t(p_count) * uint64_t(p_slot_size) <= uint64_t(p_size);
}

// Sort record for dictionary entries. The hash is kept beside the key so it is computed once per
// entry.
struct PackedDictEntry {
    uint32_t hash;
    Variant key;
};

} // namespace

// ---------------------------------------------------------------------------
// Packing

uint32_t PackedDataContainer::_pack(const Variant &p_data, Vector<uint8_t> &tmpdata,
                                    HashMap<String, uint32_t> &string_cache, int p_depth, Error &r_error) {
    // Once r_error is set, every later call returns 0 at once, so a failed pack unwinds without
    // writing more. Each call appends its value at the end of tmpdata and returns the offset where
    // that value starts.
    if (r_error != OK) {
        return 0;
    }
    // A value that contains itself has no packed form.
    if (p_depth > Variant::MAX_RECURSION_DEPTH) {
        r_error = ERR_OUT_OF_MEMORY;
        ERR_FAIL_V_MSG(0, "Potential infinite recursion detected. Bailing.");
    }
    switch (p_data.get_type()) {
        case Variant::STRING: {
            const String text = p_data;
            // Equal strings are stored once. A repeat returns the offset of the first copy, which
            // the cache records before falling through to encode it.
            if (const uint32_t *known = string_cache.getptr(text)) {
                return *known;
            }
            string_cache[text] = uint32_t(tmpdata.size());
            [[fallthrough]];
        }
        default: {
            // Leaves, Callable and Signal included: their encoding.
            const uint32_t pos = uint32_t(tmpdata.size());
            int len = 0;
            // The first call, with a null buffer, only measures. The buffer then grows by exactly
            // the encoded length before the second call writes into it.
            encode_variant(p_data, nullptr, len, false);
            tmpdata.resize(tmpdata.size() + len);
            encode_variant(p_data, tmpdata.ptrw() + pos, len, false);
            return pos;
        }
        case Variant::RID:
        case Variant::OBJECT:
            // Resource ids and objects are not kept; they pack as a nil leaf.
            return _pack(Variant(), tmpdata, string_cache, p_depth, r_error);
        case Variant::DICTIONARY: {
            const Dictionary d = p_data;
            const uint32_t count = uint32_t(d.size());
            const uint32_t pos = uint32_t(tmpdata.size());
            // The slots are reserved before any child is packed, so the record stays contiguous.
            // For example, 2 entries at pos 0 take bytes 0-31, and their children start at 32.
            tmpdata.resize(tmpdata.size() + 8 + count * PACKED_DICT_SLOT);
            packed_put_word(tmpdata.ptrw(), pos, PACKED_TYPE_DICT);
            packed_put_word(tmpdata.ptrw(), pos + 4, count);

            std::vector<PackedDictEntry> entries;
            entries.reserve(count);
            for (const KeyValue<Variant, Variant> &kv : d) {
                entries.push_back({kv.key.hash(), kv.key});
            }
            // Ordering by key hash keeps equal hashes together, which lets _key_at_ofs stop once
            // it has passed the run of matching hashes.
            std::stable_sort(entries.begin(), entries.end(),
                             [](const PackedDictEntry &a, const PackedDictEntry &b) { return a.hash < b.hash; });
            for (uint32_t i = 0; i < count; i++) {
                const uint32_t slot = pos + 8 + i * PACKED_DICT_SLOT;
                const uint32_t key_ofs = _pack(entries[i].key, tmpdata, string_cache, p_depth + 1, r_error);
                const uint32_t value_ofs = _pack(d[entries[i].key], tmpdata, string_cache, p_depth + 1, r_error);
                // The pointer is fetched again after the recursive calls, because packing children
                // resizes tmpdata and may move its storage.
                packed_put_word(tmpdata.ptrw(), slot, entries[i].hash);
                packed_put_word(tmpdata.ptrw(), slot + 4, key_ofs);
                packed_put_word(tmpdata.ptrw(), slot + 8, value_ofs);
            }
            return pos;
        }
        case Variant::ARRAY: {
            const Array a = p_data;
            const uint32_t count = uint32_t(a.size());
            const uint32_t pos = uint32_t(tmpdata.size());
            tmpdata.resize(tmpdata.size() + 8 + count * PACKED_ARRAY_SLOT);
            packed_put_word(tmpdata.ptrw(), pos, PACKED_TYPE_ARRAY);
            packed_put_word(tmpdata.ptrw(), pos + 4, count);
            for (uint32_t i = 0; i < count; i++) {
                const uint32_t element_ofs = _pack(a[int(i)], tmpdata, string_cache, p_depth + 1, r_error);
                packed_put_word(tmpdata.ptrw(), pos + 8 + i * PACKED_ARRAY_SLOT, element_ofs);
            }
            return pos;
        }
    }
}

Error PackedDataContainer::pack(const Variant &p_data) {
    ERR_FAIL_COND_V_MSG(p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY,
                        ERR_INVALID_DATA, "PackedDataContainer can pack only Array and Dictionary type.");
    Vector<uint8_t> tmpdata;
    HashMap<String, uint32_t> string_cache;
    Error err = OK;
    // The root goes into an empty buffer, so it lands at offset 0, where size(), getvar() and
    // iteration begin.
    _pack(p_data, tmpdata, string_cache, 0, err);
    if (err != OK) {
        return err;
    }
    // data is replaced only after a complete pack, so a failed pack keeps the old contents.
    data = tmpdata;
    datalen = int(data.size());
    return OK;
}

// Backs the stored __data__ property, so loaded bytes are taken as they are and checked only when
// read.
void PackedDataContainer::_set_data(const Vector<uint8_t> &p_data) {
    data = p_data;
    datalen = int(data.size());
}

Vector<uint8_t> PackedDataContainer::_get_data() const {
    return data;
}

// ---------------------------------------------------------------------------
// Reading

Variant PackedDataContainer::_get_at_ofs(uint32_t p_ofs, const uint8_t *p_buf, bool &err) const {
    PDC_FAIL_OFS_OUTSIDE(p_ofs, Variant());
    const uint32_t type = packed_word(p_buf, p_ofs);
    // A container tag is not decoded. The result is a view holding a strong reference to this
    // container and the record's offset, so nested data is read only when accessed.
    if (type == PACKED_TYPE_ARRAY || type == PACKED_TYPE_DICT) {
        Ref<PackedDataContainerRef> view;
        view.instantiate();
        view->from = Ref<PackedDataContainer>(const_cast<PackedDataContainer *>(this));
        view->offset = p_ofs;
        return view;
    }
    Variant v;
    // The decoder may use every byte from p_ofs to the end of the data, and objects are refused.
    const Error rerr = decode_variant(v, p_buf + p_ofs, datalen - int(p_ofs), nullptr, false);
    if (rerr != OK) {
        err = true;
        ERR_FAIL_COND_V_MSG(rerr != OK, Variant(), "Error when trying to decode Variant.");
    }
    return v;
}

int PackedDataContainer::_size(uint32_t p_ofs) const {
    // Returns 0 when the offset or the count word lies outside the data, -1 for a leaf, and
    // otherwise the stored count.
    PDC_FAIL_OFS_OUTSIDE(p_ofs, 0);
    const uint8_t *rd = data.ptr();
    const uint32_t type = packed_word(rd, p_ofs);
    if (type != PACKED_TYPE_ARRAY && type != PACKED_TYPE_DICT) {
        return -1;
    }
    ERR_FAIL_COND_V(!packed_record_fits(p_ofs, 0, 0, datalen), 0);
    return int(packed_word(rd, p_ofs + 4));
}

Variant PackedDataContainer::_key_at_ofs(uint32_t p_ofs, const Variant &p_key, bool &err) const {
    PDC_FAIL_OFS_OUTSIDE(p_ofs, Variant());
    const uint8_t *rd = data.ptr();
    const uint32_t type = packed_word(rd, p_ofs);
    // err starts true and is cleared only on the paths that find an element, so every early return
    // reports failure.
    err = true;
    if (type != PACKED_TYPE_ARRAY && type != PACKED_TYPE_DICT) {
        return Variant();
    }
    ERR_FAIL_COND_V(!packed_record_fits(p_ofs, 0, 0, datalen), Variant());
    const uint32_t count = packed_word(rd, p_ofs + 4);
    const int slot_size = type == PACKED_TYPE_ARRAY ? PACKED_ARRAY_SLOT : PACKED_DICT_SLOT;
    // The whole slot table is checked once here, so every slot read below stays within the data.
    ERR_FAIL_COND_V(!packed_record_fits(p_ofs, count, slot_size, datalen), Variant());

    if (type == PACKED_TYPE_ARRAY) {
        // Array indices must be numbers, and a FLOAT key is converted to an integer. For example,
        // a count of 3 accepts indices 0 to 2.
        if (p_key.get_type() != Variant::INT && p_key.get_type() != Variant::FLOAT) {
            return Variant();
        }
        const int64_t idx = int64_t(p_key);
        if (idx < 0 || idx >= int64_t(count)) {
            return Variant();
        }
        err = false;
        // The element's own decode can set err back to true.
        return _get_at_ofs(packed_word(rd, p_ofs + 8 + uint32_t(idx) * PACKED_ARRAY_SLOT), rd, err);
    }

    const uint32_t hash = p_key.hash();
    bool seen_hash = false;
    for (uint32_t i = 0; i < count; i++) {
        const uint32_t slot = p_ofs + 8 + i * PACKED_DICT_SLOT;
        // Slots are sorted by hash, so once the matching run is passed nothing later can match.
        // Before the run is reached, the scan just moves on.
        if (packed_word(rd, slot) != hash) {
            if (seen_hash) {
                break;
            }
            continue;
        }
        seen_hash = true;
        bool key_err = false;
        // Equal hashes do not prove equal keys, so the stored key is decoded and compared.
        const Variant key = _get_at_ofs(packed_word(rd, slot + 4), rd, key_err);
        // A key that cannot be decoded ends the lookup as a failure instead of skipping the slot.
        if (key_err) {
            return Variant();
        }
        if (key == p_key) {
            err = false;
            return _get_at_ofs(packed_word(rd, slot + 8), rd, err);
        }
    }
    return Variant();
}

Variant PackedDataContainer::getvar(const Variant &p_key, bool *r_valid) const {
    bool err = false;
    const Variant ret = _key_at_ofs(0, p_key, err);
    if (!err) {
        if (r_valid) {
            *r_valid = true;
        }
        return ret;
    }
    // Not an element: the resource's own properties stay reachable by name.
    return Object::getvar(p_key, r_valid);
}

int PackedDataContainer::size() const {
    return _size(0);
}

Variant PackedDataContainer::_iter_init_ofs(const Array &p_iter, uint32_t p_offset) {
    const int size = _size(p_offset);
    // Iteration keeps its position as element 0 of a one-element array. An empty container, or a
    // state array of any other length, stops iteration before it starts.
    if (size == 0 || p_iter.size() != 1) {
        return false;
    }
    Array iter = p_iter; // Shares the caller's array.
    iter[0] = 0;
    return true;
}

Variant PackedDataContainer::_iter_next_ofs(const Array &p_iter, uint32_t p_offset) {
    const int size = _size(p_offset);
    if (p_iter.size() != 1) {
        return false;
    }
    const int pos = p_iter[0];
    if (pos < 0 || pos >= size) {
        return false;
    }
    Array iter = p_iter;
    // Example: with size 3, position 1 becomes 2 and true is returned; from 2 it becomes 3, and
    // false ends the loop.
    iter[0] = pos + 1;
    return pos + 1 != size;
}

Variant PackedDataContainer::_iter_get_ofs(const Variant &p_iter, uint32_t p_offset) {
    const int size = _size(p_offset);
    const int pos = p_iter;
    if (pos < 0 || pos >= size) {
        return Variant();
    }
    const uint8_t *rd = data.ptr();
    const uint32_t type = packed_word(rd, p_offset);
    const int slot_size = type == PACKED_TYPE_ARRAY ? PACKED_ARRAY_SLOT : PACKED_DICT_SLOT;
    // size is the stored count, so the slot table is checked again before slot pos is read.
    ERR_FAIL_COND_V(!packed_record_fits(p_offset, uint32_t(size), slot_size, datalen), Variant());
    bool err = false;
    if (type == PACKED_TYPE_ARRAY) {
        return _get_at_ofs(packed_word(rd, p_offset + 8 + uint32_t(pos) * PACKED_ARRAY_SLOT), rd, err);
    }
    if (type == PACKED_TYPE_DICT) {
        // For a dictionary the slot's key offset (+4) is followed, so iteration yields keys, not
        // values.
        return _get_at_ofs(packed_word(rd, p_offset + 8 + uint32_t(pos) * PACKED_DICT_SLOT + 4), rd, err);
    }
    ERR_FAIL_V(Variant());
}

void PackedDataContainer::_bind_methods() {
    ClassDB::bind_method("_set_data", &PackedDataContainer::_set_data);
    ClassDB::bind_method("_get_data", &PackedDataContainer::_get_data);
    ClassDB::bind_method("_iter_init", &PackedDataContainer::_iter_init);
    ClassDB::bind_method("_iter_get", &PackedDataContainer::_iter_get);
    ClassDB::bind_method("_iter_next", &PackedDataContainer::_iter_next);
    ClassDB::bind_method("pack", &PackedDataContainer::pack);
    ClassDB::bind_method("size", &PackedDataContainer::size);
    // STORAGE | INTERNAL saves the packed bytes with the resource through _get_data and restores
    // them through _set_data.
    ADD_PROPERTY(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "__data__", PROPERTY_HINT_NONE, "",
                              PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL),
                 "_set_data", "_get_data");
}

// ---------------------------------------------------------------------------
// Views

Variant PackedDataContainerRef::getvar(const Variant &p_key, bool *r_valid) const {
    bool err = false;
    // Looks the key up in the nested record at offset. Unlike the container's getvar there is no
    // fallback to object properties, so r_valid is just the lookup result.
    const Variant ret = from->_key_at_ofs(offset, p_key, err);
    if (r_valid) {
        *r_valid = !err;
    }
    return ret;
}

void PackedDataContainerRef::_bind_methods() {
    // Views expose size and iteration, but not pack or the data property.
    ClassDB::bind_method("size", &PackedDataContainerRef::size);
    ClassDB::bind_method("_iter_init", &PackedDataContainerRef::_iter_init);
    ClassDB::bind_method("_iter_get", &PackedDataContainerRef::_iter_get);
    ClassDB::bind_method("_iter_next", &PackedDataContainerRef::_iter_next);
}
