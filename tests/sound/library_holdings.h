// What the library holds, for the tests that drive it through long sequences of calls (the
// export fuzz test under Wine, the fuzz targets on this machine): the checks that must hold
// after any call, and a flat copy of the state to tell whether a call changed anything.
#pragma once

#include "fake_direct_sound.h"

#include <vector>

// Every buffer alive is held by the library exactly once and none stays locked; a static slot
// keeps no file, a stream slot its file and format together, and a playing stream a buffer
// (during an outage the library holds no buffer and no device at all).
void expectHoldingsWhole(const FakeDirectSound& sound);

// The settings, the state block, every slot's fields and every buffer's references, cursor and
// playing flag, with the number of device calls made: a refused call changes none of it. Without
// `withDevice`, the library's own part only: during an outage a try of a new device that fails
// makes device calls, and objects it lets go again.
using LibrarySnapshot = std::vector<ULONG_PTR>;
LibrarySnapshot librarySnapshot(const FakeDirectSound& sound, bool withDevice = true);
