#pragma once

#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/resource_format_loader.h"
#include "core/object/ref_counted.h"
#include "core/os/rw_lock.h"
#include "core/templates/list.h"

// Decoder of one image file format, given a file opened where the image
// begins.
class ImageFormatLoader : public RefCounted {
    ZYCLASS(ImageFormatLoader, RefCounted);

public:
    enum LoaderFlags {
        FLAG_NONE = 0,
        FLAG_FORCE_LINEAR = 1,
        FLAG_CONVERT_COLORS = 2,
    };

protected:
    static void _bind_methods();

public:
    virtual Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<LoaderFlags> p_flags,
                             float p_scale) = 0;
    virtual void get_recognized_extensions(List<String> *p_extensions) const = 0;
    // Whether the extension (without dot) is one of ours, ignoring case.
    bool recognize(const String &p_extension) const;

    ~ImageFormatLoader() override {}
};

VARIANT_BITFIELD_CAST(ImageFormatLoader::LoaderFlags);

// A format loader written in a script: "_get_recognized_extensions" and
// "_load_image" answer for it.
class ImageFormatLoaderExtension : public ImageFormatLoader {
    ZYCLASS(ImageFormatLoaderExtension, ImageFormatLoader);

protected:
    static void _bind_methods();

public:
    Error load_image(Ref<Image> p_image, Ref<FileAccess> p_fileaccess, BitField<LoaderFlags> p_flags,
                     float p_scale) override;
    void get_recognized_extensions(List<String> *p_extensions) const override;

    void add_format_loader();
    void remove_format_loader();
};

// The registered format loaders, asked in registration order. Loads may run
// on worker threads while scripts add and remove loaders, so the list sits
// behind a readers-writer lock.
class ImageLoader {
    static Vector<Ref<ImageFormatLoader>> &_loaders();
    static RWLock &_lock();
    // The list as it is now; loaders are called outside the lock, so one may
    // register another while it runs.
    static Vector<Ref<ImageFormatLoader>> _snapshot();
    // The first loader that recognises the extension; null when none does.
    static Ref<ImageFormatLoader> _recognize(const String &p_extension);

    friend class ResourceFormatLoaderImage;

public:
    static Error load_image(const String &p_file, Ref<Image> p_image, Ref<FileAccess> p_custom = Ref<FileAccess>(),
                            BitField<ImageFormatLoader::LoaderFlags> p_flags = ImageFormatLoader::FLAG_NONE,
                            float p_scale = 1.0);

    static void add_image_format_loader(const Ref<ImageFormatLoader> &p_loader);
    static void remove_image_format_loader(const Ref<ImageFormatLoader> &p_loader);
    static void cleanup();
};

// Reads the engine's ".image" resource file: "ZYIM", the embedded image's
// format extension as a length-prefixed string, then that image file.
class ResourceFormatLoaderImage : public ResourceFormatLoader {
    ZYCLASS(ResourceFormatLoaderImage, ResourceFormatLoader);

public:
    Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr,
                       bool p_use_sub_threads = false, float *r_progress = nullptr,
                       CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
    void get_recognized_extensions(List<String> *p_extensions) const override;
    bool handles_type(const String &p_type) const override;
    String get_resource_type(const String &p_path) const override;
};
