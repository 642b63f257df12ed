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

    // The live entry of a non-empty text, with one more reference, or a new entry at the front of its bucket.
    // A C string compares and copies as Latin-1; a String shares its buffer with the new entry.
    template <typename T>
    static _Data *acquire(const T &p_name, uint32_t p_hash, bool p_static) {
        const uint32_t idx = p_hash & TABLE_MASK;

        MutexLock lock(mutex);
        for (_Data *d = table[idx]; d; d = d->next) {
            if (d->hash != p_hash || d->name != p_name) {
                continue;
            }
            if (d->refcount.ref()) {
                if (p_static) {
                    d->static_count.increment();
                }
                return d;
            }
            // The entry is being released; a fresh one takes its place.
            break;
        }

        _Data *d = allocator.alloc();
        d->name = p_name;
        d->refcount.init(1);
        d->static_count.set(p_static ? 1 : 0);
        d->hash = p_hash;
        d->prev = nullptr;
        d->next = table[idx];
        if (d->next) {
            d->next->prev = d;
        }
        table[idx] = d;
        return d;
    }
};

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
    if (p_name && p_name[0]) {
        _data = Table::acquire(p_name, String::hash(p_name), p_static);
    }
}

StringName::StringName(const String &p_name, bool p_static) {
    ERR_FAIL_COND(!configured);
    if (!p_name.is_empty()) {
        _data = Table::acquire(p_name, p_name.hash(), p_static);
    }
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
