/*
 * Tests the byte layout PackedDataContainer produces, reading elements straight from those bytes,
 * iteration order, and how bad input or bad bytes are refused. The helpers pack a value and expect
 * OK, fetch the packed bytes through the "__data__" property, and read one host-order 32-bit word
 * at a byte offset. Each test inspects words at fixed offsets or goes through getvar, size and the
 * script iteration calls.
 */
#include "core/error/error_capture.h"

#include "core/io/packed_data_container.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies through memcpy so any offset can be read without an aligned pointer; the caller must keep
// p_offset + 4 within the vector, as nothing here checks it.
uint32_t pdc_word(const Vector<uint8_t> &p_bytes, int p_offset) {
    uint32_t word;
    memcpy(&word, p_bytes.ptr() + p_offset, 4);
    return word;
}

Ref<PackedDataContainer> packed(const Variant &p_value) {
    Ref<PackedDataContainer> pdc;
    pdc.instantiate();
    EXPECT_EQ(pdc->pack(p_value), OK);
    return pdc;
}

Vector<uint8_t> pdc_bytes_of(const Ref<PackedDataContainer> &p_pdc) {
    return p_pdc->get("__data__");
}

TEST(PackedDataContainer, Layout) {
    const Vector<uint8_t> empty_array = pdc_bytes_of(packed(Array()));
    ASSERT_EQ(empty_array.size(), 8);
    // An empty array packs to 8 bytes: a leading marker word, then an element count of 0.
    EXPECT_EQ(pdc_word(empty_array, 0), 0xFFFFFFFEu);
    EXPECT_EQ(pdc_word(empty_array, 4), 0u);
    const Vector<uint8_t> empty_dict = pdc_bytes_of(packed(Dictionary()));
    // Only the leading word tells a dictionary record from an array record.
    EXPECT_EQ(pdc_word(empty_dict, 0), 0xFFFFFFFFu);

    Array one;
    one.push_back(1);
    const Vector<uint8_t> bytes = pdc_bytes_of(packed(one));
    // 20 bytes: the 8-byte array header, one 4-byte slot, and an 8-byte int record (type word,
    // then value).
    ASSERT_EQ(bytes.size(), 20);
    // The slot holds the byte offset of the element's record, 12, which sits right after the slot.
    EXPECT_EQ(pdc_word(bytes, 8), 12u);
    EXPECT_EQ(pdc_word(bytes, 12), uint32_t(Variant::INT));
    EXPECT_EQ(pdc_word(bytes, 16), 1u);

    Array strings;
    strings.push_back("same");
    strings.push_back("same");
    const Vector<uint8_t> shared = pdc_bytes_of(packed(strings));
    // Equal strings share one record, so both slots hold the same offset and the total is 16
    // (header plus two slots) plus a single 12-byte string record.
    EXPECT_EQ(pdc_word(shared, 8), pdc_word(shared, 12));
    EXPECT_EQ(shared.size(), 16 + 12);
}

TEST(PackedDataContainer, ReadsWithoutUnpacking) {
    Ref<Resource> res;
    res.instantiate();
    Dictionary inner;
    inner["x"] = Projection();
    inner[2] = Color(1, 0, 0, 1);
    Array value;
    value.push_back(Vector2i(4, 5));
    value.push_back(inner);
    value.push_back(res);
    value.push_back(::RID::from_uint64(9));
    Ref<PackedDataContainer> pdc = packed(value);
    EXPECT_EQ(pdc->size(), 4);

    bool valid = false;
    EXPECT_EQ(pdc->getvar(0, &valid), Variant(Vector2i(4, 5)));
    EXPECT_TRUE(valid);
    // A nested dictionary comes back as an object view over the same bytes, not as a Dictionary.
    EXPECT_EQ(pdc->getvar(1.9, &valid).get_type(), Variant::OBJECT); // Truncated to 1.
    Ref<PackedDataContainerRef> view = pdc->getvar(1, &valid);
    ASSERT_TRUE(view.is_valid());
    EXPECT_EQ(view->size(), 2);
    EXPECT_EQ(view->getvar("x", &valid), Variant(Projection()));
    EXPECT_EQ(view->getvar(2, &valid), Variant(Color(1, 0, 0, 1)));
    EXPECT_TRUE(valid);
    // A missing key sets valid to false.
    view->getvar("missing", &valid);
    EXPECT_FALSE(valid);
    EXPECT_EQ(pdc->getvar(2), Variant()); // Objects and RIDs are stored as nil.
    EXPECT_EQ(pdc->getvar(3), Variant());

    // Failed element access on the root falls back to properties.
    EXPECT_EQ(pdc->getvar(-1, &valid), Variant());
    // -1 is no element, and no property has that name either, so valid ends false.
    EXPECT_FALSE(valid);
    pdc->set_name("named");
    // A name that is no element falls through to the container's own properties.
    EXPECT_EQ(pdc->getvar("resource_name", &valid), Variant("named"));
    EXPECT_TRUE(valid);
}

TEST(PackedDataContainer, IteratesInHashOrder) {
    Dictionary dict;
    for (int i = 0; i < 8; i++) {
        // Keys 0, 7, ..., 49, with each value equal to its key divided by 7.
        dict[i * 7] = i;
    }
    Ref<PackedDataContainer> pdc = packed(dict);
    Array state;
    // The one-element state array carries the cursor between the iteration calls, as a script
    // for-loop would.
    state.push_back(Variant());
    std::vector<uint32_t> hashes;
    int count = 0;
    // _iter_init returns false when there is nothing to visit, so the loop body never runs for an
    // empty container.
    if (bool(pdc->call("_iter_init", state))) {
        do {
            // _iter_get takes the cursor itself, not the state array.
            const Variant key = pdc->call("_iter_get", state[0]);
            hashes.push_back(key.hash());
            EXPECT_EQ(pdc->getvar(key), dict[key]);
            count++;
        } while (bool(pdc->call("_iter_next", state)));
    }
    EXPECT_EQ(count, 8);
    // Keys are visited in ascending hash order, not in insertion order.
    EXPECT_TRUE(std::is_sorted(hashes.begin(), hashes.end()));
}

TEST(PackedDataContainer, RefusesWhatItCannotPack) {
    Ref<PackedDataContainer> pdc = packed(Array());
    ErrorCapture capture;
    // Only Array and Dictionary can be packed; the error leaves the earlier 8 bytes in place.
    EXPECT_EQ(pdc->pack(1), ERR_INVALID_DATA);
    EXPECT_EQ(capture.reports[0].message, "PackedDataContainer can pack only Array and Dictionary type.");
    EXPECT_EQ(pdc_bytes_of(pdc).size(), 8); // Kept.

    Array self;
    self.push_back(self);
    // An array that contains itself cannot be packed either, and again the old bytes stay.
    EXPECT_NE(pdc->pack(self), OK);
    EXPECT_EQ(pdc_bytes_of(pdc).size(), 8);
    // Clearing removes the array's reference to itself.
    self.clear();

    Ref<PackedDataContainer> empty;
    empty.instantiate();
    capture.reports.clear();
    EXPECT_EQ(empty->size(), 0);
    // With no bytes at all, size() fails its bounds check and returns 0.
    EXPECT_EQ(capture.single_error(), "Condition \"p_ofs + 4 > (uint32_t)data.size()\" is true. Returning: 0");
}

TEST(PackedDataContainer, HostileBytesAreNotReadPastTheirEnd) {
    // An array record claiming more slots than the bytes hold, and a slot
    // pointing outside them.
    const uint32_t words[][3] = {{0xFFFFFFFE, 1000, 0}, {0xFFFFFFFE, 1, 4000}, {0xFFFFFFFF, 1, 0}};
    // The three records: a count of 1000 slots in 12 bytes, one slot pointing 4000 bytes in, and a
    // dictionary header with no room for its entries.
    for (const auto &w : words) {
        Vector<uint8_t> bytes;
        bytes.resize(12);
        memcpy(bytes.ptrw(), w, 12);
        Ref<PackedDataContainer> pdc;
        pdc.instantiate();
        pdc->set("__data__", bytes);
        ErrorCapture capture;
        bool valid = true;
        pdc->getvar(0, &valid);
        Array state;
        state.push_back(Variant());
        if (bool(pdc->call("_iter_init", state))) {
            // Each record must raise at least one error report, from getvar or iteration, rather
            // than being read past its end.
            pdc->call("_iter_get", 0);
        }
        EXPECT_FALSE(capture.reports.empty());
    }
}

} // namespace
