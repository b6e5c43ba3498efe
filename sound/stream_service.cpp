#include "stream_service.h"

#include "call_trace.h"
#include "library_state.h"
#include "settings.h"
#include "stream_slot.h"

#include <string.h>

namespace {

// For the trace: when the previous tick ran, and how long before this one.
DWORD previousTick;
DWORD sinceTick;

// A line in the trace for what happened to a stream.
void traceEvent(const DS_STREAM* slot, const char* text) {
    traceStreamEvent(static_cast<UINT>(slot - streamSlots), text);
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
    for (UINT slot = 0; slot < settings.streamSlotCount && slot < streamSlotsLength; ++slot)
        streamSlots[slot].refill();
}

void DS_STREAM::refill() {
    if (!soundBuffer || !playing)
        return;
    DWORD cursor;
    if (FAILED(soundBuffer->GetCurrentPosition(&cursor, nullptr)))
        return;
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
    if (FAILED(soundBuffer->Lock(offset, halfBytes, reinterpret_cast<void**>(&lockedData), &length,
                                 nullptr, nullptr, 0)))
        return 0;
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
    soundBuffer->Unlock(lockedData, length, nullptr, 0);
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
    if (!seekData() ||
        mmioSeek(waveFile, static_cast<LONG>(dataChunk.dwDataOffset + into), SEEK_SET) == -1)
        return 0;
    dataChunk.cksize -= into;
    return 1;
}

// A file that cannot be rewound ends the stream: the slot keeps its buffer,
// stopped, and no file (Incomplete).
int DS_STREAM::abandon(DWORD lockedLength) {
    traceEvent(this, "cannot rewind its file: stopped");
    soundBuffer->Unlock(lockedData, lockedLength, nullptr, 0);
    soundBuffer->Stop();
    closeWave();
    playing = 0;
    return 0;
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
