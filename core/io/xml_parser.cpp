/*
 * Implements a pull parser over an in-memory byte buffer. open() and open_buffer() copy the input
 * and add a zero byte after it, while _open_buffer() parses a caller's buffer in place. Each
 * read() consumes one node starting at cursor: text, an opening or closing element, a comment,
 * CDATA or an ignored "<?" definition. It stores the node's type, name or text and attributes in
 * members that the getters expose until the next read(). node_offset records where each node
 * began, so seek() can return to it, and current_line counts the newlines passed.
 */
#include "core/io/xml_parser.h"

#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/memory.h"

#include <cstring>

namespace {

bool xml_parser_is_white_space(char p_c) {
    return p_c == ' ' || p_c == '\t' || p_c == '\n' || p_c == '\r';
}

// An empty or reversed range gives an empty String.
String xml_parser_decode(const char *p_start, const char *p_end) {
    String text;
    if (p_end > p_start) {
        text.append_utf8(p_start, int(p_end - p_start));
    }
    return text;
}

// Replaces the five named entities and numeric references other than zero.
String xml_parser_unescape(const String &p_text) {
    // Entities are stored without their leading '&' because the text after it is what gets
    // compared.
    static const struct {
        const char *entity;
        char32_t character;
    } named[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"apos;", '\''}, {"quot;", '"'}};
    String out;
    const int len = p_text.length();
    for (int i = 0; i < len; i++) {
        const char32_t c = p_text[i];
        if (c != '&') {
            out += c;
            continue;
        }
        bool replaced = false;
        for (const auto &entry : named) {
            const int elen = int(std::strlen(entry.entity));
            // For "a &lt; b", at the '&' substr(i + 1, 3) is "lt;", so '<' is added and i skips
            // those three characters.
            if (p_text.substr(i + 1, elen) == entry.entity) {
                out += entry.character;
                i += elen;
                replaced = true;
                break;
            }
        }
        // Numeric references take the form "&#" plus decimal digits or "&#x" plus hex digits,
        // closed by ';'. Only a lowercase x starts the hex form.
        if (!replaced && i + 1 < len && p_text[i + 1] == '#') {
            const bool hex = i + 2 < len && p_text[i + 2] == 'x';
            int j = i + (hex ? 3 : 2);
            uint32_t value = 0;
            int digits = 0;
            for (; j < len; j++, digits++) {
                const char32_t d = p_text[j];
                int v = -1;
                if (d >= '0' && d <= '9') {
                    v = int(d - '0');
                } else if (hex && d >= 'a' && d <= 'f') {
                    v = int(d - 'a' + 10);
                } else if (hex && d >= 'A' && d <= 'F') {
                    v = int(d - 'A' + 10);
                }
                if (v < 0) {
                    break;
                }
                // Once the value passes 0x10FFFF it stops growing, so long digit runs cannot
                // overflow. For example, "&#65;" and "&#x41;" both give 65, which is 'A'.
                value = value > 0x10FFFF ? value : value * (hex ? 16 : 10) + uint32_t(v);
            }
            // Without digits, a closing ';' and a nonzero value, the '&' is kept as written and
            // scanning resumes after it, so "&#0;" and "&#12" stay unchanged.
            if (digits > 0 && j < len && p_text[j] == ';' && value != 0) {
                out += char32_t(value);
                i = j;
                replaced = true;
            }
        }
        if (!replaced) {
            out += c;
        }
    }
    return out;
}

} // namespace

void XMLParser::_bind_methods() {
    ClassDB::bind_method("read", &XMLParser::read);
    ClassDB::bind_method("get_node_type", &XMLParser::get_node_type);
    ClassDB::bind_method("get_node_name", &XMLParser::get_node_name);
    ClassDB::bind_method("get_node_data", &XMLParser::get_node_data);
    ClassDB::bind_method("get_node_offset", &XMLParser::get_node_offset);
    ClassDB::bind_method("get_attribute_count", &XMLParser::get_attribute_count);
    ClassDB::bind_method("get_attribute_name", &XMLParser::get_attribute_name);
    ClassDB::bind_method("get_attribute_value", &XMLParser::get_attribute_value);
    ClassDB::bind_method("has_attribute", &XMLParser::has_attribute);
    ClassDB::bind_method("get_named_attribute_value", &XMLParser::get_named_attribute_value);
    ClassDB::bind_method("get_named_attribute_value_safe", &XMLParser::get_named_attribute_value_safe);
    ClassDB::bind_method("is_empty", &XMLParser::is_empty);
    ClassDB::bind_method("get_current_line", &XMLParser::get_current_line);
    ClassDB::bind_method("skip_section", &XMLParser::skip_section);
    ClassDB::bind_method("seek", &XMLParser::seek);
    ClassDB::bind_method("open", &XMLParser::open);
    ClassDB::bind_method("open_buffer", &XMLParser::open_buffer);

    BIND_ENUM_CONSTANT(NODE_NONE);
    BIND_ENUM_CONSTANT(NODE_ELEMENT);
    BIND_ENUM_CONSTANT(NODE_ELEMENT_END);
    BIND_ENUM_CONSTANT(NODE_TEXT);
    BIND_ENUM_CONSTANT(NODE_COMMENT);
    BIND_ENUM_CONSTANT(NODE_CDATA);
    BIND_ENUM_CONSTANT(NODE_UNKNOWN);
}

XMLParser::~XMLParser() {
    // Only a copy made by open() or open_buffer() is freed; a buffer given to _open_buffer() is
    // left alone.
    _free_copy();
}

void XMLParser::_free_copy() {
    if (data_copy) {
        memdelete_arr(data_copy);
        data_copy = nullptr;
    }
}

// Advances one byte and counts each newline passed, which keeps current_line in step with cursor.
void XMLParser::_next(const char *&r_pos) {
    if (_at(r_pos) == '\n') {
        current_line++;
    }
    r_pos++;
}

// Returns false when the run between tags makes no node, so the caller goes on to parse the tag.
bool XMLParser::_set_text(const char *p_start, const char *p_end) {
    // Up to two white-space bytes between tags are no node.
    if (p_end - p_start < 3) {
        // Three or more bytes always make a text node, white space or not: "\n\t\t" is text, while
        // "\n\t" is skipped.
        for (const char *p = p_start; p < p_end; p++) {
            if (!xml_parser_is_white_space(*p)) {
                goto make_text;
            }
        }
        return false;
    }
make_text:
    // The text is decoded from UTF-8 and its entities are replaced. It is kept in node_name and
    // read back through get_node_data().
    node_name = xml_parser_unescape(xml_parser_decode(p_start, p_end));
    node_type = NODE_TEXT;
    return true;
}

// Entered with cursor on the '/' after '<'. The name runs to the next '>' without trimming, so
// "</a >" gives "a ".
void XMLParser::_parse_closing_xml_element() {
    node_type = NODE_ELEMENT_END;
    node_empty = false;
    attributes.clear();
    _next(cursor);
    const char *begin_close = cursor;
    while (_at(cursor) && _at(cursor) != '>') {
        _next(cursor);
    }
    node_name = xml_parser_decode(begin_close, cursor);
    if (_at(cursor)) {
        _next(cursor);
    }
}

// Entered on the '?' after '<'. Everything up to the first '>' is kept raw as node_name, the '?'
// included.
void XMLParser::_ignore_definition() {
    node_type = NODE_UNKNOWN;
    const char *F = cursor;
    while (_at(cursor) && _at(cursor) != '>') {
        _next(cursor);
    }
    node_name = xml_parser_decode(F, cursor);
    if (_at(cursor)) {
        _next(cursor);
    }
}

// Entered on the '!' of "<![CDATA[". The content runs to the first "]]>" and is kept raw, without
// entity replacement.
bool XMLParser::_parse_cdata() {
    // Past "![CDATA[".
    for (int i = 0; i < 8; i++) {
        // Input that ends inside the opening marker gives an empty CDATA node.
        if (!_at(cursor)) {
            node_name = String();
            node_type = NODE_CDATA;
            return true;
        }
        _next(cursor);
    }
    if (!_at(cursor)) {
        node_name = String();
        node_type = NODE_CDATA;
        return true;
    }
    const char *cdata_start = cursor;
    const char *cdata_end = nullptr;
    while (_at(cursor) && !cdata_end) {
        // The check fires on the '>' and looks back two bytes, staying inside the section.
        // "<![CDATA[a]]>" therefore yields "a"; without any "]]>", the rest of the input is the
        // content.
        if (_at(cursor) == '>' && cursor - cdata_start >= 2 && cursor[-1] == ']' && cursor[-2] == ']') {
            cdata_end = cursor - 2;
        }
        _next(cursor);
    }
    node_name = xml_parser_decode(cdata_start, cdata_end ? cdata_end : cursor);
    node_type = NODE_CDATA;
    return true;
}

// Entered on the '!' after '<'. A "<!--" comment ends at the first "-->". Any other "<!" construct
// is skipped by counting nested '<' and '>', so a declaration with inner brackets, such as a
// DOCTYPE, is taken whole.
void XMLParser::_parse_comment() {
    node_type = NODE_COMMENT;
    _next(cursor);
    const char *comment_start;
    const char *comment_end;
    const char *end = data + length;
    // The cursor + 1 < end test keeps the look-ahead inside data + length.
    if (_at(cursor) == '-' && cursor + 1 < end && cursor[1] == '-') {
        _next(cursor);
        _next(cursor);
        comment_start = cursor;
        comment_end = end;
        while (cursor < end) {
            // Text between "<!--" and "-->" becomes node_name; without a closing "-->", it runs to
            // the end of the input.
            if (cursor + 2 < end && cursor[0] == '-' && cursor[1] == '-' && cursor[2] == '>') {
                comment_end = cursor;
                _next(cursor);
                _next(cursor);
                _next(cursor);
                break;
            }
            _next(cursor);
        }
    } else {
        comment_start = cursor;
        int depth = 1;
        while (_at(cursor) && depth > 0) {
            if (_at(cursor) == '>') {
                depth--;
            } else if (_at(cursor) == '<') {
                depth++;
            }
            _next(cursor);
        }
        // At depth 0 cursor has already passed the final '>', which is left out of node_name.
        comment_end = depth == 0 ? cursor - 1 : cursor;
    }
    node_name = xml_parser_decode(comment_start, comment_end);
}

// Entered on the first byte of the name after '<'. The name ends at white space or '>'. Attributes
// are name=value pairs in either quote style, with their values unescaped.
void XMLParser::_parse_opening_xml_element() {
    node_type = NODE_ELEMENT;
    node_empty = false;
    attributes.clear();

    const char *start_name = cursor;
    while (_at(cursor) != '>' && _at(cursor) && !xml_parser_is_white_space(_at(cursor))) {
        _next(cursor);
    }
    const char *end_name = cursor;

    while (_at(cursor) != '>' && _at(cursor)) {
        if (xml_parser_is_white_space(_at(cursor))) {
            _next(cursor);
            continue;
        }
        // A '/' ends attribute parsing and marks the element empty, as in <br />.
        if (_at(cursor) == '/') {
            node_empty = true;
            _next(cursor);
            break;
        }
        const char *attribute_name_begin = cursor;
        // Attribute names end at white space or '='. For a = "1", the name "a" is recorded and
        // scanning then moves forward to the quote.
        while (!xml_parser_is_white_space(_at(cursor)) && _at(cursor) != '=') {
            if (!_at(cursor)) {
                goto attributes_done;
            }
            _next(cursor);
        }
        {
            const char *attribute_name_end = cursor;
            // Steps over the byte that ended the name, then skips anything up to the opening
            // quote.
            _next(cursor);
            while (_at(cursor) != '"' && _at(cursor) != '\'' && _at(cursor)) {
                _next(cursor);
            }
            // An attribute with no quoted value ends attribute parsing and is not recorded.
            if (!_at(cursor)) {
                break;
            }
            const char quote = _at(cursor);
            _next(cursor);
            const char *attribute_value_begin = cursor;
            while (_at(cursor) != quote && _at(cursor)) {
                _next(cursor);
            }
            const char *attribute_value_end = cursor;
            if (_at(cursor)) {
                _next(cursor);
            }
            Attribute attr;
            attr.name = xml_parser_decode(attribute_name_begin, attribute_name_end);
            attr.value = xml_parser_unescape(xml_parser_decode(attribute_value_begin, attribute_value_end));
            attributes.push_back(attr);
        }
    }
attributes_done:
    // A '/' attached to the name, as in <br/>, is cut from the name and marks the element empty.
    if (end_name > start_name && end_name[-1] == '/') {
        end_name--;
        node_empty = true;
    }
    node_name = xml_parser_decode(start_name, end_name);
    // Steps past the closing '>' so the next read() starts after the tag.
    if (_at(cursor)) {
        _next(cursor);
    }
}

void XMLParser::_parse_current_node() {
    const char *start = cursor;
    // Because of this offset, seek(get_node_offset()) parses the same node again. Text before a
    // '<' is returned as its own node, and the tag is then parsed on the next read().
    node_offset = uint64_t(cursor - data);
    while (_at(cursor) != '<' && _at(cursor)) {
        _next(cursor);
    }
    if (cursor > start && _set_text(start, cursor)) {
        return;
    }
    // No '<' remains: the trailing bytes are consumed and the node fields keep their previous
    // values.
    if (!_at(cursor)) {
        return;
    }
    _next(cursor);
    switch (_at(cursor)) {
        case '/':
            _parse_closing_xml_element();
            break;
        case '?':
            _ignore_definition();
            break;
        case '!':
            // "<![" starts CDATA; any other "<!" is handled as a comment.
            if (_at(cursor + 1) == '[') {
                _parse_cdata();
            } else {
                _parse_comment();
            }
            break;
        default:
            _parse_opening_xml_element();
            break;
    }
}

Error XMLParser::read() {
    // Parses only with an opened buffer, a nonzero byte at cursor and cursor before the last byte;
    // otherwise it returns ERR_FILE_EOF.
    if (cursor && _at(cursor) && uint64_t(cursor - data) < length - 1) {
        _parse_current_node();
        return OK;
    }
    return ERR_FILE_EOF;
}

XMLParser::NodeType XMLParser::get_node_type() {
    return node_type;
}

String XMLParser::get_node_name() const {
    // node_name holds the text for NODE_TEXT, so this getter refuses text nodes and
    // get_node_data() accepts only them.
    ERR_FAIL_COND_V(node_type == NODE_TEXT, "");
    return node_name;
}

String XMLParser::get_node_data() const {
    ERR_FAIL_COND_V(node_type != NODE_TEXT, "");
    return node_name;
}

String XMLParser::get_attribute_name(int p_idx) const {
    ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
    return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int p_idx) const {
    ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
    return attributes[p_idx].value;
}

bool XMLParser::has_attribute(const String &p_name) const {
    for (const Attribute &attr : attributes) {
        if (attr.name == p_name) {
            return true;
        }
    }
    return false;
}

// The first attribute with the name wins. A missing one logs an error and gives "", unlike
// get_named_attribute_value_safe().
String XMLParser::get_named_attribute_value(const String &p_name) const {
    int idx = -1;
    for (int i = 0; i < attributes.size(); i++) {
        if (attributes[i].name == p_name) {
            idx = i;
            break;
        }
    }
    ERR_FAIL_COND_V_MSG(idx < 0, "", "Attribute not found: '" + p_name + "'.");
    return attributes[idx].value;
}

String XMLParser::get_named_attribute_value_safe(const String &p_name) const {
    for (const Attribute &attr : attributes) {
        if (attr.name == p_name) {
            return attr.value;
        }
    }
    return "";
}

// Reads until the element just opened is closed. Each non-empty opening tag adds a level and each
// closing tag removes one. Called on <a> in <a><b/><c></c></a>, tagcount goes 1, stays 1, then 2,
// 1 and 0. An empty element has no section, so nothing is read.
void XMLParser::skip_section() {
    if (node_empty) {
        return;
    }
    int tagcount = 1;
    while (tagcount && read() == OK) {
        if (get_node_type() == NODE_ELEMENT && !is_empty()) {
            tagcount++;
        } else if (get_node_type() == NODE_ELEMENT_END) {
            tagcount--;
        }
    }
}

Error XMLParser::seek(uint64_t p_pos) {
    ERR_FAIL_NULL_V(data, ERR_FILE_EOF);
    // Offsets at or past the end fail; a valid offset is parsed at once through read().
    ERR_FAIL_COND_V(p_pos >= length, ERR_FILE_EOF);
    cursor = data + p_pos;
    return read();
}

Error XMLParser::open(const String &p_path) {
    Error err;
    Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
    ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot open file '" + p_path + "'.");
    // The copy has one extra byte after the contents, zeroed by the memset, and current_line
    // restarts at 0.
    length = file->get_length();
    // An empty file is rejected before any buffer is allocated.
    ERR_FAIL_COND_V(length < 1, ERR_FILE_CORRUPT);
    _free_copy();
    data_copy = memnew_arr(char, length + 1);
    std::memset(data_copy, 0, length + 1);
    file->get_buffer(reinterpret_cast<uint8_t *>(data_copy), length);
    data = data_copy;
    cursor = data;
    current_line = 0;
    return OK;
}

Error XMLParser::open_buffer(const Vector<uint8_t> &p_buffer) {
    ERR_FAIL_COND_V(p_buffer.is_empty(), ERR_INVALID_DATA);
    _free_copy();
    length = p_buffer.size();
    data_copy = memnew_arr(char, length + 1);
    // Because the input is copied, the caller's Vector may change after this returns.
    std::memcpy(data_copy, p_buffer.ptr(), length);
    data_copy[length] = 0;
    data = data_copy;
    cursor = data;
    current_line = 0;
    return OK;
}

// Unlike open_buffer(), this does not copy. data points at the caller's buffer, which must outlive
// parsing. _free_copy() releases any earlier copy, and data_copy stays null so the destructor
// frees nothing the caller owns.
Error XMLParser::_open_buffer(const uint8_t *p_buffer, size_t p_size) {
    ERR_FAIL_COND_V(p_size == 0, ERR_INVALID_DATA);
    ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_DATA);
    _free_copy();
    length = p_size;
    data = reinterpret_cast<const char *>(p_buffer);
    cursor = data;
    current_line = 0;
    return OK;
}
