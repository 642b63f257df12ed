/*
 * Looks up translated texts in three flat arrays set as properties. hash_table maps a hash of the
 * source text to a bucket offset, or -1. bucket_table holds each bucket's count and seed, followed
 * by four-word elements. strings holds the translated texts, raw or smaz-compressed. A lookup
 * hashes the source once to pick the bucket and again with that bucket's seed to find the element
 * key. The source texts are never stored, so the methods that would list them only warn, and
 * setting "load_from" hands another translation to generate().
 */
#include "core/string/optimized_translation.h"

#include "core/object/class_db.h"
#include "smaz.h"

namespace {

constexpr uint32_t OPTIMIZED_FNV_PRIME = 16777619;
constexpr int OPTIMIZED_ELEMENT_WORDS = 4;

enum OptimizedElementWord {
    ELEMENT_KEY,
    ELEMENT_STR_OFFSET,
    ELEMENT_COMP_SIZE,
    ELEMENT_UNCOMP_SIZE,
};

constexpr const char *OPTIMIZED_NO_SOURCES = "OptimizedTranslation does not store the message texts to be translated.";

} // namespace

uint32_t OptimizedTranslation::_hash(const char *p_text, uint32_t p_seed) {
    // This is a multiply-then-xor over the UTF-8 bytes; a seed of 0 starts from the prime itself,
    // which is how the slot hash is taken, while a bucket's seed gives the element key.
    uint32_t value = p_seed == 0 ? OPTIMIZED_FNV_PRIME : p_seed;
    for (const unsigned char *c = reinterpret_cast<const unsigned char *>(p_text); *c; c++) {
        value = (value * OPTIMIZED_FNV_PRIME) ^ *c;
    }
    return value;
}

// Stored tables are outside input: every offset and size is checked against
// the arrays, and anything pointing outside them is a miss.
const uint32_t *OptimizedTranslation::_bucket(int p_offset, int &r_count) const {
    const int words = bucket_table.size();
    // A bucket needs its two header words, count and seed, before its elements.
    if (p_offset < 0 || p_offset > words - 2) {
        return nullptr;
    }
    const uint32_t *bucket = reinterpret_cast<const uint32_t *>(bucket_table.ptr()) + p_offset;
    r_count = int(bucket[0]);
    // The count must be positive, and count × 4 element words must fit after the header; with 10
    // words and offset 0, at most 2 elements pass. The product is taken in 64 bits so a large
    // stored count cannot wrap.
    if (r_count <= 0 || int64_t(r_count) * OPTIMIZED_ELEMENT_WORDS > int64_t(words - p_offset - 2)) {
        return nullptr;
    }
    return bucket;
}

bool OptimizedTranslation::_element_text(const uint32_t *p_element, String &r_text) const {
    const uint32_t offset = p_element[ELEMENT_STR_OFFSET];
    const uint32_t stored = p_element[ELEMENT_COMP_SIZE];
    const uint32_t uncompressed = p_element[ELEMENT_UNCOMP_SIZE];
    // The sum is widened so offset plus size cannot wrap past the check, and the uncompressed size
    // stays below INT32_MAX so the + 1 below fits in an int.
    if (uint64_t(offset) + stored > uint64_t(strings.size()) || uncompressed >= uint32_t(INT32_MAX)) {
        return false;
    }
    const char *bytes = reinterpret_cast<const char *>(strings.ptr()) + offset;
    r_text = String();
    // Equal sizes mark a text stored uncompressed.
    if (stored == uncompressed) {
        r_text.append_utf8(bytes, int(stored));
        return true;
    }
    Vector<char> buffer;
    // One extra zeroed byte ends the decompressed text, which append_utf8 then reads up to the
    // first zero.
    buffer.resize(int(uncompressed) + 1);
    memset(buffer.ptrw(), 0, buffer.size());
    smaz_decompress(bytes, int(stored), buffer.ptrw(), int(uncompressed));
    r_text.append_utf8(buffer.ptr());
    return true;
}

StringName OptimizedTranslation::get_message(const StringName &p_src_text, const StringName &) const {
    const int slots = hash_table.size();
    if (slots == 0) {
        return StringName();
    }
    const CharString source = String(p_src_text).utf8();
    const uint32_t first = _hash(source.get_data(), 0);
    // The first hash picks a slot; -1 there means no text hashed to it.
    const int offset = hash_table[int(first % uint32_t(slots))];
    int count = 0;
    const uint32_t *bucket = offset == -1 ? nullptr : _bucket(offset, count);
    if (!bucket) {
        return StringName();
    }
    // The second hash, seeded from the bucket, is compared with each element's key, so matching is
    // by hash alone; an element that fails the bounds checks gives an empty name.
    const uint32_t second = _hash(source.get_data(), bucket[1]);
    for (int i = 0; i < count; i++) {
        const uint32_t *element = bucket + 2 + i * OPTIMIZED_ELEMENT_WORDS;
        if (element[ELEMENT_KEY] == second) {
            String text;
            return _element_text(element, text) ? StringName(text) : StringName();
        }
    }
    return StringName();
}

StringName OptimizedTranslation::get_plural_message(const StringName &p_src_text, const StringName &, int,
                                                    const StringName &p_context) const {
    // The plural form and count are ignored, and the singular lookup answers.
    return get_message(p_src_text, p_context);
}

Vector<String> OptimizedTranslation::get_translated_message_list() const {
    Vector<String> list;
    for (int i = 0; i < hash_table.size(); i++) {
        int count = 0;
        const uint32_t *bucket = hash_table[i] == -1 ? nullptr : _bucket(hash_table[i], count);
        // Elements that fail the bounds checks are skipped rather than ending the list.
        for (int j = 0; bucket && j < count; j++) {
            String text;
            if (_element_text(bucket + 2 + j * OPTIMIZED_ELEMENT_WORDS, text)) {
                list.push_back(text);
            }
        }
    }
    return list;
}

Vector<String> OptimizedTranslation::_get_message_list() const {
    WARN_PRINT_ONCE(OPTIMIZED_NO_SOURCES);
    return Vector<String>();
}

void OptimizedTranslation::get_message_list(List<StringName> *) const {
    WARN_PRINT_ONCE(OPTIMIZED_NO_SOURCES);
}

int OptimizedTranslation::get_message_count() const {
    WARN_PRINT_ONCE(OPTIMIZED_NO_SOURCES);
    return 0;
}

// "load_from" is write-only: it passes the object to generate(), or a null reference if the object
// is not a Translation.
bool OptimizedTranslation::_set(const StringName &p_name, const Variant &p_value) {
    const String name = p_name;
    if (name == "hash_table") {
        hash_table = p_value;
    } else if (name == "bucket_table") {
        bucket_table = p_value;
    } else if (name == "strings") {
        strings = p_value;
    } else if (name == "load_from") {
        generate(Ref<Translation>(Object::cast_to<Translation>(p_value.get_validated_object())));
    } else {
        return false;
    }
    return true;
}

bool OptimizedTranslation::_get(const StringName &p_name, Variant &r_ret) const {
    const String name = p_name;
    if (name == "hash_table") {
        r_ret = hash_table;
    } else if (name == "bucket_table") {
        r_ret = bucket_table;
    } else if (name == "strings") {
        r_ret = strings;
    } else {
        return false;
    }
    return true;
}

void OptimizedTranslation::_get_property_list(List<PropertyInfo> *p_list) const {
    p_list->push_back(
        PropertyInfo(Variant::PACKED_INT32_ARRAY, "hash_table", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
    p_list->push_back(
        PropertyInfo(Variant::PACKED_INT32_ARRAY, "bucket_table", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
    p_list->push_back(
        PropertyInfo(Variant::PACKED_BYTE_ARRAY, "strings", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
    // Shown in the editor but not saved, matching _get(), which does not report it.
    p_list->push_back(
        PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR));
}

void OptimizedTranslation::_bind_methods() {
    ClassDB::bind_method("generate", &OptimizedTranslation::generate);
}
