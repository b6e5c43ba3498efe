/*
 * Measures DirectSound's own cost for filling sound buffers. One path creates, fills and times a
 * fresh buffer in a single call; the other keeps a looping buffer playing and refills the half
 * that is not being played, once for each qualifying timer dispatch. Both get their buffers from
 * the same device wrapper, which must be opened first.
 */
#include "floors.h"

#include "bench_clock.h"
#include "wave_image.h"

#include <cstring>

namespace {

// The floors copy with memmove: in the 32-bit bench under Wine 8 the runtime's memcpy filled a
// large DirectSound buffer at a fifth of memmove's speed, slower than the string instructions
// the library copies with, and a floor takes the cheapest copy there is.
void copyBytes(void* to, const void* from, DWORD bytes) {
    std::memmove(to, from, bytes);
}

} // namespace

FloorDevice::~FloorDevice() {
    if (device_)
        device_->Release();
}

bool FloorDevice::open(HWND window, std::string& error) {
    if (FAILED(DirectSoundCreate(nullptr, &device_, nullptr))) {
        // Keeps the destructor from releasing a device that was never made.
        device_ = nullptr;
        error = "DirectSoundCreate failed for the floor's device";
        return false;
    }
    // On failure here the device stays held, and the destructor releases it.
    if (FAILED(device_->SetCooperativeLevel(window, DSSCL_NORMAL))) {
        error = "SetCooperativeLevel failed for the floor's device";
        return false;
    }
    return true;
}

// The caller owns the buffer returned and must release it.
IDirectSoundBuffer* FloorDevice::createBuffer(DWORD bytes, DWORD flags) {
    WAVEFORMATEX format = toneFormat();
    DSBUFFERDESC description = {};
    description.dwSize = sizeof description;
    description.dwFlags = flags;
    description.dwBufferBytes = bytes;
    description.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    if (!device_ || FAILED(device_->CreateSoundBuffer(&description, &buffer, nullptr)))
        return nullptr;
    return buffer;
}

double timeBufferFill(FloorDevice& device, DWORD bytes, DWORD flags, const unsigned char* source) {
    long long start = clockTicks();
    IDirectSoundBuffer* buffer = device.createBuffer(bytes, flags);
    void* data = nullptr;
    DWORD locked = 0;
    double seconds = -1;
    // DSBLOCK_ENTIREBUFFER makes Lock ignore the byte count, hence the 0. Any failed step leaves
    // seconds at -1.
    if (buffer &&
        SUCCEEDED(buffer->Lock(0, 0, &data, &locked, nullptr, nullptr, DSBLOCK_ENTIREBUFFER))) {
        copyBytes(data, source, locked);
        if (SUCCEEDED(buffer->Unlock(data, locked, nullptr, 0)) && locked == bytes)
            seconds = secondsSince(start);
    }
    if (buffer)
        buffer->Release();
    return seconds;
}

// The image is held by reference, so it must outlive this object.
RefillFloor::RefillFloor(const std::vector<unsigned char>& image, DWORD halfBytes)
    : image_(image), halfBytes_(halfBytes) {}

// This body runs before device_ is destroyed, so the buffer goes before its device.
RefillFloor::~RefillFloor() {
    if (buffer_) {
        buffer_->Stop();
        buffer_->Release();
    }
}

bool RefillFloor::start(HWND window, DWORD flags, std::string& error) {
    if (!device_.open(window, error))
        return false;
    buffer_ = device_.createBuffer(2 * halfBytes_, flags);
    if (!buffer_ || FAILED(buffer_->Play(0, 0, DSBPLAY_LOOPING))) {
        error = "the floor's stream buffer cannot be made or does not play";
        return false;
    }
    return true;
}

// The hook captures this object, which must outlive it.
DispatchHook RefillFloor::afterRefills() {
    return [this](const TimerDispatch& d) {
        if (refilledAHalf(d, halfBytes_))
            sample();
    };
}

void RefillFloor::sample() {
    // Counts the whole halves after the header; at least one is needed. With halves of 100 bytes
    // and 250 bytes of sound there are 2 places, so samples read from 0, 100, then 0 again.
    const size_t places = (image_.size() - kWaveHeaderBytes) / halfBytes_;
    const unsigned char* source = image_.data() + kWaveHeaderBytes + nextPlace_ * halfBytes_;
    nextPlace_ = (nextPlace_ + 1) % places;
    long long start = clockTicks();
    DWORD cursor = 0;
    if (FAILED(buffer_->GetCurrentPosition(&cursor, nullptr)))
        return;
    void* data = nullptr;
    DWORD locked = 0;
    // With halves of 100 bytes, a cursor at 30 locks from 100 and a cursor at 130 locks from 0.
    if (FAILED(buffer_->Lock(cursor < halfBytes_ ? halfBytes_ : 0, halfBytes_, &data, &locked,
                             nullptr, nullptr, 0)))
        return;
    copyBytes(data, source, locked);
    const bool unlocked = SUCCEEDED(buffer_->Unlock(data, locked, nullptr, 0));
    const double seconds = secondsSince(start);
    if (unlocked && locked == halfBytes_)
        samples_.push_back(seconds);
}
