/*
 * Declares a forward-only XML reader: each read() moves past one node and records its type, name,
 * empty flag, offset and attributes, which the getters then report until the next read(). The
 * document is held as a byte range (data, cursor, length) that the private parse steps walk;
 * open(), open_buffer() and seek() set up or move that range.
 */
#pragma once

#include "core/object/ref_counted.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

// A lenient forward-only XML reader: one node per read(), nothing rejected.
class XMLParser : public RefCounted {
    ZYCLASS(XMLParser, RefCounted);

public:
    enum NodeType {
        NODE_NONE,
        NODE_ELEMENT,
        NODE_ELEMENT_END,
        NODE_TEXT,
        NODE_COMMENT,
        NODE_CDATA,
        NODE_UNKNOWN,
    };

private:
    struct Attribute {
        String name;
        String value;
    };

    char *data_copy = nullptr;
    const char *data = nullptr;
    const char *cursor = nullptr;
    // Bounds every read made through _at, so a cursor at or past data + length sees zero bytes.
    uint64_t length = 0;
    // Reported through get_current_line, which narrows it to int.
    uint64_t current_line = 0;
    String node_name;
    bool node_empty = false;
    NodeType node_type = NODE_NONE;
    uint64_t node_offset = 0;
    Vector<Attribute> attributes;

    // The end of the document reads as a zero byte, so caller buffers need no terminator.
    char _at(const char *p_pos) const { return p_pos < data + length ? *p_pos : 0; }
    // Takes the position by reference and moves it forward in place.
    void _next(const char *&r_pos);
    bool _set_text(const char *p_start, const char *p_end);
    void _parse_closing_xml_element();
    void _ignore_definition();
    bool _parse_cdata();
    void _parse_comment();
    void _parse_opening_xml_element();
    void _parse_current_node();
    void _free_copy();

protected:
    static void _bind_methods();

public:
    Error read();
    NodeType get_node_type();
    String get_node_name() const;
    String get_node_data() const;
    // Returned exactly as the last read() left it.
    uint64_t get_node_offset() const { return node_offset; }
    // The count comes from the attribute vector, narrowed to int.
    int get_attribute_count() const { return attributes.size(); }
    String get_attribute_name(int p_idx) const;
    String get_attribute_value(int p_idx) const;
    bool has_attribute(const String &p_name) const;
    String get_named_attribute_value(const String &p_name) const;
    String get_named_attribute_value_safe(const String &p_name) const;
    bool is_empty() const { return node_empty; }
    int get_current_line() const { return int(current_line); }

    // The remaining methods reposition or replace the document, so node state from an earlier
    // read() no longer describes the cursor after them.
    void skip_section();
    Error seek(uint64_t p_pos);
    Error open(const String &p_path);
    Error open_buffer(const Vector<uint8_t> &p_buffer);
    Error _open_buffer(const uint8_t *p_buffer, size_t p_size);

    ~XMLParser() override;
};

VARIANT_ENUM_CAST(XMLParser::NodeType);
