#include "core/string/string_name.h"

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"
#include "core/templates/paged_allocator.h"

struct StringName::Table {
    static constexpr uint32_t TABLE_BITS = 16;
    static constexpr uint32_t TABLE_LEN = 1 << TABLE_BITS;
    static constexpr uint32_t TABLE_MASK = TABLE_LEN - 1;

    static inline _Data *table[TABLE_LEN];
    static inline BinaryMutex mutex;
    static inline PagedAllocator<_Data> allocator{4096};
};

namespace {

// Compares an entry's text with a C string read as Latin-1.
bool string_name_equals_latin1(const String &p_name, const char *p_cstr) {
    return p_name == p_cstr;
}

} // namespace

void StringName::setup() {
    ERR_FAIL_COND(configured);
    for (uint32_t i = 0; i < Table::TABLE_LEN; i++) {
        Table::table[i] = nullptr;
    }
    configured = true;
}

void StringName::cleanup() {
    MutexLock lock(Table::mutex);

    int orphan_count = 0;
    for (uint32_t i = 0; i < Table::TABLE_LEN; i++) {
        while (Table::table[i]) {
            _Data *d = Table::table[i];
            // A reference that was not created static was never released.
            if (d->static_count.get() != d->refcount.get()) {
                orphan_count++;
                if (is_print_verbose_enabled()) {
                    __print_line(vformat("Orphan StringName: %s (static: %d, total: %d)", d->name,
                                         d->static_count.get(), d->refcount.get()));
                }
            }
            Table::table[i] = d->next;
            Table::allocator.free(d);
        }
    }
    if (orphan_count && is_print_verbose_enabled()) {
        __print_line(vformat("StringName: %d unclaimed string names at exit.", orphan_count));
    }
    configured = false;
}

void StringName::intern(const char *p_name, bool p_static) {
    if (!p_name || !p_name[0]) {
        return;
    }
    const uint32_t hash = String::hash(p_name);
    const uint32_t idx = hash & Table::TABLE_MASK;

    MutexLock lock(Table::mutex);
    for (_Data *d = Table::table[idx]; d; d = d->next) {
        if (d->hash != hash || !string_name_equals_latin1(d->name, p_name)) {
            continue;
        }
        if (d->refcount.ref()) {
            if (p_static) {
                d->static_count.increment();
            }
            _data = d;
            return;
        }
        // The entry is being released; a fresh one takes its place.
        break;
    }

    _Data *d = Table::allocator.alloc();
    d->name = String(p_name);
    d->refcount.init(1);
    d->static_count.set(p_static ? 1 : 0);
    d->hash = hash;
    d->prev = nullptr;
    d->next = Table::table[idx];
    if (d->next) {
        d->next->prev = d;
    }
    Table::table[idx] = d;
    _data = d;
}

void StringName::intern(const String &p_name, bool p_static) {
    if (p_name.is_empty()) {
        return;
    }
    const uint32_t hash = p_name.hash();
    const uint32_t idx = hash & Table::TABLE_MASK;

    MutexLock lock(Table::mutex);
    for (_Data *d = Table::table[idx]; d; d = d->next) {
        if (d->hash != hash || d->name != p_name) {
            continue;
        }
        if (d->refcount.ref()) {
            if (p_static) {
                d->static_count.increment();
            }
            _data = d;
            return;
        }
        break;
    }

    _Data *d = Table::allocator.alloc();
    // Shares the argument's buffer.
    d->name = p_name;
    d->refcount.init(1);
    d->static_count.set(p_static ? 1 : 0);
    d->hash = hash;
    d->prev = nullptr;
    d->next = Table::table[idx];
    if (d->next) {
        d->next->prev = d;
    }
    Table::table[idx] = d;
    _data = d;
}

void StringName::unref() {
    ERR_FAIL_COND(!configured);

    if (_data && _data->refcount.unref()) {
        MutexLock lock(Table::mutex);

        if (CoreGlobals::leak_reporting_enabled && _data->static_count.get() > 0) {
            ERR_PRINT("BUG: Unreferenced static string to 0: " + _data->name);
        }
        if (_data->prev) {
            _data->prev->next = _data->next;
        } else {
            Table::table[_data->hash & Table::TABLE_MASK] = _data->next;
        }
        if (_data->next) {
            _data->next->prev = _data->prev;
        }
        Table::allocator.free(_data);
    }
    _data = nullptr;
}

StringName::StringName(const StringName &p_name) {
    ERR_FAIL_COND(!configured);
    if (p_name._data && p_name._data->refcount.ref()) {
        _data = p_name._data;
    }
}

StringName::StringName(const char *p_name, bool p_static) {
    ERR_FAIL_COND(!configured);
    intern(p_name, p_static);
}

StringName::StringName(const String &p_name, bool p_static) {
    ERR_FAIL_COND(!configured);
    intern(p_name, p_static);
}

StringName &StringName::operator=(const StringName &p_name) {
    if (this == &p_name) {
        return *this;
    }
    unref();
    // Outside setup and cleanup the other's entry may already be freed; unref() has reported it.
    if (configured && p_name._data && p_name._data->refcount.ref()) {
        _data = p_name._data;
    }
    return *this;
}

StringName &StringName::operator=(StringName &&p_name) {
    if (_data == p_name._data) {
        return *this;
    }
    unref();
    _data = p_name._data;
    p_name._data = nullptr;
    return *this;
}

bool StringName::operator==(const String &p_name) const {
    return _data ? _data->name == p_name : p_name.is_empty();
}

bool StringName::operator==(const char *p_name) const {
    return _data ? _data->name == p_name : p_name[0] == 0;
}

bool StringName::operator<(const StringName &p_name) const {
    if (_data == p_name._data) {
        return false;
    }
    if (!_data || !p_name._data) {
        return _data == nullptr;
    }
    return _data->name < p_name._data->name;
}

bool operator==(const String &p_name, const StringName &p_string_name) {
    return p_string_name == p_name;
}

bool operator!=(const String &p_name, const StringName &p_string_name) {
    return !(p_string_name == p_name);
}

bool operator==(const char *p_name, const StringName &p_string_name) {
    return p_string_name == p_name;
}

bool operator!=(const char *p_name, const StringName &p_string_name) {
    return !(p_string_name == p_name);
}
