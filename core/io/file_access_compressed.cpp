/*
 * Stores a file's content inside a base FileAccess as a header, a table of compressed block sizes,
 * a run of independently compressed blocks and a second copy of the magic. Writing keeps every
 * byte in buffer and lays out the header, table and blocks only in _close. Reading checks the
 * magic, builds block_table in open_after_magic and then decompresses one block at a time into
 * buffer, which get_buffer and seek serve from. configure must run before open_internal so that
 * magic, mode and block_size match the stored data; a zero block_size makes a write open fail. The
 * header holds a 4-byte magic, then mode, block_size and the total length as 32-bit values, then
 * one 32-bit compressed size per block starting at offset 16.
 */
#include "core/io/file_access_compressed.h"

#include <cstring>

// Pads the magic with four spaces and keeps its first four characters, so "AB" becomes "AB  " and
// a longer string is cut to four. open_internal compares exactly four bytes and _close writes
// exactly four.
void FileAccessCompressed::configure(const String &p_magic, Compression::Mode p_mode, uint32_t p_block_size) {
    const CharString ascii = (String(p_magic.ascii().get_data()) + "    ").ascii();
    magic = String::latin1(Span<char>(ascii.get_data(), 4));
    mode = p_mode;
    block_size = p_block_size;
}

// Reads csize bytes from wherever f currently sits, so f must already be at the block's offset.
// After open, the end of the table is block 0's offset. Because blocks are stored back to back,
// loading block k leaves f at block k+1, which get_buffer relies on; seek repositions f
// explicitly.
bool FileAccessCompressed::_load_block(uint32_t p_block) const {
    const uint32_t csize = block_table[p_block].csize;
    if (f->get_buffer(compressed_block.ptrw(), csize) != csize) {
        return false;
    }
    // Every block holds block_size bytes except the last, which holds the remainder. With
    // read_total 10000 and block_size 4096 the blocks hold 4096, 4096 and 1808 bytes; with
    // read_total 8192 the third block is empty.
    const uint32_t expected = p_block == block_count - 1 ? uint32_t(read_total % block_size) : block_size;
    // The output limit matches buffer's size from open_after_magic: read_total when there is a
    // single block (it is then below block_size), block_size otherwise.
    const int64_t ret = Compression::decompress(buffer.ptrw(), block_count == 1 ? int64_t(read_total) : block_size,
                                                compressed_block.ptr(), csize, mode);
    // A block that decodes to any other length than its place in the content is corrupt too.
    if (ret < 0 || uint64_t(ret) != expected) {
        return false;
    }
    current_block_size = expected;
    return true;
}

// Reads the rest of the header from p_base, which must sit just after the magic, and leaves this
// object reading block 0. Offsets accumulate from the end of the table, so block i starts at the
// table's end plus the sizes of blocks 0 to i-1.
Error FileAccessCompressed::open_after_magic(Ref<FileAccess> p_base) {
    f = p_base;
    mode = Compression::Mode(f->get_32());
    block_size = f->get_32();
    if (block_size == 0) {
        const String path = f->get_path();
        f.unref();
        ERR_FAIL_V_MSG(ERR_FILE_CORRUPT,
                       "Can't open compressed file '" + path + "' with block size 0, it is corrupted.");
    }
    read_total = f->get_32();
    // One more block than there are whole blocks, the same rule the writer uses: 10000 bytes at
    // 4096 per block give 3 blocks.
    const uint64_t count = read_total / block_size + 1;
    const uint64_t file_length = f->get_length();
    uint64_t offset = f->get_position() + count * 4;
    // The table and the blocks it describes must lie inside the file.
    if (offset > file_length) {
        f.unref();
        return ERR_FILE_CORRUPT;
    }
    block_table.resize(int64_t(count));
    uint32_t max_csize = 0;
    for (uint64_t i = 0; i < count; i++) {
        ReadBlock rb;
        rb.csize = f->get_32();
        rb.offset = offset;
        offset += rb.csize;
        // Checked for each block, before its entry is stored, so that no recorded size can place a
        // block beyond the end of the file.
        if (offset > file_length) {
            f.unref();
            return ERR_FILE_CORRUPT;
        }
        block_table.write[int64_t(i)] = rb;
        max_csize = rb.csize > max_csize ? rb.csize : max_csize;
    }
    // Sized to the largest block so every block's compressed bytes fit without reallocating on
    // each load.
    compressed_block.resize(max_csize);
    // A single-block file needs read_total bytes and a multi-block one needs block_size; at least
    // 16 bytes are allocated either way.
    const uint64_t capacity = count == 1 ? (read_total > 16 ? read_total : 16) : block_size;
    buffer.resize(int64_t(capacity < 16 ? 16 : capacity));
    // Reset before block 0 is loaded so that end-of-file state from an earlier open does not carry
    // over.
    cursor_at_end = false;
    past_end = false;
    block_count = uint32_t(count);
    current_block = 0;
    block_cursor = 0;
    if (!_load_block(0)) {
        return ERR_FILE_CORRUPT;
    }
    return OK;
}

// Read-write is refused. Closing first means a writer still open on an earlier path emits its
// pending content into that file before f is replaced.
Error FileAccessCompressed::open_internal(const String &p_path, int p_mode_flags) {
    ERR_FAIL_COND_V(p_mode_flags == READ_WRITE, ERR_UNAVAILABLE);
    _close();
    Error err;
    f = FileAccess::open(p_path, p_mode_flags, &err);
    if (err != OK) {
        f.unref();
        return err;
    }
    if (p_mode_flags & WRITE) {
        if (block_size == 0) {
            f.unref();
            return ERR_INVALID_PARAMETER; // No block layout without a block size.
        }
        buffer.clear();
        writing = true;
        write_cursor = 0;
        // The write buffer starts at 256 bytes and store_buffer doubles it as needed; write_max
        // tracks the content length.
        write_buffer_size = 256;
        buffer.resize(256);
        write_max = 0;
        return OK;
    }
    writing = false;
    char rmagic[4];
    // Only the leading magic is checked; the trailing copy written by _close is never read back
    // here.
    f->get_buffer(reinterpret_cast<uint8_t *>(rmagic), 4);
    if (String::latin1(Span<char>(rmagic, 4)) != magic) {
        f.unref();
        return ERR_FILE_UNRECOGNIZED;
    }
    err = open_after_magic(f);
    if (err != OK) {
        f.unref();
    }
    return err;
}

// For a writer, builds the whole file from buffer. It writes the header with zero placeholder
// sizes, compresses each block into cblock and appends it, seeks back to fill in the real sizes,
// and ends with the trailing magic. The placeholders are needed because sizes are known only after
// compressing, while the blocks must follow the table directly.
void FileAccessCompressed::_close() {
    if (f.is_null()) {
        return;
    }
    if (writing) {
        const CharString ascii = magic.ascii();
        f->store_buffer(reinterpret_cast<const uint8_t *>(ascii.get_data()), 4);
        f->store_32(uint32_t(mode));
        f->store_32(block_size);
        f->store_32(uint32_t(write_max));
        // Uses the same count rule as the reader: write_max 8192 with block_size 4096 gives 3
        // blocks, the last of them empty.
        const uint64_t count = write_max / block_size + 1;
        for (uint64_t i = 0; i < count; i++) {
            f->store_32(0);
        }
        // With several blocks the largest input is block_size; with one block it is write_max
        // itself, which is then below block_size. The same cblock is reused for every block.
        const int64_t bound =
            Compression::get_max_compressed_buffer_size(count > 1 ? block_size : int64_t(write_max % block_size), mode);
        Vector<uint8_t> cblock;
        // Kept at one byte or more so cblock is never empty, for example for an empty file whose
        // only block holds 0 bytes.
        cblock.resize(bound > 0 ? bound : 1);
        Vector<uint32_t> block_sizes;
        for (uint64_t i = 0; i < count; i++) {
            const uint64_t bs = i < count - 1 ? block_size : write_max % block_size;
            const int64_t compressed_size =
                Compression::compress(cblock.ptrw(), buffer.ptr() + i * block_size, int64_t(bs), mode);
            if (compressed_size < 0) {
                // Release the file: a later close must not start a second header.
                f.unref();
                buffer.clear();
                ERR_FAIL_MSG("FileAccessCompressed: Error compressing data.");
            }
            f->store_buffer(cblock.ptr(), uint64_t(compressed_size));
            block_sizes.push_back(uint32_t(compressed_size));
        }
        // The table starts at offset 16, after the 4 bytes of magic and three 32-bit fields.
        f->seek(16);
        for (uint32_t size : block_sizes) {
            f->store_32(size);
        }
        f->seek_end(0);
        f->store_buffer(reinterpret_cast<const uint8_t *>(ascii.get_data()), 4);
    } else {
        // Frees a reader's table and scratch block; buffer and f are released below for both
        // modes.
        compressed_block.clear();
        block_table.clear();
    }
    buffer.clear();
    f.unref();
}

FileAccessCompressed::~FileAccessCompressed() {
    _close();
}

// In write mode the cursor may move anywhere up to write_max, and later writes overwrite from
// there. In read mode, a position equal to read_total only sets cursor_at_end, so the next
// get_buffer returns 0 and sets past_end. Any other position loads its block only if that block
// differs from current_block: position 9000 at 4096 per block is block 2, offset 808.
void FileAccessCompressed::seek(uint64_t p_position) {
    ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
    if (writing) {
        ERR_FAIL_COND(p_position > write_max);
        write_cursor = p_position;
        return;
    }
    ERR_FAIL_COND(p_position > read_total);
    if (p_position == read_total) {
        cursor_at_end = true;
        return;
    }
    cursor_at_end = false;
    past_end = false;
    const uint32_t block = uint32_t(p_position / block_size);
    if (block != current_block) {
        current_block = block;
        f->seek(block_table[block].offset);
        ERR_FAIL_COND_MSG(!_load_block(block), "Compressed file is corrupt.");
    }
    block_cursor = p_position % block_size;
}

// p_position counts from the end, so it is normally zero or negative; seek rejects any result
// beyond the end.
void FileAccessCompressed::seek_end(int64_t p_position) {
    ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
    seek((writing ? write_max : read_total) + p_position);
}

uint64_t FileAccessCompressed::get_position() const {
    ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
    // In read mode the position is not stored but derived from the current block's start plus the
    // offset within it.
    return writing ? write_cursor : uint64_t(current_block) * block_size + block_cursor;
}

uint64_t FileAccessCompressed::get_length() const {
    ERR_FAIL_COND_V_MSG(f.is_null(), 0, "File must be opened before use.");
    return writing ? write_max : read_total;
}

bool FileAccessCompressed::eof_reached() const {
    ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
    return !writing && past_end;
}

// Copies from the decoded block, then loads following blocks one at a time until p_length bytes
// are delivered or the content runs out. When it runs out, current_block steps back to the last
// block so the position reads as read_total. Example: reading 5000 bytes at 9000 in a 10000-byte
// file with 4096-byte blocks delivers 1000 and leaves block 2 at cursor 1808.
uint64_t FileAccessCompressed::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
    if (p_length == 0) {
        return 0;
    }
    ERR_FAIL_NULL_V(p_dst, -1);
    ERR_FAIL_COND_V_MSG(f.is_null(), -1, "File must be opened before use.");
    ERR_FAIL_COND_V_MSG(writing, -1, "File has not been opened in read mode.");
    if (cursor_at_end) {
        past_end = true;
        return 0;
    }
    uint64_t delivered = 0;
    while (true) {
        const uint64_t available = current_block_size - block_cursor;
        const uint64_t take = p_length - delivered < available ? p_length - delivered : available;
        std::memcpy(p_dst + delivered, buffer.ptr() + block_cursor, take);
        block_cursor += take;
        delivered += take;
        if (delivered == p_length) {
            return p_length;
        }
        current_block++;
        if (current_block >= block_count) {
            current_block--;
            cursor_at_end = true;
            past_end = true;
            return delivered;
        }
        ERR_FAIL_COND_V_MSG(!_load_block(current_block), -1, "Compressed file is corrupt.");
        block_cursor = 0;
    }
}

// All data stays in buffer until _close, so flush only checks the open state and mode.
void FileAccessCompressed::flush() {
    ERR_FAIL_COND_MSG(f.is_null(), "File must be opened before use.");
    ERR_FAIL_COND_MSG(!writing, "File has not been opened in write mode.");
}

// Writes into the in-memory buffer at write_cursor and extends write_max when the write runs past
// it. Capacity doubles until it covers write_max: writing 300 bytes into the initial 256 grows it
// to 512.
bool FileAccessCompressed::store_buffer(const uint8_t *p_src, uint64_t p_length) {
    ERR_FAIL_COND_V_MSG(f.is_null(), false, "File must be opened before use.");
    ERR_FAIL_COND_V_MSG(!writing, false, "File has not been opened in write mode.");
    if (write_cursor + p_length > write_max) {
        write_max = write_cursor + p_length;
    }
    if (write_max > write_buffer_size) {
        while (write_buffer_size < write_max) {
            write_buffer_size <<= 1;
        }
        ERR_FAIL_COND_V(buffer.resize(int64_t(write_buffer_size)) != OK, false);
    }
    if (p_length) {
        std::memcpy(buffer.ptrw() + write_cursor, p_src, p_length);
    }
    write_cursor += p_length;
    return true;
}

// Opens p_name as a plain file, so this reports whether that file opens, not whether it holds
// compressed content.
bool FileAccessCompressed::file_exists(const String &p_name) {
    return FileAccess::open(p_name, READ).is_valid();
}

// The time and size queries go to the named file through FileAccess statics, and the attribute
// queries go to f; each answers only while this object holds an open file.
uint64_t FileAccessCompressed::_get_modified_time(const String &p_file) {
    return f.is_valid() ? FileAccess::get_modified_time(p_file) : 0;
}

uint64_t FileAccessCompressed::_get_access_time(const String &p_file) {
    return f.is_valid() ? FileAccess::get_access_time(p_file) : 0;
}

int64_t FileAccessCompressed::_get_size(const String &p_file) {
    return f.is_valid() ? FileAccess::get_size(p_file) : -1;
}

uint32_t FileAccessCompressed::_get_unix_permissions(const String &p_file) {
    return f.is_valid() ? f->_get_unix_permissions(p_file) : 0;
}

Error FileAccessCompressed::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
    return f.is_valid() ? f->_set_unix_permissions(p_file, p_permissions) : FAILED;
}

bool FileAccessCompressed::_get_hidden_attribute(const String &p_file) {
    return f.is_valid() && f->_get_hidden_attribute(p_file);
}

Error FileAccessCompressed::_set_hidden_attribute(const String &p_file, bool p_hidden) {
    return f.is_valid() ? f->_set_hidden_attribute(p_file, p_hidden) : FAILED;
}

bool FileAccessCompressed::_get_read_only_attribute(const String &p_file) {
    return f.is_valid() && f->_get_read_only_attribute(p_file);
}

Error FileAccessCompressed::_set_read_only_attribute(const String &p_file, bool p_ro) {
    return f.is_valid() ? f->_set_read_only_attribute(p_file, p_ro) : FAILED;
}
