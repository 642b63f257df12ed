/*
 * Registers Image with ClassDB. Each bind_method pairs a script name with a member pointer, and
 * DEFVAL entries supply trailing default arguments. ADD_PROPERTY ties the stored "data" property
 * to its setter and getter by name, and the BIND_ macros publish constants and enumerators. Script
 * names match the C++ names except copy_from and the extra create alias. Renaming a C++ member
 * therefore does not rename it for scripts.
 */
#include "core/io/image.h"

#include "core/object/class_db.h"

// The script interface: methods in a fixed order, the stored "data"
// property, the size limits and the enumerations.
void Image::_bind_methods() {
    ClassDB::bind_method("get_width", &Image::get_width);
    ClassDB::bind_method("get_height", &Image::get_height);
    ClassDB::bind_method("get_size", &Image::get_size);
    ClassDB::bind_method("has_mipmaps", &Image::has_mipmaps);
    ClassDB::bind_method("get_format", &Image::get_format);
    ClassDB::bind_method("get_data", &Image::get_data);
    ClassDB::bind_method("get_data_size", &Image::get_data_size);
    // Scripts can pass a Format here because Image::Format is cast with VARIANT_ENUM_CAST.
    ClassDB::bind_method("convert", &Image::convert);
    ClassDB::bind_method("get_mipmap_count", &Image::get_mipmap_count);
    ClassDB::bind_method("get_mipmap_offset", &Image::get_mipmap_offset);
    // DEFVAL values fill parameters from the right, so p_square becomes false and p_interpolation
    // bilinear. These are separate from the header's C++ defaults, and the two must be changed
    // together.
    ClassDB::bind_method("resize_to_po2", &Image::resize_to_po2, DEFVAL(false), DEFVAL(INTERPOLATE_BILINEAR));
    // Only p_interpolation gets a default, so scripts must always pass a width and a height.
    ClassDB::bind_method("resize", &Image::resize, DEFVAL(INTERPOLATE_BILINEAR));
    ClassDB::bind_method("shrink_x2", &Image::shrink_x2);
    ClassDB::bind_method("crop", &Image::crop);
    ClassDB::bind_method("flip_x", &Image::flip_x);
    ClassDB::bind_method("flip_y", &Image::flip_y);
    // A script calling generate_mipmaps() gets p_renormalize false.
    ClassDB::bind_method("generate_mipmaps", &Image::generate_mipmaps, DEFVAL(false));
    ClassDB::bind_method("clear_mipmaps", &Image::clear_mipmaps);
    // "create" is the older name of create_empty.
    ClassDB::bind_static_method("Image", "create", &Image::create_empty);
    ClassDB::bind_static_method("Image", "create_empty", &Image::create_empty);
    ClassDB::bind_static_method("Image", "create_from_data", &Image::create_from_data);
    // set_data is bound but initialize_data is not; create_empty and create_from_data cover
    // construction.
    ClassDB::bind_method("set_data", &Image::set_data);
    ClassDB::bind_method("is_empty", &Image::is_empty);
    // load fills this image in place, while load_from_file is static and returns a new one.
    ClassDB::bind_method("load", &Image::load);
    ClassDB::bind_static_method("Image", "load_from_file", &Image::load_from_file);
    ClassDB::bind_method("save_png", &Image::save_png);
    ClassDB::bind_method("save_png_to_buffer", &Image::save_png_to_buffer);
    // Quality 0.75 here matches the header default for both JPEG methods.
    ClassDB::bind_method("save_jpg", &Image::save_jpg, DEFVAL(0.75));
    ClassDB::bind_method("save_jpg_to_buffer", &Image::save_jpg_to_buffer, DEFVAL(0.75));
    ClassDB::bind_method("save_exr", &Image::save_exr, DEFVAL(false));
    ClassDB::bind_method("save_exr_to_buffer", &Image::save_exr_to_buffer, DEFVAL(false));
    ClassDB::bind_method("save_dds", &Image::save_dds);
    ClassDB::bind_method("save_dds_to_buffer", &Image::save_dds_to_buffer);
    // The two DEFVALs map in order to p_lossy (false) and p_quality (0.75), so a script passing
    // one argument sets only lossy.
    ClassDB::bind_method("save_webp", &Image::save_webp, DEFVAL(false), DEFVAL(0.75));
    ClassDB::bind_method("save_webp_to_buffer", &Image::save_webp_to_buffer, DEFVAL(false), DEFVAL(0.75));
    ClassDB::bind_method("detect_alpha", &Image::detect_alpha);
    ClassDB::bind_method("is_invisible", &Image::is_invisible);
    ClassDB::bind_method("detect_used_channels", &Image::detect_used_channels, DEFVAL(COMPRESS_SOURCE_GENERIC));
    // p_mode stays required; the defaults, in order, are COMPRESS_SOURCE_GENERIC and
    // ASTC_FORMAT_4x4.
    ClassDB::bind_method("compress", &Image::compress, DEFVAL(COMPRESS_SOURCE_GENERIC), DEFVAL(ASTC_FORMAT_4x4));
    // Mode and channels are required; only the ASTC block size has a default.
    ClassDB::bind_method("compress_from_channels", &Image::compress_from_channels, DEFVAL(ASTC_FORMAT_4x4));
    ClassDB::bind_method("decompress", &Image::decompress);
    ClassDB::bind_method("is_compressed", &Image::is_compressed);
    ClassDB::bind_method("rotate_90", &Image::rotate_90);
    ClassDB::bind_method("rotate_180", &Image::rotate_180);
    ClassDB::bind_method("fix_alpha_edges", &Image::fix_alpha_edges);
    ClassDB::bind_method("premultiply_alpha", &Image::premultiply_alpha);
    ClassDB::bind_method("srgb_to_linear", &Image::srgb_to_linear);
    ClassDB::bind_method("linear_to_srgb", &Image::linear_to_srgb);
    ClassDB::bind_method("normal_map_to_xy", &Image::normal_map_to_xy);
    // rgbe_to_srgb returns a new Image instead of changing this one.
    ClassDB::bind_method("rgbe_to_srgb", &Image::rgbe_to_srgb);
    ClassDB::bind_method("bump_map_to_normal_map", &Image::bump_map_to_normal_map, DEFVAL(1.0));
    ClassDB::bind_method("compute_image_metrics", &Image::compute_image_metrics);
    ClassDB::bind_method("blit_rect", &Image::blit_rect);
    ClassDB::bind_method("blit_rect_mask", &Image::blit_rect_mask);
    ClassDB::bind_method("blend_rect", &Image::blend_rect);
    ClassDB::bind_method("blend_rect_mask", &Image::blend_rect_mask);
    ClassDB::bind_method("fill", &Image::fill);
    ClassDB::bind_method("fill_rect", &Image::fill_rect);
    ClassDB::bind_method("get_used_rect", &Image::get_used_rect);
    ClassDB::bind_method("get_region", &Image::get_region);
    // The C++ copy_internals_from is exposed under the shorter script name copy_from.
    ClassDB::bind_method("copy_from", &Image::copy_internals_from);
    // ADD_PROPERTY below names these two by string, so those strings must match the names bound
    // here.
    ClassDB::bind_method("_set_data", &Image::_set_data);
    ClassDB::bind_method("_get_data", &Image::_get_data);
    // The property's Variant::DICTIONARY type is the form _get_data returns and _set_data takes;
    // PROPERTY_USAGE_STORAGE marks it for storage.
    ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "_set_data",
                 "_get_data");
    ClassDB::bind_method("get_pixelv", &Image::get_pixelv);
    ClassDB::bind_method("get_pixel", &Image::get_pixel);
    ClassDB::bind_method("set_pixelv", &Image::set_pixelv);
    ClassDB::bind_method("set_pixel", &Image::set_pixel);
    ClassDB::bind_method("adjust_bcs", &Image::adjust_bcs);
    // One loader per format; each fills this image and returns an Error.
    ClassDB::bind_method("load_png_from_buffer", &Image::load_png_from_buffer);
    ClassDB::bind_method("load_jpg_from_buffer", &Image::load_jpg_from_buffer);
    ClassDB::bind_method("load_webp_from_buffer", &Image::load_webp_from_buffer);
    ClassDB::bind_method("load_tga_from_buffer", &Image::load_tga_from_buffer);
    ClassDB::bind_method("load_bmp_from_buffer", &Image::load_bmp_from_buffer);
    ClassDB::bind_method("load_ktx_from_buffer", &Image::load_ktx_from_buffer);
    ClassDB::bind_method("load_dds_from_buffer", &Image::load_dds_from_buffer);
    ClassDB::bind_method("load_exr_from_buffer", &Image::load_exr_from_buffer);
    // Only the SVG loaders carry a scale, defaulting to 1.0 as in the header.
    ClassDB::bind_method("load_svg_from_buffer", &Image::load_svg_from_buffer, DEFVAL(1.0));
    ClassDB::bind_method("load_svg_from_string", &Image::load_svg_from_string, DEFVAL(1.0));

    // MAX_PIXELS stays C++-only; scripts see just the per-side limits.
    BIND_CONSTANT(MAX_WIDTH);
    BIND_CONSTANT(MAX_HEIGHT);

    // Formats are published under their own names, including the FORMAT_MAX sentinel.
    BIND_ENUM_CONSTANT(FORMAT_L8);
    BIND_ENUM_CONSTANT(FORMAT_LA8);
    BIND_ENUM_CONSTANT(FORMAT_R8);
    BIND_ENUM_CONSTANT(FORMAT_RG8);
    BIND_ENUM_CONSTANT(FORMAT_RGB8);
    BIND_ENUM_CONSTANT(FORMAT_RGBA8);
    BIND_ENUM_CONSTANT(FORMAT_RGBA4444);
    BIND_ENUM_CONSTANT(FORMAT_RGB565);
    BIND_ENUM_CONSTANT(FORMAT_RF);
    BIND_ENUM_CONSTANT(FORMAT_RGF);
    BIND_ENUM_CONSTANT(FORMAT_RGBF);
    BIND_ENUM_CONSTANT(FORMAT_RGBAF);
    BIND_ENUM_CONSTANT(FORMAT_RH);
    BIND_ENUM_CONSTANT(FORMAT_RGH);
    BIND_ENUM_CONSTANT(FORMAT_RGBH);
    BIND_ENUM_CONSTANT(FORMAT_RGBAH);
    BIND_ENUM_CONSTANT(FORMAT_RGBE9995);
    BIND_ENUM_CONSTANT(FORMAT_DXT1);
    BIND_ENUM_CONSTANT(FORMAT_DXT3);
    BIND_ENUM_CONSTANT(FORMAT_DXT5);
    BIND_ENUM_CONSTANT(FORMAT_RGTC_R);
    BIND_ENUM_CONSTANT(FORMAT_RGTC_RG);
    BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBA);
    BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBF);
    BIND_ENUM_CONSTANT(FORMAT_BPTC_RGBFU);
    BIND_ENUM_CONSTANT(FORMAT_ETC);
    BIND_ENUM_CONSTANT(FORMAT_ETC2_R11);
    BIND_ENUM_CONSTANT(FORMAT_ETC2_R11S);
    BIND_ENUM_CONSTANT(FORMAT_ETC2_RG11);
    BIND_ENUM_CONSTANT(FORMAT_ETC2_RG11S);
    BIND_ENUM_CONSTANT(FORMAT_ETC2_RGB8);
    BIND_ENUM_CONSTANT(FORMAT_ETC2_RGBA8);
    BIND_ENUM_CONSTANT(FORMAT_ETC2_RGB8A1);
    BIND_ENUM_CONSTANT(FORMAT_ETC2_RA_AS_RG);
    BIND_ENUM_CONSTANT(FORMAT_DXT5_RA_AS_RG);
    BIND_ENUM_CONSTANT(FORMAT_ASTC_4x4);
    BIND_ENUM_CONSTANT(FORMAT_ASTC_4x4_HDR);
    BIND_ENUM_CONSTANT(FORMAT_ASTC_8x8);
    BIND_ENUM_CONSTANT(FORMAT_ASTC_8x8_HDR);
    BIND_ENUM_CONSTANT(FORMAT_R16);
    BIND_ENUM_CONSTANT(FORMAT_RG16);
    BIND_ENUM_CONSTANT(FORMAT_RGB16);
    BIND_ENUM_CONSTANT(FORMAT_RGBA16);
    BIND_ENUM_CONSTANT(FORMAT_R16I);
    BIND_ENUM_CONSTANT(FORMAT_RG16I);
    BIND_ENUM_CONSTANT(FORMAT_RGB16I);
    BIND_ENUM_CONSTANT(FORMAT_RGBA16I);
    BIND_ENUM_CONSTANT(FORMAT_MAX);

    BIND_ENUM_CONSTANT(INTERPOLATE_NEAREST);
    BIND_ENUM_CONSTANT(INTERPOLATE_BILINEAR);
    BIND_ENUM_CONSTANT(INTERPOLATE_CUBIC);
    BIND_ENUM_CONSTANT(INTERPOLATE_TRILINEAR);
    BIND_ENUM_CONSTANT(INTERPOLATE_LANCZOS);

    BIND_ENUM_CONSTANT(ALPHA_NONE);
    BIND_ENUM_CONSTANT(ALPHA_BIT);
    BIND_ENUM_CONSTANT(ALPHA_BLEND);

    // COMPRESS_MAX is published along with the five modes.
    BIND_ENUM_CONSTANT(COMPRESS_S3TC);
    BIND_ENUM_CONSTANT(COMPRESS_ETC);
    BIND_ENUM_CONSTANT(COMPRESS_ETC2);
    BIND_ENUM_CONSTANT(COMPRESS_BPTC);
    BIND_ENUM_CONSTANT(COMPRESS_ASTC);
    BIND_ENUM_CONSTANT(COMPRESS_MAX);

    BIND_ENUM_CONSTANT(USED_CHANNELS_L);
    BIND_ENUM_CONSTANT(USED_CHANNELS_LA);
    BIND_ENUM_CONSTANT(USED_CHANNELS_R);
    BIND_ENUM_CONSTANT(USED_CHANNELS_RG);
    BIND_ENUM_CONSTANT(USED_CHANNELS_RGB);
    BIND_ENUM_CONSTANT(USED_CHANNELS_RGBA);

    // Only the three sources are published; COMPRESS_SOURCE_MAX is left out.
    BIND_ENUM_CONSTANT(COMPRESS_SOURCE_GENERIC);
    BIND_ENUM_CONSTANT(COMPRESS_SOURCE_SRGB);
    BIND_ENUM_CONSTANT(COMPRESS_SOURCE_NORMAL);

    // Image3DValidateError receives no enumerator bindings here.
    BIND_ENUM_CONSTANT(ASTC_FORMAT_4x4);
    BIND_ENUM_CONSTANT(ASTC_FORMAT_8x8);
}
