/*
 * Feeds raw MIDI bytes one at a time to MIDIDriver::Parser and compares the events it posts,
 * rendered as text, with expected lists. MidiEventLog sets MIDIDriver::event_sink to its static
 * record function for its lifetime and appends each event to a shared static vector, so only one
 * log should be alive at a time. A second test calls send_event directly to check that a message
 * with too few data bytes is refused with a report.
 */
#include "core/os/midi_driver.h"

#include "core/error/error_capture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Collects the events the parser posts, as compact text.
struct MidiEventLog {
    // Static so the plain function record can reach it; each new log clears it.
    static inline std::vector<std::string> events;

    static void record(const MIDIDriver::Event &p_event) {
        // Fields in a fixed order: message number, channel, device, pitch, velocity, instrument,
        // pressure, then controller number=value. Fields a message does not set read 0.
        events.push_back(std::to_string(int(p_event.message)) + " ch" + std::to_string(p_event.channel) + " dev" +
                         std::to_string(p_event.device) + " p" + std::to_string(p_event.pitch) + " v" +
                         std::to_string(p_event.velocity) + " i" + std::to_string(p_event.instrument) + " pr" +
                         std::to_string(p_event.pressure) + " cc" + std::to_string(p_event.controller_number) + "=" +
                         std::to_string(p_event.controller_value));
    }

    MidiEventLog() {
        events.clear();
        MIDIDriver::event_sink = &MidiEventLog::record;
    }
    // Detaches the sink so later posts are not collected.
    ~MidiEventLog() { MIDIDriver::event_sink = nullptr; }
};

// Returns a copy of the collected events, built before log is destroyed; that destructor only
// detaches the sink.
std::vector<std::string> parse_bytes(std::initializer_list<uint8_t> p_bytes, int p_device = 0) {
    MidiEventLog log;
    MIDIDriver::Parser parser(p_device);
    for (uint8_t byte : p_bytes) {
        // The parser keeps state between calls, so the bytes form one stream.
        parser.parse_fragment(byte);
    }
    return MidiEventLog::events;
}

} // namespace

TEST(MidiParser, ByteStreamsToEvents) {
    using Events = std::vector<std::string>;
    // Each case runs on a fresh parser for device 3, so running status never carries between
    // cases. For pitch bend the two data bytes form one value, low 7 bits first: 0x00 and 0x40
    // give 0x40 << 7 = 8192.
    const struct {
        const char *name;
        std::initializer_list<uint8_t> bytes;
        Events expected;
    } cases[] = {
        {"note on, then running status",
         {0x90, 0x3C, 0x64, 0x3E, 0x00},
         {"9 ch0 dev3 p60 v100 i0 pr0 cc0=0", "9 ch0 dev3 p62 v0 i0 pr0 cc0=0"}},
        {"real-time byte inside a message",
         {0x91, 0x3C, 0xF8, 0x64},
         {"248 ch0 dev3 p0 v0 i0 pr0 cc0=0", "9 ch1 dev3 p60 v100 i0 pr0 cc0=0"}},
        {"pitch bend", {0xE0, 0x00, 0x40}, {"14 ch0 dev3 p8192 v0 i0 pr0 cc0=0"}},
        {"program change and channel pressure",
         {0xC5, 0x07, 0xD2, 0x30},
         {"12 ch5 dev3 p0 v0 i7 pr0 cc0=0", "13 ch2 dev3 p0 v0 i0 pr48 cc0=0"}},
        {"control change and aftertouch",
         {0xBF, 0x07, 0x7F, 0xA0, 0x3C, 0x22},
         {"11 ch15 dev3 p0 v0 i0 pr0 cc7=127", "10 ch0 dev3 p60 v0 i0 pr34 cc0=0"}},
        {"song position clears the status", {0xF2, 0x10, 0x20, 0x30}, {"242 ch0 dev3 p0 v0 i0 pr0 cc0=0"}},
        {"exclusive block posts nothing", {0xF0, 0x7E, 0x01, 0xF7}, {}},
        {"voice status aborts an exclusive block", {0xF0, 0x01, 0x90, 0x3C, 0x40}, {"9 ch0 dev3 p60 v64 i0 pr0 cc0=0"}},
        {"data without status is dropped", {0x3C, 0x40}, {}},
        {"data after an exclusive end is dropped", {0xF0, 0xF7, 0x3C}, {}},
        {"immediate messages",
         {0xF6, 0xFE, 0xF4, 0xF5, 0xF9, 0xFD},
         {"246 ch0 dev3 p0 v0 i0 pr0 cc0=0", "254 ch0 dev3 p0 v0 i0 pr0 cc0=0", "244 ch0 dev3 p0 v0 i0 pr0 cc0=0",
          "245 ch0 dev3 p0 v0 i0 pr0 cc0=0", "249 ch0 dev3 p0 v0 i0 pr0 cc0=0", "253 ch0 dev3 p0 v0 i0 pr0 cc0=0"}},
        {"truncated message waits", {0x90, 0x3C}, {}},
        {"new status restarts collecting", {0x90, 0x3C, 0x80, 0x3C, 0x00}, {"8 ch0 dev3 p60 v0 i0 pr0 cc0=0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_bytes(c.bytes, 3), c.expected);
    }
}

TEST(MidiParser, ShortEventsAreRefused) {
    MidiEventLog log;
    ErrorCapture capture;
    const uint8_t data[] = {0x3C};
    // Note-on needs two data bytes; with one, the length check in send_event reports and nothing
    // is posted.
    MIDIDriver::send_event(0, 0x90, data, 1);
    EXPECT_TRUE(MidiEventLog::events.empty());
    EXPECT_EQ(capture.single_error(), "Condition \"p_data_len < Parser::expected_data(msg)\" is true.");
}
