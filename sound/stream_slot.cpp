#include "stream_slot.h"

#include "refusal.h"
#include "settings.h"

#include <string.h>

DS_STREAM::DS_STREAM()
    : playing(0), looping(0), endReached(0), endAfterWrap(0), halfBytes(0), lastCursor(0),
      endOffset(0), wrapBytes(0), silence(0) {}

int DS_STREAM::Load(IDirectSound* device, const char* fileName) {
    if (playing) {
        refuse(Reason::alreadyPlaying);
        return 0;
    }
    const LoadStart start = startLoad(fileName);
    if (start != LoadStart::opened)
        return start == LoadStart::emptied;
    DWORD bytes;
    if (streamBufferBytes(settings.streamSeconds, waveFormat->nAvgBytesPerSec,
                          waveFormat->nBlockAlign, &bytes) != StreamBuffer::usable) {
        refuse(Reason::streamBufferUnusable, settings.streamSeconds, waveFormat->nAvgBytesPerSec,
               waveFormat->nBlockAlign);
        closeWave();
        return 0;
    }
    describeBuffer(settings.streamBufferFlags, bytes);
    silence = waveFormat->wBitsPerSample == 8 ? 0x80 : 0;
    // Set before the buffer is filled: a buffer that stays in the slot after a
    // failed fill (Incomplete) is still serviced by its own halves.
    wrapBytes = 0;
    halfBytes = bufferDesc.dwBufferBytes >> 1;
    lastCursor = 0;
    if (!createAndFill(device))
        return 0;
    soundBuffer->SetCurrentPosition(0);
    return 1;
}

int DS_STREAM::Play(int loop) {
    if (playing) {
        refuse(Reason::alreadyPlaying);
        return 0;
    }
    if (!hasSound())
        return 0;
    HRESULT answer;
    do
        answer = soundBuffer->Play(0, 0, DSBPLAY_LOOPING);
    while (cameBack("Play", answer));
    if (!answeredOk("Play", answer))
        return 0;
    endReached = 0;
    playing = 1;
    looping = loop;
    return 1;
}

int DS_STREAM::Stop() {
    if (!playing) {
        refuse(Reason::notPlaying);
        return 0;
    }
    HRESULT answer;
    do
        answer = soundBuffer->Stop();
    while (cameBack("Stop", answer));
    if (!succeeded("Stop", answer))
        return 0;
    do
        answer = soundBuffer->SetCurrentPosition(0);
    while (cameBack("SetCurrentPosition", answer));
    if (!succeeded("SetCurrentPosition", answer))
        return 0;
    // A slot left without a file (an Incomplete one) cannot be primed again;
    // it is stopped all the same, so that it can be loaded anew.
    if (waveFile && !primeFromStart())
        return 0;
    playing = 0;
    lastCursor = 0;
    wrapBytes = 0;
    return 1;
}

// The buffer holds the first buffer length of data again, the file stands behind it; beyond data
// shorter than the buffer, the buffer keeps what it held.
int DS_STREAM::primeFromStart() {
    if (!seekData()) {
        refuse(Reason::fileNotRewound);
        return 0;
    }
    HRESULT locked;
    do
        locked = lockWhole();
    while (cameBack("Lock", locked, false));
    if (!succeeded("Lock", locked))
        return 0;
    DWORD bytesRead;
    if (!readData(lockedBytes, &bytesRead, lockedData)) {
        unlockWholeBuffer();
        return 0;
    }
    return succeeded("Unlock", soundBuffer->Unlock(lockedData, lockedBytes, nullptr, 0));
}

const WAVEFORMATEX* DS_STREAM::keptFormat() {
    return waveFile ? waveFormat : nullptr;
}

void DS_STREAM::dropSound() {
    DS_STATIC::dropSound();
    closeWave();
    playing = 0;
}

// During an outage a stream that played keeps its flag and its position, without a buffer.
DWORD DS_STREAM::GetPosition() {
    if (!playing) {
        refuse(soundBuffer ? Reason::notPlaying : Reason::emptySlot);
        return 0;
    }
    return lastCursor + wrapBytes;
}

// The locked region at `offset`, `length` bytes, from the file's position: at the end of the
// data a looping stream goes on from the start, another fills the rest with silence and notes
// where its data ended.
DS_STREAM::Fill DS_STREAM::fillLocked(DWORD offset, DWORD length) {
    DWORD count;
    readData(length, &count, lockedData);
    if (count < length) {
        if (looping) {
            // Data shorter than the half is written as often as it fits, so
            // that the loop repeats back to back: a rewind and a read, and
            // when that whole pass ends before the half does, copies of it.
            // Data that reads as nothing after a rewind leaves the rest of
            // the half alone.
            if (!seekData())
                return abandon(length);
            DWORD passBytes;
            readData(length - count, &passBytes, lockedData + count);
            if (passBytes != 0 && count + passBytes < length &&
                !repeatPass(count, count + passBytes, length))
                return abandon(length);
            wrapBytes = 0;
            return Fill::looped;
        }
        endReached = 1;
        endAfterWrap = offset == 0;
        endOffset = offset + count;
        memset(lockedData + count, silence, length - count);
        return Fill::ended;
    }
    return Fill::whole;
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
DS_STREAM::Fill DS_STREAM::abandon(DWORD lockedLength) {
    refuse(Reason::fileNotRewound);
    soundBuffer->Unlock(lockedData, lockedLength, nullptr, 0);
    soundBuffer->Stop();
    closeWave();
    playing = 0;
    return Fill::abandoned;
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
// refill meets them (the service traces a refill's, not these).
int DS_STREAM::writeFromListener() {
    if (!lockWholeBuffer())
        return 0;
    const DWORD unread = dataChunk.cksize;
    if (!seekData()) {
        abandon(lockedBytes);
        return 0;
    }
    const DWORD at = listenerAt(dataChunk.cksize, unread);
    wrapBytes += lastCursor;
    lastCursor = 0;
    endReached = 0;
    if (!skipData(at)) {
        abandon(lockedBytes);
        return 0;
    }
    if (fillLocked(0, lockedBytes) == Fill::abandoned)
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
