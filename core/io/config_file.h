/*
 * Declares a ref-counted store of sections and keys. It has script-facing accessors, text and file
 * persistence, and encrypted variants that share private load and save helpers through a
 * layer-opening callback.
 */
#pragma once

#include "core/io/file_access.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

// INI-style sections of keys whose values use the value text syntax.
class ConfigFile : public RefCounted {
    ZYCLASS(ConfigFile, RefCounted);

    // Maps a section name to its keys. The nameless section, when present, is kept first, and no
    // section is ever left empty.
    HashMap<String, HashMap<String, Variant>> values;

    PackedStringArray _get_sections() const;
    PackedStringArray _get_section_keys(const String &p_section) const;
    // Works on any FileAccess, plain or encrypted; the path is used only in parse error messages.
    Error _internal_load(const String &p_path, Ref<FileAccess> p_file);
    Error _internal_save(Ref<FileAccess> p_file);
    // Accepts any parser stream, file or string, so load and parse share one grammar.
    Error _parse(const String &p_path, VariantParser::Stream *p_stream);
    // Saves or loads through an encryption layer that p_open_layer attaches.
    template <typename OpenLayer>
    Error _save_through(const String &p_path, OpenLayer p_open_layer);
    template <typename OpenLayer>
    Error _load_through(const String &p_path, OpenLayer p_open_layer);

protected:
    static void _bind_methods();

public:
    void set_value(const String &p_section, const String &p_key, const Variant &p_value);
    // Errors when the key is missing and the default is null.
    Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

    bool has_section(const String &p_section) const;
    bool has_section_key(const String &p_section, const String &p_key) const;

    void get_sections(List<String> *r_sections) const;
    void get_section_keys(const String &p_section, List<String> *r_keys) const;

    void erase_section(const String &p_section);
    void erase_section_key(const String &p_section, const String &p_key);

    Error save(const String &p_path);
    Error load(const String &p_path);
    Error parse(const String &p_data);
    String encode_to_text() const;

    Error load_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
    Error load_encrypted_pass(const String &p_path, const String &p_pass);
    Error save_encrypted(const String &p_path, const Vector<uint8_t> &p_key);
    Error save_encrypted_pass(const String &p_path, const String &p_pass);

    void clear();
};
