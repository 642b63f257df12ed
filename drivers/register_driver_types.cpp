/*
 * Creates the core PNG loader and saver, registers them with ImageLoader and ResourceSaver, and
 * removes and releases them on shutdown. The objects live in file-scope references between the two
 * calls, so unregister must follow a register.
 */
#include "drivers/register_driver_types.h"

#include "core/io/image_loader.h"
#include "core/io/resource_saver.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/png/resource_saver_png.h"

namespace register_driver_types_detail {

Ref<ImageLoaderPNG> image_loader_png;
Ref<ResourceSaverPNG> resource_saver_png;

} // namespace register_driver_types_detail

void register_core_driver_types() {
    using namespace register_driver_types_detail;
    // The reference must hold an instance before registration, because the same reference is used
    // later to remove it.
    image_loader_png.instantiate();
    ImageLoader::add_image_format_loader(image_loader_png);

    resource_saver_png.instantiate();
    ResourceSaver::add_resource_format_saver(resource_saver_png);
}

void unregister_core_driver_types() {
    using namespace register_driver_types_detail;
    // The Image hooks stay installed: images may still be encoded after this.
    ImageLoader::remove_image_format_loader(image_loader_png);
    image_loader_png.unref();

    ResourceSaver::remove_resource_format_saver(resource_saver_png);
    resource_saver_png.unref();
}

// The scene-stage pair has nothing to register.
void register_driver_types() {}

void unregister_driver_types() {}
