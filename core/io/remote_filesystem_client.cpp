/*
 * Synchronises a local cache folder with a remote file server over TCP. _synchronize_with_server
 * enters the folder and connects. It then sends, in order, a header, the protocol version, the
 * password, tags and the list of cached files with their server times. Next it reads the server's
 * list of named paths and the content of each changed one, and writes the merged records to the
 * cache file. cache_dir and known_directories hold state for one attempt only, and the protected
 * virtual methods do the storage under cache_dir.
 */
#include "core/io/remote_filesystem_client.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/ip.h"
#include "core/io/stream_peer_tcp.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"

namespace {

// Four bytes sent before anything else to open the exchange.
constexpr uint8_t REMOTE_FS_HEADER[4] = {'Z', 'R', 'F', 'S'};

// A name the server sends must stay inside the folder of cached files. Backslashes
// count as separators too: the file layer turns them into slashes.
bool remote_fs_leaves_cache(const String &p_file) {
    const Vector<String> parts = p_file.replace("\\", "/").split("/");
    for (const String &part : parts) {
        // Only a whole ".." part counts: "a\..\b" is refused, while "a..b/c" passes.
        if (part == "..") {
            return true;
        }
    }
    return false;
}

void remote_fs_send_password(StreamPeer &p_peer, const String &p_password) {
    // The password goes as a fixed 32-byte field: each character keeps only its low 8 bits, a
    // longer password is cut to 32 bytes, and "abc" is sent as 3 bytes and 29 zeros.
    uint8_t field[RemoteFilesystemClient::PASSWORD_LENGTH] = {};
    for (int i = 0; i < RemoteFilesystemClient::PASSWORD_LENGTH && i < p_password.length(); i++) {
        field[i] = uint8_t(p_password[i] & 0xFF);
    }
    p_peer.put_data(field, RemoteFilesystemClient::PASSWORD_LENGTH);
}

void remote_fs_send_tags(StreamPeer &p_peer) {
    Vector<String> tags;
    // The OS identifier is always the first tag; texture-format tags follow only for preferred
    // formats 0 and 1.
    tags.push_back(OS::get_singleton()->get_identifier());
    switch (OS::get_singleton()->get_preferred_texture_format()) {
        case 0:
            tags.push_back("bptc");
            tags.push_back("s3tc");
            break;
        case 1:
            tags.push_back("etc2");
            tags.push_back("astc");
            break;
        default:
            break;
    }
    p_peer.put_32(tags.size());
    for (const String &tag : tags) {
        p_peer.put_utf8_string(tag);
    }
}

void remote_fs_send_file_list(StreamPeer &p_peer, const Vector<RemoteFilesystemClient::FileCache> &p_cache) {
    // An empty cache is sent as one zero word. A non-empty one sends the uncompressed length, the
    // compressed length and the zstd bytes.
    if (p_cache.is_empty()) {
        p_peer.put_32(0);
        return;
    }
    String list;
    for (const RemoteFilesystemClient::FileCache &entry : p_cache) {
        // One line per cached file, "path::server_time" ending in a newline; local times are not
        // sent.
        list += entry.path + "::" + itos(int64_t(entry.server_time)) + "\n";
    }
    const CharString utf8 = list.utf8();
    Vector<uint8_t> compressed;
    // The buffer is sized to the largest output zstd can produce for this input before compressing
    // into it.
    compressed.resize(Compression::get_max_compressed_buffer_size(utf8.length(), Compression::MODE_ZSTD));
    const int64_t compressed_size = Compression::compress(
        compressed.ptrw(), reinterpret_cast<const uint8_t *>(utf8.get_data()), utf8.length(), Compression::MODE_ZSTD);
    p_peer.put_32(utf8.length());
    p_peer.put_32(int32_t(compressed_size));
    p_peer.put_data(compressed.ptr(), int(compressed_size));
}

} // namespace

Error RemoteFilesystemClient::synchronize_with_server(const String &p_host, int p_port, const String &p_password,
                                                      String &r_cache_path) {
    // Per-attempt state is cleared whether the exchange succeeded or failed, so the next call
    // enters the folder again and creates directories as needed.
    const Error err = _synchronize_with_server(p_host, p_port, p_password, r_cache_path);
    known_directories.clear();
    cache_dir = String();
    return err;
}

Vector<RemoteFilesystemClient::FileCache> RemoteFilesystemClient::_load_cache_file() {
    Vector<FileCache> cache;
    Ref<FileAccess> f = FileAccess::open(cache_dir.path_join(CACHE_FILE), FileAccess::READ);
    if (f.is_null()) {
        return cache;
    }
    // A missing cache file or one of another version yields an empty list, so the server is sent
    // an empty file list.
    if (f->get_line().to_int() != FILESYSTEM_CACHE_VERSION) {
        return cache;
    }
    const String files_dir = cache_dir.path_join(FILES_FOLDER);
    while (!f->eof_reached()) {
        // Lines read "path::server_time::local_time". The first line that does not split into
        // three parts, such as an empty last line, ends the reading.
        const Vector<String> parts = f->get_line().split("::", true);
        if (parts.size() != 3) {
            break;
        }
        FileCache entry;
        entry.path = parts[0];
        entry.server_time = uint64_t(parts[1].to_int());
        entry.local_time = uint64_t(parts[2].to_int());

        // A copy changed behind our back is dropped and fetched again.
        const String local_file = files_dir.path_join(entry.path);
        // An entry whose copy is absent is dropped from the list, but nothing is deleted.
        if (!FileAccess::exists(local_file)) {
            continue;
        }
        if (FileAccess::get_modified_time(local_file) != entry.local_time) {
            DirAccess::remove_absolute(local_file);
            continue;
        }
        cache.push_back(entry);
    }
    return cache;
}

Error RemoteFilesystemClient::_store_file(const String &p_path, const Vector<uint8_t> &p_file,
                                          uint64_t &r_modified_time) {
    // Zero is left in r_modified_time on every failure path.
    r_modified_time = 0;
    const String full_path = cache_dir.path_join(FILES_FOLDER).path_join(p_path);
    const String dir = full_path.get_base_dir();
    // known_directories keeps each directory from being created more than once per attempt.
    if (!known_directories.has(dir)) {
        DirAccess::make_dir_recursive_absolute(dir);
        known_directories.insert(dir);
    }

    Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
    ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN,
                        vformat("Unable to open file for writing to remote filesystem cache: '%s'.", p_path));
    f->store_buffer(p_file);
    const Error err = f->get_error();
    if (err != OK) {
        return err;
    }
    f->close();
    // The time is read after closing so it matches what _load_cache_file compares against on the
    // next run.
    r_modified_time = FileAccess::get_modified_time(full_path);
    return OK;
}

Error RemoteFilesystemClient::_remove_file(const String &p_path) {
    // Callers ignore the result, so a file that is not there does not fail the exchange.
    return DirAccess::remove_absolute(cache_dir.path_join(FILES_FOLDER).path_join(p_path));
}

Error RemoteFilesystemClient::_store_cache_file(const Vector<FileCache> &p_cache) {
    const String full_path = cache_dir.path_join(CACHE_FILE);
    const String base_file_dir = full_path.get_base_dir();
    const Error err = DirAccess::make_dir_recursive_absolute(base_file_dir);
    // An existing directory is not a failure.
    ERR_FAIL_COND_V_MSG(err != OK && err != ERR_ALREADY_EXISTS, err,
                        vformat("Unable to create base directory to store cache file: '%s'.", base_file_dir));

    Ref<FileAccess> f = FileAccess::open(full_path, FileAccess::WRITE);
    ERR_FAIL_COND_V_MSG(f.is_null(), ERR_FILE_CANT_OPEN,
                        vformat("Unable to open the remote cache file for writing: '%s'.", full_path));
    // The version line comes first, and each entry becomes one line in the three-part form that
    // _load_cache_file splits.
    f->store_line(itos(FILESYSTEM_CACHE_VERSION));
    for (const FileCache &entry : p_cache) {
        f->store_line(entry.path + "::" + itos(int64_t(entry.server_time)) + "::" + itos(int64_t(entry.local_time)));
    }
    return OK;
}

void RemoteFilesystemClient::_update_cache_path(String &r_path) {
    // cache_dir is the absolute folder entered in _synchronize_with_server, so the caller gets an
    // absolute path to the files folder.
    r_path = cache_dir.path_join(FILES_FOLDER);
}

Error RemoteFilesystemClient::_receive_file_list(StreamPeerTCP &p_peer, Vector<FileCache> &r_incoming,
                                                 HashSet<String> &r_processed) {
    StreamPeerTCP *tcp_client = &p_peer;
    const uint32_t file_count = tcp_client->get_u32();
    // Status is checked after reading, so values read from a lost connection are not used.
    ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR,
                        "Remote filesystem server disconnected while waiting for file list");
    for (uint32_t i = 0; i < file_count; i++) {
        const String file = tcp_client->get_utf8_string();
        // An empty name, or a name with a ".." part, fails the whole list before anything is
        // written locally.
        ERR_FAIL_COND_V_MSG(file == String(), ERR_CONNECTION_ERROR,
                            "Invalid file name received from remote filesystem.");
        ERR_FAIL_COND_V_MSG(remote_fs_leaves_cache(file), ERR_CONNECTION_ERROR,
                            "Invalid file name received from remote filesystem.");
        FileCache entry;
        entry.path = file;
        entry.server_time = tcp_client->get_u64();
        ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR,
                            "Remote filesystem server disconnected while waiting for file info.");
        r_incoming.push_back(entry);
        // processed holds every name the server sent, so the merge in _synchronize_with_server
        // drops the old records for them.
        r_processed.insert(file);
    }
    return OK;
}

// A connection lost part-way does not fail the exchange: the file being read and
// every later one with content are removed locally and left out of the cache.
Vector<RemoteFilesystemClient::FileCache> RemoteFilesystemClient::_receive_files(StreamPeerTCP &p_peer,
                                                                                 const Vector<FileCache> &p_incoming) {
    Vector<FileCache> stored;
    Vector<uint8_t> file_buffer;
    bool cut_off = false;
    for (const FileCache &entry : p_incoming) {
        // A server time of 0 carries no content in the stream: the local copy is removed and no
        // size is read.
        if (entry.server_time == 0 || cut_off) {
            _remove_file(entry.path);
            continue;
        }
        // The size comes from the server: the buffer grows only with the bytes that
        // arrive, and a file of 2 GiB or more is refused.
        const uint64_t file_size = p_peer.get_u64();
        // Example: a size of 3 GiB is over INT32_MAX, so the read is skipped and every later file
        // with content is cut off.
        const Error err = file_size > uint64_t(INT32_MAX) ? ERR_OUT_OF_MEMORY
                                                          : p_peer.get_data_growing(file_buffer, int64_t(file_size));
        if (err != OK) {
            ERR_PRINT(vformat("Error retrieving file from remote filesystem: '%s'.", entry.path));
            cut_off = true;
        }
        if (p_peer.get_status() != StreamPeerTCP::STATUS_CONNECTED) {
            cut_off = true;
        }
        if (cut_off) {
            _remove_file(entry.path);
            continue;
        }
        FileCache kept = entry;
        // The stored record takes the local modification time reported by _store_file, which
        // _load_cache_file checks later.
        if (_store_file(entry.path, file_buffer, kept.local_time) != OK) {
            // A write failure also cuts off the remaining files.
            cut_off = true;
            continue;
        }
        stored.push_back(kept);
    }
    return stored;
}

Error RemoteFilesystemClient::_synchronize_with_server(const String &p_host, int p_port, const String &p_password,
                                                       String &r_cache_path) {
    {
        // A cache folder that is missing is made; one that cannot be entered fails the
        // call rather than spilling the files into the working directory.
        Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
        if (!dir->dir_exists(r_cache_path)) {
            dir->make_dir_recursive(r_cache_path);
        }
        const Error err = dir->change_dir(r_cache_path);
        ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN,
                            vformat("Unable to enter the remote filesystem cache folder: '%s'.", r_cache_path));
        // cache_dir is the absolute folder now entered, whatever form r_cache_path had.
        cache_dir = dir->get_current_dir();
    }

    // A literal address is used as is; anything else is resolved as a host name.
    IPAddress ip = p_host.is_valid_ip_address() ? IPAddress(p_host) : IP::get_singleton()->resolve_hostname(p_host);
    ERR_FAIL_COND_V_MSG(!ip.is_valid(), ERR_INVALID_PARAMETER,
                        vformat("Unable to resolve remote filesystem server hostname: '%s'.", p_host));
    print_verbose(vformat("Remote Filesystem: Connecting to host %s, port %d.", String(ip), p_port));

    Ref<StreamPeerTCP> tcp_client;
    tcp_client.instantiate();
    Error err = tcp_client->connect_to_host(ip, p_port);
    ERR_FAIL_COND_V_MSG(
        err != OK, err,
        vformat("Unable to open connection to remote file server (%s, port %d) failed.", p_host, p_port));
    // Polls every 100 microseconds until the connection leaves the connecting state.
    while (tcp_client->get_status() == StreamPeerTCP::STATUS_CONNECTING) {
        tcp_client->poll();
        OS::get_singleton()->delay_usec(100);
    }
    if (tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED) {
        ERR_FAIL_V_MSG(ERR_CANT_CONNECT,
                       vformat("Connection to remote file server (%s, port %d) failed.", p_host, p_port));
    }

    print_verbose("Remote Filesystem: Connection OK.");
    print_verbose("Remote Filesystem: Sending header");
    // The order of these writes is the request the server reads: header, version, password, tags,
    // then file list.
    tcp_client->put_data(REMOTE_FS_HEADER, 4);
    tcp_client->put_32(FILESYSTEM_PROTOCOL_VERSION);
    print_verbose("Remote Filesystem: Sending password");
    remote_fs_send_password(*tcp_client.ptr(), p_password);
    print_verbose("Remote Filesystem: Tags.");
    remote_fs_send_tags(*tcp_client.ptr());
    print_verbose("Remote Filesystem: Sending file list");
    const Vector<FileCache> file_cache = _load_cache_file();
    remote_fs_send_file_list(*tcp_client.ptr(), file_cache);

    // A poll after sending shows whether the server closed the connection on the request.
    tcp_client->poll();
    ERR_FAIL_COND_V_MSG(tcp_client->get_status() != StreamPeerTCP::STATUS_CONNECTED, ERR_CONNECTION_ERROR,
                        "Remote filesystem server disconnected after sending header.");

    Vector<FileCache> incoming;
    HashSet<String> processed;
    err = _receive_file_list(*tcp_client.ptr(), incoming, processed);
    if (err != OK) {
        return err;
    }
    // Only files stored in full come back; removed and cut-off ones are absent.
    Vector<FileCache> new_file_cache = _receive_files(*tcp_client.ptr(), incoming);

    print_verbose("Remote Filesystem: Updating the cache file.");
    // Old records the server did not name are kept unchanged. A named path that was not stored
    // drops out, so it is reported as not held next time.
    for (const FileCache &entry : file_cache) {
        if (!processed.has(entry.path)) {
            new_file_cache.push_back(entry);
        }
    }
    err = _store_cache_file(new_file_cache);
    ERR_FAIL_COND_V_MSG(err != OK, ERR_FILE_CANT_OPEN, "Error writing the remote filesystem file cache.");

    print_verbose("Remote Filesystem: Update success.");
    // r_cache_path is rewritten only on success.
    _update_cache_path(r_cache_path);
    return OK;
}
