/*
 * Declares the scoped enums for key side, mouse buttons and their bitmask, joypad buttons and
 * axes, and hat directions and masks. It adds two helpers: one ORs mouse masks together and one
 * turns a button into its mask bit. The VARIANT casts at the end register these enums and
 * bitfields, along with key and MIDI types from the included headers, so they can pass through
 * bound methods.
 */
#pragma once

#include "core/error/error_macros.h"
#include "core/object/type_info.h"
#include "core/os/keyboard.h"
#include "core/os/midi_driver.h"

#include <cstdint>

enum class KeyLocation : uint32_t {
    UNSPECIFIED = 0,
    LEFT = 1,
    RIGHT = 2,
};

enum class MouseButton : int64_t {
    NONE = 0,
    LEFT = 1,
    RIGHT = 2,
    MIDDLE = 3,
    WHEEL_UP = 4,
    WHEEL_DOWN = 5,
    WHEEL_LEFT = 6,
    WHEEL_RIGHT = 7,
    MB_XBUTTON1 = 8,
    MB_XBUTTON2 = 9,
};

// Bit 1 << (button - 1) per MouseButton; the wheel bits (8 to 64) are unnamed.
enum class MouseButtonMask : int64_t {
    NONE = 0,
    LEFT = 1 << 0,
    RIGHT = 1 << 1,
    MIDDLE = 1 << 2,
    MB_XBUTTON1 = 1 << 7,
    MB_XBUTTON2 = 1 << 8,
};

enum class JoyButton : int64_t {
    // INVALID (-1) means no button; real indexes start at 0.
    INVALID = -1,
    A = 0,
    B = 1,
    X = 2,
    Y = 3,
    BACK = 4,
    GUIDE = 5,
    START = 6,
    LEFT_STICK = 7,
    RIGHT_STICK = 8,
    LEFT_SHOULDER = 9,
    RIGHT_SHOULDER = 10,
    DPAD_UP = 11,
    DPAD_DOWN = 12,
    DPAD_LEFT = 13,
    DPAD_RIGHT = 14,
    MISC1 = 15,
    PADDLE1 = 16,
    PADDLE2 = 17,
    PADDLE3 = 18,
    PADDLE4 = 19,
    TOUCHPAD = 20,
    // SDL_MAX is one past the last named button, so it equals the count of named entries, 21.
    SDL_MAX = 21,
    MAX = 128,
};

enum class JoyAxis : int64_t {
    INVALID = -1,
    LEFT_X = 0,
    LEFT_Y = 1,
    RIGHT_X = 2,
    RIGHT_Y = 3,
    TRIGGER_LEFT = 4,
    TRIGGER_RIGHT = 5,
    SDL_MAX = 6,
    MAX = 10,
};

// Direction indexes 0 to 3, with MAX as their count; HatMask holds the matching bits.
enum class HatDir {
    UP = 0,
    RIGHT = 1,
    DOWN = 2,
    LEFT = 3,
    MAX = 4,
};

// Each direction is one bit, so a diagonal is the OR of two, e.g. UP | RIGHT is 3.
enum class HatMask {
    CENTER = 0,
    UP = 1,
    RIGHT = 2,
    DOWN = 4,
    LEFT = 8,
};

constexpr MouseButtonMask operator|(MouseButtonMask p_a, MouseButtonMask p_b) {
    return MouseButtonMask(int64_t(p_a) | int64_t(p_b));
}

// Button n maps to bit n - 1, e.g. MIDDLE (3) gives 4; NONE has no bit, so it logs an error and
// returns NONE.
inline MouseButtonMask mouse_button_to_mask(MouseButton button) {
    ERR_FAIL_COND_V(button == MouseButton::NONE, MouseButtonMask::NONE);
    return MouseButtonMask(int64_t(1) << (int64_t(button) - 1));
}

VARIANT_ENUM_CAST(Key);
VARIANT_BITFIELD_CAST(KeyModifierMask);
VARIANT_ENUM_CAST(KeyLocation);
VARIANT_ENUM_CAST(MouseButton);
VARIANT_BITFIELD_CAST(MouseButtonMask);
VARIANT_ENUM_CAST(JoyButton);
VARIANT_ENUM_CAST(JoyAxis);
VARIANT_ENUM_CAST(MIDIMessage);
