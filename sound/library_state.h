// The library's one state block and its settings, shared by every part of mixdeck.
#pragma once

#include <windows.h>

#include <dsound.h>

class DS_STATIC;
class DS_STREAM;

enum class SettingCode : WORD {
    primaryRate = 0,
    primaryChannels = 1,
    primaryBits = 2,
    streamSeconds = 3,
    staticBufferFlags = 4,
    streamBufferFlags = 5,
    timerInterval = 6,
    timerEnabled = 7,
    deviceCapsFlags = 8,
    staticSlotCount = 9,
    streamSlotCount = 10,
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

// Null while the library is not initialised.
extern IDirectSound* dsDevice;
// Kept only so that dsKill can release it; nothing else uses the primary buffer.
extern IDirectSoundBuffer* primaryBuffer;
extern DS_STATIC* staticSlots;
extern DS_STREAM* streamSlots;
// Slots created at dsInit; the count settings may change later, these cannot.
extern UINT staticSlotsLength;
extern UINT streamSlotsLength;
extern UINT_PTR streamTimerId;

// Only the low 16 bits of a slot index count: hosts pass it in a 32-bit slot.
// Null unless the library is initialised and the index is below both the count
// setting and the table's length.
DS_STATIC* staticSlotAt(DWORD index);
DS_STREAM* streamSlotAt(DWORD index);
