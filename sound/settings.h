// The settings a host reads and replaces through dsOverride. One list, in the order of their
// codes, makes the library's record of them, its defaults and the table that dsOverride and the
// trace read.
#pragma once

#include "mixdeck.h"

#include <dsound.h>

// Each setting: its name; its code, the hosts' own from mixdeck.h; what the record keeps of it;
// which value of dsOverride(code, value16, value32) it takes, the whole value32 or the low 16
// bits of value16; how the trace shows it (flag words in hexadecimal); and its default. The
// device's capability flags are a query: the record keeps nothing of them.
#define MIXDECK_SETTINGS(SETTING, QUERY)                                                           \
    SETTING(primaryRate, MIXDECK_PRIMARY_RATE, DWORD, value32, decimal, 44100)                     \
    SETTING(primaryChannels, MIXDECK_PRIMARY_CHANNELS, WORD, value16, decimal, 2)                  \
    SETTING(primaryBits, MIXDECK_PRIMARY_BITS, WORD, value16, decimal, 16)                         \
    SETTING(streamSeconds, MIXDECK_STREAM_SECONDS, WORD, value16, decimal, 2)                      \
    SETTING(staticBufferFlags, MIXDECK_STATIC_BUFFER_FLAGS, DWORD, value32, hex,                   \
            DSBCAPS_STATIC | DSBCAPS_GLOBALFOCUS)                                                  \
    SETTING(streamBufferFlags, MIXDECK_STREAM_BUFFER_FLAGS, DWORD, value32, hex,                   \
            DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2)                                     \
    SETTING(timerInterval, MIXDECK_TIMER_INTERVAL, DWORD, value16, decimal, 99)                    \
    SETTING(timerEnabled, MIXDECK_TIMER_ENABLED, DWORD, value16, decimal, 1)                       \
    QUERY(deviceCapsFlags, MIXDECK_DEVICE_CAPS_FLAGS, hex)                                         \
    SETTING(staticSlotCount, MIXDECK_STATIC_SLOT_COUNT, WORD, value16, decimal, 16)                \
    SETTING(streamSlotCount, MIXDECK_STREAM_SLOT_COUNT, WORD, value16, decimal, 4)

#define MIXDECK_SETTING_CODE(name, code, ...) name = code,
enum class SettingCode : WORD { MIXDECK_SETTINGS(MIXDECK_SETTING_CODE, MIXDECK_SETTING_CODE) };
#undef MIXDECK_SETTING_CODE

#define MIXDECK_SETTING_ONE(...) +1
const WORD settingCount = 0 MIXDECK_SETTINGS(MIXDECK_SETTING_ONE, MIXDECK_SETTING_ONE);
#undef MIXDECK_SETTING_ONE

// Values as the host stored them; DirectSound judges them where they are used.
#define MIXDECK_SETTING_FIELD(name, code, type, ...) type name;
#define MIXDECK_SETTING_NONE(...)
struct Settings {
    MIXDECK_SETTINGS(MIXDECK_SETTING_FIELD, MIXDECK_SETTING_NONE)
};
#undef MIXDECK_SETTING_FIELD

#define MIXDECK_SETTING_DEFAULT(name, code, type, taken, shown, value) value,
constexpr Settings defaultSettings = {
    MIXDECK_SETTINGS(MIXDECK_SETTING_DEFAULT, MIXDECK_SETTING_NONE)};
#undef MIXDECK_SETTING_DEFAULT
#undef MIXDECK_SETTING_NONE

// What the library and its hosts have set: the defaults from the library's load on (see
// attachLibrary), until dsOverride stores another value. A program that links the library's
// objects itself starts them at defaultSettings.
extern Settings settings;

struct SettingRow {
    // Where the value lives in Settings, and its bytes there; a query has a width of 0.
    BYTE offset;
    BYTE width;
    // dsOverride takes the value from value32 (whole), else from the low 16 bits of value16;
    // the trace shows it in hexadecimal (hex).
    bool whole : 1;
    bool hex : 1;
    const char* name;
};

// By code.
extern const SettingRow settingRows[settingCount];

// A setting's value in a record of settings; a query has none (0).
DWORD settingValue(const Settings& from, WORD code);

// dsOverride's work for a code of a setting the record keeps: stores the value it takes, by the
// setting's rules, and returns the previous one; 0 for an unknown code or a refused value.
DWORD overrideSetting(WORD code, DWORD value16, DWORD value32);
