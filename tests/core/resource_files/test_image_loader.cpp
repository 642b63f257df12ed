/*
 * Tests how ImageLoader picks and runs registered image format loaders. RawImageLoader is a tiny
 * L8 reader that records the file position at the start of each call and can be told to return a
 * chosen error after reading its two header bytes. ImageLoaderTest registers loaders through
 * add_loader and empties the registry in TearDown, so each test starts with none. The tests cover
 * extension matching, falling through to the next loader, caller-supplied file handles, loads on
 * several threads, UID paths, the ".image" resource format and script-backed loaders.
 */
#include "method_table_script.h"
#include "resource_files_fixture.h"

#include "core/error/error_capture.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// Reads "RAW" files: a width byte, a height byte, then L8 pixels. Records the
// file position it started at and answers with a chosen error when asked to.
class RawImageLoader : public ImageFormatLoader {
public:
    // Returned by get_recognized_extensions and set per instance, so one class can claim "png" in
    // one registration and "raw" in another.
    String extension = "raw";
    // When not OK, load_image returns this code after reading the two header bytes. Tests use it
    // to see how the caller treats that code and the moved file position.
    Error forced = OK;
    // One entry per call, holding the file position on entry. An empty vector means the loader was
    // never asked.
    std::vector<uint64_t> start_positions;
    std::mutex mutex; // loads may come from several threads

    // Reads a width byte and a height byte, then width*height pixel bytes. For example,
    // raw_file(2, 1, {7, 8}) gives the bytes 2, 1, 7, 8, so two pixels are read. The product is
    // taken in int64_t, so 255*255 cannot wrap in uint8_t arithmetic.
    Error load_image(Ref<Image> p_image, Ref<FileAccess> p_file, BitField<LoaderFlags>, float) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // Recorded before any read, so it shows where the caller left the file.
            start_positions.push_back(p_file->get_position());
        }
        const uint8_t width = p_file->get_8();
        const uint8_t height = p_file->get_8();
        // Checked only after both header reads, so the file has already moved two bytes when a
        // forced error goes back. The fallback test depends on that.
        if (forced != OK) {
            return forced;
        }
        Vector<uint8_t> pixels = p_file->get_buffer(int64_t(width) * height);
        // A zero width makes the expected count zero, which an empty buffer would match. The
        // explicit width test is what refuses it, as in the "the loader fails" case raw_file(0, 1,
        // {}).
        if (width == 0 || pixels.size() != int64_t(width) * height) {
            return ERR_FILE_CORRUPT;
        }
        p_image->set_data(width, height, false, Image::FORMAT_L8, pixels);
        return OK;
    }
    void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back(extension); }
};

// Builds the bytes of a RAW file. The pixel count is not checked against width*height, so a test
// can write a short file.
std::string raw_file(uint8_t p_width, uint8_t p_height, const std::vector<uint8_t> &p_pixels) {
    std::string out{char(p_width), char(p_height)};
    for (uint8_t b : p_pixels) {
        out.push_back(char(b));
    }
    return out;
}

// An image resource file: magic, length-prefixed extension, embedded file.
std::string image_resource(const std::string &p_magic, const std::string &p_extension, const std::string &p_body) {
    // The extension length goes out as four little-endian bytes. "RAW" gives 3, 0, 0, 0, so the
    // body starts at byte 4 + 4 + 3 = 11.
    std::string out = p_magic;
    const uint32_t length = uint32_t(p_extension.size());
    for (int i = 0; i < 4; i++) {
        out.push_back(char((length >> (8 * i)) & 0xff));
    }
    return out + p_extension + p_body;
}

class ImageLoaderTest : public ResourceFilesTest {
protected:
    std::vector<Ref<RawImageLoader>> loaders;

    // Loaders are registered in call order and also kept in `loaders`, so a test can read the
    // positions each one recorded.
    Ref<RawImageLoader> add_loader(const char *p_extension = "raw") {
        Ref<RawImageLoader> loader = memnew(RawImageLoader);
        loader->extension = p_extension;
        ImageLoader::add_image_format_loader(loader);
        loaders.push_back(loader);
        return loader;
    }

    // The registry is cleaned up before the fixture's own references are dropped and before the
    // base class tears down the settings.
    void TearDown() override {
        ImageLoader::cleanup();
        loaders.clear();
        ResourceFilesTest::TearDown();
    }
};

TEST_F(ImageLoaderTest, FirstRecognisingLoaderFillsTheImage) {
    write_res("pic.RAW", raw_file(2, 1, {7, 8}));
    Ref<Image> image = memnew(Image);
    {
        // Nothing registered: unrecognised, quietly.
        ErrorCapture capture;
        // With no loaders registered, load_image gives ERR_FILE_UNRECOGNIZED and files no report.
        EXPECT_EQ(ImageLoader::load_image("res://pic.RAW", image), ERR_FILE_UNRECOGNIZED);
        EXPECT_TRUE(capture.reports.empty());
    }
    add_loader("png");
    Ref<RawImageLoader> raw = add_loader("raw");
    // The extension matches whatever its case.
    EXPECT_EQ(ImageLoader::load_image("res://pic.RAW", image), OK);
    EXPECT_EQ(image->get_size(), Vector2i(2, 1));
    // Pixel (1, 0) is the byte 8; L8 maps it to 8/255 in the red channel.
    EXPECT_EQ(image->get_pixel(1, 0).r, 8.0f / 255.0f);
    EXPECT_TRUE(loaders[0]->start_positions.empty());

    // Image::load_from_file and Image::load reach the same registered loaders.
    Ref<Image> loaded = Image::load_from_file("res://pic.RAW");
    ASSERT_TRUE(loaded.is_valid());
    EXPECT_EQ(loaded->get_size(), Vector2i(2, 1));
    Ref<Image> again = memnew(Image);
    EXPECT_EQ(again->load("res://pic.RAW"), OK);
}

TEST_F(ImageLoaderTest, UnrecognisedFilesPassToTheNextLoaderFromTheStart) {
    write_res("pic.raw", raw_file(1, 1, {42}));
    Ref<RawImageLoader> first = add_loader();
    Ref<RawImageLoader> second = add_loader();
    // The first loader claims the file but answers unrecognised, so the walk should go on to the
    // second.
    first->forced = ERR_FILE_UNRECOGNIZED;

    Ref<Image> image = memnew(Image);
    {
        ErrorCapture capture;
        EXPECT_EQ(ImageLoader::load_image("res://pic.raw", image), OK);
        // The unrecognised answer still files one report, and the load as a whole succeeds through
        // the second loader.
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error, "Error loading image: 'res://pic.raw'.");
    }
    // The first loader read two bytes; the second still starts at 0.
    EXPECT_EQ(first->start_positions, std::vector<uint64_t>{0});
    // The second loader starts at 0 although the first read two bytes, so the file must be rewound
    // between tries.
    EXPECT_EQ(second->start_positions, std::vector<uint64_t>{0});
    EXPECT_EQ(image->get_pixel(0, 0).r, 42.0f / 255.0f);

    // Any other error stops the walk.
    first->forced = ERR_FILE_CORRUPT;
    ErrorCapture capture;
    EXPECT_EQ(ImageLoader::load_image("res://pic.raw", image), ERR_FILE_CORRUPT);
    EXPECT_EQ(capture.reports.size(), 1u);
    // The second loader's record still has one entry, so it was not called after the corrupt
    // answer.
    EXPECT_EQ(second->start_positions.size(), 1u);
}

TEST_F(ImageLoaderTest, GivenFilesOpenFailuresAndNullImages) {
    // Two filler bytes come before the RAW data, so seek(2) places the handle at the header.
    write_res("real.bin", "xx" + raw_file(1, 1, {9}));
    add_loader();
    Ref<FileAccess> f = FileAccess::open("res://real.bin", FileAccess::READ);
    ASSERT_TRUE(f.is_valid());
    f->seek(2);
    // The path names no file; the given one is used, and the loader starts where it stands.
    Ref<Image> image = memnew(Image);
    // The path names no file, yet the given handle is read from where it stands, as the recorded
    // position 2 shows.
    EXPECT_EQ(ImageLoader::load_image("res://missing.raw", image, f), OK);
    EXPECT_EQ(loaders[0]->start_positions, std::vector<uint64_t>{2});

    ErrorCapture capture;
    // With no handle, the open fails and the not-found code comes back with the reported condition
    // and message.
    EXPECT_EQ(ImageLoader::load_image("res://missing.raw", image), ERR_FILE_NOT_FOUND);
    ASSERT_EQ(capture.reports.size(), 1u);
    EXPECT_EQ(capture.reports[0].error, "Condition \"f.is_null()\" is true. Returning: err");
    EXPECT_EQ(capture.reports[0].message, "Error opening file 'res://missing.raw'.");
    // A null image is refused before any loader is tried.
    EXPECT_EQ(ImageLoader::load_image("res://real.bin", Ref<Image>()), ERR_INVALID_PARAMETER);
    EXPECT_EQ(capture.reports.back().message, "Can't load an image: invalid Image object.");

    // load_from_file reports its failure and gives null.
    EXPECT_TRUE(Image::load_from_file("res://real.bin").is_null());
    EXPECT_EQ(capture.reports.back().message, "Failed to load image. Error " + std::to_string(ERR_FILE_UNRECOGNIZED));
}

TEST_F(ImageLoaderTest, LoadsOnThreadsWhileLoadersComeAndGo) {
    write_res("pic.raw", raw_file(1, 1, {3}));
    Ref<RawImageLoader> stable = add_loader();
    std::atomic<int> failures{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; t++) {
        // Each reader opens its own handle and passes it in, so the only shared state is the
        // loader registry.
        readers.emplace_back([&] {
            while (!stop) {
                Ref<Image> image = memnew(Image);
                Ref<FileAccess> f = FileAccess::open("res://pic.raw", FileAccess::READ);
                if (ImageLoader::load_image("res://pic.raw", image, f) != OK) {
                    failures++;
                }
            }
        });
    }
    // The extra loader is added and removed 300 times while the readers run. The test expects
    // every load to succeed while the list changes under it.
    for (int i = 0; i < 300; i++) {
        Ref<RawImageLoader> extra = memnew(RawImageLoader);
        ImageLoader::add_image_format_loader(extra);
        ImageLoader::remove_image_format_loader(extra);
    }
    // Readers check `stop` once per loop, so they finish their current load before join returns.
    stop = true;
    for (std::thread &t : readers) {
        t.join();
    }
    EXPECT_EQ(failures, 0);
}

TEST_F(ImageLoaderTest, UidPathsAreResolvedFirst) {
    write_res("pic.raw", raw_file(1, 1, {3}));
    add_loader();
    ResourceUID *uids = ResourceUID::get_singleton();
    ASSERT_NE(uids, nullptr);
    const ResourceUID::ID id = uids->create_id();
    uids->add_id(id, "res://pic.raw");
    Ref<Image> image = memnew(Image);
    EXPECT_EQ(ImageLoader::load_image(uids->id_to_text(id), image), OK);
    EXPECT_EQ(image->get_size(), Vector2i(1, 1));
}

TEST_F(ImageLoaderTest, ImageResourceFiles) {
    add_loader("png");
    Ref<RawImageLoader> raw = add_loader("raw");
    // The embedded extension is upper case and still selects the "raw" loader.
    write_res("good.image", image_resource("ZYIM", "RAW", raw_file(1, 2, {5, 6})));

    // Through the resource loader, as a project would load it.
    Error err = FAILED;
    Ref<Image> image = ResourceLoader::load("res://good.image", "", ResourceFormatLoader::CACHE_MODE_IGNORE, &err);
    ASSERT_TRUE(image.is_valid());
    EXPECT_EQ(err, OK);
    EXPECT_EQ(image->get_size(), Vector2i(1, 2));
    // The raw loader starts at byte 11: four magic bytes, four length bytes and the three-byte
    // name.
    EXPECT_EQ(raw->start_positions, std::vector<uint64_t>{11});

    Ref<ResourceFormatLoaderImage> format = memnew(ResourceFormatLoaderImage);
    // Each case lists the expected error and whether the loader files the generic failure report.
    // Empty content means no file is written.
    const struct {
        const char *name;
        std::string content; // empty: no file
        Error error;
        bool reported;
    } cases[] = {
        {"no file", "", ERR_CANT_OPEN, false},
        {"wrong magic", image_resource("ZYIX", "raw", raw_file(1, 1, {1})), ERR_FILE_UNRECOGNIZED, true},
        {"under four bytes", "ZYI", ERR_FILE_UNRECOGNIZED, true},
        {"unknown extension", image_resource("ZYIM", "bmp", raw_file(1, 1, {1})), ERR_FILE_UNRECOGNIZED, true},
        // A name length past the end of the file is refused before anything is allocated for it.
        {"name longer than the file", std::string("ZYIM\xff\xff\xff\xffraw"), ERR_FILE_UNRECOGNIZED, true},
        // Found by fuzzing: the magic alone once read itself back as a name length.
        {"magic alone", "ZYIM", ERR_FILE_UNRECOGNIZED, true},
        {"the loader fails", image_resource("ZYIM", "raw", raw_file(0, 1, {})), ERR_FILE_CORRUPT, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The case index, from the pointer difference, gives each case its own file name, case_0
        // to case_6.
        const String file = String("res://case_") + itos(&c - cases) + ".image";
        if (!c.content.empty()) {
            write_res(file.trim_prefix("res://").utf8().get_data(), c.content);
        }
        ErrorCapture capture;
        Error case_err = OK;
        EXPECT_TRUE(format->load(file, file, &case_err).is_null());
        EXPECT_EQ(case_err, c.error);
        // Refused headers file one generic report. A missing file and a failing inner loader file
        // none.
        if (c.reported) {
            EXPECT_EQ(capture.single_error(), "Method/function failed. Returning: Ref<Resource>()");
        } else {
            EXPECT_TRUE(capture.reports.empty());
        }
    }

    // The ".image" suffix matches in any case, and only that suffix gives the type "Image".
    EXPECT_EQ(format->get_resource_type("res://x.IMAGE"), "Image");
    EXPECT_EQ(format->get_resource_type("res://x.png"), "");
    EXPECT_TRUE(format->handles_type("Image"));
    EXPECT_FALSE(format->handles_type("Texture2D"));
    List<String> extensions;
    format->get_recognized_extensions(&extensions);
    ASSERT_EQ(extensions.size(), 1);
    EXPECT_EQ(extensions.front()->get(), "image");
}

TEST_F(ImageLoaderTest, ScriptLoaders) {
    register_method_table_script();
    Ref<MethodTableScript> script = memnew(MethodTableScript);
    // Makes the script instance answer the extension's virtual methods from the methods table.
    script->base_type = "ImageFormatLoaderExtension";
    int calls = 0;
    script->methods["_get_recognized_extensions"] = [](Object *, const Variant **, int) {
        PackedStringArray out;
        out.push_back("txt");
        return Variant(out);
    };
    // Receives four arguments: the image, the file, the flags as an integer and the scale as a
    // float. It fills the image to 3x3 RGB8 on every call, answers unrecognised on the first call
    // and OK after that.
    script->methods["_load_image"] = [&calls](Object *, const Variant **p_args, int p_argcount) {
        calls++;
        EXPECT_EQ(p_argcount, 4);
        EXPECT_EQ(p_args[2]->get_type(), Variant::INT);
        EXPECT_EQ(p_args[3]->get_type(), Variant::FLOAT);
        Ref<Image> target = *p_args[0];
        target->initialize_data(3, 3, false, Image::FORMAT_RGB8);
        return Variant(int64_t(calls == 1 ? ERR_FILE_UNRECOGNIZED : OK));
    };
    Ref<ImageFormatLoaderExtension> loader = memnew(ImageFormatLoaderExtension);
    loader->set_script_instance(script->instance_create(loader.ptr()));
    // The script's "txt" matches "TXT" regardless of case.
    EXPECT_TRUE(loader->recognize("TXT"));

    // Registered twice, tried twice.
    loader->add_format_loader();
    // The same object is registered a second time, so it holds two entries in the list.
    loader->add_format_loader();
    write_res("pic.txt", "anything");
    Ref<Image> image = memnew(Image);
    {
        ErrorCapture capture;
        EXPECT_EQ(ImageLoader::load_image("res://pic.txt", image), OK);
        // The one report comes from the first entry's unrecognised answer. The second entry, the
        // same loader, then succeeds, which is why calls reaches 2.
        EXPECT_EQ(capture.reports.size(), 1u);
    }
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(image->get_size(), Vector2i(3, 3));

    // Two removals take both entries out.
    loader->remove_format_loader();
    loader->remove_format_loader();
    // With both entries gone nothing claims ".txt", and the script is not called again.
    EXPECT_EQ(ImageLoader::load_image("res://pic.txt", image), ERR_FILE_UNRECOGNIZED);
    EXPECT_EQ(calls, 2);

    // Without a script the extension recognises nothing and loads nothing.
    Ref<ImageFormatLoaderExtension> bare = memnew(ImageFormatLoaderExtension);
    EXPECT_FALSE(bare->recognize("txt"));
    // Without a script, load_image gives ERR_UNAVAILABLE and never touches the null file.
    EXPECT_EQ(bare->load_image(image, Ref<FileAccess>(), ImageFormatLoader::FLAG_NONE, 1.0f), ERR_UNAVAILABLE);
}

} // namespace
