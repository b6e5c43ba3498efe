#include "stream_slot.h"

#include "library_state.h"

DS_STREAM::DS_STREAM()
    : playing(0), looping(0), endReached(0), endAfterWrap(0), halfBytes(0), lastCursor(0),
      endOffset(0), wrapBytes(0), silence(0) {}

// A buffer whose length wrapped in 32 bits, or whose halves would hold less
// than one block each, cannot be refilled half by half: such a Load is refused.
static int streamBufferBytes(const WAVEFORMATEX* format, DWORD* bytes) {
    DWORD product;
    if (__builtin_mul_overflow(static_cast<DWORD>(settings.streamSeconds), format->nAvgBytesPerSec,
                               &product))
        return 0;
    const DWORD half = product >> 1;
    if (half == 0 || half < format->nBlockAlign)
        return 0;
    *bytes = product;
    return 1;
}

int DS_STREAM::Load(const char* fileName) {
    if (!dsDevice || playing)
        return 0;
    releaseBuffer();
    closeWave();
    if (!fileName || !lstrlenA(fileName))
        return 1;
    if (!openWave(fileName))
        return 0;
    DWORD bytes;
    if (!seekData() || !streamBufferBytes(waveFormat, &bytes)) {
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
    if (!createAndFill())
        return 0;
    soundBuffer->SetCurrentPosition(0);
    return 1;
}

int DS_STREAM::Play(int loop) {
    if (playing || !dsDevice || !soundBuffer)
        return 0;
    if (soundBuffer->Play(0, 0, DSBPLAY_LOOPING) != DS_OK)
        return 0;
    endReached = 0;
    playing = 1;
    looping = loop;
    return 1;
}

int DS_STREAM::Stop() {
    if (!playing)
        return 0;
    if (FAILED(soundBuffer->Stop()) || FAILED(soundBuffer->SetCurrentPosition(0)))
        return 0;
    // A slot left without a file (an Incomplete one) cannot be primed again;
    // it is stopped all the same, so that it can be loaded anew.
    if (waveFile) {
        if (!seekData() || !lockWholeBuffer())
            return 0;
        DWORD bytesRead;
        if (!readData(lockedBytes, &bytesRead, lockedData)) {
            unlockWholeBuffer();
            return 0;
        }
        if (FAILED(soundBuffer->Unlock(lockedData, lockedBytes, nullptr, 0)))
            return 0;
    }
    playing = 0;
    lastCursor = 0;
    wrapBytes = 0;
    return 1;
}

DWORD DS_STREAM::GetPosition() {
    if (!soundBuffer || !playing)
        return 0;
    return lastCursor + wrapBytes;
}
