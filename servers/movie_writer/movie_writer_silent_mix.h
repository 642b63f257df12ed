#pragma once

#include "core/object/class_db.h"

#include <cstdint>

// Stand-in for the silent audio driver until the audio server exists: it
// keeps the mix rate and speaker mode the movie writer gives it and mixes
// silence, so that every frame still carries its block of samples.
class MovieWriterSilentMix {
public:
    enum SpeakerMode {
        SPEAKER_MODE_STEREO,
        SPEAKER_SURROUND_31,
        SPEAKER_SURROUND_51,
        SPEAKER_SURROUND_71,
    };

    static MovieWriterSilentMix *get_singleton();

    void set_mix_rate(uint32_t p_rate) { mix_rate = p_rate; }
    uint32_t get_mix_rate() const { return mix_rate; }
    void set_speaker_mode(SpeakerMode p_mode) { speaker_mode = p_mode; }
    SpeakerMode get_speaker_mode() const { return speaker_mode; }
    // Interleaved channels of a speaker mode: 2, 4, 6 or 8.
    static int get_channels_for(SpeakerMode p_mode);
    int get_channels() const { return get_channels_for(speaker_mode); }

    // Fills p_frames frames of the current channel count.
    void mix_audio(int p_frames, int32_t *p_buffer);

private:
    uint32_t mix_rate = 48000;
    SpeakerMode speaker_mode = SPEAKER_MODE_STEREO;
};

VARIANT_ENUM_CAST(MovieWriterSilentMix::SpeakerMode);
