// The device, the primary format, the service timer and the two slot tables: what dsInit sets
// up and dsKill and the unloading of the library take down.
#pragma once

#include <windows.h>

// dsInit's work: 1 when the library is set up. A failure after the device exists leaves it set
// without timer or tables; the host calls dsKill before it tries again.
int initialise(HWND window);
// dsKill's work: everything goes, the device last. Nothing happens while not initialised.
void releaseLibrary();
// The library is being unloaded, under the loader lock. FreeLibrary releases everything but the
// device; at process exit other threads are gone and DirectSound may be half torn down already,
// so only the timer is killed.
void releaseOnUnload(bool processExit);

// The device's DSCAPS dwFlags; 0 without a device or when it will not tell.
DWORD deviceCapsFlags();
