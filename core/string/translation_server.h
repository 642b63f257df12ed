/*
 * Declares the translation server, a singleton Object. It keeps the current and fallback locales,
 * one main TranslationDomain and any named domains, plus static locale tables shared by all
 * instances and a per-instance cache of locale comparison scores. Most translation calls are
 * inline forwards to the main domain, while locale and pseudolocalization changes go through
 * out-of-line methods that notify listeners. The constructor fills the tables, so Locale parsing
 * needs a server to have been constructed, and setup then reads project settings.
 */
#pragma once

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/translation_domain.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"

// The engine-wide translation state: the current and fallback locales, the
// main and named translation domains, and the locale tables (languages,
// scripts, countries, plural rules, native digits) with locale matching.
class TranslationServer : public Object {
    ZYCLASS(TranslationServer, Object);

public:
    // A locale text split into its parts; each may be empty.
    struct Locale {
        String language;
        String script;
        String country;
        String variant;

        // Compares the text of all four parts exactly. compare_locales parses both sides with
        // defaults before relying on this.
        bool operator==(const Locale &p_other) const {
            return language == p_other.language && script == p_other.script && country == p_other.country &&
                   variant == p_other.variant;
        }
        operator String() const;

        // Leaves every part empty.
        Locale() {}
        // Reads the static tables, which stay empty until init_locale_info has run; the parser
        // does not use the server argument.
        Locale(const TranslationServer &p_server, const String &p_locale, bool p_add_defaults);
    };

    // One row of locale_script_info: the countries where this script is used for the language, and
    // the country to assume when a locale names the script but no country.
    struct LocaleScriptEntry {
        String language;
        String script;
        String default_country;
        HashSet<String> countries;
    };

    // Called after every effective locale change and every pseudolocalization
    // change; the resource loader installs it to reload its translation remaps.
    static inline void (*reload_translation_remaps_func)() = nullptr;

private:
    // Null until a server is constructed and again after it is destroyed. server_rtr and
    // get_tool_locale read it.
    static inline TranslationServer *singleton = nullptr;

    static HashMap<String, String> language_map;
    static HashMap<String, String> script_map;
    static HashMap<String, String> locale_rename_map;
    static HashMap<String, String> country_name_map;
    static HashMap<String, String> country_rename_map;
    static HashMap<String, String> variant_map;
    static HashMap<String, HashSet<String>> language_script_map;
    static Vector<LocaleScriptEntry> locale_script_info;
    static HashMap<String, String> plural_rules_map;
    static HashMap<String, int> num_system_map;

    // Holds "en" until setup or set_locale runs; set_locale stores only standardized text.
    String locale = "en";
    // Empty until setup reads it from project settings. get_tool_locale returns it when no
    // translation matches.
    String fallback_locale;
    Ref<TranslationDomain> main_domain;
    // Never holds the empty name, which maps to main_domain instead.
    HashMap<StringName, Ref<TranslationDomain>> named_domains;
    // Scores of ordered locale pairs, "a|b"; shared by every thread that
    // translates, hence the lock.
    mutable HashMap<String, int> compare_cache;
    mutable Mutex compare_cache_mutex;

    static bool _is_script_code(const String &p_text);
    static bool _is_country_code(const String &p_text);
    void _translation_changed();
    String _standardize_locale_bind_compat(const String &p_locale) const { return standardize_locale(p_locale); }

protected:
    static void _bind_methods();

public:
    static TranslationServer *get_singleton() { return singleton; }

    static void init_locale_info();

    void set_locale(const String &p_locale);
    String get_locale() const { return locale; }
    String get_fallback_locale() const { return fallback_locale; }
    String get_tool_locale();
    void setup();

    String standardize_locale(const String &p_locale, bool p_add_defaults = false) const;
    int compare_locales(const String &p_locale_a, const String &p_locale_b) const;
    String get_locale_name(const String &p_locale) const;
    Vector<String> get_all_languages() const;
    String get_language_name(const String &p_language) const;
    Vector<String> get_all_scripts() const;
    String get_script_name(const String &p_script) const;
    Vector<String> get_all_countries() const;
    String get_country_name(const String &p_country) const;
    String get_plural_rules(const String &p_locale) const;
    // The name's spelling is the one scripts and the text server use.
    bool is_script_suppored_by_locale(const String &p_locale, const String &p_script) const;
    String format_number(const String &p_string, const String &p_locale) const;
    String parse_number(const String &p_string, const String &p_locale) const;
    String get_percent_sign(const String &p_locale) const;

    bool has_domain(const StringName &p_domain) const;
    Ref<TranslationDomain> get_or_add_domain(const StringName &p_domain);
    void remove_domain(const StringName &p_domain);
    const Ref<TranslationDomain> &get_main_domain() const { return main_domain; }
    void load_project_translations(const Ref<TranslationDomain> &p_domain);

    // These forwards act on the main domain without notifying anyone. Only set_locale,
    // set_pseudolocalization_enabled and reload_pseudolocalization trigger the change
    // notification.
    void add_translation(const Ref<Translation> &p_translation) { main_domain->add_translation(p_translation); }
    void remove_translation(const Ref<Translation> &p_translation) { main_domain->remove_translation(p_translation); }
    bool has_translation(const Ref<Translation> &p_translation) const {
        return main_domain->has_translation(p_translation);
    }
    Ref<Translation> get_translation_object(const String &p_locale) {
        return main_domain->get_translation_object(p_locale);
    }
    TypedArray<Translation> get_translations() const { return main_domain->get_translations_bind(); }
    TypedArray<Translation> find_translations(const String &p_locale, bool p_exact) const {
        return main_domain->find_translations_bind(p_locale, p_exact);
    }
    bool has_translation_for_locale(const String &p_locale, bool p_exact) const {
        return main_domain->has_translation_for_locale(p_locale, p_exact);
    }
    Vector<String> get_loaded_locales() const { return main_domain->get_loaded_locales(); }
    void clear() { main_domain->clear(); }
    StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const {
        return main_domain->translate(p_message, p_context);
    }
    StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n,
                                const StringName &p_context = StringName()) const {
        return main_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
    }
    StringName pseudolocalize(const StringName &p_message) const { return main_domain->pseudolocalize(p_message); }
    bool is_pseudolocalization_enabled() const { return main_domain->is_pseudolocalization_enabled(); }
    // Defined out of line because it also sends the change notification after updating the main
    // domain.
    void set_pseudolocalization_enabled(bool p_enabled);
    void reload_pseudolocalization();

    TranslationServer();
    ~TranslationServer() override;
};
