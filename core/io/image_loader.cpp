/*
 * Finds and runs image decoders by file extension. ImageFormatLoader matches extensions
 * case-insensitively, and ImageFormatLoaderExtension forwards both matching and decoding to script
 * overrides and can register itself. ImageLoader keeps the registered loaders in a process-wide
 * list guarded by a read-write lock and tries them in registration order.
 * ResourceFormatLoaderImage reads a file that starts with a four-byte tag and a length-prefixed
 * extension, picks the loader for that extension and lets it decode the rest. Image::load and
 * Image::load_from_file route paths through the same registry.
 */
#include "core/io/image_loader.h"

#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/object/script_override.h"
#include "core/variant/vformat.h"

// --- ImageFormatLoader ------------------------------------------------------------------

bool ImageFormatLoader::recognize(const String &p_extension) const {
    List<String> extensions;
    get_recognized_extensions(&extensions);
    for (const String &extension : extensions) {
        // nocasecmp_to makes "PNG" match a loader that lists "png".
        if (extension.nocasecmp_to(p_extension) == 0) {
            return true;
        }
    }
    return false;
}

void ImageFormatLoader::_bind_methods() {
    BIND_BITFIELD_FLAG(FLAG_NONE);
    BIND_BITFIELD_FLAG(FLAG_FORCE_LINEAR);
    BIND_BITFIELD_FLAG(FLAG_CONVERT_COLORS);
}

// --- ImageFormatLoaderExtension -------------------------------------------------------------

Error ImageFormatLoaderExtension::load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess,
                                             BitField<LoaderFlags> p_flags, float p_scale) {
    // The StringName is created once, on the first call, and reused afterwards.
    static const StringName method("_load_image", true);
    const Variant image = p_image;
    const Variant file = p_fileaccess;
    const Variant flags = int64_t(p_flags);
    const Variant scale = p_scale;
    const Variant *args[4] = {&image, &file, &flags, &scale};
    Variant ret;
    // With no script override the loader reports ERR_UNAVAILABLE; otherwise the returned integer
    // is taken as the Error code.
    if (!call_script_override(this, method, args, 4, &ret)) {
        return ERR_UNAVAILABLE;
    }
    return Error(int(ret));
}

void ImageFormatLoaderExtension::get_recognized_extensions(List<String> *p_extensions) const {
    static const StringName method("_get_recognized_extensions", true);
    Variant ret;
    // With no override the list is left as it was, so this loader recognises nothing.
    if (!call_script_override(const_cast<ImageFormatLoaderExtension *>(this), method, nullptr, 0, &ret)) {
        return;
    }
    const PackedStringArray extensions = ret;
    for (const String &extension : extensions) {
        p_extensions->push_back(extension);
    }
}

void ImageFormatLoaderExtension::add_format_loader() {
    // Registers this very object; the registry then holds a reference to it until it is removed or
    // cleaned up.
    ImageLoader::add_image_format_loader(this);
}

void ImageFormatLoaderExtension::remove_format_loader() {
    ImageLoader::remove_image_format_loader(this);
}

void ImageFormatLoaderExtension::_bind_methods() {
    ClassDB::add_virtual_method(get_class_static(),
                                MethodInfo(Variant::PACKED_STRING_ARRAY, "_get_recognized_extensions"));
    ClassDB::add_virtual_method(get_class_static(),
                                MethodInfo(Variant::INT, "_load_image", PropertyInfo(Variant::OBJECT, "image"),
                                           PropertyInfo(Variant::OBJECT, "fileaccess"),
                                           PropertyInfo(Variant::INT, "flags"), PropertyInfo(Variant::FLOAT, "scale")));
    ClassDB::bind_method("add_format_loader", &ImageFormatLoaderExtension::add_format_loader);
    ClassDB::bind_method("remove_format_loader", &ImageFormatLoaderExtension::remove_format_loader);
}

// --- ImageLoader ------------------------------------------------------------------------------

Vector<Ref<ImageFormatLoader>> &ImageLoader::_loaders() {
    // A function-local static, constructed on the first call and shared by every later one.
    static Vector<Ref<ImageFormatLoader>> loaders;
    return loaders;
}

RWLock &ImageLoader::_lock() {
    static RWLock lock;
    return lock;
}

Vector<Ref<ImageFormatLoader>> ImageLoader::_snapshot() {
    // The list is copied while the read lock is held, and the guard is released on return. So
    // loaders are called afterwards without the lock, and a loader added or removed meanwhile does
    // not disturb the iteration.
    RWLockRead read(_lock());
    return _loaders();
}

Ref<ImageFormatLoader> ImageLoader::_recognize(const String &p_extension) {
    // The first loader in registration order that recognises the extension wins; if none does, the
    // result is a null reference.
    for (const Ref<ImageFormatLoader> &loader : _snapshot()) {
        if (loader->recognize(p_extension)) {
            return loader;
        }
    }
    return Ref<ImageFormatLoader>();
}

Error ImageLoader::load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom,
                              BitField<ImageFormatLoader::LoaderFlags> p_flags, float p_scale) {
    ERR_FAIL_COND_V_MSG(p_image.is_null(), ERR_INVALID_PARAMETER, "Can't load an image: invalid Image object.");
    const String path = ResourceUID::ensure_path(p_file);

    // A caller-supplied file is used from its current position. Otherwise the path is opened, and
    // an open failure returns the error from FileAccess::open.
    Ref<FileAccess> f = p_custom;
    if (f.is_null()) {
        Error err;
        f = FileAccess::open(path, FileAccess::READ, &err);
        ERR_FAIL_COND_V_MSG(f.is_null(), err, vformat("Error opening file '%s'.", path));
    }

    const String extension = path.get_extension();
    // Every loader starts where the image starts, whatever the one before read.
    const uint64_t start = f->get_position();
    for (const Ref<ImageFormatLoader> &loader : _snapshot()) {
        if (!loader->recognize(extension)) {
            continue;
        }
        f->seek(start);
        const Error err = loader->load_image(p_image, f, p_flags, p_scale);
        // OK ends the search. ERR_FILE_UNRECOGNIZED lets the next recognising loader try, and any
        // other error is returned at once; each failure prints the path. Example: for two "png"
        // loaders, where the first returns ERR_FILE_UNRECOGNIZED and the second returns OK, the
        // result is OK after one printed error.
        if (err == OK) {
            return OK;
        }
        ERR_PRINT(vformat("Error loading image: '%s'.", path));
        if (err != ERR_FILE_UNRECOGNIZED) {
            return err;
        }
    }
    // Also the result when no loader recognises the extension.
    return ERR_FILE_UNRECOGNIZED;
}

void ImageLoader::add_image_format_loader(const Ref<ImageFormatLoader> &p_loader) {
    RWLockWrite write(_lock());
    // There is no duplicate check: a loader added twice is listed, and tried, twice.
    _loaders().push_back(p_loader);
}

void ImageLoader::remove_image_format_loader(const Ref<ImageFormatLoader> &p_loader) {
    Ref<ImageFormatLoader> removed; // released after the lock
    // Declared after removed, so the guard is destroyed first and the lock is already free when
    // removed lets go of the loader. Only the first entry equal to p_loader is taken out, and an
    // absent loader is ignored.
    RWLockWrite write(_lock());
    Vector<Ref<ImageFormatLoader>> &loaders = _loaders();
    for (int64_t i = 0; i < loaders.size(); i++) {
        if (loaders[i] == p_loader) {
            removed = loaders[i];
            loaders.remove_at(i);
            return;
        }
    }
}

void ImageLoader::cleanup() {
    Vector<Ref<ImageFormatLoader>> released;
    {
        RWLockWrite write(_lock());
        // The whole list moves into released under the write lock, leaving the registry empty for
        // later calls.
        released = _loaders();
        _loaders().clear();
    }
    // The loaders are freed here, outside the lock, in registration order.
}

// --- ResourceFormatLoaderImage ---------------------------------------------------------------

Ref<Resource> ResourceFormatLoaderImage::load(const String &p_path, const String &p_original_path, Error *r_error,
                                              bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
    (void)p_original_path;
    (void)p_use_sub_threads;
    (void)r_progress;
    (void)p_cache_mode;
    // Stores the error when the caller asked for one, and returns a null resource.
    const auto fail = [r_error](Error p_error) {
        if (r_error) {
            *r_error = p_error;
        }
        return Ref<Resource>();
    };

    Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
    if (f.is_null()) {
        return fail(ERR_CANT_OPEN);
    }
    // Zero-filled, so a file shorter than four bytes compares known bytes and is refused.
    uint8_t header[4] = {0, 0, 0, 0};
    f->get_buffer(header, 4);
    if (header[0] != 'Z' || header[1] != 'Y' || header[2] != 'I' || header[3] != 'M') {
        // A refused file stores ERR_FILE_UNRECOGNIZED and prints an error through ERR_FAIL_V.
        fail(ERR_FILE_UNRECOGNIZED);
        ERR_FAIL_V(Ref<Resource>());
    }

    // A name longer than the rest of the file cannot match any loader; it is
    // refused before its length is allocated.
    const uint64_t name_length = f->get_32();
    // The right side is the number of bytes left after the length field: length minus position,
    // with MIN keeping the subtraction from wrapping. Example: a 10-byte file read to position 8
    // has 2 bytes left, so a name length of 5 is refused.
    if (name_length > f->get_length() - MIN(f->get_length(), f->get_position())) {
        fail(ERR_FILE_UNRECOGNIZED);
        ERR_FAIL_V(Ref<Resource>());
    }
    // Steps back over the 32-bit length just read, so get_pascal_string starts at it.
    f->seek(f->get_position() - 4);
    const String extension = f->get_pascal_string();
    const Ref<ImageFormatLoader> loader = ImageLoader::_recognize(extension);
    if (loader.is_null()) {
        fail(ERR_FILE_UNRECOGNIZED);
        ERR_FAIL_V(Ref<Resource>());
    }

    Ref<Image> image;
    image.instantiate();
    // The loader reads from just after the extension, with no flags and a scale of 1.
    const Error err = loader->load_image(image, f, ImageFormatLoader::FLAG_NONE, 1.0);
    if (err != OK) {
        return fail(err);
    }
    if (r_error) {
        *r_error = OK;
    }
    return image;
}

void ResourceFormatLoaderImage::get_recognized_extensions(List<String> *p_extensions) const {
    p_extensions->push_back("image");
}

bool ResourceFormatLoaderImage::handles_type(const String &p_type) const {
    return p_type == "Image";
}

String ResourceFormatLoaderImage::get_resource_type(const String &p_path) const {
    // Case-insensitive, so "x.IMAGE" is reported as Image.
    return p_path.get_extension().to_lower() == "image" ? String("Image") : String();
}

// --- Loading through the registry ------------------------------------------------------------

Error Image::load(const String &p_path) {
    // Errors from the registry are returned unchanged.
    return ImageLoader::load_image(ResourceUID::ensure_path(p_path), this);
}

Ref<Image> Image::load_from_file(const String &p_path) {
    Ref<Image> image;
    image.instantiate();
    const Error err = ImageLoader::load_image(ResourceUID::ensure_path(p_path), image);
    // On failure the error code is printed and a null reference is returned, dropping the image
    // created here.
    ERR_FAIL_COND_V_MSG(err != OK, Ref<Image>(), vformat("Failed to load image. Error %d", err));
    return image;
}
