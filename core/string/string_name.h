#pragma once

#include "core/string/ustring.h"
#include "core/templates/safe_refcount.h"

// An interned name: one pointer to a shared entry of the global table, so equality and hashing cost one
// pointer operation. The empty name holds no entry.
class StringName {
    struct _Data {
        SafeRefCount refcount;
        SafeNumeric<uint32_t> static_count;
        String name;
        uint32_t hash = 0;
        _Data *prev = nullptr;
        _Data *next = nullptr;
    };

    struct Table;

    _Data *_data = nullptr;

    static inline bool configured = false;
    // String::hash() of the empty text.
    static constexpr uint32_t empty_hash = 5381;

    friend class StringNameTestAccess;

public:
    static void setup();
    static void cleanup();

    static uint32_t get_empty_hash() { return empty_hash; }

    _FORCE_INLINE_ bool is_empty() const { return _data == nullptr; }
    _FORCE_INLINE_ uint32_t hash() const { return _data ? _data->hash : empty_hash; }
    _FORCE_INLINE_ const void *data_unique_pointer() const { return _data; }
    operator String() const { return _data ? _data->name : String(); }

    _FORCE_INLINE_ bool operator==(const StringName &p_name) const { return _data == p_name._data; }
    _FORCE_INLINE_ bool operator!=(const StringName &p_name) const { return _data != p_name._data; }
    bool operator==(const String &p_name) const;
    bool operator!=(const String &p_name) const { return !(*this == p_name); }
    bool operator==(const char *p_name) const;
    bool operator!=(const char *p_name) const { return !(*this == p_name); }
    // Text order, code point by code point, so sorted name lists do not depend on addresses.
    bool operator<(const StringName &p_name) const;

    // Releases this name's reference and leaves it empty.
    void unref();

    StringName &operator=(const StringName &p_name);
    StringName &operator=(StringName &&p_name);
    StringName(const StringName &p_name);
    StringName(StringName &&p_name) {
        _data = p_name._data;
        p_name._data = nullptr;
    }
    StringName(const char *p_name, bool p_static = false);
    StringName(const String &p_name, bool p_static = false);
    StringName() {}
    ~StringName() {
        if (likely(configured) && _data) {
            unref();
        }
    }
};

bool operator==(const String &p_name, const StringName &p_string_name);
bool operator!=(const String &p_name, const StringName &p_string_name);
bool operator==(const char *p_name, const StringName &p_string_name);
bool operator!=(const char *p_name, const StringName &p_string_name);
