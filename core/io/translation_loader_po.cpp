/*
 * Loads gettext catalogues into a Translation. load() opens the path, and load_translation() reads
 * the first 32-bit word: if it matches PO_MO_MAGIC the binary MO reader runs, otherwise the file
 * is rewound and parsed as PO text. Both readers add singular and plural messages and return the
 * header entry, the one with an empty msgid, through r_config. Its Plural-Forms line overrides the
 * plural rules as soon as it is seen. A file without a header fails, and the header's Language
 * lines then set the locale.
 */
#include "core/io/translation_loader_po.h"

#include "core/string/translation.h"
#include "core/variant/vformat.h"

namespace {

// The first 32-bit word must equal this for the file to be read as MO; any other value sends it to
// the PO parser.
constexpr uint32_t PO_MO_MAGIC = 0x950412de;

// Names the part of a PO entry that the quoted lines which follow are appended to.
enum PoStatus {
    STATUS_NONE,
    STATUS_READING_ID,
    STATUS_READING_STRING,
    STATUS_READING_CTXT,
    STATUS_READING_PLURAL,
};

// The "Plural-Forms" line of a header, up to its line break (or the header's
// end when it is the last line); empty when the header has none.
String po_plural_forms_line(const String &p_config) {
    const int start = p_config.find("Plural-Forms");
    if (start == -1) {
        return String();
    }
    // Searching from the keyword means only the line break that ends this line is found.
    const int end = p_config.find("\n", start);
    return end == -1 ? p_config.substr(start) : p_config.substr(start, end - start);
}

// The locale from the header's "Language" and "X-Language" lines; the last wins.
void po_apply_header_locale(const String &p_config, Translation &p_translation) {
    // Lines without a colon are skipped, and the value is everything after the first colon,
    // trimmed. For example, "Language: pt_BR" sets pt_BR.
    for (const String &raw : p_config.split("\n")) {
        const String line = raw.strip_edges();
        const int colon = line.find(":");
        if (colon == -1) {
            continue;
        }
        const String name = line.substr(0, colon).strip_edges();
        if (name == "X-Language" || name == "Language") {
            p_translation.set_locale(line.substr(colon + 1).strip_edges());
        }
    }
}

String po_decode(const uint8_t *p_bytes, int p_len) {
    String text;
    text.append_utf8(reinterpret_cast<const char *>(p_bytes), p_len);
    return text;
}

// One MO string: its descriptor at p_descriptor, then its bytes with a zero
// byte appended. Descriptors come from the file, so both the table entry and
// the bytes it names must lie inside the file.
bool po_read_mo_string(const Ref<FileAccess> &p_file, uint32_t p_descriptor, Vector<uint8_t> &r_bytes) {
    const uint64_t length = p_file->get_length();
    // Sums are formed in 64 bits so that a descriptor or offset near the top of the 32-bit range
    // cannot wrap past the check. Each descriptor is 8 bytes: the length, then the offset.
    if (uint64_t(p_descriptor) + 8 > length) {
        return false;
    }
    p_file->seek(p_descriptor);
    const uint32_t size = p_file->get_32();
    const uint32_t offset = p_file->get_32();
    if (uint64_t(offset) + size > length) {
        return false;
    }
    // The extra byte holds a zero, so the split loops in _read_mo() always end on a terminator,
    // even for the last piece.
    r_bytes.resize(int64_t(size) + 1);
    p_file->seek(offset);
    p_file->get_buffer(r_bytes.ptrw(), size);
    r_bytes.write[size] = 0;
    return true;
}

} // namespace

// Expects the caller to have consumed the magic, so the read position is at byte 4. Reads the
// revision, the entry count and the offsets of the source and translation descriptor tables; entry
// i's descriptors lie at table + 8 * i.
bool TranslationLoaderPO::_read_mo(const Ref<FileAccess> &p_file, Translation &p_translation, String &r_config) {
    const String path = p_file->get_path();
    const uint32_t revision = p_file->get_32();
    const uint32_t version_maj = revision >> 16;
    const uint32_t version_min = revision & 0xffff;
    // Only the high 16 bits are checked. A revision of 0x00010002 reads as 1.2 and passes, while
    // 0x00020000 reads as 2.0 and fails.
    ERR_FAIL_COND_V_MSG(version_maj > 1, false,
                        vformat("Unsupported MO file %s, version %d.%d.", path, version_maj, version_min));
    const uint32_t count = p_file->get_32();
    const uint32_t sources = p_file->get_32();
    const uint32_t translations = p_file->get_32();

    Vector<uint8_t> source_bytes;
    Vector<uint8_t> translated_bytes;
    for (uint32_t i = 0; i < count; i++) {
        ERR_FAIL_COND_V_MSG(!po_read_mo_string(p_file, sources + 8 * i, source_bytes), false,
                            vformat("Corrupt MO file %s: source string %d lies outside the file.", path, i));
        String context;
        String source;
        String source_plural;
        bool have_source = false;
        int piece_start = 0;
        // Splits the source at 0x04 and zero bytes. Text ending in 0x04 is the context, the first
        // zero-terminated piece is the msgid, and the next is the plural msgid. For example,
        // "menu\x04Open" plus the appended zero gives context "menu" and source "Open", and
        // "file\0files" gives source "file" and plural "files".
        for (int j = 0; j < source_bytes.size(); j++) {
            const uint8_t c = source_bytes[j];
            if (c != 0x04 && c != 0) {
                continue;
            }
            const String piece = po_decode(source_bytes.ptr() + piece_start, j - piece_start);
            if (c == 0x04) {
                context = piece;
            } else if (!have_source) {
                source = piece;
                have_source = true;
            } else {
                source_plural = piece;
            }
            piece_start = j + 1;
        }

        ERR_FAIL_COND_V_MSG(!po_read_mo_string(p_file, translations + 8 * i, translated_bytes), false,
                            vformat("Corrupt MO file %s: translated string %d lies outside the file.", path, i));
        // An entry with an empty msgid is the header; its translation becomes the configuration
        // text, and each such entry replaces r_config.
        if (source.is_empty()) {
            r_config = po_decode(translated_bytes.ptr(), -1);
            const String plural_forms = po_plural_forms_line(r_config);
            if (!plural_forms.is_empty()) {
                p_translation.set_plural_rules_override(plural_forms);
            }
            continue;
        }
        Vector<String> forms;
        int form_start = 0;
        // Splits the translation at zero bytes. Because of the appended terminator, a singular
        // translation gives one form and "a\0b" gives the two forms "a" and "b".
        for (int j = 0; j < translated_bytes.size(); j++) {
            if (translated_bytes[j] == 0) {
                forms.push_back(po_decode(translated_bytes.ptr() + form_start, j - form_start));
                form_start = j + 1;
            }
        }
        // Without a plural msgid, each form is added as a singular message under the same source
        // and context.
        if (source_plural.is_empty()) {
            for (const String &form : forms) {
                p_translation.add_message(source, form, context);
            }
        } else if (!forms.is_empty()) {
            p_translation.add_plural_message(source, forms, context);
        }
    }
    return true;
}

// Parses PO text line by line as a state machine. Keywords switch the status, quoted lines append
// to the string that the status names, and an entry is committed when the next msgctxt or msgid
// begins or at the end of the file. A comment containing "fuzzy" marks the next entry to be
// skipped, and the first entry with an empty msgid becomes the header.
bool TranslationLoaderPO::_read_po(const Ref<FileAccess> &p_file, Translation &p_translation, String &r_config) {
    const String path = p_file->get_path();
    PoStatus status = STATUS_NONE;
    String msg_id;
    String msg_str;
    String msg_context;
    Vector<String> msgs_plural;
    int line = 1;
    // Stays 0 until the header declares Plural-Forms, and any msgid_plural is rejected while it is
    // 0.
    int plural_forms = 0;
    // Index of the msgstr[] being filled, or -1 before the first one. A complete plural entry ends
    // with it at plural_forms - 1.
    int plural_index = -1;
    // Set by msgctxt, so that the following msgid neither commits the previous entry a second time
    // nor clears the context just read.
    bool entered_context = false;
    // skip_next collects the fuzzy flag from comments, and the next msgid moves it into skip_this,
    // which governs the entry then being read.
    bool skip_next = false;
    bool skip_this = false;

    // Adds the entry read so far; false when its plural forms are incomplete.
    auto commit = [&]() {
        if (status == STATUS_READING_STRING) {
            p_translation.add_message(msg_id, msg_str, msg_context);
        } else if (status == STATUS_READING_PLURAL) {
            ERR_FAIL_COND_V_MSG(
                plural_index != plural_forms - 1, false,
                vformat("Number of 'msgstr[]' doesn't match with number of plural forms: %s:%d.", path, line));
            p_translation.add_plural_message(msg_id, msgs_plural, msg_context);
        }
        return true;
    };

    while (true) {
        // The last line can arrive together with EOF. EOF ends the loop here only when that line
        // is empty; otherwise the line is processed first and the loop ends at the bottom.
        String l = p_file->get_line().strip_edges();
        const bool is_eof = p_file->eof_reached();
        if (is_eof && l.is_empty()) {
            // Ending inside a msgid or msgctxt, or with too few msgstr[] forms, is an error.
            // Ending after a msgstr is handled after the loop.
            if (status == STATUS_READING_ID || status == STATUS_READING_CTXT ||
                (status == STATUS_READING_PLURAL && plural_index != plural_forms - 1)) {
                ERR_FAIL_V_MSG(false, vformat("Unexpected EOF while reading PO file at: %s:%d.", path, line));
            }
            break;
        }

        if (l.begins_with("msgctxt")) {
            // A context may only follow an entry that has reached its msgstr or msgstr[].
            ERR_FAIL_COND_V_MSG(status != STATUS_READING_STRING && status != STATUS_READING_PLURAL, false,
                                vformat("Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before "
                                        "'msgctxt' while parsing: %s:%d.",
                                        path, line));
            // The previous entry is committed here rather than at its msgid, because
            // entered_context makes the msgid branch skip the commit.
            if (!skip_this && !msg_id.is_empty() && !commit()) {
                return false;
            }
            msg_context = String();
            // Drops the 7-character keyword so that a quoted string on the same line is read by
            // the code below.
            l = l.substr(7).strip_edges();
            status = STATUS_READING_CTXT;
            entered_context = true;
        }

        if (l.begins_with("msgid_plural")) {
            if (plural_forms == 0) {
                ERR_FAIL_V_MSG(false, vformat("PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing "
                                              "in header: %s:%d.",
                                              path, line));
            } else if (status != STATUS_READING_ID) {
                ERR_FAIL_V_MSG(false, vformat("Unexpected 'msgid_plural', was expecting 'msgid' before "
                                              "'msgid_plural' while parsing: %s:%d.",
                                              path, line));
            }
            // Any quoted text on the msgid_plural line arrives while plural_index is still -1 and
            // is not stored; only msgstr[] text is kept.
            l = l.substr(12).strip_edges();
            status = STATUS_READING_PLURAL;
            msgs_plural.clear();
            // Gives one empty slot per plural form so that the msgstr[] lines can append to their
            // slot.
            msgs_plural.resize(plural_forms);
            plural_index = -1;
        } else if (l.begins_with("msgid")) {
            // Two msgid lines with no msgstr between them are rejected.
            ERR_FAIL_COND_V_MSG(
                status == STATUS_READING_ID, false,
                vformat("Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:%d.", path, line));
            // A non-empty msg_id means an entry is pending. It is committed here unless it is
            // fuzzy or msgctxt has already committed it.
            if (!msg_id.is_empty()) {
                if (!skip_this && !entered_context && !commit()) {
                    return false;
                }
            } else if (r_config.is_empty()) {
                // The header: only the first counts, fuzzy or not.
                r_config = msg_str;
                // Plural-Forms must be known before any msgid_plural, so the rule is applied and
                // nplurals read as soon as the header is complete.
                const String rules = po_plural_forms_line(r_config);
                if (!rules.is_empty()) {
                    p_translation.set_plural_rules_override(rules);
                    plural_forms = p_translation.get_nplurals();
                }
            }
            // Drops the 5-character keyword; the quoted text that follows is appended to msg_id
            // below.
            l = l.substr(5).strip_edges();
            status = STATUS_READING_ID;
            // A context read just before this msgid belongs to it, so the context is cleared only
            // when there was none.
            if (!entered_context) {
                msg_context = String();
            }
            msg_id = String();
            msg_str = String();
            skip_this = skip_next;
            skip_next = false;
            entered_context = false;
        }

        if (l.begins_with("msgstr[")) {
            ERR_FAIL_COND_V_MSG(status != STATUS_READING_PLURAL, false,
                                vformat("Unexpected 'msgstr[]', was expecting 'msgid_plural' before 'msgstr[]' "
                                        "while parsing: %s:%d.",
                                        path, line));
            // Slots are filled in the order the lines appear; the digit in the brackets is not
            // read, so a file giving msgstr[1] first still fills slot 0 first.
            plural_index++;
            // The keyword, one digit and the bracket.
            l = l.substr(9).strip_edges();
        } else if (l.begins_with("msgstr")) {
            ERR_FAIL_COND_V_MSG(status != STATUS_READING_ID, false,
                                vformat("Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: "
                                        "%s:%d.",
                                        path, line));
            // Drops the 6-character keyword; the new status sends the quoted text to msg_str.
            l = l.substr(6).strip_edges();
            status = STATUS_READING_STRING;
        }

        // Empty lines and comments carry no text. A keyword line without a quoted string also
        // lands here once the keyword is stripped. Any such line containing "fuzzy", as in "#,
        // fuzzy", flags the next entry.
        if (l.is_empty() || l.begins_with("#")) {
            if (l.find("fuzzy") != -1) {
                skip_next = true;
            }
        } else {
            // Any other line must be a quoted string, and a keyword must come before it.
            ERR_FAIL_COND_V_MSG(!l.begins_with("\"") || status == STATUS_NONE, false,
                                vformat("Invalid line '%s' while parsing: %s:%d.", l, path, line));
            l = l.substr(1);
            int end_pos = -1;
            bool escaped = false;
            // Finds the first unescaped quote. A backslash escapes exactly the next character, so
            // an escaped quote is passed over, and anything after the closing quote is ignored.
            for (int i = 0; i < l.length(); i++) {
                if (l[i] == '\\' && !escaped) {
                    escaped = true;
                    continue;
                }
                if (l[i] == '"' && !escaped) {
                    end_pos = i;
                    break;
                }
                escaped = false;
            }
            ERR_FAIL_COND_V_MSG(end_pos == -1, false,
                                vformat("Expected '\"' at end of message while parsing: %s:%d.", path, line));
            // Keeps only the text before the closing quote, then turns C escapes such as \n into
            // characters.
            l = l.substr(0, end_pos).c_unescape();
            if (status == STATUS_READING_ID) {
                msg_id += l;
            } else if (status == STATUS_READING_STRING) {
                msg_str += l;
            } else if (status == STATUS_READING_CTXT) {
                msg_context += l;
            } else if (status == STATUS_READING_PLURAL && plural_index >= 0) {
                // msgstr[] lines beyond the declared number of forms are rejected.
                ERR_FAIL_COND_V_MSG(plural_index >= plural_forms, false,
                                    vformat("Unexpected plural form while parsing: %s:%d.", path, line));
                msgs_plural.write[plural_index] += l;
            }
        }

        line++;
        if (is_eof) {
            break;
        }
    }

    // Commits the last entry. A trailing entry with an empty msgid becomes the header if none was
    // found yet, and a plural entry still has its form count checked by commit.
    if (status == STATUS_READING_STRING) {
        if (!msg_id.is_empty()) {
            if (!skip_this) {
                p_translation.add_message(msg_id, msg_str, msg_context);
            }
        } else if (r_config.is_empty()) {
            r_config = msg_str;
        }
    } else if (status == STATUS_READING_PLURAL) {
        if (!skip_this && !msg_id.is_empty() && !commit()) {
            return false;
        }
    }
    return true;
}

Ref<Resource> TranslationLoaderPO::load_translation(const Ref<FileAccess> &p_file, Error *r_error) {
    // Starts as ERR_FILE_CORRUPT and becomes OK only after a header has been found, so every early
    // return reports corruption.
    if (r_error) {
        *r_error = ERR_FILE_CORRUPT;
    }
    ERR_FAIL_COND_V(p_file.is_null(), Ref<Resource>());
    const String path = p_file->get_path();
    Ref<Translation> translation;
    translation.instantiate();
    String config;

    const uint32_t magic = p_file->get_32();
    bool read;
    if (magic == PO_MO_MAGIC) {
        read = _read_mo(p_file, **translation, config);
    } else {
        // Rewinds so that the PO parser also sees the four bytes used for the magic test.
        p_file->seek(0);
        read = _read_po(p_file, **translation, config);
    }
    if (!read) {
        return Ref<Resource>();
    }
    // A catalogue without a header entry is rejected, even if it holds messages.
    ERR_FAIL_COND_V_MSG(config.is_empty(), Ref<Resource>(), vformat("No config found in file: '%s'.", path));
    po_apply_header_locale(config, **translation);
    if (r_error) {
        *r_error = OK;
    }
    return translation;
}

Ref<Resource> TranslationLoaderPO::load(const String &p_path, const String &, Error *r_error, bool, float *,
                                        CacheMode) {
    // load_translation() overwrites this once the file has opened.
    if (r_error) {
        *r_error = ERR_CANT_OPEN;
    }
    Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
    ERR_FAIL_COND_V_MSG(f.is_null(), Ref<Resource>(), vformat("Cannot open file '%s'.", p_path));
    return load_translation(f, r_error);
}

void TranslationLoaderPO::get_recognized_extensions(List<String> *p_extensions) const {
    p_extensions->push_back("po");
    p_extensions->push_back("mo");
}

bool TranslationLoaderPO::handles_type(const String &p_type) const {
    return p_type == "Translation";
}

// Decided by the extension alone, ignoring case, while loading decides the format by content.
String TranslationLoaderPO::get_resource_type(const String &p_path) const {
    const String extension = p_path.get_extension().to_lower();
    return extension == "po" || extension == "mo" ? String("Translation") : String();
}
