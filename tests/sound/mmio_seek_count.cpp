// mmioSeek for the library's objects in this test program: WinMM's own, counted.
#include "mmio_seek_count.h"

#include "import_slot.h"
#include "real_call.h"

#include <mmsystem.h>

LONG mmioSeekCalls;

namespace {

LONG WINAPI countedSeek(HMMIO file, LONG offset, int origin) {
    static const auto real = RealCall("winmm.dll", mmioSeek);
    ++mmioSeekCalls;
    return real(file, offset, origin);
}

} // namespace

IMPORT_SLOT(mmioSeek, 12, countedSeek)
