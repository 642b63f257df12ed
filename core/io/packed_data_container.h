#pragma once

#include "core/io/resource.h"
#include "core/templates/hash_map.h"

// An Array or Dictionary packed into one flat byte array. Reads walk the
// bytes, decode only the leaf asked for and hand out nested containers as
// PackedDataContainerRef views into the same bytes.
class PackedDataContainer : public Resource {
    ZYCLASS(PackedDataContainer, Resource);

    friend class PackedDataContainerRef;

    Vector<uint8_t> data;
    int datalen = 0;

    uint32_t _pack(const Variant &p_data, Vector<uint8_t> &tmpdata, HashMap<String, uint32_t> &string_cache,
                   int p_depth, Error &r_error);
    Variant _get_at_ofs(uint32_t p_ofs, const uint8_t *p_buf, bool &err) const;
    int _size(uint32_t p_ofs) const;
    Variant _key_at_ofs(uint32_t p_ofs, const Variant &p_key, bool &err) const;
    Variant _iter_get_ofs(const Variant &p_iter, uint32_t p_offset);
    Variant _iter_init_ofs(const Array &p_iter, uint32_t p_offset);
    Variant _iter_next_ofs(const Array &p_iter, uint32_t p_offset);

    void _set_data(const Vector<uint8_t> &p_data);
    Vector<uint8_t> _get_data() const;
    Variant _iter_init(const Array &p_iter) { return _iter_init_ofs(p_iter, 0); }
    Variant _iter_next(const Array &p_iter) { return _iter_next_ofs(p_iter, 0); }
    Variant _iter_get(const Variant &p_iter) { return _iter_get_ofs(p_iter, 0); }

protected:
    static void _bind_methods();

public:
    Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const override;
    Error pack(const Variant &p_data);
    int size() const;
};

// A view of one nested container of a PackedDataContainer.
class PackedDataContainerRef : public RefCounted {
    ZYCLASS(PackedDataContainerRef, RefCounted);

    friend class PackedDataContainer;

    uint32_t offset = 0;
    Ref<PackedDataContainer> from;

    Variant _iter_init(const Array &p_iter) { return from->_iter_init_ofs(p_iter, offset); }
    Variant _iter_next(const Array &p_iter) { return from->_iter_next_ofs(p_iter, offset); }
    Variant _iter_get(const Variant &p_iter) { return from->_iter_get_ofs(p_iter, offset); }

protected:
    static void _bind_methods();

public:
    Variant getvar(const Variant &p_key, bool *r_valid = nullptr) const override;
    int size() const { return from->_size(offset); }
};
