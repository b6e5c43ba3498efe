// What became of a slot's buffer when a call found it lost. On real Windows a buffer's memory can
// go (another program takes the device, the output changes), and the device itself can go. A slot
// that meets a lost buffer restores it, writes its sound again and carries on (static_slot.h);
// it notes here what happened, and whoever called the slot (an export, the stream service) traces
// it and lets the device go when it is gone (device_recovery.h). Each export, and the service for
// each slot, begins with a clean record; a slot chases one loss per record.
#pragma once

#include <windows.h>

#include <dsound.h>

// An answer that says the buffer's memory is gone, or that the device has no driver any more.
inline bool isLoss(HRESULT result) {
    return result == DSERR_BUFFERLOST || result == DSERR_NODRIVER;
}

struct BufferLoss {
    // The call whose answer told of the loss; null while nothing was lost.
    const char* call;
    // That answer; DS_OK when the buffer's status told it.
    HRESULT answer;
    // Whether Restore was called, and its answer.
    bool restoreCalled;
    HRESULT restored;
    // Restored and its sound written again; else the reason is in the refusal record.
    bool writtenAgain;
    // Restore failed or the device has no driver: it has to be let go.
    bool deviceGone;
};

extern BufferLoss bufferLoss;

inline void beginLossRecord() {
    bufferLoss.call = nullptr;
    bufferLoss.restoreCalled = false;
    bufferLoss.writtenAgain = false;
    bufferLoss.deviceGone = false;
}

// Notes a loss the call's answer tells of; false when the record already holds one, which is not
// chased a second time.
bool noteLoss(const char* call, HRESULT answer);
// The device is gone, as the call's answer shows: noted, and kept as the reason of the export.
void noteDeviceGone(const char* call, HRESULT answer);
// A call that makes a buffer has none to restore: an answer that the device has no driver is
// noted as the device gone, unless the record already holds a loss. True when it was.
bool noteNoDriver(const char* call, HRESULT answer);
