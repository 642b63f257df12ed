/*
 * Records the running program as a movie through pluggable writer objects held in a fixed-size
 * static registry, which is searched newest-first to find the writer that handles a given file.
 * Each public wrapper such as write_begin or handles_file calls a virtual hook registered in
 * _bind_methods, starting from a fallback return value. Recording runs in order: begin sets up the
 * silent audio mix, the per-frame audio buffer and the timing totals, then calls write_begin.
 * add_frame then runs once per frame to capture the main viewport, add to the render timings, mix
 * one frame of audio and call write_frame. end calls write_end and prints a summary built from the
 * shared totals, recording_fps and the engine frame count.
 */
#include "servers/movie_writer/movie_writer.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/variant/vformat.h"
#include "servers/rendering_server.h"

namespace movie_writer_detail {

// Gives 0 when no OS singleton exists, so the timing differences taken around encoding come out as
// 0 instead of dereferencing null.
uint64_t ticks_usec() {
    return OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}

// Pads to at least two digits without cutting longer values: 5 gives "05", and 123 stays "123", so
// long recordings still print their full hour count.
String two_digits(int64_t p_value) {
    return itos(p_value).pad_zeros(2);
}

// Below this much free space a long recording is likely to fail midway.
constexpr uint64_t LOW_DISK_SPACE = 10ull * 1024 * 1024 * 1024;

} // namespace movie_writer_detail

// Once MAX_WRITERS are registered, the call reports an error and leaves the registry unchanged;
// duplicates are not checked, so one writer added twice takes two slots.
void MovieWriter::add_writer(MovieWriter *p_writer) {
    ERR_FAIL_COND(writer_count == MAX_WRITERS);
    writers[writer_count++] = p_writer;
}

// Removes only the first match and shifts later entries down one slot, keeping the registration
// order that find_writer_for_file depends on; a pointer that is not registered changes nothing.
void MovieWriter::_remove_writer(MovieWriter *p_writer) {
    for (uint32_t i = 0; i < writer_count; i++) {
        if (writers[i] == p_writer) {
            for (uint32_t j = i + 1; j < writer_count; j++) {
                writers[j - 1] = writers[j];
            }
            // The vacated last slot is set to null so no stale pointer stays past writer_count.
            writers[--writer_count] = nullptr;
            return;
        }
    }
}

// Returns null when no writer accepts the file; the index is a signed int so that an empty
// registry starts at -1 and skips the loop instead of wrapping around.
MovieWriter *MovieWriter::find_writer_for_file(const String &p_file) {
    // The last registered first, so that later writers override built-in ones.
    for (int i = int(writer_count) - 1; i >= 0; i--) {
        if (writers[i]->handles_file(p_file)) {
            return writers[i];
        }
    }
    return nullptr;
}

// ret starts at 48000, and that value is returned unless the hook call overwrites it; the mix_rate
// project setting below uses the same default.
uint32_t MovieWriter::get_audio_mix_rate() const {
    uint32_t ret = 48000;
    _zyvirtual__get_audio_mix_rate_call(ret);
    return ret;
}

// Stereo is the fallback unless the hook supplies another mode.
MovieWriterSilentMix::SpeakerMode MovieWriter::get_audio_speaker_mode() const {
    MovieWriterSilentMix::SpeakerMode ret = MovieWriterSilentMix::SPEAKER_MODE_STEREO;
    _zyvirtual__get_audio_speaker_mode_call(ret);
    return ret;
}

// ERR_UNCONFIGURED comes back unless the hook reports its own result.
Error MovieWriter::write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
    Error ret = ERR_UNCONFIGURED;
    _zyvirtual__write_begin_call(p_movie_size, p_fps, p_base_path, ret);
    return ret;
}

// The raw sample pointer is wrapped as a const void pointer before it goes to the hook; the
// pointer is passed as is, not copied.
Error MovieWriter::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
    Error ret = ERR_UNCONFIGURED;
    _zyvirtual__write_frame_call(p_image, ZYExtensionConstPtr<void>(p_audio_data), ret);
    return ret;
}

void MovieWriter::write_end() {
    _zyvirtual__write_end_call();
}

bool MovieWriter::handles_file(const String &p_path) const {
    bool ret = false;
    _zyvirtual__handles_file_call(p_path, ret);
    return ret;
}

// Extensions are appended without clearing r_extensions, and only when the hook call reports
// success; otherwise the list is left as it was.
void MovieWriter::get_supported_extensions(List<String> *r_extensions) const {
    Vector<String> exts;
    if (_zyvirtual__get_supported_extensions_call(exts)) {
        for (const String &ext : exts) {
            r_extensions->push_back(ext);
        }
    }
}

// Formats hours:minutes:seconds:frame; 3725 frames at 60 FPS gives 62 seconds and frame 5, printed
// as "00:01:02:05", while 0 FPS gives all zeros instead of dividing by zero.
String MovieWriter::_movie_time(uint64_t p_frames, uint64_t p_fps) {
    using namespace movie_writer_detail;
    const int32_t seconds = p_fps ? int32_t(p_frames / p_fps) : 0;
    const int64_t frame = p_fps ? int64_t(p_frames % p_fps) : 0;
    return vformat("%s:%s:%s:%s", two_digits(seconds / 3600), two_digits((seconds % 3600) / 60),
                   two_digits(seconds % 60), two_digits(frame));
}

void MovieWriter::begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
    // Every frame's audio block is the mix rate divided by the frame rate.
    ERR_FAIL_COND_MSG(p_fps == 0, "Can't record a movie at 0 FPS.");

    // Without ProjectSettings the title stays empty and paths below are not globalized.
    ProjectSettings *settings = ProjectSettings::get_singleton();
    project_title = settings ? String(GLOBAL_GET("application/config/name")) : String();
    frame_size = p_movie_size;

    print_line(vformat(String::utf8("Movie Maker mode enabled, recording movie in %s×%s @ %d FPS..."),
                       itos(frame_size.x), itos(frame_size.y), p_fps));

    String folder = p_base_path.get_base_dir();
    if (folder.is_relative_path()) {
        folder = "res://" + folder;
    }
    if (settings) {
        folder = settings->globalize_path(folder);
    }
    Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
    // If the folder can't be opened, the space check is skipped; low space only warns, and
    // recording still goes ahead.
    if (dir.is_valid() && dir->change_dir(folder) == OK) {
        const uint64_t space = dir->get_space_left();
        if (space < movie_writer_detail::LOW_DISK_SPACE) {
            WARN_PRINT(vformat("Current available space on disk is low (%s). MovieWriter will fail during movie "
                               "recording if the disk runs out of available space.",
                               String::humanize_size(space)));
        }
    }

    // The totals are reset so that the summary printed by end covers this recording only.
    cpu_render_ms = 0.0f;
    gpu_render_ms = 0.0f;
    encoding_usec = 0;

    MovieWriterSilentMix *mix = MovieWriterSilentMix::get_singleton();
    // The mix rate and speaker mode from the hooks are pushed into the silent mix before
    // get_channels is read below, so the channel count is read only after the mode is set.
    audio_mix_rate = get_audio_mix_rate();
    mix->set_mix_rate(audio_mix_rate);
    mix->set_speaker_mode(get_audio_speaker_mode());

    recording_fps = p_fps;
    // 48000 Hz at 60 FPS gives exactly 800 samples per frame, but at 144 FPS it gives 333.33;
    // integer division keeps 333 each frame, so the sound track slowly drifts from the video.
    if (audio_mix_rate % recording_fps != 0) {
        WARN_PRINT("MovieWriter's audio mix rate (" + itos(audio_mix_rate) +
                   ") can not be divided by the recording FPS (" + itos(recording_fps) +
                   "). Audio may go out of sync over time.");
    }

    channel_count = mix->get_channels();
    // One frame of interleaved samples: 48000 Hz, 2 channels and 60 FPS give 800 × 2 = 1600
    // entries; the earlier check that rejects 0 FPS keeps this division safe.
    mix_buffer.resize(audio_mix_rate * channel_count / recording_fps);

    // Called last, once the frame size, mix settings and buffer are ready for the first add_frame.
    write_begin(frame_size, p_fps, p_base_path);
}

// The image is read back from the viewport attached to screen 0 and then fitted to frame_size.
Ref<Image> MovieWriter::_capture_frame() {
    RenderingServer *rs = RenderingServer::get_singleton();
    Ref<Image> image;
    RID main_viewport;
    if (rs) {
        main_viewport = rs->viewport_find_from_screen_attachment(0);
        const RID texture = rs->viewport_get_texture(main_viewport);
        image = rs->texture_2d_get(texture);
    }

    // MAX keeps the blank frame at least 1×1 even when frame_size has a zero dimension.
    if (image.is_null() || image->is_empty()) {
        // A renderer that draws nothing gives no image; a blank frame keeps
        // the frame numbering and the sound track aligned.
        return Image::create_empty(MAX(frame_size.x, 1), MAX(frame_size.y, 1), false, Image::FORMAT_RGB8);
    }

    // A 1920×1080 capture for a 1080×1080 movie has aspect 1.78 against 1.0, so 1080 columns are
    // kept starting at x = (1920 − 1080) / 2 = 420; cropping to the target aspect first keeps the
    // resize from stretching the picture.
    if (image->get_size() != frame_size) {
        const float src_aspect = float(image->get_width()) / float(image->get_height());
        const float dst_aspect = float(frame_size.x) / float(frame_size.y);
        if (src_aspect > dst_aspect) {
            const int kept_width = int(image->get_height() * dst_aspect);
            image->crop_from_point((image->get_width() - kept_width) / 2, 0, kept_width, image->get_height());
        } else if (src_aspect < dst_aspect) {
            const int kept_height = int(image->get_width() / dst_aspect);
            image->crop_from_point(0, (image->get_height() - kept_height) / 2, image->get_width(), kept_height);
        }
        image->resize(frame_size.x, frame_size.y, Image::INTERPOLATE_BILINEAR);
    }

    // rs can't be null here, because without it image stays null and the blank-frame branch
    // returns earlier; HDR output is converted to 8-bit RGBA and then to sRGB.
    if (rs->viewport_is_using_hdr_2d(main_viewport)) {
        image->convert(Image::FORMAT_RGBA8);
        image->linear_to_srgb();
    }
    return image;
}

void MovieWriter::add_frame() {
    // recording_fps is set only by a successful begin, so this blocks frames before recording
    // starts and keeps the audio division below from dividing by zero.
    ERR_FAIL_COND_MSG(recording_fps == 0, "The movie recording has not begun.");

    // The title of the window node of window 0 comes with the scene tree; the
    // capture does not depend on it.
    const Ref<Image> image = _capture_frame();

    // Render-time measuring is turned on for every frame, and the CPU total also includes frame
    // setup time; the sums are done in double before being stored back as float.
    RenderingServer *rs = RenderingServer::get_singleton();
    if (rs) {
        const RID main_viewport = rs->viewport_find_from_screen_attachment(0);
        rs->viewport_set_measure_render_time(main_viewport, true);
        cpu_render_ms = float(double(cpu_render_ms) + rs->viewport_get_measured_render_time_cpu(main_viewport) +
                              rs->get_frame_setup_time_cpu());
        gpu_render_ms = float(double(gpu_render_ms) + rs->viewport_get_measured_render_time_gpu(main_viewport));
    }

    // Mixes exactly one frame of audio, 800 samples at 48000 Hz and 60 FPS, which fills the buffer
    // sized in begin.
    MovieWriterSilentMix::get_singleton()->mix_audio(int(audio_mix_rate / recording_fps), mix_buffer.ptr());

    // Only the time spent in write_frame counts as encoding, so capture and mixing are left out of
    // the encoding total.
    const uint64_t encoding_start = movie_writer_detail::ticks_usec();
    write_frame(image, mix_buffer.ptr());
    encoding_usec += movie_writer_detail::ticks_usec() - encoding_start;
}

void MovieWriter::end() {
    using namespace movie_writer_detail;
    // Time spent finishing the file is added to the same encoding total as the per-frame writes.
    const uint64_t encoding_start = ticks_usec();
    write_end();
    encoding_usec += ticks_usec() - encoding_start;

    // A relative movie path is joined onto the globalized project root so that the printed path is
    // absolute.
    String movie_path = Engine::get_singleton() ? Engine::get_singleton()->get_write_movie_path() : String();
    if (movie_path.is_relative_path() && ProjectSettings::get_singleton()) {
        movie_path = ProjectSettings::get_singleton()->globalize_path("res://").path_join(movie_path);
    }

    // The engine's drawn-frame count is used rather than a count of add_frame calls.
    const uint64_t frames = Engine::get_singleton() ? Engine::get_singleton()->get_frames_drawn() : 0;
    const int32_t movie_seconds = recording_fps ? int32_t(frames / recording_fps) : 0;
    // The OS tick counter is read whole, so real time here runs from when the clock started
    // counting, not from begin.
    const int32_t real_seconds = int32_t(ticks_usec() / 1000 / 1000);
    const String real_time = vformat("%s:%s:%s", two_digits(real_seconds / 3600),
                                     two_digits((real_seconds % 3600) / 60), two_digits(real_seconds % 60));
    // 120 movie seconds recorded in 60 real seconds prints 200%; MAX avoids dividing by zero and
    // counts any shorter span as one second.
    const int speed = int(float(MAX(1, movie_seconds)) / float(MAX(1, real_seconds)) * 100.0f);
    // No frame drawn: the averages are printed as zero rather than divided by it.
    const float frame_count = float(frames);
    const auto average = [frame_count](float p_total) { return frame_count > 0 ? p_total / frame_count : 0.0f; };

    print_line(String("-").repeat(80));
    print_line(vformat("Done recording movie at path: %s", movie_path));
    print_line(vformat("%d frames at %d FPS (movie length: %s), recorded in %s (%d%% of real-time speed).", frames,
                       recording_fps, _movie_time(frames, recording_fps), real_time, speed));
    // The CPU and GPU totals are kept in milliseconds, so dividing by 1000 gives seconds, while
    // the averages stay in ms per frame.
    print_line(vformat("CPU render time: %.2f seconds (average: %.2f ms/frame)", cpu_render_ms / 1000.0f,
                       average(cpu_render_ms)));
    print_line(vformat("GPU render time: %.2f seconds (average: %.2f ms/frame)", gpu_render_ms / 1000.0f,
                       average(gpu_render_ms)));
    // encoding_usec is in microseconds, so it is divided by 1,000,000 for seconds and by 1,000
    // before averaging in milliseconds.
    print_line(vformat("Encoding time: %.2f seconds (average: %.2f ms/frame)", float(encoding_usec) / 1000000.0f,
                       average(float(encoding_usec) / 1000.0f)));
    print_line(String("-").repeat(80));
}

// add_writer is exposed as a static method; each hook is registered as required, with the query
// hooks also marked const.
void MovieWriter::_bind_methods() {
    ClassDB::bind_static_method("MovieWriter", "add_writer", &MovieWriter::add_writer);

    ClassDB::add_virtual_method(get_class_static(),
                                _zyvirtual__get_audio_mix_rate_type::describe(_zyvirtual__get_audio_mix_rate_get_sn(),
                                                                              ZYV_FLAGS_CONST_REQUIRED));
    ClassDB::add_virtual_method(get_class_static(),
                                _zyvirtual__get_audio_speaker_mode_type::describe(
                                    _zyvirtual__get_audio_speaker_mode_get_sn(), ZYV_FLAGS_CONST_REQUIRED));
    ClassDB::add_virtual_method(get_class_static(), _zyvirtual__handles_file_type::describe(
                                                        _zyvirtual__handles_file_get_sn(), ZYV_FLAGS_CONST_REQUIRED));
    ClassDB::add_virtual_method(get_class_static(), _zyvirtual__write_begin_type::describe(
                                                        _zyvirtual__write_begin_get_sn(), ZYV_FLAGS_REQUIRED));
    ClassDB::add_virtual_method(get_class_static(), _zyvirtual__write_frame_type::describe(
                                                        _zyvirtual__write_frame_get_sn(), ZYV_FLAGS_REQUIRED));
    ClassDB::add_virtual_method(
        get_class_static(), _zyvirtual__write_end_type::describe(_zyvirtual__write_end_get_sn(), ZYV_FLAGS_REQUIRED));
    ClassDB::add_virtual_method(get_class_static(),
                                _zyvirtual__get_supported_extensions_type::describe(
                                    _zyvirtual__get_supported_extensions_get_sn(), ZYV_FLAGS_CONST_REQUIRED));

    // The hooks are registered even without ProjectSettings; only the defaults below are skipped.
    if (!ProjectSettings::get_singleton()) {
        return;
    }
    // The 48000 Hz default matches the fallback in get_audio_mix_rate.
    GLOBAL_DEF(
        PropertyInfo(Variant::INT, "editor/movie_writer/mix_rate", PROPERTY_HINT_RANGE, "8000,192000,1,suffix:Hz"),
        48000);
    GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/speaker_mode", PROPERTY_HINT_ENUM, "Stereo,3.1,5.1,7.1"),
               0);
    GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "editor/movie_writer/video_quality", PROPERTY_HINT_RANGE, "0.0,1.0,0.01"),
               0.75);
    GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/audio_bit_depth", PROPERTY_HINT_ENUM, "16:16,32:32"),
               16);
    GLOBAL_DEF(
        PropertyInfo(Variant::FLOAT, "editor/movie_writer/ogv/audio_quality", PROPERTY_HINT_RANGE, "-0.1,1.0,0.01"),
        0.5);
    GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/ogv/encoding_speed", PROPERTY_HINT_ENUM,
                            "Fastest (Lowest Efficiency):4,Fast (Low Efficiency):3,Slow (High Efficiency):2,Slowest "
                            "(Highest Efficiency):1"),
               4);
    GLOBAL_DEF(PropertyInfo(Variant::INT, "editor/movie_writer/ogv/keyframe_interval", PROPERTY_HINT_RANGE, "1,1024,1"),
               64);
    GLOBAL_DEF_BASIC("editor/movie_writer/movie_file", "");
    GLOBAL_DEF_BASIC("editor/movie_writer/disable_vsync", false);
    // The FPS range starts at 1, in line with begin's refusal to record at 0 FPS.
    GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "editor/movie_writer/fps", PROPERTY_HINT_RANGE, "1,300,1,suffix:FPS"),
                     60);
}
