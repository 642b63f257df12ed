/*
 * Checks what ClassDB exposes to scripts for Image and its loader classes: the exact set of bound
 * methods, the shape of a sample of them, the single stored property, the constants and enums, and
 * that script-level get, set and call reach real image behaviour. The method table fixes the
 * expected count, so any binding added to or removed from Image must also be added to or removed
 * from the table. Each test reads ClassDB on its own and none depends on another's state.
 */
#include "image_test_utils.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"

namespace {

// Every method Image must expose to scripts, _set_data and _get_data included; its length is
// compared with the count ClassDB reports, so a name missing here fails the count check even if
// the binding works.
const char *const image_script_methods[] = {
    "get_width",
    "get_height",
    "get_size",
    "has_mipmaps",
    "get_format",
    "get_data",
    "get_data_size",
    "convert",
    "get_mipmap_count",
    "get_mipmap_offset",
    "resize_to_po2",
    "resize",
    "shrink_x2",
    "crop",
    "flip_x",
    "flip_y",
    "generate_mipmaps",
    "clear_mipmaps",
    "create",
    "create_empty",
    "create_from_data",
    "set_data",
    "is_empty",
    "load",
    "load_from_file",
    "save_png",
    "save_png_to_buffer",
    "save_jpg",
    "save_jpg_to_buffer",
    "save_exr",
    "save_exr_to_buffer",
    "save_dds",
    "save_dds_to_buffer",
    "save_webp",
    "save_webp_to_buffer",
    "detect_alpha",
    "is_invisible",
    "detect_used_channels",
    "compress",
    "compress_from_channels",
    "decompress",
    "is_compressed",
    "rotate_90",
    "rotate_180",
    "fix_alpha_edges",
    "premultiply_alpha",
    "srgb_to_linear",
    "linear_to_srgb",
    "normal_map_to_xy",
    "rgbe_to_srgb",
    "bump_map_to_normal_map",
    "compute_image_metrics",
    "blit_rect",
    "blit_rect_mask",
    "blend_rect",
    "blend_rect_mask",
    "fill",
    "fill_rect",
    "get_used_rect",
    "get_region",
    "copy_from",
    "_set_data",
    "_get_data",
    "get_pixelv",
    "get_pixel",
    "set_pixelv",
    "set_pixel",
    "adjust_bcs",
    "load_png_from_buffer",
    "load_jpg_from_buffer",
    "load_webp_from_buffer",
    "load_tga_from_buffer",
    "load_bmp_from_buffer",
    "load_ktx_from_buffer",
    "load_dds_from_buffer",
    "load_exr_from_buffer",
    "load_svg_from_buffer",
    "load_svg_from_string",
};

TEST(ImageBindings, MethodsAndTheirShapes) {
    List<MethodInfo> methods;
    // The final true leaves out inherited methods, so only Image's own bindings are counted
    // against the table.
    ClassDB::get_method_list("Image", &methods, true);
    EXPECT_EQ(methods.size(), int(std::size(image_script_methods)));
    for (const char *name : image_script_methods) {
        EXPECT_TRUE(ClassDB::has_method("Image", name, true)) << name;
    }
    // Here has_method uses its default inheritance setting, so this name must not be bound on
    // Image or any class it inherits from.
    EXPECT_FALSE(ClassDB::has_method("Image", "copy_internals_from"));

    // One row per kind of shape: total argument count, how many of those carry defaults, and
    // whether the bind is static or const. For example, create is static with four required
    // arguments, while save_webp is const with two of its three arguments defaulted.
    const struct {
        const char *name;
        int arguments;
        int defaults;
        bool is_static;
        bool is_const;
    } shapes[] = {
        {"create", 4, 0, true, false},           {"load_from_file", 1, 0, true, false},
        {"resize_to_po2", 2, 2, false, false},   {"compress", 3, 2, false, false},
        {"save_webp", 3, 2, false, true},        {"compute_image_metrics", 2, 0, false, false},
        {"blend_rect_mask", 4, 0, false, false}, {"load_svg_from_string", 2, 1, false, false},
        {"_get_data", 0, 0, false, true},        {"bump_map_to_normal_map", 1, 1, false, false},
    };
    for (const auto &s : shapes) {
        MethodBind *bind = ClassDB::get_method("Image", s.name);
        // ASSERT ends the test on a missing bind because the checks below dereference it.
        ASSERT_NE(bind, nullptr) << s.name;
        EXPECT_EQ(bind->get_argument_count(), s.arguments) << s.name;
        EXPECT_EQ(bind->get_default_count(), s.defaults) << s.name;
        EXPECT_EQ(bind->is_static(), s.is_static) << s.name;
        EXPECT_EQ(bind->is_const(), s.is_const) << s.name;
    }
    // save_jpg has exactly one default, the quality; the type check catches a binding that stores
    // it as another Variant type with an equal value.
    const Vector<Variant> quality = ClassDB::get_method("Image", "save_jpg")->get_default_arguments();
    ASSERT_EQ(quality.size(), 1);
    EXPECT_EQ(quality[0].get_type(), Variant::FLOAT);
    EXPECT_EQ(double(quality[0]), 0.75);
}

TEST(ImageBindings, DataPropertyAndConstants) {
    List<PropertyInfo> properties;
    ClassDB::get_property_list("Image", &properties, true);
    // Image registers exactly one property of its own, data, a dictionary flagged for storage
    // only; the round-trip test below reads and writes it.
    ASSERT_EQ(properties.size(), 1);
    EXPECT_EQ(properties.front()->get().name, "data");
    EXPECT_EQ(properties.front()->get().type, Variant::DICTIONARY);
    EXPECT_EQ(properties.front()->get().usage, uint32_t(PROPERTY_USAGE_STORAGE));

    bool valid = false;
    // valid is passed but not checked, so only the values are pinned. MAX_HEIGHT belongs to no
    // enum and yields a default StringName, while FORMAT_MAX is listed under Format.
    EXPECT_EQ(ClassDB::get_integer_constant("Image", "MAX_HEIGHT", &valid), 16777216);
    EXPECT_EQ(ClassDB::get_integer_constant_enum("Image", "MAX_HEIGHT"), StringName());
    EXPECT_EQ(ClassDB::get_integer_constant_enum("Image", "FORMAT_MAX"), StringName("Format"));
    EXPECT_EQ(ClassDB::get_integer_constant("Image", "COMPRESS_MAX", &valid), 5);
    // Constant counts per enum include the MAX entries: COMPRESS_MAX is 5 and CompressMode has 6
    // constants, so values 0 to 5 are all members.
    const struct {
        const char *name;
        int count;
    } enums[] = {{"Format", 48},      {"Interpolation", 5},  {"AlphaMode", 3}, {"CompressMode", 6},
                 {"UsedChannels", 6}, {"CompressSource", 3}, {"ASTCFormat", 2}};
    List<StringName> enum_names;
    ClassDB::get_enum_list("Image", &enum_names, true);
    EXPECT_EQ(enum_names.size(), int(std::size(enums)));
    for (const auto &e : enums) {
        List<StringName> constants;
        ClassDB::get_enum_constants("Image", e.name, &constants, true);
        EXPECT_EQ(constants.size(), e.count) << e.name;
        // None of Image's enums is a bitfield, unlike LoaderFlags on the loader class below.
        EXPECT_FALSE(ClassDB::is_enum_bitfield("Image", e.name)) << e.name;
    }
}

TEST(ImageBindings, FormatLoaderClasses) {
    // Scripts cannot create the base loader directly; they extend the instantiable extension
    // class, which also carries the methods for registering and unregistering a loader.
    EXPECT_TRUE(ClassDB::is_abstract("ImageFormatLoader"));
    EXPECT_TRUE(ClassDB::can_instantiate("ImageFormatLoaderExtension"));
    EXPECT_TRUE(ClassDB::is_enum_bitfield("ImageFormatLoader", "LoaderFlags"));
    // The two flags are distinct single bits, 1 and 2, as a bitfield needs so they can be
    // combined.
    EXPECT_EQ(ClassDB::get_integer_constant("ImageFormatLoader", "FLAG_FORCE_LINEAR"), 1);
    EXPECT_EQ(ClassDB::get_integer_constant("ImageFormatLoader", "FLAG_CONVERT_COLORS"), 2);
    EXPECT_TRUE(ClassDB::has_method("ImageFormatLoaderExtension", "add_format_loader"));
    EXPECT_TRUE(ClassDB::has_method("ImageFormatLoaderExtension", "remove_format_loader"));
}

TEST(ImageBindings, ScriptCallsRoundTripThroughTheDataProperty) {
    Ref<Image> image = image_test_make(2, 1, Image::FORMAT_RGBA8, {1, 2, 3, 4, 5, 6, 7, 8});
    // Going through Variant exercises the script-facing path instead of the C++ methods.
    Variant source = image;
    // Reading data yields a dictionary snapshot, and setting it on a blank Image must rebuild the
    // same bytes.
    const Variant stored = source.get("data");
    ASSERT_EQ(stored.get_type(), Variant::DICTIONARY);

    Ref<Image> copy = memnew(Image);
    Variant target = copy;
    bool valid = false;
    target.set("data", stored, &valid);
    EXPECT_TRUE(valid);
    EXPECT_EQ(image_test_bytes_of(copy), image_test_bytes_of(image));

    // Called by name, fill_rect turns pixel (0, 0) of copy white; copy_from then restores the
    // source bytes, which shows the call replaced them.
    target.call("fill_rect", Rect2i(0, 0, 1, 1), Color(1, 1, 1, 1));
    EXPECT_EQ(copy->get_pixel(0, 0), Color(1, 1, 1, 1));
    target.call("copy_from", image);
    EXPECT_EQ(image_test_bytes_of(copy), image_test_bytes_of(image));
    // An empty buffer is refused with ERR_INVALID_PARAMETER; the returned Variant is converted to
    // int for the comparison.
    EXPECT_EQ(int(target.call("load_png_from_buffer", PackedByteArray())), int(ERR_INVALID_PARAMETER));
}

} // namespace
