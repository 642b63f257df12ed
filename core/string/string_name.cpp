/*
 * Interns names. One global table of 65536 bucket chains holds one _Data entry per live text;
 * entries come from a paged allocator and are guarded by one mutex. A StringName holds a pointer
 * to its entry. Copies add to the entry's reference count, and the last unref unlinks and frees
 * it. static_count counts the references taken with p_static, which cleanup accepts as outliving
 * the table. setup must run before any name is made. After cleanup, constructors and unref report
 * an error and do nothing. Empty text has no entry.
 */
#include "core/string/string_name.h"

#include "core/core_globals.h"
#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "core/string/print_string.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/vformat.h"

#include <algorithm>

struct StringName::Table {
    // 65536 chains, chosen by the low 16 bits of the hash.
    static constexpr uint32_t BUCKET_COUNT = 1u << 16;

    static inline _Data *table[BUCKET_COUNT];
    static inline BinaryMutex mutex;
    static inline PagedAllocator<_Data> allocator{4096};

    // Example: hash 0x12345678 selects bucket 0x5678.
    static _Data *&head_of(uint32_t p_hash) { return table[p_hash & (BUCKET_COUNT - 1)]; }

    // Callers hold the mutex.
    static void link_at_front(_Data *p_entry) {
        _Data *&head = head_of(p_entry->hash);
        p_entry->prev = nullptr;
        p_entry->next = head;
        if (head) {
            head->prev = p_entry;
        }
        head = p_entry;
    }

    static void unlink_and_free(_Data *p_entry) {
        (p_entry->prev ? p_entry->prev->next : head_of(p_entry->hash)) = p_entry->next;
        if (p_entry->next) {
            p_entry->next->prev = p_entry->prev;
        }
        allocator.free(p_entry);
    }

    // The live entry of a non-empty text, with one more reference, or a new entry at the front of its bucket.
    // A C string compares and copies as Latin-1; a String shares its buffer with the new entry.
    template <typename T>
    static _Data *acquire(const T &p_name, uint32_t p_hash, bool p_static) {
        MutexLock lock(mutex);
        for (_Data *entry = head_of(p_hash); entry; entry = entry->next) {
            // Both hash and text must match, because a chain mixes hashes that share their low 16
            // bits.
            if (entry->hash != p_hash || entry->name != p_name) {
                continue;
            }
            // A failed reference means the entry is being released; a fresh one takes its place.
            if (!entry->refcount.ref()) {
                break;
            }
            if (p_static) {
                entry->static_count.increment();
            }
            return entry;
        }

        // A new entry starts with refcount 1, and with static_count 1 when p_static is set.
        _Data *entry = allocator.alloc();
        entry->name = p_name;
        entry->hash = p_hash;
        entry->refcount.init(1);
        entry->static_count.set(p_static ? 1 : 0);
        link_at_front(entry);
        return entry;
    }
};

void StringName::setup() {
    // A second setup is reported and leaves the table as it is.
    ERR_FAIL_COND(configured);
    std::fill_n(Table::table, Table::BUCKET_COUNT, nullptr);
    configured = true;
}

void StringName::cleanup() {
    MutexLock lock(Table::mutex);

    const bool verbose = is_print_verbose_enabled();
    int orphans = 0;
    // Every entry is freed whatever its count. Example: an entry with total 3 and statics 1 counts
    // as an orphan, while one with 2 and 2 does not.
    for (_Data *&head : Table::table) {
        while (_Data *entry = head) {
            // Static references are the only ones allowed to outlive the table; any other was never released.
            const uint32_t total = entry->refcount.get();
            const uint32_t statics = entry->static_count.get();
            if (statics != total) {
                orphans++;
                if (verbose) {
                    __print_line(vformat("Orphan StringName: %s (static: %d, total: %d)", entry->name, statics, total));
                }
            }
            Table::unlink_and_free(entry);
        }
    }
    if (orphans > 0 && verbose) {
        __print_line(vformat("StringName: %d unclaimed string names at exit.", orphans));
    }
    configured = false;
}

void StringName::unref() {
    ERR_FAIL_COND(!configured);

    _Data *entry = _data;
    _data = nullptr;
    // _data is cleared first, so this name ends up empty in every case. Only the call that drops
    // the count to zero goes on to the lock and frees the entry.
    if (!entry || !entry->refcount.unref()) {
        return;
    }
    MutexLock lock(Table::mutex);
    if (CoreGlobals::leak_reporting_enabled && entry->static_count.get() > 0) {
        ERR_PRINT("BUG: Unreferenced static string to 0: " + entry->name);
    }
    Table::unlink_and_free(entry);
}

StringName::StringName(const StringName &p_name) {
    ERR_FAIL_COND(!configured);
    // A failed ref means the entry is being released, so this copy stays without an entry.
    if (p_name._data && p_name._data->refcount.ref()) {
        _data = p_name._data;
    }
}

StringName::StringName(const char *p_name, bool p_static) {
    ERR_FAIL_COND(!configured);
    // Null and "" both give the empty name.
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
    // Without this check, unref() could drop the last reference and free the entry before it is
    // taken again.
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
    // This also covers two names that share one entry: both keep their references.
    if (_data == p_name._data) {
        return *this;
    }
    unref();
    _data = p_name._data;
    p_name._data = nullptr;
    return *this;
}

bool StringName::operator==(const String &p_name) const {
    // An empty StringName equals only the empty String.
    return _data ? _data->name == p_name : p_name.is_empty();
}

bool StringName::operator==(const char *p_name) const {
    return _data ? _data->name == p_name : p_name[0] == 0;
}

bool StringName::operator<(const StringName &p_name) const {
    // The same entry is never less than itself. The empty name sorts before every other name, and
    // the rest compare by text.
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
