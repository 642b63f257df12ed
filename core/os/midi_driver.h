#pragma once

#include "core/error/error_list.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <cstddef>
#include <cstdint>

enum class MIDIMessage : uint8_t {
    NONE = 0,
    NOTE_OFF = 0x8,
    NOTE_ON = 0x9,
    AFTERTOUCH = 0xA,
    CONTROL_CHANGE = 0xB,
    PROGRAM_CHANGE = 0xC,
    CHANNEL_PRESSURE = 0xD,
    PITCH_BEND = 0xE,
    SYSTEM_EXCLUSIVE = 0xF0,
    QUARTER_FRAME = 0xF1,
    SONG_POSITION_POINTER = 0xF2,
    SONG_SELECT = 0xF3,
    TUNE_REQUEST = 0xF6,
    TIMING_CLOCK = 0xF8,
    START = 0xFA,
    CONTINUE = 0xFB,
    STOP = 0xFC,
    ACTIVE_SENSING = 0xFE,
    SYSTEM_RESET = 0xFF,
};

// Base of the platform's MIDI input driver: keeps the names of the connected
// inputs and turns complete messages into input events.
class MIDIDriver {
    static inline MIDIDriver *singleton = nullptr;

protected:
    Vector<String> connected_inputs;

public:
    // One complete message, as the input layer receives it. Unset fields stay 0.
    struct Event {
        int device = 0;
        int channel = 0;
        MIDIMessage message = MIDIMessage::NONE;
        int pitch = 0;
        int velocity = 0;
        int instrument = 0;
        int pressure = 0;
        int controller_number = 0;
        int controller_value = 0;
    };

    // The input layer installs the receiver of events when it starts; events sent
    // before that are dropped.
    static inline void (*event_sink)(const Event &p_event) = nullptr;

    // Reassembles messages from the byte stream of one input: running status,
    // real-time bytes between data bytes, skipped system-exclusive blocks.
    class Parser {
        int32_t device = 0;
        uint8_t status = 0;
        uint8_t data[2] = {};
        size_t data_count = 0;
        bool in_sys_ex = false;

    public:
        static MIDIMessage status_to_msg_enum(uint8_t p_status_byte);
        static size_t expected_data(MIDIMessage p_msg_type);

        void parse_fragment(uint8_t p_byte);

        explicit Parser(int32_t p_device = 0) : device(p_device) {}
        virtual ~Parser() {}
    };

    static MIDIDriver *get_singleton() { return singleton; }

    static void send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data = nullptr,
                           size_t p_data_len = 0);

    virtual Error open() = 0;
    virtual void close() = 0;

    Vector<String> get_connected_inputs() const { return connected_inputs; }

    MIDIDriver();
    virtual ~MIDIDriver();
};
