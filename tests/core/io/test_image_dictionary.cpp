/*
 * Checks how an Image turns into a Dictionary and back, how copies share pixel storage, and how
 * images are decoded from memory through the static loader hooks. _get_data writes width, height,
 * format name, mipmap flag and bytes. _set_data reads them back, and any bad key, name or size
 * leaves the target image exactly as it was. FakeCodec stands in for a decoder that is installed
 * through the hook pointers. CodecGuard resets its call counter and clears the hooks it may have
 * set, so each test starts with no such decoders.
 */
#include "image_test_utils.h"

#include "core/variant/variant.h"

#include <functional>

namespace {

// Some bytes that are not all alike, of the size the layout needs.
Ref<Image> patterned(int p_width, int p_height, bool p_mipmaps, Image::Format p_format) {
    // Bytes follow i*7+3 mod 256 so that neighbouring bytes differ. The buffer length comes from
    // the data size of the whole layout, mipmaps included.
    const int64_t size = Image::get_image_data_size(p_width, p_height, p_format, p_mipmaps);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (size_t i = 0; i < bytes.size(); i++) {
        bytes[i] = uint8_t(i * 7 + 3);
    }
    return image_test_make(p_width, p_height, p_format, bytes, p_mipmaps);
}

// The smallest accepted dictionary: one RGBA8 pixel, no mipmaps and exactly 4 bytes of data. Each
// bad case changes one key of it.
Dictionary valid_dictionary() {
    Dictionary d;
    d["width"] = 1;
    d["height"] = 1;
    d["format"] = "RGBA8";
    d["mipmaps"] = false;
    d["data"] = image_test_bytes({1, 2, 3, 4});
    return d;
}

TEST(ImageDictionary, RoundTripsEveryFormat) {
    // Compressed formats are included. The dictionary carries bytes as they are, so no decoding is
    // involved.
    for (int f = 0; f < Image::FORMAT_MAX; f++) {
        const Image::Format format = Image::Format(f);
        SCOPED_TRACE(Image::get_format_name(format).utf8().get_data());
        Ref<Image> source = patterned(8, 4, true, format);
        const Dictionary d = source->_get_data();
        // The format is stored by its display name from get_format_name, not by its index.
        EXPECT_EQ(String(d["format"]), Image::get_format_name(format));
        Ref<Image> copy = memnew(Image);
        ErrorCapture capture;
        copy->_set_data(d);
        EXPECT_TRUE(capture.reports.empty());
        EXPECT_EQ(copy->get_format(), format);
        EXPECT_EQ(copy->get_size(), Vector2i(8, 4));
        EXPECT_TRUE(copy->has_mipmaps());
        EXPECT_EQ(image_test_bytes_of(copy), image_test_bytes_of(source));
    }
}

TEST(ImageDictionary, FormOfAnEmptyImage) {
    // A default Image yields width 0, format Lum8, no mipmaps and an empty byte array.
    const Dictionary d = Ref<Image>(memnew(Image))->_get_data();
    const Array keys = d.keys();
    ASSERT_EQ(keys.size(), 5);
    const char *order[] = {"width", "height", "format", "mipmaps", "data"};
    for (int i = 0; i < 5; i++) {
        // Keys come back in insertion order, which the test fixes as width, height, format,
        // mipmaps, data.
        EXPECT_EQ(String(keys[i]), order[i]);
    }
    EXPECT_EQ(int(d["width"]), 0);
    EXPECT_EQ(d["format"].get_type(), Variant::STRING);
    EXPECT_EQ(String(d["format"]), "Lum8");
    EXPECT_EQ(d["mipmaps"].get_type(), Variant::BOOL);
    EXPECT_EQ(d["data"].get_type(), Variant::PACKED_BYTE_ARRAY);
    EXPECT_TRUE(PackedByteArray(d["data"]).is_empty());

    // That dictionary is refused on the way back (width 0).
    Ref<Image> image = patterned(1, 1, false, Image::FORMAT_L8);
    ErrorCapture capture;
    image->_set_data(d);
    // Width 0 is refused by the same creation check, so the image keeps its 1x1 contents.
    EXPECT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(image->get_width(), 1);
}

TEST(ImageDictionary, BadDictionariesLeaveTheImageAlone) {
    // Each case either removes one key (nil value) or replaces it, and names the condition text of
    // the single report it must produce.
    const struct {
        const char *name;
        const char *key;   // removed, or set to value
        Variant value;     // nil: the key is removed
        const char *error; // the report's condition text
    } cases[] = {
        {"no width", "width", Variant(), "Condition \"!p_data.has(\"width\")\" is true."},
        {"no mipmaps", "mipmaps", Variant(), "Condition \"!p_data.has(\"mipmaps\")\" is true."},
        {"no data", "data", Variant(), "Condition \"!p_data.has(\"data\")\" is true."},
        {"the enum's name", "format", "RGB565", "Condition \"ddformat == FORMAT_MAX\" is true."},
        {"names are case-sensitive", "format", "rgba8", "Condition \"ddformat == FORMAT_MAX\" is true."},
        {"one byte short", "data", image_test_bytes({1, 2, 3}), "Method/function failed."},
        {"one byte over", "data", image_test_bytes({1, 2, 3, 4, 5}), "Method/function failed."},
        {"data of another type", "data", "abcd", "Method/function failed."},
        {"height too large", "height", Image::MAX_HEIGHT + 1, "Condition \"p_height > MAX_HEIGHT\" is true."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Dictionary d = valid_dictionary();
        if (c.value.get_type() == Variant::NIL) {
            d.erase(c.key);
        } else {
            d[c.key] = c.value;
        }
        // The target is a 2x1 LA8 chain, different from the dictionary's layout, so that any
        // partial write would show.
        Ref<Image> image = patterned(2, 1, true, Image::FORMAT_LA8);
        const std::vector<uint8_t> before = image_test_bytes_of(image);
        ErrorCapture capture;
        image->_set_data(d);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, c.error);
        // Format, size, mipmap flag and bytes are all checked, which shows that nothing is
        // assigned before the data has passed every check.
        EXPECT_EQ(image->get_format(), Image::FORMAT_LA8);
        EXPECT_EQ(image->get_size(), Vector2i(2, 1));
        EXPECT_TRUE(image->has_mipmaps());
        EXPECT_EQ(image_test_bytes_of(image), before);
    }

    // Extra keys are ignored; the size of a chain counts every level.
    Dictionary extra = valid_dictionary();
    extra["comment"] = "ignored";
    Ref<Image> image = memnew(Image);
    image->_set_data(extra);
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(ImageDictionary, CopiesShareUntilWritten) {
    Ref<Image> source = patterned(4, 4, true, Image::FORMAT_RGBA8);
    Ref<Image> copy = memnew(Image);
    copy->set_name("kept");
    // copy_internals_from takes size, format, mipmaps and data but not the resource name.
    copy->copy_internals_from(source);
    EXPECT_EQ(copy->get_name(), "kept");
    EXPECT_TRUE(copy->has_mipmaps());
    // Both images point at one buffer until one of them writes. The write then detaches the
    // writer.
    EXPECT_EQ(copy->get_data().ptr(), source->get_data().ptr());
    copy->set_pixel(0, 0, Color(0, 0, 0, 0));
    EXPECT_NE(source->get_pixel(0, 0), Color(0, 0, 0, 0));

    Ref<Image> dup = source->duplicate();
    ASSERT_TRUE(dup.is_valid());
    EXPECT_TRUE(dup->has_mipmaps());
    // duplicate shares storage in the same way, and a later write to the source leaves the
    // duplicate unchanged.
    EXPECT_EQ(dup->get_data().ptr(), source->get_data().ptr());
    source->set_pixel(1, 1, Color(0, 0, 0, 0));
    EXPECT_NE(dup->get_pixel(1, 1), Color(0, 0, 0, 0));

    ErrorCapture capture;
    copy->copy_internals_from(Ref<Image>());
    // A null source is reported and the copy keeps its previous contents: a 4x4 chain of 64 + 16 +
    // 4 bytes.
    EXPECT_EQ(image_test_single_message(capture), "Cannot copy image internals: invalid Image object.");
    EXPECT_EQ(copy->get_size(), Vector2i(4, 4));
    EXPECT_EQ(copy->get_data_size(), source->get_data_size());
    EXPECT_EQ(copy->get_data_size(), 64 + 16 + 4);
}

TEST(ImageDictionary, MipmapLevelsAsImages) {
    Ref<Image> chain = patterned(4, 4, true, Image::FORMAT_RGBA8);
    const std::vector<uint8_t> all = image_test_bytes_of(chain);
    const struct {
        int level;
        Vector2i size;
        size_t offset;
        size_t bytes;
    } cases[] = {{0, Vector2i(4, 4), 0, 64}, {1, Vector2i(2, 2), 64, 16}, {2, Vector2i(1, 1), 80, 4}};
    for (const auto &c : cases) {
        // The extracted level is a standalone image with no mipmaps.
        Ref<Image> level = chain->get_image_from_mipmap(c.level);
        EXPECT_EQ(level->get_size(), c.size) << c.level;
        EXPECT_FALSE(level->has_mipmaps());
        EXPECT_EQ(level->get_format(), Image::FORMAT_RGBA8);
        EXPECT_EQ(image_test_bytes_of(level),
                  std::vector<uint8_t>(all.begin() + c.offset, all.begin() + c.offset + c.bytes));
    }
}

// --- Decoding from memory buffers ---------------------------------------------------

// A decoder that understands "OK" followed by one gray byte, and counts calls.
struct FakeCodec {
    // Counts every decode call, including those made through decode_scaled. CodecGuard sets it
    // back to 0.
    static inline int calls = 0;
    // Last scale passed to decode_scaled, so a test can see that the SVG scale argument reached
    // the hook.
    static inline float scale = 0.0f;

    static Ref<Image> decode(const uint8_t *p_bytes, int p_size) {
        calls++;
        // Anything other than exactly 3 bytes starting with 'O','K' gives a null reference, which
        // the loaders report as a parse error.
        if (p_size != 3 || p_bytes[0] != 'O' || p_bytes[1] != 'K') {
            return Ref<Image>();
        }
        // The third byte becomes the only pixel of a 1x1 L8 image.
        return Image::create_from_data(1, 1, false, Image::FORMAT_L8, image_test_bytes({p_bytes[2]}));
    }
    static Ref<Image> decode_scaled(const uint8_t *p_bytes, int p_size, float p_scale) {
        scale = p_scale;
        return decode(p_bytes, p_size);
    }
};

struct CodecGuard {
    CodecGuard() { FakeCodec::calls = 0; }
    // Clears each hook that a test here may set, so that a later test does not find a leftover
    // FakeCodec installed. The BMP and EXR hooks are not touched.
    ~CodecGuard() {
        Image::_png_mem_loader_func = nullptr;
        Image::_jpg_mem_loader_func = nullptr;
        Image::_webp_mem_loader_func = nullptr;
        Image::_tga_mem_loader_func = nullptr;
        Image::_svg_scalable_mem_loader_func = nullptr;
    }
};

TEST(ImageBuffers, LoadThroughTheHooks) {
    CodecGuard guard;
    Image::_png_mem_loader_func = &FakeCodec::decode;
    Image::_tga_mem_loader_func = &FakeCodec::decode;
    Image::_svg_scalable_mem_loader_func = &FakeCodec::decode_scaled;

    Ref<Image> image = patterned(2, 2, true, Image::FORMAT_RGBA8);
    // A successful load replaces the 2x2 RGBA8 chain with the decoded 1x1 L8 image, mipmaps
    // included.
    EXPECT_EQ(image->load_png_from_buffer(image_test_bytes({'O', 'K', 9})), OK);
    EXPECT_EQ(image->get_format(), Image::FORMAT_L8);
    EXPECT_FALSE(image->has_mipmaps());
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{9}));

    // The SVG string is passed as its bytes, 'O','K','!', and the scale reaches the hook
    // unchanged.
    EXPECT_EQ(image->load_svg_from_string("OK!", 2.5f), OK);
    EXPECT_EQ(FakeCodec::scale, 2.5f);
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{'!'}));

    const struct {
        const char *name;
        std::function<Error()> call;
        Error expected;
        const char *error;
        const char *message;
    } cases[] = {
        {"empty buffer with the codec", [&] { return image->load_png_from_buffer(Vector<uint8_t>()); },
         ERR_INVALID_PARAMETER, "Condition \"buffer_size == 0\" is true. Returning: ERR_INVALID_PARAMETER", ""},
        {"undecodable bytes",
         [&] {
             return image->load_png_from_buffer(image_test_bytes({1, 2}));
         },
         ERR_PARSE_ERROR, "Condition \"image.is_null()\" is true. Returning: ERR_PARSE_ERROR", ""},
        {"no JPEG codec", [&] { return image->load_jpg_from_buffer(image_test_bytes({1})); }, ERR_INVALID_PARAMETER,
         "Parameter \"p_loader\" is null.", ""},
        {"no WebP codec, empty buffer first", [&] { return image->load_webp_from_buffer(Vector<uint8_t>()); },
         ERR_INVALID_PARAMETER, "Condition \"buffer_size == 0\" is true. Returning: ERR_INVALID_PARAMETER", ""},
        {"TGA present, empty buffer", [&] { return image->load_tga_from_buffer(Vector<uint8_t>()); },
         ERR_INVALID_PARAMETER, "Condition \"buffer_size == 0\" is true. Returning: ERR_INVALID_PARAMETER", ""},
        {"no BMP module before the buffer", [&] { return image->load_bmp_from_buffer(Vector<uint8_t>()); },
         ERR_UNAVAILABLE, "Parameter \"_bmp_mem_loader_func\" is null.",
         "The BMP module isn't enabled. Recompile the Zyrel editor or export template binary with the "
         "`module_bmp_enabled=yes` SCons option."},
        {"no EXR module", [&] { return image->load_exr_from_buffer(image_test_bytes({1})); }, ERR_UNAVAILABLE,
         "Parameter \"_exr_mem_loader_func\" is null.",
         "The TinyEXR module isn't enabled. Recompile the Zyrel editor or export template binary with the "
         "`tinyexr_export_templates=yes` SCons option."},
        {"empty SVG text", [&] { return image->load_svg_from_string(""); }, ERR_INVALID_PARAMETER,
         "Condition \"buffer_size == 0\" is true. Returning: ERR_INVALID_PARAMETER", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture capture;
        EXPECT_EQ(c.call(), c.expected);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, c.error);
        EXPECT_EQ(capture.reports[0].message, c.message);
        EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{'!'}));
    }
}

TEST(ImageBuffers, ConstructorTriesEachDecoderInTurn) {
    CodecGuard guard;
    {
        ErrorCapture capture;
        const uint8_t bytes[] = {'O', 'K', 5};
        // With no hooks set, construction from bytes gives an empty image without any report.
        Image nothing(bytes, 3);
        EXPECT_TRUE(nothing.is_empty());
        EXPECT_TRUE(capture.reports.empty());
    }
    // PNG cannot decode, JPEG can: one copy report for the failed attempt.
    Image::_png_mem_loader_func = [](const uint8_t *, int) { return Ref<Image>(); };
    Image::_jpg_mem_loader_func = &FakeCodec::decode;
    Image::_webp_mem_loader_func = &FakeCodec::decode;
    ErrorCapture capture;
    const uint8_t bytes[] = {'O', 'K', 5};
    Ref<Image> image = memnew(Image(bytes, 3));
    EXPECT_EQ(image_test_bytes_of(image), (std::vector<uint8_t>{5}));
    // Only the JPEG hook reached FakeCodec, so once one decoder succeeds the WebP hook is not
    // tried.
    EXPECT_EQ(FakeCodec::calls, 1);
    // The PNG attempt's null result is passed to the copy and reported once, and construction then
    // moves on to the next decoder.
    EXPECT_EQ(image_test_single_message(capture), "Cannot copy image internals: invalid Image object.");
}

} // namespace
