// A device that goes away, and the new one. When Restore cannot bring a buffer back, or the
// device answers that it has no driver, the library lets the device go with every buffer; the
// slots keep their sounds (a static slot its file, a stream its open file and its place), and the
// library stays initialised. The service's ticks, and the exports that need a device, then try a
// new one at a bounded rate, with the window, cooperative level and primary format dsInit used;
// on it every slot's sound comes back.
#pragma once

#include "library_state.h"

// The least time between two tries of a new device, in milliseconds.
const DWORD newDeviceInterval = 500;

// dsInit's steps, and a new device's: the device, its cooperative level, the primary buffer and
// its format. 1 on success; else 0 with the reason noted, and what was made left in dsDevice and
// primaryBuffer.
int openDevice();

// After a slot's operation or a service step on it: traces the lost buffer that bufferLoss tells
// of, and lets the device go when it is gone. False when it went.
bool afterLoss(SlotKind kind, UINT slot);

// True while the library has a device. During an outage, once newDeviceInterval has passed since
// the last try, tries a new one and brings every slot's sound back on it.
bool deviceBack();
