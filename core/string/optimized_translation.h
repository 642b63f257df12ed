#pragma once

#include "core/string/translation.h"

// A translation that keeps only the translated texts, in a hash table with a
// seed per bucket and smaz-compressed strings. Source texts are not stored:
// a lookup compares two 32-bit hashes of the source text, nothing more.
class OptimizedTranslation : public Translation {
    ZYCLASS(OptimizedTranslation, Translation);

    // Offset of each slot's bucket in bucket_table, or -1 for an empty slot.
    Vector<int> hash_table;
    // Per bucket: count, seed, then per element: second hash, string offset,
    // stored size, size after decompression.
    Vector<int> bucket_table;
    Vector<uint8_t> strings;

    static uint32_t _hash(const char *p_text, uint32_t p_seed);
    // False when the text lies outside strings.
    bool _element_text(const uint32_t *p_element, String &r_text) const;
    // The bucket at p_offset when it lies whole inside bucket_table; null otherwise.
    const uint32_t *_bucket(int p_offset, int &r_count) const;

protected:
    bool _set(const StringName &p_name, const Variant &p_value);
    bool _get(const StringName &p_name, Variant &r_ret) const;
    void _get_property_list(List<PropertyInfo> *p_list) const;
    static void _bind_methods();

public:
    StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
    StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n,
                                  const StringName &p_context = StringName()) const override;
    Vector<String> _get_message_list() const override;
    void get_message_list(List<StringName> *r_messages) const override;
    int get_message_count() const override;
    Vector<String> get_translated_message_list() const override;

    // No packer exists here: tables come only from stored resources.
    void generate(const Ref<Translation> &) {}
};
