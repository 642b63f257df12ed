/*
 * Checks the registry of global constants that `register_global_constants` fills and
 * `unregister_global_constants` empties, by comparing it row by row against a hand-written table
 * of 512 expected entries. Each row pairs a registration index with a constant name, its
 * enumeration and its value. The tests read that table through every `CoreConstants` query: by
 * index, by name, by enumeration, and through `get_enum_values` into a caller's map. Error paths
 * are observed with `ErrorCapture`, which collects reports raised while it is alive. Other tests
 * cover the empty state, double registration and agreement with the binding type information.
 * Every test registers for itself, and the fixture unregisters afterwards, so each test starts
 * with a count of zero.
 */
#include "../error/error_capture.h"
#include "core/core_constants.h"
#include "core/input/input_enums.h"
#include "core/io/image.h"
#include "core/object/class_db.h"
#include "core/string/string_name.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One expected registry entry. Within an enumeration, values need not be unique:
// `INLINE_ALIGNMENT_TOP_TO`, `INLINE_ALIGNMENT_TO_TOP` and `INLINE_ALIGNMENT_TOP` are all 0. Names
// must be unique across the whole table, or the name-to-index round trip in the first test could
// not hold.
struct ExpectedConstant {
    // Position in registration order, running from 0 to 511. It is also the row's own position in
    // `expected_constants`, which lets the enumeration-order test walk the table by index.
    int index;
    // Enumeration name as the registry spells it. Nested enumerations use a dot, as in
    // "Variant.Type". It is converted to a `StringName` at each comparison.
    const char *enumeration;
    // Exact, case-sensitive constant name used for the name-based lookups.
    const char *name;
    // Wide enough for the negative sentinels such as `JOY_BUTTON_INVALID` (-1) and for masks as
    // large as `KEY_MODIFIER_MASK` (2130706432).
    int64_t value;
};

// Every global constant that scripts see, with its index and enumeration.
const ExpectedConstant expected_constants[] = {
    {0, "Side", "SIDE_LEFT", 0},
    {1, "Side", "SIDE_TOP", 1},
    {2, "Side", "SIDE_RIGHT", 2},
    {3, "Side", "SIDE_BOTTOM", 3},
    {4, "Corner", "CORNER_TOP_LEFT", 0},
    {5, "Corner", "CORNER_TOP_RIGHT", 1},
    {6, "Corner", "CORNER_BOTTOM_RIGHT", 2},
    {7, "Corner", "CORNER_BOTTOM_LEFT", 3},
    {8, "Orientation", "VERTICAL", 1},
    {9, "Orientation", "HORIZONTAL", 0},
    {10, "ClockDirection", "CLOCKWISE", 0},
    {11, "ClockDirection", "COUNTERCLOCKWISE", 1},
    {12, "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_LEFT", 0},
    {13, "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_CENTER", 1},
    {14, "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_RIGHT", 2},
    {15, "HorizontalAlignment", "HORIZONTAL_ALIGNMENT_FILL", 3},
    {16, "VerticalAlignment", "VERTICAL_ALIGNMENT_TOP", 0},
    {17, "VerticalAlignment", "VERTICAL_ALIGNMENT_CENTER", 1},
    {18, "VerticalAlignment", "VERTICAL_ALIGNMENT_BOTTOM", 2},
    {19, "VerticalAlignment", "VERTICAL_ALIGNMENT_FILL", 3},
    {20, "InlineAlignment", "INLINE_ALIGNMENT_TOP_TO", 0},
    {21, "InlineAlignment", "INLINE_ALIGNMENT_CENTER_TO", 1},
    {22, "InlineAlignment", "INLINE_ALIGNMENT_BASELINE_TO", 3},
    {23, "InlineAlignment", "INLINE_ALIGNMENT_BOTTOM_TO", 2},
    {24, "InlineAlignment", "INLINE_ALIGNMENT_TO_TOP", 0},
    {25, "InlineAlignment", "INLINE_ALIGNMENT_TO_CENTER", 4},
    {26, "InlineAlignment", "INLINE_ALIGNMENT_TO_BASELINE", 8},
    {27, "InlineAlignment", "INLINE_ALIGNMENT_TO_BOTTOM", 12},
    {28, "InlineAlignment", "INLINE_ALIGNMENT_TOP", 0},
    {29, "InlineAlignment", "INLINE_ALIGNMENT_CENTER", 5},
    {30, "InlineAlignment", "INLINE_ALIGNMENT_BOTTOM", 14},
    {31, "InlineAlignment", "INLINE_ALIGNMENT_IMAGE_MASK", 3},
    {32, "InlineAlignment", "INLINE_ALIGNMENT_TEXT_MASK", 12},
    {33, "EulerOrder", "EULER_ORDER_XYZ", 0},
    {34, "EulerOrder", "EULER_ORDER_XZY", 1},
    {35, "EulerOrder", "EULER_ORDER_YXZ", 2},
    {36, "EulerOrder", "EULER_ORDER_YZX", 3},
    {37, "EulerOrder", "EULER_ORDER_ZXY", 4},
    {38, "EulerOrder", "EULER_ORDER_ZYX", 5},
    {39, "Key", "KEY_NONE", 0},
    {40, "Key", "KEY_SPECIAL", 4194304},
    {41, "Key", "KEY_ESCAPE", 4194305},
    {42, "Key", "KEY_TAB", 4194306},
    {43, "Key", "KEY_BACKTAB", 4194307},
    {44, "Key", "KEY_BACKSPACE", 4194308},
    {45, "Key", "KEY_ENTER", 4194309},
    {46, "Key", "KEY_KP_ENTER", 4194310},
    {47, "Key", "KEY_INSERT", 4194311},
    {48, "Key", "KEY_DELETE", 4194312},
    {49, "Key", "KEY_PAUSE", 4194313},
    {50, "Key", "KEY_PRINT", 4194314},
    {51, "Key", "KEY_SYSREQ", 4194315},
    {52, "Key", "KEY_CLEAR", 4194316},
    {53, "Key", "KEY_HOME", 4194317},
    {54, "Key", "KEY_END", 4194318},
    {55, "Key", "KEY_LEFT", 4194319},
    {56, "Key", "KEY_UP", 4194320},
    {57, "Key", "KEY_RIGHT", 4194321},
    {58, "Key", "KEY_DOWN", 4194322},
    {59, "Key", "KEY_PAGEUP", 4194323},
    {60, "Key", "KEY_PAGEDOWN", 4194324},
    {61, "Key", "KEY_SHIFT", 4194325},
    {62, "Key", "KEY_CTRL", 4194326},
    {63, "Key", "KEY_META", 4194327},
    {64, "Key", "KEY_ALT", 4194328},
    {65, "Key", "KEY_CAPSLOCK", 4194329},
    {66, "Key", "KEY_NUMLOCK", 4194330},
    {67, "Key", "KEY_SCROLLLOCK", 4194331},
    {68, "Key", "KEY_F1", 4194332},
    {69, "Key", "KEY_F2", 4194333},
    {70, "Key", "KEY_F3", 4194334},
    {71, "Key", "KEY_F4", 4194335},
    {72, "Key", "KEY_F5", 4194336},
    {73, "Key", "KEY_F6", 4194337},
    {74, "Key", "KEY_F7", 4194338},
    {75, "Key", "KEY_F8", 4194339},
    {76, "Key", "KEY_F9", 4194340},
    {77, "Key", "KEY_F10", 4194341},
    {78, "Key", "KEY_F11", 4194342},
    {79, "Key", "KEY_F12", 4194343},
    {80, "Key", "KEY_F13", 4194344},
    {81, "Key", "KEY_F14", 4194345},
    {82, "Key", "KEY_F15", 4194346},
    {83, "Key", "KEY_F16", 4194347},
    {84, "Key", "KEY_F17", 4194348},
    {85, "Key", "KEY_F18", 4194349},
    {86, "Key", "KEY_F19", 4194350},
    {87, "Key", "KEY_F20", 4194351},
    {88, "Key", "KEY_F21", 4194352},
    {89, "Key", "KEY_F22", 4194353},
    {90, "Key", "KEY_F23", 4194354},
    {91, "Key", "KEY_F24", 4194355},
    {92, "Key", "KEY_F25", 4194356},
    {93, "Key", "KEY_F26", 4194357},
    {94, "Key", "KEY_F27", 4194358},
    {95, "Key", "KEY_F28", 4194359},
    {96, "Key", "KEY_F29", 4194360},
    {97, "Key", "KEY_F30", 4194361},
    {98, "Key", "KEY_F31", 4194362},
    {99, "Key", "KEY_F32", 4194363},
    {100, "Key", "KEY_F33", 4194364},
    {101, "Key", "KEY_F34", 4194365},
    {102, "Key", "KEY_F35", 4194366},
    {103, "Key", "KEY_KP_MULTIPLY", 4194433},
    {104, "Key", "KEY_KP_DIVIDE", 4194434},
    {105, "Key", "KEY_KP_SUBTRACT", 4194435},
    {106, "Key", "KEY_KP_PERIOD", 4194436},
    {107, "Key", "KEY_KP_ADD", 4194437},
    {108, "Key", "KEY_KP_0", 4194438},
    {109, "Key", "KEY_KP_1", 4194439},
    {110, "Key", "KEY_KP_2", 4194440},
    {111, "Key", "KEY_KP_3", 4194441},
    {112, "Key", "KEY_KP_4", 4194442},
    {113, "Key", "KEY_KP_5", 4194443},
    {114, "Key", "KEY_KP_6", 4194444},
    {115, "Key", "KEY_KP_7", 4194445},
    {116, "Key", "KEY_KP_8", 4194446},
    {117, "Key", "KEY_KP_9", 4194447},
    {118, "Key", "KEY_MENU", 4194370},
    {119, "Key", "KEY_HYPER", 4194371},
    {120, "Key", "KEY_HELP", 4194373},
    {121, "Key", "KEY_BACK", 4194376},
    {122, "Key", "KEY_FORWARD", 4194377},
    {123, "Key", "KEY_STOP", 4194378},
    {124, "Key", "KEY_REFRESH", 4194379},
    {125, "Key", "KEY_VOLUMEDOWN", 4194380},
    {126, "Key", "KEY_VOLUMEMUTE", 4194381},
    {127, "Key", "KEY_VOLUMEUP", 4194382},
    {128, "Key", "KEY_MEDIAPLAY", 4194388},
    {129, "Key", "KEY_MEDIASTOP", 4194389},
    {130, "Key", "KEY_MEDIAPREVIOUS", 4194390},
    {131, "Key", "KEY_MEDIANEXT", 4194391},
    {132, "Key", "KEY_MEDIARECORD", 4194392},
    {133, "Key", "KEY_HOMEPAGE", 4194393},
    {134, "Key", "KEY_FAVORITES", 4194394},
    {135, "Key", "KEY_SEARCH", 4194395},
    {136, "Key", "KEY_STANDBY", 4194396},
    {137, "Key", "KEY_OPENURL", 4194397},
    {138, "Key", "KEY_LAUNCHMAIL", 4194398},
    {139, "Key", "KEY_LAUNCHMEDIA", 4194399},
    {140, "Key", "KEY_LAUNCH0", 4194400},
    {141, "Key", "KEY_LAUNCH1", 4194401},
    {142, "Key", "KEY_LAUNCH2", 4194402},
    {143, "Key", "KEY_LAUNCH3", 4194403},
    {144, "Key", "KEY_LAUNCH4", 4194404},
    {145, "Key", "KEY_LAUNCH5", 4194405},
    {146, "Key", "KEY_LAUNCH6", 4194406},
    {147, "Key", "KEY_LAUNCH7", 4194407},
    {148, "Key", "KEY_LAUNCH8", 4194408},
    {149, "Key", "KEY_LAUNCH9", 4194409},
    {150, "Key", "KEY_LAUNCHA", 4194410},
    {151, "Key", "KEY_LAUNCHB", 4194411},
    {152, "Key", "KEY_LAUNCHC", 4194412},
    {153, "Key", "KEY_LAUNCHD", 4194413},
    {154, "Key", "KEY_LAUNCHE", 4194414},
    {155, "Key", "KEY_LAUNCHF", 4194415},
    {156, "Key", "KEY_GLOBE", 4194416},
    {157, "Key", "KEY_KEYBOARD", 4194417},
    {158, "Key", "KEY_JIS_EISU", 4194418},
    {159, "Key", "KEY_JIS_KANA", 4194419},
    {160, "Key", "KEY_UNKNOWN", 8388607},
    {161, "Key", "KEY_SPACE", 32},
    {162, "Key", "KEY_EXCLAM", 33},
    {163, "Key", "KEY_QUOTEDBL", 34},
    {164, "Key", "KEY_NUMBERSIGN", 35},
    {165, "Key", "KEY_DOLLAR", 36},
    {166, "Key", "KEY_PERCENT", 37},
    {167, "Key", "KEY_AMPERSAND", 38},
    {168, "Key", "KEY_APOSTROPHE", 39},
    {169, "Key", "KEY_PARENLEFT", 40},
    {170, "Key", "KEY_PARENRIGHT", 41},
    {171, "Key", "KEY_ASTERISK", 42},
    {172, "Key", "KEY_PLUS", 43},
    {173, "Key", "KEY_COMMA", 44},
    {174, "Key", "KEY_MINUS", 45},
    {175, "Key", "KEY_PERIOD", 46},
    {176, "Key", "KEY_SLASH", 47},
    {177, "Key", "KEY_0", 48},
    {178, "Key", "KEY_1", 49},
    {179, "Key", "KEY_2", 50},
    {180, "Key", "KEY_3", 51},
    {181, "Key", "KEY_4", 52},
    {182, "Key", "KEY_5", 53},
    {183, "Key", "KEY_6", 54},
    {184, "Key", "KEY_7", 55},
    {185, "Key", "KEY_8", 56},
    {186, "Key", "KEY_9", 57},
    {187, "Key", "KEY_COLON", 58},
    {188, "Key", "KEY_SEMICOLON", 59},
    {189, "Key", "KEY_LESS", 60},
    {190, "Key", "KEY_EQUAL", 61},
    {191, "Key", "KEY_GREATER", 62},
    {192, "Key", "KEY_QUESTION", 63},
    {193, "Key", "KEY_AT", 64},
    {194, "Key", "KEY_A", 65},
    {195, "Key", "KEY_B", 66},
    {196, "Key", "KEY_C", 67},
    {197, "Key", "KEY_D", 68},
    {198, "Key", "KEY_E", 69},
    {199, "Key", "KEY_F", 70},
    {200, "Key", "KEY_G", 71},
    {201, "Key", "KEY_H", 72},
    {202, "Key", "KEY_I", 73},
    {203, "Key", "KEY_J", 74},
    {204, "Key", "KEY_K", 75},
    {205, "Key", "KEY_L", 76},
    {206, "Key", "KEY_M", 77},
    {207, "Key", "KEY_N", 78},
    {208, "Key", "KEY_O", 79},
    {209, "Key", "KEY_P", 80},
    {210, "Key", "KEY_Q", 81},
    {211, "Key", "KEY_R", 82},
    {212, "Key", "KEY_S", 83},
    {213, "Key", "KEY_T", 84},
    {214, "Key", "KEY_U", 85},
    {215, "Key", "KEY_V", 86},
    {216, "Key", "KEY_W", 87},
    {217, "Key", "KEY_X", 88},
    {218, "Key", "KEY_Y", 89},
    {219, "Key", "KEY_Z", 90},
    {220, "Key", "KEY_BRACKETLEFT", 91},
    {221, "Key", "KEY_BACKSLASH", 92},
    {222, "Key", "KEY_BRACKETRIGHT", 93},
    {223, "Key", "KEY_ASCIICIRCUM", 94},
    {224, "Key", "KEY_UNDERSCORE", 95},
    {225, "Key", "KEY_QUOTELEFT", 96},
    {226, "Key", "KEY_BRACELEFT", 123},
    {227, "Key", "KEY_BAR", 124},
    {228, "Key", "KEY_BRACERIGHT", 125},
    {229, "Key", "KEY_ASCIITILDE", 126},
    {230, "Key", "KEY_YEN", 165},
    {231, "Key", "KEY_SECTION", 167},
    {232, "KeyModifierMask", "KEY_CODE_MASK", 8388607},
    {233, "KeyModifierMask", "KEY_MODIFIER_MASK", 2130706432},
    {234, "KeyModifierMask", "KEY_MASK_CMD_OR_CTRL", 16777216},
    {235, "KeyModifierMask", "KEY_MASK_SHIFT", 33554432},
    {236, "KeyModifierMask", "KEY_MASK_ALT", 67108864},
    {237, "KeyModifierMask", "KEY_MASK_META", 134217728},
    {238, "KeyModifierMask", "KEY_MASK_CTRL", 268435456},
    {239, "KeyModifierMask", "KEY_MASK_KPAD", 536870912},
    {240, "KeyModifierMask", "KEY_MASK_GROUP_SWITCH", 1073741824},
    {241, "KeyLocation", "KEY_LOCATION_UNSPECIFIED", 0},
    {242, "KeyLocation", "KEY_LOCATION_LEFT", 1},
    {243, "KeyLocation", "KEY_LOCATION_RIGHT", 2},
    {244, "MouseButton", "MOUSE_BUTTON_NONE", 0},
    {245, "MouseButton", "MOUSE_BUTTON_LEFT", 1},
    {246, "MouseButton", "MOUSE_BUTTON_RIGHT", 2},
    {247, "MouseButton", "MOUSE_BUTTON_MIDDLE", 3},
    {248, "MouseButton", "MOUSE_BUTTON_WHEEL_UP", 4},
    {249, "MouseButton", "MOUSE_BUTTON_WHEEL_DOWN", 5},
    {250, "MouseButton", "MOUSE_BUTTON_WHEEL_LEFT", 6},
    {251, "MouseButton", "MOUSE_BUTTON_WHEEL_RIGHT", 7},
    {252, "MouseButton", "MOUSE_BUTTON_XBUTTON1", 8},
    {253, "MouseButton", "MOUSE_BUTTON_XBUTTON2", 9},
    {254, "MouseButtonMask", "MOUSE_BUTTON_MASK_LEFT", 1},
    {255, "MouseButtonMask", "MOUSE_BUTTON_MASK_RIGHT", 2},
    {256, "MouseButtonMask", "MOUSE_BUTTON_MASK_MIDDLE", 4},
    {257, "MouseButtonMask", "MOUSE_BUTTON_MASK_MB_XBUTTON1", 128},
    {258, "MouseButtonMask", "MOUSE_BUTTON_MASK_MB_XBUTTON2", 256},
    {259, "JoyButton", "JOY_BUTTON_INVALID", -1},
    {260, "JoyButton", "JOY_BUTTON_A", 0},
    {261, "JoyButton", "JOY_BUTTON_B", 1},
    {262, "JoyButton", "JOY_BUTTON_X", 2},
    {263, "JoyButton", "JOY_BUTTON_Y", 3},
    {264, "JoyButton", "JOY_BUTTON_BACK", 4},
    {265, "JoyButton", "JOY_BUTTON_GUIDE", 5},
    {266, "JoyButton", "JOY_BUTTON_START", 6},
    {267, "JoyButton", "JOY_BUTTON_LEFT_STICK", 7},
    {268, "JoyButton", "JOY_BUTTON_RIGHT_STICK", 8},
    {269, "JoyButton", "JOY_BUTTON_LEFT_SHOULDER", 9},
    {270, "JoyButton", "JOY_BUTTON_RIGHT_SHOULDER", 10},
    {271, "JoyButton", "JOY_BUTTON_DPAD_UP", 11},
    {272, "JoyButton", "JOY_BUTTON_DPAD_DOWN", 12},
    {273, "JoyButton", "JOY_BUTTON_DPAD_LEFT", 13},
    {274, "JoyButton", "JOY_BUTTON_DPAD_RIGHT", 14},
    {275, "JoyButton", "JOY_BUTTON_MISC1", 15},
    {276, "JoyButton", "JOY_BUTTON_PADDLE1", 16},
    {277, "JoyButton", "JOY_BUTTON_PADDLE2", 17},
    {278, "JoyButton", "JOY_BUTTON_PADDLE3", 18},
    {279, "JoyButton", "JOY_BUTTON_PADDLE4", 19},
    {280, "JoyButton", "JOY_BUTTON_TOUCHPAD", 20},
    {281, "JoyButton", "JOY_BUTTON_SDL_MAX", 21},
    {282, "JoyButton", "JOY_BUTTON_MAX", 128},
    {283, "JoyAxis", "JOY_AXIS_INVALID", -1},
    {284, "JoyAxis", "JOY_AXIS_LEFT_X", 0},
    {285, "JoyAxis", "JOY_AXIS_LEFT_Y", 1},
    {286, "JoyAxis", "JOY_AXIS_RIGHT_X", 2},
    {287, "JoyAxis", "JOY_AXIS_RIGHT_Y", 3},
    {288, "JoyAxis", "JOY_AXIS_TRIGGER_LEFT", 4},
    {289, "JoyAxis", "JOY_AXIS_TRIGGER_RIGHT", 5},
    {290, "JoyAxis", "JOY_AXIS_SDL_MAX", 6},
    {291, "JoyAxis", "JOY_AXIS_MAX", 10},
    {292, "MIDIMessage", "MIDI_MESSAGE_NONE", 0},
    {293, "MIDIMessage", "MIDI_MESSAGE_NOTE_OFF", 8},
    {294, "MIDIMessage", "MIDI_MESSAGE_NOTE_ON", 9},
    {295, "MIDIMessage", "MIDI_MESSAGE_AFTERTOUCH", 10},
    {296, "MIDIMessage", "MIDI_MESSAGE_CONTROL_CHANGE", 11},
    {297, "MIDIMessage", "MIDI_MESSAGE_PROGRAM_CHANGE", 12},
    {298, "MIDIMessage", "MIDI_MESSAGE_CHANNEL_PRESSURE", 13},
    {299, "MIDIMessage", "MIDI_MESSAGE_PITCH_BEND", 14},
    {300, "MIDIMessage", "MIDI_MESSAGE_SYSTEM_EXCLUSIVE", 240},
    {301, "MIDIMessage", "MIDI_MESSAGE_QUARTER_FRAME", 241},
    {302, "MIDIMessage", "MIDI_MESSAGE_SONG_POSITION_POINTER", 242},
    {303, "MIDIMessage", "MIDI_MESSAGE_SONG_SELECT", 243},
    {304, "MIDIMessage", "MIDI_MESSAGE_TUNE_REQUEST", 246},
    {305, "MIDIMessage", "MIDI_MESSAGE_TIMING_CLOCK", 248},
    {306, "MIDIMessage", "MIDI_MESSAGE_START", 250},
    {307, "MIDIMessage", "MIDI_MESSAGE_CONTINUE", 251},
    {308, "MIDIMessage", "MIDI_MESSAGE_STOP", 252},
    {309, "MIDIMessage", "MIDI_MESSAGE_ACTIVE_SENSING", 254},
    {310, "MIDIMessage", "MIDI_MESSAGE_SYSTEM_RESET", 255},
    {311, "Error", "OK", 0},
    {312, "Error", "FAILED", 1},
    {313, "Error", "ERR_UNAVAILABLE", 2},
    {314, "Error", "ERR_UNCONFIGURED", 3},
    {315, "Error", "ERR_UNAUTHORIZED", 4},
    {316, "Error", "ERR_PARAMETER_RANGE_ERROR", 5},
    {317, "Error", "ERR_OUT_OF_MEMORY", 6},
    {318, "Error", "ERR_FILE_NOT_FOUND", 7},
    {319, "Error", "ERR_FILE_BAD_DRIVE", 8},
    {320, "Error", "ERR_FILE_BAD_PATH", 9},
    {321, "Error", "ERR_FILE_NO_PERMISSION", 10},
    {322, "Error", "ERR_FILE_ALREADY_IN_USE", 11},
    {323, "Error", "ERR_FILE_CANT_OPEN", 12},
    {324, "Error", "ERR_FILE_CANT_WRITE", 13},
    {325, "Error", "ERR_FILE_CANT_READ", 14},
    {326, "Error", "ERR_FILE_UNRECOGNIZED", 15},
    {327, "Error", "ERR_FILE_CORRUPT", 16},
    {328, "Error", "ERR_FILE_MISSING_DEPENDENCIES", 17},
    {329, "Error", "ERR_FILE_EOF", 18},
    {330, "Error", "ERR_CANT_OPEN", 19},
    {331, "Error", "ERR_CANT_CREATE", 20},
    {332, "Error", "ERR_QUERY_FAILED", 21},
    {333, "Error", "ERR_ALREADY_IN_USE", 22},
    {334, "Error", "ERR_LOCKED", 23},
    {335, "Error", "ERR_TIMEOUT", 24},
    {336, "Error", "ERR_CANT_CONNECT", 25},
    {337, "Error", "ERR_CANT_RESOLVE", 26},
    {338, "Error", "ERR_CONNECTION_ERROR", 27},
    {339, "Error", "ERR_CANT_ACQUIRE_RESOURCE", 28},
    {340, "Error", "ERR_CANT_FORK", 29},
    {341, "Error", "ERR_INVALID_DATA", 30},
    {342, "Error", "ERR_INVALID_PARAMETER", 31},
    {343, "Error", "ERR_ALREADY_EXISTS", 32},
    {344, "Error", "ERR_DOES_NOT_EXIST", 33},
    {345, "Error", "ERR_DATABASE_CANT_READ", 34},
    {346, "Error", "ERR_DATABASE_CANT_WRITE", 35},
    {347, "Error", "ERR_COMPILATION_FAILED", 36},
    {348, "Error", "ERR_METHOD_NOT_FOUND", 37},
    {349, "Error", "ERR_LINK_FAILED", 38},
    {350, "Error", "ERR_SCRIPT_FAILED", 39},
    {351, "Error", "ERR_CYCLIC_LINK", 40},
    {352, "Error", "ERR_INVALID_DECLARATION", 41},
    {353, "Error", "ERR_DUPLICATE_SYMBOL", 42},
    {354, "Error", "ERR_PARSE_ERROR", 43},
    {355, "Error", "ERR_BUSY", 44},
    {356, "Error", "ERR_SKIP", 45},
    {357, "Error", "ERR_HELP", 46},
    {358, "Error", "ERR_BUG", 47},
    {359, "Error", "ERR_PRINTER_ON_FIRE", 48},
    {360, "PropertyHint", "PROPERTY_HINT_NONE", 0},
    {361, "PropertyHint", "PROPERTY_HINT_RANGE", 1},
    {362, "PropertyHint", "PROPERTY_HINT_ENUM", 2},
    {363, "PropertyHint", "PROPERTY_HINT_ENUM_SUGGESTION", 3},
    {364, "PropertyHint", "PROPERTY_HINT_EXP_EASING", 4},
    {365, "PropertyHint", "PROPERTY_HINT_LINK", 5},
    {366, "PropertyHint", "PROPERTY_HINT_FLAGS", 6},
    {367, "PropertyHint", "PROPERTY_HINT_LAYERS_2D_RENDER", 7},
    {368, "PropertyHint", "PROPERTY_HINT_LAYERS_2D_PHYSICS", 8},
    {369, "PropertyHint", "PROPERTY_HINT_LAYERS_2D_NAVIGATION", 9},
    {370, "PropertyHint", "PROPERTY_HINT_LAYERS_3D_RENDER", 10},
    {371, "PropertyHint", "PROPERTY_HINT_LAYERS_3D_PHYSICS", 11},
    {372, "PropertyHint", "PROPERTY_HINT_LAYERS_3D_NAVIGATION", 12},
    {373, "PropertyHint", "PROPERTY_HINT_LAYERS_AVOIDANCE", 37},
    {374, "PropertyHint", "PROPERTY_HINT_FILE", 13},
    {375, "PropertyHint", "PROPERTY_HINT_DIR", 14},
    {376, "PropertyHint", "PROPERTY_HINT_GLOBAL_FILE", 15},
    {377, "PropertyHint", "PROPERTY_HINT_GLOBAL_DIR", 16},
    {378, "PropertyHint", "PROPERTY_HINT_RESOURCE_TYPE", 17},
    {379, "PropertyHint", "PROPERTY_HINT_MULTILINE_TEXT", 18},
    {380, "PropertyHint", "PROPERTY_HINT_EXPRESSION", 19},
    {381, "PropertyHint", "PROPERTY_HINT_PLACEHOLDER_TEXT", 20},
    {382, "PropertyHint", "PROPERTY_HINT_COLOR_NO_ALPHA", 21},
    {383, "PropertyHint", "PROPERTY_HINT_OBJECT_ID", 22},
    {384, "PropertyHint", "PROPERTY_HINT_TYPE_STRING", 23},
    {385, "PropertyHint", "PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE", 24},
    {386, "PropertyHint", "PROPERTY_HINT_OBJECT_TOO_BIG", 25},
    {387, "PropertyHint", "PROPERTY_HINT_NODE_PATH_VALID_TYPES", 26},
    {388, "PropertyHint", "PROPERTY_HINT_SAVE_FILE", 27},
    {389, "PropertyHint", "PROPERTY_HINT_GLOBAL_SAVE_FILE", 28},
    {390, "PropertyHint", "PROPERTY_HINT_INT_IS_OBJECTID", 29},
    {391, "PropertyHint", "PROPERTY_HINT_INT_IS_POINTER", 30},
    {392, "PropertyHint", "PROPERTY_HINT_ARRAY_TYPE", 31},
    {393, "PropertyHint", "PROPERTY_HINT_DICTIONARY_TYPE", 38},
    {394, "PropertyHint", "PROPERTY_HINT_LOCALE_ID", 32},
    {395, "PropertyHint", "PROPERTY_HINT_LOCALIZABLE_STRING", 33},
    {396, "PropertyHint", "PROPERTY_HINT_NODE_TYPE", 34},
    {397, "PropertyHint", "PROPERTY_HINT_HIDE_QUATERNION_EDIT", 35},
    {398, "PropertyHint", "PROPERTY_HINT_PASSWORD", 36},
    {399, "PropertyHint", "PROPERTY_HINT_TOOL_BUTTON", 39},
    {400, "PropertyHint", "PROPERTY_HINT_ONESHOT", 40},
    {401, "PropertyHint", "PROPERTY_HINT_GROUP_ENABLE", 42},
    {402, "PropertyHint", "PROPERTY_HINT_INPUT_NAME", 43},
    {403, "PropertyHint", "PROPERTY_HINT_FILE_PATH", 44},
    {404, "PropertyHint", "PROPERTY_HINT_MAX", 45},
    {405, "PropertyUsageFlags", "PROPERTY_USAGE_NONE", 0},
    {406, "PropertyUsageFlags", "PROPERTY_USAGE_STORAGE", 2},
    {407, "PropertyUsageFlags", "PROPERTY_USAGE_EDITOR", 4},
    {408, "PropertyUsageFlags", "PROPERTY_USAGE_INTERNAL", 8},
    {409, "PropertyUsageFlags", "PROPERTY_USAGE_CHECKABLE", 16},
    {410, "PropertyUsageFlags", "PROPERTY_USAGE_CHECKED", 32},
    {411, "PropertyUsageFlags", "PROPERTY_USAGE_GROUP", 64},
    {412, "PropertyUsageFlags", "PROPERTY_USAGE_CATEGORY", 128},
    {413, "PropertyUsageFlags", "PROPERTY_USAGE_SUBGROUP", 256},
    {414, "PropertyUsageFlags", "PROPERTY_USAGE_CLASS_IS_BITFIELD", 512},
    {415, "PropertyUsageFlags", "PROPERTY_USAGE_NO_INSTANCE_STATE", 1024},
    {416, "PropertyUsageFlags", "PROPERTY_USAGE_RESTART_IF_CHANGED", 2048},
    {417, "PropertyUsageFlags", "PROPERTY_USAGE_SCRIPT_VARIABLE", 4096},
    {418, "PropertyUsageFlags", "PROPERTY_USAGE_STORE_IF_NULL", 8192},
    {419, "PropertyUsageFlags", "PROPERTY_USAGE_UPDATE_ALL_IF_MODIFIED", 16384},
    {420, "PropertyUsageFlags", "PROPERTY_USAGE_SCRIPT_DEFAULT_VALUE", 32768},
    {421, "PropertyUsageFlags", "PROPERTY_USAGE_CLASS_IS_ENUM", 65536},
    {422, "PropertyUsageFlags", "PROPERTY_USAGE_NIL_IS_VARIANT", 131072},
    {423, "PropertyUsageFlags", "PROPERTY_USAGE_ARRAY", 262144},
    {424, "PropertyUsageFlags", "PROPERTY_USAGE_ALWAYS_DUPLICATE", 524288},
    {425, "PropertyUsageFlags", "PROPERTY_USAGE_NEVER_DUPLICATE", 1048576},
    {426, "PropertyUsageFlags", "PROPERTY_USAGE_HIGH_END_GFX", 2097152},
    {427, "PropertyUsageFlags", "PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT", 4194304},
    {428, "PropertyUsageFlags", "PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT", 8388608},
    {429, "PropertyUsageFlags", "PROPERTY_USAGE_KEYING_INCREMENTS", 16777216},
    {430, "PropertyUsageFlags", "PROPERTY_USAGE_DEFERRED_SET_RESOURCE", 33554432},
    {431, "PropertyUsageFlags", "PROPERTY_USAGE_EDITOR_INSTANTIATE_OBJECT", 67108864},
    {432, "PropertyUsageFlags", "PROPERTY_USAGE_EDITOR_BASIC_SETTING", 134217728},
    {433, "PropertyUsageFlags", "PROPERTY_USAGE_READ_ONLY", 268435456},
    {434, "PropertyUsageFlags", "PROPERTY_USAGE_SECRET", 536870912},
    {435, "PropertyUsageFlags", "PROPERTY_USAGE_DEFAULT", 6},
    {436, "PropertyUsageFlags", "PROPERTY_USAGE_NO_EDITOR", 2},
    {437, "MethodFlags", "METHOD_FLAG_NORMAL", 1},
    {438, "MethodFlags", "METHOD_FLAG_EDITOR", 2},
    {439, "MethodFlags", "METHOD_FLAG_CONST", 4},
    {440, "MethodFlags", "METHOD_FLAG_VIRTUAL", 8},
    {441, "MethodFlags", "METHOD_FLAG_VARARG", 16},
    {442, "MethodFlags", "METHOD_FLAG_STATIC", 32},
    {443, "MethodFlags", "METHOD_FLAG_OBJECT_CORE", 64},
    {444, "MethodFlags", "METHOD_FLAG_VIRTUAL_REQUIRED", 128},
    {445, "MethodFlags", "METHOD_FLAGS_DEFAULT", 1},
    {446, "Variant.Type", "TYPE_NIL", 0},
    {447, "Variant.Type", "TYPE_BOOL", 1},
    {448, "Variant.Type", "TYPE_INT", 2},
    {449, "Variant.Type", "TYPE_FLOAT", 3},
    {450, "Variant.Type", "TYPE_STRING", 4},
    {451, "Variant.Type", "TYPE_VECTOR2", 5},
    {452, "Variant.Type", "TYPE_VECTOR2I", 6},
    {453, "Variant.Type", "TYPE_RECT2", 7},
    {454, "Variant.Type", "TYPE_RECT2I", 8},
    {455, "Variant.Type", "TYPE_VECTOR3", 9},
    {456, "Variant.Type", "TYPE_VECTOR3I", 10},
    {457, "Variant.Type", "TYPE_TRANSFORM2D", 11},
    {458, "Variant.Type", "TYPE_VECTOR4", 12},
    {459, "Variant.Type", "TYPE_VECTOR4I", 13},
    {460, "Variant.Type", "TYPE_PLANE", 14},
    {461, "Variant.Type", "TYPE_QUATERNION", 15},
    {462, "Variant.Type", "TYPE_AABB", 16},
    {463, "Variant.Type", "TYPE_BASIS", 17},
    {464, "Variant.Type", "TYPE_TRANSFORM3D", 18},
    {465, "Variant.Type", "TYPE_PROJECTION", 19},
    {466, "Variant.Type", "TYPE_COLOR", 20},
    {467, "Variant.Type", "TYPE_STRING_NAME", 21},
    {468, "Variant.Type", "TYPE_NODE_PATH", 22},
    {469, "Variant.Type", "TYPE_RID", 23},
    {470, "Variant.Type", "TYPE_OBJECT", 24},
    {471, "Variant.Type", "TYPE_CALLABLE", 25},
    {472, "Variant.Type", "TYPE_SIGNAL", 26},
    {473, "Variant.Type", "TYPE_DICTIONARY", 27},
    {474, "Variant.Type", "TYPE_ARRAY", 28},
    {475, "Variant.Type", "TYPE_PACKED_BYTE_ARRAY", 29},
    {476, "Variant.Type", "TYPE_PACKED_INT32_ARRAY", 30},
    {477, "Variant.Type", "TYPE_PACKED_INT64_ARRAY", 31},
    {478, "Variant.Type", "TYPE_PACKED_FLOAT32_ARRAY", 32},
    {479, "Variant.Type", "TYPE_PACKED_FLOAT64_ARRAY", 33},
    {480, "Variant.Type", "TYPE_PACKED_STRING_ARRAY", 34},
    {481, "Variant.Type", "TYPE_PACKED_VECTOR2_ARRAY", 35},
    {482, "Variant.Type", "TYPE_PACKED_VECTOR3_ARRAY", 36},
    {483, "Variant.Type", "TYPE_PACKED_COLOR_ARRAY", 37},
    {484, "Variant.Type", "TYPE_PACKED_VECTOR4_ARRAY", 38},
    {485, "Variant.Type", "TYPE_MAX", 39},
    {486, "Variant.Operator", "OP_EQUAL", 0},
    {487, "Variant.Operator", "OP_NOT_EQUAL", 1},
    {488, "Variant.Operator", "OP_LESS", 2},
    {489, "Variant.Operator", "OP_LESS_EQUAL", 3},
    {490, "Variant.Operator", "OP_GREATER", 4},
    {491, "Variant.Operator", "OP_GREATER_EQUAL", 5},
    {492, "Variant.Operator", "OP_ADD", 6},
    {493, "Variant.Operator", "OP_SUBTRACT", 7},
    {494, "Variant.Operator", "OP_MULTIPLY", 8},
    {495, "Variant.Operator", "OP_DIVIDE", 9},
    {496, "Variant.Operator", "OP_NEGATE", 10},
    {497, "Variant.Operator", "OP_POSITIVE", 11},
    {498, "Variant.Operator", "OP_MODULE", 12},
    {499, "Variant.Operator", "OP_POWER", 13},
    {500, "Variant.Operator", "OP_SHIFT_LEFT", 14},
    {501, "Variant.Operator", "OP_SHIFT_RIGHT", 15},
    {502, "Variant.Operator", "OP_BIT_AND", 16},
    {503, "Variant.Operator", "OP_BIT_OR", 17},
    {504, "Variant.Operator", "OP_BIT_XOR", 18},
    {505, "Variant.Operator", "OP_BIT_NEGATE", 19},
    {506, "Variant.Operator", "OP_AND", 20},
    {507, "Variant.Operator", "OP_OR", 21},
    {508, "Variant.Operator", "OP_XOR", 22},
    {509, "Variant.Operator", "OP_NOT", 23},
    {510, "Variant.Operator", "OP_IN", 24},
    {511, "Variant.Operator", "OP_MAX", 25},
};

// The registry runs between the name table's set-up and clean-up; each test
// starts from an empty registry.
class CoreConstantsTest : public testing::Test {
protected:
    // The tests create `StringName` values from the table, so the name table is set up before any
    // test body runs. Registration is deliberately left to each test, so that the empty-registry
    // test can observe the state before any registration.
    void SetUp() override { StringName::setup(); }
    // Clears the registry so the next test's count starts at 0 again. After the
    // double-registration test, this one call removes both copies. In the empty-registry test it
    // runs on a registry that is already empty.
    void TearDown() override { unregister_global_constants(); }
};

// Walks the entire table and checks that every index yields the expected name, enumeration and
// value. It also checks that every name maps back to the same index.
TEST_F(CoreConstantsTest, EveryConstantHasItsIndexEnumerationAndValue) {
    register_global_constants();
    // Uses ASSERT rather than EXPECT, so a count mismatch (expected 512) stops the test before the
    // loop queries indices the registry may not have.
    ASSERT_EQ(CoreConstants::get_global_constant_count(), int(std::size(expected_constants)));
    for (const ExpectedConstant &expected : expected_constants) {
        // Failures inside the loop then name the constant being checked instead of only an index.
        SCOPED_TRACE(expected.name);
        // Wrapping in `std::string` makes the check compare characters, not pointers.
        EXPECT_EQ(std::string(CoreConstants::get_global_constant_name(expected.index)), expected.name);
        EXPECT_EQ(CoreConstants::get_global_constant_enum(expected.index), StringName(expected.enumeration));
        EXPECT_EQ(CoreConstants::get_global_constant_value(expected.index), expected.value);
        EXPECT_TRUE(CoreConstants::is_global_constant(expected.name));
        // The name-to-index round trip. For example, "KEY_ESCAPE" must give back 41. This holds
        // only because each name appears once in the registry.
        EXPECT_EQ(CoreConstants::get_global_constant_index(expected.name), expected.index);
        // Runs once per row, so each enumeration is confirmed as known many times, once for each
        // of its members.
        EXPECT_TRUE(CoreConstants::is_global_enum(expected.enumeration));
    }
}

// Checks that `get_enum_values` returns each sampled enumeration's members in the same order they
// were registered, with the registered values.
TEST_F(CoreConstantsTest, EnumerationsListTheirMembersInRegistrationOrder) {
    register_global_constants();
    // Describes one enumeration as a run of consecutive table rows.
    struct Case {
        const char *enumeration;
        // Index of the enumeration's first row. For example, "Key" begins at row 39 with
        // `KEY_NONE`.
        int first;
        // Number of consecutive rows. For "Key", rows 39 to 231 give 193. For "Variant.Operator",
        // rows 486 to 511 give 26.
        int count;
    };
    // Samples enumerations of different sizes. "Orientation" is included because its rows are
    // registered as `VERTICAL` (1) before `HORIZONTAL` (0), which exposes any sorting by value.
    const Case cases[] = {{"Side", 0, 4},
                          {"Orientation", 8, 2},
                          {"Key", 39, 193},
                          {"MouseButtonMask", 254, 5},
                          {"PropertyHint", 360, 45},
                          {"Variant.Type", 446, 40},
                          {"Variant.Operator", 486, 26}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enumeration);
        // Each case needs a fresh map, because `get_enum_values` adds to whatever the caller
        // passes in, as the next test shows. A shared map would pile up members across cases.
        HashMap<StringName, int64_t> values;
        CoreConstants::get_enum_values(c.enumeration, &values);
        // ASSERT here keeps `index` from running past the enumeration's rows in the loop below
        // when the size is wrong.
        ASSERT_EQ(int(values.size()), c.count);
        int index = c.first;
        // Relies on the map iterating in insertion order. Each pair must line up with the next
        // table row, starting at `c.first`.
        for (const KeyValue<StringName, int64_t> &pair : values) {
            EXPECT_EQ(pair.key, StringName(expected_constants[index].name));
            EXPECT_EQ(pair.value, expected_constants[index].value);
            index++;
        }
    }
}

// Shows that `get_enum_values` merges into the caller's map instead of replacing it. Registered
// names overwrite existing keys, and other keys survive.
TEST_F(CoreConstantsTest, EnumValuesAddToTheCallersMap) {
    register_global_constants();
    HashMap<StringName, int64_t> values;
    // Pre-seeds a registered name with a wrong value, so the test can confirm that the registry
    // value replaces it.
    values["SIDE_TOP"] = 7;
    // A key outside the enumeration, used to show that entries the registry knows nothing about
    // are kept.
    values["unrelated"] = 99;
    CoreConstants::get_enum_values("Side", &values);
    // Expects 5: the four Side members plus "unrelated". `SIDE_TOP` was overwritten in place, not
    // added a second time.
    ASSERT_EQ(values.size(), 5u);
    // The pre-seeded 7 has become the registered value 1.
    EXPECT_EQ(values["SIDE_TOP"], 1);
    EXPECT_EQ(values["SIDE_LEFT"], 0);
    EXPECT_EQ(values["SIDE_RIGHT"], 2);
    EXPECT_EQ(values["SIDE_BOTTOM"], 3);
    // Still 99, so the call only inserts and overwrites and never erases.
    EXPECT_EQ(values["unrelated"], 99);
}

// Name lookups must be exact. Only the error-reporting index lookup is expected to raise exactly
// one report.
TEST_F(CoreConstantsTest, LookupsAreExactAndReportUnknownNames) {
    register_global_constants();
    // Lower case fails although "KEY_ESCAPE" is registered, so lookups are case-sensitive.
    EXPECT_FALSE(CoreConstants::is_global_constant("key_escape"));
    // An empty `StringName` matches no constant.
    EXPECT_FALSE(CoreConstants::is_global_constant(StringName()));
    // Nested enumerations are registered with a dot, so the C++ scope spelling with "::" is
    // unknown.
    EXPECT_FALSE(CoreConstants::is_global_enum("Variant::Type"));
    EXPECT_TRUE(CoreConstants::is_global_enum("Variant.Type"));

    // Created only after the `is_*` checks, so the report count below covers only
    // `get_global_constant_index`.
    ErrorCapture capture;
    // An unknown name yields -1, the sentinel shown in the error text.
    EXPECT_EQ(CoreConstants::get_global_constant_index("key_escape"), -1);
    ASSERT_EQ(capture.reports.size(), 1u);
    // The report records the failed condition and the value returned. The accompanying message is
    // checked on the next line.
    EXPECT_EQ(capture.reports[0].error, "Condition \"!_global_constants_map.has(p_name)\" is true. Returning: -1");
    EXPECT_EQ(capture.reports[0].message, "Trying to get index of non-existing constant.");
}

// Checks the two refusals of `get_enum_values`: a null output map and an unknown enumeration name.
// Both must report and leave the caller's data unchanged.
TEST_F(CoreConstantsTest, EnumValuesRefuseANullMapAndAnUnknownEnumeration) {
    register_global_constants();
    ErrorCapture capture;
    // With a null map, the call is expected to report and return without writing anything.
    CoreConstants::get_enum_values("Side", nullptr);
    HashMap<StringName, int64_t> values;
    // A sentinel entry, used to prove that the failed call below does not touch the map.
    values["kept"] = 1;
    // "Variant::Type" is not a registered enumeration name, for the reason shown in the previous
    // test.
    CoreConstants::get_enum_values("Variant::Type", &values);
    // One report per failed call, in call order.
    ASSERT_EQ(capture.reports.size(), 2u);
    EXPECT_EQ(capture.reports[0].error, "Parameter \"p_values\" is null.");
    EXPECT_EQ(capture.reports[0].message, "Trying to get enum values with null map.");
    EXPECT_EQ(capture.reports[1].error, "Condition \"!_global_enums.has(p_enum)\" is true.");
    EXPECT_EQ(capture.reports[1].message, "Trying to get values of non-existing enum.");
    // Only "kept" remains: the unknown enumeration added nothing and removed nothing.
    EXPECT_EQ(values.size(), 1u);
}

// Checks that the registry answers as empty both before the first registration and after
// unregistering, and that it can be filled again after being cleared.
TEST_F(CoreConstantsTest, EmptyBeforeRegistrationAndAfterUnregistering) {
    // Round 0 sees the untouched registry left by SetUp. Round 1 sees the registry after the
    // `unregister_global_constants` call at the end of round 0.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        // Zero because SetUp does not register.
        EXPECT_EQ(CoreConstants::get_global_constant_count(), 0);
        EXPECT_FALSE(CoreConstants::is_global_constant("SIDE_LEFT"));
        EXPECT_FALSE(CoreConstants::is_global_enum("Side"));
        ErrorCapture capture;
        // With nothing registered, even a valid name takes the -1 error path.
        EXPECT_EQ(CoreConstants::get_global_constant_index("SIDE_LEFT"), -1);
        HashMap<StringName, int64_t> values;
        CoreConstants::get_enum_values("Side", &values);
        // Expects 2 reports: one from the index lookup and one from `get_enum_values`, because
        // "Side" is not yet a known enumeration.
        EXPECT_EQ(capture.reports.size(), 2u);
        // The unknown enumeration added nothing to the map.
        EXPECT_EQ(values.size(), 0u);
        register_global_constants();
        // `KEY_ESCAPE` gets 41 in both rounds, so unregistering resets indices to start from 0
        // again instead of continuing from 512.
        EXPECT_EQ(CoreConstants::get_global_constant_index("KEY_ESCAPE"), 41);
        unregister_global_constants();
    }
}

// Shows that registration does not de-duplicate. A second call appends another 512 entries, and
// name-based lookups resolve to the newer copy.
TEST_F(CoreConstantsTest, RegisteringTwiceAppendsEveryConstantAgain) {
    register_global_constants();
    register_global_constants();
    // 1024 is 2 × 512: every row is stored twice.
    EXPECT_EQ(CoreConstants::get_global_constant_count(), 1024);
    // 512 is 0 + 512, so the name map now points at the second copy of `SIDE_LEFT`.
    EXPECT_EQ(CoreConstants::get_global_constant_index("SIDE_LEFT"), 512);
    // 1023 is 511 + 512, the second copy of the last row.
    EXPECT_EQ(CoreConstants::get_global_constant_index("OP_MAX"), 1023);
    HashMap<StringName, int64_t> values;
    CoreConstants::get_enum_values("Side", &values);
    // Only 4 entries despite the double registration, because the output map is keyed by name and
    // the copies collapse into one entry.
    EXPECT_EQ(values.size(), 4u);
    // Both copies carry the same value, so the collapsed entry keeps 3.
    EXPECT_EQ(values["SIDE_BOTTOM"], 3);
}

// Bound methods describe these enumerations through their type information;
// the registry must name each enumeration the same way.
TEST_F(CoreConstantsTest, EnumerationNamesMatchTheBindingTypeInformation) {
    // Registration comes first, so the `is_global_enum` check on each binding name has something
    // to find.
    register_global_constants();
    struct Case {
        const char *enumeration;
        // Type description for the enumeration, taken from `GetTypeInfo<T>::get_class_info()`. The
        // test reads its `class_name`, `type` and `usage`.
        PropertyInfo info;
    };
    // The flags enumerations, `PropertyUsageFlags`, `MethodFlags`, `KeyModifierMask` and
    // `MouseButtonMask`, are queried through `BitField<...>`. The rest are queried through their
    // plain enum type.
    const Case cases[] = {
        {"Side", GetTypeInfo<Side>::get_class_info()},
        {"ClockDirection", GetTypeInfo<ClockDirection>::get_class_info()},
        {"Orientation", GetTypeInfo<Orientation>::get_class_info()},
        {"EulerOrder", GetTypeInfo<EulerOrder>::get_class_info()},
        {"Error", GetTypeInfo<Error>::get_class_info()},
        {"PropertyHint", GetTypeInfo<PropertyHint>::get_class_info()},
        {"PropertyUsageFlags", GetTypeInfo<BitField<PropertyUsageFlags>>::get_class_info()},
        {"MethodFlags", GetTypeInfo<BitField<MethodFlags>>::get_class_info()},
        {"Variant.Type", GetTypeInfo<Variant::Type>::get_class_info()},
        {"Variant.Operator", GetTypeInfo<Variant::Operator>::get_class_info()},
        {"Key", GetTypeInfo<Key>::get_class_info()},
        {"KeyModifierMask", GetTypeInfo<BitField<KeyModifierMask>>::get_class_info()},
        {"KeyLocation", GetTypeInfo<KeyLocation>::get_class_info()},
        {"MouseButton", GetTypeInfo<MouseButton>::get_class_info()},
        {"MouseButtonMask", GetTypeInfo<BitField<MouseButtonMask>>::get_class_info()},
        {"JoyButton", GetTypeInfo<JoyButton>::get_class_info()},
        {"JoyAxis", GetTypeInfo<JoyAxis>::get_class_info()},
        {"MIDIMessage", GetTypeInfo<MIDIMessage>::get_class_info()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enumeration);
        // The binding must use exactly the registry's spelling, including the dotted form for
        // Variant's nested enumerations.
        EXPECT_EQ(c.info.class_name, StringName(c.enumeration));
        // Both plain enumerations and bit fields are expected to travel as integers.
        EXPECT_EQ(c.info.type, Variant::INT);
        // Passes the binding's own `class_name` to the registry, so a name that matched the string
        // but not the registry would still fail here.
        EXPECT_TRUE(CoreConstants::is_global_enum(c.info.class_name));
    }
    // 65542 is 65536 + 6: `PROPERTY_USAGE_CLASS_IS_ENUM` (row 421) combined with
    // `PROPERTY_USAGE_DEFAULT` (row 435).
    EXPECT_EQ(GetTypeInfo<Orientation>::get_class_info().usage, 65542u);
    // 518 is 512 + 6: `PROPERTY_USAGE_CLASS_IS_BITFIELD` (row 414) combined with
    // `PROPERTY_USAGE_DEFAULT`. This distinguishes a bit field from a plain enumeration.
    EXPECT_EQ(GetTypeInfo<BitField<MethodFlags>>::get_class_info().usage, 518u);
}

} // namespace
