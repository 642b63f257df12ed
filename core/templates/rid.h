/*
 * Wraps a 64-bit resource id in a value type usable in constant expressions, ordered by the raw id
 * so that handles can key sorted containers.
 */
#pragma once

#include <cstdint>

// Opaque handle to a server-side resource: a 64-bit id, 0 meaning none.
class RID {
    uint64_t _id = 0;

public:
    constexpr RID() = default;

    // Takes the raw id as given, with no check, so any value becomes a handle.
    static constexpr RID from_uint64(uint64_t p_id) {
        RID rid;
        rid._id = p_id;
        return rid;
    }

    constexpr uint64_t get_id() const { return _id; }
    constexpr bool is_valid() const { return _id != 0; }
    constexpr bool is_null() const { return _id == 0; }

    constexpr bool operator==(const RID &p_rid) const { return _id == p_rid._id; }
    constexpr bool operator!=(const RID &p_rid) const { return _id != p_rid._id; }
    constexpr bool operator<(const RID &p_rid) const { return _id < p_rid._id; }
    constexpr bool operator<=(const RID &p_rid) const { return _id <= p_rid._id; }
    constexpr bool operator>(const RID &p_rid) const { return _id > p_rid._id; }
    constexpr bool operator>=(const RID &p_rid) const { return _id >= p_rid._id; }
};
