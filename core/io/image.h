/*
 * Declares the Image resource, which keeps a pixel format, a width and height, a mipmap flag and
 * one byte buffer, plus the enumerations for formats, filters, alpha, compression and 3D
 * validation results. Static helpers describe formats and the byte layout of a mipmap chain from
 * width, height and format alone, so they need no instance. Instance methods read and write
 * pixels, reshape, composite and recolour the picture, and load, save, compress or decompress it.
 * Codec and compressor work goes through static function pointers that start null. _bind_methods
 * registers the script-facing members and enumerators, mirroring the default arguments given here.
 */
#pragma once

#include "core/core_constants.h" // describes ClockDirection, the turn direction of rotate_90
#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/face3.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/object/type_info.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"

// A picture in memory: one pixel format, a size, and one byte buffer holding
// level 0 followed, when `mipmaps` is set, by every smaller level down to 1x1.
class Image : public Resource {
    ZYCLASS(Image, Resource);

public:
    // Each side may reach 1 << 24 = 16,777,216 pixels; _bind_methods exposes only these two limits
    // to scripts.
    static constexpr int MAX_WIDTH = 1 << 24;
    static constexpr int MAX_HEIGHT = 1 << 24;
    // 1 << 28 = 268,435,456 pixels, exactly a 16384 x 16384 square, so a long thin image can reach
    // the per-side limit only while its other side stays small.
    static constexpr int MAX_PIXELS = 1 << 28;

    // The underlying type is int32_t, so a Format is four bytes on every platform. Enumerators
    // count up from 0 in the written order, and FORMAT_MAX equals the number of real formats, 47.
    // Inserting or reordering entries changes the numbers that _bind_methods publishes.
    enum Format : int32_t {
        FORMAT_L8,
        FORMAT_LA8,
        FORMAT_R8,
        FORMAT_RG8,
        FORMAT_RGB8,
        FORMAT_RGBA8,
        FORMAT_RGBA4444,
        FORMAT_RGB565,
        FORMAT_RF,
        FORMAT_RGF,
        FORMAT_RGBF,
        FORMAT_RGBAF,
        FORMAT_RH,
        FORMAT_RGH,
        FORMAT_RGBH,
        FORMAT_RGBAH,
        FORMAT_RGBE9995,
        FORMAT_DXT1,
        FORMAT_DXT3,
        FORMAT_DXT5,
        FORMAT_RGTC_R,
        FORMAT_RGTC_RG,
        FORMAT_BPTC_RGBA,
        FORMAT_BPTC_RGBF,
        FORMAT_BPTC_RGBFU,
        FORMAT_ETC,
        FORMAT_ETC2_R11,
        FORMAT_ETC2_R11S,
        FORMAT_ETC2_RG11,
        FORMAT_ETC2_RG11S,
        FORMAT_ETC2_RGB8,
        FORMAT_ETC2_RGBA8,
        FORMAT_ETC2_RGB8A1,
        FORMAT_ETC2_RA_AS_RG,
        FORMAT_DXT5_RA_AS_RG,
        FORMAT_ASTC_4x4,
        FORMAT_ASTC_4x4_HDR,
        FORMAT_ASTC_8x8,
        FORMAT_ASTC_8x8_HDR,
        FORMAT_R16,
        FORMAT_RG16,
        FORMAT_RGB16,
        FORMAT_RGBA16,
        FORMAT_R16I,
        FORMAT_RG16I,
        FORMAT_RGB16I,
        FORMAT_RGBA16I,
        FORMAT_MAX,
    };

    // Filter chosen by resize and resize_to_po2; both default to INTERPOLATE_BILINEAR.
    enum Interpolation {
        INTERPOLATE_NEAREST,
        INTERPOLATE_BILINEAR,
        INTERPOLATE_CUBIC,
        INTERPOLATE_TRILINEAR,
        INTERPOLATE_LANCZOS,
    };

    // Result type of detect_alpha.
    enum AlphaMode {
        ALPHA_NONE,
        ALPHA_BIT,
        ALPHA_BLEND,
    };

    // COMPRESS_MAX equals the count of modes, 5, and is itself bound for scripts.
    enum CompressMode {
        COMPRESS_S3TC,
        COMPRESS_ETC,
        COMPRESS_ETC2,
        COMPRESS_BPTC,
        COMPRESS_ASTC,
        COMPRESS_MAX,
    };

    // compress and detect_used_channels take one of these, COMPRESS_SOURCE_GENERIC by default;
    // COMPRESS_SOURCE_MAX, 3, is not bound for scripts.
    enum CompressSource {
        COMPRESS_SOURCE_GENERIC,
        COMPRESS_SOURCE_SRGB,
        COMPRESS_SOURCE_NORMAL,
        COMPRESS_SOURCE_MAX,
    };

    // Returned by detect_used_channels and taken by compress_from_channels and by five of the
    // seven compressor hooks, so a detected value can be passed straight on.
    enum UsedChannels {
        USED_CHANNELS_L,
        USED_CHANNELS_LA,
        USED_CHANNELS_R,
        USED_CHANNELS_RG,
        USED_CHANNELS_RGB,
        USED_CHANNELS_RGBA,
    };

    // Block size given to compress, compress_from_channels and the ASTC compressor hook; both
    // methods default to ASTC_FORMAT_4x4.
    enum ASTCFormat {
        ASTC_FORMAT_4x4,
        ASTC_FORMAT_8x8,
    };

    // Result of validate_3d_image; get_3d_image_validation_error_text turns it into text.
    // VALIDATE_3D_OK is 0, so it is the only value that converts to false.
    enum Image3DValidateError {
        VALIDATE_3D_OK,
        VALIDATE_3D_EMPTY_IMAGE,
        VALIDATE_3D_MISSING_IMAGES,
        VALIDATE_3D_TOO_MANY_IMAGES,
        VALIDATE_3D_SIZE_MISMATCH,
        VALIDATE_3D_FORMAT_MISMATCH,
        VALIDATE_3D_HAS_MIPMAPS,
    };

    // Codec and compressor modules install these at start-up; until then the
    // matching methods report that the service is unavailable.
    typedef Error (*SavePNGFunc)(const String &p_path, const Ref<Image> &p_img);
    // Each file saver has a buffer twin with the same extra arguments minus the path, which
    // returns the encoded bytes instead of an Error.
    typedef Vector<uint8_t> (*SavePNGBufferFunc)(const Ref<Image> &p_img);
    typedef Error (*SaveJPGFunc)(const String &p_path, const Ref<Image> &p_img, float p_quality);
    typedef Vector<uint8_t> (*SaveJPGBufferFunc)(const Ref<Image> &p_img, float p_quality);
    typedef Error (*SaveEXRFunc)(const String &p_path, const Ref<Image> &p_img, bool p_grayscale);
    typedef Vector<uint8_t> (*SaveEXRBufferFunc)(const Ref<Image> &p_img, bool p_grayscale);
    typedef Error (*SaveDDSFunc)(const String &p_path, const Ref<Image> &p_img);
    typedef Vector<uint8_t> (*SaveDDSBufferFunc)(const Ref<Image> &p_img);
    typedef Error (*SaveWebPFunc)(const String &p_path, const Ref<Image> &p_img, bool p_lossy, float p_quality);
    typedef Vector<uint8_t> (*SaveWebPBufferFunc)(const Ref<Image> &p_img, bool p_lossy, float p_quality);

    // As C++17 inline static members, each hook has one program-wide definition made right here,
    // starting as nullptr.
    static inline SavePNGFunc save_png_func = nullptr;
    static inline SavePNGBufferFunc save_png_buffer_func = nullptr;
    static inline SaveJPGFunc save_jpg_func = nullptr;
    static inline SaveJPGBufferFunc save_jpg_buffer_func = nullptr;
    static inline SaveEXRFunc save_exr_func = nullptr;
    static inline SaveEXRBufferFunc save_exr_buffer_func = nullptr;
    static inline SaveDDSFunc save_dds_func = nullptr;
    static inline SaveDDSBufferFunc save_dds_buffer_func = nullptr;
    static inline SaveWebPFunc save_webp_func = nullptr;
    static inline SaveWebPBufferFunc save_webp_buffer_func = nullptr;

    // The two _rd variants return an Error while the other compressors return nothing. The ETC1
    // hook takes no channel hint, and the ASTC hook takes a block size instead.
    static inline void (*_image_compress_bc_func)(Image *, UsedChannels) = nullptr;
    static inline Error (*_image_compress_bc_rd_func)(Image *, UsedChannels) = nullptr;
    static inline void (*_image_compress_bptc_func)(Image *, UsedChannels) = nullptr;
    static inline Error (*_image_compress_bptc_rd_func)(Image *, UsedChannels) = nullptr;
    static inline void (*_image_compress_etc1_func)(Image *) = nullptr;
    static inline void (*_image_compress_etc2_func)(Image *, UsedChannels) = nullptr;
    static inline void (*_image_compress_astc_func)(Image *, ASTCFormat) = nullptr;

    // Decompressor hooks take only the image and report nothing back.
    static inline void (*_image_decompress_bc)(Image *) = nullptr;
    static inline void (*_image_decompress_bptc)(Image *) = nullptr;
    static inline void (*_image_decompress_etc1)(Image *) = nullptr;
    static inline void (*_image_decompress_etc2)(Image *) = nullptr;
    static inline void (*_image_decompress_astc)(Image *) = nullptr;

    // Decoders of encoded files held in memory; each returns null when it
    // cannot decode the bytes.
    typedef Ref<Image> (*ImageMemLoadFunc)(const uint8_t *p_bytes, int p_size);
    typedef Ref<Image> (*ScalableImageMemLoadFunc)(const uint8_t *p_bytes, int p_size, float p_scale);

    // This unpacker shares the pointer-and-length signature of the loaders, unlike png_unpacker
    // below, which takes a whole Vector.
    static inline ImageMemLoadFunc _png_mem_loader_func = nullptr;
    static inline ImageMemLoadFunc _png_mem_unpacker_func = nullptr;
    static inline ImageMemLoadFunc _jpg_mem_loader_func = nullptr;
    static inline ImageMemLoadFunc _webp_mem_loader_func = nullptr;
    static inline ImageMemLoadFunc _tga_mem_loader_func = nullptr;
    static inline ImageMemLoadFunc _bmp_mem_loader_func = nullptr;
    static inline ImageMemLoadFunc _exr_mem_loader_func = nullptr;
    static inline ImageMemLoadFunc _ktx_mem_loader_func = nullptr;
    static inline ImageMemLoadFunc _dds_mem_loader_func = nullptr;
    // The only hook of the scalable type; load_svg_from_buffer and load_svg_from_string carry its
    // scale, 1.0 by default.
    static inline ScalableImageMemLoadFunc _svg_scalable_mem_loader_func = nullptr;

    // Lossless image data inside texture files, packed and unpacked by the
    // codecs; null (or empty) on failure.
    typedef Ref<Image> (*ImageUnpacker)(const Vector<uint8_t> &p_data);
    typedef Vector<uint8_t> (*ImagePacker)(const Ref<Image> &p_image);
    static inline ImageUnpacker png_unpacker = nullptr;
    static inline ImagePacker png_packer = nullptr;

private:
    // A default-constructed image keeps these initialisers: FORMAT_L8, 0 x 0, no mipmaps and an
    // empty buffer.
    Format format = FORMAT_L8;
    // is_empty tests only this buffer, so an image with a width and height but no bytes still
    // counts as empty.
    Vector<uint8_t> data;
    int width = 0;
    int height = 0;
    // Read back through has_mipmaps; it tells whether the smaller levels follow level 0 in data.
    bool mipmaps = false;

    // Takes over another image's fields, sharing its buffer.
    void _take_over(const Image &p_from);
    void _shrink_without_mipmaps();
    // The checks the masked copy and blend share, in order; each failure reports.
    bool _masked_operands_valid(const Ref<Image> &p_src, const Ref<Image> &p_mask, const char *p_operation) const;
    // Receives the decoder as an argument, so one body can serve loaders that differ only in the
    // hook they pass.
    Error _load_from_buffer(const Vector<uint8_t> &p_buffer, ImageMemLoadFunc p_loader);
    Error _load_from_optional_module(const Vector<uint8_t> &p_buffer, ImageMemLoadFunc p_loader,
                                     const char *p_hook_name, const char *p_module_message);

protected:
    static void _bind_methods();
    Ref<Resource> _duplicate(const DuplicateParams &p_params) const override;

public:
    // --- Format queries ------------------------------------------------------
    static int get_format_pixel_size(Format p_format);
    static int get_format_block_size(Format p_format);
    static int get_format_pixel_rshift(Format p_format);
    // Writes its two results through references instead of returning them.
    static void get_format_min_pixel_size(Format p_format, int &r_width, int &r_height);
    // is_compressed applies this to the image's own format.
    static bool is_format_compressed(Format p_format);
    static String get_format_name(Format p_format);

    // --- Chain layout -----------------------------------------------------------
    static int64_t _get_dst_image_size(int p_width, int p_height, Format p_format, int &r_mipmaps, int p_mipmaps = -1,
                                       int *r_mm_width = nullptr, int *r_mm_height = nullptr);
    // p_mipmaps defaults to false.
    static int64_t get_image_data_size(int p_width, int p_height, Format p_format, bool p_mipmaps = false);
    static int get_image_required_mipmaps(int p_width, int p_height, Format p_format);
    static int64_t get_image_mipmap_offset(int p_width, int p_height, Format p_format, int p_mipmap);
    // Like get_image_mipmap_offset, but also writes that level's width and height through the
    // references.
    static int64_t get_image_mipmap_offset_and_dimensions(int p_width, int p_height, Format p_format, int p_mipmap,
                                                          int &r_width, int &r_height);

    // Checks a list of slices against an expected format, size, depth and mipmap flag and answers
    // with one Image3DValidateError.
    static Image3DValidateError validate_3d_image(Format p_format, int p_width, int p_height, int p_depth,
                                                  bool p_mipmaps, const Vector<Ref<Image>> &p_images);
    static String get_3d_image_validation_error_text(Image3DValidateError p_error);

    // Static factories returning a new reference; create_from_data takes the caller's bytes.
    // Scripts reach create_empty under both "create" and "create_empty".
    static Ref<Image> create_empty(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
    static Ref<Image> create_from_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format,
                                       const Vector<uint8_t> &p_data);

    // Keeps the member initialisers, giving an empty L8 image of 0 x 0.
    Image() = default;
    // Decodes an in-memory PNG, JPEG or WebP file through the first codec
    // that accepts it; empty when none does.
    Image(const uint8_t *p_bytes, int p_size);
    // These two take the same arguments as the two initialize_data overloads.
    Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
    Image(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);

    void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format);
    void initialize_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);
    // Same parameter list as the second initialize_data; set_data is bound for scripts and
    // initialize_data is not.
    void set_data(int p_width, int p_height, bool p_use_mipmaps, Format p_format, const Vector<uint8_t> &p_data);

    int get_width() const { return width; }
    int get_height() const { return height; }
    Vector2i get_size() const { return Vector2i(width, height); }
    Format get_format() const { return format; }
    bool has_mipmaps() const { return mipmaps; }
    bool is_empty() const { return data.is_empty(); }
    bool is_compressed() const { return is_format_compressed(format); }
    int get_mipmap_count() const;
    int64_t get_mipmap_offset(int p_mipmap) const;
    // Describe one level's byte range in data as an offset plus a length; the longer form also
    // reports the level's width and height.
    void get_mipmap_offset_and_size(int p_mipmap, int64_t &r_offset, int64_t &r_size) const;
    void get_mipmap_offset_size_and_dimensions(int p_mipmap, int64_t &r_offset, int64_t &r_size, int &r_width,
                                               int &r_height) const;
    Vector<uint8_t> get_data() const { return data; }
    int64_t get_data_size() const { return data.size(); }
    const uint8_t *ptr() const { return data.ptr(); }
    // Writable access exists only on a non-const image.
    uint8_t *ptrw() { return data.ptrw(); }

    // --- Pixels ---------------------------------------------------------------------
    static float half_bits_to_float(uint16_t p_half);
    static uint16_t float_to_half_bits(float p_float);
    // Packs a Color into a single 32-bit word.
    static uint32_t pack_rgbe9995(const Color &p_color);
    // Reads four inputs through p_a to p_d and writes one result through p_out.
    static void average_4_half(uint16_t *p_out, const uint16_t *p_a, const uint16_t *p_b, const uint16_t *p_c,
                               const uint16_t *p_d);
    static void renormalize_half(uint16_t *p_rgb);
    // Pixel codings of any uncompressed format, without checks.
    static Color decode_pixel(Format p_format, const uint8_t *p_level, uint32_t p_index);
    static void encode_pixel(Format p_format, uint8_t *p_level, uint32_t p_index, const Color &p_color);

    // Unlike decode_pixel and encode_pixel, these take no format argument.
    Color _get_color_at_ofs(const uint8_t *p_ptr, uint32_t p_ofs) const;
    void _set_color_at_ofs(uint8_t *p_ptr, uint32_t p_ofs, const Color &p_color);
    // get_pixelv and set_pixelv forward their Vector2i's x and y to these.
    Color get_pixel(int p_x, int p_y) const;
    Color get_pixelv(const Vector2i &p_point) const { return get_pixel(p_point.x, p_point.y); }
    void set_pixel(int p_x, int p_y, const Color &p_color);
    void set_pixelv(const Vector2i &p_point, const Color &p_color) { set_pixel(p_point.x, p_point.y, p_color); }

    // --- Mipmaps, conversion, resizing ----------------------------------------------------
    Error generate_mipmaps(bool p_renormalize = false);
    void clear_mipmaps();
    void convert(Format p_new_format);
    // Both resizers default to INTERPOLATE_BILINEAR, and resize_to_po2 also defaults p_square to
    // false.
    void resize(int p_width, int p_height, Interpolation p_interpolation = INTERPOLATE_BILINEAR);
    void resize_to_po2(bool p_square = false, Interpolation p_interpolation = INTERPOLATE_BILINEAR);

    // --- Geometry and regions ---------------------------------------------------------------
    void crop_from_point(int p_x, int p_y, int p_width, int p_height);
    // crop takes only a new size, while crop_from_point also takes a starting corner.
    void crop(int p_width, int p_height);
    void rotate_90(ClockDirection p_direction);
    void rotate_180();
    void flip_x();
    void flip_y();
    void shrink_x2();
    // p_src_rect is given in the source's pixel coordinates and p_dest in this image's.
    void blit_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
    // Const and returning a new image, so the source stays unchanged.
    Ref<Image> get_region(const Rect2i &p_region) const;
    Rect2i get_used_rect() const;
    bool is_invisible() const;
    AlphaMode detect_alpha() const;

    // --- Dictionary form and copies ----------------------------------------------------------
    Dictionary _get_data() const;
    void _set_data(const Dictionary &p_data);
    // Exposed to scripts as copy_from.
    void copy_internals_from(const Ref<Image> &p_image);
    // Const; hands back the chosen level as a separate image.
    Ref<Image> get_image_from_mipmap(int p_mipmap) const;

    // --- Compositing ------------------------------------------------------------------------
    void blit_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect,
                        const Vector2i &p_dest);
    void blend_rect(const Ref<Image> &p_src, const Rect2i &p_src_rect, const Vector2i &p_dest);
    void blend_rect_mask(const Ref<Image> &p_src, const Ref<Image> &p_mask, const Rect2i &p_src_rect,
                         const Vector2i &p_dest);
    void fill(const Color &p_color);
    // fill covers the whole image; fill_rect covers only p_rect.
    void fill_rect(const Rect2i &p_rect, const Color &p_color);

    // --- Colour and channel transforms --------------------------------------------------------
    void adjust_bcs(float p_brightness, float p_contrast, float p_saturation);
    void fix_alpha_edges();
    void premultiply_alpha();
    void srgb_to_linear();
    void linear_to_srgb();
    void normal_map_to_xy();
    // Returns a new image instead of changing this one, unlike the other transforms here, which
    // return nothing.
    Ref<Image> rgbe_to_srgb();
    // p_bump_scale defaults to 1.0, matching its binding.
    void bump_map_to_normal_map(float p_bump_scale = 1.0);
    void convert_ra_rgba8_to_rg();

    // --- Metrics ----------------------------------------------------------------------------------
    Dictionary compute_image_metrics(const Ref<Image> &p_compared_image, bool p_luma_metric);

    // --- Loading ----------------------------------------------------------------------------------
    Error load(const String &p_path);
    static Ref<Image> load_from_file(const String &p_path);
    Error load_png_from_buffer(const Vector<uint8_t> &p_array);
    Error load_jpg_from_buffer(const Vector<uint8_t> &p_array);
    Error load_webp_from_buffer(const Vector<uint8_t> &p_array);
    Error load_tga_from_buffer(const Vector<uint8_t> &p_array);
    Error load_bmp_from_buffer(const Vector<uint8_t> &p_array);
    Error load_ktx_from_buffer(const Vector<uint8_t> &p_array);
    Error load_dds_from_buffer(const Vector<uint8_t> &p_array);
    Error load_exr_from_buffer(const Vector<uint8_t> &p_array);
    Error load_svg_from_buffer(const Vector<uint8_t> &p_array, float p_scale = 1.0);
    Error load_svg_from_string(const String &p_svg_str, float p_scale = 1.0);

    // --- Codecs and compressors -----------------------------------------------------------
    Error save_png(const String &p_path) const;
    Vector<uint8_t> save_png_to_buffer() const;
    Error save_jpg(const String &p_path, float p_quality = 0.75) const;
    Vector<uint8_t> save_jpg_to_buffer(float p_quality = 0.75) const;
    Error save_exr(const String &p_path, bool p_grayscale = false) const;
    Vector<uint8_t> save_exr_to_buffer(bool p_grayscale = false) const;
    Error save_dds(const String &p_path) const;
    Vector<uint8_t> save_dds_to_buffer() const;
    Error save_webp(const String &p_path, bool p_lossy = false, float p_quality = 0.75) const;
    Vector<uint8_t> save_webp_to_buffer(bool p_lossy = false, float p_quality = 0.75) const;

    Error decompress();
    // Static and keyed by a format tag string, not by a Format value.
    static bool can_decompress(const String &p_format_tag);
    // p_source defaults to COMPRESS_SOURCE_GENERIC and p_astc_format to ASTC_FORMAT_4x4.
    Error compress(CompressMode p_mode, CompressSource p_source = COMPRESS_SOURCE_GENERIC,
                   ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
    // Takes the channel set directly instead of a source kind.
    Error compress_from_channels(CompressMode p_mode, UsedChannels p_channels,
                                 ASTCFormat p_astc_format = ASTC_FORMAT_4x4);
    // Its result has the type that compress_from_channels takes.
    UsedChannels detect_used_channels(CompressSource p_source = COMPRESS_SOURCE_GENERIC) const;
};

// All eight nested enumerations are cast so that values of their types can pass through Variant in
// bound calls.
VARIANT_ENUM_CAST(Image::Format);
VARIANT_ENUM_CAST(Image::Interpolation);
VARIANT_ENUM_CAST(Image::AlphaMode);
VARIANT_ENUM_CAST(Image::CompressMode);
VARIANT_ENUM_CAST(Image::CompressSource);
VARIANT_ENUM_CAST(Image::UsedChannels);
VARIANT_ENUM_CAST(Image::ASTCFormat);
VARIANT_ENUM_CAST(Image::Image3DValidateError);
