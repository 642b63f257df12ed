/*
 * Writes a recording as one PNG file per frame plus one WAV file for the whole sound track.
 * write_begin clears old frames, opens the WAV and writes a 44-byte header whose two size fields
 * are not yet known. Each write_frame appends one PNG and one fixed-size audio block, and
 * write_end seeks back to fill in both sizes. The mix rate and speaker mode come from project
 * settings when the object is built and set the WAV layout.
 */
#include "servers/movie_writer/movie_writer_pngwav.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"

// Keeps the last eight digits, padded with zeros: 7 gives "00000007", and 123456789 gives
// "23456789".
String MovieWriterPNGWAV::zeros_str(uint32_t p_index) {
    return itos(p_index % 100000000).pad_zeros(MAX_TRAILING_ZEROS);
}

uint32_t MovieWriterPNGWAV::get_audio_mix_rate() const {
    return mix_rate;
}

MovieWriterSilentMix::SpeakerMode MovieWriterPNGWAV::get_audio_speaker_mode() const {
    return speaker_mode;
}

// The extension is compared in lower case, so "clip.PNG" matches and "clip.png.bak" does not.
bool MovieWriterPNGWAV::handles_file(const String &p_path) const {
    return p_path.get_extension().to_lower() == "png";
}

void MovieWriterPNGWAV::get_supported_extensions(List<String> *r_extensions) const {
    r_extensions->push_back("png");
}

Error MovieWriterPNGWAV::write_begin(const Vector2i &p_movie_size, uint32_t p_fps, const String &p_base_path) {
    base_path = p_base_path.get_basename();
    if (base_path.is_relative_path()) {
        base_path = "res://" + base_path;
    }

    {
        // Frames of an earlier recording under the same name would mix with
        // this one's; they go, up to the first missing number.
        Ref<DirAccess> d = DirAccess::open(base_path.get_base_dir());
        ERR_FAIL_COND_V(d.is_null(), FAILED);
        const String file = base_path.get_file();
        for (uint32_t i = 0;; i++) {
            if (d->remove(file + zeros_str(i) + ".png") != OK) {
                break;
            }
        }
    }

    f_wav = FileAccess::open(base_path + ".wav", FileAccess::WRITE_READ);
    ERR_FAIL_COND_V(f_wav.is_null(), ERR_CANT_OPEN);

    fps = p_fps;
    const uint32_t channels = MovieWriterSilentMix::get_channels_for(speaker_mode);
    // Each channel sample takes four bytes, matching the 32-bit samples, so stereo gives 8.
    const uint32_t block_align = channels * 4;

    f_wav->store_buffer((const uint8_t *)"RIFF", 4);
    f_wav->store_32(36); // RIFF size without the data; patched by write_end.
    f_wav->store_buffer((const uint8_t *)"WAVE", 4);
    f_wav->store_buffer((const uint8_t *)"fmt ", 4);
    f_wav->store_32(16);
    f_wav->store_16(1); // integer PCM
    f_wav->store_16(channels);
    f_wav->store_32(mix_rate);
    f_wav->store_32(mix_rate * block_align);
    f_wav->store_16(block_align);
    f_wav->store_16(32);
    f_wav->store_buffer((const uint8_t *)"data", 4);
    f_wav->store_32(0);

    // Sample frames per video frame, rounded down, times bytes per sample frame: 48000 Hz at 60
    // fps in stereo gives 800 * 8 = 6400 bytes.
    audio_block_bytes = (mix_rate / fps) * block_align;
    data_size_offset = f_wav->get_position();
    return OK;
}

Error MovieWriterPNGWAV::write_frame(const Ref<Image> &p_image, const int32_t *p_audio_data) {
    ERR_FAIL_COND_V(f_wav.is_null(), ERR_UNCONFIGURED);

    Error err = OK;
    {
        // An invalid image gives an empty buffer, so the frame file is still created, with no
        // bytes in it.
        const Vector<uint8_t> png = p_image.is_valid() ? p_image->save_png_to_buffer() : Vector<uint8_t>();
        const String frame_path = base_path + zeros_str(frame_index) + ".png";
        Ref<FileAccess> fi = FileAccess::open(frame_path, FileAccess::WRITE);
        if (fi.is_null()) {
            // The sound track still takes this frame's audio, so that it stays
            // in step with the frames that were written.
            ERR_PRINT(vformat("Can't create movie frame file: '%s'.", frame_path));
            err = ERR_CANT_CREATE;
        } else {
            fi->store_buffer(png.ptr(), png.size());
        }
    }

    f_wav->store_buffer((const uint8_t *)p_audio_data, audio_block_bytes);
    frame_index++;
    return err;
}

void MovieWriterPNGWAV::write_end() {
    if (f_wav.is_valid()) {
        // Counts the sample bytes written since the header. For 60 frames of 6400 bytes that is
        // 384000, so the RIFF size at byte 4 becomes 384036 and the data size at byte 40 becomes
        // 384000.
        const uint32_t data_size = uint32_t(f_wav->get_position() - data_size_offset);
        f_wav->seek(4);
        f_wav->store_32(data_size + 36);
        f_wav->seek(40);
        f_wav->store_32(data_size);
    }
}

MovieWriterPNGWAV::MovieWriterPNGWAV() {
    // Without project settings, the defaults of 48000 Hz and stereo stay.
    if (ProjectSettings::get_singleton()) {
        mix_rate = GLOBAL_GET("editor/movie_writer/mix_rate");
        speaker_mode = MovieWriterSilentMix::SpeakerMode(int(GLOBAL_GET("editor/movie_writer/speaker_mode")));
    }
}
