// Feeds arbitrary text to the controller mapping reader, then drives a device
// that uses the mapping with raw buttons, axes and hat positions taken from the
// same bytes. A mapping never holds more bindings than its text has fields,
// and every translated event names a standard button or axis.
#include "core/core_globals.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/register_core_types.h"
#include "platform/macos/os_host.h"

#include <cstdint>
#include <cstdlib>

namespace {

OS_Host *fuzz_joypad_os = nullptr;
Input *fuzz_joypad_input = nullptr;

void fuzz_joypad_check_event(const Ref<InputEvent> &p_event) {
    if (Ref<InputEventJoypadButton> button = p_event; button.is_valid()) {
        if (int(button->get_button_index()) < 0 || int(button->get_button_index()) >= int(JoyButton::MAX)) {
            abort();
        }
    } else if (Ref<InputEventJoypadMotion> motion = p_event; motion.is_valid()) {
        if (int(motion->get_axis()) < 0 || int(motion->get_axis()) >= int(JoyAxis::MAX)) {
            abort();
        }
    }
}

// Tears the engine down at exit, so the leak check sees only what the inputs left.
void fuzz_joypad_teardown() {
    memdelete(fuzz_joypad_input);
    fuzz_joypad_input = nullptr;
    memdelete(InputMap::get_singleton());
    unregister_core_types();
    fuzz_joypad_os->finalize_core();
    delete fuzz_joypad_os;
}

void fuzz_joypad_setup() {
    if (fuzz_joypad_input) {
        return;
    }
    CoreGlobals::print_error_enabled = false;
    CoreGlobals::print_line_enabled = false;
    fuzz_joypad_os = new OS_Host;
    fuzz_joypad_os->initialize();
    register_core_types();
    memnew(InputMap);
    fuzz_joypad_input = memnew(Input);
    fuzz_joypad_input->set_use_accumulated_input(false);
    fuzz_joypad_input->set_event_dispatch_function(&fuzz_joypad_check_event);
    atexit(&fuzz_joypad_teardown);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
    fuzz_joypad_setup();
    if (p_size > 4096) {
        return 0;
    }
    // The first bytes drive the device; the rest is the mapping text.
    const size_t drive = MIN(p_size, size_t(16));
    String text;
    if (text.append_utf8(reinterpret_cast<const char *>(p_data + drive), int(p_size - drive)) != OK) {
        return 0;
    }

    Input *input = fuzz_joypad_input;
    const int before = input->get_joy_mapping_count();
    input->parse_mapping(text);
    const int added = input->get_joy_mapping_count() - before;
    if (added > 1) {
        abort();
    }
    if (added == 0) {
        return 0;
    }
    const Input::JoyDeviceMapping &mapping = input->get_joy_mapping(before);
    if (mapping.bindings.size() > text.count(",")) {
        abort();
    }

    // A device whose GUID selects the new mapping (or an earlier one with the same GUID).
    input->joy_connection_changed(0, true, "fuzz", mapping.guid.is_empty() ? String("fuzz") : mapping.guid);
    for (size_t i = 0; i < drive; i++) {
        const uint8_t byte = p_data[i];
        switch (byte & 3) {
            case 0:
                input->joy_button(0, JoyButton((byte >> 2) & 0x3F), (byte & 0x80) != 0);
                break;
            case 1:
                input->joy_axis(0, JoyAxis((byte >> 2) % 10), float(int(byte >> 4) - 8) / 7.0f);
                break;
            case 2:
                input->joy_hat(0, BitField<HatMask>((byte >> 2) & 0xF));
                break;
            default:
                input->joy_axis(0, JoyAxis((byte >> 2) % 10), (byte & 0x80) ? 1.0f : -1.0f);
                break;
        }
    }
    input->joy_connection_changed(0, false, "", "");
    // Keeps the database small: removes every mapping the input added.
    const String guid = input->get_joy_mapping(before).guid;
    input->remove_joy_mapping(guid);
    while (input->get_joy_mapping_count() > before) {
        const String last = input->get_joy_mapping(input->get_joy_mapping_count() - 1).guid;
        input->remove_joy_mapping(last);
    }
    return 0;
}
