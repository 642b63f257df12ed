/*
 * Checks Image's compositing operations: masked copying, alpha blending with and without a mask,
 * whole-image and rectangle fills, and the vector forms of the pixel accessors. Small L8 images
 * with numbered pixels make clipping visible byte by byte, while float images let blends be
 * compared as colours. One test checks blend_rect against a loop of get_pixel, Color::blend and
 * set_pixel on random data in five formats, so the bulk path must stay byte-identical to the
 * accessors. Invalid arguments are tried one at a time, each expecting exactly one report and no
 * change to the destination.
 */
#include "image_test_utils.h"

#include <functional>
#include <random>

namespace {

// A w x h one-byte image whose pixel (x, y) holds 10 * y + x + 1.
Ref<Image> numbered_l8(int p_width, int p_height) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < p_height; y++) {
        for (int x = 0; x < p_width; x++) {
            // x + 1 stays below 11 only for widths up to 9; wider images would make a row's values
            // run into the next row's.
            bytes.push_back(uint8_t(10 * y + x + 1));
        }
    }
    return image_test_make(p_width, p_height, Image::FORMAT_L8, bytes);
}

// All-zero L8 image without mipmaps, used as a clean destination.
Ref<Image> blank_l8(int p_width, int p_height) {
    return Image::create_empty(p_width, p_height, false, Image::FORMAT_L8);
}

// A mask of RGBA8 pixels, opaque where p_open says 1.
Ref<Image> rgba_mask(int p_width, int p_height, const std::vector<int> &p_open) {
    std::vector<uint8_t> bytes;
    // p_open needs one entry per pixel in row order, width times height in all; colour bytes stay
    // 0 and only alpha varies.
    for (int open : p_open) {
        bytes.insert(bytes.end(), {0, 0, 0, uint8_t(open ? 255 : 0)});
    }
    return image_test_make(p_width, p_height, Image::FORMAT_RGBA8, bytes);
}

// p_values holds four floats per pixel and must fill p_width times p_height pixels.
Ref<Image> rgbaf(const std::vector<float> &p_values, int p_width = 1, int p_height = 1) {
    return image_test_make(p_width, p_height, Image::FORMAT_RGBAF, image_test_raw(p_values));
}

TEST(ImageCompositing, MaskedBlitClipsLikeBlit) {
    // Source 4x4 numbered, destination 4x4 zero, mask open on every pixel
    // except (1, 1): each case is checked against blit_rect plus the hole.
    const struct {
        Rect2i rect;
        Vector2i dest;
        std::vector<uint8_t> expected;
    } cases[] = {
        // The whole source.
        {Rect2i(0, 0, 4, 4), Vector2i(0, 0), {1, 2, 3, 4, 11, 0, 13, 14, 21, 22, 23, 24, 31, 32, 33, 34}},
        // A rectangle starting left and above the source: its visible 2x2 lands at (2, 2).
        {Rect2i(-2, -2, 4, 4), Vector2i(0, 0), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 11, 0}},
        // A destination left of the image drops the first source column.
        {Rect2i(0, 0, 2, 1), Vector2i(-1, 0), {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // Clipped at the right and bottom of the destination.
        {Rect2i(0, 0, 4, 4), Vector2i(3, 3), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        // A negative size copies nothing.
        {Rect2i(2, 2, -2, 2), Vector2i(0, 0), std::vector<uint8_t>(16, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "rect " << c.rect.position.x << "," << c.rect.position.y << " "
                                        << c.rect.size.x << "x" << c.rect.size.y);
        Ref<Image> dest = blank_l8(4, 4);
        std::vector<int> open(16, 1);
        // Closes the mask at (1, 1), row 1 and column 1.
        open[1 * 4 + 1] = 0;
        // The mask is read at source coordinates: in the second case source (1, 1), value 12,
        // lands at (3, 3), and that byte stays 0 because the hole travels with the source pixel.
        dest->blit_rect_mask(numbered_l8(4, 4), rgba_mask(4, 4, open), c.rect, c.dest);
        EXPECT_EQ(image_test_bytes_of(dest), c.expected);
    }
}

TEST(ImageCompositing, MaskWithoutAlphaOpensEverything) {
    Ref<Image> dest = blank_l8(2, 2);
    Ref<Image> mask = Image::create_empty(2, 2, false, Image::FORMAT_RGB8);
    // The RGB8 mask has no alpha channel, so every pixel passes even though all its bytes are 0.
    dest->blit_rect_mask(numbered_l8(2, 2), mask, Rect2i(0, 0, 2, 2), Vector2i());
    EXPECT_EQ(image_test_bytes_of(dest), (std::vector<uint8_t>{1, 2, 11, 12}));
}

TEST(ImageCompositing, BlendFollowsSourceOver) {
    const struct {
        const char *name;
        Color dest;
        Color src;
        Color expected;
    } cases[] = {
        {"opaque source replaces", Color(0, 0, 1, 0.5f), Color(1, 0, 0, 1), Color(1, 0, 0, 1)},
        {"half source over nothing keeps its colour", Color(0, 0, 0, 0), Color(1, 0, 0, 0.5f), Color(1, 0, 0, 0.5f)},
        {"half over opaque mixes", Color(0, 0, 1, 1), Color(1, 0, 0, 0.5f), Color(0.5f, 0, 0.5f, 1)},
        {"transparent source leaves the pixel", Color(0.2f, 0.4f, 0.6f, 0.8f), Color(1, 1, 1, 0),
         Color(0.2f, 0.4f, 0.6f, 0.8f)},
    };
    // Source-over: out alpha = src a + dst a * (1 - src a), and colour is weighted by each alpha
    // and divided by out alpha. Half red over opaque blue gives alpha 1 and red 0.5 * 1 / 1 = 0.5,
    // blue 1 * 0.5 / 1 = 0.5; over nothing, alpha is 0.5 and red 0.5 / 0.5 = 1.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Image> dest = rgbaf({c.dest.r, c.dest.g, c.dest.b, c.dest.a});
        dest->blend_rect(rgbaf({c.src.r, c.src.g, c.src.b, c.src.a}), Rect2i(0, 0, 1, 1), Vector2i());
        EXPECT_EQ(dest->get_pixel(0, 0), c.expected);
    }

    // In 8 bits: a transparent source leaves the destination bytes as they were.
    Ref<Image> bytes = image_test_make(2, 1, Image::FORMAT_RGBA8, {10, 20, 30, 40, 50, 60, 70, 80});
    Ref<Image> over = image_test_make(2, 1, Image::FORMAT_RGBA8, {255, 0, 0, 0, 255, 0, 0, 255});
    bytes->blend_rect(over, Rect2i(0, 0, 2, 1), Vector2i());
    // The first source pixel has alpha 0 and leaves 10, 20, 30, 40; the opaque second replaces its
    // pixel.
    EXPECT_EQ(image_test_bytes_of(bytes), (std::vector<uint8_t>{10, 20, 30, 40, 255, 0, 0, 255}));
}

TEST(ImageCompositing, BlendMatchesThePixelAccessors) {
    // Random pixels, alpha included, blended by the call and by a plain loop
    // of get_pixel, Color::blend and set_pixel: the bytes must agree.
    std::mt19937 rng(77);
    // The formats cover 8-bit, two-channel, packed 4-bit, half-float and 16-bit-per-channel
    // storage.
    const Image::Format formats[] = {Image::FORMAT_RGBA8, Image::FORMAT_LA8, Image::FORMAT_RGBA4444,
                                     Image::FORMAT_RGBAH, Image::FORMAT_RGBA16};
    for (Image::Format format : formats) {
        SCOPED_TRACE(Image::get_format_name(format).utf8().get_data());
        // get_image_data_size gives the byte count of one 9x7 level in the format, so the random
        // bytes fill the whole image.
        const int64_t size = Image::get_image_data_size(9, 7, format);
        std::vector<uint8_t> dest_bytes(static_cast<size_t>(size));
        std::vector<uint8_t> src_bytes(static_cast<size_t>(size));
        for (size_t i = 0; i < dest_bytes.size(); i++) {
            dest_bytes[i] = uint8_t(rng());
            // Every fourth source byte zero: some pixels are fully transparent.
            src_bytes[i] = (i % 4 == 3 && rng() % 3 == 0) ? 0 : uint8_t(rng());
        }
        if (format == Image::FORMAT_RGBAH) {
            // Finite halves only.
            for (size_t i = 1; i < dest_bytes.size(); i += 2) {
                dest_bytes[i] &= 0x3b;
                src_bytes[i] &= 0x3b;
            }
        }
        Ref<Image> dest = image_test_make(9, 7, format, dest_bytes);
        Ref<Image> src = image_test_make(9, 7, format, src_bytes);
        Ref<Image> expected = image_test_make(9, 7, format, dest_bytes);
        // Source columns 1 to 7 and rows 2 to 6 land from (2, 1); the last column reaches x 8 in
        // the 9-wide image and the last row reaches y 5 of 7.
        const Rect2i rect(1, 2, 7, 5);
        const Vector2i to(2, 1);
        for (int y = 0; y < rect.size.y; y++) {
            for (int x = 0; x < rect.size.x; x++) {
                const Color over = src->get_pixel(rect.position.x + x, rect.position.y + y);
                // Transparent source pixels are skipped, so the reference leaves those destination
                // pixels untouched as blend_rect does.
                if (over.a == 0.0f) {
                    continue;
                }
                // Clipped by the destination's edge.
                if (to.x + x < 9 && to.y + y < 7) {
                    // The reference goes through the accessors, so each format rounds the same way
                    // on both sides.
                    expected->set_pixel(to.x + x, to.y + y, expected->get_pixel(to.x + x, to.y + y).blend(over));
                }
            }
        }
        dest->blend_rect(src, rect, to);
        EXPECT_EQ(image_test_bytes_of(dest), image_test_bytes_of(expected));
    }
}

TEST(ImageCompositing, BlendMaskGatesWithoutWeighting) {
    Ref<Image> dest = rgbaf({0, 0, 1, 1, 0, 0, 1, 1}, 2, 1);
    Ref<Image> src = rgbaf({1, 0, 0, 1, 1, 0, 0, 1}, 2, 1);
    // A faint but non-zero mask alpha blends fully; zero skips.
    Ref<Image> mask = rgbaf({0, 0, 0, 0.01f, 0, 0, 0, 0}, 2, 1);
    dest->blend_rect_mask(src, mask, Rect2i(0, 0, 2, 1), Vector2i());
    // Mask alpha 0.01 only gates the pixel and does not scale the source, so pixel 0 is fully red;
    // mask alpha 0 leaves pixel 1 blue.
    EXPECT_EQ(dest->get_pixel(0, 0), Color(1, 0, 0, 1));
    EXPECT_EQ(dest->get_pixel(1, 0), Color(0, 0, 1, 1));
}

TEST(ImageCompositing, BlendOntoItselfReadsTheOriginal) {
    // Shifting a row right by one over itself: each pixel blends the
    // original left neighbour, not one already written by this call.
    Ref<Image> row = image_test_make(3, 1, Image::FORMAT_RGBA8, {10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255});
    row->blend_rect(row, Rect2i(0, 0, 2, 1), Vector2i(1, 0));
    // Pixels 1 and 2 receive 10 and 20, the original values of pixels 0 and 1; copying in place
    // from left to right would give 10, 10, 10.
    EXPECT_EQ(image_test_bytes_of(row), (std::vector<uint8_t>{10, 0, 0, 255, 10, 0, 0, 255, 20, 0, 0, 255}));
}

TEST(ImageCompositing, RefusalsInOrderChangeNothing) {
    Ref<Image> dest = numbered_l8(2, 2);
    Ref<Image> src = numbered_l8(2, 2);
    Ref<Image> mask = rgba_mask(2, 2, {1, 1, 1, 1});
    const Ref<Image> none;
    const Rect2i all(0, 0, 2, 2);
    const struct {
        const char *name;
        std::function<void()> call;
        const char *error;
        const char *message;
    } cases[] = {
        {"blit null source", [&] { dest->blit_rect_mask(none, none, all, Vector2i()); },
         "Condition \"p_src.is_null()\" is true.", "Cannot blit_rect_mask an image: invalid source Image object."},
        {"blit null mask", [&] { dest->blit_rect_mask(src, none, all, Vector2i()); },
         "Condition \"p_mask.is_null()\" is true.", "Cannot blit_rect_mask an image: invalid mask Image object."},
        {"empty destination", [&] { Ref<Image>(memnew(Image))->blit_rect_mask(src, mask, all, Vector2i()); },
         "Condition \"dsize == 0\" is true.", ""},
        {"empty mask", [&] { dest->blit_rect_mask(src, Ref<Image>(memnew(Image)), all, Vector2i()); },
         "Condition \"maskdsize == 0\" is true.", ""},
        {"mask width",
         [&] {
             dest->blit_rect_mask(src, rgba_mask(1, 2, {1, 1}), all, Vector2i());
         },
         "Condition \"p_src->width != p_mask->width\" is true.", "Source image width is different from mask width."},
        {"mask height before format",
         [&] {
             dest->blend_rect_mask(Image::create_empty(2, 2, false, Image::FORMAT_RGBA8), rgba_mask(2, 1, {1, 1}), all,
                                   Vector2i());
         },
         "Condition \"p_src->height != p_mask->height\" is true.",
         "Source image height is different from mask height."},
        {"format", [&] { dest->blend_rect(Image::create_empty(2, 2, false, Image::FORMAT_R8), all, Vector2i()); },
         "Condition \"format != p_src->format\" is true.", ""},
        {"blend null source", [&] { dest->blend_rect(none, all, Vector2i()); },
         "Condition \"p_src.is_null()\" is true.", "Cannot blend_rect an image: invalid source Image object."},
        {"blend mask null mask", [&] { dest->blend_rect_mask(src, none, all, Vector2i()); },
         "Condition \"p_mask.is_null()\" is true.", "Cannot blend_rect_mask an image: invalid mask Image object."},
    };
    // Snapshot taken once: no case may change dest, so every case compares against the same bytes.
    const std::vector<uint8_t> before = image_test_bytes_of(dest);
    // Each case gets its own capture. The order of checks shows in cases such as mask height
    // before format, where an RGBA8 source against the L8 destination reports the height mismatch,
    // not the format.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture capture;
        c.call();
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, c.error);
        EXPECT_EQ(capture.reports[0].message, c.message);
        EXPECT_EQ(image_test_bytes_of(dest), before);
    }

    // Block formats: the masked copy refuses once; the blends are refused
    // pixel by pixel by the accessors and change nothing.
    Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
    const std::vector<uint8_t> dxt_before = image_test_bytes_of(dxt);
    ErrorCapture capture;
    dxt->blit_rect_mask(dxt, rgba_mask(4, 4, std::vector<int>(16, 1)), Rect2i(0, 0, 4, 4), Vector2i());
    // The masked copy makes one report with no custom message; only its condition names the
    // compressed format.
    EXPECT_EQ(image_test_single_message(capture), "");
    EXPECT_EQ(capture.reports[0].error, "Condition \"is_compressed()\" is true.");
    dxt->blend_rect(dxt, Rect2i(0, 0, 1, 1), Vector2i());
    // Reports come per failed pixel access, so this expects more than one.
    EXPECT_GT(capture.reports.size(), 1u);
    EXPECT_EQ(image_test_bytes_of(dxt), dxt_before);
}

TEST(ImageCompositing, FillCoversEveryLevelAndRejectsBlocks) {
    Ref<Image> image = Image::create_empty(4, 2, true, Image::FORMAT_RGB8);
    image->fill(Color(1, 0, 0.2f));
    const std::vector<uint8_t> bytes = image_test_bytes_of(image);
    // A 4x2 chain holds levels of 4x2, 2x1 and 1x1: 8 + 2 + 1 pixels of three bytes each.
    ASSERT_EQ(bytes.size(), size_t(3 * (8 + 2 + 1)));
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Blue 0.2 times 255 gives byte 51.
        EXPECT_EQ((std::vector<uint8_t>{bytes[i], bytes[i + 1], bytes[i + 2]}), (std::vector<uint8_t>{255, 0, 51}))
            << "pixel " << i / 3;
    }

    // Odd pixel counts take the remainder copy too.
    Ref<Image> odd = Image::create_empty(7, 1, false, Image::FORMAT_L8);
    odd->fill(Color(1, 1, 1));
    EXPECT_EQ(image_test_bytes_of(odd), std::vector<uint8_t>(7, 255));

    ErrorCapture capture;
    Ref<Image> empty = memnew(Image);
    // An Image with no data is left alone without a report.
    empty->fill(Color(1, 1, 1));
    EXPECT_TRUE(capture.reports.empty());
    Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
    dxt->fill(Color(1, 1, 1));
    EXPECT_EQ(image_test_single_message(capture), "Cannot fill in compressed image formats.");
    // A 4x4 DXT1 image is 8 bytes, still zero after the refusal.
    EXPECT_EQ(image_test_bytes_of(dxt), std::vector<uint8_t>(8, 0));
}

TEST(ImageCompositing, FillRectAreas) {
    const struct {
        const char *name;
        Rect2i rect;
        std::vector<uint8_t> expected; // 4x3 L8 image, 1 where filled with white
    } cases[] = {
        {"inside", Rect2i(1, 1, 2, 1), {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {"full width rows", Rect2i(0, 1, 4, 2), {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"negative width moves left", Rect2i(3, 0, -2, 2), {0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0}},
        {"clipped at the corner", Rect2i(-1, -1, 3, 2), {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"past the right edge", Rect2i(4, 0, 2, 2), std::vector<uint8_t>(12, 0)},
        {"above the image", Rect2i(0, -3, 4, 3), std::vector<uint8_t>(12, 0)},
        {"zero size", Rect2i(1, 1, 0, 1), std::vector<uint8_t>(12, 0)},
    };
    // Worked cases: Rect2i(3, 0, -2, 2) covers x from 1 up to 3, so columns 1 and 2 of rows 0 and
    // 1; Rect2i(-1, -1, 3, 2) clips to columns 0 and 1 of row 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Ref<Image> image = blank_l8(4, 3);
        ErrorCapture capture;
        image->fill_rect(c.rect, Color(1, 1, 1));
        // No case reports an error, even when the rectangle is empty or wholly outside the image.
        EXPECT_TRUE(capture.reports.empty());
        std::vector<uint8_t> expected = c.expected;
        for (uint8_t &b : expected) {
            // The table holds 1 for filled pixels, turned into the white byte 255 here.
            b = b ? 255 : 0;
        }
        EXPECT_EQ(image_test_bytes_of(image), expected);
    }

    // Only level 0 of a chain is written.
    Ref<Image> chain = Image::create_empty(2, 2, true, Image::FORMAT_L8);
    chain->fill_rect(Rect2i(0, 0, 2, 2), Color(1, 1, 1));
    EXPECT_EQ(image_test_bytes_of(chain), (std::vector<uint8_t>{255, 255, 255, 255, 0}));

    // The wide rectangle of the case list: columns 6 to 9 of rows 10 and 11.
    Ref<Image> wide = Image::create_empty(12, 12, false, Image::FORMAT_L8);
    // Width -4 from x 10 covers x 6 up to 10, and rows 10 and 11 are both inside the 12-high
    // image.
    wide->fill_rect(Rect2i(10, 10, -4, 2), Color(1, 1, 1));
    for (int y = 0; y < 12; y++) {
        for (int x = 0; x < 12; x++) {
            const bool inside = x >= 6 && x <= 9 && y >= 10;
            EXPECT_EQ(wide->get_pixel(x, y).r, inside ? 1.0f : 0.0f) << x << "," << y;
        }
    }

    ErrorCapture capture;
    Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT5);
    dxt->fill_rect(Rect2i(0, 0, 1, 1), Color());
    // DXT5 is refused with fill_rect's own message, distinct from fill's.
    EXPECT_EQ(image_test_single_message(capture), "Cannot fill rect in compressed image formats.");
}

TEST(ImageCompositing, VectorPixelAccessors) {
    Ref<Image> image = blank_l8(3, 2);
    image->set_pixelv(Vector2i(2, 1), Color(1, 1, 1));
    // Both accessors read the same pixel; L8 reports alpha 1.
    EXPECT_EQ(image->get_pixelv(Vector2i(2, 1)), Color(1, 1, 1, 1));
    EXPECT_EQ(image->get_pixel(2, 1), Color(1, 1, 1, 1));
    ErrorCapture capture;
    // x 3 is outside the 3-wide image: one report, and only the earlier write at byte 5, row 1
    // column 2, remains.
    image->set_pixelv(Vector2i(3, 0), Color(1, 1, 1));
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{0, 0, 0, 0, 0, 255}));
}

} // namespace
