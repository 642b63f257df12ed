#pragma once

#include "core/io/file_access.h"

#include <minizip/ioapi.h>
#include <minizip/unzip.h>

// minizip I/O through the engine's FileAccess. The opaque pointer of every
// callback is a Ref<FileAccess> owned by the caller.
void *zipio_open(void *p_opaque, const char *p_fname, int p_mode);
uLong zipio_read(void *p_opaque, void *p_stream, void *p_buf, uLong p_size);
uLong zipio_write(voidpf p_opaque, voidpf p_stream, const void *p_buf, uLong p_size);
long zipio_tell(voidpf p_opaque, voidpf p_stream);
long zipio_seek(voidpf p_opaque, voidpf p_stream, uLong p_offset, int p_origin);
int zipio_close(voidpf p_opaque, voidpf p_stream);
int zipio_testerror(voidpf p_opaque, voidpf p_stream);
zlib_filefunc_def zipio_create_io(Ref<FileAccess> *p_file);
// Moves the file the way minizip asks: from the start, the current position or the end.
void zipio_seek_file(const Ref<FileAccess> &p_file, uLong p_offset, int p_origin);

// Allocation callbacks that route zlib's memory through the engine allocator.
void *zipio_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size);
void zipio_free(void *p_opaque, void *p_address);

// The current entry's information and its whole name, however long.
int zyrel_unzip_get_current_file_info(unzFile p_zip_file, unz_file_info64 &r_file_info, String &r_filepath);
// Makes the entry named p_filepath the current one.
int zyrel_unzip_locate_file(unzFile p_zip_file, const String &p_filepath, bool p_case_sensitive = true);
