// Feeds arbitrary bytes to the ".image" resource reader as a whole file, and
// to the image loader registry as an already opened file. A small format
// loader is registered for "raw" so valid headers reach a real decoder; the
// decoded image must then survive its dictionary form unchanged.
#include "core/core_globals.h"
#include "core/io/file_access_memory.h"
#include "core/io/image_loader.h"
#include "core/register_core_types.h"
#include "drivers/unix/dir_access_unix.h"
#include "drivers/unix/file_access_unix.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

// "raw": width and height bytes, a format byte, then the pixel bytes.
class FuzzRawImageLoader : public ImageFormatLoader {
public:
    // Reads three header bytes and then exactly the data size of that layout without mipmaps. A
    // zero dimension, or a format byte at or past FORMAT_MAX, is rejected before any size is
    // computed.
    Error load_image(Ref<Image> p_image, Ref<FileAccess> p_file, BitField<LoaderFlags>, float) override {
        const int width = p_file->get_8();
        const int height = p_file->get_8();
        const Image::Format format = Image::Format(p_file->get_8());
        if (width == 0 || height == 0 || format >= Image::FORMAT_MAX) {
            return ERR_FILE_CORRUPT;
        }
        const int64_t size = Image::get_image_data_size(width, height, format, false);
        const Vector<uint8_t> pixels = p_file->get_buffer(size);
        // A short file yields fewer bytes than the layout needs and is refused, so set_data only
        // ever sees complete pixel data.
        if (pixels.size() != size) {
            return ERR_FILE_UNRECOGNIZED;
        }
        p_image->set_data(width, height, false, format, pixels);
        return OK;
    }
    // Registering "raw" lets ImageLoader::load_image choose this loader for the "fuzz.raw" name
    // used below.
    void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("raw"); }
};

// Owns the bytes, so the buffer handed to open_custom lives as long as the file does.
class FuzzImageMemoryFile : public FileAccessMemory {
public:
    Vector<uint8_t> bytes;
};

Ref<FileAccess> fuzz_image_open(const uint8_t *p_data, size_t p_size) {
    Ref<FuzzImageMemoryFile> f;
    f.instantiate();
    f->bytes.resize(p_size);
    if (p_size) {
        memcpy(f->bytes.ptrw(), p_data, p_size);
    }
    // For empty input, a static byte gives open_custom a non-null pointer with size 0.
    static uint8_t empty = 0;
    f->open_custom(p_size ? f->bytes.ptrw() : &empty, p_size);
    return f;
}

// The copy is rebuilt only from the dictionary form, so any difference in bytes, format or size
// means that form loses information.
void fuzz_image_check_round_trip(const Ref<Image> &p_image) {
    Ref<Image> copy;
    copy.instantiate();
    copy->_set_data(p_image->_get_data());
    if (copy->get_data() != p_image->get_data() || copy->get_format() != p_image->get_format() ||
        copy->get_size() != p_image->get_size()) {
        abort();
    }
}

std::string fuzz_image_file;
Ref<ResourceFormatLoaderImage> fuzz_image_resource_loader;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    // The resource loader opens a real path, so filesystem access must be the default before it
    // runs.
    FileAccess::make_default<FileAccessUnix>(FileAccess::ACCESS_FILESYSTEM);
    DirAccess::make_default<DirAccessUnix>(DirAccess::ACCESS_FILESYSTEM);
    register_core_types();
    ImageLoader::add_image_format_loader(memnew(FuzzRawImageLoader));
    fuzz_image_resource_loader.instantiate();
    // The process id keeps parallel fuzz processes from sharing one temporary file.
    fuzz_image_file = "/tmp/zyrel_fuzz_image_" + std::to_string(getpid()) + ".image";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    {
        FILE *f = fopen(fuzz_image_file.c_str(), "wb");
        if (!f) {
            abort();
        }
        if (p_size) {
            fwrite(p_data, 1, p_size, f);
        }
        fclose(f);
        Error err = OK;
        Ref<Image> image = fuzz_image_resource_loader->load(String::utf8(fuzz_image_file.c_str()), String(), &err);
        // A load must return an image exactly when it reports OK.
        if (image.is_valid() != (err == OK)) {
            abort();
        }
        if (image.is_valid()) {
            fuzz_image_check_round_trip(image);
        }
    }
    {
        Ref<Image> image;
        image.instantiate();
        // This path skips the file and resource layer and passes the bytes as an already opened
        // file.
        if (ImageLoader::load_image("fuzz.raw", image, fuzz_image_open(p_data, p_size)) == OK) {
            fuzz_image_check_round_trip(image);
        }
    }
    return 0;
}
