#include "static_slot.h"

#include "library_state.h"
#include "refusal.h"

#include <string.h>

DS_STATIC::DS_STATIC() : waveFile(nullptr), soundBuffer(nullptr), waveFormat(nullptr) {}

DS_STATIC::~DS_STATIC() {
    releaseBuffer();
    closeWave();
}

void DS_STATIC::releaseBuffer() {
    if (soundBuffer) {
        soundBuffer->Release();
        soundBuffer = nullptr;
    }
}

void DS_STATIC::describeBuffer(DWORD flags, DWORD bytes) {
    memset(&bufferDesc, 0, sizeof bufferDesc);
    bufferDesc.dwSize = sizeof bufferDesc;
    bufferDesc.dwFlags = flags;
    bufferDesc.dwBufferBytes = bytes;
    bufferDesc.lpwfxFormat = waveFormat;
}

int DS_STATIC::lockWholeBuffer() {
    return succeeded("Lock",
                     soundBuffer->Lock(0, 0, reinterpret_cast<void**>(&lockedData), &lockedBytes,
                                       nullptr, nullptr, DSBLOCK_ENTIREBUFFER));
}

void DS_STATIC::unlockWholeBuffer() {
    soundBuffer->Unlock(lockedData, lockedBytes, nullptr, 0);
}

int DS_STATIC::createAndFill() {
    if (!succeeded("CreateSoundBuffer",
                   dsDevice->CreateSoundBuffer(&bufferDesc, &soundBuffer, nullptr))) {
        soundBuffer = nullptr;
        closeWave();
        return 0;
    }
    if (!lockWholeBuffer()) {
        closeWave();
        return 0;
    }
    DWORD bytesRead;
    const int read = readData(lockedBytes, &bytesRead, lockedData);
    unlockWholeBuffer();
    if (!read) {
        refuse(Reason::fileReadFailed);
        closeWave();
        return 0;
    }
    return 1;
}

DS_STATIC::LoadStart DS_STATIC::startLoad(const char* fileName) {
    releaseBuffer();
    closeWave();
    if (!fileName || !lstrlenA(fileName))
        return LoadStart::emptied;
    if (!openWave(fileName))
        return LoadStart::failed;
    if (!seekData()) {
        refuse(Reason::noDataChunk);
        closeWave();
        return LoadStart::failed;
    }
    return LoadStart::opened;
}

int DS_STATIC::Load(const char* fileName) {
    if (!dsDevice) {
        refuse(Reason::notInitialised);
        return 0;
    }
    const LoadStart start = startLoad(fileName);
    if (start != LoadStart::opened)
        return start == LoadStart::emptied;
    describeBuffer(settings.staticBufferFlags, dataChunk.cksize);
    if (!createAndFill())
        return 0;
    closeWave();
    soundBuffer->SetCurrentPosition(0);
    return 1;
}

bool DS_STATIC::hasSound() {
    if (!dsDevice)
        refuse(Reason::notInitialised);
    else if (!soundBuffer)
        refuse(Reason::emptySlot);
    return dsDevice && soundBuffer;
}

int DS_STATIC::Play(int loop) {
    if (!hasSound())
        return 0;
    return answeredOk("Play", soundBuffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0));
}

int DS_STATIC::Stop() {
    if (!hasSound())
        return 0;
    if (!answeredOk("Stop", soundBuffer->Stop()))
        return 0;
    return answeredOk("SetCurrentPosition", soundBuffer->SetCurrentPosition(0));
}

DWORD DS_STATIC::GetPosition() {
    if (!hasSound())
        return 0;
    DWORD playCursor;
    if (!succeeded("GetCurrentPosition", soundBuffer->GetCurrentPosition(&playCursor, nullptr)))
        return 0;
    return playCursor;
}
