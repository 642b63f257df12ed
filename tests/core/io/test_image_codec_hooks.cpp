/*
 * Exercises the static function pointers through which Image hands saving, compressing and
 * decompressing to codecs installed from outside. With no hook set, the save calls and decompress
 * return ERR_UNAVAILABLE or an empty buffer without a report, while compress reports the null
 * hook. Every test that installs hooks creates a HookGuard first; its destructor nulls the hooks
 * it names and clears the call log, so a failed test still leaves them null for the next one.
 * HookLog uses static fields because the hooks are captureless lambdas turned into plain function
 * pointers and can only write to globals.
 */
#include "image_test_utils.h"

namespace {

// Records what the installed hooks saw; each test installs and removes its own.
struct HookLog {
    // Each hook appends a tag or the path it received, so a test can compare the exact sequence
    // and number of calls.
    static inline std::vector<std::string> calls;
    // Last quality value handed to the WebP file saver.
    static inline float quality = 0.0f;
    // Channels last handed to the plain BC compressor. HookGuard does not reset this or quality,
    // so a test reads them only after its own hook has written them.
    static inline Image::UsedChannels channels = Image::USED_CHANNELS_L;
};

// Declared at the top of a test so its destructor runs after the body, also when an ASSERT returns
// early.
struct HookGuard {
    ~HookGuard() {
        Image::save_png_func = nullptr;
        Image::save_webp_func = nullptr;
        Image::save_webp_buffer_func = nullptr;
        Image::_image_compress_bc_func = nullptr;
        Image::_image_compress_bc_rd_func = nullptr;
        Image::_image_decompress_bc = nullptr;
        Image::_image_decompress_etc1 = nullptr;
        HookLog::calls.clear();
    }
};

TEST(ImageCodecHooks, MissingSaversAreQuietlyUnavailable) {
    Ref<Image> image = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
    // ErrorCapture collects engine reports for its scope; the final check expects none, so a
    // missing saver is not reported as an error.
    ErrorCapture capture;
    EXPECT_EQ(image->save_png("user://a.png"), ERR_UNAVAILABLE);
    EXPECT_TRUE(image->save_png_to_buffer().is_empty());
    EXPECT_EQ(image->save_jpg("user://a.jpg"), ERR_UNAVAILABLE);
    EXPECT_EQ(image->save_exr("user://a.exr"), ERR_UNAVAILABLE);
    EXPECT_EQ(image->save_dds("user://a.dds"), ERR_UNAVAILABLE);
    // Even an out-of-range lossy quality of 7 gives ERR_UNAVAILABLE and no quality report, so the
    // missing-hook check comes before the quality check.
    EXPECT_EQ(image->save_webp("user://a.webp", true, 7.0f), ERR_UNAVAILABLE);
    EXPECT_TRUE(image->save_webp_to_buffer().is_empty());
    EXPECT_TRUE(capture.reports.empty());
}

TEST(ImageCodecHooks, InstalledSaversReceiveTheImage) {
    HookGuard guard;
    // Static so the captureless lambda can write to it without a capture.
    static Image *seen = nullptr;
    Image::save_png_func = [](const String &p_path, const Ref<Image> &p_image) {
        seen = p_image.ptr();
        HookLog::calls.push_back(p_path.utf8().get_data());
        // save_png passes this return value back to its caller unchanged, as the next check shows.
        return ERR_FILE_CANT_WRITE;
    };
    Image::save_webp_func = [](const String &, const Ref<Image> &, bool, float p_quality) {
        HookLog::quality = p_quality;
        return OK;
    };
    Image::save_webp_buffer_func = [](const Ref<Image> &, bool, float) {
        Vector<uint8_t> out;
        out.push_back(42);
        return out;
    };
    Ref<Image> image = Image::create_empty(2, 2, false, Image::FORMAT_RGBA8);
    EXPECT_EQ(image->save_png("user://x.png"), ERR_FILE_CANT_WRITE);
    EXPECT_EQ(seen, image.ptr());
    EXPECT_EQ(HookLog::calls, (std::vector<std::string>{"user://x.png"}));

    // Lossless saves pass any quality on; lossy ones check it first.
    EXPECT_EQ(image->save_webp("user://x.webp", false, 1.5f), OK);
    // The lossless call passed 1.5 on to the hook unchanged.
    EXPECT_EQ(HookLog::quality, 1.5f);
    ErrorCapture capture;
    // Lossy quality outside 0 to 1 is refused before the hook runs; the three refusals here, 1.5,
    // -0.5 and NaN, each make one report.
    EXPECT_EQ(image->save_webp("user://x.webp", true, 1.5f), ERR_INVALID_PARAMETER);
    EXPECT_TRUE(image->save_webp_to_buffer(true, -0.5f).is_empty());
    // NaN counts as out of range as well, although it is neither above 1 nor below 0.
    EXPECT_EQ(image->save_webp("user://x.webp", true, std::nanf("")), ERR_INVALID_PARAMETER);
    ASSERT_EQ(capture.reports.size(), 3u);
    // The message prints the rejected quality with six decimals.
    EXPECT_EQ(capture.reports[0].message, "The WebP lossy quality was set to 1.500000, which is not valid. WebP lossy "
                                          "quality must be between 0.0 and 1.0 (inclusive).");
    // 1.0 is accepted because the range is inclusive, and the buffer hook's single byte comes
    // back.
    EXPECT_EQ(image->save_webp_to_buffer(true, 1.0f).size(), 1);
}

TEST(ImageCodecHooks, DecompressionByFamily) {
    HookGuard guard;
    Ref<Image> rgba = image_test_make(1, 1, Image::FORMAT_RGBA8, {1, 2, 3, 4});
    ErrorCapture capture;
    // An uncompressed image has nothing to decompress, and a block format with no hook installed
    // gets the same ERR_UNAVAILABLE, both without reports.
    EXPECT_EQ(rgba->decompress(), ERR_UNAVAILABLE);
    Ref<Image> dxt = Image::create_empty(4, 4, false, Image::FORMAT_DXT5_RA_AS_RG);
    EXPECT_EQ(dxt->decompress(), ERR_UNAVAILABLE);
    // can_decompress answers per family tag whether the matching hook is set.
    EXPECT_FALSE(Image::can_decompress("s3tc"));
    EXPECT_TRUE(capture.reports.empty());

    Image::_image_decompress_bc = [](Image *p_image) {
        HookLog::calls.push_back("bc");
        // The hook has to replace the image data itself; the format it leaves behind is what
        // decompress's caller sees, here RGBA8.
        p_image->set_data(1, 1, false, Image::FORMAT_RGBA8, Vector<uint8_t>({5, 6, 7, 8}));
    };
    Image::_image_decompress_etc1 = [](Image *) { HookLog::calls.push_back("etc1"); };
    EXPECT_TRUE(Image::can_decompress("s3tc"));
    EXPECT_FALSE(Image::can_decompress("etc")); // ETC1 has no tag
    EXPECT_FALSE(Image::can_decompress("bptc"));
    EXPECT_EQ(dxt->decompress(), OK);
    EXPECT_EQ(dxt->get_format(), Image::FORMAT_RGBA8);
    // FORMAT_ETC reaches the ETC1 hook, but FORMAT_ETC2_RGB8 is not routed to it and stays
    // unavailable.
    EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_ETC)->decompress(), OK);
    EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_ETC2_RGB8)->decompress(), ERR_UNAVAILABLE);
    // One entry per hook shows each ran once, BC before ETC1.
    EXPECT_EQ(HookLog::calls, (std::vector<std::string>{"bc", "etc1"}));
}

TEST(ImageCodecHooks, CompressionDispatchAndRefusals) {
    HookGuard guard;
    Ref<Image> image = image_test_make(2, 1, Image::FORMAT_RGB8, {255, 0, 0, 0, 0, 0});
    {
        ErrorCapture capture;
        // With no BC hook, compress fails and names the null hook in its report.
        EXPECT_EQ(image->compress(Image::COMPRESS_S3TC), ERR_UNAVAILABLE);
        EXPECT_EQ(capture.single_error(), "Parameter \"_image_compress_bc_func\" is null.");
    }
    {
        ErrorCapture capture;
        // COMPRESS_MAX is one past the last mode and is refused with a message, as is
        // COMPRESS_SOURCE_MAX for the source.
        EXPECT_EQ(image->compress(Image::COMPRESS_MAX), ERR_INVALID_PARAMETER);
        EXPECT_EQ(image_test_single_message(capture), "Invalid compress mode.");
    }
    {
        ErrorCapture capture;
        EXPECT_EQ(image->compress(Image::COMPRESS_ETC, Image::COMPRESS_SOURCE_MAX), ERR_INVALID_PARAMETER);
        EXPECT_EQ(image_test_single_message(capture), "Invalid compress source.");
    }
    {
        ErrorCapture capture;
        // compress_from_channels refuses COMPRESS_MAX through a generic failure report with no
        // custom message.
        EXPECT_EQ(image->compress_from_channels(Image::COMPRESS_MAX, Image::USED_CHANNELS_RGB), ERR_INVALID_PARAMETER);
        EXPECT_EQ(capture.single_error(), "Method/function failed. Returning: ERR_INVALID_PARAMETER");
    }
    // A mode of 9, beyond COMPRESS_MAX, returns OK on this path, while COMPRESS_MAX itself fails.
    EXPECT_EQ(image->compress_from_channels(Image::CompressMode(9), Image::USED_CHANNELS_RGB), OK);

    // Without the GPU setting the plain compressor runs, with the detected channels.
    Image::_image_compress_bc_rd_func = [](Image *, Image::UsedChannels) {
        // Installed only to show it is skipped: its tag must not appear in the log checked below.
        HookLog::calls.push_back("bc_rd");
        return OK;
    };
    Image::_image_compress_bc_func = [](Image *, Image::UsedChannels p_channels) {
        HookLog::calls.push_back("bc");
        HookLog::channels = p_channels;
    };
    // The image is one red and one black pixel with no alpha; with an sRGB source the detected
    // channels are RGB, which the hook records.
    EXPECT_EQ(image->compress(Image::COMPRESS_S3TC, Image::COMPRESS_SOURCE_SRGB), OK);
    EXPECT_EQ(HookLog::calls, (std::vector<std::string>{"bc"}));
    EXPECT_EQ(HookLog::channels, Image::USED_CHANNELS_RGB);

    Ref<Image> empty;
    empty.instantiate();
    ErrorCapture capture;
    // A default Image has no data and is refused before any hook runs.
    EXPECT_EQ(empty->compress_from_channels(Image::COMPRESS_S3TC, Image::USED_CHANNELS_L), ERR_INVALID_DATA);
    EXPECT_EQ(capture.single_error(), "Condition \"data.is_empty()\" is true. Returning: ERR_INVALID_DATA");
}

TEST(ImageCodecHooks, DetectUsedChannels) {
    // Builds one row of RGBA8 pixels, one pixel per four bytes.
    const auto rgba = [](std::vector<uint8_t> p_bytes) {
        return image_test_make(int(p_bytes.size() / 4), 1, Image::FORMAT_RGBA8, p_bytes);
    };
    const struct {
        Ref<Image> image;
        Image::CompressSource source;
        Image::UsedChannels expected;
    } cases[] = {
        {image_test_make(2, 1, Image::FORMAT_RGB8, {7, 7, 7, 200, 200, 200}), Image::COMPRESS_SOURCE_GENERIC,
         Image::USED_CHANNELS_L},
        {rgba({255, 0, 0, 255, 0, 0, 0, 255}), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_R},
        {rgba({255, 0, 0, 255, 0, 0, 0, 255}), Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_RGB},
        {rgba({255, 9, 0, 255}), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RG},
        {rgba({255, 9, 1, 255}), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGB},
        {rgba({255, 9, 1, 254}), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_RGBA},
        {rgba({255, 9, 1, 254}), Image::COMPRESS_SOURCE_NORMAL, Image::USED_CHANNELS_RG},
        {image_test_make(2, 1, Image::FORMAT_LA8, {7, 255, 7, 128}), Image::COMPRESS_SOURCE_GENERIC,
         Image::USED_CHANNELS_LA},
        {Image::create_empty(2, 2, false, Image::FORMAT_RH), Image::COMPRESS_SOURCE_SRGB, Image::USED_CHANNELS_R},
        {Image::create_empty(2, 2, false, Image::FORMAT_L8), Image::COMPRESS_SOURCE_GENERIC, Image::USED_CHANNELS_L},
    };
    // In order: equal channels give L; red alone gives R, but an sRGB source keeps RGB; green
    // without blue gives RG; non-zero blue gives RGB; alpha 254 adds A; a normal-map source
    // reduces to RG even with alpha; LA8 with alpha 128 gives LA; a blank half-float R image under
    // sRGB stays R; and a blank L8 stays L.
    for (const auto &c : cases) {
        EXPECT_EQ(c.image->detect_used_channels(c.source), c.expected)
            << Image::get_format_name(c.image->get_format()).utf8().get_data();
    }
    ErrorCapture capture;
    // Block formats are refused with a report and answer RGBA as the fallback.
    EXPECT_EQ(Image::create_empty(4, 4, false, Image::FORMAT_DXT1)->detect_used_channels(Image::COMPRESS_SOURCE_NORMAL),
              Image::USED_CHANNELS_RGBA);
    EXPECT_EQ(capture.single_error(), "Condition \"is_compressed()\" is true. Returning: USED_CHANNELS_RGBA");
}

} // namespace
