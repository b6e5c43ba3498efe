#include "library_state.h"

#include "refusal.h"
#include "settings.h"
#include "static_slot.h"
#include "stream_slot.h"

IDirectSound* dsDevice;
bool deviceOutage;
HWND deviceWindow;
WAVEFORMATEX primaryFormat;
DWORD deviceTriedAt;
IDirectSoundBuffer* primaryBuffer;
DS_STATIC* staticSlots;
DS_STREAM* streamSlots;
UINT staticSlotsLength;
UINT streamSlotsLength;
UINT_PTR streamTimerId;

DS_STATIC* slotAt(SlotKind kind, DWORD index) {
    if (!dsDevice && !deviceOutage) {
        refuse(Reason::notInitialised);
        return nullptr;
    }
    const WORD slot = LOWORD(index);
    const bool isStatic = kind == SlotKind::staticSlot;
    const WORD count = isStatic ? settings.staticSlotCount : settings.streamSlotCount;
    const UINT length = isStatic ? staticSlotsLength : streamSlotsLength;
    if (slot >= count || slot >= length) {
        refuse(Reason::slotOutOfRange, slot, count, length);
        refusal.call = isStatic ? "static" : "stream";
        return nullptr;
    }
    return isStatic ? &staticSlots[slot] : &streamSlots[slot];
}
