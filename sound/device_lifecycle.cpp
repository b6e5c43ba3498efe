#include "device_lifecycle.h"

#include "device_recovery.h"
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

// The primary format by the settings as they are now; a new device after an outage gets it too.
void describePrimary() {
    primaryFormat = {};
    primaryFormat.wFormatTag = WAVE_FORMAT_PCM;
    primaryFormat.nChannels = settings.primaryChannels;
    primaryFormat.nSamplesPerSec = settings.primaryRate;
    primaryFormat.wBitsPerSample = settings.primaryBits;
    primaryFormat.nBlockAlign =
        static_cast<WORD>(settings.primaryBits / 8 * settings.primaryChannels);
    primaryFormat.nAvgBytesPerSec = primaryFormat.nBlockAlign * settings.primaryRate;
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

// Everything but the device, which the library then no longer holds: it is returned (null
// during an outage).
IDirectSound* letGo() {
    IDirectSound* const device = dsDevice;
    if (device || deviceOutage) {
        releaseSlotsAndPrimary();
        dsDevice = nullptr;
        deviceOutage = false;
    }
    return device;
}

} // namespace

int initialise(HWND window) {
    if (dsDevice || deviceOutage) {
        refuse(Reason::alreadyInitialised);
        return 0;
    }
    deviceWindow = window;
    describePrimary();
    if (!openDevice())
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
        refuse(deviceOutage ? Reason::noDevice : Reason::notInitialised);
        return 0;
    }
    DSCAPS caps;
    caps.dwSize = sizeof caps;
    return succeeded("GetCaps", dsDevice->GetCaps(&caps)) ? caps.dwFlags : 0;
}
