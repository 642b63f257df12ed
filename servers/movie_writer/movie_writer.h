#pragma once

#include "core/io/image.h"
#include "core/object/zy_virtual.h"
#include "core/templates/local_vector.h"
#include "servers/movie_writer/movie_writer_silent_mix.h"

// Records the running game: once per frame it takes the main viewport's image
// and one frame's worth of mixed audio and hands both to a concrete writer.
// Writers register themselves; the one that handles the movie path's file
// type, the last registered first, records the run.
class MovieWriter : public Object {
    ZYCLASS(MovieWriter, Object);

    uint64_t recording_fps = 0;
    uint64_t audio_mix_rate = 0;
    int channel_count = 0;
    Vector2i frame_size;
    float cpu_render_ms = 0.0f;
    float gpu_render_ms = 0.0f;
    uint64_t encoding_usec = 0;
    String project_title;
    LocalVector<int32_t> mix_buffer;

protected:
    enum {
        MAX_WRITERS = 8,
    };
    // Filled at start-up and never emptied; the registry owns no writer.
    static inline MovieWriter *writers[MAX_WRITERS] = {};
    static inline uint32_t writer_count = 0;

    static void _bind_methods();

    // Only for the code that created a writer, when it deletes it at shutdown.
    static void _remove_writer(MovieWriter *p_writer);
    friend void unregister_server_types();

    // "hh:mm:ss:ff" of a frame count at a frame rate.
    static String _movie_time(uint64_t p_frames, uint64_t p_fps);

    // The image the main viewport rendered this frame, fitted to frame_size;
    // a blank frame of that size when the renderer gives none.
    Ref<Image> _capture_frame();

    ZYVIRTUAL_R(CONST_REQUIRED, uint32_t, _get_audio_mix_rate)
    ZYVIRTUAL_R(CONST_REQUIRED, MovieWriterSilentMix::SpeakerMode, _get_audio_speaker_mode)
    ZYVIRTUAL_R(REQUIRED, Error, _write_begin, Vector2i, uint32_t, String)
    ZYVIRTUAL_R(REQUIRED, Error, _write_frame, Ref<Image>, ZYExtensionConstPtr<void>)
    ZYVIRTUAL(REQUIRED, _write_end)
    ZYVIRTUAL_R(CONST_REQUIRED, bool, _handles_file, String)
    ZYVIRTUAL_R(CONST_REQUIRED, Vector<String>, _get_supported_extensions)

public:
    virtual uint32_t get_audio_mix_rate() const;
    virtual MovieWriterSilentMix::SpeakerMode get_audio_speaker_mode() const;
    virtual Error write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path);
    virtual Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data);
    virtual void write_end();
    virtual bool handles_file(const String &p_path) const;
    virtual void get_supported_extensions(List<String> *r_extensions) const;

    static void add_writer(MovieWriter *p_writer);
    static MovieWriter *find_writer_for_file(const String &p_file);

    void begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path);
    void add_frame();
    void end();
};
