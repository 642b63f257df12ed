/*
 * Registers the script methods of String and StringName through register_string_builtin_methods.
 * Methods whose String member is overloaded or absent go through small wrappers. string_register
 * binds each method on both types with ConstMethod, string_register_only binds it on String alone,
 * and string_register_static binds it as a static String method. The method tables are allocated
 * before the first registration. StringName's own hash is bound after every twin, and each
 * registration carries its default argument vector.
 */
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_call_binding.h"

// The methods of String and StringName. A StringName receiver runs the String
// operation on its text and answers the same types.

namespace {

// Operations with overloads (or none of their own) are bound through these.
String string_method_get_slice(const String &p_self, const String &p_splitter, int p_slice) {
    // Fixes the String and int form of get_slice; get_slicec is bound directly instead.
    return p_self.get_slice(p_splitter, p_slice);
}
int string_method_get_slice_count(const String &p_self, const String &p_splitter) {
    return p_self.get_slice_count(p_splitter);
}
// p_from is the start index; registration defaults it to 0, as it does for findn.
int string_method_find(const String &p_self, const String &p_what, int p_from) {
    return p_self.find(p_what, p_from);
}
int string_method_findn(const String &p_self, const String &p_what, int p_from) {
    return p_self.findn(p_what, p_from);
}
bool string_method_begins_with(const String &p_self, const String &p_text) {
    return p_self.begins_with(p_text);
}
bool string_method_ends_with(const String &p_self, const String &p_text) {
    return p_self.ends_with(p_text);
}
String string_method_replace(const String &p_self, const String &p_what, const String &p_forwhat) {
    return p_self.replace(p_what, p_forwhat);
}
String string_method_replace_chars(const String &p_self, const String &p_keys, char32_t p_with) {
    return p_self.replace_chars(p_keys, p_with);
}
String string_method_remove_chars(const String &p_self, const String &p_chars) {
    return p_self.remove_chars(p_chars);
}
// p_allow_empty and p_maxsplit are the last two defaults at registration, true and 0; rsplit takes
// the same.
PackedStringArray string_method_split(const String &p_self, const String &p_delimiter, bool p_allow_empty,
                                      int p_maxsplit) {
    return p_self.split(p_delimiter, p_allow_empty, p_maxsplit);
}
PackedStringArray string_method_rsplit(const String &p_self, const String &p_delimiter, bool p_allow_empty,
                                       int p_maxsplit) {
    return p_self.rsplit(p_delimiter, p_allow_empty, p_maxsplit);
}
String string_method_trim_prefix(const String &p_self, const String &p_prefix) {
    return p_self.trim_prefix(p_prefix);
}
String string_method_trim_suffix(const String &p_self, const String &p_suffix) {
    return p_self.trim_suffix(p_suffix);
}
uint32_t string_method_hash(const String &p_self) {
    // Hashes the String's text. This wrapper is bound on String only, so a StringName's hash comes
    // from string_name_method_hash.
    return p_self.hash();
}
// A name keeps the hash of its text; no text is hashed again.
uint32_t string_name_method_hash(const StringName &p_self) {
    return p_self.hash();
}
bool string_method_contains(const String &p_self, const String &p_what) {
    // True when find from index 0 gives any index, -1 meaning the text is absent; containsn does
    // the same with findn.
    return p_self.find(p_what, 0) != -1;
}
bool string_method_containsn(const String &p_self, const String &p_what) {
    return p_self.findn(p_what, 0) != -1;
}
bool string_method_is_valid_identifier(const String &p_self) {
    // Answers the ASCII identifier test, the same one bound as is_valid_ascii_identifier.
    return p_self.is_valid_ascii_identifier();
}
int64_t string_method_to_int(const String &p_self) {
    return p_self.to_int();
}
double string_method_to_float(const String &p_self) {
    return p_self.to_float();
}
String string_method_num_scientific(double p_number) {
    return String::num_scientific(p_number);
}
String string_method_chr(int p_code) {
    // Casting through uint32_t keeps the int's bits; for example, 65 gives "A" and -1 becomes
    // 0xFFFFFFFF, leaving the result to append_utf32.
    const char32_t code = char32_t(uint32_t(p_code));
    String result;
    // Appends a one-unit span taken from the local code point.
    result.append_utf32(Span<char32_t>(&code, 1));
    return result;
}

// Registers a method on String, then its twin on StringName.
template <auto F>
void string_register(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
    // The name is built once and shared by both registrations.
    const StringName name(p_name);
    // The same F is bound once with a String receiver and once with a StringName receiver, and
    // both take the same defaults vector.
    register_builtin_method(Variant::STRING, name, builtin_binding::ConstMethod<F, String>::make_info(p_defaults));
    register_builtin_method(Variant::STRING_NAME, name,
                            builtin_binding::ConstMethod<F, StringName>::make_info(p_defaults));
}

template <auto F>
void string_register_only(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
    // Binds on String only, so StringName's list does not gain this name.
    register_builtin_method(Variant::STRING, StringName(p_name),
                            builtin_binding::ConstMethod<F, String>::make_info(p_defaults));
}

template <auto F>
void string_register_static(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
    // StaticMethod takes no receiver, so these are called on the String type itself rather than on
    // a value.
    register_builtin_method(Variant::STRING, StringName(p_name),
                            builtin_binding::StaticMethod<F>::make_info(p_defaults));
}

} // namespace

void register_string_builtin_methods() {
    // Runs before any register_builtin_method call, so the tables exist when the first method is
    // added.
    _allocate_builtin_method_tables();

    // The order is observable: it is the order of the method lists.
    string_register<&String::casecmp_to>("casecmp_to");
    string_register<&String::nocasecmp_to>("nocasecmp_to");
    string_register<&String::naturalcasecmp_to>("naturalcasecmp_to");
    string_register<&String::naturalnocasecmp_to>("naturalnocasecmp_to");
    string_register<&String::filecasecmp_to>("filecasecmp_to");
    string_register<&String::filenocasecmp_to>("filenocasecmp_to");
    string_register<&String::length>("length");
    // substr's trailing argument defaults to -1.
    string_register<&String::substr>("substr", make_variant_vector(-1));
    string_register<&string_method_get_slice>("get_slice");
    string_register<&String::get_slicec>("get_slicec");
    string_register<&string_method_get_slice_count>("get_slice_count");
    string_register<&string_method_find>("find", make_variant_vector(0));
    string_register<&string_method_findn>("findn", make_variant_vector(0));
    // count and countn take two trailing defaults, both 0.
    string_register<&String::count>("count", make_variant_vector(0, 0));
    string_register<&String::countn>("countn", make_variant_vector(0, 0));
    string_register<&String::rfind>("rfind", make_variant_vector(-1));
    string_register<&String::rfindn>("rfindn", make_variant_vector(-1));
    string_register<&String::match>("match");
    string_register<&String::matchn>("matchn");
    string_register<&string_method_begins_with>("begins_with");
    string_register<&string_method_ends_with>("ends_with");
    string_register<&String::is_subsequence_of>("is_subsequence_of");
    string_register<&String::is_subsequence_ofn>("is_subsequence_ofn");
    string_register<&String::bigrams>("bigrams");
    string_register<&String::similarity>("similarity");
    // format's trailing argument defaults to the placeholder text "{_}".
    string_register<&String::format>("format", make_variant_vector("{_}"));
    string_register<&string_method_replace>("replace");
    string_register<&String::replacen>("replacen");
    string_register<&String::replace_char>("replace_char");
    string_register<&string_method_replace_chars>("replace_chars");
    string_register<&String::remove_char>("remove_char");
    string_register<&string_method_remove_chars>("remove_chars");
    string_register<&String::repeat>("repeat");
    string_register<&String::reverse>("reverse");
    string_register<&String::insert>("insert");
    string_register<&String::erase>("erase", make_variant_vector(1));
    string_register<&String::capitalize>("capitalize");
    string_register<&String::to_camel_case>("to_camel_case");
    string_register<&String::to_pascal_case>("to_pascal_case");
    string_register<&String::to_snake_case>("to_snake_case");
    string_register<&String::to_kebab_case>("to_kebab_case");
    // split and rsplit default to an empty delimiter, true and 0 for their last three arguments.
    string_register<&string_method_split>("split", make_variant_vector("", true, 0));
    string_register<&string_method_rsplit>("rsplit", make_variant_vector("", true, 0));
    string_register<&String::split_floats>("split_floats", make_variant_vector(true));
    string_register<&String::join>("join");
    string_register<&String::to_upper>("to_upper");
    string_register<&String::to_lower>("to_lower");
    string_register<&String::left>("left");
    string_register<&String::right>("right");
    // strip_edges defaults both of its flags to true.
    string_register<&String::strip_edges>("strip_edges", make_variant_vector(true, true));
    string_register<&String::strip_escapes>("strip_escapes");
    string_register<&String::lstrip>("lstrip");
    string_register<&String::rstrip>("rstrip");
    string_register<&String::get_extension>("get_extension");
    string_register<&String::get_basename>("get_basename");
    string_register<&String::path_join>("path_join");
    string_register<&String::unicode_at>("unicode_at");
    string_register<&String::indent>("indent");
    string_register<&String::dedent>("dedent");
    // The name's hash comes last of the StringName methods.
    string_register_only<&string_method_hash>("hash");
    string_register<&String::md5_text>("md5_text");
    string_register<&String::sha1_text>("sha1_text");
    string_register<&String::sha256_text>("sha256_text");
    string_register<&String::md5_buffer>("md5_buffer");
    string_register<&String::sha1_buffer>("sha1_buffer");
    string_register<&String::sha256_buffer>("sha256_buffer");
    string_register<&String::is_empty>("is_empty");
    string_register<&string_method_contains>("contains");
    string_register<&string_method_containsn>("containsn");
    string_register<&String::is_absolute_path>("is_absolute_path");
    string_register<&String::is_relative_path>("is_relative_path");
    string_register<&String::simplify_path>("simplify_path");
    string_register<&String::get_base_dir>("get_base_dir");
    string_register<&String::get_file>("get_file");
    string_register<&String::xml_escape>("xml_escape", make_variant_vector(false));
    string_register<&String::xml_unescape>("xml_unescape");
    string_register<&String::uri_encode>("uri_encode");
    string_register<&String::uri_decode>("uri_decode");
    string_register<&String::uri_file_decode>("uri_file_decode");
    string_register<&String::c_escape>("c_escape");
    string_register<&String::c_unescape>("c_unescape");
    string_register<&String::json_escape>("json_escape");
    string_register<&String::validate_node_name>("validate_node_name");
    string_register<&String::validate_filename>("validate_filename");
    string_register<&String::is_valid_ascii_identifier>("is_valid_ascii_identifier");
    string_register<&String::is_valid_unicode_identifier>("is_valid_unicode_identifier");
    // The third identifier name binds the ASCII wrapper, so it answers the same as
    // is_valid_ascii_identifier.
    string_register<&string_method_is_valid_identifier>("is_valid_identifier");
    string_register<&String::is_valid_int>("is_valid_int");
    string_register<&String::is_valid_float>("is_valid_float");
    string_register<&String::is_valid_hex_number>("is_valid_hex_number", make_variant_vector(false));
    string_register<&String::is_valid_html_color>("is_valid_html_color");
    string_register<&String::is_valid_ip_address>("is_valid_ip_address");
    string_register<&String::is_valid_filename>("is_valid_filename");
    string_register<&string_method_to_int>("to_int");
    string_register<&string_method_to_float>("to_float");
    string_register<&String::hex_to_int>("hex_to_int");
    string_register<&String::bin_to_int>("bin_to_int");
    string_register<&String::lpad>("lpad", make_variant_vector(" "));
    string_register<&String::rpad>("rpad", make_variant_vector(" "));
    string_register<&String::pad_decimals>("pad_decimals");
    string_register<&String::pad_zeros>("pad_zeros");
    string_register<&string_method_trim_prefix>("trim_prefix");
    string_register<&string_method_trim_suffix>("trim_suffix");
    string_register<&String::to_ascii_buffer>("to_ascii_buffer");
    string_register<&String::to_utf8_buffer>("to_utf8_buffer");
    string_register<&String::to_utf16_buffer>("to_utf16_buffer");
    string_register<&String::to_utf32_buffer>("to_utf32_buffer");
    string_register<&String::to_wchar_buffer>("to_wchar_buffer");
    // The encoding defaults to an empty String, matching the byte array's
    // get_string_from_multibyte_char.
    string_register<&String::to_multibyte_char_buffer>("to_multibyte_char_buffer", make_variant_vector(String()));
    string_register<&String::hex_decode>("hex_decode");

    // The static bindings follow every receiver method, so they come last in String's list.
    string_register_static<&string_method_num_scientific>("num_scientific");
    // num's trailing argument defaults to -1.
    string_register_static<&String::num>("num", make_variant_vector(-1));
    // num_int64 and num_uint64 default their last two arguments to 10 and false.
    string_register_static<&String::num_int64>("num_int64", make_variant_vector(10, false));
    string_register_static<&String::num_uint64>("num_uint64", make_variant_vector(10, false));
    string_register_static<&string_method_chr>("chr");
    string_register_static<&String::humanize_size>("humanize_size");

    // Bound after every string_register twin, so it sits at the end of StringName's list. It uses
    // string_name_method_hash with no defaults.
    register_builtin_method(
        Variant::STRING_NAME, StringName("hash"),
        builtin_binding::ConstMethod<&string_name_method_hash, StringName>::make_info(Vector<Variant>()));
}
