#include "library_state.h"

#include "call_trace.h"
#include "mixdeck.h"
#include "refusal.h"
#include "static_slot.h"
#include "stream_slot.h"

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

IDirectSound* dsDevice;
IDirectSoundBuffer* primaryBuffer;
DS_STATIC* staticSlots;
DS_STREAM* streamSlots;
UINT staticSlotsLength;
UINT streamSlotsLength;
UINT_PTR streamTimerId;

// Notes why an index is refused; true when it is valid.
static bool validSlot(WORD slot, WORD count, UINT length, const char* kind) {
    if (!dsDevice) {
        refuse(Reason::notInitialised);
        return false;
    }
    if (slot >= count || slot >= length) {
        refuse(Reason::slotOutOfRange, slot, count, length);
        refusal.call = kind;
        return false;
    }
    return true;
}

DS_STATIC* staticSlotAt(DWORD index) {
    const WORD slot = LOWORD(index);
    return validSlot(slot, settings.staticSlotCount, staticSlotsLength, "static")
               ? &staticSlots[slot]
               : nullptr;
}

DS_STREAM* streamSlotAt(DWORD index) {
    const WORD slot = LOWORD(index);
    return validSlot(slot, settings.streamSlotCount, streamSlotsLength, "stream")
               ? &streamSlots[slot]
               : nullptr;
}

static DWORD deviceCaps() {
    if (!dsDevice) {
        refuse(Reason::notInitialised);
        return 0;
    }
    DSCAPS caps;
    caps.dwSize = sizeof caps;
    return succeeded("GetCaps", dsDevice->GetCaps(&caps)) ? caps.dwFlags : 0;
}

template <typename T> static DWORD replace(T& setting, DWORD value) {
    const DWORD previous = setting;
    setting = static_cast<T>(value);
    return previous;
}

static DWORD overrideSetting(DWORD code, DWORD value16, DWORD value32) {
    const WORD small = LOWORD(value16);
    switch (static_cast<SettingCode>(LOWORD(code))) {
    case SettingCode::primaryRate:
        return replace(settings.primaryRate, value32);
    case SettingCode::primaryChannels:
        return replace(settings.primaryChannels, small);
    case SettingCode::primaryBits:
        return replace(settings.primaryBits, small);
    case SettingCode::streamSeconds:
        if (!small)
            refuse(Reason::valueOutOfRange, 0, 1, 0xFFFF);
        return small ? replace(settings.streamSeconds, small) : 0;
    case SettingCode::staticBufferFlags:
        return replace(settings.staticBufferFlags, value32);
    case SettingCode::streamBufferFlags:
        return replace(settings.streamBufferFlags, value32);
    case SettingCode::timerInterval:
        return replace(settings.timerInterval, small);
    case SettingCode::timerEnabled: {
        const DWORD previous = replace(settings.timerEnabled, small);
        if (!small)
            settings.streamSlotCount = 0;
        return previous;
    }
    case SettingCode::deviceCapsFlags:
        return deviceCaps();
    case SettingCode::staticSlotCount:
        return replace(settings.staticSlotCount, small);
    case SettingCode::streamSlotCount: {
        const DWORD previous = replace(settings.streamSlotCount, small);
        if (!small)
            settings.timerEnabled = 0;
        return previous;
    }
    }
    refuse(Reason::unknownSetting, LOWORD(code));
    return 0;
}

extern "C" DWORD WINAPI dsOverride(DWORD code, DWORD value16, DWORD value32) {
    beginCall();
    if (!traceOn)
        return overrideSetting(code, value16, value32);
    const Settings before = settings;
    const DWORD previous = overrideSetting(code, value16, value32);
    writeOverrideLine(code, value16, value32, previous, before);
    return previous;
}
