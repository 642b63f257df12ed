/*
 * Declares the PNG saver. Its static save_image and save_image_to_buffer need no instance, which
 * is why Image's save hooks can point straight at them.
 */
#pragma once

#include "core/io/image.h"
#include "core/io/resource_saver.h"

// Saves an ImageTexture as a ".png" file and installs Image's PNG savers.
class ResourceSaverPNG : public ResourceFormatSaver {
    ZYCLASS(ResourceSaverPNG, ResourceFormatSaver);

public:
    static Error save_image(const String &p_path, const Ref<Image> &p_img);
    static Vector<uint8_t> save_image_to_buffer(const Ref<Image> &p_img);

    Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
    bool recognize(const Ref<Resource> &p_resource) const override;
    void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

    ResourceSaverPNG();
};
