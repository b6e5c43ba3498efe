// dsOverride: the settings one at a time, at any moment. A setting takes
// effect where it is read: the primary format and the timer at dsInit, the
// buffer settings at a slot's Load, the counts at once as index bounds.
#include "settings.h"

#include "call_trace.h"
#include "library_state.h"
#include "refusal.h"

#include <stddef.h>

Settings settings = {
    44100,   // primaryRate
    2,       // primaryChannels
    16,      // primaryBits
    2,       // streamSeconds
    0x8002,  // staticBufferFlags: DSBCAPS_GLOBALFOCUS | DSBCAPS_STATIC
    0x18000, // streamBufferFlags: DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_GLOBALFOCUS
    99,      // timerInterval
    1,       // timerEnabled
    16,      // staticSlotCount
    4,       // streamSlotCount
};

#define MIXDECK_SETTING(code, whole, hex)                                                          \
    {                                                                                              \
        static_cast<BYTE>(SettingCode::code), offsetof(Settings, code), sizeof Settings::code,     \
            whole, hex, #code                                                                      \
    }

constexpr SettingRow settingRows[] = {
    MIXDECK_SETTING(primaryRate, true, false),
    MIXDECK_SETTING(primaryChannels, false, false),
    MIXDECK_SETTING(primaryBits, false, false),
    MIXDECK_SETTING(streamSeconds, false, false),
    MIXDECK_SETTING(staticBufferFlags, true, true),
    MIXDECK_SETTING(streamBufferFlags, true, true),
    MIXDECK_SETTING(timerInterval, false, false),
    MIXDECK_SETTING(timerEnabled, false, false),
    {static_cast<BYTE>(SettingCode::deviceCapsFlags), 0, 0, false, true, "deviceCapsFlags"},
    MIXDECK_SETTING(staticSlotCount, false, false),
    MIXDECK_SETTING(streamSlotCount, false, false),
};
#undef MIXDECK_SETTING

constexpr bool rowsInCodeOrder() {
    for (WORD code = 0; code < settingCount; ++code) {
        if (settingRows[code].code != code)
            return false;
    }
    return true;
}
static_assert(sizeof settingRows / sizeof *settingRows == settingCount, "a row for every code");
static_assert(rowsInCodeOrder(), "the row of each setting stands at its code");

DWORD settingValue(const Settings& from, WORD code) {
    const SettingRow& row = settingRows[code];
    const BYTE* field = reinterpret_cast<const BYTE*>(&from) + row.offset;
    if (row.width == sizeof(WORD))
        return *reinterpret_cast<const WORD*>(field);
    return row.width ? *reinterpret_cast<const DWORD*>(field) : 0;
}

namespace {

void storeSetting(WORD code, DWORD value) {
    const SettingRow& row = settingRows[code];
    BYTE* field = reinterpret_cast<BYTE*>(&settings) + row.offset;
    if (row.width == sizeof(WORD))
        *reinterpret_cast<WORD*>(field) = static_cast<WORD>(value);
    else
        *reinterpret_cast<DWORD*>(field) = value;
}

DWORD deviceCaps() {
    if (!dsDevice) {
        refuse(Reason::notInitialised);
        return 0;
    }
    DSCAPS caps;
    caps.dwSize = sizeof caps;
    return succeeded("GetCaps", dsDevice->GetCaps(&caps)) ? caps.dwFlags : 0;
}

DWORD overrideSetting(WORD code, DWORD value16, DWORD value32) {
    if (code >= settingCount) {
        refuse(Reason::unknownSetting, code);
        return 0;
    }
    const SettingCode setting = static_cast<SettingCode>(code);
    if (setting == SettingCode::deviceCapsFlags)
        return deviceCaps();
    const DWORD value = settingRows[code].whole ? value32 : LOWORD(value16);
    // A stream buffer of no seconds could never be refilled.
    if (setting == SettingCode::streamSeconds && !value) {
        refuse(Reason::valueOutOfRange, 0, 1, 0xFFFF);
        return 0;
    }
    const DWORD previous = settingValue(settings, code);
    storeSetting(code, value);
    // Streams without a timer would never be refilled, and a timer without
    // streams has nothing to do: switching either off switches off the other.
    if (!value && setting == SettingCode::timerEnabled)
        settings.streamSlotCount = 0;
    if (!value && setting == SettingCode::streamSlotCount)
        settings.timerEnabled = 0;
    return previous;
}

} // namespace

extern "C" DWORD WINAPI dsOverride(DWORD code, DWORD value16, DWORD value32) {
    beginCall();
    if (!traceOn)
        return overrideSetting(LOWORD(code), value16, value32);
    const Settings before = settings;
    const DWORD previous = overrideSetting(LOWORD(code), value16, value32);
    writeOverrideLine(code, value16, value32, previous, before);
    return previous;
}
