/*
 * Implements the translation server. Static locale tables are filled from locale_tables by
 * init_locale_info, which the constructor calls, and Locale parsing normalizes locale text against
 * those tables. Locale comparison is cached under a mutex, numbers are converted to and from
 * native digits, and named domains are managed beside a main TranslationDomain. Locale changes and
 * pseudolocalization reloads go through _translation_changed, which runs the remap hook and
 * notifies the main loop. The expected order is construction first, then setup, which reads the
 * locale and pseudolocalization project settings into the server and its main domain.
 */
#include "core/string/translation_server.h"

#include "core/config/project_settings.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/main_loop.h"
#include "core/os/os.h"
#include "core/string/locale_tables.h"

// These tables are shared by every server instance. init_locale_info clears and refills each one,
// and Locale parsing plus the name, plural and number lookups read them.
HashMap<String, String> TranslationServer::language_map;
HashMap<String, String> TranslationServer::script_map;
HashMap<String, String> TranslationServer::locale_rename_map;
HashMap<String, String> TranslationServer::country_name_map;
HashMap<String, String> TranslationServer::country_rename_map;
HashMap<String, String> TranslationServer::variant_map;
HashMap<String, HashSet<String>> TranslationServer::language_script_map;
Vector<TranslationServer::LocaleScriptEntry> TranslationServer::locale_script_info;
HashMap<String, String> TranslationServer::plural_rules_map;
HashMap<String, int> TranslationServer::num_system_map;

namespace {

// Each full setting path is this prefix followed by a table name; the enabling switch is this
// prefix plus "use_pseudolocalization".
constexpr const char *SERVER_PSEUDO_PREFIX = "internationalization/pseudolocalization/";

// The pseudolocalization settings after the enabling one, in the order they
// are read, with their defaults and the main-domain setter each feeds.
struct ServerPseudoSetting {
    const char *name;
    Variant (*default_value)();
    void (*apply)(TranslationDomain &p_domain, const Variant &p_value);
};

// setup and reload_pseudolocalization both walk this table in order. Its defaults equal
// TranslationDomain's field initializers, so a project that defines none of these settings leaves
// the main domain as it was constructed. default_value is a function, so each call yields a fresh
// Variant.
const ServerPseudoSetting SERVER_PSEUDO_SETTINGS[] = {
    {"replace_with_accents", [] { return Variant(true); },
     [](TranslationDomain &d, const Variant &v) { d.set_pseudolocalization_accents_enabled(v); }},
    {"double_vowels", [] { return Variant(false); },
     [](TranslationDomain &d, const Variant &v) { d.set_pseudolocalization_double_vowels_enabled(v); }},
    {"fake_bidi", [] { return Variant(false); },
     [](TranslationDomain &d, const Variant &v) { d.set_pseudolocalization_fake_bidi_enabled(v); }},
    {"override", [] { return Variant(false); },
     [](TranslationDomain &d, const Variant &v) { d.set_pseudolocalization_override_enabled(v); }},
    {"expansion_ratio", [] { return Variant(0.0); },
     [](TranslationDomain &d, const Variant &v) { d.set_pseudolocalization_expansion_ratio(float(v)); }},
    {"prefix", [] { return Variant("["); },
     [](TranslationDomain &d, const Variant &v) { d.set_pseudolocalization_prefix(v); }},
    {"suffix", [] { return Variant("]"); },
     [](TranslationDomain &d, const Variant &v) { d.set_pseudolocalization_suffix(v); }},
    {"skip_placeholders", [] { return Variant(true); },
     [](TranslationDomain &d, const Variant &v) { d.set_pseudolocalization_skip_placeholders_enabled(v); }},
};
// Adding or removing a row requires changing this count. The enabling switch is read separately in
// setup and is not part of the table.
static_assert(sizeof(SERVER_PSEUDO_SETTINGS) / sizeof(SERVER_PSEUDO_SETTINGS[0]) == 8,
              "Every pseudolocalization setting after the enabling one.");

// Used for the codes and keys in the locale tables; display names go through server_utf8 instead.
String server_latin1(const char *p_text) {
    return String(p_text);
}

// Appends decoded UTF-8 to an empty String, so names keep their non-ASCII characters.
String server_utf8(const char *p_text) {
    String text;
    text.append_utf8(p_text);
    return text;
}

// Wraps the table's UTF-32 texts for native digits, exponent signs and percent signs.
String server_u32(const char32_t *p_text) {
    return String(p_text);
}

// RTR's route to the server while one exists.
String server_rtr(const String &p_text, const String &p_context) {
    // Reads the singleton on every call, so before a server exists or after it is destroyed the
    // text is returned unchanged.
    TranslationServer *server = TranslationServer::get_singleton();
    return server ? String(server->translate(StringName(p_text), StringName(p_context))) : p_text;
}

// Splits at p_separator, dropping empty pieces.
Vector<String> server_split(const char *p_text, const char *p_separator) {
    // For example, "US,,CA" gives US and CA, while an empty text gives no pieces and so leaves a
    // country set empty.
    return String(p_text).split(p_separator, false);
}

} // namespace

// Locale parsing.

bool TranslationServer::_is_script_code(const String &p_text) {
    // This is a case-sensitive shape test only: exactly four characters, one ASCII capital
    // followed by three ASCII lowercase letters. "Latn" passes, while "LATN" and "latn" fail.
    // Whether the code is actually known is checked later against script_map.
    if (p_text.length() != 4 || !(p_text[0] >= 'A' && p_text[0] <= 'Z')) {
        return false;
    }
    for (int i = 1; i < 4; i++) {
        if (!(p_text[i] >= 'a' && p_text[i] <= 'z')) {
            return false;
        }
    }
    return true;
}

// Also case-sensitive: "US" passes and "us" fails. In "en_us" the second piece is therefore
// neither script nor country and is dropped.
bool TranslationServer::_is_country_code(const String &p_text) {
    return p_text.length() == 2 && p_text[0] >= 'A' && p_text[0] <= 'Z' && p_text[1] >= 'A' && p_text[1] <= 'Z';
}

TranslationServer::Locale::Locale(const TranslationServer &p_server, const String &p_locale, bool p_add_defaults) {
    (void)p_server;
    // Hyphens become underscores, so "en-US" parses like "en_US". Only the text between the first
    // and second "@" is kept as the extra part.
    const String text = p_locale.replace("-", "_");
    const int at = text.find("@");
    const String main_part = at < 0 ? text : text.substr(0, at);
    String extra_part;
    if (at >= 0) {
        extra_part = text.substr(at + 1);
        const int next = extra_part.find("@");
        if (next >= 0) {
            extra_part = extra_part.substr(0, next);
        }
    }

    // A variant counts only for the language it belongs to, as written.
    auto variant_of = [&](const String &p_piece) {
        // Reads the member language by reference, so the test uses the language as written, before
        // locale_rename_map is applied below. It returns the lowercased piece, or an empty String
        // when the piece is not a variant of that language.
        const String lower = p_piece.to_lower();
        const String *owner = variant_map.getptr(lower);
        return owner && *owner == language ? lower : String();
    };

    // pieces[0] is always taken as the language. Later pieces are recognised only by their shape
    // or through variant_map, and unrecognised ones are dropped.
    const Vector<String> pieces = main_part.split("_");
    language = pieces[0];
    if (pieces.size() >= 2) {
        // The two shapes differ in length, so at most one of them matches. "zh_Hant_TW" gives
        // script Hant, and "en_US" gives country US.
        if (_is_script_code(pieces[1])) {
            script = pieces[1];
        }
        if (_is_country_code(pieces[1])) {
            country = pieces[1];
        }
    }
    // If the third piece has the country shape, it replaces any country taken from the second
    // piece; otherwise it may be a variant.
    if (pieces.size() >= 3) {
        if (_is_country_code(pieces[2])) {
            country = pieces[2];
        } else if (!variant_of(pieces[2]).is_empty()) {
            variant = variant_of(pieces[2]);
        }
    }
    // A fourth piece can only be a variant, and it replaces one found in the third piece.
    if (pieces.size() >= 4 && !variant_of(pieces[3]).is_empty()) {
        variant = variant_of(pieces[3]);
    }

    struct ExtraScript {
        const char *name;
        const char *script;
    };
    // These names are compared lowercased, so "sr_RS@latin" sets script Latn.
    static const ExtraScript extra_scripts[] = {{"cyrillic", "Cyrl"}, {"latin", "Latn"}, {"devanagari", "Deva"}};
    bool script_named = false;
    // Pieces are scanned in order, and a script name ends the scan. A variant after it is
    // therefore not read, while one before it is kept. Each recognised variant replaces the
    // previous one.
    for (const String &piece : extra_part.split(";")) {
        const String lower = piece.to_lower();
        for (const ExtraScript &extra : extra_scripts) {
            if (lower == extra.name) {
                script = extra.script;
                script_named = true;
                break;
            }
        }
        if (script_named) {
            break;
        }
        if (!variant_of(lower).is_empty()) {
            variant = lower;
        }
    }

    // Renames run after all parsing, so the variant checks above used the language as written.
    if (const String *renamed = locale_rename_map.getptr(language)) {
        language = *renamed;
    }
    if (const String *renamed = country_rename_map.getptr(country)) {
        country = *renamed;
    }
    // Any script not in script_map is cleared, whether it came from the underscore pieces or from
    // the "@" names.
    if (!script_map.has(script)) {
        script = String();
    }
    // Without defaults, the result holds only what the text named. With defaults, a missing script
    // and then a missing country are filled from locale_script_info.
    if (!p_add_defaults) {
        return;
    }
    if (script.is_empty()) {
        // The first entry in table order wins. If the locale has a country, the entry must list
        // it; if it has none, any entry for the language matches.
        for (const LocaleScriptEntry &entry : locale_script_info) {
            if (entry.language == language && (country.is_empty() || entry.countries.has(country))) {
                script = entry.script;
                break;
            }
        }
    }
    // Runs after the script step, so a script filled just above can also supply a country. The
    // first entry with the same language and script gives its default_country.
    if (!script.is_empty() && country.is_empty()) {
        for (const LocaleScriptEntry &entry : locale_script_info) {
            if (entry.language == language && entry.script == script) {
                country = entry.default_country;
                break;
            }
        }
    }
}

// Joins the non-empty parts with "_" in the order language, script, country, variant. For example,
// language sr, script Latn and country RS give "sr_Latn_RS".
TranslationServer::Locale::operator String() const {
    String text = language;
    const String *parts[] = {&script, &country, &variant};
    for (const String *part : parts) {
        if (!part->is_empty()) {
            text += "_" + *part;
        }
    }
    return text;
}

// Tables.

void TranslationServer::init_locale_info() {
    using namespace locale_tables;
    // Each map is cleared before it is refilled, so calling this again replaces the tables rather
    // than adding to them.
    language_map.clear();
    for (const CodeName &row : LANGUAGES) {
        // A repeated code keeps its first position.
        language_map[server_latin1(row.code)] = server_utf8(row.name);
    }
    locale_script_info.clear();
    for (const LocaleScript &row : LOCALE_SCRIPTS) {
        LocaleScriptEntry entry;
        entry.language = server_latin1(row.language);
        entry.script = server_latin1(row.script);
        entry.default_country = server_latin1(row.default_country);
        // Countries are a comma-separated list. An entry with no countries can match only a locale
        // that names no country.
        for (const String &country : server_split(row.countries, ",")) {
            entry.countries.insert(country);
        }
        locale_script_info.push_back(entry);
    }
    script_map.clear();
    for (const CodeName &row : SCRIPTS) {
        script_map[server_latin1(row.code)] = server_utf8(row.name);
    }
    variant_map.clear();
    for (const Rename &row : VARIANTS) {
        variant_map[server_latin1(row.from)] = server_latin1(row.to);
    }
    locale_rename_map.clear();
    for (const Rename &row : LANGUAGE_RENAMES) {
        locale_rename_map[server_latin1(row.from)] = server_latin1(row.to);
    }
    language_script_map.clear();
    for (const LanguageScripts &row : LANGUAGE_SCRIPTS) {
        // operator[] creates the set on first use, so several rows for one language merge their
        // space-separated scripts.
        HashSet<String> &scripts = language_script_map[server_latin1(row.language)];
        for (const String &script : server_split(row.scripts, " ")) {
            scripts.insert(script);
        }
    }
    country_name_map.clear();
    for (const CodeName &row : COUNTRIES) {
        country_name_map[server_latin1(row.code)] = server_utf8(row.name);
    }
    country_rename_map.clear();
    for (const Rename &row : COUNTRY_RENAMES) {
        country_rename_map[server_latin1(row.from)] = server_latin1(row.to);
    }
    plural_rules_map.clear();
    for (const PluralRule &row : PLURAL_RULES) {
        for (const String &locale : server_split(row.locales, " ")) {
            // A locale listed in more than one row keeps the rule of the last row read.
            plural_rules_map[locale] = server_latin1(row.rule);
        }
    }
    num_system_map.clear();
    for (int i = 0; i < int(count(NUMBER_SYSTEMS)); i++) {
        for (const String &locale : server_split(NUMBER_SYSTEMS[i].locales, " ")) {
            // The map stores the row index, which format_number, parse_number and get_percent_sign
            // use to reach the row again. A locale listed in several rows keeps the last index.
            num_system_map[locale] = i;
        }
    }
}

// Locale operations.

String TranslationServer::standardize_locale(const String &p_locale, bool p_add_defaults) const {
    // Builds a Locale and converts it to text through operator String.
    return Locale(*this, p_locale, p_add_defaults);
}

int TranslationServer::compare_locales(const String &p_locale_a, const String &p_locale_b) const {
    // Identical text scores 10 without any parsing or cache access.
    if (p_locale_a == p_locale_b) {
        return 10;
    }
    // The key is ordered, so (a, b) and (b, a) are cached separately. Entries are kept until the
    // server is destroyed.
    const String key = p_locale_a + "|" + p_locale_b;
    {
        // The lock is held only for the lookup and parsing runs unlocked. Two threads may
        // therefore compute the same pair, and both store the same score.
        MutexLock lock(compare_cache_mutex);
        if (const int *cached = compare_cache.getptr(key)) {
            return *cached;
        }
    }
    // Both sides get defaults, so locales that differ only in a part the defaults fill in can
    // still compare equal.
    const Locale a(*this, p_locale_a, true);
    const Locale b(*this, p_locale_b, true);
    int score;
    if (a == b) {
        score = 10;
    } else if (a.language != b.language) {
        score = 0;
    } else {
        // With the same language, the score starts at 5. For each of script, country and variant
        // present on both sides, it gains 1 if they are equal and loses 1 if they differ; a field
        // empty on either side counts nothing. Script Latn on both sides with countries US and GB
        // gives 5 + 1 - 1 = 5. Fully equal locales already scored 10, so this branch yields 2 to
        // 7.
        score = 5;
        const String Locale::*fields[] = {&Locale::script, &Locale::country, &Locale::variant};
        for (const String Locale::*field : fields) {
            if (!(a.*field).is_empty() && !(b.*field).is_empty()) {
                score += a.*field == b.*field ? 1 : -1;
            }
        }
    }
    // The lock is taken again only to store the computed score.
    MutexLock lock(compare_cache_mutex);
    compare_cache[key] = score;
    return score;
}

String TranslationServer::get_locale_name(const String &p_locale) const {
    // Standardized without defaults, so the name covers only the parts the text implies. The
    // pieces are then re-read by shape, and a script in the second piece takes priority over a
    // country there.
    const Vector<String> pieces = standardize_locale(p_locale).split("_");
    const String &language = pieces[0];
    String script;
    String country;
    if (pieces.size() >= 2) {
        if (_is_script_code(pieces[1])) {
            script = pieces[1];
        } else if (_is_country_code(pieces[1])) {
            country = pieces[1];
        }
    }
    if (pieces.size() >= 3 && _is_country_code(pieces[2])) {
        country = pieces[2];
    }
    // The result has the form "<language> (<script>), <country>". Each name falls back to its code
    // when the table has no entry for it.
    String name = get_language_name(language);
    if (!script.is_empty()) {
        name += " (" + get_script_name(script) + ")";
    }
    if (!country.is_empty()) {
        name += ", " + get_country_name(country);
    }
    return name;
}

namespace {

Vector<String> server_keys(const HashMap<String, String> &p_map) {
    Vector<String> keys;
    // The vector is sized once and filled by index, so the key order follows the map's iteration
    // order.
    keys.resize(p_map.size());
    int i = 0;
    for (const KeyValue<String, String> &kv : p_map) {
        keys.write[i++] = kv.key;
    }
    return keys;
}

// Unknown codes come back unchanged rather than as an empty name.
String server_name_or_code(const HashMap<String, String> &p_map, const String &p_code) {
    const String *name = p_map.getptr(p_code);
    return name ? *name : p_code;
}

} // namespace

Vector<String> TranslationServer::get_all_languages() const {
    return server_keys(language_map);
}

String TranslationServer::get_language_name(const String &p_language) const {
    return server_name_or_code(language_map, p_language);
}

Vector<String> TranslationServer::get_all_scripts() const {
    return server_keys(script_map);
}

String TranslationServer::get_script_name(const String &p_script) const {
    return server_name_or_code(script_map, p_script);
}

Vector<String> TranslationServer::get_all_countries() const {
    return server_keys(country_name_map);
}

String TranslationServer::get_country_name(const String &p_country) const {
    return server_name_or_code(country_name_map, p_country);
}

String TranslationServer::get_plural_rules(const String &p_locale) const {
    // Tries the text as given first, then the parsed language_country, then the language alone.
    // For "pt-BR", if the exact lookup misses, "pt_BR" and then "pt" are tried. Returns an empty
    // String when nothing matches.
    if (const String *rule = plural_rules_map.getptr(p_locale)) {
        return *rule;
    }
    // Parsed without defaults, so a language_country key is tried only when the text names a
    // country.
    const Locale locale(*this, p_locale, false);
    if (!locale.country.is_empty()) {
        if (const String *rule = plural_rules_map.getptr(locale.language + "_" + locale.country)) {
            return *rule;
        }
    }
    if (const String *rule = plural_rules_map.getptr(locale.language)) {
        return *rule;
    }
    return String();
}

bool TranslationServer::is_script_suppored_by_locale(const String &p_locale, const String &p_script) const {
    // Defaults apply, so a locale that names no script still matches its default script. Otherwise
    // the language's script set in language_script_map decides.
    const Locale locale(*this, p_locale, true);
    if (locale.script == p_script) {
        return true;
    }
    const HashSet<String> *scripts = language_script_map.getptr(locale.language);
    return scripts && scripts->has(p_script);
}

String TranslationServer::format_number(const String &p_string, const String &p_locale) const {
    // An empty locale logs an error and returns the text unchanged. A locale not keyed exactly in
    // num_system_map also returns the text unchanged, because the lookup uses the text as given,
    // without standardizing it.
    ERR_FAIL_COND_V(p_locale.is_empty(), p_string);
    const int *row = num_system_map.getptr(p_locale);
    if (!row) {
        return p_string;
    }
    const locale_tables::NumberSystem &system = locale_tables::NUMBER_SYSTEMS[*row];
    // Exponent letters are replaced before the digit loop. These are whole-string replacements, so
    // the length may change here, but the loop afterwards swaps characters one for one.
    String text = p_string.replace("e", server_u32(system.exponent_lower));
    text = text.replace("E", server_u32(system.exponent_upper));
    char32_t *w = text.ptrw();
    for (int i = 0; i < text.length(); i++) {
        // ASCII digits index digits[0] to digits[9], and both '.' and ',' become digits[10].
        // "1,5e3" and "1.5e3" therefore format identically.
        if (w[i] >= '0' && w[i] <= '9') {
            w[i] = system.digits[w[i] - '0'];
        } else if (w[i] == '.' || w[i] == ',') {
            w[i] = system.digits[10];
        }
    }
    return text;
}

String TranslationServer::parse_number(const String &p_string, const String &p_locale) const {
    ERR_FAIL_COND_V(p_locale.is_empty(), p_string);
    const int *row = num_system_map.getptr(p_locale);
    if (!row) {
        return p_string;
    }
    const locale_tables::NumberSystem &system = locale_tables::NUMBER_SYSTEMS[*row];
    // Reverses format_number, except that digits[10] always comes back as '.'. A comma that went
    // in does not return, so "1,5" formats and then parses back as "1.5".
    String text = p_string.replace(server_u32(system.exponent_lower), "e");
    text = text.replace(server_u32(system.exponent_upper), "E");
    char32_t *w = text.ptrw();
    for (int i = 0; i < text.length(); i++) {
        if (w[i] == system.digits[10]) {
            w[i] = '.';
            continue;
        }
        // Characters that are neither digits[10] nor a native digit are left as they are.
        for (int digit = 0; digit < 10; digit++) {
            if (w[i] == system.digits[digit]) {
                w[i] = char32_t('0' + digit);
                break;
            }
        }
    }
    return text;
}

String TranslationServer::get_percent_sign(const String &p_locale) const {
    // Returns "%" for an empty locale, with an error, and for a locale without a number-system
    // row.
    ERR_FAIL_COND_V(p_locale.is_empty(), "%");
    const int *row = num_system_map.getptr(p_locale);
    return row ? server_u32(locale_tables::NUMBER_SYSTEMS[*row].percent_sign) : String("%");
}

// Locale state.

void TranslationServer::_translation_changed() {
    // The remap hook runs before the main loop is notified. Either one may be missing, in which
    // case it is skipped.
    if (reload_translation_remaps_func) {
        reload_translation_remaps_func();
    }
    OS *os = OS::get_singleton();
    MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
    if (main_loop) {
        main_loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
    }
}

void TranslationServer::set_locale(const String &p_locale) {
    ERR_FAIL_COND_MSG(p_locale.is_empty(), "Locale cannot be an empty string.");
    // The comparison uses the standardized form, so switching from "en_US" to "en-US" changes
    // nothing and sends no notification.
    const String standardized = standardize_locale(p_locale);
    if (standardized == locale) {
        return;
    }
    locale = standardized;
    _translation_changed();
}

String TranslationServer::get_tool_locale() {
    Ref<Translation> best;
    int best_score = 0;
    // Keeps the best score above 0 among the main domain's translations. Because of >=, a later
    // translation with an equal score replaces an earlier one. An exact match (score 10) returns
    // the current locale at once, and with no match at all the fallback locale is returned.
    for (const Ref<Translation> &translation : main_domain->get_translations()) {
        const int score = singleton->compare_locales(locale, translation->get_locale());
        if (score > 0 && score >= best_score) {
            best = translation;
            best_score = score;
        }
        if (score == 10) {
            return locale;
        }
    }
    return best.is_valid() ? best->get_locale() : fallback_locale;
}

void TranslationServer::setup() {
    // A non-empty test locale overrides the OS locale, and without an OS the locale becomes "en".
    // set_locale may already send a notification before the settings below are read.
    const String test_locale = String(GLOBAL_DEF("internationalization/locale/test", "")).strip_edges();
    if (!test_locale.is_empty()) {
        set_locale(test_locale);
    } else {
        OS *os = OS::get_singleton();
        set_locale(os ? os->get_locale() : String("en"));
    }
    // GLOBAL_DEF registers each default and returns the project value. The enabling switch goes
    // straight to the domain, so unlike set_pseudolocalization_enabled it sends no notification
    // here.
    fallback_locale = GLOBAL_DEF("internationalization/locale/fallback", "en");
    main_domain->set_pseudolocalization_enabled(
        GLOBAL_DEF(String(SERVER_PSEUDO_PREFIX) + "use_pseudolocalization", false));
    for (const ServerPseudoSetting &setting : SERVER_PSEUDO_SETTINGS) {
        setting.apply(**main_domain, GLOBAL_DEF(String(SERVER_PSEUDO_PREFIX) + setting.name, setting.default_value()));
    }
}

void TranslationServer::set_pseudolocalization_enabled(bool p_enabled) {
    main_domain->set_pseudolocalization_enabled(p_enabled);
    _translation_changed();
}

void TranslationServer::reload_pseudolocalization() {
    ProjectSettings *settings = ProjectSettings::get_singleton();
    if (settings) {
        // Reads the current values of the table settings, including overrides, but not the
        // enabling switch. The notification below is sent even when there is no ProjectSettings
        // singleton.
        for (const ServerPseudoSetting &setting : SERVER_PSEUDO_SETTINGS) {
            setting.apply(**main_domain,
                          settings->get_setting_with_override(String(SERVER_PSEUDO_PREFIX) + setting.name));
        }
    }
    _translation_changed();
}

// Domains.

bool TranslationServer::has_domain(const StringName &p_domain) const {
    // The empty name always means the main domain, which is never stored in named_domains.
    return p_domain == StringName() || named_domains.has(p_domain);
}

Ref<TranslationDomain> TranslationServer::get_or_add_domain(const StringName &p_domain) {
    if (p_domain == StringName()) {
        return main_domain;
    }
    // A stored Ref that is not valid is reported and replaced by a new domain, so the caller
    // always receives a valid domain.
    if (const Ref<TranslationDomain> *domain = named_domains.getptr(p_domain)) {
        if (domain->is_valid()) {
            return *domain;
        }
        ERR_PRINT("Bug (please report): Found invalid translation domain.");
    }
    Ref<TranslationDomain> domain;
    domain.instantiate();
    named_domains[p_domain] = domain;
    return domain;
}

void TranslationServer::remove_domain(const StringName &p_domain) {
    // The main domain cannot be removed. A named domain still referenced elsewhere stays alive
    // through those references after it is erased here.
    ERR_FAIL_COND_MSG(p_domain == StringName(), "Cannot remove main translation domain.");
    named_domains.erase(p_domain);
}

void TranslationServer::load_project_translations(const Ref<TranslationDomain> &p_domain) {
    ERR_FAIL_COND(p_domain.is_null());
    // The domain is cleared first, so without the setting or without ProjectSettings it ends up
    // empty. Loaded resources that are not Translations are skipped.
    p_domain->clear();
    ProjectSettings *settings = ProjectSettings::get_singleton();
    const String key = "internationalization/locale/translations";
    if (!settings || !settings->has_setting(key)) {
        return;
    }
    const Vector<String> paths = settings->get_setting_with_override(key);
    for (const String &path : paths) {
        Ref<Resource> resource = ResourceLoadHooks::load(path, String(), ResourceLoadHooks::CACHE_MODE_REUSE);
        Ref<Translation> translation = Object::cast_to<Translation>(resource.ptr());
        if (translation.is_valid()) {
            p_domain->add_translation(translation);
        }
    }
}

TranslationServer::TranslationServer() {
    // The singleton is set before the RTR hook is installed, because server_rtr reads it.
    // init_locale_info refills the shared static tables on every construction.
    singleton = this;
    main_domain.instantiate();
    init_locale_info();
    set_rtr_translator(&server_rtr);
}

TranslationServer::~TranslationServer() {
    compare_cache.clear();
    named_domains.clear();
    main_domain.unref();
    // Only the current singleton clears the global pointer and the RTR hook, so destroying another
    // instance leaves them in place.
    if (singleton == this) {
        singleton = nullptr;
        set_rtr_translator(nullptr);
    }
}

void TranslationServer::_bind_methods() {
    ClassDB::bind_method("set_locale", &TranslationServer::set_locale);
    ClassDB::bind_method("get_locale", &TranslationServer::get_locale);
    ClassDB::bind_method("get_tool_locale", &TranslationServer::get_tool_locale);
    ClassDB::bind_method("compare_locales", &TranslationServer::compare_locales);
    // When scripts omit p_add_defaults, standardize_locale receives false. The compatibility
    // binding below keeps the one-argument form, which _standardize_locale_bind_compat serves.
    ClassDB::bind_method("standardize_locale", &TranslationServer::standardize_locale, DEFVAL(false));
    ClassDB::bind_method("get_all_languages", &TranslationServer::get_all_languages);
    ClassDB::bind_method("get_language_name", &TranslationServer::get_language_name);
    ClassDB::bind_method("get_all_scripts", &TranslationServer::get_all_scripts);
    ClassDB::bind_method("get_script_name", &TranslationServer::get_script_name);
    ClassDB::bind_method("get_all_countries", &TranslationServer::get_all_countries);
    ClassDB::bind_method("get_country_name", &TranslationServer::get_country_name);
    ClassDB::bind_method("get_locale_name", &TranslationServer::get_locale_name);
    ClassDB::bind_method("get_plural_rules", &TranslationServer::get_plural_rules);
    ClassDB::bind_method("translate", &TranslationServer::translate, DEFVAL(StringName()));
    ClassDB::bind_method("translate_plural", &TranslationServer::translate_plural, DEFVAL(StringName()));
    ClassDB::bind_method("add_translation", &TranslationServer::add_translation);
    ClassDB::bind_method("remove_translation", &TranslationServer::remove_translation);
    ClassDB::bind_method("get_translation_object", &TranslationServer::get_translation_object);
    ClassDB::bind_method("get_translations", &TranslationServer::get_translations);
    ClassDB::bind_method("find_translations", &TranslationServer::find_translations);
    ClassDB::bind_method("has_translation_for_locale", &TranslationServer::has_translation_for_locale);
    ClassDB::bind_method("has_translation", &TranslationServer::has_translation);
    ClassDB::bind_method("has_domain", &TranslationServer::has_domain);
    ClassDB::bind_method("get_or_add_domain", &TranslationServer::get_or_add_domain);
    ClassDB::bind_method("remove_domain", &TranslationServer::remove_domain);
    ClassDB::bind_method("clear", &TranslationServer::clear);
    ClassDB::bind_method("get_loaded_locales", &TranslationServer::get_loaded_locales);
    ClassDB::bind_method("format_number", &TranslationServer::format_number);
    ClassDB::bind_method("get_percent_sign", &TranslationServer::get_percent_sign);
    ClassDB::bind_method("parse_number", &TranslationServer::parse_number);
    ClassDB::bind_method("is_pseudolocalization_enabled", &TranslationServer::is_pseudolocalization_enabled);
    ClassDB::bind_method("set_pseudolocalization_enabled", &TranslationServer::set_pseudolocalization_enabled);
    ClassDB::bind_method("reload_pseudolocalization", &TranslationServer::reload_pseudolocalization);
    ClassDB::bind_method("pseudolocalize", &TranslationServer::pseudolocalize);
    ClassDB::bind_compatibility_method("standardize_locale", &TranslationServer::_standardize_locale_bind_compat);

    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled",
                 "is_pseudolocalization_enabled");
}
