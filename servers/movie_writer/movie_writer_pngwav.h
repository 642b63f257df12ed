#pragma once

#include "core/io/file_access.h"
#include "servers/movie_writer/movie_writer.h"

// Records each frame as a numbered PNG (base path + 8 digits + ".png") and
// the whole sound track as one 32-bit PCM WAV file (base path + ".wav").
class MovieWriterPNGWAV : public MovieWriter {
    ZYCLASS(MovieWriterPNGWAV, MovieWriter);

    enum {
        MAX_TRAILING_ZEROS = 8, // digits of a frame number
    };

    uint32_t mix_rate = 48000;
    MovieWriterSilentMix::SpeakerMode speaker_mode = MovieWriterSilentMix::SPEAKER_MODE_STEREO;
    String base_path;
    uint32_t frame_index = 0;
    uint32_t fps = 0;
    uint32_t audio_block_bytes = 0;
    Ref<FileAccess> f_wav;
    uint32_t data_size_offset = 0;

    static String zeros_str(uint32_t p_index);

protected:
    static void _bind_methods() {}

public:
    uint32_t get_audio_mix_rate() const override;
    MovieWriterSilentMix::SpeakerMode get_audio_speaker_mode() const override;
    Error write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) override;
    Error write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) override;
    void write_end() override;
    bool handles_file(const String &p_path) const override;
    void get_supported_extensions(List<String> *r_extensions) const override;

    MovieWriterPNGWAV();
};
