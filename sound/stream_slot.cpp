#include "stream_slot.h"

#include "refusal.h"
#include "settings.h"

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
