#include "buffer_loss.h"

#include "refusal.h"

BufferLoss bufferLoss;

bool noteLoss(const char* call, HRESULT answer) {
    if (bufferLoss.call)
        return false;
    bufferLoss.call = call;
    bufferLoss.answer = answer;
    return true;
}

void noteDeviceGone(const char* call, HRESULT answer) {
    bufferLoss.deviceGone = true;
    refuse(Reason::deviceLost, static_cast<DWORD>(answer));
    refusal.call = call;
    keepRefusal();
}

bool noteNoDriver(const char* call, HRESULT answer) {
    if (answer != DSERR_NODRIVER || !noteLoss(call, answer))
        return false;
    noteDeviceGone(call, answer);
    return true;
}
