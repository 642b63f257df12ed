/*
 * Tests the PNG pieces that plug into Image and the resource system. PNGHooksTest instantiates the
 * loader and saver so that Image's static PNG hooks are set, then checks the lossless pack format,
 * its magic check and encoding through Image. PNGFilesTest adds the temporary-directory fixture
 * for loading, saving and driver registration on disk. Both fixtures reset all six hooks to null
 * in TearDown so that no test inherits hooks from an earlier one.
 */
#include "../../core/error/error_capture.h"
#include "../unix/unix_fixture.h"
#include "core/io/image_loader.h"
#include "core/io/resource_saver.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/png/png_driver_common.h"
#include "drivers/png/resource_saver_png.h"
#include "drivers/register_driver_types.h"
#include "png_test_files.h"

#include <gtest/gtest.h>

namespace {

// A 3x2 RGBA8 image of 24 bytes with values i*10, from 0 to 230.
Ref<Image> rgba_image() {
    Vector<uint8_t> data;
    for (int i = 0; i < 3 * 2 * 4; i++) {
        data.push_back(uint8_t(i * 10));
    }
    return Image::create_from_data(3, 2, false, Image::FORMAT_RGBA8, data);
}

// Installs the PNG hooks for one test and removes them after it.
class PNGHooksTest : public testing::Test {
protected:
    // The loader and saver are dropped at once; the hooks they leave on Image are what the tests
    // use.
    void SetUp() override {
        Ref<ImageLoaderPNG> loader;
        loader.instantiate();
        Ref<ResourceSaverPNG> saver;
        saver.instantiate();
    }
    // Resets every hook the instances set, so each test sees hooks only if it installs them.
    void TearDown() override {
        Image::_png_mem_loader_func = nullptr;
        Image::_png_mem_unpacker_func = nullptr;
        Image::png_unpacker = nullptr;
        Image::png_packer = nullptr;
        Image::save_png_func = nullptr;
        Image::save_png_buffer_func = nullptr;
    }
};

TEST_F(PNGHooksTest, LosslessStreamIsMagicThenAPngFile) {
    const Ref<Image> image = rgba_image();
    const Vector<uint8_t> packed = Image::png_packer(image);
    ASSERT_GT(packed.size(), 8);
    // The first eight bytes are the four-byte pack magic followed by the start of an ordinary PNG
    // file.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(packed.ptr()), 8), std::string("PNG \x89PNG", 8));

    Vector<uint8_t> plain;
    ASSERT_EQ(PNGDriverCommon::image_to_png(image, plain), OK);
    // After the magic, the packed stream is byte for byte the plain encoder's output.
    EXPECT_EQ(std::vector<uint8_t>(packed.ptr() + 4, packed.ptr() + packed.size()), png_test_std(plain));

    const Ref<Image> back = Image::png_unpacker(packed);
    ASSERT_TRUE(back.is_valid());
    EXPECT_EQ(back->get_format(), Image::FORMAT_RGBA8);
    EXPECT_EQ(back->get_data(), image->get_data());
    // The pointer-and-size entry point must decode the same stream as the Vector one.
    const Ref<Image> by_pointer = Image::_png_mem_unpacker_func(packed.ptr(), packed.size());
    ASSERT_TRUE(by_pointer.is_valid());
    EXPECT_EQ(by_pointer->get_data(), image->get_data());
}

TEST_F(PNGHooksTest, LosslessStreamMagicIsCheckedExactly) {
    Vector<uint8_t> png;
    ASSERT_EQ(PNGDriverCommon::image_to_png(rgba_image(), png), OK);
    const std::vector<uint8_t> file = png_test_std(png);
    // Builds a stream of the given prefix followed by a valid PNG, so only the magic differs
    // between the cases.
    const auto with_prefix = [&file](std::vector<uint8_t> p_prefix) {
        p_prefix.insert(p_prefix.end(), file.begin(), file.end());
        return png_test_vector(p_prefix);
    };
    const std::string magic_error =
        "Condition \"p_png[0] != 'P' || p_png[1] != 'N' || p_png[2] != 'G' || p_png[3] != ' '\" is true. "
        "Returning: Ref<Image>()";
    const struct {
        const char *name;
        Vector<uint8_t> bytes;
        std::string first_error;
    } cases[] = {
        {"empty", Vector<uint8_t>(), "Condition \"p_size < 4\" is true. Returning: Ref<Image>()"},
        {"three bytes", png_test_vector({'P', 'N', 'G'}), "Condition \"p_size < 4\" is true. Returning: Ref<Image>()"},
        {"zero instead of space", with_prefix({'P', 'N', 'G', 0}), magic_error},
        {"lower case", with_prefix({'p', 'n', 'g', ' '}), magic_error},
        {"no magic", png_test_vector(file), magic_error},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture capture;
        EXPECT_TRUE(Image::png_unpacker(c.bytes).is_null());
        // Every rejected magic stops at the first check, giving exactly one report from
        // unpack_mem_png.
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, c.first_error);
        EXPECT_EQ(capture.reports[0].function, "unpack_mem_png");
    }

    // The magic alone passes and the empty PNG behind it fails to decode.
    ErrorCapture capture;
    EXPECT_TRUE(Image::png_unpacker(png_test_vector({'P', 'N', 'G', ' '})).is_null());
    // Three reports: libpng's warning first and load_mem_png's failure last. The middle one is not
    // checked.
    ASSERT_EQ(capture.reports.size(), 3u);
    EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
    EXPECT_EQ(capture.reports[2].error, "Condition \"err\" is true. Returning: Ref<Image>()");
    EXPECT_EQ(capture.reports[2].function, "load_mem_png");
}

TEST_F(PNGHooksTest, PackingAnImageThatCannotBeEncodedGivesNothing) {
    const Ref<Image> compressed = Image::create_empty(4, 4, false, Image::FORMAT_DXT5);
    ErrorCapture capture;
    // DXT5 cannot be encoded without a decompressor, so packing gives an empty buffer and reports
    // from lossless_pack_png.
    EXPECT_TRUE(Image::png_packer(compressed).is_empty());
    ASSERT_FALSE(capture.reports.empty());
    EXPECT_EQ(capture.reports.back().error, "Method/function failed. Returning: Vector<uint8_t>()");
    EXPECT_EQ(capture.reports.back().function, "lossless_pack_png");

    ErrorCapture save_capture;
    // Saving to a buffer fails the same way, with its own message.
    EXPECT_TRUE(compressed->save_png_to_buffer().is_empty());
    ASSERT_FALSE(save_capture.reports.empty());
    EXPECT_EQ(save_capture.reports.back().error, "Condition \"err\" is true. Returning: Vector<uint8_t>()");
    EXPECT_EQ(save_capture.reports.back().message, "Can't convert image to PNG.");
}

TEST_F(PNGHooksTest, ImageDecodesAndEncodesThroughTheHooks) {
    const Ref<Image> image = rgba_image();
    const Vector<uint8_t> png = image->save_png_to_buffer();
    ASSERT_FALSE(png.is_empty());

    Ref<Image> loaded;
    loaded.instantiate();
    // Decoding the saved buffer must restore the exact RGBA8 bytes.
    ASSERT_EQ(loaded->load_png_from_buffer(png), OK);
    EXPECT_EQ(loaded->get_data(), image->get_data());

    // The constructor from raw bytes must decode the same buffer to the same data.
    const Image from_bytes(png.ptr(), png.size());
    EXPECT_EQ(from_bytes.get_data(), image->get_data());
}

class PNGFilesTest : public UnixFilesTest {
protected:
    // Resets the hooks before the base fixture tears down its own state.
    void TearDown() override {
        Image::_png_mem_loader_func = nullptr;
        Image::_png_mem_unpacker_func = nullptr;
        Image::png_unpacker = nullptr;
        Image::png_packer = nullptr;
        Image::save_png_func = nullptr;
        Image::save_png_buffer_func = nullptr;
        UnixFilesTest::TearDown();
    }
};

TEST_F(PNGFilesTest, RegistrationAddsTheLoaderAndSaverAndKeepsTheHooks) {
    const int savers_before = ResourceSaver::get_saver_count();
    // Registering the drivers adds exactly one resource saver.
    register_core_driver_types();
    EXPECT_EQ(ResourceSaver::get_saver_count(), savers_before + 1);

    const Ref<Image> image = rgba_image();
    ASSERT_EQ(image->save_png(path("saved.png")), OK);
    Ref<Image> loaded;
    loaded.instantiate();
    ASSERT_EQ(ImageLoader::load_image(path("saved.png"), loaded), OK);
    EXPECT_EQ(loaded->get_data(), image->get_data());

    unregister_core_driver_types();
    // Unregistering removes the saver, and the loader is gone too, so the file saved earlier is no
    // longer recognized.
    EXPECT_EQ(ResourceSaver::get_saver_count(), savers_before);
    ErrorCapture capture;
    EXPECT_EQ(ImageLoader::load_image(path("saved.png"), loaded), ERR_FILE_UNRECOGNIZED);
    // Images can still be encoded and decoded after the drivers are gone.
    EXPECT_NE(Image::save_png_func, nullptr);
    EXPECT_NE(Image::_png_mem_loader_func, nullptr);
    // Encoding through Image still works after the drivers are gone.
    EXPECT_FALSE(image->save_png_to_buffer().is_empty());
}

TEST_F(PNGFilesTest, LoaderReadsFilesAndPassesForceLinear) {
    Ref<ImageLoaderPNG> loader;
    loader.instantiate();
    List<String> extensions;
    loader->get_recognized_extensions(&extensions);
    ASSERT_EQ(extensions.size(), 1);
    EXPECT_EQ(extensions.front()->get(), "png");

    // The default width and height of 1 give one 16-bit grey sample with the same value as in the
    // codec's force-linear test.
    PngTestFile wide;
    wide.color_type = PNG_COLOR_TYPE_GRAY;
    wide.bit_depth = 16;
    wide.pixels = {0x80, 0x00};
    const std::vector<uint8_t> bytes = wide.write();
    write_file("wide.png", std::string(bytes.begin(), bytes.end()));
    write_file("empty.png", "");

    const auto load = [&](const char *p_name, BitField<ImageFormatLoader::LoaderFlags> p_flags, Ref<Image> r_image) {
        Ref<FileAccess> f = FileAccess::open(path(p_name), FileAccess::READ);
        EXPECT_TRUE(f.is_valid());
        // If the file fails to open, the failure is reported but load_image is still called with
        // the null reference.
        return loader->load_image(r_image, f, p_flags, 1.0f);
    };
    Ref<Image> image;
    image.instantiate();
    ASSERT_EQ(load("wide.png", ImageFormatLoader::FLAG_NONE, image), OK);
    EXPECT_EQ(image->get_data()[0], 128);
    // FLAG_CONVERT_COLORS alone leaves the sample as in FLAG_NONE; only FLAG_FORCE_LINEAR changes
    // it.
    ASSERT_EQ(load("wide.png", ImageFormatLoader::FLAG_CONVERT_COLORS, image), OK);
    EXPECT_EQ(image->get_data()[0], 128);
    ASSERT_EQ(load("wide.png", ImageFormatLoader::FLAG_FORCE_LINEAR, image), OK);
    EXPECT_GT(image->get_data()[0], 180);

    ErrorCapture capture;
    // An empty file decodes as corrupt; the capture absorbs the reports this produces.
    EXPECT_EQ(load("empty.png", ImageFormatLoader::FLAG_NONE, image), ERR_FILE_CORRUPT);
}

TEST_F(PNGFilesTest, SaverWritesImagesAndRefusesWhatItCannotSave) {
    const Ref<Image> image = rgba_image();
    ASSERT_EQ(ResourceSaverPNG::save_image(path("a.png"), image), OK);
    Ref<FileAccess> f = FileAccess::open(path("a.png"), FileAccess::READ);
    ASSERT_TRUE(f.is_valid());
    // Saving to disk must write the same bytes that save_image_to_buffer returns.
    EXPECT_EQ(png_test_std(f->get_buffer(f->get_length())),
              png_test_std(ResourceSaverPNG::save_image_to_buffer(image)));

    {
        ErrorCapture capture;
        const String missing = path("no/such/dir/a.png");
        // A path in a directory that does not exist makes the save fail and report the path in the
        // message.
        EXPECT_NE(ResourceSaverPNG::save_image(missing, image), OK);
        ASSERT_FALSE(capture.reports.empty());
        EXPECT_EQ(capture.reports.back().error, "Condition \"err\" is true. Returning: err");
        EXPECT_EQ(capture.reports.back().message, "Can't save PNG at path: '" + utf8_text(missing) + "'.");
    }
    {
        // No file appears when encoding fails.
        ErrorCapture capture;
        EXPECT_EQ(ResourceSaverPNG::save_image(path("b.png"), Image::create_empty(4, 4, false, Image::FORMAT_DXT1)),
                  FAILED);
        EXPECT_EQ(capture.reports.back().message, "Can't convert image to PNG.");
        // Encoding happens before the file is opened, so a failed encode leaves nothing on disk.
        EXPECT_FALSE(FileAccess::exists(path("b.png")));
    }

    Ref<ResourceSaverPNG> saver;
    saver.instantiate();
    EXPECT_TRUE(saver->is_class("ResourceFormatSaver"));
    const Ref<Resource> not_a_texture = image;
    // A plain Image is not a texture, so the saver refuses it, and refuses a null resource too.
    EXPECT_FALSE(saver->recognize(not_a_texture));
    EXPECT_FALSE(saver->recognize(Ref<Resource>()));
    List<String> extensions;
    saver->get_recognized_extensions(not_a_texture, &extensions);
    EXPECT_TRUE(extensions.is_empty());
    // Both a non-texture and a null resource fail the null-texture check with the same single
    // report.
    for (const Ref<Resource> &resource : {not_a_texture, Ref<Resource>()}) {
        ErrorCapture capture;
        EXPECT_EQ(saver->save(resource, path("c.png")), ERR_INVALID_PARAMETER);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error,
                  "Condition \"texture.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
        EXPECT_EQ(capture.reports[0].message, "Can't save invalid texture as PNG.");
    }
    EXPECT_FALSE(FileAccess::exists(path("c.png")));
}

} // namespace
