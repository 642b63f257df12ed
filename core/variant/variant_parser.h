#pragma once

#include "core/error/error_list.h"
#include "core/io/file_access.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <cstdint>

class Resource;
template <typename T>
class Ref;

// Reader of the value text syntax: the form of values in settings files,
// configuration files, text scenes and resources. Three layers: character
// streams and the tokenizer, values, then tags and assignments.
class VariantParser {
public:
    // A character source with a read-ahead buffer and one pushed-back
    // character, which is all the look-ahead the grammar needs.
    struct Stream {
    private:
        static constexpr uint32_t READAHEAD_SIZE = 2048;

    public:
        char32_t ahead_buffer[READAHEAD_SIZE];
        uint32_t ahead_index = 0;
        uint32_t ahead_count = 0;
        bool ended = false;
        bool read_ahead = true;
        char32_t pushed_back = 0;

        virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) = 0;
        virtual bool _is_eof() const = 0;
        virtual bool is_utf8() const = 0;

        // The next character, the pushed-back one first; 0 at the end.
        _FORCE_INLINE_ char32_t next_char() {
            if (pushed_back) {
                const char32_t c = pushed_back;
                pushed_back = 0;
                return c;
            }
            return next_buffered_char();
        }

        // The next character of the read-ahead buffer, ignoring the
        // pushed-back one; a refill that brings nothing ends the stream.
        _FORCE_INLINE_ char32_t next_buffered_char() {
            if (ahead_index < ahead_count) {
                return ahead_buffer[ahead_index++];
            }
            ahead_count = _read_buffer(ahead_buffer, read_ahead ? READAHEAD_SIZE : 1);
            ahead_index = 1;
            if (ahead_count == 0) {
                ended = true;
                return 0;
            }
            return ahead_buffer[0];
        }

        bool is_eof() const { return read_ahead ? ended : _is_eof(); }

        virtual ~Stream() {}
    };

    // Reads a String held in memory.
    struct StreamString : public Stream {
        String source;
        int32_t position = 0;

        uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
        bool _is_eof() const override;
        bool is_utf8() const override { return false; }
    };

    // Reads the UTF-8 bytes of an open file.
    struct StreamFile : public Stream {
        static constexpr uint32_t READ_CHUNK = 512;
        Ref<FileAccess> f;

        uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
        bool _is_eof() const override;
        bool is_utf8() const override { return true; }

        StreamFile(bool p_read_ahead = true) { read_ahead = p_read_ahead; }
    };

    enum TokenType {
        TK_CURLY_BRACKET_OPEN,
        TK_CURLY_BRACKET_CLOSE,
        TK_BRACKET_OPEN,
        TK_BRACKET_CLOSE,
        TK_PARENTHESIS_OPEN,
        TK_PARENTHESIS_CLOSE,
        TK_IDENTIFIER,
        TK_STRING,
        TK_STRING_NAME,
        TK_NUMBER,
        TK_COLOR,
        TK_COLON,
        TK_COMMA,
        TK_PERIOD,
        TK_EQUAL,
        TK_EOF,
        TK_ERROR,
        TK_MAX
    };

    // Display texts of the token kinds, used in messages.
    static const char *tk_name[TK_MAX];

    struct Token {
        TokenType type = TK_EOF;
        Variant value;
    };

    struct Tag {
        String name;
        HashMap<String, Variant> fields;
    };

    typedef Error (*ParseResourceFunc)(void *p_self, Stream *p_stream, Ref<Resource> &r_res, int &line,
                                       String &r_err_str);

    // Callbacks that resolve resource references; handed down unchanged to
    // nested values.
    struct ResourceParser {
        void *userdata = nullptr;
        ParseResourceFunc resource_func = nullptr;
        ParseResourceFunc ext_resource_func = nullptr;
        ParseResourceFunc sub_resource_func = nullptr;
    };

    // Nested arrays, dictionaries, objects and typed containers deeper than
    // this are refused, so hostile input cannot exhaust the stack. The
    // writer nests at most 101 levels, which reads back well within it.
    static constexpr int MAX_NESTING_DEPTH = 256;

    static Error get_token(Stream *p_stream, Token &r_token, int &line, String &r_err_str);
    static Error parse_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str,
                             ResourceParser *p_res_parser = nullptr);

    static Error parse_tag(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag,
                           ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false);
    static Error parse_tag_assign_eof(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, String &r_assign,
                                      Variant &r_value, ResourceParser *p_res_parser = nullptr,
                                      bool p_simple_tag = false);
    static Error parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_err_line,
                       ResourceParser *p_res_parser = nullptr);

private:
    static Error _parse_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str,
                              ResourceParser *p_res_parser, int p_depth);
    static Error _parse_identifier(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str,
                                   ResourceParser *p_res_parser, int p_depth);
    static Error _parse_array(Array &array, Stream *p_stream, int &line, String &r_err_str,
                              ResourceParser *p_res_parser, int p_depth);
    static Error _parse_dictionary(Dictionary &object, Stream *p_stream, int &line, String &r_err_str,
                                   ResourceParser *p_res_parser, int p_depth);
    static Error _parse_object(Variant &value, Stream *p_stream, int &line, String &r_err_str,
                               ResourceParser *p_res_parser, int p_depth);
    static Error _parse_typed_array(Variant &value, Stream *p_stream, int &line, String &r_err_str,
                                    ResourceParser *p_res_parser, int p_depth);
    static Error _parse_typed_dictionary(Variant &value, Stream *p_stream, int &line, String &r_err_str,
                                         ResourceParser *p_res_parser, int p_depth);
    // Reads a container's element type and leaves the token after it in `token`.
    static Error _parse_resource_reference(const String &p_id, Variant &value, Stream *p_stream, int &line,
                                           String &r_err_str, ResourceParser *p_res_parser);
    static Error _parse_container_type(Token &token, Variant::Type &r_type, StringName &r_class_name, Variant &r_script,
                                       ResourceParser *p_res_parser, Stream *p_stream, int &line, String &r_err_str);
    static Error _parse_byte_array(Stream *p_stream, Vector<uint8_t> &r_construct, int &line, String &r_err_str);
    template <typename T>
    static Error _parse_construct(Stream *p_stream, Vector<T> &r_construct, int &line, String &r_err_str,
                                  const char *p_element_message = "Expected float in constructor");
    static Error _parse_tag(Token &token, Stream *p_stream, int &line, String &r_err_str, Tag &r_tag,
                            ResourceParser *p_res_parser, bool p_simple_tag);
};
