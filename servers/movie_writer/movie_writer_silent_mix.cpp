/*
 * Keeps the mix rate and speaker mode in one shared instance and fills buffers with silence.
 */
#include "servers/movie_writer/movie_writer_silent_mix.h"

#include <cstring>

MovieWriterSilentMix *MovieWriterSilentMix::get_singleton() {
    static MovieWriterSilentMix mix;
    return &mix;
}

int MovieWriterSilentMix::get_channels_for(SpeakerMode p_mode) {
    switch (p_mode) {
        case SPEAKER_SURROUND_31:
            return 4;
        case SPEAKER_SURROUND_51:
            return 6;
        case SPEAKER_SURROUND_71:
            return 8;
        default:
            return 2;
    }
}

void MovieWriterSilentMix::mix_audio(int p_frames, int32_t *p_buffer) {
    if (p_frames > 0 && p_buffer) {
        // Zeroes frames times channels samples: 800 stereo frames clear 6400 bytes.
        memset(p_buffer, 0, sizeof(int32_t) * size_t(p_frames) * get_channels());
    }
}
