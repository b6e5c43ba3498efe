// Link-time substitutes for the import pointers of the WinMM functions that the
// library's WAV reader calls. The reader's objects reach WinMM through these
// pointers, as every call to a DLL import does; in this program each one points
// to a function that forwards the call to WinMM and notes it while a
// WinmmRecording lives. Only this program links them: mixdeck.dll keeps its own
// imports, and the reader's objects are the very ones the DLL is made of.
#include "winmm_calls.h"

#include "import_slot.h"
#include "real_call.h"

#include <string.h>

namespace {

WinmmCalls* recording;
// The offset the next mmioRead starts at; -1 after calls that move it out of
// sight (reads through the I/O buffer, ascents).
LONG filePosition = -1;

void note(WinmmFunction function, LONG position, LONG count, LONG result,
          const void* bytes = nullptr) {
    if (!recording)
        return;
    WinmmCall call = {function, position, count, result, {}};
    if (bytes && result > 0)
        memcpy(call.bytes, bytes, result < LONG(sizeof call.bytes) ? result : sizeof call.bytes);
    recording->push_back(call);
}

HMMIO WINAPI observedOpen(LPSTR name, LPMMIOINFO info, DWORD flags) {
    static const auto real = RealCall("winmm.dll", mmioOpenA);
    HMMIO file = real(name, info, flags);
    filePosition = 0;
    note(WinmmFunction::open, 0, 0, file != nullptr);
    return file;
}

LONG WINAPI observedRead(HMMIO file, HPSTR into, LONG count) {
    static const auto real = RealCall("winmm.dll", mmioRead);
    const LONG got = real(file, into, count);
    const LONG start = filePosition;
    if (filePosition >= 0)
        filePosition = got >= 0 ? filePosition + got : -1;
    note(WinmmFunction::read, start, count, got, into);
    return got;
}

LONG WINAPI observedSeek(HMMIO file, LONG offset, int origin) {
    static const auto real = RealCall("winmm.dll", mmioSeek);
    const LONG result = real(file, offset, origin);
    filePosition = result;
    note(WinmmFunction::seek, offset, origin, result);
    return result;
}

// The calls that answer an MMRESULT: after each the read position is out of sight.
MMRESULT noted(WinmmFunction function, MMRESULT result, LONG count = 0) {
    filePosition = -1;
    note(function, 0, count, static_cast<LONG>(result));
    return result;
}

MMRESULT WINAPI observedAscend(HMMIO file, LPMMCKINFO chunk, UINT flags) {
    static const auto real = RealCall("winmm.dll", mmioAscend);
    return noted(WinmmFunction::ascend, real(file, chunk, flags));
}

MMRESULT WINAPI observedGetInfo(HMMIO file, LPMMIOINFO info, UINT flags) {
    static const auto real = RealCall("winmm.dll", mmioGetInfo);
    return noted(WinmmFunction::getInfo, real(file, info, flags));
}

MMRESULT WINAPI observedAdvance(HMMIO file, LPMMIOINFO info, UINT flags) {
    static const auto real = RealCall("winmm.dll", mmioAdvance);
    const MMRESULT result = real(file, info, flags);
    return noted(WinmmFunction::advance, result,
                 info ? static_cast<LONG>(info->pchEndRead - info->pchNext) : 0);
}

MMRESULT WINAPI observedSetInfo(HMMIO file, LPCMMIOINFO info, UINT flags) {
    static const auto real = RealCall("winmm.dll", mmioSetInfo);
    return noted(WinmmFunction::setInfo, real(file, info, flags));
}

MMRESULT WINAPI observedClose(HMMIO file, UINT flags) {
    static const auto real = RealCall("winmm.dll", mmioClose);
    return noted(WinmmFunction::close, real(file, flags));
}

} // namespace

IMPORT_SLOT(mmioOpenA, 12, observedOpen)
IMPORT_SLOT(mmioRead, 12, observedRead)
IMPORT_SLOT(mmioSeek, 12, observedSeek)
IMPORT_SLOT(mmioAscend, 12, observedAscend)
IMPORT_SLOT(mmioGetInfo, 12, observedGetInfo)
IMPORT_SLOT(mmioAdvance, 12, observedAdvance)
IMPORT_SLOT(mmioSetInfo, 12, observedSetInfo)
IMPORT_SLOT(mmioClose, 8, observedClose)

WinmmRecording::WinmmRecording(WinmmCalls& calls) : previous(recording) {
    recording = &calls;
}

WinmmRecording::~WinmmRecording() {
    recording = previous;
}
