/*
 * Tests the hashing helpers of hashfuncs.h and the hash that HashMapHasherDefault picks for each
 * key type. Fixed expected outputs pin the murmur3 buffer hash, the 32- and 64-bit steps, the
 * finaliser and the 64-to-32 Wang hash, so any change in output fails. Float hashing must treat
 * both zeros as one value and every NaN as one value, and maps keyed by floats, float vectors and
 * colours must follow that. The prime capacity table is checked with trial division, and its fast
 * modulo is compared with plain %.
 */
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/object/object_id.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/hashfuncs.h"

#include "test_hash_types.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace hash_funcs_test {

// Empty subclass so these tests use the container_test::NoErrorsTest fixture under their own suite
// name.
class HashFuncsTest : public container_test::NoErrorsTest {};

// data is hashed over its strlen, so it can hold no zero bytes; the zero-byte input is checked
// separately.
struct BufferCase {
    const char *data;
    uint32_t seed;
    uint32_t expected;
};

// Published MurmurHash3_x86_32 vectors: every tail length, empty input, several seeds.
const BufferCase buffer_cases[] = {
    {"", 0, 0},
    {"", 1, 0x514E28B7},
    {"", 0xFFFFFFFF, 0x81F16F39},
    {"a", 0x9747B28C, 0x7FA09EA6},
    {"aa", 0x9747B28C, 0x5D211726},
    {"aaa", 0x9747B28C, 0x283E0130},
    {"aaaa", 0x9747B28C, 0x5A97808A},
    {"abc", 0, 0xB3DD93FA},
    {"abcd", 0x9747B28C, 0xF0478627},
    {"Hello, world!", 1234, 0xFAF6CDB3},
    {"The quick brown fox jumps over the lazy dog", 0, 0x2E4FF723},
};

TEST_F(HashFuncsTest, MurmurBufferMatchesPublishedVectors) {
    for (const BufferCase &c : buffer_cases) {
        EXPECT_EQ(hash_murmur3_buffer(c.data, int(std::strlen(c.data)), c.seed), c.expected) << '"' << c.data << '"';
    }
    // Four zero bytes cannot be written as a C string, so the length is passed directly. With seed
    // 0 the result differs from the empty input's 0.
    const uint8_t zeros[4] = {};
    EXPECT_EQ(hash_murmur3_buffer(zeros, 4, 0), 0x2362F9DEu);
}

TEST_F(HashFuncsTest, StepsChainAndFinalise) {
    // The one-32 step of the array type number into the engine seed.
    EXPECT_EQ(hash_murmur3_step_32(28, HASH_MURMUR3_DEFAULT_SEED), 0x4516F40Eu);
    // Low word first, then the high word.
    const uint64_t v = 0x0123456789ABCDEFull;
    EXPECT_EQ(hash_murmur3_step_64(v, 99), hash_murmur3_step_32(0x01234567, hash_murmur3_step_32(0x89ABCDEF, 99)));

    // finalize(1) equals the empty-buffer hash with seed 1 in the table above, because an empty
    // buffer hashes to its finalised seed.
    EXPECT_EQ(hash_murmur3_finalize(0), 0u);
    EXPECT_EQ(hash_murmur3_finalize(1), 0x514E28B7u);

    // Fixed outputs of the 64-to-32 Wang hash, including all-zero and all-one inputs.
    EXPECT_EQ(hash_wang_64_to_32(0), 0x2AEAA2ABu);
    EXPECT_EQ(hash_wang_64_to_32(1), 0x15515FBCu);
    EXPECT_EQ(hash_wang_64_to_32(UINT64_MAX), 0x1FBBF8EAu);
    EXPECT_EQ(hash_wang_64_to_32(0x123456789ABCDEF0ull), 0x025E6125u);
}

TEST_F(HashFuncsTest, FloatHashesAgreeWithFloatEquality) {
    const float nan_a = std::numeric_limits<float>::quiet_NaN();
    const float nan_b = -std::numeric_limits<float>::quiet_NaN();
    uint32_t payload_bits = 0x7F800123; // A signalling NaN with a payload.
    float nan_c;
    std::memcpy(&nan_c, &payload_bits, sizeof(nan_c));

    // -0.0 hashes like 0.0, and both like a step over the word 0.
    EXPECT_EQ(hash_murmur3_one_float(0.0f, 7), hash_murmur3_one_float(-0.0f, 7));
    EXPECT_EQ(hash_murmur3_one_float(0.0f, 7), hash_murmur3_step_32(0, 7));
    // Every NaN, whatever its sign or payload, hashes like the quiet NaN word 0x7FC00000.
    EXPECT_EQ(hash_murmur3_one_float(nan_a, 7), hash_murmur3_step_32(0x7FC00000, 7));
    EXPECT_EQ(hash_murmur3_one_float(nan_b, 7), hash_murmur3_one_float(nan_a, 7));
    EXPECT_EQ(hash_murmur3_one_float(nan_c, 7), hash_murmur3_one_float(nan_a, 7));
    // Only zero is folded; other values keep their sign.
    EXPECT_NE(hash_murmur3_one_float(1.0f, 7), hash_murmur3_one_float(-1.0f, 7));

    EXPECT_EQ(hash_murmur3_one_double(0.0, 7), hash_murmur3_one_double(-0.0, 7));
    // Doubles follow the same rules through hash_murmur3_step_64 over their bits.
    EXPECT_EQ(hash_murmur3_one_double(std::nan("1"), 7), hash_murmur3_step_64(0x7FF8000000000000ull, 7));
    EXPECT_EQ(hash_murmur3_one_double(-std::nan(""), 7), hash_murmur3_one_double(std::nan("2"), 7));
    EXPECT_EQ(hash_murmur3_one_double(2.5, 7), hash_murmur3_step_64(0x4004000000000000ull, 7));
}

// Plain trial division. d is 64 bits wide, so d * d cannot wrap for n near 2^32.
bool is_prime(uint32_t p_n) {
    if (p_n < 2) {
        return false;
    }
    for (uint64_t d = 2; d * d <= p_n; d++) {
        if (p_n % d == 0) {
            return false;
        }
    }
    return true;
}

TEST_F(HashFuncsTest, PrimeTableAndFastModulo) {
    EXPECT_EQ(hash_prime_capacities[0], 5u);
    EXPECT_EQ(hash_prime_capacities[2], 23u);
    EXPECT_EQ(hash_prime_capacities[HASH_TABLE_SIZE_MAX - 1], 1610612741u);

    // Includes both ends of the 32-bit range and values on each side of 2^31.
    const uint32_t hashes[] = {0, 1, 2, 22, 23, 24, 0x7FFFFFFF, 0x80000000, 0xDEADBEEF, 0xFFFFFFFE, 0xFFFFFFFF};
    for (int i = 0; i < HASH_TABLE_SIZE_MAX; i++) {
        const uint32_t prime = hash_prime_capacities[i];
        EXPECT_TRUE(is_prime(prime)) << prime;
        if (i > 0) {
            EXPECT_GT(prime, hash_prime_capacities[i - 1]);
        }
        for (uint32_t h : hashes) {
            EXPECT_EQ(hash_fastmod(h, hash_prime_capacities_inv[i], prime), h % prime) << h << " mod " << prime;
        }
        // Values around each prime. For large primes prime * 2 + 1 wraps in uint32_t, which still
        // gives a valid input for the comparison with %.
        for (uint32_t h : {prime - 1, prime, prime + 1, prime * 2 + 1}) {
            EXPECT_EQ(hash_fastmod(h, hash_prime_capacities_inv[i], prime), h % prime) << h << " mod " << prime;
        }
    }
}

TEST_F(HashFuncsTest, DefaultHasherByKeyType) {
    // 32-bit integers are finalised directly, while 64-bit integers and pointers go through the
    // Wang hash.
    EXPECT_EQ(HashMapHasherDefault::hash(int32_t(-5)), hash_murmur3_finalize(uint32_t(-5)));
    EXPECT_EQ(HashMapHasherDefault::hash(uint32_t(77)), hash_murmur3_finalize(77));
    EXPECT_EQ(HashMapHasherDefault::hash(int64_t(-5)), hash_wang_64_to_32(uint64_t(-5)));
    EXPECT_EQ(HashMapHasherDefault::hash(uint64_t(1) << 40), hash_wang_64_to_32(uint64_t(1) << 40));

    int object = 0;
    EXPECT_EQ(HashMapHasherDefault::hash(&object), hash_wang_64_to_32(uint64_t(reinterpret_cast<uintptr_t>(&object))));

    // Vector3 chains one float step per component, starting from the default seed, and finalises
    // the result once.
    uint32_t h = hash_murmur3_one_float(1.0f, HASH_MURMUR3_DEFAULT_SEED);
    h = hash_murmur3_one_float(2.0f, h);
    h = hash_murmur3_one_float(3.0f, h);
    EXPECT_EQ(HashMapHasherDefault::hash(Vector3(1, 2, 3)), hash_murmur3_finalize(h));
}

// Keys that differ only by the sign of zero or the kind of NaN are one key.
TEST_F(HashFuncsTest, FloatKeysAndFloatVectorKeysAreCanonical) {
    const float nan = std::numeric_limits<float>::quiet_NaN();

    HashMap<float, int> floats;
    floats[0.0f] = 1;
    floats[-0.0f] = 2;
    floats[nan] = 3;
    floats[-nan] = 4;
    EXPECT_EQ(floats.size(), 2u);
    // -0.0 overwrote the value stored under 0.0, and -nan the one stored under nan.
    EXPECT_EQ(floats[0.0f], 2);
    // NaN never equals itself under ==, yet the lookup succeeds, so the float key comparison also
    // treats NaNs as equal.
    EXPECT_EQ(floats[nan], 4);

    HashMap<Vector3, int> vectors;
    vectors[Vector3(0, nan, 1)] = 1;
    vectors[Vector3(-0.0f, -nan, 1)] = 2;
    EXPECT_EQ(vectors.size(), 1u);
    EXPECT_EQ(vectors[Vector3(0, nan, 1)], 2);

    HashSet<Vector2> vectors_2d;
    vectors_2d.insert(Vector2(nan, 0));
    vectors_2d.insert(Vector2(nan, -0.0f));
    EXPECT_EQ(vectors_2d.size(), 1u);

    HashSet<Color> colors;
    colors.insert(Color(1, 0, nan, 1));
    EXPECT_TRUE(colors.has(Color(1, -0.0f, nan, 1)));
    // Differing only in alpha makes a different colour.
    EXPECT_FALSE(colors.has(Color(1, 0, nan, 0.5f)));
}

TEST_F(HashFuncsTest, IdentifierKeys) {
    HashMap<ObjectID, int> objects;
    // An ID with the top bit set stays distinct from the same low bits alone.
    objects[ObjectID(uint64_t(1) << 63 | 42)] = 1;
    objects[ObjectID(uint64_t(42))] = 2;
    EXPECT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[ObjectID(uint64_t(42))], 2);

    HashSet<RID> rids;
    rids.insert(RID::from_uint64(7));
    EXPECT_TRUE(rids.has(RID::from_uint64(7)));
    EXPECT_FALSE(rids.has(RID::from_uint64(8)));

    HashSet<Vector2i> cells;
    cells.insert(Vector2i(1, 2));
    EXPECT_TRUE(cells.has(Vector2i(1, 2)));
    // Vector2i keys are ordered pairs: (2, 1) differs from (1, 2).
    EXPECT_FALSE(cells.has(Vector2i(2, 1)));
}

// Class keys hash through their own hash().
TEST_F(HashFuncsTest, ClassKeysHashThroughTheirOwnHash) {
    HashMap<String, int> names;
    names[String("alpha")] = 1;
    names[String("al") + String("pha")] = 2; // Same text, another buffer.
    names[String("beta")] = 3;
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names[String("alpha")], 2);
    // The default hasher for String returns exactly String::hash.
    EXPECT_EQ(HashMapHasherDefault::hash(String("alpha")), String("alpha").hash());
}

} // namespace hash_funcs_test
