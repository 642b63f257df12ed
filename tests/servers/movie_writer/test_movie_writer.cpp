/*
 * Tests the movie-writer layer against a rendering-server double. The PNG+WAV writer is checked
 * for its output files, exact WAV header, removal of stale frames, failure handling and extension
 * matching. The tests also cover the writer registry's capacity and lookup order, how captured
 * frames are cropped, scaled and converted from HDR, the closing report, and the defaults used
 * when virtuals are not overridden. KeepingMovieWriter stores each frame it is handed,
 * CapturingServer supplies the viewport image the writer captures, and PrintCapture collects
 * printed lines. MovieWriterTest creates an Engine when none exists and makes the shared "out"
 * directory before each test.
 */
#include "../rendering/rendering_server_fixture.h"
#include "core/io/dir_access.h"
#include "core/string/print_string.h"
#include "drivers/png/image_loader_png.h"
#include "drivers/png/resource_saver_png.h"
#include "servers/movie_writer/movie_writer.h"
#include "servers/movie_writer/movie_writer_pngwav.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A writer that keeps what it is handed; it also reaches the registry.
class KeepingMovieWriter : public MovieWriter {
public:
    // handles_file accepts a path only when its extension equals this string exactly, so the
    // registry test can send lookups to chosen writers.
    String extension = "keep";
    uint32_t mix_rate = 48000;
    // Every image passed to write_frame, in call order, so tests can inspect the size, format and
    // pixels of what the base class captured.
    std::vector<Ref<Image>> frames;

    uint32_t get_audio_mix_rate() const override { return mix_rate; }
    MovieWriterSilentMix::SpeakerMode get_audio_speaker_mode() const override {
        return MovieWriterSilentMix::SPEAKER_MODE_STEREO;
    }
    Error write_begin(const Vector2i &, uint32_t, const String &) override { return OK; }
    Error write_frame(const Ref<Image> &p_image, const int32_t *) override {
        frames.push_back(p_image);
        return OK;
    }
    void write_end() override {}
    bool handles_file(const String &p_path) const override { return p_path.get_extension() == extension; }

    // Exposes the base class's static writer count so a test can check how many add_writer calls
    // were accepted.
    static uint32_t registered() { return writer_count; }
    // Only resets the count; the writers themselves stay owned by the test, which must delete
    // them.
    static void clear_registry() { writer_count = 0; }
    // Forwards to the protected timecode formatter so its output can be checked directly.
    static String movie_time(uint64_t p_frames, uint64_t p_fps) { return _movie_time(p_frames, p_fps); }
};

// Hands out the viewport image the test sets, and says whether 2D is HDR.
class CapturingServer : public RenderingServerDouble {
public:
    Ref<Image> viewport_image;
    bool hdr_2d = false;
    // Calls the base double first so its bookkeeping still runs, then returns a copy, so the
    // writer's cropping and conversion never alter the test's image. When no image is set it
    // returns a null image.
    Ref<Image> texture_2d_get(RID p_texture) const override {
        RenderingServerDouble::texture_2d_get(p_texture);
        return viewport_image.is_valid() ? Ref<Image>(viewport_image->duplicate()) : Ref<Image>();
    }
    // The base double is still called; the answer comes from hdr_2d, which a test flips between
    // frames.
    bool viewport_is_using_hdr_2d(RID p_viewport) const override {
        RenderingServerDouble::viewport_is_using_hdr_2d(p_viewport);
        return hdr_2d;
    }
};

// Collects printed output for its own lifetime. It registers a print handler and forces
// CoreGlobals::print_ready on so prints are delivered. The destructor removes the handler and
// restores the earlier flag. Each printed string is stored as UTF-8.
class PrintCapture {
public:
    std::vector<std::string> lines;
    PrintCapture() {
        saved_print_ready = CoreGlobals::print_ready;
        CoreGlobals::print_ready = true;
        // A capture-less lambda converts to the plain function pointer the handler needs, and the
        // object is reached through userdata.
        handler.printfunc = [](void *p_self, const String &p_text, bool, bool) {
            static_cast<PrintCapture *>(p_self)->lines.push_back(p_text.utf8().get_data());
        };
        handler.userdata = this;
        add_print_handler(&handler);
    }
    ~PrintCapture() {
        remove_print_handler(&handler);
        CoreGlobals::print_ready = saved_print_ready;
    }

private:
    PrintHandlerList handler;
    bool saved_print_ready = false;
};

class MovieWriterTest : public RenderingServerFixture<CapturingServer> {
protected:
    Engine *engine = nullptr;

    void SetUp() override {
        RenderingServerFixture::SetUp();
        // An Engine is made only when none exists, and TearDown deletes only the one made here.
        if (!Engine::get_singleton()) {
            engine = memnew(Engine);
        }
        // Frames are encoded through Image's PNG hooks.
        Ref<ImageLoaderPNG> loader;
        loader.instantiate();
        Ref<ResourceSaverPNG> saver;
        saver.instantiate();
        // Several tests write below "out", so it must exist before any writer opens files there.
        ASSERT_EQ(DirAccess::make_dir_recursive_absolute(path("out")), OK);
    }

    void TearDown() override {
        if (engine) {
            memdelete(engine);
        }
        RenderingServerFixture::TearDown();
    }

    // Returns the whole file. When it cannot be opened, the failure is recorded without stopping
    // the test and an empty vector is returned.
    std::vector<uint8_t> read_bytes(const String &p_path) const {
        Ref<FileAccess> f = FileAccess::open(p_path, FileAccess::READ);
        EXPECT_TRUE(f.is_valid()) << p_path.utf8().get_data();
        if (f.is_null()) {
            return {};
        }
        const Vector<uint8_t> bytes = f->get_buffer(f->get_length());
        return std::vector<uint8_t>(bytes.ptr(), bytes.ptr() + bytes.size());
    }

    // memcpy avoids an unaligned read. The value is in host byte order, which matches the
    // little-endian WAV fields on a little-endian host.
    static uint32_t u32_at(const std::vector<uint8_t> &p_bytes, size_t p_offset) {
        uint32_t value = 0;
        memcpy(&value, p_bytes.data() + p_offset, 4);
        return value;
    }
    static uint16_t u16_at(const std::vector<uint8_t> &p_bytes, size_t p_offset) {
        uint16_t value = 0;
        memcpy(&value, p_bytes.data() + p_offset, 2);
        return value;
    }
};

TEST_F(MovieWriterTest, PngWavRecordsNumberedFramesAndAnExactWavHeader) {
    // bytes_per_frame is the number of whole samples per video frame times channels times 4 bytes.
    // For example, 48000 / 60 = 800 × 2 × 4 = 6400, and 44100 / 144 = 306 after truncation, × 2 ×
    // 4 = 2448. With zero frames the data chunk is empty whatever the per-frame figure is.
    const struct {
        const char *name;
        int mix_rate;
        int speaker_mode;
        uint32_t fps;
        uint32_t frames;
        uint16_t channels;
        uint32_t bytes_per_frame;
    } cases[] = {
        {"48 kHz stereo at 60", 48000, 0, 60, 120, 2, 6400},
        {"44.1 kHz 7.1 at 60", 44100, 3, 60, 3, 8, 23520},
        {"44.1 kHz stereo at 144", 44100, 0, 144, 2, 2, 306 * 8},
        {"no frames", 48000, 1, 60, 0, 4, 3200 * 4 / 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settings->set_setting("editor/movie_writer/mix_rate", c.mix_rate);
        settings->set_setting("editor/movie_writer/speaker_mode", c.speaker_mode);
        MovieWriterPNGWAV *writer = memnew(MovieWriterPNGWAV);
        const String base = path("out").path_join(c.name).replace(" ", "_");
        {
            ErrorCapture capture;
            writer->begin(Vector2i(4, 3), c.fps, base + ".png");
            // Only the disk-space warning and the mix-rate warning may appear.
            const bool uneven = c.mix_rate % c.fps != 0;
            bool warned_uneven = false;
            for (const ErrorCapture::Report &report : capture.reports) {
                EXPECT_EQ(report.type, ERR_HANDLER_WARNING) << report.error;
                warned_uneven |= report.error.find("can not be divided by the recording FPS") != std::string::npos;
            }
            // Only 44.1 kHz at 144 FPS leaves a remainder (44100 % 144 = 36). Both 44100 % 60 and
            // 48000 % 60 are 0, so those cases must not warn.
            EXPECT_EQ(warned_uneven, uneven);
        }
        for (uint32_t i = 0; i < c.frames; i++) {
            writer->add_frame();
        }
        writer->end();
        memdelete(writer);

        const std::vector<uint8_t> wav = read_bytes(base + ".wav");
        const uint32_t data_size = c.bytes_per_frame * c.frames;
        // The header is 12 bytes of RIFF header, a 24-byte fmt chunk and an 8-byte data chunk
        // header, 44 bytes in all. The RIFF size field counts everything after its first 8 bytes,
        // hence 36 + data.
        ASSERT_EQ(wav.size(), 44u + data_size);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(u32_at(wav, 4), 36 + data_size);
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(u32_at(wav, 16), 16u);
        // Format tag 1 is integer PCM.
        EXPECT_EQ(u16_at(wav, 20), 1u);
        EXPECT_EQ(u16_at(wav, 22), c.channels);
        EXPECT_EQ(u32_at(wav, 24), uint32_t(c.mix_rate));
        // Byte rate is rate × channels × 4 and block align is channels × 4, matching the 32-bit
        // sample width checked at offset 34. For 48 kHz stereo the byte rate is 384000.
        EXPECT_EQ(u32_at(wav, 28), uint32_t(c.mix_rate) * c.channels * 4);
        EXPECT_EQ(u16_at(wav, 32), c.channels * 4);
        EXPECT_EQ(u16_at(wav, 34), 32u);
        EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
        EXPECT_EQ(u32_at(wav, 40), data_size);

        // The headless renderer gives no image: every frame is a blank one of the movie's size.
        for (uint32_t i = 0; i < c.frames; i++) {
            // Frame names are the base plus an 8-digit zero-padded index, so frame 5 of "x" is
            // "x00000005.png".
            const std::vector<uint8_t> png = read_bytes(base + itos(i).pad_zeros(8) + ".png");
            const Ref<Image> frame = ImageLoaderPNG::load_mem_png(png.data(), int(png.size()));
            ASSERT_TRUE(frame.is_valid());
            EXPECT_EQ(frame->get_size(), Vector2i(4, 3));
        }
        // The file one past the last index must not exist, which shows no extra frame is written.
        EXPECT_FALSE(FileAccess::exists(base + itos(c.frames).pad_zeros(8) + ".png"));
    }
}

TEST_F(MovieWriterTest, PngWavRemovesOldFramesUpToTheFirstGap) {
    const String base = path("out/base");
    // Stale frames 0–43 are written with 42 left out, leaving a gap.
    for (int i = 0; i <= 43; i++) {
        if (i != 42) {
            write_file(base + itos(i).pad_zeros(8) + ".png", "old");
        }
    }
    MovieWriterPNGWAV writer;
    // write_begin deletes numbered frames from 0 up to the first missing index. So 0–41 go and 43
    // survives past the gap.
    ASSERT_EQ(writer.write_begin(Vector2i(2, 2), 60, base + ".png"), OK);
    for (int i = 0; i <= 41; i++) {
        EXPECT_FALSE(FileAccess::exists(base + itos(i).pad_zeros(8) + ".png")) << i;
    }
    EXPECT_TRUE(FileAccess::exists(base + "00000043.png"));
}

TEST_F(MovieWriterTest, PngWavFailures) {
    // Allocated on the heap so it can be deleted before the WAV is read; the WAV file is closed
    // only when the writer is destroyed.
    MovieWriterPNGWAV &writer = *memnew(MovieWriterPNGWAV);
    // One video frame of stereo audio at 48 kHz and 60 FPS: 800 sample frames × 2 channels, each
    // sample set to 7.
    std::vector<int32_t> audio(800 * 2, 7);
    const Ref<Image> frame = Image::create_empty(2, 2, false, Image::FORMAT_RGB8);
    {
        ErrorCapture capture;
        // Before write_begin there is no WAV file, so the writer refuses frames.
        EXPECT_EQ(writer.write_frame(frame, audio.data()), ERR_UNCONFIGURED);
        EXPECT_EQ(capture.single_error(), "Condition \"f_wav.is_null()\" is true. Returning: ERR_UNCONFIGURED");
        EXPECT_EQ(writer.write_begin(Vector2i(2, 2), 60, path("missing/dir/movie.png")), FAILED);
        EXPECT_EQ(capture.reports.back().error, "Condition \"d.is_null()\" is true. Returning: FAILED");
    }

    // A frame file that cannot be created: reported, and the audio still goes
    // to the sound track so that later frames stay in step.
    const String base = path("out/blocked");
    // A directory occupies frame 1's file name, so only that frame's PNG cannot be created.
    write_file(base + "00000001.png/keep", "x");
    ASSERT_EQ(writer.write_begin(Vector2i(2, 2), 60, base + ".png"), OK);
    EXPECT_EQ(writer.write_frame(frame, audio.data()), OK);
    {
        ErrorCapture capture;
        EXPECT_EQ(writer.write_frame(frame, audio.data()), ERR_CANT_CREATE);
        ASSERT_EQ(capture.reports.size(), 1u);
        EXPECT_EQ(capture.reports[0].error,
                  "Can't create movie frame file: '" + settings_text(base) + "00000001.png'.");
    }
    EXPECT_EQ(writer.write_frame(frame, audio.data()), OK);
    writer.write_end();
    // The WAV file closes with its writer.
    memdelete(&writer);
    const std::vector<uint8_t> wav = read_bytes(base + ".wav");
    // All three frames' audio was written, including the failed one, giving 3 × 6400 bytes. The
    // first sample right after the 44-byte header is 7.
    EXPECT_EQ(u32_at(wav, 40), 3u * 6400u);
    EXPECT_EQ(u32_at(wav, 44), 7u);
    EXPECT_TRUE(FileAccess::exists(base + "00000002.png"));
}

TEST_F(MovieWriterTest, PngWavHandlesPngPathsInAnyCase) {
    MovieWriterPNGWAV writer;
    // Extension matching ignores case. A bare "png" has no extension, so it is rejected.
    EXPECT_TRUE(writer.handles_file("Capture.PNG"));
    EXPECT_TRUE(writer.handles_file("res://movie.png"));
    EXPECT_FALSE(writer.handles_file("movie.avi"));
    EXPECT_FALSE(writer.handles_file("png"));
    List<String> extensions;
    writer.get_supported_extensions(&extensions);
    ASSERT_EQ(extensions.size(), 1);
    EXPECT_EQ(extensions.front()->get(), "png");
}

TEST_F(MovieWriterTest, RegistryHoldsEightWritersAndAsksTheLatestFirst) {
    KeepingMovieWriter::clear_registry();
    std::vector<KeepingMovieWriter *> writers;
    // Nine writers are made: indices 0–3 handle avi and 4–8 handle mkv.
    for (int i = 0; i < 9; i++) {
        writers.push_back(memnew(KeepingMovieWriter));
        writers.back()->extension = i < 4 ? "avi" : "mkv";
    }
    ErrorCapture capture;
    for (KeepingMovieWriter *writer : writers) {
        MovieWriter::add_writer(writer);
    }
    // The ninth add_writer hits the limit of 8 and is reported, so writers[8] is never registered.
    EXPECT_EQ(capture.single_error(), "Condition \"writer_count == MAX_WRITERS\" is true.");
    EXPECT_EQ(KeepingMovieWriter::registered(), 8u);
    // Lookup returns the most recently registered match. That is writers[3] for avi and writers[7]
    // for mkv, because writers[8] was rejected.
    EXPECT_EQ(MovieWriter::find_writer_for_file("a.avi"), writers[3]);
    EXPECT_EQ(MovieWriter::find_writer_for_file("a.mkv"), writers[7]);
    EXPECT_EQ(MovieWriter::find_writer_for_file("a.webm"), nullptr);
    KeepingMovieWriter::clear_registry();
    for (KeepingMovieWriter *writer : writers) {
        memdelete(writer);
    }
}

TEST_F(MovieWriterTest, CapturedFramesAreCroppedToTheMoviesShapeThenScaled) {
    // Columns or rows outside the kept band are red, inside it green.
    const auto banded = [](int p_width, int p_height, bool p_columns, int p_from, int p_to) {
        Ref<Image> image = Image::create_empty(p_width, p_height, false, Image::FORMAT_RGB8);
        image->fill(Color(1, 0, 0));
        for (int y = 0; y < p_height; y++) {
            for (int x = 0; x < p_width; x++) {
                const int at = p_columns ? x : y;
                if (at >= p_from && at < p_to) {
                    image->set_pixel(x, y, Color(0, 1, 0));
                }
            }
        }
        return image;
    };
    // The crop keeps the movie's aspect ratio, centred. In the first case 1080 × 1280 / 1024 =
    // 1350 columns are kept, starting at (1920 − 1350) / 2 = 285. In the second case 1280 × 1080 /
    // 1920 = 720 rows are kept, starting at (1024 − 720) / 2 = 152. Green corners after scaling
    // show the red margins were removed.
    const struct {
        const char *name;
        Ref<Image> captured;
        Vector2i movie;
    } cases[] = {
        {"wider: 1350 columns kept from x = 285", banded(1920, 1080, true, 285, 285 + 1350), Vector2i(1280, 1024)},
        {"taller: 720 rows kept from y = 152", banded(1280, 1024, false, 152, 152 + 720), Vector2i(1920, 1080)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->viewport_image = c.captured;
        KeepingMovieWriter writer;
        writer.begin(c.movie, 60, path("out/fit.keep"));
        writer.add_frame();
        ASSERT_EQ(writer.frames.size(), 1u);
        const Ref<Image> frame = writer.frames[0];
        EXPECT_EQ(frame->get_size(), c.movie);
        for (const Vector2i corner : {Vector2i(0, 0), c.movie - Vector2i(1, 1)}) {
            EXPECT_EQ(frame->get_pixelv(corner), Color(0, 1, 0)) << corner.x << "," << corner.y;
        }
    }

    // The movie's own size is passed on untouched; HDR 2D comes out as sRGB RGBA8.
    Ref<Image> exact = Image::create_empty(8, 4, false, Image::FORMAT_RGBAF);
    exact->fill(Color(0.5, 0.5, 0.5, 1));
    server->viewport_image = exact;
    KeepingMovieWriter writer;
    writer.begin(Vector2i(8, 4), 60, path("out/exact.keep"));
    writer.add_frame();
    EXPECT_EQ(writer.frames.back()->get_format(), Image::FORMAT_RGBAF);
    // With HDR 2D on, the float image is converted to 8-bit sRGB. A linear 0.5 becomes about 0.73,
    // which is why red must exceed 0.7.
    server->hdr_2d = true;
    writer.add_frame();
    EXPECT_EQ(writer.frames.back()->get_format(), Image::FORMAT_RGBA8);
    EXPECT_GT(writer.frames.back()->get_pixel(0, 0).r, 0.7f);
}

TEST_F(MovieWriterTest, MovieTimeAndClosingReport) {
    // The timecode is hours:minutes:seconds:frames. 3725 frames at 60 FPS is 62 seconds with 5
    // frames left over, so 00:01:02:05.
    EXPECT_EQ(KeepingMovieWriter::movie_time(3725, 60), "00:01:02:05");
    EXPECT_EQ(KeepingMovieWriter::movie_time(0, 60), "00:00:00:00");
    EXPECT_EQ(KeepingMovieWriter::movie_time(60 * 3600 * 2 + 59, 60), "02:00:00:59");

    Engine::get_singleton()->set_write_movie_path("clip.keep");
    KeepingMovieWriter writer;
    PrintCapture printed;
    writer.begin(Vector2i(1280, 720), 50, "clip.keep");
    writer.end();
    // The report has eight lines: a start banner, a rule, the path, counts and length, CPU, GPU
    // and encoding times, and a closing rule.
    ASSERT_EQ(printed.lines.size(), 8u);
    EXPECT_EQ(printed.lines[0], "Movie Maker mode enabled, recording movie in 1280\u00d7720 @ 50 FPS...");
    EXPECT_EQ(printed.lines[1], std::string(80, '-'));
    EXPECT_EQ(printed.lines[2], "Done recording movie at path: " +
                                    settings_text(settings->globalize_path("res://").path_join("clip.keep")));
    EXPECT_EQ(printed.lines[3].rfind("0 frames at 50 FPS (movie length: 00:00:00:00), recorded in ", 0), 0u)
        << printed.lines[3];
    // No frame drawn: the averages are zero, not a division by zero.
    EXPECT_EQ(printed.lines[4], "CPU render time: 0.00 seconds (average: 0.00 ms/frame)");
    EXPECT_EQ(printed.lines[5], "GPU render time: 0.00 seconds (average: 0.00 ms/frame)");
    EXPECT_EQ(printed.lines[6].rfind("Encoding time: 0.00 seconds (average: 0.00 ms/frame)", 0), 0u);
    EXPECT_EQ(printed.lines[7], std::string(80, '-'));
}

TEST_F(MovieWriterTest, UnoverriddenVirtualsReportOnceAndUseDefaults) {
    MovieWriter *plain = memnew(MovieWriter);
    ErrorCapture capture;
    // The base class's unimplemented virtuals report an error and return defaults. Two calls of
    // the same method produce one report, which is why five calls here give four reports.
    EXPECT_EQ(plain->get_audio_mix_rate(), 48000u);
    EXPECT_EQ(plain->get_audio_mix_rate(), 48000u);
    EXPECT_EQ(plain->get_audio_speaker_mode(), MovieWriterSilentMix::SPEAKER_MODE_STEREO);
    EXPECT_FALSE(plain->handles_file("a.png"));
    EXPECT_EQ(plain->write_begin(Vector2i(1, 1), 60, "a"), ERR_UNCONFIGURED);
    ASSERT_EQ(capture.reports.size(), 4u);
    EXPECT_EQ(capture.reports[0].error,
              "Required virtual method MovieWriter::_get_audio_mix_rate must be overridden before calling.");
    EXPECT_EQ(capture.reports[2].error,
              "Required virtual method MovieWriter::_handles_file must be overridden before calling.");
    memdelete(plain);

    // A zero frame rate never starts a recording.
    KeepingMovieWriter writer;
    // A zero frame rate makes begin report and refuse. The following add_frame also reports and
    // hands nothing to the writer, giving two reports and no frames.
    ErrorCapture zero;
    writer.begin(Vector2i(4, 4), 0, "a.keep");
    writer.add_frame();
    EXPECT_TRUE(writer.frames.empty());
    EXPECT_EQ(zero.reports.size(), 2u);
}

TEST_F(MovieWriterTest, ClassesAndSettingsAreRegistered) {
    EXPECT_TRUE(ClassDB::is_virtual("MovieWriter"));
    EXPECT_EQ(ClassDB::get_parent_class("MovieWriterPNGWAV"), StringName("MovieWriter"));
    EXPECT_TRUE(ClassDB::has_method("MovieWriter", "add_writer"));
    // These are the project-setting defaults registered for movie writing.
    EXPECT_EQ(int(settings->get_setting("editor/movie_writer/mix_rate")), 48000);
    EXPECT_EQ(int(settings->get_setting("editor/movie_writer/fps")), 60);
    EXPECT_EQ(int(settings->get_setting("editor/movie_writer/ogv/keyframe_interval")), 64);
    EXPECT_EQ(float(settings->get_setting("editor/movie_writer/video_quality")), 0.75f);
    // The built-in writer is registered and found by extension.
    MovieWriter *found = MovieWriter::find_writer_for_file("res://movie.png");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->is_class("MovieWriterPNGWAV"));
}

} // namespace
