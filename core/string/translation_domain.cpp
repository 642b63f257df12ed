/*
 * Groups Translation resources and answers lookups for a locale by ranking members with the
 * server's locale comparison score. translate and translate_plural take the locale override or the
 * server locale and ask the best-scoring members through _best_message. They then retry with the
 * server's fallback locale and finally return the source text. translate passes its result through
 * pseudolocalize, which applies the enabled rewrites in a fixed order and pads the text. Every
 * lookup reads the same member set and flags, so changes made through the setters show up in the
 * next call.
 */
#include "core/string/translation_domain.h"

#include "core/object/class_db.h"
#include "core/string/translation_server.h"

namespace {

// Accented stand-ins for 'A' to 'Z' and 'a' to 'z'; a few are a letter
// followed by a combining mark.
constexpr const char32_t *DOMAIN_ACCENTED_UPPER[26] = {
    U"\u00C5", U"\u00DF", U"\u00C7", U"\u00D0", U"\u00C9", U"F\u0301", U"\u011C", U"\u0124",  U"\u0128",
    U"\u0134", U"\u0138", U"\u0141", U"\u1E3E", U"\u0439", U"\u00D6",  U"\u1E54", U"Q\u0301", U"\u0158",
    U"\u015C", U"\u0166", U"\u0168", U"\u1E7C", U"\u0174", U"X\u0301", U"\u0178", U"\u017D",
};
// Both tables are indexed by the letter's distance from 'A' or 'a' in _get_accented_version, so
// each must keep 26 entries in alphabetical order.
constexpr const char32_t *DOMAIN_ACCENTED_LOWER[26] = {
    U"\u00E1", U"\u1E05", U"\u0107", U"d\u0301", U"\u00E9", U"f\u0301", U"\u01F5", U"h\u0300", U"\u00ED",
    U"\u01F0", U"\u1E31", U"\u0142", U"m\u0300", U"\u1F75", U"\u00F4",  U"\u1E55", U"q\u0301", U"\u0155",
    U"\u0161", U"\u0167", U"\u00FC", U"\u1E7D",  U"\u0175", U"x\u0301", U"\u00FD", U"\u017A",
};

constexpr char32_t DOMAIN_RLO = 0x202E; // right-to-left override
constexpr char32_t DOMAIN_PDF = 0x202C; // pop directional formatting

// Only the ten ASCII vowels count; 'y' and accented letters are copied once by _double_vowels.
bool domain_is_vowel(char32_t p_c) {
    switch (p_c) {
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
        case 'A':
        case 'E':
        case 'I':
        case 'O':
        case 'U':
            return true;
        default:
            return false;
    }
}

// Without a server the score is 10 for identical text and 0 otherwise, so "en" then matches only
// "en" and never "en_US".
int domain_compare_locales(const String &p_a, const String &p_b) {
    TranslationServer *server = TranslationServer::get_singleton();
    if (server) {
        return server->compare_locales(p_a, p_b);
    }
    return p_a == p_b ? 10 : 0;
}

// Copies the references in the set's iteration order.
template <typename Set>
TypedArray<Translation> domain_to_array(const Set &p_set) {
    TypedArray<Translation> array;
    for (const Ref<Translation> &translation : p_set) {
        array.push_back(translation);
    }
    return array;
}

} // namespace

// Uses the override first, then the server's locale, and "en" when no server exists.
String TranslationDomain::_current_locale() const {
    if (!locale_override.is_empty()) {
        return locale_override;
    }
    const TranslationServer *server = TranslationServer::get_singleton();
    return server ? server->get_locale() : String("en");
}

// Walks the members that match the locale; a better-matching member that
// lacks the message never hides a weaker one that has it. An identical
// locale (score 10) ends the walk at its first answer.
template <typename Ask>
StringName TranslationDomain::_best_message(const String &p_locale, Ask p_ask) const {
    StringName result;
    int best = 0;
    for (const Ref<Translation> &translation : translations) {
        const int score = domain_compare_locales(p_locale, translation->get_locale());
        // A tie with the best score so far is still asked, and best rises only after an answer.
        // For example, A at 5 with text sets best to 5, B at 3 is skipped, and C at 5 with text
        // replaces A's answer.
        if (score <= 0 || score < best) {
            continue;
        }
        const StringName text = p_ask(translation);
        // An empty name is Translation's signal for no entry, so a stored empty translation counts
        // as missing here.
        if (text == StringName()) {
            continue;
        }
        result = text;
        if (score == 10) {
            break;
        }
        best = score;
    }
    return result;
}

StringName TranslationDomain::get_message_from_translations(const String &p_locale, const StringName &p_message,
                                                            const StringName &p_context) const {
    // The lambda captures the arguments by reference and is called only during this call.
    return _best_message(p_locale, [&](const Ref<Translation> &p_translation) {
        return p_translation->get_message(p_message, p_context);
    });
}

StringName TranslationDomain::get_message_from_translations(const String &p_locale, const StringName &p_message,
                                                            const StringName &p_message_plural, int p_n,
                                                            const StringName &p_context) const {
    return _best_message(p_locale, [&](const Ref<Translation> &p_translation) {
        return p_translation->get_plural_message(p_message, p_message_plural, p_n, p_context);
    });
}

// Null references are rejected; adding one that is already present leaves a single entry.
void TranslationDomain::add_translation(const Ref<Translation> &p_translation) {
    ERR_FAIL_COND_MSG(p_translation.is_null(), "Invalid translation provided.");
    translations.insert(p_translation);
}

void TranslationDomain::remove_translation(const Ref<Translation> &p_translation) {
    translations.erase(p_translation);
}

void TranslationDomain::clear() {
    translations.clear();
}

bool TranslationDomain::has_translation(const Ref<Translation> &p_translation) const {
    return translations.has(p_translation);
}

TypedArray<Translation> TranslationDomain::get_translations_bind() const {
    return domain_to_array(translations);
}

// Exact mode compares locale text as stored by Translation::set_locale, so p_locale must be in the
// same form; otherwise any positive score matches.
HashSet<Ref<Translation>> TranslationDomain::find_translations(const String &p_locale, bool p_exact) const {
    HashSet<Ref<Translation>> found;
    for (const Ref<Translation> &translation : translations) {
        const bool match = p_exact ? translation->get_locale() == p_locale
                                   : domain_compare_locales(p_locale, translation->get_locale()) > 0;
        if (match) {
            found.insert(translation);
        }
    }
    return found;
}

TypedArray<Translation> TranslationDomain::find_translations_bind(const String &p_locale, bool p_exact) const {
    return domain_to_array(find_translations(p_locale, p_exact));
}

bool TranslationDomain::has_translation_for_locale(const String &p_locale, bool p_exact) const {
    for (const Ref<Translation> &translation : translations) {
        if (p_exact ? translation->get_locale() == p_locale
                    : domain_compare_locales(p_locale, translation->get_locale()) > 0) {
            return true;
        }
    }
    return false;
}

// Ranks like _best_message but asks for no message, so the best-scoring member is returned even if
// it lacks a given text; the result is empty when nothing scores above 0.
Ref<Translation> TranslationDomain::get_translation_object(const String &p_locale) const {
    Ref<Translation> result;
    int best = 0;
    for (const Ref<Translation> &translation : translations) {
        const int score = domain_compare_locales(p_locale, translation->get_locale());
        if (score <= 0 || score < best) {
            continue;
        }
        result = translation;
        if (score == 10) {
            break;
        }
        best = score;
    }
    return result;
}

// Keeps locales in order of first appearance, each listed once.
Vector<String> TranslationDomain::get_loaded_locales() const {
    Vector<String> locales;
    for (const Ref<Translation> &translation : translations) {
        const String locale = translation->get_locale();
        if (!locales.has(locale)) {
            locales.push_back(locale);
        }
    }
    return locales;
}

StringName TranslationDomain::translate(const StringName &p_message, const StringName &p_context) const {
    // A disabled domain returns the source as is, with no pseudolocalization.
    if (!enabled) {
        return p_message;
    }
    StringName result = get_message_from_translations(_current_locale(), p_message, p_context);
    const TranslationServer *server = TranslationServer::get_singleton();
    const String fallback = server ? server->get_fallback_locale() : String();
    // A fallback shorter than two characters, the empty one included, is not tried.
    if (result == StringName() && fallback.length() >= 2) {
        result = get_message_from_translations(fallback, p_message, p_context);
    }
    // When nothing was found the source text is used, and it is pseudolocalized like a
    // translation.
    const StringName text = result == StringName() ? p_message : result;
    return pseudolocalization_enabled ? pseudolocalize(text) : text;
}

StringName TranslationDomain::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n,
                                               const StringName &p_context) const {
    // Chooses the untranslated form by the English rule: n = 1 gives p_message, while n = 0 or n =
    // 2 gives p_message_plural.
    const StringName &untranslated = p_n == 1 ? p_message : p_message_plural;
    if (!enabled) {
        return untranslated;
    }
    StringName result = get_message_from_translations(_current_locale(), p_message, p_message_plural, p_n, p_context);
    const TranslationServer *server = TranslationServer::get_singleton();
    const String fallback = server ? server->get_fallback_locale() : String();
    if (result == StringName() && fallback.length() >= 2) {
        result = get_message_from_translations(fallback, p_message, p_message_plural, p_n, p_context);
    }
    return result == StringName() ? untranslated : result;
}

void TranslationDomain::set_locale_override(const String &p_locale) {
    // An empty value clears the override without standardizing, so _current_locale goes back to
    // the server locale.
    if (p_locale.is_empty()) {
        locale_override = p_locale;
        return;
    }
    TranslationServer *server = TranslationServer::get_singleton();
    locale_override = server ? server->standardize_locale(p_locale, false) : p_locale;
}

StringName TranslationDomain::pseudolocalize(const StringName &p_message) const {
    if (p_message == StringName()) {
        return p_message;
    }
    String text = p_message;
    // Padding is based on the length before the rewrites, which can lengthen the text.
    const int length = text.length();
    // The order of steps matters: override runs first, so doubling and accents see only asterisks
    // and placeholders, and fake bidi runs last, so its markers are never rewritten.
    if (pseudolocalization_override_enabled) {
        text = _get_override_string(text);
    }
    if (pseudolocalization_double_vowels_enabled) {
        text = _double_vowels(text);
    }
    if (pseudolocalization_accents_enabled) {
        text = _replace_with_accented_string(text);
    }
    if (pseudolocalization_fake_bidi_enabled) {
        text = _wrap_with_fakebidi_characters(text);
    }
    return _add_padding(text, length);
}

// Only '%' followed by one of seven conversion letters counts. A '%' in the last position, or
// forms like "%5d" and "%%", are not placeholders.
bool TranslationDomain::_is_placeholder(const String &p_message, int p_index) const {
    if (p_index >= p_message.length() - 1 || p_message[p_index] != '%') {
        return false;
    }
    switch (p_message[p_index + 1]) {
        case 's':
        case 'c':
        case 'd':
        case 'o':
        case 'x':
        case 'X':
        case 'f':
            return true;
        default:
            return false;
    }
}

// Copies placeholders unchanged (when they are skipped) and hands every other
// code point to p_each, which appends its replacement.
template <typename Each>
String TranslationDomain::_rewrite(const String &p_message, Each p_each) const {
    String result;
    for (int i = 0; i < p_message.length(); i++) {
        // Both characters of a placeholder are copied, and the extra i++ skips the second.
        if (pseudolocalization_skip_placeholders_enabled && _is_placeholder(p_message, i)) {
            result += p_message[i];
            result += p_message[i + 1];
            i++;
            continue;
        }
        p_each(result, p_message[i]);
    }
    return result;
}

String TranslationDomain::_get_override_string(const String &p_message) const {
    // Every other code point, spaces and newlines included, becomes '*', so "Hi %s" with skipping
    // on gives "***%s".
    return _rewrite(p_message, [](String &r_result, char32_t) { r_result += '*'; });
}

// "Open" becomes "OOpeen".
String TranslationDomain::_double_vowels(const String &p_message) const {
    return _rewrite(p_message, [](String &r_result, char32_t p_c) {
        r_result += p_c;
        if (domain_is_vowel(p_c)) {
            r_result += p_c;
        }
    });
}

// Non-ASCII code points stay as they are; some replacements are two code points, so the text can
// grow.
String TranslationDomain::_replace_with_accented_string(const String &p_message) const {
    return _rewrite(p_message, [](String &r_result, char32_t p_c) {
        const char32_t *accented = _get_accented_version(p_c);
        if (accented) {
            r_result += accented;
        } else {
            r_result += p_c;
        }
    });
}

// Each line gets its own override: a newline closes it and reopens it after, so "a\nb" becomes
// RLO, a, PDF, newline, RLO, b, PDF. Skipped placeholders sit outside the override.
String TranslationDomain::_wrap_with_fakebidi_characters(const String &p_message) const {
    String result;
    result += DOMAIN_RLO;
    for (int i = 0; i < p_message.length(); i++) {
        if (p_message[i] == '\n') {
            result += DOMAIN_PDF;
            result += '\n';
            result += DOMAIN_RLO;
        } else if (pseudolocalization_skip_placeholders_enabled && _is_placeholder(p_message, i)) {
            result += DOMAIN_PDF;
            result += p_message[i];
            result += p_message[i + 1];
            result += DOMAIN_RLO;
            i++;
        } else {
            result += p_message[i];
        }
    }
    result += DOMAIN_PDF;
    return result;
}

String TranslationDomain::_add_padding(const String &p_message, int p_length) const {
    // Padding per side is int(length * ratio * 0.5): length 5 with ratio 1.0 gives 2 underscores
    // on each side, and ratio 0.2 gives int(0.5) = 0.
    const int count = int(float(p_length) * pseudolocalization_expansion_ratio * 0.5f);
    const String padding = String("_").repeat(count);
    return pseudolocalization_prefix + padding + p_message + padding + pseudolocalization_suffix;
}

// Looks up by letter position, so 'c' reads entry 2 of the lower table; anything outside A to Z
// and a to z gives null, and the caller then copies the character.
const char32_t *TranslationDomain::_get_accented_version(char32_t p_character) {
    if (p_character >= 'A' && p_character <= 'Z') {
        return DOMAIN_ACCENTED_UPPER[p_character - 'A'];
    }
    if (p_character >= 'a' && p_character <= 'z') {
        return DOMAIN_ACCENTED_LOWER[p_character - 'a'];
    }
    return nullptr;
}

void TranslationDomain::_bind_methods() {
    ClassDB::bind_method("get_translation_object", &TranslationDomain::get_translation_object);
    ClassDB::bind_method("add_translation", &TranslationDomain::add_translation);
    ClassDB::bind_method("remove_translation", &TranslationDomain::remove_translation);
    ClassDB::bind_method("clear", &TranslationDomain::clear);
    ClassDB::bind_method("get_translations", &TranslationDomain::get_translations_bind);
    ClassDB::bind_method("has_translation_for_locale", &TranslationDomain::has_translation_for_locale);
    ClassDB::bind_method("has_translation", &TranslationDomain::has_translation);
    ClassDB::bind_method("find_translations", &TranslationDomain::find_translations_bind);
    ClassDB::bind_method("translate", &TranslationDomain::translate, DEFVAL(StringName()));
    ClassDB::bind_method("translate_plural", &TranslationDomain::translate_plural, DEFVAL(StringName()));
    ClassDB::bind_method("get_locale_override", &TranslationDomain::get_locale_override);
    ClassDB::bind_method("set_locale_override", &TranslationDomain::set_locale_override);
    ClassDB::bind_method("is_enabled", &TranslationDomain::is_enabled);
    ClassDB::bind_method("set_enabled", &TranslationDomain::set_enabled);

// Binds the is_ and set_ accessors of one flag; the property loop below refers to these exact
// method names.
#define DOMAIN_BIND_FLAG(m_name)                                                                                       \
    ClassDB::bind_method("is_" #m_name, &TranslationDomain::is_##m_name);                                              \
    ClassDB::bind_method("set_" #m_name, &TranslationDomain::set_##m_name)
    DOMAIN_BIND_FLAG(pseudolocalization_enabled);
    DOMAIN_BIND_FLAG(pseudolocalization_accents_enabled);
    DOMAIN_BIND_FLAG(pseudolocalization_double_vowels_enabled);
    DOMAIN_BIND_FLAG(pseudolocalization_fake_bidi_enabled);
    DOMAIN_BIND_FLAG(pseudolocalization_override_enabled);
    DOMAIN_BIND_FLAG(pseudolocalization_skip_placeholders_enabled);
#undef DOMAIN_BIND_FLAG
    ClassDB::bind_method("get_pseudolocalization_expansion_ratio",
                         &TranslationDomain::get_pseudolocalization_expansion_ratio);
    ClassDB::bind_method("set_pseudolocalization_expansion_ratio",
                         &TranslationDomain::set_pseudolocalization_expansion_ratio);
    ClassDB::bind_method("get_pseudolocalization_prefix", &TranslationDomain::get_pseudolocalization_prefix);
    ClassDB::bind_method("set_pseudolocalization_prefix", &TranslationDomain::set_pseudolocalization_prefix);
    ClassDB::bind_method("get_pseudolocalization_suffix", &TranslationDomain::get_pseudolocalization_suffix);
    ClassDB::bind_method("set_pseudolocalization_suffix", &TranslationDomain::set_pseudolocalization_suffix);
    ClassDB::bind_method("pseudolocalize", &TranslationDomain::pseudolocalize);

    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "enabled"), "set_enabled", "is_enabled");
    // Must list the same flags as the DOMAIN_BIND_FLAG calls, since each property names its is_
    // and set_ methods by string.
    const char *const flags[] = {
        "pseudolocalization_enabled",
        "pseudolocalization_accents_enabled",
        "pseudolocalization_double_vowels_enabled",
        "pseudolocalization_fake_bidi_enabled",
        "pseudolocalization_override_enabled",
        "pseudolocalization_skip_placeholders_enabled",
    };
    for (const char *flag : flags) {
        ADD_PROPERTY(PropertyInfo(Variant::BOOL, flag), StringName(String("set_") + flag),
                     StringName(String("is_") + flag));
    }
    ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "pseudolocalization_expansion_ratio"),
                 "set_pseudolocalization_expansion_ratio", "get_pseudolocalization_expansion_ratio");
    ADD_PROPERTY(PropertyInfo(Variant::STRING, "pseudolocalization_prefix"), "set_pseudolocalization_prefix",
                 "get_pseudolocalization_prefix");
    ADD_PROPERTY(PropertyInfo(Variant::STRING, "pseudolocalization_suffix"), "set_pseudolocalization_suffix",
                 "get_pseudolocalization_suffix");
}
