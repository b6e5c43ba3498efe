#include "stream_service.h"

#include "call_trace.h"
#include "device_recovery.h"
#include "library_state.h"
#include "refusal.h"
#include "settings.h"
#include "stream_slot.h"

namespace {

// For the trace: when the previous tick ran, and how long before this one.
DWORD previousTick;
DWORD sinceTick;

// A line in the trace for what happened to a stream.
void traceEvent(const DS_STREAM* slot, const char* text) {
    traceSlotEvent(SlotKind::streamSlot, static_cast<UINT>(slot - streamSlots), text);
}

// One slot's step of the tick, with clean records of losses and reasons; false when the device
// went away, which ends the tick.
template <typename Step> bool slotStep(SlotKind kind, UINT slot, Step step) {
    beginCall();
    beginLossRecord();
    step();
    return afterLoss(kind, slot);
}

} // namespace

void CALLBACK streamTimerProc(HWND, UINT, UINT_PTR timerId, DWORD) {
    // A tick that was queued before dsKill, or by an earlier timer, is stale.
    if (timerId != streamTimerId)
        return;
    if (traceOn) {
        const DWORD now = GetTickCount();
        sinceTick = now - previousTick;
        previousTick = now;
    }
    // During an outage nothing plays: a new device is tried, at a bounded rate.
    if (!deviceBack())
        return;
    for (UINT slot = 0; slot < settings.streamSlotCount && slot < streamSlotsLength; ++slot) {
        if (!slotStep(SlotKind::streamSlot, slot, [slot] { streamSlots[slot].refill(); }))
            return;
    }
    // Static sounds that play on their own until stopped are asked after too; one played once is
    // left alone, lost or not.
    for (UINT slot = 0; slot < settings.staticSlotCount && slot < staticSlotsLength; ++slot) {
        DS_STATIC& sound = staticSlots[slot];
        if (sound.soundBuffer && sound.loopPlaying &&
            !slotStep(SlotKind::staticSlot, slot, [&sound] { sound.askStatus(); }))
            return;
    }
}

void DS_STREAM::refill() {
    if (!soundBuffer || !playing)
        return;
    // A buffer found lost is written again from where the listener was: this tick's work.
    askStatus();
    if (bufferLoss.call)
        return;
    DWORD cursor;
    const HRESULT position = soundBuffer->GetCurrentPosition(&cursor, nullptr);
    if (FAILED(position)) {
        cameBack("GetCurrentPosition", position);
        return;
    }
    if (traceOn)
        noteLateTick(cursor);

    if (endReached) {
        // An end written into the first half lies beyond the cursor's next
        // wrap: it counts only once the cursor has been seen below it.
        if (endAfterWrap) {
            if (cursor < endOffset)
                endAfterWrap = 0;
        } else if (cursor >= endOffset) {
            traceEvent(this, Stop() ? "stopped at the end of its data"
                                    : "could not stop at the end of its data");
            return;
        }
    }

    const bool wrapped = cursor < lastCursor;
    if (wrapped)
        wrapBytes += bufferDesc.dwBufferBytes;
    const bool enteredSecondHalf = cursor >= halfBytes && lastCursor < halfBytes;
    // A lock that fails leaves the cursor unrecorded: the next tick sees the
    // same crossing and tries again.
    if ((enteredSecondHalf || wrapped) && !refillHalf(cursor))
        return;
    lastCursor = cursor;
}

// Writes the next data into the half the cursor is not in. 0 ends the tick
// without recording the cursor.
int DS_STREAM::refillHalf(DWORD cursor) {
    const DWORD offset = cursor < halfBytes ? halfBytes : 0;
    DWORD length;
    const HRESULT locked = soundBuffer->Lock(
        offset, halfBytes, reinterpret_cast<void**>(&lockedData), &length, nullptr, nullptr, 0);
    if (FAILED(locked)) {
        cameBack("Lock", locked);
        return 0;
    }
    const bool endedBefore = endReached;
    switch (fillLocked(offset, length)) {
    case Fill::abandoned:
        traceEvent(this, "end of its data, looping");
        traceEvent(this, "cannot rewind its file: stopped");
        return 0;
    case Fill::looped:
        traceEvent(this, "end of its data, looping");
        break;
    case Fill::ended:
        if (!endedBefore)
            traceEvent(this, "end of its data, playing out");
        break;
    case Fill::whole:
        break;
    }
    soundBuffer->Unlock(lockedData, length, nullptr, 0);
    return 1;
}

// More than half a buffer played since the previous tick means the cursor went
// through a refill point before its refill was written: the device played
// stale data in between. A stall of a whole buffer or more looks shorter.
void DS_STREAM::noteLateTick(DWORD cursor) {
    const DWORD moved =
        cursor >= lastCursor ? cursor - lastCursor : cursor + bufferDesc.dwBufferBytes - lastCursor;
    if (moved > halfBytes)
        traceLateTick(static_cast<UINT>(this - streamSlots), moved, halfBytes, sinceTick,
                      settings.timerInterval);
}
