#include "static_slot.h"

#include "refusal.h"
#include "settings.h"

#include <string.h>

namespace {

// Each control's accepted range, both bounds included.
struct Range {
    LONG lowest;
    LONG highest;
};
const Range ranges[] = {{100, 100000}, {-10000, 0}, {-10000, 10000}};

// Frequencies compare unsigned, volume and pan signed.
bool inRange(LONG value, const Range& range, bool isSigned) {
    const bool inside = isSigned
                            ? value >= range.lowest && value <= range.highest
                            : static_cast<DWORD>(value) >= static_cast<DWORD>(range.lowest) &&
                                  static_cast<DWORD>(value) <= static_cast<DWORD>(range.highest);
    if (!inside)
        refuse(Reason::valueOutOfRange, static_cast<DWORD>(value), static_cast<DWORD>(range.lowest),
               static_cast<DWORD>(range.highest));
    return inside;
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

int DS_STATIC::setControl(Control control, LONG value) {
    if (!hasSound() ||
        !inRange(value, ranges[static_cast<BYTE>(control)], control != Control::frequency))
        return 0;
    if (control == Control::frequency)
        return answeredOk("SetFrequency", soundBuffer->SetFrequency(static_cast<DWORD>(value)));
    if (control == Control::volume)
        return answeredOk("SetVolume", soundBuffer->SetVolume(value));
    return answeredOk("SetPan", soundBuffer->SetPan(value));
}
