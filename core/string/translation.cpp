/*
 * Stores one locale's messages in a hash map keyed by context and source. Each value is a vector
 * of forms: one form for a plain message, or one per plural form. Lookups first let a script
 * override answer through _script_message, then read the map, and an absent entry yields an empty
 * StringName that callers treat as no translation. Plural lookups pick a form index from
 * PluralRules, which _get_plural_rules builds lazily and caches until the locale or override
 * changes. The map is saved and loaded as the messages property through _get_messages and
 * _set_messages.
 */
#include "core/string/translation.h"

#include "core/object/class_db.h"
#include "core/object/script_override.h"
#include "core/string/plural_rules.h"
#include "core/string/translation_server.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/vformat.h"

namespace {

// Used when neither the override nor the server yields rules that parse: n of 1 picks form 0 and
// any other n picks form 1, so n = 0 or n = 5 gives index 1.
constexpr const char *TRANSLATION_DEFAULT_PLURAL_RULES = "nplurals=2; plural=(n != 1);";

// Warns about messages that gettext tools and the message list cannot tell
// apart; the message is stored all the same.
void translation_check_for_incompatibility(const String &p_msgctxt, const String &p_msgid) {
    // A separator inside either part makes joined message list entries ambiguous: context "a",
    // U+0004, "b" with source "c" and context "a" with source "b", U+0004, "c" both join to "a",
    // U+0004, "b", U+0004, "c".
    String separator;
    separator += Translation::CONTEXT_SEPARATOR;
    if (p_msgctxt.is_empty() && p_msgid.is_empty()) {
        WARN_PRINT("Both context and the untranslated string are empty. This may cause issues with the translation "
                   "system and external tools.");
    }
    if (p_msgctxt.find(separator) != -1) {
        WARN_PRINT(vformat("Found EOT character (0x04) within context '%s'. This may cause issues with the "
                           "translation system and external tools.",
                           p_msgctxt));
    }
    if (p_msgid.find(separator) != -1) {
        WARN_PRINT(vformat("Found EOT character (0x04) within untranslated string '%s'. This may cause issues with "
                           "the translation system and external tools.",
                           p_msgid));
    }
}

} // namespace

// The context hash goes through one murmur3 step and seeds the source step before finalizing; a
// finished value of 0 becomes 1, so the result is never zero.
uint32_t Translation::SourceKey::hash() const {
    uint32_t h = hash_murmur3_step_32(context.hash(), HASH_MURMUR3_DEFAULT_SEED);
    h = hash_murmur3_finalize(hash_murmur3_step_32(source.hash(), h));
    return h == 0 ? 1 : h;
}

Translation::~Translation() {
    _clear_plural_rules_cache();
}

// Const because the const _get_plural_rules fills the mutable cache; resetting to null makes the
// next plural lookup rebuild the rules.
void Translation::_clear_plural_rules_cache() const {
    if (cached_plural_rules) {
        memdelete(cached_plural_rules);
        cached_plural_rules = nullptr;
    }
}

// Returns false when no script override handles p_method, so the caller falls back to its own map;
// otherwise the override's return value, converted to StringName, is the message even when it is
// empty.
bool Translation::_script_message(const StringName &p_method, const Variant **p_args, int p_argcount,
                                  StringName &r_message) const {
    Variant ret;
    if (!call_script_override(const_cast<Translation *>(this), p_method, p_args, p_argcount, &ret)) {
        return false;
    }
    r_message = ret;
    return true;
}

// Writes every entry as [context, source] mapped to an array of forms, singular ones included, so
// reloading through _set_messages always takes the array branch and keeps contexts.
Dictionary Translation::_get_messages() const {
    Dictionary messages;
    for (const KeyValue<SourceKey, Vector<StringName>> &kv : message_map) {
        Array key;
        key.push_back(kv.key.context);
        key.push_back(kv.key.source);
        Array forms;
        for (const StringName &form : kv.value) {
            forms.push_back(form);
        }
        messages[key] = forms;
    }
    return messages;
}

// Replaces the whole map. A String or StringName key is a singular message without context, and an
// array key is [context, source] with an array of forms; malformed entries are reported and
// skipped while the rest still load.
void Translation::_set_messages(const Dictionary &p_messages) {
    message_map.clear();
    for (const KeyValue<Variant, Variant> &kv : p_messages) {
        switch (kv.key.get_type()) {
            case Variant::STRING:
            case Variant::STRING_NAME: {
                const StringName source = kv.key;
                translation_check_for_incompatibility(String(), source);
                Vector<StringName> forms;
                forms.push_back(StringName(kv.value));
                message_map[SourceKey{StringName(), source}] = forms;
            } break;
            case Variant::ARRAY: {
                const Array key = kv.key;
                // The written form always has two elements; a shorter key names
                // no message.
                ERR_CONTINUE_MSG(key.size() < 2,
                                 "Invalid message key in messages dictionary: expected [context, source].");
                const StringName context = key[0];
                const StringName source = key[1];
                const Array storage_value = kv.value;
                // Rejecting an empty forms array keeps every stored vector non-empty, so
                // get_message can always read form 0.
                ERR_CONTINUE_MSG(
                    storage_value.is_empty(),
                    vformat("No translated strings for untranslated string '%s' with context '%s'.", source, context));
                Vector<StringName> forms;
                for (const Variant &form : storage_value) {
                    forms.push_back(StringName(form));
                }
                translation_check_for_incompatibility(context, source);
                message_map[SourceKey{context, source}] = forms;
            } break;
            default:
                WARN_PRINT(
                    vformat("Invalid key type in messages dictionary: %s.", Variant::get_type_name(kv.key.get_type())));
                break;
        }
    }
}

// Goes through the virtual get_message_list, so a subclass's list is reported too; context entries
// arrive already joined with CONTEXT_SEPARATOR.
Vector<String> Translation::_get_message_list() const {
    List<StringName> names;
    get_message_list(&names);
    Vector<String> list;
    list.resize(names.size());
    int i = 0;
    for (const StringName &name : names) {
        list.write[i++] = name;
    }
    return list;
}

void Translation::set_locale(const String &p_locale) {
    TranslationServer *server = TranslationServer::get_singleton();
    locale = server ? server->standardize_locale(p_locale, false) : p_locale;
    if (plural_rules_override.is_empty()) {
        // The next plural lookup derives the rules of the new locale.
        _clear_plural_rules_cache();
    }
}

// Assigning replaces any forms already stored under the same context and source, plural ones
// included.
void Translation::add_message(const StringName &p_src_text, const StringName &p_xlated_text,
                              const StringName &p_context) {
    translation_check_for_incompatibility(p_context, p_src_text);
    Vector<StringName> forms;
    forms.push_back(p_xlated_text);
    message_map[SourceKey{p_context, p_src_text}] = forms;
}

// Each String is interned in the same order, so form i answers plural index i.
void Translation::add_plural_message(const StringName &p_src_text, const Vector<String> &p_plural_xlated_texts,
                                     const StringName &p_context) {
    ERR_FAIL_COND_MSG(p_plural_xlated_texts.is_empty(), "Parameter vector p_plural_xlated_texts passed in is empty.");
    Vector<StringName> forms;
    forms.resize(p_plural_xlated_texts.size());
    for (int i = 0; i < p_plural_xlated_texts.size(); i++) {
        forms.write[i] = p_plural_xlated_texts[i];
    }
    translation_check_for_incompatibility(p_context, p_src_text);
    message_map[SourceKey{p_context, p_src_text}] = forms;
}

// Only form 0 is returned, so for a plural entry this gives its first form.
StringName Translation::get_message(const StringName &p_src_text, const StringName &p_context) const {
    StringName overridden;
    const Variant source = p_src_text;
    const Variant context = p_context;
    const Variant *args[] = {&source, &context};
    if (_script_message("_get_message", args, 2, overridden)) {
        return overridden;
    }
    const Vector<StringName> *forms = message_map.getptr(SourceKey{p_context, p_src_text});
    return forms ? (*forms)[0] : StringName();
}

StringName Translation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n,
                                           const StringName &p_context) const {
    StringName overridden;
    const Variant source = p_src_text;
    const Variant plural = p_plural_text;
    const Variant n = p_n;
    const Variant context = p_context;
    const Variant *args[] = {&source, &plural, &n, &context};
    if (_script_message("_get_plural_message", args, 4, overridden)) {
        return overridden;
    }
    // This check comes after the script call, so an override still receives negative n.
    ERR_FAIL_COND_V_MSG(p_n < 0, StringName(),
                        "N passed into translation to get a plural message should not be negative. For negative "
                        "numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for "
                        "details on translating negative numbers.");
    const Vector<StringName> *msgstrs = message_map.getptr(SourceKey{p_context, p_src_text});
    if (!msgstrs) {
        return StringName();
    }
    // The index comes from the rules, not from the stored count. With the default rules and two
    // stored forms, n = 1 gives form 0 and n = 3 gives form 1; with a single stored form, n = 3
    // fails the range check and yields an empty name.
    const int index = _get_plural_rules()->evaluate(p_n);
    ERR_FAIL_INDEX_V_MSG(index, msgstrs->size(), StringName(),
                         "Plural index returned or number of plural translations is not valid.");
    return (*msgstrs)[index];
}

void Translation::erase_message(const StringName &p_src_text, const StringName &p_context) {
    message_map.erase(SourceKey{p_context, p_src_text});
}

// Appends to r_messages without clearing it. Context "menu" with source "Open" becomes "menu",
// U+0004, "Open".
void Translation::get_message_list(List<StringName> *r_messages) const {
    for (const KeyValue<SourceKey, Vector<StringName>> &kv : message_map) {
        if (kv.key.context == StringName()) {
            r_messages->push_back(kv.key.source);
        } else {
            String joined = String(kv.key.context);
            joined += CONTEXT_SEPARATOR;
            joined += String(kv.key.source);
            r_messages->push_back(joined);
        }
    }
}

int Translation::get_message_count() const {
    return message_map.size();
}

// A plural entry with three forms adds three items, so this list can be longer than
// get_message_count.
Vector<String> Translation::get_translated_message_list() const {
    Vector<String> list;
    for (const KeyValue<SourceKey, Vector<StringName>> &kv : message_map) {
        for (const StringName &form : kv.value) {
            list.push_back(form);
        }
    }
    return list;
}

// Clearing here covers both setting and removing an override; an empty override lets the next
// lookup use the locale's rules.
void Translation::set_plural_rules_override(const String &p_rules) {
    plural_rules_override = p_rules;
    _clear_plural_rules_cache();
}

int Translation::get_nplurals() const {
    return _get_plural_rules()->get_nplurals();
}

// Tries the override, then the server's rules for the locale, then the default, and caches the
// first that parses; a failed parse falls through to the next source. The default's parse result
// is returned unchecked.
PluralRules *Translation::_get_plural_rules() const {
    if (cached_plural_rules) {
        return cached_plural_rules;
    }
    if (!plural_rules_override.is_empty()) {
        cached_plural_rules = PluralRules::parse(plural_rules_override);
        if (cached_plural_rules) {
            return cached_plural_rules;
        }
    }
    const TranslationServer *server = TranslationServer::get_singleton();
    const String locale_rules = server ? server->get_plural_rules(locale) : String();
    if (!locale_rules.is_empty()) {
        cached_plural_rules = PluralRules::parse(locale_rules);
        if (cached_plural_rules) {
            return cached_plural_rules;
        }
    }
    cached_plural_rules = PluralRules::parse(TRANSLATION_DEFAULT_PLURAL_RULES);
    return cached_plural_rules;
}

// Each DEFVAL supplies an empty context as the last argument for script callers that omit it.
void Translation::_bind_methods() {
    ClassDB::bind_method("set_locale", &Translation::set_locale);
    ClassDB::bind_method("get_locale", &Translation::get_locale);
    ClassDB::bind_method("add_message", &Translation::add_message, DEFVAL(StringName()));
    ClassDB::bind_method("add_plural_message", &Translation::add_plural_message, DEFVAL(StringName()));
    ClassDB::bind_method("get_message", &Translation::get_message, DEFVAL(StringName()));
    ClassDB::bind_method("get_plural_message", &Translation::get_plural_message, DEFVAL(StringName()));
    ClassDB::bind_method("erase_message", &Translation::erase_message, DEFVAL(StringName()));
    ClassDB::bind_method("get_message_list", &Translation::_get_message_list);
    ClassDB::bind_method("get_translated_message_list", &Translation::get_translated_message_list);
    ClassDB::bind_method("get_message_count", &Translation::get_message_count);
    ClassDB::bind_method("_set_messages", &Translation::_set_messages);
    ClassDB::bind_method("_get_messages", &Translation::_get_messages);
    ClassDB::bind_method("set_plural_rules_override", &Translation::set_plural_rules_override);
    ClassDB::bind_method("get_plural_rules_override", &Translation::get_plural_rules_override);

    // The map is exposed only as this dictionary, so saving and loading the resource go through
    // _get_messages and _set_messages.
    ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "messages", PROPERTY_HINT_NONE, "",
                              PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL),
                 "_set_messages", "_get_messages");
    ADD_PROPERTY(PropertyInfo(Variant::STRING, "locale", PROPERTY_HINT_LOCALE_ID), "set_locale", "get_locale");
    ADD_PROPERTY(PropertyInfo(Variant::STRING, "plural_rules_override"), "set_plural_rules_override",
                 "get_plural_rules_override");
}

// Registers the same extension that get_base_extension returns.
void Translation::register_custom_data_to_classdb() {
    ClassDB::add_resource_base_extension("translation", "Translation");
}
