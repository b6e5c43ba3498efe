#include "stream_service.h"

#include "call_trace.h"
#include "device_recovery.h"
#include "library_state.h"
#include "refusal.h"
#include "settings.h"
#include "stream_slot.h"

#include <string.h>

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
    if (!fillLocked(offset, length))
        return 0;
    soundBuffer->Unlock(lockedData, length, nullptr, 0);
    return 1;
}

// The locked region at `offset`, `length` bytes, from the file's position: at the end of the
// data a looping stream goes on from the start, another fills the rest with silence and notes
// where its data ended. 0 when the file cannot be rewound: the stream is abandoned.
int DS_STREAM::fillLocked(DWORD offset, DWORD length) {
    DWORD count;
    readData(length, &count, lockedData);
    if (count < length) {
        if (looping) {
            // Data shorter than the half is written as often as it fits, so
            // that the loop repeats back to back: a rewind and a read, and
            // when that whole pass ends before the half does, copies of it.
            // Data that reads as nothing after a rewind leaves the rest of
            // the half alone.
            traceEvent(this, "end of its data, looping");
            if (!seekData())
                return abandon(length);
            DWORD passBytes;
            readData(length - count, &passBytes, lockedData + count);
            if (passBytes != 0 && count + passBytes < length &&
                !repeatPass(count, count + passBytes, length))
                return abandon(length);
            wrapBytes = 0;
        } else {
            if (!endReached)
                traceEvent(this, "end of its data, playing out");
            endReached = 1;
            endAfterWrap = offset == 0;
            endOffset = offset + count;
            memset(lockedData + count, silence, length - count);
        }
    }
    return 1;
}

// The locked half after end repeats the whole pass of the data that lies at
// [start, end), and the file is left where reading those bytes would have left
// it. Rewinding the file for each pass instead would cost a tick millions of
// rewinds when a few bytes of data loop through a half of megabytes.
int DS_STREAM::repeatPass(DWORD start, DWORD end, DWORD length) {
    const DWORD pass = end - start;
    for (DWORD filled = end; filled < length;) {
        DWORD run = filled - start;
        if (run > length - filled)
            run = length - filled;
        memcpy(lockedData + filled, lockedData + start, run);
        filled += run;
    }
    // How far into the data the last copy ended; one that ended with a pass
    // leaves the file at the end of the data, where the next tick rewinds.
    DWORD into = (length - start) % pass;
    if (into == 0)
        into = pass;
    return seekData() && skipData(into);
}

// A file that cannot be rewound ends the stream: the slot keeps its buffer,
// stopped, and no file (Incomplete).
int DS_STREAM::abandon(DWORD lockedLength) {
    traceEvent(this, "cannot rewind its file: stopped");
    refuse(Reason::fileNotRewound);
    soundBuffer->Unlock(lockedData, lockedLength, nullptr, 0);
    soundBuffer->Stop();
    closeWave();
    playing = 0;
    return 0;
}

int DS_STREAM::writeAgain() {
    if (!waveFile)
        refuse(Reason::nothingKept);
    else if (playing ? writeFromListener() : primeFromStart()) {
        bufferLoss.writtenAgain = true;
        soundBuffer->SetCurrentPosition(0);
        if (playing)
            soundBuffer->Play(0, 0, DSBPLAY_LOOPING);
        return 1;
    }
    keepRefusal();
    dropSound();
    return 0;
}

// The whole buffer from the data byte the listener was at, which then stands at its start: as a
// Load leaves it, the stream's position held. The end of the data, and a loop seam, are met as a
// refill meets them.
int DS_STREAM::writeFromListener() {
    if (!lockWholeBuffer())
        return 0;
    const DWORD unread = dataChunk.cksize;
    if (!seekData())
        return abandon(lockedBytes);
    const DWORD at = listenerAt(dataChunk.cksize, unread);
    wrapBytes += lastCursor;
    lastCursor = 0;
    endReached = 0;
    if (!skipData(at))
        return abandon(lockedBytes);
    if (!fillLocked(0, lockedBytes))
        return 0;
    soundBuffer->Unlock(lockedData, lockedBytes, nullptr, 0);
    return 1;
}

// The data byte under the cursor at the latest tick. A stream that does not loop has played as
// many bytes of its data as its position counts. A looping one counts from a seam: it is found
// back from the file's position by what the buffer held ahead of the cursor, from the cursor to
// the end of the half refilled last. That is exact once the buffer holds data alone; in the
// first pass of data shorter than the buffer it may be off by what lay beyond the data.
DWORD DS_STREAM::listenerAt(DWORD dataBytes, DWORD unread) const {
    if (!looping) {
        const DWORD played = lastCursor + wrapBytes;
        return played < dataBytes ? played : dataBytes;
    }
    if (!dataBytes)
        return 0;
    const DWORD ahead = (lastCursor < halfBytes ? 2 : 3) * halfBytes - lastCursor;
    const DWORD written = dataBytes - unread;
    return (written + dataBytes - ahead % dataBytes) % dataBytes;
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
