/*
 * Checks the size arithmetic of the Image class and the checks made on creation. Covered are
 * per-format chain sizes and mipmap level counts, mipmap offsets and dimensions in both their
 * static and per-image forms, the format table columns, refused dimensions and data sizes with
 * their exact report texts, buffer sharing on creation, 3D slice validation, duplicate, and script
 * registration through ClassDB. Expected numbers are full byte counts summed over every mipmap
 * level down to 1x1.
 */
#include "image_test_utils.h"

#include "core/object/class_db.h"

namespace {

// Expected sizes for one layout: level0 is the base level's bytes, chain covers every level, and
// levels is the mipmap count below the base.
struct ChainCase {
    int width;
    int height;
    Image::Format format;
    int64_t level0;
    int64_t chain;
    int levels;
};

TEST(ImageData, ChainSizesAndLevelCountsPerFormat) {
    // Worked through for 256x128 RGBA8: the base is 256*128*4 = 131072. The 8 levels below it
    // (128x64 down to 1x1) add 32768 + 8192 + 2048 + 512 + 128 + 32 + 8 + 4, giving 174764. For
    // 10x6 DXT1, sizes round up to whole 4x4 blocks at half a byte per pixel: 12x8/2 = 48, then
    // 5x3 -> 16, 2x1 -> 8 and 1x1 -> 8, giving 80. For 5x3 RGB8: 45 + 6 + 3 = 54.
    const ChainCase cases[] = {
        {256, 128, Image::FORMAT_RGBA8, 131072, 174764, 8},
        {10, 6, Image::FORMAT_DXT1, 48, 80, 3},
        {5, 3, Image::FORMAT_RGB8, 45, 54, 2},
        {1, 1, Image::FORMAT_DXT1, 8, 8, 0},
        {1, 1, Image::FORMAT_DXT5, 16, 16, 0},
        {1, 1, Image::FORMAT_ASTC_8x8, 16, 16, 0},
        {1, 1, Image::FORMAT_ASTC_8x8_HDR, 64, 64, 0},
        {4, 4, Image::FORMAT_RGBA8, 64, 84, 2},
        {4, 4, Image::FORMAT_RGBAF, 256, 336, 2},
        {4, 4, Image::FORMAT_L8, 16, 21, 2},
        {3, 1, Image::FORMAT_RGBH, 18, 24, 1},
    };
    for (const ChainCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                     Image::get_format_name(c.format).utf8().get_data());
        // A level count of 0 means the chain equals level 0, as in every 1x1 row.
        EXPECT_EQ(Image::get_image_data_size(c.width, c.height, c.format, false), c.level0);
        EXPECT_EQ(Image::get_image_required_mipmaps(c.width, c.height, c.format), c.levels);
        EXPECT_EQ(Image::get_image_data_size(c.width, c.height, c.format, true), c.chain);
    }
}

TEST(ImageData, HugeChainIsCountedWithoutOverflow) {
    // 2^24 x 16 single bytes: level 0 alone is 2^28 bytes; the whole chain adds
    // 2^27 + 2^26 + ... plus the 1-pixel-high tail, all beyond 32 bits when summed
    // in a wider format.
    const int64_t level0 = Image::get_image_data_size(16777216, 16, Image::FORMAT_RGBAF, false);
    // RGBAF takes 16 bytes per pixel, so level 0 is 2^24 * 16 * 16 = 2^32 bytes. That only fits if
    // the size is computed in 64 bits.
    EXPECT_EQ(level0, int64_t(16777216) * 16 * 16);
    EXPECT_GT(Image::get_image_data_size(16777216, 16, Image::FORMAT_RGBAF, true), level0);
    // The full 2^24 x 2^24 product is returned here even though creating an image of that size is
    // refused.
    EXPECT_EQ(Image::get_image_data_size(16777216, 16777216, Image::FORMAT_RGBAF, false),
              int64_t(16777216) * 16777216 * 16);
}

TEST(ImageData, MipmapOffsetsAndDimensions) {
    // Static form: small levels of a block format are reported at their real size.
    int w = 0;
    int h = 0;
    // Level 2 of 10x6 follows 48 + 16 bytes and is reported as 2x1. The static form gives the true
    // size, not the 4x4 block it occupies.
    EXPECT_EQ(Image::get_image_mipmap_offset_and_dimensions(10, 6, Image::FORMAT_DXT1, 2, w, h), 64);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(Image::get_image_mipmap_offset_and_dimensions(10, 6, Image::FORMAT_DXT1, 0, w, h), 0);
    EXPECT_EQ(w, 10);
    EXPECT_EQ(Image::get_image_mipmap_offset(256, 128, Image::FORMAT_RGBA8, 1), 131072);
    // Level 2 starts after the 131072-byte base and the 32768-byte 128x64 level.
    EXPECT_EQ(Image::get_image_mipmap_offset(256, 128, Image::FORMAT_RGBA8, 2), 131072 + 32768);

    // Image form: the same bytes, dimensions stop at the block edge.
    Ref<Image> dxt = Image::create_empty(10, 6, true, Image::FORMAT_DXT1);
    ASSERT_EQ(dxt->get_data().size(), 80);
    int64_t offset = 0;
    int64_t size = 0;
    // The image form gives the same offset and an 8-byte size, but reports the level as one whole
    // 4x4 block.
    dxt->get_mipmap_offset_size_and_dimensions(2, offset, size, w, h);
    EXPECT_EQ(offset, 64);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(dxt->get_mipmap_count(), 3);

    Ref<Image> rgb = Image::create_empty(5, 3, true, Image::FORMAT_RGB8);
    // 5x3 RGB8 levels start after 45 bytes (5x3x3) and then after 6 more (2x1x3).
    const int64_t expected_offsets[] = {0, 45, 51};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(rgb->get_mipmap_offset(i), expected_offsets[i]);
    }
    rgb->get_mipmap_offset_and_size(2, offset, size);
    EXPECT_EQ(offset, 51);
    EXPECT_EQ(size, 3);
}

TEST(ImageData, MipmapOffsetOutOfRangeIsRefused) {
    Ref<Image> one = Image::create_empty(1, 1, true, Image::FORMAT_RGBA8);
    // A 1x1 image asked for mipmaps has no levels below its base.
    EXPECT_EQ(one->get_mipmap_count(), 0);
    EXPECT_EQ(one->get_mipmap_offset(0), 0);
    {
        ErrorCapture capture;
        EXPECT_EQ(one->get_mipmap_offset(1), -1);
        // get_mipmap_offset accepts 0 to get_mipmap_count() and returns -1 with one report outside
        // that range, including negative indices.
        EXPECT_EQ(capture.single_error(), "Index p_mipmap = 1 is out of bounds (get_mipmap_count() + 1 = 1).");
    }
    {
        ErrorCapture capture;
        EXPECT_EQ(one->get_mipmap_offset(-1), -1);
        EXPECT_EQ(capture.reports.size(), 1u);
    }
    // The unchecked form counts a further minimum-size level.
    int64_t offset = 0;
    int64_t size = 0;
    one->get_mipmap_offset_and_size(1, offset, size);
    // get_mipmap_offset_and_size skips the range check. For index 1 it places a further 1x1 RGBA8
    // level after the 4-byte base.
    EXPECT_EQ(offset, 4);
    EXPECT_EQ(size, 4);
}

TEST(ImageData, FormatTableColumns) {
    struct Row {
        Image::Format format;
        const char *name;
        int size;
        int block;
        int shift;
    };
    // Expected name, bytes per pixel, block edge and right shift per format, as the table stands.
    // A shift of 1 halves the byte count, so DXT1 uses half a byte per pixel, and ASTC_8x8 with a
    // shift of 2 uses a quarter.
    const Row rows[] = {
        {Image::FORMAT_L8, "Lum8", 1, 1, 0},           {Image::FORMAT_RGB565, "RGBA5551", 2, 1, 0},
        {Image::FORMAT_RGBAF, "RGBAFloat", 16, 1, 0},  {Image::FORMAT_RGBE9995, "RGBE9995", 4, 1, 0},
        {Image::FORMAT_DXT1, "DXT1 RGB8", 1, 4, 1},    {Image::FORMAT_DXT5_RA_AS_RG, "FORMAT_DXT5_RA_AS_RG", 1, 4, 0},
        {Image::FORMAT_ASTC_8x8, "ASTC_8x8", 1, 8, 2}, {Image::FORMAT_ASTC_8x8_HDR, "ASTC_8x8_HDR", 1, 8, 0},
        {Image::FORMAT_RGBA16I, "RGBA16Int", 8, 1, 0},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(Image::get_format_name(row.format), String(row.name));
        EXPECT_EQ(Image::get_format_pixel_size(row.format), row.size) << row.name;
        EXPECT_EQ(Image::get_format_block_size(row.format), row.block) << row.name;
        EXPECT_EQ(Image::get_format_pixel_rshift(row.format), row.shift) << row.name;
    }
    for (int f = 0; f < Image::FORMAT_MAX; f++) {
        // Exactly the format indices 17 through 38 are compressed, checked for every index below
        // FORMAT_MAX.
        EXPECT_EQ(Image::is_format_compressed(Image::Format(f)), f >= 17 && f <= 38) << f;
    }
    // Past the table, the size and block queries return 0 and 1 without a report, while the name
    // query reports once and returns an empty String.
    EXPECT_EQ(Image::get_format_pixel_size(Image::Format(47)), 0);
    EXPECT_EQ(Image::get_format_block_size(Image::Format(47)), 1);
    ErrorCapture capture;
    EXPECT_EQ(Image::get_format_name(Image::Format(47)), String());
    EXPECT_EQ(capture.reports.size(), 1u);
}

struct InitCase {
    int width;
    int height;
    int format;
    const char *condition;
    const char *message;
};

TEST(ImageData, InitialisationChecksReportAndLeaveTheImageEmpty) {
    // For each bad input: the condition text of the first report and the message that follows.
    // 16384 * 16385 = 268451840, which exceeds 268435456. The 65536 * 65536 case is 2^32, which,
    // like the 2^24 square, wraps to 0 in 32 bits. So the pixel check must be made in a wider type
    // to refuse it.
    const InitCase cases[] = {
        {0, 10, Image::FORMAT_RGBA8, "Condition \"p_width <= 0\" is true.",
         "The Image width specified (0 pixels) must be greater than 0 pixels."},
        {4, -3, Image::FORMAT_RGBA8, "Condition \"p_height <= 0\" is true.",
         "The Image height specified (-3 pixels) must be greater than 0 pixels."},
        {16777217, 1, Image::FORMAT_L8, "Condition \"p_width > MAX_WIDTH\" is true.",
         "The Image width specified (16777217 pixels) cannot be greater than 16777216 pixels."},
        {1, 16777217, Image::FORMAT_L8, "Condition \"p_height > MAX_HEIGHT\" is true.",
         "The Image height specified (16777217 pixels) cannot be greater than 16777216 pixels."},
        {16384, 16385, Image::FORMAT_L8, "Condition \"p_width * p_height > MAX_PIXELS\" is true.",
         "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels."},
        // The product would wrap to 0 in 32 bits.
        {16777216, 16777216, Image::FORMAT_L8, "Condition \"p_width * p_height > MAX_PIXELS\" is true.",
         "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels."},
        {65536, 65536, Image::FORMAT_L8, "Condition \"p_width * p_height > MAX_PIXELS\" is true.",
         "Too many pixels for Image. Maximum is 16777216x16777216 = 268435456 pixels."},
        {4, 4, 47, "Index p_format = 47 is out of bounds (FORMAT_MAX = 47).",
         "The Image format specified (47) is out of range. See Image's Format enum."},
    };
    for (const InitCase &c : cases) {
        ErrorCapture capture;
        Ref<Image> image = Image::create_empty(c.width, c.height, false, Image::Format(c.format));
        // create_empty still returns a valid reference when refused, but the image is empty with
        // width 0.
        ASSERT_TRUE(image.is_valid());
        EXPECT_TRUE(image->is_empty());
        EXPECT_EQ(image->get_width(), 0);
        EXPECT_EQ(capture.single_error(), c.condition);
        EXPECT_EQ(image_test_single_message(capture), c.message);
    }
}

TEST(ImageData, LimitsThemselvesPass) {
    // Widths of exactly 2^24 and exactly MAX_PIXELS pixels are allowed; only
    // the sizes are checked here, so a one-byte format keeps the buffer small.
    ErrorCapture capture;
    // A width of exactly 2^24 at height 1 passes every check, because each limit is inclusive.
    Ref<Image> wide = Image::create_empty(16777216, 1, false, Image::FORMAT_L8);
    EXPECT_EQ(wide->get_width(), 16777216);
    EXPECT_TRUE(capture.reports.empty());
}

TEST(ImageData, DataSizeMismatchNamesTheLayout) {
    ErrorCapture capture;
    Ref<Image> image =
        Image::create_from_data(4, 4, true, Image::FORMAT_RGB8, image_test_bytes(std::vector<uint8_t>(10)));
    EXPECT_TRUE(image->is_empty());
    EXPECT_EQ(capture.single_error(), "Method/function failed.");
    // 4x4 RGB8 with mipmaps expects 48 + 12 + 3 = 63 bytes. The message counts the levels below
    // the base.
    EXPECT_EQ(image_test_single_message(capture),
              "Expected Image data size of 4x4x3 (RGB8 with 2 mipmaps) = 63 bytes, got 10 bytes instead.");

    ErrorCapture one_level;
    Image::create_from_data(2, 2, true, Image::FORMAT_L8, image_test_bytes({1, 2}));
    // A single level below the base is worded in the singular: 4 + 1 = 5 bytes.
    EXPECT_EQ(image_test_single_message(one_level),
              "Expected Image data size of 2x2x1 (Lum8 with 1 mipmap) = 5 bytes, got 2 bytes instead.");

    ErrorCapture none;
    Image::create_from_data(2, 2, false, Image::FORMAT_L8, image_test_bytes({1, 2}));
    EXPECT_EQ(image_test_single_message(none),
              "Expected Image data size of 2x2x1 (Lum8 without mipmaps) = 4 bytes, got 2 bytes instead.");
}

TEST(ImageData, InitialisationSharesOrZeroFills) {
    Vector<uint8_t> bytes = image_test_bytes({1, 2, 3, 4});
    Ref<Image> image = Image::create_from_data(2, 2, false, Image::FORMAT_L8, bytes);
    // create_from_data keeps the caller's buffer without copying it.
    EXPECT_EQ(image->ptr(), bytes.ptr()); // adopted, not copied
    image->set_pixel(0, 0, Color(1, 1, 1));
    // The first write copies the buffer, so the caller's Vector keeps 1 and only the image sees
    // 255.
    EXPECT_EQ(bytes[0], 1); // the caller's bytes are not written through
    EXPECT_EQ(image->get_data()[0], 255);

    Ref<Image> blank = Image::create_empty(3, 2, true, Image::FORMAT_RGBA8);
    // 3x2 halves straight to 1x1: one level below level 0.
    EXPECT_EQ(blank->get_data().size(), 24 + 4);
    // A new chain is zero-filled across every level.
    EXPECT_EQ(image_test_bytes_of(blank), std::vector<uint8_t>(28, 0));
    EXPECT_TRUE(blank->has_mipmaps());
    EXPECT_EQ(blank->get_size(), Vector2i(3, 2));

    // A refused constructor leaves an empty image that keeps the flag it was given.
    ErrorCapture capture;
    // The constructor refuses width 0, yet the mipmap flag it was given is still set on the empty
    // result, and the format stays at the default L8.
    Image refused(0, 4, true, Image::FORMAT_RGBA8);
    EXPECT_TRUE(refused.is_empty());
    EXPECT_TRUE(refused.has_mipmaps());
    EXPECT_EQ(refused.get_format(), Image::FORMAT_L8);
}

TEST(ImageData, Validate3DImages) {
    // Builds one square slice. It defaults to RGBA8 without mipmaps, which the 3D checks require
    // of each slice.
    const auto slice = [](int p_size, Image::Format p_format = Image::FORMAT_RGBA8, bool p_mipmaps = false) {
        return Image::create_empty(p_size, p_size, p_mipmaps, p_format);
    };
    Vector<Ref<Image>> list;
    list.push_back(slice(4));
    list.push_back(slice(4));
    list.push_back(slice(2));
    list.push_back(slice(1));
    // A 4x4x2 volume with mipmaps needs 2 slices for the base, 1 for 2x2x1 and 1 for 1x1x1, so 4
    // images in all.
    EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 4, 4, 2, true, list), Image::VALIDATE_3D_OK);

    Vector<Ref<Image>> extra = list;
    extra.push_back(slice(1));
    EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 4, 4, 2, true, extra), Image::VALIDATE_3D_TOO_MANY_IMAGES);

    Vector<Ref<Image>> short_list = list;
    short_list.resize(3);
    EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 4, 4, 2, true, short_list),
              Image::VALIDATE_3D_MISSING_IMAGES);

    // Each replacement puts one fault into slot 1, so that each error code is produced by a single
    // fault: a null image, the wrong format, the wrong size, or mipmaps inside a slice.
    Vector<Ref<Image>> bad = list;
    bad.write[1] = Ref<Image>();
    EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 4, 4, 2, true, bad), Image::VALIDATE_3D_EMPTY_IMAGE);
    bad.write[1] = slice(4, Image::FORMAT_RGB8);
    EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 4, 4, 2, true, bad), Image::VALIDATE_3D_FORMAT_MISMATCH);
    bad.write[1] = slice(3);
    EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 4, 4, 2, true, bad), Image::VALIDATE_3D_SIZE_MISMATCH);
    bad.write[1] = slice(4, Image::FORMAT_RGBA8, true);
    EXPECT_EQ(Image::validate_3d_image(Image::FORMAT_RGBA8, 4, 4, 2, true, bad), Image::VALIDATE_3D_HAS_MIPMAPS);

    EXPECT_EQ(Image::get_3d_image_validation_error_text(Image::VALIDATE_3D_HAS_MIPMAPS),
              String("Image has included mipmaps"));
    // An out-of-range error code maps to an empty String.
    EXPECT_EQ(Image::get_3d_image_validation_error_text(Image::Image3DValidateError(7)), String());
}

TEST(ImageData, DuplicateCopiesThePixels) {
    Ref<Image> image = image_test_make(2, 1, Image::FORMAT_RG8, {1, 2, 3, 4});
    Ref<Image> copy = image->duplicate();
    ASSERT_TRUE(copy.is_valid());
    EXPECT_EQ(copy->get_format(), Image::FORMAT_RG8);
    EXPECT_EQ(copy->get_size(), Vector2i(2, 1));
    copy->set_pixel(0, 0, Color(0, 0, 0));
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{1, 2, 3, 4}));
    // Writing to the copy leaves the original's bytes as they were.
    EXPECT_EQ(image_test_bytes_of(copy), (std::vector<uint8_t>{0, 0, 3, 4}));
}

TEST(ImageData, ClassIsRegisteredWithItsScriptNames) {
    EXPECT_TRUE(ClassDB::class_exists("Image"));
    EXPECT_TRUE(ClassDB::is_parent_class("Image", "Resource"));
    EXPECT_TRUE(ClassDB::has_method("Image", "resize"));
    bool valid = false;
    EXPECT_EQ(ClassDB::get_integer_constant("Image", "INTERPOLATE_LANCZOS", &valid), 4);
    EXPECT_TRUE(valid);
    // Script constants come through ClassDB with the same values as the C++ limits and enum.
    EXPECT_EQ(ClassDB::get_integer_constant("Image", "MAX_WIDTH", &valid), 16777216);
    EXPECT_EQ(ClassDB::get_integer_constant("Image", "FORMAT_RGBA16I", &valid), 46);

    // The script call reaches the resizer with the default filter.
    Ref<Image> image = image_test_make(2, 1, Image::FORMAT_L8, {0, 255});
    Variant target = image;
    // The script-facing call omits the filter argument, and the 0..255 ramp stretches to 0, 63,
    // 191, 255.
    target.call("resize", 4, 1);
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{0, 63, 191, 255}));
}

} // namespace
