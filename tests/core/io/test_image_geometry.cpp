/*
 * Checks Image's geometric operations (cropping, quarter and half turns, flips, halving, blitting,
 * regions and alpha inspection) against exact byte layouts. Most cases use numbered(), a one-byte
 * L8 image in which each pixel's value encodes its coordinates, so an expected byte vector reads
 * directly as a map of where each pixel went. Refused calls run under an ErrorCapture and are
 * checked for the reported message, and often also for the image being left unchanged. Where
 * mipmaps are involved, the trailing expected bytes are rounded 2x2 averages of the new level 0,
 * which shows that the chain is rebuilt rather than transformed along with the pixels.
 */
#include "image_test_utils.h"

namespace {

// A w x h one-byte image whose pixel (x, y) holds 10 * y + x.
Ref<Image> numbered(int p_width, int p_height, bool p_mipmaps = false) {
    // Bytes are row-major, one per pixel, so index y * width + x holds 10 * y + x. Values stay
    // distinct while the width is at most 10 and the value fits in a byte.
    std::vector<uint8_t> bytes;
    for (int y = 0; y < p_height; y++) {
        for (int x = 0; x < p_width; x++) {
            bytes.push_back(uint8_t(10 * y + x));
        }
    }
    Ref<Image> image = image_test_make(p_width, p_height, Image::FORMAT_L8, bytes);
    if (p_mipmaps) {
        // Mipmaps are generated after the bytes are set, so each level is an average of numbered
        // values. For example, a 2x2 image gets one level-1 byte of (0+1+10+11+2)>>2 = 6.
        image->generate_mipmaps();
    }
    return image;
}

TEST(ImageGeometry, Crop) {
    Ref<Image> image = numbered(4, 4);
    // The 4x4 window starting at (2,2) runs past the source. Only the 2x2 overlap (22, 23, 32, 33)
    // is copied, into the top-left corner, and every other byte is zero.
    image->crop_from_point(2, 2, 4, 4);
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{22, 23, 0, 0, 32, 33, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    Ref<Image> same = numbered(3, 2, true);
    const std::vector<uint8_t> before = image_test_bytes_of(same);
    // Cropping to the current size must leave all bytes untouched, mipmaps included.
    same->crop(3, 2);
    EXPECT_EQ(image_test_bytes_of(same), before);

    Ref<Image> with_mipmaps = numbered(4, 4, true);
    with_mipmaps->crop(2, 2);
    EXPECT_TRUE(with_mipmaps->has_mipmaps());
    // After cropping to 2x2, the chain is rebuilt from the new level 0, so its single level-1 byte
    // is (0+1+10+11+2)>>2 = 6.
    EXPECT_EQ(image_test_bytes_of(with_mipmaps), (std::vector<uint8_t>{0, 1, 10, 11, (0 + 1 + 10 + 11 + 2) >> 2}));

    const struct {
        int x;
        int y;
        int w;
        int h;
        const char *message;
    } refused[] = {
        {-1, 0, 1, 1, "Start x position cannot be smaller than 0."},
        {0, -1, 1, 1, "Start y position cannot be smaller than 0."},
        {0, 0, 0, 1, "Width of image must be greater than 0."},
        {0, 0, 1, 0, "Height of image must be greater than 0."},
        {16777000, 0, 1000, 1, "End x position cannot be greater than 16777216."},
        {0, 2147483000, 1, 2000, "End y position cannot be greater than 16777216."},
    };
    // Each refused crop must report exactly one message and leave the 2x2 image as 0, 1, 10, 11.
    // The last two cases end past 16777216: 16777000+1000 = 16778000, and 2147483000+2000 goes
    // beyond the int range, yet the end-y message is still expected.
    for (const auto &r : refused) {
        Ref<Image> target = numbered(2, 2);
        ErrorCapture capture;
        target->crop_from_point(r.x, r.y, r.w, r.h);
        EXPECT_EQ(image_test_single_message(capture), r.message);
        EXPECT_EQ(image_test_bytes_of(target), (std::vector<uint8_t>{0, 1, 10, 11}));
    }
}

TEST(ImageGeometry, QuarterAndHalfTurns) {
    Ref<Image> clockwise = numbered(3, 2);
    // A clockwise turn makes the 3x2 image 2x3, and new (x, y) takes old (y, 1 - x). So new (0,0)
    // gets old (0,1) = 10, and new (1,0) gets old (0,0) = 0.
    clockwise->rotate_90(CLOCKWISE);
    EXPECT_EQ(clockwise->get_size(), Vector2i(2, 3));
    EXPECT_EQ(image_test_bytes_of(clockwise), (std::vector<uint8_t>{10, 0, 11, 1, 12, 2}));

    Ref<Image> counter = numbered(3, 2);
    // Counterclockwise mirrors this: new (0,0) takes the old top-right corner (2,0) = 2.
    counter->rotate_90(COUNTERCLOCKWISE);
    EXPECT_EQ(image_test_bytes_of(counter), (std::vector<uint8_t>{2, 12, 1, 11, 0, 10}));

    Ref<Image> square = numbered(3, 3);
    square->rotate_90(CLOCKWISE);
    EXPECT_EQ(image_test_bytes_of(square), (std::vector<uint8_t>{20, 10, 0, 21, 11, 1, 22, 12, 2}));

    // Four quarter turns give the starting bytes, for sizes with long cycles too.
    const Vector2i sizes[] = {Vector2i(7, 3), Vector2i(5, 5), Vector2i(4, 4), Vector2i(1, 6), Vector2i(6, 10)};
    for (const Vector2i &size : sizes) {
        for (ClockDirection direction : {CLOCKWISE, COUNTERCLOCKWISE}) {
            Ref<Image> image = numbered(size.x, size.y);
            const std::vector<uint8_t> start = image_test_bytes_of(image);
            Ref<Image> other_way = numbered(size.x, size.y);
            image->rotate_90(direction);
            // A turn one way must equal a turn the other way followed by a half turn, and this is
            // checked for both directions.
            other_way->rotate_90(direction == CLOCKWISE ? COUNTERCLOCKWISE : CLOCKWISE);
            other_way->rotate_180();
            EXPECT_EQ(image_test_bytes_of(image), image_test_bytes_of(other_way));
            for (int i = 0; i < 3; i++) {
                image->rotate_90(direction);
            }
            EXPECT_EQ(image_test_bytes_of(image), start) << size.x << "x" << size.y;
        }
    }

    Ref<Image> half = numbered(3, 2);
    half->rotate_180();
    EXPECT_EQ(image_test_bytes_of(half), (std::vector<uint8_t>{12, 11, 10, 2, 1, 0}));

    Ref<Image> wide_pixels = Image::create_empty(2, 1, false, Image::FORMAT_RGBAF);
    // RGBAF pixels are 16 bytes wide, so this checks that whole pixels move as units.
    wide_pixels->set_pixel(0, 0, Color(1, 2, 3, 4));
    wide_pixels->rotate_90(CLOCKWISE);
    // Turning 2x1 clockwise into 1x2 keeps old (0,0) at new (0,0), so the full colour must survive
    // there.
    EXPECT_EQ(wide_pixels->get_pixel(0, 0), Color(1, 2, 3, 4));

    Ref<Image> empty;
    empty.instantiate();
    ErrorCapture capture;
    // An image with no data is refused with a width error rather than rotated.
    empty->rotate_90(CLOCKWISE);
    EXPECT_EQ(image_test_single_message(capture),
              "The Image width specified (0 pixels) must be greater than 0 pixels.");
}

TEST(ImageGeometry, FlipsRegenerateMipmaps) {
    Ref<Image> image = numbered(3, 2, true);
    image->flip_x();
    EXPECT_TRUE(image->has_mipmaps());
    // The mipmap byte averages the flipped pixels, (2+1+12+11+2)>>2 = 7, where the unflipped level
    // 1 was (0+1+10+11+2)>>2 = 6. So flipping regenerates the chain.
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{2, 1, 0, 12, 11, 10, (2 + 1 + 12 + 11 + 2) >> 2}));
    image->flip_y();
    // After flip_y, the top-left 2x2 block is 12, 11, 2, 1. That again sums to 26, which gives 7.
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{12, 11, 10, 2, 1, 0, (12 + 11 + 2 + 1 + 2) >> 2}));

    Ref<Image> column = numbered(1, 3);
    column->flip_x();
    // Mirroring a column that is one pixel wide changes nothing.
    EXPECT_EQ(image_test_bytes_of(column), (std::vector<uint8_t>{0, 10, 20}));

    Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT1);
    ErrorCapture capture;
    dxt->flip_x();
    dxt->flip_y();
    dxt->rotate_180();
    // Each of the three calls on a block-compressed format reports once, in call order.
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].message, "Cannot flip_x in compressed image formats.");
    EXPECT_EQ(capture.reports[1].message, "Cannot flip_y in compressed image formats.");
    EXPECT_EQ(capture.reports[2].message, "Cannot rotate in compressed image formats.");
}

TEST(ImageGeometry, ShrinkByHalf) {
    Ref<Image> image = numbered(4, 2);
    image->shrink_x2();
    EXPECT_EQ(image->get_size(), Vector2i(2, 1));
    // The 4x2 image halves to 2x1, and each byte is a rounded 2x2 block average: (0+1+10+11+2)>>2
    // = 6 and (2+3+12+13+2)>>2 = 8.
    EXPECT_EQ(image_test_bytes_of(image),
              (std::vector<uint8_t>{(0 + 1 + 10 + 11 + 2) >> 2, (2 + 3 + 12 + 13 + 2) >> 2}));

    // With mipmaps the old level 1 becomes level 0, block formats included.
    Ref<Image> dxt = Image::create_empty(4, 4, true, Image::FORMAT_DXT1);
    dxt->shrink_x2();
    EXPECT_EQ(dxt->get_size(), Vector2i(2, 2));
    // The data size must equal that of a 2x2 DXT1 image with its full chain, so the remaining
    // levels are kept.
    EXPECT_EQ(dxt->get_data().size(), Image::get_image_data_size(2, 2, Image::FORMAT_DXT1, true));

    Ref<Image> chain = numbered(2, 2, true);
    chain->shrink_x2();
    // The old level 1 of 6 becomes the whole level 0, and the image still reports mipmaps.
    EXPECT_EQ(image_test_bytes_of(chain), (std::vector<uint8_t>{(0 + 1 + 10 + 11 + 2) >> 2}));
    EXPECT_TRUE(chain->has_mipmaps());

    Ref<Image> thin = numbered(1, 4);
    ErrorCapture capture;
    thin->shrink_x2();
    // Without mipmaps, an image one pixel wide is refused with this single error and keeps its 1x4
    // size.
    EXPECT_EQ(capture.single_error(), "Condition \"data.is_empty() || new_data.is_empty()\" is true.");
    EXPECT_EQ(thin->get_size(), Vector2i(1, 4));

    Ref<Image> single = numbered(1, 1, true);
    ErrorCapture no_level;
    single->shrink_x2();
    // Only the presence of some report and the unchanged 1x1 size are checked here, not the
    // message text.
    EXPECT_FALSE(no_level.reports.empty());
    EXPECT_EQ(single->get_size(), Vector2i(1, 1));
}

TEST(ImageGeometry, BlitClipsOnEverySide) {
    const struct {
        Rect2i source;
        Vector2i dest;
        std::vector<uint8_t> expected;
    } cases[] = {
        {Rect2i(-2, -2, 4, 4), Vector2i(0, 0), {99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 0, 1, 99, 99, 10, 11}},
        {Rect2i(0, 0, 4, 1), Vector2i(-1, 0), {1, 2, 3, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99}},
        {Rect2i(2, 2, 10, 10), Vector2i(3, 3), {99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 22}},
        {Rect2i(0, 0, 4, 4), Vector2i(0, 1), {99, 99, 99, 99, 0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23}},
        {Rect2i(5, 0, 2, 2), Vector2i(0, 0), std::vector<uint8_t>(16, 99)},
        {Rect2i(0, 0, 2, 2), Vector2i(4, 0), std::vector<uint8_t>(16, 99)},
        {Rect2i(0, 0, 2147483647, 2147483647), Vector2i(-2147483647, 0), std::vector<uint8_t>(16, 99)},
    };
    // Each case blits the numbered 4x4 source onto a fresh target of 99s. Clipping drops part of
    // the source rectangle and shifts the destination with it. In the first case the source starts
    // at (-2,-2), so only source (0..1, 0..1) remains, and it lands at (2,2)..(3,3). The last case
    // combines extreme sizes with a far negative destination and must write nothing.
    for (const auto &c : cases) {
        Ref<Image> target = image_test_make(4, 4, Image::FORMAT_L8, std::vector<uint8_t>(16, 99));
        target->blit_rect(numbered(4, 4), c.source, c.dest);
        EXPECT_EQ(image_test_bytes_of(target), c.expected);
    }

    // Onto itself: the source is read as it was before the first write.
    Ref<Image> self = numbered(4, 1);
    self->blit_rect(self, Rect2i(0, 0, 3, 1), Vector2i(1, 0));
    // A left-to-right copy that read back its own writes would give 0, 0, 0, 0 instead.
    EXPECT_EQ(image_test_bytes_of(self), (std::vector<uint8_t>{0, 0, 1, 2}));

    Ref<Image> target = numbered(2, 2);
    ErrorCapture capture;
    // A null source gives the invalid-object message. An RGB8 source onto this L8 target gives the
    // format condition, which is compared through the report's error field.
    target->blit_rect(Ref<Image>(), Rect2i(0, 0, 1, 1), Vector2i());
    target->blit_rect(Image::create_empty(2, 2, false, Image::FORMAT_RGB8), Rect2i(0, 0, 1, 1), Vector2i());
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].message, "Cannot blit_rect an image: invalid source Image object.");
    EXPECT_EQ(capture.reports[1].error, "Condition \"format != p_src->format\" is true.");
}

TEST(ImageGeometry, Regions) {
    Ref<Image> region = numbered(4, 4)->get_region(Rect2i(1, 2, 2, 2));
    // The region at (1,2), sized 2x2, takes columns 1 and 2 of rows 2 and 3: 21, 22 and 31, 32.
    EXPECT_EQ(image_test_bytes_of(region), (std::vector<uint8_t>{21, 22, 31, 32}));

    ErrorCapture capture;
    Ref<Image> nothing = numbered(4, 4)->get_region(Rect2i(1, 1, 0, 3));
    EXPECT_TRUE(nothing->is_empty());
    // A zero-width region returns an empty image and raises exactly two reports.
    EXPECT_EQ(capture.reports.size(), 2u);
}

TEST(ImageGeometry, UsedRectInvisibleAndAlphaKind) {
    Ref<Image> rgba = Image::create_empty(6, 8, false, Image::FORMAT_RGBA8);
    // A zero-filled RGBA8 image has every alpha at 0, so its used rect is empty and it counts as
    // invisible.
    EXPECT_EQ(rgba->get_used_rect(), Rect2i());
    EXPECT_TRUE(rgba->is_invisible());
    rgba->set_pixel(3, 5, Color(0, 0, 0, 0.01f));
    // Alpha 0.01 is stored as a nonzero byte, which is enough to mark that one pixel as used.
    EXPECT_EQ(rgba->get_used_rect(), Rect2i(3, 5, 1, 1));
    EXPECT_FALSE(rgba->is_invisible());
    rgba->set_pixel(1, 6, Color(0, 0, 0, 1));
    // The result is the bounding box of both pixels: x 1..3 and y 5..6 give (1,5,3,2).
    EXPECT_EQ(rgba->get_used_rect(), Rect2i(1, 5, 3, 2));
    // Formats without alpha report the whole image as used and never as invisible.
    EXPECT_EQ(Image::create_empty(3, 2, false, Image::FORMAT_RGB8)->get_used_rect(), Rect2i(0, 0, 3, 2));
    EXPECT_FALSE(Image::create_empty(3, 2, false, Image::FORMAT_RGB8)->is_invisible());

    Ref<Image> negative_zero = image_test_make(1, 1, Image::FORMAT_RGBAF, image_test_raw<float>({1, 1, 1, -0.0f}));
    // A float alpha of -0.0 still counts as transparent.
    EXPECT_TRUE(negative_zero->is_invisible());
    Ref<Image> half_alpha = image_test_make(1, 1, Image::FORMAT_RGBAH, image_test_raw<uint16_t>({0, 0, 0, 0x0001}));
    // The half bits 0x0001 are the smallest nonzero half value, and they already make the pixel
    // visible.
    EXPECT_FALSE(half_alpha->is_invisible());

    const struct {
        std::vector<uint8_t> alphas;
        Image::AlphaMode expected;
    } cases[] = {
        {{0, 255, 1}, Image::ALPHA_BIT},
        {{0, 255, 128}, Image::ALPHA_BLEND},
        {{254, 254, 254}, Image::ALPHA_NONE},
        {{2, 255, 255}, Image::ALPHA_BLEND},
    };
    // Each case is one 3x1 RGBA8 row with colour bytes of 9 and alphas taken from the table. By
    // these expectations, 1 counts as transparent and 254 as opaque, while 2 or 128 makes the
    // result ALPHA_BLEND.
    for (const auto &c : cases) {
        std::vector<uint8_t> bytes;
        for (uint8_t a : c.alphas) {
            bytes.insert(bytes.end(), {9, 9, 9, a});
        }
        EXPECT_EQ(image_test_make(3, 1, Image::FORMAT_RGBA8, bytes)->detect_alpha(), c.expected);
    }
    // Both images are zero-filled, yet RGBAF yields ALPHA_NONE and DXT5 yields ALPHA_BLEND.
    EXPECT_EQ(Image::create_empty(1, 1, false, Image::FORMAT_RGBAF)->detect_alpha(), Image::ALPHA_NONE);
    EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT5)->detect_alpha(), Image::ALPHA_BLEND);
}

} // namespace
