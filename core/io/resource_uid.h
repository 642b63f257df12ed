#pragma once

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

#include "core/crypto/crypto_core.h"

// Maps the 63-bit identifiers that resource files carry to their current
// paths, so scenes and scripts can name a resource as "uid://" text that
// survives moving the file. Filled from the project's cache file at start.
class ResourceUID : public Object {
    ZYCLASS(ResourceUID, Object);

public:
    typedef int64_t ID;
    static constexpr ID INVALID_ID = -1;

private:
    static inline ResourceUID *singleton = nullptr;

    // Paths are kept as UTF-8: the registry of a large project holds many.
    struct Cached {
        CharString cs;
    };

    mutable Mutex lock;
    CryptoCore::RandomGenerator *random = nullptr;
    HashMap<ID, Cached> unique_ids;
    HashMap<String, ID> ids_by_path;
    bool reverse_lookup_enabled = false;
    bool report_unknown_ids = false;

    // Under the lock: an identifier from the secure generator, or INVALID_ID.
    ID _draw_random_id();
    void _store_entry(ID p_id, const CharString &p_path);

protected:
    static void _bind_methods();

public:
    static ResourceUID *get_singleton() { return singleton; }

    static String get_cache_file();

    String id_to_text(ID p_id) const;
    ID text_to_id(const String &p_text) const;

    ID create_id();
    ID create_id_for_path(const String &p_path);
    bool has_id(ID p_id) const;
    void add_id(ID p_id, const String &p_path);
    void set_id(ID p_id, const String &p_path);
    String get_id_path(ID p_id) const;
    void remove_id(ID p_id);
    ID get_path_id(const String &p_path) const;

    static String uid_to_path(const String &p_uid);
    static String ensure_path(const String &p_uid_or_path);

    void set_reverse_lookup_enabled(bool p_enabled);
    Error load_from_cache(bool p_reset);

    ResourceUID();
    ~ResourceUID() override;
};
