/*
 * Holds the state that dsInit fills and dsKill empties, and turns a host's slot index into a
 * pointer into one of the two tables, or into null with the refusal noted.
 */
#include "library_state.h"

#include "refusal.h"
#include "static_slot.h"
#include "stream_slot.h"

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
    // The count can change after dsInit, the table cannot: with 16 slots made and the count raised
    // to 32, slot 20 passes the count but not the length.
    if (slot >= count || slot >= length) {
        refuse(Reason::slotOutOfRange, slot, count, length);
        // Set separately, because refuse leaves call alone.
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
