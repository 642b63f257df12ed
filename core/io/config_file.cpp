/*
 * Holds a map from section names to key/value maps and converts it to and from text. Loading runs
 * a file or a string through the variant parser and applies each key with set_value. Saving walks
 * the map through config_file_write and renders values with VariantWriter. The encrypted forms
 * wrap the file in FileAccessEncrypted, keyed by bytes or by a password, before the same load and
 * save paths run. Setting a key to null removes it, and a section left with no keys is dropped, so
 * the map never holds an empty section.
 */
#include "core/io/config_file.h"

#include "core/io/file_access_encrypted.h"
#include "core/object/class_db.h"
#include "core/variant/variant_writer.h"

namespace {

// Keys are written bare when they are printable ASCII without the characters
// the syntax uses, else quoted with backslashes and quotes escaped.
String config_file_encode_key(const String &p_key) {
    // Codes 33 to 126 are printable ASCII without space. A quote, semicolon, equals sign or
    // bracket would be read as syntax, so any of these forces quoting: "volume" stays bare, while
    // "my key" is quoted. An empty key counts as plain.
    bool plain = true;
    for (int i = 0; i < p_key.length() && plain; i++) {
        const char32_t c = p_key[i];
        plain = c >= 33 && c <= 126 && c != '"' && c != ';' && c != '=' && c != '[' && c != ']';
    }
    if (plain) {
        return p_key;
    }
    // Backslashes are doubled before quotes are escaped, so the backslashes added for quotes are
    // not doubled again; e.g. the key a"b is written as "a\"b".
    return "\"" + (p_key.replace("\\", "\\\\")).replace("\"", "\\\"") + "\"";
}

String config_file_value_text(const Variant &p_value) {
    String text;
    VariantWriter::write_to_string(p_value, text, nullptr, nullptr, true);
    return text;
}

// Every piece of the text in order; p_escape_headers escapes "]" in section names.
template <typename Sink>
void config_file_write(const HashMap<String, HashMap<String, Variant>> &p_values, bool p_escape_headers,
                       Sink &&p_sink) {
    // A blank line separates each section from the one before it, with none before the first
    // section.
    bool first = true;
    for (const KeyValue<String, HashMap<String, Variant>> &section : p_values) {
        if (!first) {
            p_sink(String("\n"));
        }
        first = false;
        // The nameless section gets no header, so its keys are read back as nameless only because
        // set_value keeps that section first. If it came later, its keys would follow another
        // header and load into that section.
        if (!section.key.is_empty()) {
            // Only file saves escape "]" in section names; _parse turns "\]" back into "]".
            // encode_to_text leaves names as they are.
            const String name = p_escape_headers ? section.key.replace("]", "\\]") : section.key;
            p_sink("[" + name + "]\n\n");
        }
        for (const KeyValue<String, Variant> &entry : section.value) {
            // Writes one key=value line per entry, in the map's order.
            p_sink(config_file_encode_key(entry.key) + "=" + config_file_value_text(entry.value) + "\n");
        }
    }
}

} // namespace

void ConfigFile::_bind_methods() {
    ClassDB::bind_method("set_value", &ConfigFile::set_value);
    ClassDB::bind_method("get_value", &ConfigFile::get_value, DEFVAL(Variant()));
    ClassDB::bind_method("has_section", &ConfigFile::has_section);
    ClassDB::bind_method("has_section_key", &ConfigFile::has_section_key);
    ClassDB::bind_method("get_sections", &ConfigFile::_get_sections);
    ClassDB::bind_method("get_section_keys", &ConfigFile::_get_section_keys);
    ClassDB::bind_method("erase_section", &ConfigFile::erase_section);
    ClassDB::bind_method("erase_section_key", &ConfigFile::erase_section_key);
    ClassDB::bind_method("load", &ConfigFile::load);
    ClassDB::bind_method("parse", &ConfigFile::parse);
    ClassDB::bind_method("save", &ConfigFile::save);
    ClassDB::bind_method("encode_to_text", &ConfigFile::encode_to_text);
    ClassDB::bind_method("load_encrypted", &ConfigFile::load_encrypted);
    ClassDB::bind_method("load_encrypted_pass", &ConfigFile::load_encrypted_pass);
    ClassDB::bind_method("save_encrypted", &ConfigFile::save_encrypted);
    ClassDB::bind_method("save_encrypted_pass", &ConfigFile::save_encrypted_pass);
    ClassDB::bind_method("clear", &ConfigFile::clear);
}

void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
    // A null value means delete: the key is erased, and its section goes too if it becomes empty.
    // A missing section or key is ignored.
    if (p_value.get_type() == Variant::NIL) {
        HashMap<String, Variant> *section = values.getptr(p_section);
        if (section) {
            section->erase(p_key);
            if (section->is_empty()) {
                values.erase(p_section);
            }
        }
        return;
    }
    if (!values.has(p_section)) {
        // Keys before the first header live in the nameless section, which leads.
        values.insert(p_section, HashMap<String, Variant>(), p_section.is_empty());
    }
    values[p_section][p_key] = p_value;
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
    const HashMap<String, Variant> *section = values.getptr(p_section);
    if (section) {
        const Variant *value = section->getptr(p_key);
        if (value) {
            return *value;
        }
    }
    // With the key missing and a null default, an error is reported and null is returned. A null
    // default cannot be told apart from no default, so it always errors in this case.
    ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(),
                        "Couldn't find the given section \"" + p_section + "\" and key \"" + p_key +
                            "\", and no default was given.");
    return p_default;
}

bool ConfigFile::has_section(const String &p_section) const {
    return values.has(p_section);
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
    const HashMap<String, Variant> *section = values.getptr(p_section);
    return section && section->has(p_key);
}

// Names are appended to r_sections without clearing it first.
void ConfigFile::get_sections(List<String> *r_sections) const {
    for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
        r_sections->push_back(E.key);
    }
}

void ConfigFile::get_section_keys(const String &p_section, List<String> *r_keys) const {
    // Keys are appended to r_keys without clearing it first.
    ERR_FAIL_COND_MSG(!values.has(p_section), "Cannot get keys from nonexistent section \"" + p_section + "\".");
    for (const KeyValue<String, Variant> &E : values[p_section]) {
        r_keys->push_back(E.key);
    }
}

// These are the array-returning forms that are bound for scripts.
PackedStringArray ConfigFile::_get_sections() const {
    PackedStringArray out;
    for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
        out.push_back(E.key);
    }
    return out;
}

PackedStringArray ConfigFile::_get_section_keys(const String &p_section) const {
    PackedStringArray out;
    ERR_FAIL_COND_V_MSG(!values.has(p_section), out, "Cannot get keys from nonexistent section \"" + p_section + "\".");
    for (const KeyValue<String, Variant> &E : values[p_section]) {
        out.push_back(E.key);
    }
    return out;
}

void ConfigFile::erase_section(const String &p_section) {
    ERR_FAIL_COND_MSG(!values.has(p_section), "Cannot erase nonexistent section \"" + p_section + "\".");
    values.erase(p_section);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
    ERR_FAIL_COND_MSG(!values.has(p_section),
                      "Cannot erase key \"" + p_key + "\" from nonexistent section \"" + p_section + "\".");
    ERR_FAIL_COND_MSG(!values[p_section].has(p_key),
                      "Cannot erase nonexistent key \"" + p_key + "\" from section \"" + p_section + "\".");
    values[p_section].erase(p_key);
    // Removing the last key drops the section, as set_value with null does.
    if (values[p_section].is_empty()) {
        values.erase(p_section);
    }
}

String ConfigFile::encode_to_text() const {
    String text;
    config_file_write(values, false, [&text](const String &p_piece) { text += p_piece; });
    return text;
}

Error ConfigFile::_internal_save(Ref<FileAccess> p_file) {
    // Each piece goes to the file as it is produced, so the full text is never assembled in
    // memory.
    config_file_write(values, true, [&p_file](const String &p_piece) { p_file->store_string(p_piece); });
    return OK;
}

Error ConfigFile::save(const String &p_path) {
    Error err;
    Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE, &err);
    if (err) {
        return err;
    }
    return _internal_save(file);
}

// The plain file is opened first. p_open_layer then attaches the encryption wrapper in write mode,
// and the text is written through the wrapper rather than the plain file.
template <typename OpenLayer>
Error ConfigFile::_save_through(const String &p_path, OpenLayer p_open_layer) {
    Error err;
    Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::WRITE, &err);
    if (err) {
        return err;
    }
    Ref<FileAccessEncrypted> fae;
    fae.instantiate();
    err = p_open_layer(fae, f, FileAccessEncrypted::MODE_WRITE_AES256);
    if (err) {
        return err;
    }
    return _internal_save(fae);
}

// Mirrors _save_through in read mode; p_path reaches _parse only for its error messages.
template <typename OpenLayer>
Error ConfigFile::_load_through(const String &p_path, OpenLayer p_open_layer) {
    Error err;
    Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
    if (err) {
        return err;
    }
    Ref<FileAccessEncrypted> fae;
    fae.instantiate();
    err = p_open_layer(fae, f, FileAccessEncrypted::MODE_READ);
    if (err) {
        return err;
    }
    return _internal_load(p_path, fae);
}

namespace {

auto config_file_key_layer(const Vector<uint8_t> &p_key) {
    // The lambda keeps a reference to p_key, so it must run while the caller's key is still alive,
    // as it does in the single-expression calls below.
    return [&p_key](Ref<FileAccessEncrypted> &r_fae, Ref<FileAccess> p_file, FileAccessEncrypted::Mode p_mode) {
        return r_fae->open_and_parse(p_file, p_key, p_mode);
    };
}

auto config_file_pass_layer(const String &p_pass) {
    // Like the key layer, this holds a reference to p_pass rather than a copy.
    return [&p_pass](Ref<FileAccessEncrypted> &r_fae, Ref<FileAccess> p_file, FileAccessEncrypted::Mode p_mode) {
        return r_fae->open_and_parse_password(p_file, p_pass, p_mode);
    };
}

} // namespace

Error ConfigFile::save_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
    return _save_through(p_path, config_file_key_layer(p_key));
}

Error ConfigFile::save_encrypted_pass(const String &p_path, const String &p_pass) {
    return _save_through(p_path, config_file_pass_layer(p_pass));
}

Error ConfigFile::load_encrypted(const String &p_path, const Vector<uint8_t> &p_key) {
    return _load_through(p_path, config_file_key_layer(p_key));
}

Error ConfigFile::load_encrypted_pass(const String &p_path, const String &p_pass) {
    return _load_through(p_path, config_file_pass_layer(p_pass));
}

Error ConfigFile::load(const String &p_path) {
    Error err;
    Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ, &err);
    // A null handle means the open failed, and err then carries the reason.
    if (f.is_null()) {
        return err;
    }
    return _internal_load(p_path, f);
}

Error ConfigFile::_internal_load(const String &p_path, Ref<FileAccess> p_file) {
    VariantParser::StreamFile stream;
    // The stream reads from whatever handle it is given, either a plain file or an encryption
    // wrapper.
    stream.f = p_file;
    return _parse(p_path, &stream);
}

Error ConfigFile::parse(const String &p_data) {
    VariantParser::StreamString stream;
    stream.source = p_data;
    // "<string>" appears where a file path would in parse error messages.
    return _parse("<string>", &stream);
}

Error ConfigFile::_parse(const String &p_path, VariantParser::Stream *p_stream) {
    String assign;
    Variant value;
    VariantParser::Tag next_tag;
    // The parser advances this count, which then gives the line number in error messages.
    int lines = 0;
    String error_text;
    // Starts as the nameless section, which receives any keys before the first header.
    String section;

    while (true) {
        // The outputs are cleared before each call, so a tag or key left from an earlier round
        // cannot be taken for a new one.
        assign = String();
        next_tag.fields.clear();
        next_tag.name = String();

        const Error err =
            VariantParser::parse_tag_assign_eof(p_stream, lines, error_text, next_tag, assign, value, nullptr, true);
        // End of input means success. Parsing merges into the existing values rather than
        // replacing them, so keys that were set before stay unless the text overrides them.
        if (err == ERR_FILE_EOF) {
            return OK;
        }
        if (err != OK) {
            ERR_PRINT("ConfigFile parse error at " + p_path + ":" + itos(lines) + ": " + error_text + ".");
            return err;
        }
        if (!assign.is_empty()) {
            // Values are applied through set_value, so a key whose value parses as null removes
            // any earlier entry for it.
            set_value(section, assign, value);
        } else if (!next_tag.name.is_empty()) {
            // A header changes the target section for the following keys; "\]" is unescaped to
            // match what save wrote.
            section = next_tag.name.replace("\\]", "]");
        }
    }
}

void ConfigFile::clear() {
    values.clear();
}
