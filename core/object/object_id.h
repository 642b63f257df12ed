#pragma once

#include "core/templates/hashfuncs.h"

#include <cstdint>

// Identifier of an object in ObjectDB. Layout: slot index in bits 0-23, the
// slot's validator in bits 24-62, the reference-counted flag in bit 63.
// 0 is the null identifier; validators are never 0, so no live object has it.
class ObjectID {
    uint64_t id = 0;

public:
    static constexpr int SLOT_BITS = 24;
    static constexpr uint64_t SLOT_MASK = (uint64_t(1) << SLOT_BITS) - 1;
    static constexpr int VALIDATOR_BITS = 39;
    static constexpr uint64_t VALIDATOR_MASK = (uint64_t(1) << VALIDATOR_BITS) - 1;
    static constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

    constexpr ObjectID() = default;
    constexpr explicit ObjectID(uint64_t p_id) : id(p_id) {}
    constexpr explicit ObjectID(int64_t p_id) : id(uint64_t(p_id)) {}

    constexpr bool is_ref_counted() const { return (id & REF_COUNTED_BIT) != 0; }
    constexpr bool is_valid() const { return id != 0; }
    constexpr bool is_null() const { return id == 0; }

    constexpr uint32_t get_slot() const { return uint32_t(id & SLOT_MASK); }
    constexpr uint64_t get_validator() const { return (id >> SLOT_BITS) & VALIDATOR_MASK; }

    constexpr operator uint64_t() const { return id; }
    constexpr operator int64_t() const { return int64_t(id); }

    uint32_t hash() const { return hash_wang_64_to_32(id); }

    constexpr bool operator==(const ObjectID &p_id) const { return id == p_id.id; }
    constexpr bool operator!=(const ObjectID &p_id) const { return id != p_id.id; }
    constexpr bool operator<(const ObjectID &p_id) const { return id < p_id.id; }

    constexpr void operator=(int64_t p_int64) { id = uint64_t(p_int64); }
    constexpr void operator=(uint64_t p_uint64) { id = p_uint64; }
};

static_assert(sizeof(ObjectID) == sizeof(uint64_t), "ObjectID must be 64 bits.");
