/*
 * Encodes Variants to bytes with encode_variant and decodes them with decode_variant, checking
 * sizes, layouts and refusals. Each encoding starts with a 32-bit header whose low byte is the
 * type, and whose higher bits carry flags such as ENCODED_WIDE and ENCODED_OBJECT_AS_ID.
 * Hand-built inputs are assembled word by word with append, and decode reads from a copy of
 * exactly the given size. Hostile, truncated and too-deep inputs must fail with the check named in
 * the captured report, and objects travel whole only when both sides allow it.
 */
#include "core/error/error_capture.h"

#include "core/io/marshalls.h"
#include "core/io/resource.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Runs encode_variant twice. A null buffer asks only for the length. The real pass then writes
// into a buffer filled with 0xCD, so a byte left unwritten stays visible. Both passes must agree
// on the length.
std::vector<uint8_t> encode(const Variant &p_value, bool p_full_objects = false) {
    int len = 0;
    EXPECT_EQ(encode_variant(p_value, nullptr, len, p_full_objects), OK);
    std::vector<uint8_t> bytes(size_t(len), 0xCD);
    int written = 0;
    EXPECT_EQ(encode_variant(p_value, bytes.data(), written, p_full_objects), OK);
    EXPECT_EQ(written, len);
    return bytes;
}

// memcpy reads the word without an unaligned access; the value is in host byte order.
uint32_t word_at(const std::vector<uint8_t> &p_bytes, size_t p_offset) {
    uint32_t word;
    memcpy(&word, p_bytes.data() + p_offset, 4);
    return word;
}

// Appends the raw bytes of p_value in host byte order, as the hand-built inputs below need.
template <typename T>
void append(std::vector<uint8_t> &r_bytes, T p_value) {
    const uint8_t *raw = reinterpret_cast<const uint8_t *>(&p_value);
    r_bytes.insert(r_bytes.end(), raw, raw + sizeof(T));
}

// Decodes from an exactly sized heap copy, so that a read past the end is
// caught by the address sanitizer.
Error decode(const std::vector<uint8_t> &p_bytes, Variant &r_value, int *r_used = nullptr,
             bool p_allow_objects = false) {
    std::vector<uint8_t> exact(p_bytes);
    // An empty copy passes a null pointer rather than the data pointer of an empty vector.
    return decode_variant(r_value, exact.empty() ? nullptr : exact.data(), int(exact.size()), r_used, p_allow_objects);
}

// Makes p_levels arrays in all, the innermost holding 7; 2 gives [[7]], so the 7 sits at depth
// p_levels.
Array nested_arrays(int p_levels) {
    Array outer;
    outer.push_back(7);
    for (int i = 1; i < p_levels; i++) {
        Array wrapper;
        wrapper.push_back(outer);
        outer = wrapper;
    }
    return outer;
}

TEST(Marshalls, EncodedSizesAndWideFlags) {
    struct Case {
        Variant value;
        size_t size;
        bool wide;
    };
    // Each value is a 4-byte header plus its payload. Ints that fit in 32 bits take 4 bytes, and
    // others take 8 with the wide flag. 0.5 and infinity fit a float, while 0.1 and NaN take 8
    // wide bytes. Vector3 is three floats and Color four. A String adds a 4-byte length and its
    // bytes padded to a multiple of 4. Callable and a null object are the header alone.
    const Case cases[] = {
        {int64_t(2147483647), 8, false},
        {int64_t(-2147483647 - 1), 8, false},
        {int64_t(2147483648LL), 12, true},
        {0.5, 8, false},
        {std::numeric_limits<double>::infinity(), 8, false},
        {0.1, 12, true},
        {std::nan(""), 12, true},
        {Vector3(1, 2, 3), 16, false},
        {String(), 8, false},
        {String("hello"), 16, false},
        {Callable(), 4, false},
        {Variant(static_cast<Object *>(nullptr)), 4, false},
        {PackedStringArray({String()}), 16, false},
        {Color(1, 0, 0, 1), 20, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value.stringify().utf8().get_data());
        const std::vector<uint8_t> bytes = encode(c.value);
        EXPECT_EQ(bytes.size(), c.size);
        EXPECT_EQ((word_at(bytes, 0) & ENCODED_WIDE) != 0, c.wide);
    }
    // A freed object encodes as a bare Nil header.
    EXPECT_EQ(word_at(encode(Variant(static_cast<Object *>(nullptr))), 0), uint32_t(Variant::NIL));
    // A String of five letters: count, text, three zero bytes.
    const std::vector<uint8_t> hello = encode(String("hello"));
    EXPECT_EQ(word_at(hello, 4), 5u);
    EXPECT_EQ(std::vector<uint8_t>(hello.begin() + 8, hello.end()),
              (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', 0, 0, 0}));
}

TEST(Marshalls, EveryTypeRoundTrips) {
    Array typed_ints;
    typed_ints.set_typed(Variant::INT, StringName(), Variant());
    typed_ints.push_back(1);
    typed_ints.push_back(2);
    Dictionary typed_dict;
    typed_dict.set_typed(Variant::STRING, StringName(), Variant(), Variant::FLOAT, StringName(), Variant());
    typed_dict["a"] = 1.5;
    Dictionary dict;
    dict[1] = "one";
    dict[Vector2i(1, 2)] = Array();
    Array mixed;
    mixed.push_back(dict);
    mixed.push_back(typed_ints);
    mixed.push_back(Variant());

    Vector<StringName> names;
    names.push_back("a");
    names.push_back("b");
    Vector<StringName> subnames;
    subnames.push_back("x");

    Transform3D xform(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12));
    Projection projection;
    projection.columns[1][2] = 5;
    // Covers each Variant type with non-default data, including a typed Dictionary, nested
    // containers and values that need the wide form.
    const Variant values[] = {
        Variant(),
        true,
        int64_t(-5),
        int64_t(1) << 40,
        0.25,
        0.1,
        String("text ünïcode"),
        Vector2(1.5, -2),
        Vector2i(3, -4),
        Rect2(1, 2, 3, 4),
        Rect2i(1, 2, 3, 4),
        Vector3(1, 2, 3),
        Vector3i(-1, -2, -3),
        Transform2D(1, 2, 3, 4, 5, 6),
        Vector4(1, 2, 3, 4),
        Vector4i(1, 2, 3, 4),
        Plane(Vector3(0, 1, 0), 2),
        Quaternion(0.5, 0.5, 0.5, 0.5),
        ::AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)),
        Basis(1, 2, 3, 4, 5, 6, 7, 8, 9),
        xform,
        projection,
        Color(0.1, 0.2, 0.3, 0.4),
        StringName("name"),
        NodePath(names, subnames, true),
        ::RID::from_uint64(0x123456789ULL),
        Signal(ObjectID(uint64_t(77)), StringName("done")),
        dict,
        mixed,
        typed_dict,
        PackedByteArray({1, 2, 3, 4, 5}),
        PackedInt32Array({-1, 2}),
        PackedInt64Array({int64_t(1) << 50}),
        PackedFloat32Array({0.5f, -1}),
        PackedFloat64Array({0.1}),
        PackedStringArray({String("a"), String(), String("ccc")}),
        PackedVector2Array({Vector2(1, 2)}),
        PackedVector3Array({Vector3(1, 2, 3), Vector3(4, 5, 6)}),
        PackedColorArray({Color(1, 0, 1, 0.5)}),
        PackedVector4Array({Vector4(1, 2, 3, 4)}),
    };
    for (const Variant &value : values) {
        SCOPED_TRACE(Variant::get_type_name(value.get_type()).utf8().get_data());
        const std::vector<uint8_t> bytes = encode(value);
        // Every encoding fills whole 4-byte words, and decoding consumes exactly what was written.
        EXPECT_EQ(bytes.size() % 4, 0u);
        Variant back;
        int used = 0;
        ASSERT_EQ(decode(bytes, back, &used), OK);
        EXPECT_EQ(used, int(bytes.size()));
        EXPECT_EQ(back.get_type(), value.get_type());
        EXPECT_TRUE(back == value) << back.stringify().utf8().get_data();
    }
    Variant back;
    // The element types of typed containers survive, not just their contents.
    ASSERT_EQ(decode(encode(typed_ints), back), OK);
    EXPECT_EQ(Array(back).get_typed_builtin(), uint32_t(Variant::INT));
    ASSERT_EQ(decode(encode(typed_dict), back), OK);
    EXPECT_EQ(Dictionary(back).get_typed_value_builtin(), uint32_t(Variant::FLOAT));
}

TEST(Marshalls, DecoderAcceptsWideRealsAndIgnoresUnusedBits) {
    std::vector<uint8_t> wide;
    // With ENCODED_WIDE the three components are read as doubles, so 0.1 keeps full precision.
    append<uint32_t>(wide, Variant::VECTOR3 | ENCODED_WIDE);
    append<double>(wide, 1.5);
    append<double>(wide, -2.0);
    append<double>(wide, 0.1);
    Variant back;
    ASSERT_EQ(decode(wide, back), OK);
    EXPECT_EQ(Vector3(back), Vector3(1.5, -2.0, 0.1));

    std::vector<uint8_t> narrow_float;
    // The bits set outside the type byte are ignored, and the payload is still read as a 4-byte
    // float.
    append<uint32_t>(narrow_float, Variant::FLOAT | 0xAB00u | 0xFFF00000u);
    append<float>(narrow_float, 0.1f);
    ASSERT_EQ(decode(narrow_float, back), OK);
    EXPECT_EQ(double(back), double(0.1f));

    // Bit 31 of a container count is not part of the count.
    std::vector<uint8_t> array;
    append<uint32_t>(array, Variant::ARRAY);
    append<uint32_t>(array, 0x80000001u);
    // The element is a bool whose nonzero word 5 reads as true.
    append<uint32_t>(array, Variant::BOOL);
    append<uint32_t>(array, 5);
    ASSERT_EQ(decode(array, back), OK);
    EXPECT_EQ(Array(back).size(), 1);
    EXPECT_EQ(Array(back)[0], Variant(true));

    // A repeated key keeps the later value.
    std::vector<uint8_t> dict;
    append<uint32_t>(dict, Variant::DICTIONARY);
    append<uint32_t>(dict, 2);
    // Both pairs use key 9, with values 1 and then 2.
    for (int value : {1, 2}) {
        append<uint32_t>(dict, Variant::INT);
        append<int32_t>(dict, 9);
        append<uint32_t>(dict, Variant::INT);
        append<int32_t>(dict, value);
    }
    ASSERT_EQ(decode(dict, back), OK);
    EXPECT_EQ(Dictionary(back).size(), 1);
    EXPECT_EQ(Dictionary(back)[9], Variant(2));
}

TEST(Marshalls, NodePathLayout) {
    std::vector<uint8_t> bytes;
    append<uint32_t>(bytes, Variant::NODE_PATH);
    append<uint32_t>(bytes, 0x80000001u); // one name
    append<uint32_t>(bytes, 0);           // no sub-names, but...
    append<uint32_t>(bytes, 2 | 1);       // ...one more follows; absolute
    // Each string is a byte length followed by its bytes padded to 4, so ab is the name and cd the
    // sub-name.
    for (const char *text : {"ab", "cd"}) {
        append<uint32_t>(bytes, 2);
        bytes.insert(bytes.end(), {uint8_t(text[0]), uint8_t(text[1]), 0, 0});
    }
    Variant back;
    ASSERT_EQ(decode(bytes, back), OK);
    const NodePath path = back;
    EXPECT_TRUE(path.is_absolute());
    EXPECT_EQ(path.get_name_count(), 1);
    EXPECT_EQ(path.get_subname_count(), 1);
    EXPECT_EQ(String(path.get_subname(0)), "cd");

    bytes[7] = 0; // Clears bit 31 of the name count: the old layout is refused.
    ErrorCapture capture;
    EXPECT_EQ(decode(bytes, back), ERR_INVALID_DATA);
    EXPECT_EQ(capture.single_error(), "Method/function failed. Returning: ERR_INVALID_DATA");
}

TEST(Marshalls, ByteArrayPaddingMayBeMissingAtTheEnd) {
    std::vector<uint8_t> bytes;
    // Header, count 5 and five bytes, with the three padding bytes left off: the 13 bytes are
    // accepted, and used still reports the padded 16.
    append<uint32_t>(bytes, Variant::PACKED_BYTE_ARRAY);
    append<int32_t>(bytes, 5);
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
    ASSERT_EQ(bytes.size(), 13u);
    Variant back;
    int used = 0;
    ASSERT_EQ(decode(bytes, back, &used), OK);
    EXPECT_EQ(used, 16);
    EXPECT_EQ(PackedByteArray(back), PackedByteArray({1, 2, 3, 4, 5}));
}

TEST(Marshalls, HostileInputIsRefusedWithTheCheckThatFailed) {
    struct Case {
        std::vector<uint32_t> words;
        Error error;
        const char *report;
    };
    // Worked numbers: type 39 equals VARIANT_MAX. A count of 536870912 is one more than the
    // 536870911 int32 elements whose bytes fit in 2147483647. Two wide Vector3 need 48 bytes, but
    // only 8 are left. 0xFFFFFFFF is negative as an int32 count. A String length of 0x7FFFFFFE
    // plus 2 bytes of padding passes 2147483647. Length 9 plus 3 bytes of padding needs 12 bytes,
    // where only one word follows.
    const Case cases[] = {
        {{39},
         ERR_INVALID_DATA,
         "Condition \"(header & 0xFF) >= Variant::VARIANT_MAX\" is true. Returning: ERR_INVALID_DATA"},
        {{Variant::PACKED_INT32_ARRAY, 536870912u},
         ERR_INVALID_DATA,
         "Condition \"((int32_t)(count)) < 0 || ((int32_t)(4)) <= 0 || ((int32_t)(count)) > 2147483647 / "
         "((int32_t)(4))\" is true. Returning: ERR_INVALID_DATA"},
        {{Variant::PACKED_VECTOR3_ARRAY | ENCODED_WIDE, 2, 0, 0},
         ERR_INVALID_DATA,
         "Condition \"count < 0 || count * sizeof(double) * 3 > (size_t)len\" is true. Returning: ERR_INVALID_DATA"},
        {{Variant::PACKED_BYTE_ARRAY, 0xFFFFFFFFu},
         ERR_INVALID_DATA,
         "Condition \"count < 0 || count > len\" is true. Returning: ERR_INVALID_DATA"},
        {{Variant::STRING, 0x7FFFFFFEu},
         ERR_FILE_EOF,
         "Condition \"((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - "
         "((int32_t)(pad))\" is true. Returning: ERR_FILE_EOF"},
        {{Variant::STRING, 9, 0},
         ERR_FILE_EOF,
         "Condition \"strlen < 0 || strlen + pad > len\" is true. Returning: ERR_FILE_EOF"},
        {{Variant::TRANSFORM3D, 0},
         ERR_INVALID_DATA,
         "Condition \"(size_t)len < sizeof(float) * 12\" is true. Returning: ERR_INVALID_DATA"},
        {{Variant::RECT2I, 0, 0}, ERR_INVALID_DATA, "Condition \"len < 4 * 4\" is true. Returning: ERR_INVALID_DATA"},
        {{Variant::OBJECT, 0}, ERR_UNAUTHORIZED, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED"},
        {{Variant::ARRAY | (ELEMENT_TYPE_BUILTIN << 16), 40, 0},
         ERR_INVALID_DATA,
         "Index bt = 40 is out of bounds (Variant::VARIANT_MAX = 39)."},
    };
    // The last case shifts ELEMENT_TYPE_BUILTIN above the type byte to mark a typed array whose
    // element type, 40, is past the last type. The object case fails with ERR_UNAUTHORIZED because
    // decode is called without allowing objects.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report);
        std::vector<uint8_t> bytes;
        for (uint32_t word : c.words) {
            append(bytes, word);
        }
        ErrorCapture capture;
        // Seeded with 123 so that a refused decode can be seen to leave it untouched.
        Variant back = 123;
        EXPECT_EQ(decode(bytes, back), c.error);
        EXPECT_EQ(back, Variant(123)); // Left as it was.
        ASSERT_FALSE(capture.reports.empty());
        EXPECT_EQ(capture.reports[0].error, c.report);
    }
}

TEST(Marshalls, EveryTruncationOfAValueFails) {
    Dictionary dict;
    dict["key"] = PackedVector2Array({Vector2(1, 2)});
    dict[3] = NodePath("a/b:c");
    Array value;
    value.push_back(dict);
    value.push_back(PackedStringArray({String("xy"), String("z")}));
    value.push_back(Signal(ObjectID(uint64_t(5)), StringName("s")));
    // One value mixes a dictionary, packed arrays, a NodePath, strings and a Signal, so the cuts
    // fall inside many layouts.
    const std::vector<uint8_t> bytes = encode(value);
    ErrorCapture capture;
    // Every prefix, from empty to one byte short, must fail; the exact-size copy in decode makes
    // any read past the cut visible to the sanitizer.
    for (size_t cut = 0; cut < bytes.size(); cut++) {
        Variant back;
        EXPECT_NE(decode(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), back), OK) << cut;
    }
}

TEST(Marshalls, NestingDeeperThanTheLimitIsRefused) {
    // The innermost value of n nested arrays sits at depth n.
    int len = 0;
    // The length-only pass applies the same depth limit as the writing pass.
    EXPECT_EQ(encode_variant(nested_arrays(1024), nullptr, len), OK);
    const std::vector<uint8_t> deepest = encode(nested_arrays(1024));
    Variant back;
    EXPECT_EQ(decode(deepest, back), OK);

    ErrorCapture capture;
    // One level more fails already in the length pass, with ERR_OUT_OF_MEMORY.
    EXPECT_EQ(encode_variant(nested_arrays(1025), nullptr, len), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(capture.reports[0].message, "Potential infinite recursion detected. Bailing.");

    // One more wrapper around the deepest accepted encoding.
    std::vector<uint8_t> too_deep;
    // An ARRAY header with count 1, followed by the 1024-deep encoding, puts the innermost value
    // at depth 1025.
    append<uint32_t>(too_deep, Variant::ARRAY);
    append<uint32_t>(too_deep, 1);
    too_deep.insert(too_deep.end(), deepest.begin(), deepest.end());
    capture.reports.clear();
    EXPECT_EQ(decode(too_deep, back), ERR_OUT_OF_MEMORY);
    EXPECT_EQ(capture.reports[0].message, "Variant is too deep. Bailing.");
}

TEST(Marshalls, ObjectsTravelAsIdsUnlessBothSidesAllowThem) {
    Ref<Resource> res;
    res.instantiate();
    res->set_name("whole");

    // As an id: a placeholder carrying the id.
    Variant back;
    // By default only the instance id is written, and decoding yields a placeholder object that
    // carries it.
    ASSERT_EQ(decode(encode(res), back), OK);
    Ref<EncodedObjectAsID> placeholder = back;
    ASSERT_TRUE(placeholder.is_valid());
    EXPECT_EQ(placeholder->get_object_id(), res->get_instance_id());

    // Id 0 is an object value holding nothing.
    std::vector<uint8_t> null_id;
    // The id flag is followed by a 64-bit id.
    append<uint32_t>(null_id, Variant::OBJECT | ENCODED_OBJECT_AS_ID);
    append<uint64_t>(null_id, 0);
    ASSERT_EQ(decode(null_id, back), OK);
    EXPECT_EQ(back.get_type(), Variant::OBJECT);
    EXPECT_EQ(back.get_validated_object(), nullptr);

    // Whole: class name and stored properties.
    const std::vector<uint8_t> whole = encode(res, true);
    ASSERT_EQ(decode(whole, back, nullptr, true), OK);
    Ref<Resource> copy = back;
    ASSERT_TRUE(copy.is_valid());
    EXPECT_NE(copy, res);
    EXPECT_EQ(copy->get_name(), "whole");
    {
        ErrorCapture capture;
        // Full object data is refused when decoding does not allow objects.
        EXPECT_EQ(decode(whole, back), ERR_UNAUTHORIZED);
    }

    // An empty class name stands for no object, when objects are allowed.
    std::vector<uint8_t> empty_class;
    // Without the id flag, the next word is the length of the class name, here 0.
    append<uint32_t>(empty_class, Variant::OBJECT);
    append<uint32_t>(empty_class, 0);
    ASSERT_EQ(decode(empty_class, back, nullptr, true), OK);
    EXPECT_EQ(back.get_validated_object(), nullptr);

    // A typed array of objects read without objects is typed to the placeholder.
    Array typed;
    typed.set_typed(Variant::OBJECT, StringName("Resource"), Variant());
    typed.push_back(res);
    // The elements decode to placeholders, so the element class of the array is changed to match
    // them.
    ASSERT_EQ(decode(encode(typed), back), OK);
    const Array typed_back = back;
    EXPECT_EQ(typed_back.get_typed_class_name(), StringName("EncodedObjectAsID"));
    EXPECT_TRUE(Ref<EncodedObjectAsID>(typed_back[0]).is_valid());
}

TEST(Marshalls, EmptyPackedArraysDecode) {
    // Found by fuzzing: a count of 0 copied from a null buffer.
    const std::vector<uint8_t> bytes = {0x1f, 0x0b, 0x00, 0x0d, 0, 0, 0, 0, 0xd3, 0, 0, 0, 0xd3};
    Variant back;
    int used = 0;
    ASSERT_EQ(decode(bytes, back, &used), OK);
    // Only the first eight bytes are consumed; the trailing bytes are left unread.
    EXPECT_EQ(used, 8);
    EXPECT_EQ(back, Variant(PackedInt64Array()));
    // Each of these packed types, with the wide flag and a zero count, decodes to an empty array
    // of that type.
    for (Variant::Type type :
         {Variant::PACKED_INT32_ARRAY, Variant::PACKED_FLOAT64_ARRAY, Variant::PACKED_VECTOR3_ARRAY,
          Variant::PACKED_COLOR_ARRAY, Variant::PACKED_VECTOR4_ARRAY}) {
        std::vector<uint8_t> empty;
        append<uint32_t>(empty, type | ENCODED_WIDE);
        append<uint32_t>(empty, 0);
        ASSERT_EQ(decode(empty, back), OK);
        EXPECT_EQ(back.get_type(), type);
    }
}

TEST(Marshalls, Vector3ToFloat32Array) {
    const Vector3 points[] = {Vector3(1, 2, 3), Vector3(4, 5, 6)};
    // The x, y and z of each point are copied in order, so two points give six floats; a count of
    // 0 gives an empty array.
    EXPECT_EQ(vector3_to_float32_array(points, 2), PackedFloat32Array({1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(vector3_to_float32_array(points, 0).is_empty());
}

} // namespace
