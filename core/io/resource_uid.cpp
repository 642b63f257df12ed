#include "core/io/resource_uid.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/io/resource.h"
#include "core/math/random_pcg.h"
#include "core/variant/vformat.h"

namespace {

// Base-34 digits: no "z" and no "9", so an identifier never reads as a word
// ending in those and the alphabet stays the same width as the writer's.
constexpr char resource_uid_digits[] = "abcdefghijklmnopqrstuvwxy012345678";
constexpr int64_t resource_uid_base = 34;
static_assert(sizeof(resource_uid_digits) - 1 == resource_uid_base, "One digit per value of the base.");
// 34^13 > 2^63, so thirteen digits hold every valid identifier.
constexpr int resource_uid_max_digits = 13;
// Clears the sign bit, so every identifier produced or parsed here is non-negative and never
// equals INVALID_ID (-1).
constexpr uint64_t resource_uid_value_mask = 0x7FFFFFFFFFFFFFFFULL;

// Identifier (s64) and path length (u32) of one cache file entry.
constexpr uint64_t resource_uid_cache_entry_header_size = 12;

const char *const resource_uid_prefix = "uid://";
const char *const resource_uid_invalid_text = "uid://<invalid>";

// The reader's value of one character: a-z are 0-25 and 0-9 are 25-34, one
// wider than the writer's alphabet; -1 for anything else.
int resource_uid_char_value(char32_t p_char) {
    if (p_char >= 'a' && p_char <= 'z') {
        return int(p_char - 'a');
    }
    if (p_char >= '0' && p_char <= '9') {
        return int(p_char - '0') + 25;
    }
    return -1;
}

// Turns stored UTF-8 path bytes back into a String; used for every path read out of unique_ids and
// every key put into ids_by_path.
String resource_uid_decode(const CharString &p_utf8) {
    String text;
    text.append_utf8(p_utf8.get_data(), p_utf8.length());
    return text;
}

} // namespace

ResourceUID::ResourceUID() {
    // A second instance is refused before it touches the singleton or the hook, so the first
    // instance stays in charge.
    ERR_FAIL_COND(singleton != nullptr);
    singleton = this;
    ResourceLoadHooks::uid_to_path_func = &ResourceUID::uid_to_path;
}

ResourceUID::~ResourceUID() {
    // The hook is cleared only while it still points at this class's function, so a hook installed
    // by other code after construction is left alone.
    if (singleton == this) {
        singleton = nullptr;
        if (ResourceLoadHooks::uid_to_path_func == &ResourceUID::uid_to_path) {
            ResourceLoadHooks::uid_to_path_func = nullptr;
        }
    }
    if (random) {
        memdelete(random);
    }
}

String ResourceUID::get_cache_file() {
    const ProjectSettings *settings = ProjectSettings::get_singleton();
    // Without project settings, as early in start-up, the cache is looked for under a fixed data
    // folder.
    const String data_path = settings ? settings->get_project_data_path() : String("res://.zyrel");
    return data_path.path_join("uid_cache.bin");
}

String ResourceUID::id_to_text(ID p_id) const {
    if (p_id < 0) {
        return resource_uid_invalid_text;
    }
    char digits[resource_uid_max_digits];
    int count = 0;
    uint64_t value = uint64_t(p_id);
    do {
        digits[count++] = resource_uid_digits[value % resource_uid_base];
        value /= resource_uid_base;
    } while (value != 0);

    String text = resource_uid_prefix;
    while (count > 0) {
        text += char32_t(digits[--count]);
    }
    return text;
}

ResourceUID::ID ResourceUID::text_to_id(const String &p_text) const {
    // The invalid text is rejected up front, though its '<' would also stop the digit loop below.
    if (!p_text.begins_with(resource_uid_prefix) || p_text == resource_uid_invalid_text) {
        return INVALID_ID;
    }
    const int prefix_length = 6;
    uint64_t value = 0;
    for (int i = prefix_length; i < p_text.length(); i++) {
        const int digit = resource_uid_char_value(p_text[i]);
        if (digit < 0) {
            return INVALID_ID;
        }
        // Longer texts wrap; the mask below keeps the result a valid identifier.
        value = value * uint64_t(resource_uid_base) + uint64_t(digit);
    }
    return ID(value & resource_uid_value_mask);
}

ResourceUID::ID ResourceUID::_draw_random_id() {
    // The secure generator is created on the first draw and lives until the destructor frees it.
    if (!random) {
        random = memnew(CryptoCore::RandomGenerator);
        random->init();
    }
    uint8_t bytes[sizeof(ID)];
    const Error err = random->get_random_bytes(bytes, sizeof(bytes));
    ERR_FAIL_COND_V(err != OK, INVALID_ID);
    uint64_t value = 0;
    // The last byte becomes the most significant one, so the bytes are read as a little-endian
    // number.
    for (int i = int(sizeof(bytes)) - 1; i >= 0; i--) {
        value = (value << 8) | bytes[i];
    }
    return ID(value & resource_uid_value_mask);
}

ResourceUID::ID ResourceUID::create_id() {
    MutexLock guard(lock);
    while (true) {
        const ID id = _draw_random_id();
        // INVALID_ID means the generator failed and is returned at once rather than retried; any
        // other value is accepted only if no registered entry already uses it.
        if (id == INVALID_ID || !unique_ids.has(id)) {
            return id;
        }
        // Let other threads in between draws.
        guard.temp_unlock();
        guard.temp_relock();
    }
}

ResourceUID::ID ResourceUID::create_id_for_path(const String &p_path) {
    const ProjectSettings *settings = ProjectSettings::get_singleton();
    const String project_name =
        settings ? String(settings->get_setting_with_override("application/config/name")) : String();
    // Same project, path and contents give the same identifier on every machine.
    const uint64_t seed = project_name.hash64() * p_path.to_lower().hash64() * FileAccess::get_md5(p_path).hash64();
    // Because the generator is seeded only from those three values, repeated calls give the same
    // identifier unless the registry already holds it.
    RandomPCG rng(seed);

    auto draw = [&rng]() {
        const uint64_t low = rng.rand();
        // The high word is limited to 31 bits so that, after the shift, the sign bit stays clear
        // and the result is never negative.
        const uint64_t high = rng.rand() & 0x7FFFFFFFu;
        return ID((high << 32) | low);
    };

    ID id = draw();
    // The first draw happens before the lock is taken. On a collision the lock is released while
    // the next value of the same seeded sequence is drawn, so the result still depends only on the
    // seed and on what the registry holds.
    MutexLock guard(lock);
    while (unique_ids.has(id)) {
        guard.temp_unlock();
        id = draw();
        guard.temp_relock();
    }
    return id;
}

bool ResourceUID::has_id(ID p_id) const {
    MutexLock guard(lock);
    return unique_ids.has(p_id);
}

void ResourceUID::_store_entry(ID p_id, const CharString &p_path) {
    // Overwrites any path already stored for the identifier. The reverse entry is written only
    // while reverse lookup is on; entries stored before it was enabled never get one.
    unique_ids[p_id].cs = p_path;
    if (reverse_lookup_enabled) {
        ids_by_path[resource_uid_decode(p_path)] = p_id;
    }
}

void ResourceUID::add_id(ID p_id, const String &p_path) {
    MutexLock guard(lock);
    // Adding an identifier twice is an error and changes nothing; set_id moves an existing one.
    ERR_FAIL_COND(unique_ids.has(p_id));
    _store_entry(p_id, p_path.utf8());
    // From now on, identifiers that get_id_path cannot find are reported.
    report_unknown_ids = true;
}

void ResourceUID::set_id(ID p_id, const String &p_path) {
    MutexLock guard(lock);
    ERR_FAIL_COND(!unique_ids.has(p_id));
    const CharString path = p_path.utf8();
    // Comparing the UTF-8 bytes turns an unchanged path into a no-op that leaves the reverse map
    // alone.
    if (unique_ids[p_id].cs == path) {
        return;
    }
    // The previous path keeps answering this identifier in get_path_id: a
    // file that still names it by its old path resolves the same.
    _store_entry(p_id, path);
}

String ResourceUID::get_id_path(ID p_id) const {
    ERR_FAIL_COND_V_MSG(p_id == INVALID_ID, String(), "Invalid UID.");
    MutexLock guard(lock);
    const Cached *entry = unique_ids.getptr(p_id);
    if (entry) {
        return resource_uid_decode(entry->cs);
    }
    // Before anything is added or loaded every lookup would miss, so misses are reported only
    // after that.
    if (report_unknown_ids) {
        ERR_PRINT(vformat("Unrecognized UID: \"%s\".", id_to_text(p_id)));
    }
    return String();
}

void ResourceUID::remove_id(ID p_id) {
    MutexLock guard(lock);
    ERR_FAIL_COND(!unique_ids.has(p_id));
    if (reverse_lookup_enabled) {
        // Only the reverse entry keyed by the current path is erased; entries that set_id left for
        // older paths stay.
        ids_by_path.erase(resource_uid_decode(unique_ids[p_id].cs));
    }
    unique_ids.erase(p_id);
}

ResourceUID::ID ResourceUID::get_path_id(const String &p_path) const {
    MutexLock guard(lock);
    // Answers only from the reverse map, so with reverse lookup off, or for paths stored before it
    // was turned on, the result is INVALID_ID.
    const ID *id = ids_by_path.getptr(p_path);
    return id ? *id : INVALID_ID;
}

String ResourceUID::uid_to_path(const String &p_uid) {
    ERR_FAIL_NULL_V(singleton, String());
    // Text that does not parse becomes INVALID_ID, which get_id_path rejects with an error and an
    // empty path.
    return singleton->get_id_path(singleton->text_to_id(p_uid));
}

String ResourceUID::ensure_path(const String &p_uid_or_path) {
    if (p_uid_or_path.begins_with(resource_uid_prefix)) {
        return uid_to_path(p_uid_or_path);
    }
    return p_uid_or_path;
}

void ResourceUID::set_reverse_lookup_enabled(bool p_enabled) {
    MutexLock guard(lock);
    reverse_lookup_enabled = p_enabled;
}

Error ResourceUID::load_from_cache(bool p_reset) {
    // The file is opened before the lock is taken; when there is no cache file the registry is
    // left untouched.
    Ref<FileAccess> f = FileAccess::open(get_cache_file(), FileAccess::READ);
    if (f.is_null()) {
        return ERR_CANT_OPEN;
    }

    MutexLock guard(lock);
    // Without a reset, loaded entries are merged in, replacing the path of any identifier already
    // present.
    if (p_reset) {
        ids_by_path.clear();
        unique_ids.clear();
    }

    // Layout: a 32-bit entry count, then for each entry a 64-bit identifier, a 32-bit path length
    // and that many UTF-8 bytes with no terminator. Entries stored before a corrupt one stay
    // registered when loading fails.
    const uint32_t entry_count = f->get_32();
    for (uint32_t i = 0; i < entry_count; i++) {
        // An entry count larger than the file holds stops at the first missing
        // entry instead of registering zeros read past the end.
        const uint64_t header_left = f->get_length() - f->get_position();
        ERR_FAIL_COND_V(header_left < resource_uid_cache_entry_header_size, ERR_FILE_CORRUPT);
        const ID id = ID(f->get_64());
        const int32_t len = int32_t(f->get_32());
        ERR_FAIL_COND_V(len < 0, ERR_FILE_CORRUPT);
        // A length beyond the bytes left can only end in a short read; refusing
        // it first keeps a damaged count from sizing a buffer the file cannot fill.
        const uint64_t left = f->get_length() - f->get_position();
        ERR_FAIL_COND_V(uint64_t(len) > left, ERR_FILE_CORRUPT);
        Cached c;
        // One extra byte holds the terminator written after the read, so the CharString's length
        // equals len.
        ERR_FAIL_COND_V(c.cs.resize(int64_t(len) + 1) != OK, ERR_FILE_CORRUPT);
        const uint64_t rl = f->get_buffer(reinterpret_cast<uint8_t *>(c.cs.ptrw()), uint64_t(len));
        ERR_FAIL_COND_V(rl != uint64_t(len), ERR_FILE_CORRUPT);
        c.cs.ptrw()[len] = 0;
        _store_entry(id, c.cs);
    }
    report_unknown_ids = true;
    return OK;
}

void ResourceUID::_bind_methods() {
    ClassDB::bind_method("id_to_text", &ResourceUID::id_to_text);
    ClassDB::bind_method("text_to_id", &ResourceUID::text_to_id);
    ClassDB::bind_method("create_id", &ResourceUID::create_id);
    ClassDB::bind_method("create_id_for_path", &ResourceUID::create_id_for_path);
    ClassDB::bind_method("has_id", &ResourceUID::has_id);
    ClassDB::bind_method("add_id", &ResourceUID::add_id);
    ClassDB::bind_method("set_id", &ResourceUID::set_id);
    ClassDB::bind_method("get_id_path", &ResourceUID::get_id_path);
    ClassDB::bind_method("remove_id", &ResourceUID::remove_id);
    ClassDB::bind_static_method(get_class_static(), "uid_to_path", &ResourceUID::uid_to_path);
    ClassDB::bind_static_method(get_class_static(), "ensure_path", &ResourceUID::ensure_path);
    BIND_CONSTANT(INVALID_ID);
}
