#include "device_lifecycle.h"

#include "library_state.h"
#include "refusal.h"
#include "settings.h"
#include "static_slot.h"
#include "stream_service.h"
#include "stream_slot.h"

#include <new>

namespace {

// Slots live in raw process-heap memory: the library has no runtime to run
// new[] and delete[].
template <typename Slot> Slot* createSlots(UINT count) {
    SIZE_T bytes;
    if (__builtin_mul_overflow(static_cast<SIZE_T>(count), sizeof(Slot), &bytes))
        return nullptr;
    Slot* slots = static_cast<Slot*>(HeapAlloc(GetProcessHeap(), 0, bytes));
    if (slots) {
        for (UINT i = 0; i < count; ++i)
            new (&slots[i]) Slot();
    }
    return slots;
}

template <typename Slot> void destroySlots(Slot*& slots, UINT& length) {
    if (slots) {
        for (UINT i = length; i > 0; --i)
            slots[i - 1].Slot::~Slot();
        HeapFree(GetProcessHeap(), 0, slots);
    }
    slots = nullptr;
    length = 0;
}

void killStreamTimer() {
    if (streamTimerId) {
        KillTimer(nullptr, streamTimerId);
        streamTimerId = 0;
    }
}

int setPrimaryFormat() {
    DSBUFFERDESC primary = {};
    primary.dwSize = sizeof primary;
    primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (!succeeded("CreateSoundBuffer (primary)",
                   dsDevice->CreateSoundBuffer(&primary, &primaryBuffer, nullptr))) {
        primaryBuffer = nullptr;
        return 0;
    }
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = settings.primaryChannels;
    format.nSamplesPerSec = settings.primaryRate;
    format.wBitsPerSample = settings.primaryBits;
    format.nBlockAlign = static_cast<WORD>(settings.primaryBits / 8 * settings.primaryChannels);
    format.nAvgBytesPerSec = format.nBlockAlign * settings.primaryRate;
    return succeeded("SetFormat (primary)", primaryBuffer->SetFormat(&format));
}

void releaseSlotsAndPrimary() {
    killStreamTimer();
    destroySlots(staticSlots, staticSlotsLength);
    destroySlots(streamSlots, streamSlotsLength);
    if (primaryBuffer) {
        primaryBuffer->Release();
        primaryBuffer = nullptr;
    }
}

// Everything but the device, which the library then no longer holds: it is returned.
IDirectSound* letGo() {
    IDirectSound* const device = dsDevice;
    if (device) {
        releaseSlotsAndPrimary();
        dsDevice = nullptr;
    }
    return device;
}

} // namespace

int initialise(HWND window) {
    if (dsDevice) {
        refuse(Reason::alreadyInitialised);
        return 0;
    }
    if (!succeeded("DirectSoundCreate", DirectSoundCreate(nullptr, &dsDevice, nullptr)) ||
        !dsDevice) {
        dsDevice = nullptr;
        return 0;
    }
    if (!succeeded("SetCooperativeLevel", dsDevice->SetCooperativeLevel(window, DSSCL_EXCLUSIVE)) ||
        !setPrimaryFormat())
        return 0;
    if (settings.timerEnabled && settings.streamSlotCount)
        streamTimerId = SetTimer(nullptr, 0, settings.timerInterval, streamTimerProc);
    if (settings.staticSlotCount) {
        staticSlots = createSlots<DS_STATIC>(settings.staticSlotCount);
        staticSlotsLength = staticSlots ? settings.staticSlotCount : 0;
    }
    if (settings.streamSlotCount) {
        streamSlots = createSlots<DS_STREAM>(settings.streamSlotCount);
        streamSlotsLength = streamSlots ? settings.streamSlotCount : 0;
    }
    return 1;
}

void releaseLibrary() {
    if (IDirectSound* const device = letGo())
        device->Release();
}

void releaseOnUnload(bool processExit) {
    // A timer outliving the library would call code that is gone.
    if (processExit)
        killStreamTimer();
    // Under the loader lock: releasing the device waits for DirectSound's
    // mixer thread to end, which cannot happen while this thread holds the
    // lock. Buffers, files and memory go; the device is left to the process.
    else
        letGo();
}

DWORD deviceCapsFlags() {
    if (!dsDevice) {
        refuse(Reason::notInitialised);
        return 0;
    }
    DSCAPS caps;
    caps.dwSize = sizeof caps;
    return succeeded("GetCaps", dsDevice->GetCaps(&caps)) ? caps.dwFlags : 0;
}
