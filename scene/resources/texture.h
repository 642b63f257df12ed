#pragma once

#include "core/io/image.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"

// The base of every two-dimensional texture. Concrete textures override the size and image
// queries; this base has no pixels. Kept in the header: the servers reach it (cursor and menu
// icons) without linking the scene library.
class Texture2D : public Resource {
    ZYCLASS(Texture2D, Resource);

protected:
    static void _bind_methods() {
        ClassDB::bind_method("get_width", &Texture2D::get_width);
        ClassDB::bind_method("get_height", &Texture2D::get_height);
        ClassDB::bind_method("get_image", &Texture2D::get_image);
    }

public:
    virtual int get_width() const { return 0; }
    virtual int get_height() const { return 0; }
    // A copy of the texture's pixels, or null when it has none.
    virtual Ref<Image> get_image() const { return Ref<Image>(); }
};
