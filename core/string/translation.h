/*
 * Declares the Translation resource, which maps a context and source pair to a vector of
 * translated forms. A lazily built PluralRules object picks among the plural forms. The catalogue
 * methods are virtual, so a subclass can answer lookups from other storage.
 */
#pragma once

#include "core/io/resource.h"
#include "core/templates/hash_map.h"

class PluralRules;

// One locale's message catalogue: each source text (with an optional
// context) maps to one translated text, or to one text per plural form.
class Translation : public Resource {
    ZYCLASS(Translation, Resource);

    // Both parts are interned, so equality is two pointer compares, and an empty context forms its
    // own key, distinct from any named context.
    struct SourceKey {
        StringName context;
        StringName source;

        bool operator==(const SourceKey &p_other) const {
            return context == p_other.context && source == p_other.source;
        }
        uint32_t hash() const;
    };

    String locale = "en";
    // Every stored vector holds at least one form; plural entries hold one form per plural index.
    HashMap<SourceKey, Vector<StringName>> message_map;
    // Owned, freed by _clear_plural_rules_cache and the destructor, and mutable so that const
    // lookups can fill it.
    mutable PluralRules *cached_plural_rules = nullptr;
    // When non-empty, parsed ahead of the locale's rules.
    String plural_rules_override;

    void _clear_plural_rules_cache() const;

protected:
    static void _bind_methods();

    bool _script_message(const StringName &p_method, const Variant **p_args, int p_argcount,
                         StringName &r_message) const;

public:
    // Run by the class registration of every concrete translation class.
    static void register_custom_data_to_classdb();

    // Separates a context from its source in get_message_list.
    static constexpr char32_t CONTEXT_SEPARATOR = 0x04;

    virtual Vector<String> _get_message_list() const;
    virtual Dictionary _get_messages() const;
    virtual void _set_messages(const Dictionary &p_messages);

    void set_locale(const String &p_locale);
    String get_locale() const { return locale; }

    virtual void add_message(const StringName &p_src_text, const StringName &p_xlated_text,
                             const StringName &p_context = StringName());
    virtual void add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts,
                                    const StringName &p_context = StringName());
    virtual StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const;
    virtual StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n,
                                          const StringName &p_context = StringName()) const;
    virtual void erase_message(const StringName &p_src_text, const StringName &p_context = StringName());
    virtual void get_message_list(List<StringName> *r_messages) const;
    virtual int get_message_count() const;
    virtual Vector<String> get_translated_message_list() const;

    void set_plural_rules_override(const String &p_rules);
    String get_plural_rules_override() const { return plural_rules_override; }
    int get_nplurals() const;
    // Never null: the cache is filled on first use.
    PluralRules *_get_plural_rules() const;

    String get_base_extension() const override { return "translation"; }
    String get_save_class() const override { return "Translation"; }

    Translation() {}
    ~Translation() override;
};
