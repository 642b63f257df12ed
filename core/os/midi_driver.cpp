/*
 * Rebuilds complete MIDI messages from a raw input byte stream and delivers them as events. Parser
 * keeps a running status, a two-byte data buffer, a count of the data bytes received and a flag
 * for system-exclusive blocks. It calls the static send_event once a message is complete, or at
 * once for messages that carry no data. send_event decodes the status and data into an Event and
 * passes it to event_sink, if one is installed. status_to_msg_enum and expected_data are shared by
 * both steps.
 */
#include "core/os/midi_driver.h"

#include "core/error/error_macros.h"

// Channel statuses keep their high nibble, so 0x93 becomes 0x9 (NOTE_ON). System statuses map to
// themselves, and data bytes below 0x80 give NONE.
MIDIMessage MIDIDriver::Parser::status_to_msg_enum(uint8_t p_status_byte) {
    if (p_status_byte < 0x80) {
        return MIDIMessage::NONE;
    }
    return MIDIMessage(p_status_byte < 0xF0 ? p_status_byte >> 4 : p_status_byte);
}

// A return of 0 covers messages without data and unknown ones; parse_fragment then sends the
// status byte on its own.
size_t MIDIDriver::Parser::expected_data(MIDIMessage p_msg_type) {
    switch (p_msg_type) {
        case MIDIMessage::NOTE_OFF:
        case MIDIMessage::NOTE_ON:
        case MIDIMessage::AFTERTOUCH:
        case MIDIMessage::CONTROL_CHANGE:
        case MIDIMessage::PITCH_BEND:
        case MIDIMessage::SONG_POSITION_POINTER:
            return 2;
        case MIDIMessage::PROGRAM_CHANGE:
        case MIDIMessage::CHANNEL_PRESSURE:
        case MIDIMessage::QUARTER_FRAME:
        case MIDIMessage::SONG_SELECT:
            return 1;
        default:
            return 0;
    }
}

// For example, 0x90 0x3C 0x64 0x3C 0x00 gives two NOTE_ON events. 0x90 is stored as the status,
// the next two bytes fill data and trigger the first event, and the status is kept, so the last
// two bytes make a second event.
void MIDIDriver::Parser::parse_fragment(uint8_t p_byte) {
    if (p_byte >= 0xF8) {
        // Real-time bytes may arrive inside another message and leave it undisturbed.
        send_event(device, p_byte);
        return;
    }
    if (p_byte == 0xF0) {
        status = 0xF0;
        in_sys_ex = true;
        return;
    }
    if (p_byte == 0xF7) {
        status = 0;
        in_sys_ex = false;
        return;
    }
    if (p_byte >= 0x80) {
        // A voice or system-common status aborts an unfinished exclusive block.
        in_sys_ex = false;
        data_count = 0;
        status = 0;
        if (expected_data(status_to_msg_enum(p_byte)) > 0) {
            status = p_byte;
        } else {
            send_event(device, p_byte);
        }
        return;
    }
    if (in_sys_ex) {
        return;
    }
    // After a reset the status is 0, which maps to NONE, so stray data bytes are dropped here.
    const size_t expected = expected_data(status_to_msg_enum(status));
    if (expected == 0) {
        return;
    }
    if (data_count < expected) {
        data[data_count++] = p_byte;
    }
    if (data_count == expected) {
        send_event(device, status, data, expected);
        data_count = 0;
        if (status >= 0xF0) {
            // System-common messages have no running status.
            status = 0;
        }
    }
}

void MIDIDriver::send_event(int p_device_index, uint8_t p_status, const uint8_t *p_data, size_t p_data_len) {
    const MIDIMessage msg = Parser::status_to_msg_enum(p_status);
    ERR_FAIL_COND(p_data_len < Parser::expected_data(msg));

    Event event;
    event.device = p_device_index;
    event.channel = (p_status >= 0x80 && p_status < 0xF0) ? (p_status & 0x0F) : 0;
    event.message = msg;
    switch (msg) {
        case MIDIMessage::NOTE_OFF:
        case MIDIMessage::NOTE_ON:
            event.pitch = p_data[0];
            event.velocity = p_data[1];
            break;
        case MIDIMessage::AFTERTOUCH:
            event.pitch = p_data[0];
            event.pressure = p_data[1];
            break;
        case MIDIMessage::CONTROL_CHANGE:
            event.controller_number = p_data[0];
            event.controller_value = p_data[1];
            break;
        case MIDIMessage::PROGRAM_CHANGE:
            event.instrument = p_data[0];
            break;
        case MIDIMessage::CHANNEL_PRESSURE:
            event.pressure = p_data[0];
            break;
        case MIDIMessage::PITCH_BEND:
            // Pitch bend is 14 bits with the low 7 bits sent first: data {0x00, 0x40} gives 0x40
            // << 7 = 8192.
            event.pitch = (p_data[1] << 7) | p_data[0];
            break;
        default:
            break;
    }
    if (event_sink) {
        event_sink(event);
    }
}

// The most recently built driver becomes the singleton. The destructor clears it only if it still
// points to this instance.
MIDIDriver::MIDIDriver() {
    singleton = this;
}

MIDIDriver::~MIDIDriver() {
    if (singleton == this) {
        singleton = nullptr;
    }
}
