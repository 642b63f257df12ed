/*
 * Tests the lookup table translation, which stores only hashes of the source texts, together with
 * the smaz decompressor used for its packed strings. The local PackedTables helper hashes each
 * source with the same FNV-style function that lookup relies on, groups the entries into slots,
 * and writes the three properties hash_table, bucket_table and strings, so each test controls
 * every stored integer. Lookup is checked for plain and compressed texts, for seeds and forced
 * hash collisions, and for tables whose counts or offsets point outside their arrays, which must
 * give an empty result.
 */
#include "translation_fixture.h"

#include "core/string/optimized_translation.h"
#include "smaz.h"

#include <map>

namespace {

// Each byte is multiplied in before it is xored. The hash starts from the prime when the seed is 0
// and from the seed otherwise, so seed 0 and seed 16777619 give the same hash. add always uses
// seed 0 to pick a slot, while build stores the hash computed with the slot's own seed.
uint32_t fnv_hash(const std::string &p_text, uint32_t p_seed) {
    uint32_t value = p_seed == 0 ? 16777619u : p_seed;
    for (unsigned char c : p_text) {
        value = (value * 16777619u) ^ c;
    }
    return value;
}

// Lays out tables by hand, so each test states exactly what is stored.
struct PackedTables {
    // One packed entry. stored differs from the text given to add only when it is compressed.
    struct Element {
        std::string source;
        std::string stored; // bytes as stored
        // The size after expansion. When it equals the stored size, the bytes are used as they
        // are, as the Plain entry below shows.
        int uncompressed_size;
    };
    // Ordered by slot, so build lays the buckets out in ascending slot order.
    std::map<int, std::vector<Element>> buckets; // slot -> elements
    // Per-slot seed for the stored hash. A slot without an entry here uses 0.
    std::map<int, uint32_t> seeds;
    // Must be set before any add, because add reduces the hash modulo this count.
    int slots = 1;

    void add(const std::string &p_source, const std::string &p_text) {
        add_stored(p_source, p_text, int(p_text.size()));
    }
    // Example: with slots 3, an entry lands in slot fnv_hash(source, 0) % 3.
    void add_stored(const std::string &p_source, const std::string &p_stored, int p_uncompressed) {
        const int slot = int(fnv_hash(p_source, 0) % uint32_t(slots));
        buckets[slot].push_back({p_source, p_stored, p_uncompressed});
    }

    // Each bucket is written as its count and seed, followed by four ints per element: the seeded
    // hash, the offset into strings, the stored size and the uncompressed size. hash_table holds
    // the bucket's start index in bucket_table, or -1 for an empty slot. Example: one bucket with
    // one five-byte element at seed 0 gives {1, 0, hash, 0, 5, 5}.
    Ref<OptimizedTranslation> build() const {
        Vector<int> hash_table;
        hash_table.resize(slots);
        for (int i = 0; i < slots; i++) {
            hash_table.write[i] = -1;
        }
        Vector<int> bucket_table;
        Vector<uint8_t> strings;
        for (const auto &[slot, elements] : buckets) {
            hash_table.write[slot] = bucket_table.size();
            const auto seed = seeds.find(slot);
            const uint32_t s = seed == seeds.end() ? 0 : seed->second;
            bucket_table.push_back(int(elements.size()));
            bucket_table.push_back(int(s));
            for (const Element &e : elements) {
                bucket_table.push_back(int(fnv_hash(e.source, s)));
                bucket_table.push_back(strings.size());
                bucket_table.push_back(int(e.stored.size()));
                bucket_table.push_back(e.uncompressed_size);
                for (char c : e.stored) {
                    strings.push_back(uint8_t(c));
                }
            }
        }
        Ref<OptimizedTranslation> t;
        t.instantiate();
        t->set("hash_table", hash_table);
        t->set("bucket_table", bucket_table);
        t->set("strings", strings);
        return t;
    }
};

} // namespace

// Bytes below 254 pick codebook fragments. 254 copies the next byte, and 255 copies a run one
// longer than its length byte, so {255, 2, ...} copies three bytes. Truncated input returns -1 but
// keeps what was already written. A too-small buffer is filled to its size, yet the result is
// still 4 for "whi".
TEST(SmazDecompress, Cases) {
    struct Case {
        const char *name;
        std::vector<unsigned char> input;
        int out_size;
        int result;
        std::string output;
    };
    const Case cases[] = {
        {"codebook fragments", {1, 0, 7}, 16, 7, "the and"},
        {"literal byte", {254, 'Q'}, 16, 1, "Q"},
        {"literal run", {255, 2, 'x', 'y', 'z', 3}, 16, 4, "xyzt"},
        {"highest fragment", {253}, 16, 4, ".com"},
        {"literal byte missing", {1, 254}, 16, -1, "the"},
        {"run length missing", {255}, 16, -1, ""},
        {"run shorter than its length", {255, 5, 'a', 'b'}, 16, -1, ""},
        {"output too small", {43}, 3, 4, "whi"},
        {"empty", {}, 4, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Zero-filled, so reading it as a C string stops at the first byte that was not written.
        char out[16] = {};
        const int written =
            smaz_decompress(reinterpret_cast<const char *>(c.input.data()), int(c.input.size()), out, c.out_size);
        EXPECT_EQ(written, c.result);
        EXPECT_EQ(std::string(out), c.output);
    }
}

// Three slots hold five entries. The context argument is ignored, the empty source is an ordinary
// key, and a stored size below the uncompressed size makes the text go through smaz. The plural
// lookup returns the same single text as the singular one.
TEST_F(TranslationTest, OptimizedLookupComparesHashesOnly) {
    PackedTables tables;
    tables.slots = 3;
    tables.add("Hello", "Bonjour");
    tables.add("", "empty source");
    // "the", " ", then a literal 'X': stored in 4 bytes, 5 once expanded.
    tables.add_stored("Title",
                      std::string("\x01\x00\xfe"
                                  "X",
                                  4),
                      5);
    // Equal sizes mean plain bytes, even when they would also expand.
    tables.add_stored("Plain", std::string("\x01\x02", 2), 2);
    tables.add("Unicode", "\xc3\xa9t\xc3\xa9");
    Ref<OptimizedTranslation> t = tables.build();

    EXPECT_EQ(utf8(t->get_message("Hello")), "Bonjour");
    EXPECT_EQ(utf8(t->get_message("Hello", "any context")), "Bonjour");
    EXPECT_EQ(utf8(t->get_message("")), "empty source");
    EXPECT_EQ(utf8(t->get_message("Title")), "the X");
    EXPECT_EQ(utf8(t->get_message("Plain")), "\x01\x02");
    EXPECT_EQ(utf8(t->get_message("Unicode")), "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(t->get_message("Missing"), StringName());
    EXPECT_EQ(utf8(t->get_plural_message("Hello", "Hellos", 7)), "Bonjour");

    // Messages of the plain catalogue are never looked up here.
    t->add_message("Extra", "x");
    EXPECT_EQ(t->get_message("Extra"), StringName());

    // Lists every packed text after expansion, so the count matches the five entries and the
    // compressed one shows as "the X".
    const Vector<String> texts = t->get_translated_message_list();
    EXPECT_EQ(texts.size(), 5);
    EXPECT_TRUE(texts.has("the X"));

    // Tables survive a trip through the properties.
    Ref<OptimizedTranslation> copy;
    copy.instantiate();
    for (const char *name : {"hash_table", "bucket_table", "strings"}) {
        copy->set(name, t->get(name));
    }
    EXPECT_EQ(utf8(copy->get_message("Hello")), "Bonjour");
    // "load_from" is accepted and changes nothing.
    bool valid = false;
    // The valid flag is set even though the tables stay as they were.
    copy->set("load_from", Variant(t), &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(utf8(copy->get_message("Hello")), "Bonjour");
}

// Only slot 0 exists, so the seed of slot 0 applies to the single entry.
TEST_F(TranslationTest, OptimizedLookupWithSeedAndHashCollision) {
    PackedTables tables;
    tables.seeds[0] = 12345;
    tables.add("Hello", "Hallo");
    Ref<OptimizedTranslation> t = tables.build();
    EXPECT_EQ(utf8(t->get_message("Hello")), "Hallo");

    // A text that was never packed but whose second hash matches is answered:
    // only hashes are compared.
    Vector<int> buckets = t->get("bucket_table");
    // Index 2 holds the first element's hash, after the count and the seed.
    buckets.write[2] = int(fnv_hash("Other", 12345));
    t->set("bucket_table", buckets);
    EXPECT_EQ(utf8(t->get_message("Other")), "Hallo");
}

// Each row has a single slot and a five-byte strings array filled with 'a'. In every row the slot,
// the count, or an element's offset or sizes point outside the arrays, and both lookup and listing
// must come up empty. For example, offset 3 plus size 5 passes the end of the five bytes.
TEST_F(TranslationTest, OptimizedTablesPointingOutsideAreMisses) {
    struct Case {
        const char *name;
        std::vector<int> hash_table;
        std::vector<int> bucket_table;
        int strings;
    };
    // The rows store seed 0, so this hash would match "Hello" if the bounds allowed the lookup to
    // reach it.
    const int h = int(fnv_hash("Hello", 0));
    const Case cases[] = {
        {"slot past the buckets", {40}, {1, 0, h, 0, 5, 5}, 5},
        {"negative slot", {-7}, {1, 0, h, 0, 5, 5}, 5},
        {"count past the buckets", {0}, {9, 0, h, 0, 5, 5}, 5},
        {"huge count", {0}, {0x7fffffff, 0, h, 0, 5, 5}, 5},
        {"empty bucket", {0}, {0, 0}, 0},
        {"text past the strings", {0}, {1, 0, h, 3, 5, 5}, 5},
        {"huge text offset", {0}, {1, 0, h, -1, 5, 5}, 5},
        {"compressed text past the strings", {0}, {1, 0, h, 0, 9, 20}, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Vector<int> hash_table;
        for (int v : c.hash_table) {
            hash_table.push_back(v);
        }
        Vector<int> bucket_table;
        for (int v : c.bucket_table) {
            bucket_table.push_back(v);
        }
        Vector<uint8_t> strings;
        strings.resize(c.strings);
        strings.fill('a');
        Ref<OptimizedTranslation> t;
        t.instantiate();
        t->set("hash_table", hash_table);
        t->set("bucket_table", bucket_table);
        t->set("strings", strings);
        EXPECT_EQ(t->get_message("Hello"), StringName());
        EXPECT_TRUE(t->get_translated_message_list().is_empty());
    }
}

// With no tables set, a default instance answers misses and lists nothing. get_message_count
// reports its warning only on the first of the two calls.
TEST_F(TranslationTest, OptimizedWithoutSourcesWarnsOnce) {
    Ref<OptimizedTranslation> t;
    t.instantiate();
    EXPECT_EQ(t->get_message("x"), StringName());
    EXPECT_TRUE(t->get_translated_message_list().is_empty());
    ErrorCapture capture;
    EXPECT_EQ(t->get_message_count(), 0);
    EXPECT_EQ(t->get_message_count(), 0);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "OptimizedTranslation does not store the message texts to be translated.");
    EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
}
