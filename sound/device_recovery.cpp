#include "device_recovery.h"

#include "buffer_loss.h"
#include "call_trace.h"
#include "refusal.h"
#include "static_slot.h"
#include "stream_slot.h"

namespace {

// Why the latest try of a new device failed, so that an outage traces each new reason once
// rather than one line per try.
const char* failedCall;
DWORD failedAnswer;
DWORD tries;

void releasePrimaryAndDevice() {
    if (primaryBuffer) {
        primaryBuffer->Release();
        primaryBuffer = nullptr;
    }
    if (dsDevice) {
        dsDevice->Release();
        dsDevice = nullptr;
    }
}

// Every slot of both tables, also those beyond a count lowered since dsInit: their sounds are
// kept all the same.
template <typename Visit> bool everySlot(Visit visit) {
    for (UINT slot = 0; slot < staticSlotsLength; ++slot) {
        if (!visit(SlotKind::staticSlot, slot, staticSlots[slot]))
            return false;
    }
    for (UINT slot = 0; slot < streamSlotsLength; ++slot) {
        if (!visit(SlotKind::streamSlot, slot, streamSlots[slot]))
            return false;
    }
    return true;
}

// Buffers first, then the primary buffer and the device, as dsKill releases them.
void letDeviceGo() {
    everySlot([](SlotKind, UINT, DS_STATIC& slot) {
        slot.letBufferGo();
        return true;
    });
    releasePrimaryAndDevice();
    deviceOutage = true;
    // The first try comes with the next tick or call that needs the device.
    deviceTriedAt = GetTickCount() - newDeviceInterval;
    failedCall = nullptr;
    tries = 0;
    traceDeviceGone(newDeviceInterval);
}

} // namespace

int openDevice() {
    if (!succeeded("DirectSoundCreate", DirectSoundCreate(nullptr, &dsDevice, nullptr)) ||
        !dsDevice) {
        dsDevice = nullptr;
        return 0;
    }
    if (!succeeded("SetCooperativeLevel",
                   dsDevice->SetCooperativeLevel(deviceWindow, DSSCL_EXCLUSIVE)))
        return 0;
    DSBUFFERDESC primary = {};
    primary.dwSize = sizeof primary;
    primary.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (!succeeded("CreateSoundBuffer (primary)",
                   dsDevice->CreateSoundBuffer(&primary, &primaryBuffer, nullptr))) {
        primaryBuffer = nullptr;
        return 0;
    }
    return succeeded("SetFormat (primary)", primaryBuffer->SetFormat(&primaryFormat));
}

bool afterLoss(SlotKind kind, UINT slot) {
    if (!bufferLoss.call)
        return true;
    traceLoss(kind, slot, kind == SlotKind::staticSlot ? staticSlots[slot].soundFile : nullptr);
    if (!bufferLoss.deviceGone)
        return true;
    letDeviceGo();
    return false;
}

bool deviceBack() {
    if (!deviceOutage)
        return true;
    const DWORD now = GetTickCount();
    if (now - deviceTriedAt < newDeviceInterval)
        return false;
    deviceTriedAt = now;
    ++tries;
    beginCall();
    if (!openDevice()) {
        if (refusal.call != failedCall || refusal.values[0] != failedAnswer)
            traceNoNewDevice(tries);
        failedCall = refusal.call;
        failedAnswer = refusal.values[0];
        releasePrimaryAndDevice();
        return false;
    }
    deviceOutage = false;
    traceNewDevice(tries);
    return everySlot([](SlotKind kind, UINT index, DS_STATIC& slot) {
        if (!slot.keptFormat())
            return true;
        beginCall();
        beginLossRecord();
        const int back = slot.moveTo(dsDevice);
        traceSlotBack(kind, index, back, slot.soundFile);
        return afterLoss(kind, index);
    });
}
