// The ten settings a host reads and replaces through dsOverride, and what the
// library knows of each: one table that dsOverride and the trace both read.
#pragma once

#include "mixdeck.h"

// The codes are the hosts' own, from mixdeck.h.
enum class SettingCode : WORD {
    primaryRate = MIXDECK_PRIMARY_RATE,
    primaryChannels = MIXDECK_PRIMARY_CHANNELS,
    primaryBits = MIXDECK_PRIMARY_BITS,
    streamSeconds = MIXDECK_STREAM_SECONDS,
    staticBufferFlags = MIXDECK_STATIC_BUFFER_FLAGS,
    streamBufferFlags = MIXDECK_STREAM_BUFFER_FLAGS,
    timerInterval = MIXDECK_TIMER_INTERVAL,
    timerEnabled = MIXDECK_TIMER_ENABLED,
    deviceCapsFlags = MIXDECK_DEVICE_CAPS_FLAGS,
    staticSlotCount = MIXDECK_STATIC_SLOT_COUNT,
    streamSlotCount = MIXDECK_STREAM_SLOT_COUNT,
};

// Values as the host stored them; DirectSound judges them where they are used.
struct Settings {
    DWORD primaryRate;
    WORD primaryChannels;
    WORD primaryBits;
    WORD streamSeconds;
    DWORD staticBufferFlags;
    DWORD streamBufferFlags;
    DWORD timerInterval;
    DWORD timerEnabled;
    WORD staticSlotCount;
    WORD streamSlotCount;
};

extern Settings settings;

struct SettingRow {
    BYTE code;
    // Where the value lives in Settings, and its bytes there; the device
    // query keeps nothing and has a width of 0.
    BYTE offset;
    BYTE width;
    // dsOverride takes the value from its 32-bit argument (whole), else from
    // the low 16 bits of its 16-bit one; the trace shows flag words in
    // hexadecimal (hex).
    bool whole : 1;
    bool hex : 1;
    const char* name;
};

const WORD settingCount = 11;
// By code.
extern const SettingRow settingRows[settingCount];

// A setting's value in a record of settings; the device query has none (0).
DWORD settingValue(const Settings& from, WORD code);
