#pragma once

#include "core/string/ustring.h"
#include "core/templates/local_vector.h"

// Collects pieces of text and joins them with one allocation. String pieces are shared, C-string pieces are only
// referenced: their text must stay alive and unchanged until as_string().
class StringBuilder {
    // Piece order: -1 takes the next String, any other value that many bytes of the next C string.
    static constexpr int32_t STRING_PIECE = -1;

    int32_t string_length = 0;
    LocalVector<String> strings;
    LocalVector<const char *> c_strings;
    LocalVector<int32_t> appended_order;

public:
    StringBuilder &append(const String &p_string);
    StringBuilder &append(const char *p_string);

    _FORCE_INLINE_ StringBuilder &operator+(const String &p_string) { return append(p_string); }
    _FORCE_INLINE_ StringBuilder &operator+(const char *p_string) { return append(p_string); }
    _FORCE_INLINE_ void operator+=(const String &p_string) { append(p_string); }
    _FORCE_INLINE_ void operator+=(const char *p_string) { append(p_string); }

    _FORCE_INLINE_ int num_strings_appended() const { return int(appended_order.size()); }
    _FORCE_INLINE_ int get_string_length() const { return string_length; }

    String as_string() const;
    _FORCE_INLINE_ operator String() const { return as_string(); }
};
