/*
 * Times one read of a file through WinMM's buffered I/O, with buffer and position set before the
 * clock starts and each step run only if those before it succeeded.
 */
#include "cost_breakdown.h"

#include "bench_clock.h"
#include "wave_reader.h"

#include <mmsystem.h>

#include <cstring>

double timeMmioRead(const std::string& path, LONG offset, DWORD bytes, DWORD ioBufferBytes,
                    unsigned char* target) {
    HMMIO file = mmioOpenA(const_cast<char*>(path.c_str()), nullptr, MMIO_ALLOCBUF | MMIO_READ);
    if (!file)
        return -1;
    bool ok = (!ioBufferBytes || mmioSetBuffer(file, nullptr, ioBufferBytes, 0) == 0) &&
              mmioSeek(file, offset, SEEK_SET) == offset;
    long long start = clockTicks();
    MMIOINFO io;
    ok = ok && mmioGetInfo(file, &io, 0) == MMSYSERR_NOERROR;
    const DWORD copied = ok ? copyThroughBuffer(file, io, bytes, target) : 0;
    // mmioGetInfo gave a copy of the buffer's state, so the moved pointers must be handed back.
    ok = ok && mmioSetInfo(file, &io, 0) == MMSYSERR_NOERROR && copied == bytes;
    double seconds = secondsSince(start);
    mmioClose(file, 0);
    return ok ? seconds : -1;
}
