#include "static_slot.h"

#include "refusal.h"
#include "settings.h"

#include <string.h>

namespace {

// The accepted ranges, both bounds included: frequency unsigned, the others signed.
const DWORD lowestFrequency = 100;
const DWORD highestFrequency = 100000;
const LONG silentVolume = -10000;
const LONG fullVolume = 0;
const LONG leftPan = -10000;
const LONG rightPan = 10000;

bool outOfRange(bool outside, DWORD value, LONG lowest, LONG highest) {
    if (outside)
        refuse(Reason::valueOutOfRange, value, static_cast<DWORD>(lowest),
               static_cast<DWORD>(highest));
    return outside;
}

bool outOfRange(LONG value, LONG lowest, LONG highest) {
    return outOfRange(value < lowest || value > highest, static_cast<DWORD>(value), lowest,
                      highest);
}

} // namespace

DS_STATIC::DS_STATIC() : soundBuffer(nullptr) {}

DS_STATIC::~DS_STATIC() {
    releaseBuffer();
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

int DS_STATIC::createAndFill(IDirectSound* device) {
    if (!succeeded("CreateSoundBuffer",
                   device->CreateSoundBuffer(&bufferDesc, &soundBuffer, nullptr))) {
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

int DS_STATIC::Load(IDirectSound* device, const char* fileName) {
    const LoadStart start = startLoad(fileName);
    if (start != LoadStart::opened)
        return start == LoadStart::emptied;
    describeBuffer(settings.staticBufferFlags, dataChunk.cksize);
    if (!createAndFill(device))
        return 0;
    closeWave();
    soundBuffer->SetCurrentPosition(0);
    return 1;
}

bool DS_STATIC::hasSound() {
    if (!soundBuffer)
        refuse(Reason::emptySlot);
    return soundBuffer;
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

int DS_STATIC::setFrequency(DWORD frequency) {
    return hasSound() &&
           !outOfRange(frequency < lowestFrequency || frequency > highestFrequency, frequency,
                       lowestFrequency, highestFrequency) &&
           answeredOk("SetFrequency", soundBuffer->SetFrequency(frequency));
}

int DS_STATIC::setVolume(LONG volume) {
    return hasSound() && !outOfRange(volume, silentVolume, fullVolume) &&
           answeredOk("SetVolume", soundBuffer->SetVolume(volume));
}

int DS_STATIC::setPanorama(LONG pan) {
    return hasSound() && !outOfRange(pan, leftPan, rightPan) &&
           answeredOk("SetPan", soundBuffer->SetPan(pan));
}
