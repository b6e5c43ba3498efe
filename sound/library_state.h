// The library's one state block, shared by every part of mixdeck, and the rule that admits a
// slot index.
#pragma once

#include <windows.h>

#include <dsound.h>

class DS_STATIC;
class DS_STREAM;

// Null while the library is not initialised, and during an outage.
extern IDirectSound* dsDevice;
// Set while the library is initialised without a device, the last one having gone away: a new
// one is tried (device_recovery.h).
extern bool deviceOutage;
// What dsInit set the device up with, for a new one after an outage, and when one was last tried.
extern HWND deviceWindow;
extern WAVEFORMATEX primaryFormat;
extern DWORD deviceTriedAt;
// Kept only so that dsKill can release it; nothing else uses the primary buffer.
extern IDirectSoundBuffer* primaryBuffer;
extern DS_STATIC* staticSlots;
extern DS_STREAM* streamSlots;
// Slots created at dsInit; the count settings may change later, these cannot.
extern UINT staticSlotsLength;
extern UINT streamSlotsLength;
extern UINT_PTR streamTimerId;

// The two tables, as the exports and the trace name them.
enum class SlotKind : BYTE {
    staticSlot,
    streamSlot,
};

// The slot an index reaches in the table of its kind. Only the low 16 bits of a slot index
// count: hosts pass it in a 32-bit slot. Null unless the library is initialised (an outage
// included) and the index is below both the count setting and the table's length; the reason is
// noted.
DS_STATIC* slotAt(SlotKind kind, DWORD index);
