#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/hash_set.h"
#include "core/templates/vector.h"

// Brings a local cache of a project's files up to date from a remote file
// server: tells it what is held and since when, receives what changed and
// records the result in a cache file beside the files.
class StreamPeerTCP;

class RemoteFilesystemClient {
public:
    struct FileCache {
        String path; // Relative to the folder of cached files, as the server names it.
        uint64_t server_time = 0;
        uint64_t local_time = 0;
    };

    static constexpr const char *CACHE_FILE = "remote_filesystem.cache";
    static constexpr const char *FILES_FOLDER = "remote_filesystem_files";
    static constexpr int FILESYSTEM_CACHE_VERSION = 1;
    static constexpr int FILESYSTEM_PROTOCOL_VERSION = 1;
    static constexpr int PASSWORD_LENGTH = 32;

private:
    String cache_dir;
    HashSet<String> known_directories;

    // Reads the list of changed files; refuses names that would leave the cache.
    Error _receive_file_list(StreamPeerTCP &p_peer, Vector<FileCache> &r_incoming, HashSet<String> &r_processed);
    // Receives the contents in list order; the records of what was stored.
    Vector<FileCache> _receive_files(StreamPeerTCP &p_peer, const Vector<FileCache> &p_incoming);

protected:
    virtual bool _has_cache_path() { return !cache_dir.is_empty(); }
    virtual Vector<FileCache> _load_cache_file();
    virtual Error _store_file(const String &p_path, const Vector<uint8_t> &p_file, uint64_t &r_modified_time);
    virtual Error _remove_file(const String &p_path);
    virtual Error _store_cache_file(const Vector<FileCache> &p_cache);
    virtual Error _synchronize_with_server(const String &p_host, int p_port, const String &p_password,
                                           String &r_cache_path);
    virtual void _update_cache_path(String &r_path);

public:
    // On success r_cache_path holds the folder of the synchronised files.
    Error synchronize_with_server(const String &p_host, int p_port, const String &p_password, String &r_cache_path);

    virtual ~RemoteFilesystemClient() {}
};
