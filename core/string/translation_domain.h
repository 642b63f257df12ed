/*
 * Declares a reference-counted container of Translation objects together with the switches that
 * shape its answers: an enabled flag, an optional locale override and the pseudolocalization
 * options with their defaults. Lookups take a locale and either a single message or a plural pair
 * with a count, plus a context. The translation server's main domain and each of its named domains
 * are instances of this class, and the server sets these options on its main domain.
 */
#pragma once

#include "core/object/ref_counted.h"
#include "core/string/translation.h"
#include "core/templates/hash_set.h"
#include "core/variant/typed_array.h"

// A set of translations that answers messages for the current locale (or
// its own override), falling back to the fallback locale, and optionally
// rewrites the answer so that untranslated or clipped texts stand out.
class TranslationDomain : public RefCounted {
    ZYCLASS(TranslationDomain, RefCounted);

    bool enabled = true;
    String locale_override;
    // Held in a hash set, so the same Ref added twice is stored once.
    HashSet<Ref<Translation>> translations;

    // These defaults equal the ones the translation server registers for the matching project
    // settings. A domain that never receives settings therefore starts out the same as one that
    // received the defaults.
    bool pseudolocalization_enabled = false;
    bool pseudolocalization_accents_enabled = true;
    bool pseudolocalization_double_vowels_enabled = false;
    bool pseudolocalization_fake_bidi_enabled = false;
    bool pseudolocalization_override_enabled = false;
    bool pseudolocalization_skip_placeholders_enabled = true;
    // Stored exactly as given by its setter, with no clamping to any range.
    float pseudolocalization_expansion_ratio = 0.0;
    String pseudolocalization_prefix = "[";
    String pseudolocalization_suffix = "]";

    String _current_locale() const;
    template <typename Ask>
    StringName _best_message(const String &p_locale, Ask p_ask) const;
    template <typename Each>
    String _rewrite(const String &p_message, Each p_each) const;

protected:
    static void _bind_methods();

public:
    bool _is_placeholder(const String &p_message, int p_index) const;
    String _get_override_string(const String &p_message) const;
    String _double_vowels(const String &p_message) const;
    String _replace_with_accented_string(const String &p_message) const;
    String _wrap_with_fakebidi_characters(const String &p_message) const;
    String _add_padding(const String &p_message, int p_length) const;
    // The accented text of one ASCII letter; null for any other code point.
    static const char32_t *_get_accented_version(char32_t p_character);

    // There are two overloads: one for a single message, and one that also takes the plural form
    // and a count p_n.
    StringName get_message_from_translations(const String &p_locale, const StringName &p_message,
                                             const StringName &p_context) const;
    StringName get_message_from_translations(const String &p_locale, const StringName &p_message,
                                             const StringName &p_message_plural, int p_n,
                                             const StringName &p_context) const;

    void add_translation(const Ref<Translation> &p_translation);
    void remove_translation(const Ref<Translation> &p_translation);
    void clear();
    bool has_translation(const Ref<Translation> &p_translation) const;
    // Returns a reference to the live member set, not a copy, so it reflects later changes to the
    // set. The translation server iterates it directly when choosing a tool locale.
    const HashSet<Ref<Translation>> &get_translations() const { return translations; }
    // The bound variants return TypedArrays for script callers, while the HashSet versions serve
    // C++ callers.
    TypedArray<Translation> get_translations_bind() const;
    HashSet<Ref<Translation>> find_translations(const String &p_locale, bool p_exact) const;
    TypedArray<Translation> find_translations_bind(const String &p_locale, bool p_exact) const;
    bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
    Ref<Translation> get_translation_object(const String &p_locale) const;
    Vector<String> get_loaded_locales() const;

    // The default empty context is also what the server's bound translate passes when a script
    // omits the context.
    StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
    StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n,
                                const StringName &p_context = StringName()) const;
    StringName pseudolocalize(const StringName &p_message) const;

    void set_locale_override(const String &p_locale);
    String get_locale_override() const { return locale_override; }

    void set_enabled(bool p_enabled) { enabled = p_enabled; }
    bool is_enabled() const { return enabled; }

    // These setters only store the value and notify nobody. The translation server's
    // set_pseudolocalization_enabled and reload_pseudolocalization send the change notification
    // after calling them.
    void set_pseudolocalization_enabled(bool p_enabled) { pseudolocalization_enabled = p_enabled; }
    bool is_pseudolocalization_enabled() const { return pseudolocalization_enabled; }
    void set_pseudolocalization_accents_enabled(bool p_enabled) { pseudolocalization_accents_enabled = p_enabled; }
    bool is_pseudolocalization_accents_enabled() const { return pseudolocalization_accents_enabled; }
    void set_pseudolocalization_double_vowels_enabled(bool p_enabled) {
        pseudolocalization_double_vowels_enabled = p_enabled;
    }
    bool is_pseudolocalization_double_vowels_enabled() const { return pseudolocalization_double_vowels_enabled; }
    void set_pseudolocalization_fake_bidi_enabled(bool p_enabled) { pseudolocalization_fake_bidi_enabled = p_enabled; }
    bool is_pseudolocalization_fake_bidi_enabled() const { return pseudolocalization_fake_bidi_enabled; }
    void set_pseudolocalization_override_enabled(bool p_enabled) { pseudolocalization_override_enabled = p_enabled; }
    bool is_pseudolocalization_override_enabled() const { return pseudolocalization_override_enabled; }
    void set_pseudolocalization_skip_placeholders_enabled(bool p_enabled) {
        pseudolocalization_skip_placeholders_enabled = p_enabled;
    }
    bool is_pseudolocalization_skip_placeholders_enabled() const {
        return pseudolocalization_skip_placeholders_enabled;
    }
    void set_pseudolocalization_expansion_ratio(float p_ratio) { pseudolocalization_expansion_ratio = p_ratio; }
    float get_pseudolocalization_expansion_ratio() const { return pseudolocalization_expansion_ratio; }
    void set_pseudolocalization_prefix(const String &p_prefix) { pseudolocalization_prefix = p_prefix; }
    String get_pseudolocalization_prefix() const { return pseudolocalization_prefix; }
    void set_pseudolocalization_suffix(const String &p_suffix) { pseudolocalization_suffix = p_suffix; }
    String get_pseudolocalization_suffix() const { return pseudolocalization_suffix; }
};
