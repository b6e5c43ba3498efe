/*
 * Loading runs in fixed steps: the old sound goes, the file opens at its data, a buffer of the
 * data's size is created, locked and filled, and the file's name and format are kept. Calls on the
 * buffer then run in loops around cameBack, which restores a lost buffer, has the virtual
 * writeAgain refill it and asks for the call to be repeated. When the device itself goes,
 * letBufferGo and later moveTo carry the sound over, using the kept format, bufferDesc,
 * loopPlaying and the recorded controls. The protected steps also serve the stream slots.
 */
#include "static_slot.h"

#include "name_run.h"
#include "refusal.h"
#include "settings.h"

#include <string.h>

namespace {

// Each control's accepted range, both bounds included.
struct Range {
    LONG lowest;
    LONG highest;
};
// Indexed by Control, so the entries must stay in the order frequency, volume, panorama, as must
// the names below.
const Range ranges[] = {{100, 100000}, {-10000, 0}, {-10000, 10000}};
// By Control.
constexpr char controlCalls[] = "SetFrequency\0SetVolume\0SetPan\0";

// Frequencies compare unsigned, volume and pan signed.
bool inRange(LONG value, const Range& range, bool isSigned) {
    // Volume needs the signed compare: as a DWORD its lowest bound, -10000, is 4294957296, which
    // lies above its highest, 0, so no value would pass.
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

DS_STATIC::DS_STATIC() : soundBuffer(nullptr), loopPlaying(false), controlsSet(0) {
    soundFile[0] = 0;
    soundFormat.wFormatTag = 0;
}

DS_STATIC::~DS_STATIC() {
    releaseBuffer();
}

void DS_STATIC::releaseBuffer() {
    // The pointer doubles as the slot's empty mark, so it is nulled with the release, and a second
    // call does nothing.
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

HRESULT DS_STATIC::lockWhole() {
    // DSBLOCK_ENTIREBUFFER makes DirectSound ignore the byte count, hence the 0. A lock from
    // offset 0 cannot wrap, so no second region is asked for.
    return soundBuffer->Lock(0, 0, reinterpret_cast<void**>(&lockedData), &lockedBytes, nullptr,
                             nullptr, DSBLOCK_ENTIREBUFFER);
}

int DS_STATIC::lockWholeBuffer() {
    return succeeded("Lock", lockWhole());
}

void DS_STATIC::unlockWholeBuffer() {
    soundBuffer->Unlock(lockedData, lockedBytes, nullptr, 0);
}

int DS_STATIC::createAndFill(IDirectSound* device) {
    // Overwrites soundBuffer without releasing it, so the slot must hold no buffer by now;
    // startLoad sees to that through dropSound.
    const HRESULT created = device->CreateSoundBuffer(&bufferDesc, &soundBuffer, nullptr);
    if (!succeeded("CreateSoundBuffer", created)) {
        soundBuffer = nullptr;
        noteNoDriver("CreateSoundBuffer", created);
        closeWave();
        return 0;
    }
    // A buffer lost before it was ever written needs no more than Restore.
    HRESULT locked;
    // Passes false because writeAgain would read the kept file, and during a Load nothing is kept
    // yet. The fill follows below anyway.
    do
        locked = lockWhole();
    while (cameBack("Lock", locked, false));
    if (!succeeded("Lock", locked)) {
        closeWave();
        return 0;
    }
    DWORD bytesRead;
    // The result is held until after the unlock, so that a failed read does not leave the buffer
    // locked.
    const int read = readData(lockedBytes, &bytesRead, lockedData);
    unlockWholeBuffer();
    if (!read) {
        closeWave();
        return 0;
    }
    return 1;
}

DS_STATIC::LoadStart DS_STATIC::startLoad(const char* fileName) {
    // Comes before the name is looked at, so a Load that fails afterwards has still given up the
    // previous sound.
    dropSound();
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
    // Copies waveFormat, so it runs while the file is still open, and only once the buffer has
    // been filled.
    keepSound(fileName);
    closeWave();
    soundBuffer->SetCurrentPosition(0);
    return 1;
}

// The full path now: the host may change its current folder before the buffer is lost.
void DS_STATIC::keepSound(const char* fileName) {
    if (!fullPathOf(fileName, soundFile)) {
        // Counts the terminating null: with a MAX_PATH of 260, a name of 259 characters fits and
        // one of 260 does not. In that case the format tag stays 0, so the sound plays but cannot
        // be brought back.
        if (lstrlenA(fileName) >= static_cast<int>(sizeof soundFile))
            return;
        memcpy(soundFile, fileName, static_cast<size_t>(lstrlenA(fileName)) + 1);
    }
    // Copied last, since a non-zero tag is what tells keptFormat that a sound is kept.
    memcpy(&soundFormat, waveFormat, sizeof soundFormat);
}

const WAVEFORMATEX* DS_STATIC::keptFormat() {
    return soundFormat.wFormatTag ? &soundFormat : nullptr;
}

void DS_STATIC::dropSound() {
    releaseBuffer();
    soundFormat.wFormatTag = 0;
    loopPlaying = false;
    controlsSet = 0;
}

// The file as it was at Load, or a refusal: a file that changed since would be played wrongly.
int DS_STATIC::fillFromKeptFile() {
    if (!keptFormat()) {
        refuse(Reason::nothingKept);
        return 0;
    }
    if (!openWave(soundFile))
        return 0;
    int filled = 0;
    const DWORD* const now = reinterpret_cast<const DWORD*>(waveFormat);
    const DWORD* const then = reinterpret_cast<const DWORD*>(&soundFormat);
    bool sameFormat = true;
    for (UINT i = 0; i < pcmFormatBytes / 4; ++i)
        sameFormat = sameFormat && now[i] == then[i];
    if (!seekData()) {
        refuse(Reason::noDataChunk);
    } else if (dataChunk.cksize != bufferDesc.dwBufferBytes || !sameFormat) {
        refuse(Reason::fileChanged, dataChunk.cksize, bufferDesc.dwBufferBytes);
        refusal.call = sameFormat ? "the same" : "another";
    } else if (lockWholeBuffer()) {
        DWORD bytesRead;
        filled = readData(lockedBytes, &bytesRead, lockedData);
        unlockWholeBuffer();
    }
    closeWave();
    return filled;
}

int DS_STATIC::writeAgain() {
    if (!fillFromKeptFile()) {
        // The reason is kept before the slot is emptied.
        keepRefusal();
        dropSound();
        return 0;
    }
    bufferLoss.writtenAgain = true;
    soundBuffer->SetCurrentPosition(0);
    // Only a looped sound starts again; one played once stays silent at its start.
    if (loopPlaying)
        soundBuffer->Play(0, 0, DSBPLAY_LOOPING);
    return 1;
}

// Restore, then the sound written again: once per record of losses.
bool DS_STATIC::cameBack(const char* call, HRESULT answer, bool writeBack) {
    // False ends the caller's loop with the answer it already has, which the caller then judges as
    // success or failure.
    if (!isLoss(answer) || !noteLoss(call, answer))
        return false;
    if (answer == DSERR_BUFFERLOST) {
        bufferLoss.restoreCalled = true;
        answer = bufferLoss.restored = soundBuffer->Restore();
        if (SUCCEEDED(answer))
            return !writeBack || writeAgain();
        // From here the failure is Restore's, so it is noted under that name with Restore's
        // answer. A loss other than DSERR_BUFFERLOST skips the restore and is noted under the
        // original call.
        call = "Restore";
    }
    noteDeviceGone(call, answer);
    return false;
}

void DS_STATIC::askStatus() {
    DWORD status;
    HRESULT answer = soundBuffer->GetStatus(&status);
    // GetStatus can succeed on a lost buffer and report the loss only as a status bit, so it is
    // turned into the error that cameBack restores on.
    if (SUCCEEDED(answer) && (status & DSBSTATUS_BUFFERLOST))
        answer = DSERR_BUFFERLOST;
    cameBack("GetStatus", answer);
}

void DS_STATIC::letBufferGo() {
    releaseBuffer();
    // With a kept format, loopPlaying and controlsSet survive for moveTo; without one there is
    // nothing to bring back.
    if (!keptFormat())
        dropSound();
}

int DS_STATIC::moveTo(IDirectSound* device) {
    // The description still points at the reader's format from Load, so it is aimed at the kept
    // one before reuse.
    bufferDesc.lpwfxFormat = const_cast<WAVEFORMATEX*>(keptFormat());
    const HRESULT created = device->CreateSoundBuffer(&bufferDesc, &soundBuffer, nullptr);
    if (FAILED(created)) {
        soundBuffer = nullptr;
        refuseDevice("CreateSoundBuffer", created);
        // When the failure is noted as a missing driver, the sound stays for a later try; after
        // other failures the slot is emptied.
        if (!noteNoDriver("CreateSoundBuffer", created))
            dropSound();
        return 0;
    }
    for (BYTE control = 0; control < 3; ++control) {
        // The shift binds before the mask: controlsSet 5 has bits 0 and 2, so frequency and pan
        // are applied and volume is skipped. The values passed setControl's range check when they
        // were stored.
        if (controlsSet & 1 << control)
            applyControl(static_cast<Control>(control), controls[control]);
    }
    return writeAgain();
}

bool DS_STATIC::hasSound() {
    if (!soundBuffer)
        refuse(Reason::emptySlot);
    return soundBuffer;
}

int DS_STATIC::Play(int loop) {
    if (!hasSound())
        return 0;
    HRESULT answer;
    do
        answer = soundBuffer->Play(0, 0, loop ? DSBPLAY_LOOPING : 0);
    while (cameBack("Play", answer));
    if (!answeredOk("Play", answer))
        return 0;
    // Recorded only after success: a loss met during the call is handled by the previous Play's
    // flag.
    loopPlaying = loop != 0;
    return 1;
}

int DS_STATIC::Stop() {
    if (!hasSound())
        return 0;
    HRESULT answer;
    do
        answer = soundBuffer->Stop();
    while (cameBack("Stop", answer));
    if (!answeredOk("Stop", answer))
        return 0;
    // Cleared before the rewind, so that a loss found there does not set the sound playing again.
    // A loss found by Stop itself may restart a loop, but the repeated Stop then ends it.
    loopPlaying = false;
    do
        answer = soundBuffer->SetCurrentPosition(0);
    while (cameBack("SetCurrentPosition", answer));
    return answeredOk("SetCurrentPosition", answer);
}

DWORD DS_STATIC::GetPosition() {
    if (!hasSound())
        return 0;
    DWORD playCursor;
    HRESULT answer;
    do
        answer = soundBuffer->GetCurrentPosition(&playCursor, nullptr);
    while (cameBack("GetCurrentPosition", answer));
    return succeeded("GetCurrentPosition", answer) ? playCursor : 0;
}

// Out of line: a new device's buffer gets the controls again through it too.
__attribute__((noinline)) HRESULT DS_STATIC::applyControl(Control control, LONG value) {
    if (control == Control::frequency)
        return soundBuffer->SetFrequency(static_cast<DWORD>(value));
    if (control == Control::volume)
        return soundBuffer->SetVolume(value);
    return soundBuffer->SetPan(value);
}

int DS_STATIC::setControl(Control control, LONG value) {
    const BYTE which = static_cast<BYTE>(control);
    if (!hasSound() || !inRange(value, ranges[which], control != Control::frequency))
        return 0;
    const char* const call = nth(controlCalls, which);
    HRESULT answer;
    do
        answer = applyControl(control, value);
    while (cameBack(call, answer));
    if (!answeredOk(call, answer))
        return 0;
    // Stored only after the buffer took the value, so a refused one is not applied to a new
    // device's buffer. Pan, for example, is index 2 and sets bit 4.
    controls[which] = value;
    controlsSet |= static_cast<BYTE>(1 << which);
    return 1;
}
