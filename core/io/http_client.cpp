/*
 * Holds the backend-independent part of the HTTP client: the method-name table, the factory hook,
 * argument adapters for scripts, header and query helpers, and the script bindings. Script calls
 * to request and request_raw become the raw-buffer request of the concrete backend. That backend's
 * protocol work stays behind the virtual methods bound here. create only yields a client once
 * _create points at a backend's factory.
 */
#include "core/io/http_client.h"

#include "core/variant/vformat.h"

// Indexed by Method, so the names must stay in enum order, which is the order the constants are
// bound below. METHOD_GET gives "GET" and METHOD_PATCH gives "PATCH".
const char *HTTPClient::_methods[METHOD_MAX] = {
    "GET", "HEAD", "POST", "PUT", "DELETE", "OPTIONS", "TRACE", "CONNECT", "PATCH",
};

HTTPClient *HTTPClient::create(bool p_notify_postinitialize) {
    // Without a registered backend factory there is no client, and the caller receives null.
    if (_create) {
        return _create(p_notify_postinitialize);
    }
    return nullptr;
}

Error HTTPClient::_request_raw(Method p_method, const String &p_url, const Vector<String> &p_headers,
                               const Vector<uint8_t> &p_body) {
    // An empty body is sent as a null pointer with size 0, not as a pointer into an empty vector.
    if (p_body.is_empty()) {
        return request(p_method, p_url, p_headers, nullptr, 0);
    }
    return request(p_method, p_url, p_headers, p_body.ptr(), p_body.size());
}

Error HTTPClient::_request(Method p_method, const String &p_url, const Vector<String> &p_headers,
                           const String &p_body) {
    // The body is sent as UTF-8 bytes, so the length passed counts bytes rather than characters:
    // "é" is sent as 2 bytes.
    const CharString body_utf8 = p_body.utf8();
    if (body_utf8.length() == 0) {
        return request(p_method, p_url, p_headers, nullptr, 0);
    }
    return request(p_method, p_url, p_headers, reinterpret_cast<const uint8_t *>(body_utf8.get_data()),
                   body_utf8.length());
}

Error HTTPClient::verify_headers(const Vector<String> &p_headers) {
    for (int i = 0; i < p_headers.size(); i++) {
        // Surrounding whitespace is trimmed before checking, but the error message shows the
        // header as it was given.
        const String sanitized = p_headers[i].strip_edges();
        ERR_FAIL_COND_V_MSG(sanitized.is_empty(), ERR_INVALID_PARAMETER,
                            vformat("Invalid HTTP header at index %d: empty.", i));
        // find_char returns -1 when there is no colon and 0 when the name is empty. So "Accept"
        // and ": text" are both rejected, while "Accept: text" passes.
        ERR_FAIL_COND_V_MSG(sanitized.find_char(':') < 1, ERR_INVALID_PARAMETER,
                            vformat("Invalid HTTP header at index %d: String must contain header-value pair, "
                                    "delimited by ':', but was: '%s'.",
                                    i, p_headers[i]));
    }
    return OK;
}

String HTTPClient::query_string_from_dict(const Dictionary &p_dict) {
    // Builds pairs in the order keys() returns, URI-encoding each key and value.
    String query;
    const Array keys = p_dict.keys();
    for (int i = 0; i < keys.size(); i++) {
        const String encoded_key = String(keys[i]).uri_encode();
        const Variant value = p_dict[keys[i]];
        switch (value.get_type()) {
            // A null value becomes a bare key with no "=" part.
            case Variant::NIL:
                query += "&" + encoded_key;
                break;
            // An array repeats the key once per element: {"t": [1, 2]} gives "t=1&t=2".
            case Variant::ARRAY: {
                const Array values = value;
                for (int j = 0; j < values.size(); j++) {
                    query += "&" + encoded_key + "=" + String(values[j]).uri_encode();
                }
            } break;
            default:
                query += "&" + encoded_key + "=" + String(value).uri_encode();
                break;
        }
    }
    // Every pair was added with a leading "&", so the first character is dropped, and an empty
    // dictionary gives an empty string. Example: keys a = 1 and b = null give "a=1&b".
    return query.substr(1);
}

PackedStringArray HTTPClient::_get_response_headers() {
    List<String> list;
    // The returned Error is ignored. When there are no headers the list stays empty, and so does
    // the result.
    get_response_headers(&list);
    PackedStringArray result;
    for (const String &line : list) {
        result.push_back(line);
    }
    return result;
}

Dictionary HTTPClient::_get_response_headers_as_dictionary() {
    List<String> list;
    get_response_headers(&list);
    Dictionary result;
    for (const String &line : list) {
        // Lines without a colon are skipped. Name and value are split at the first colon and
        // trimmed, and a repeated name keeps only its last value. Example: "Content-Type:
        // text/html" gives key "Content-Type" with value "text/html".
        const int sp = line.find_char(':');
        if (sp == -1) {
            continue;
        }
        result[line.substr(0, sp).strip_edges()] = line.substr(sp + 1).strip_edges();
    }
    return result;
}

void HTTPClient::_bind_methods() {
    // In the TCP client, the -1 port default picks the scheme's default port. The empty TLS
    // options default leaves TLS to the URL scheme.
    ClassDB::bind_method("connect_to_host", &HTTPClient::connect_to_host, DEFVAL(-1), DEFVAL(Ref<TLSOptions>()));
    ClassDB::bind_method("set_connection", &HTTPClient::set_connection);
    ClassDB::bind_method("get_connection", &HTTPClient::get_connection);
    ClassDB::bind_method("request_raw", &HTTPClient::_request_raw);
    // Scripts that omit the body send an empty string, which _request turns into no body.
    ClassDB::bind_method("request", &HTTPClient::_request, DEFVAL(String()));
    ClassDB::bind_method("close", &HTTPClient::close);

    ClassDB::bind_method("has_response", &HTTPClient::has_response);
    ClassDB::bind_method("is_response_chunked", &HTTPClient::is_response_chunked);
    ClassDB::bind_method("get_response_code", &HTTPClient::get_response_code);
    ClassDB::bind_method("get_response_headers", &HTTPClient::_get_response_headers);
    ClassDB::bind_method("get_response_headers_as_dictionary", &HTTPClient::_get_response_headers_as_dictionary);
    ClassDB::bind_method("get_response_body_length", &HTTPClient::get_response_body_length);
    ClassDB::bind_method("read_response_body_chunk", &HTTPClient::read_response_body_chunk);
    ClassDB::bind_method("set_read_chunk_size", &HTTPClient::set_read_chunk_size);
    ClassDB::bind_method("get_read_chunk_size", &HTTPClient::get_read_chunk_size);

    ClassDB::bind_method("set_blocking_mode", &HTTPClient::set_blocking_mode);
    ClassDB::bind_method("is_blocking_mode_enabled", &HTTPClient::is_blocking_mode_enabled);

    ClassDB::bind_method("get_status", &HTTPClient::get_status);
    ClassDB::bind_method("poll", &HTTPClient::poll);

    ClassDB::bind_method("set_http_proxy", &HTTPClient::set_http_proxy);
    ClassDB::bind_method("set_https_proxy", &HTTPClient::set_https_proxy);

    ClassDB::bind_method("query_string_from_dict", &HTTPClient::query_string_from_dict);

    ADD_PROPERTY(PropertyInfo(Variant::BOOL, "blocking_mode_enabled"), "set_blocking_mode", "is_blocking_mode_enabled");
    ADD_PROPERTY(
        PropertyInfo(Variant::OBJECT, "connection", PROPERTY_HINT_RESOURCE_TYPE, "StreamPeer", PROPERTY_USAGE_NONE),
        "set_connection", "get_connection");
    // The range 256 to 16777216 matches the bounds that set_read_chunk_size accepts in the TCP
    // client.
    ADD_PROPERTY(PropertyInfo(Variant::INT, "read_chunk_size", PROPERTY_HINT_RANGE, "256,16777216"),
                 "set_read_chunk_size", "get_read_chunk_size");

    BIND_ENUM_CONSTANT(METHOD_GET);
    BIND_ENUM_CONSTANT(METHOD_HEAD);
    BIND_ENUM_CONSTANT(METHOD_POST);
    BIND_ENUM_CONSTANT(METHOD_PUT);
    BIND_ENUM_CONSTANT(METHOD_DELETE);
    BIND_ENUM_CONSTANT(METHOD_OPTIONS);
    BIND_ENUM_CONSTANT(METHOD_TRACE);
    BIND_ENUM_CONSTANT(METHOD_CONNECT);
    BIND_ENUM_CONSTANT(METHOD_PATCH);
    // METHOD_MAX is the size of _methods rather than a method, and request rejects it as out of
    // range.
    BIND_ENUM_CONSTANT(METHOD_MAX);

    BIND_ENUM_CONSTANT(STATUS_DISCONNECTED);
    BIND_ENUM_CONSTANT(STATUS_RESOLVING);
    BIND_ENUM_CONSTANT(STATUS_CANT_RESOLVE);
    BIND_ENUM_CONSTANT(STATUS_CONNECTING);
    BIND_ENUM_CONSTANT(STATUS_CANT_CONNECT);
    BIND_ENUM_CONSTANT(STATUS_CONNECTED);
    BIND_ENUM_CONSTANT(STATUS_REQUESTING);
    BIND_ENUM_CONSTANT(STATUS_BODY);
    BIND_ENUM_CONSTANT(STATUS_CONNECTION_ERROR);
    BIND_ENUM_CONSTANT(STATUS_TLS_HANDSHAKE_ERROR);

    BIND_ENUM_CONSTANT(RESPONSE_CONTINUE);
    BIND_ENUM_CONSTANT(RESPONSE_SWITCHING_PROTOCOLS);
    BIND_ENUM_CONSTANT(RESPONSE_PROCESSING);
    BIND_ENUM_CONSTANT(RESPONSE_OK);
    BIND_ENUM_CONSTANT(RESPONSE_CREATED);
    BIND_ENUM_CONSTANT(RESPONSE_ACCEPTED);
    BIND_ENUM_CONSTANT(RESPONSE_NON_AUTHORITATIVE_INFORMATION);
    BIND_ENUM_CONSTANT(RESPONSE_NO_CONTENT);
    BIND_ENUM_CONSTANT(RESPONSE_RESET_CONTENT);
    BIND_ENUM_CONSTANT(RESPONSE_PARTIAL_CONTENT);
    BIND_ENUM_CONSTANT(RESPONSE_MULTI_STATUS);
    BIND_ENUM_CONSTANT(RESPONSE_ALREADY_REPORTED);
    BIND_ENUM_CONSTANT(RESPONSE_IM_USED);
    BIND_ENUM_CONSTANT(RESPONSE_MULTIPLE_CHOICES);
    BIND_ENUM_CONSTANT(RESPONSE_MOVED_PERMANENTLY);
    BIND_ENUM_CONSTANT(RESPONSE_FOUND);
    BIND_ENUM_CONSTANT(RESPONSE_SEE_OTHER);
    BIND_ENUM_CONSTANT(RESPONSE_NOT_MODIFIED);
    BIND_ENUM_CONSTANT(RESPONSE_USE_PROXY);
    BIND_ENUM_CONSTANT(RESPONSE_SWITCH_PROXY);
    BIND_ENUM_CONSTANT(RESPONSE_TEMPORARY_REDIRECT);
    BIND_ENUM_CONSTANT(RESPONSE_PERMANENT_REDIRECT);
    BIND_ENUM_CONSTANT(RESPONSE_BAD_REQUEST);
    BIND_ENUM_CONSTANT(RESPONSE_UNAUTHORIZED);
    BIND_ENUM_CONSTANT(RESPONSE_PAYMENT_REQUIRED);
    BIND_ENUM_CONSTANT(RESPONSE_FORBIDDEN);
    BIND_ENUM_CONSTANT(RESPONSE_NOT_FOUND);
    BIND_ENUM_CONSTANT(RESPONSE_METHOD_NOT_ALLOWED);
    BIND_ENUM_CONSTANT(RESPONSE_NOT_ACCEPTABLE);
    BIND_ENUM_CONSTANT(RESPONSE_PROXY_AUTHENTICATION_REQUIRED);
    BIND_ENUM_CONSTANT(RESPONSE_REQUEST_TIMEOUT);
    BIND_ENUM_CONSTANT(RESPONSE_CONFLICT);
    BIND_ENUM_CONSTANT(RESPONSE_GONE);
    BIND_ENUM_CONSTANT(RESPONSE_LENGTH_REQUIRED);
    BIND_ENUM_CONSTANT(RESPONSE_PRECONDITION_FAILED);
    BIND_ENUM_CONSTANT(RESPONSE_REQUEST_ENTITY_TOO_LARGE);
    BIND_ENUM_CONSTANT(RESPONSE_REQUEST_URI_TOO_LONG);
    BIND_ENUM_CONSTANT(RESPONSE_UNSUPPORTED_MEDIA_TYPE);
    BIND_ENUM_CONSTANT(RESPONSE_REQUESTED_RANGE_NOT_SATISFIABLE);
    BIND_ENUM_CONSTANT(RESPONSE_EXPECTATION_FAILED);
    BIND_ENUM_CONSTANT(RESPONSE_IM_A_TEAPOT);
    BIND_ENUM_CONSTANT(RESPONSE_MISDIRECTED_REQUEST);
    BIND_ENUM_CONSTANT(RESPONSE_UNPROCESSABLE_ENTITY);
    BIND_ENUM_CONSTANT(RESPONSE_LOCKED);
    BIND_ENUM_CONSTANT(RESPONSE_FAILED_DEPENDENCY);
    BIND_ENUM_CONSTANT(RESPONSE_UPGRADE_REQUIRED);
    BIND_ENUM_CONSTANT(RESPONSE_PRECONDITION_REQUIRED);
    BIND_ENUM_CONSTANT(RESPONSE_TOO_MANY_REQUESTS);
    BIND_ENUM_CONSTANT(RESPONSE_REQUEST_HEADER_FIELDS_TOO_LARGE);
    BIND_ENUM_CONSTANT(RESPONSE_UNAVAILABLE_FOR_LEGAL_REASONS);
    BIND_ENUM_CONSTANT(RESPONSE_INTERNAL_SERVER_ERROR);
    BIND_ENUM_CONSTANT(RESPONSE_NOT_IMPLEMENTED);
    BIND_ENUM_CONSTANT(RESPONSE_BAD_GATEWAY);
    BIND_ENUM_CONSTANT(RESPONSE_SERVICE_UNAVAILABLE);
    BIND_ENUM_CONSTANT(RESPONSE_GATEWAY_TIMEOUT);
    BIND_ENUM_CONSTANT(RESPONSE_HTTP_VERSION_NOT_SUPPORTED);
    BIND_ENUM_CONSTANT(RESPONSE_VARIANT_ALSO_NEGOTIATES);
    BIND_ENUM_CONSTANT(RESPONSE_INSUFFICIENT_STORAGE);
    BIND_ENUM_CONSTANT(RESPONSE_LOOP_DETECTED);
    BIND_ENUM_CONSTANT(RESPONSE_NOT_EXTENDED);
    BIND_ENUM_CONSTANT(RESPONSE_NETWORK_AUTH_REQUIRED);
}
