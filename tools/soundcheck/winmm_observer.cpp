// Link-time substitutes for the import pointers of the WinMM functions that the
// library's WAV reader calls. The reader's objects reach WinMM through these
// pointers, as every call to a DLL import does; in this program each one points
// to a function that forwards the call to WinMM and notes it while a
// WinmmRecording lives. Only this program links them: mixdeck.dll keeps its own
// imports, and the reader's objects are the very ones the DLL is made of.
#include "winmm_calls.h"

#include <string.h>

// The symbol of a DLL import pointer: stdcall functions are decorated on x86.
#ifdef _WIN64
#define IMPORT_POINTER(name, argumentBytes) "__imp_" #name
#else
#define IMPORT_POINTER(name, argumentBytes) "__imp__" #name "@" #argumentBytes
#endif

namespace {

WinmmCalls* recording;
// The offset the next mmioRead starts at; -1 after calls that move it out of
// sight (reads through the I/O buffer, ascents).
LONG filePosition = -1;

// WinMM's own function of that name; null when WinMM cannot be had.
template <typename Function> Function winmm(Function& found, const char* name) {
    if (!found) {
        HMODULE module = LoadLibraryA("winmm.dll");
        if (module)
            found = reinterpret_cast<Function>(
                reinterpret_cast<void (*)(void)>(GetProcAddress(module, name)));
    }
    return found;
}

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
    static decltype(&mmioOpenA) real;
    HMMIO file = winmm(real, "mmioOpenA") ? real(name, info, flags) : nullptr;
    filePosition = 0;
    note(WinmmFunction::open, 0, 0, file != nullptr);
    return file;
}

LONG WINAPI observedRead(HMMIO file, HPSTR into, LONG count) {
    static decltype(&mmioRead) real;
    const LONG got = winmm(real, "mmioRead") ? real(file, into, count) : -1;
    const LONG start = filePosition;
    if (filePosition >= 0)
        filePosition = got >= 0 ? filePosition + got : -1;
    note(WinmmFunction::read, start, count, got, into);
    return got;
}

LONG WINAPI observedSeek(HMMIO file, LONG offset, int origin) {
    static decltype(&mmioSeek) real;
    const LONG result = winmm(real, "mmioSeek") ? real(file, offset, origin) : -1;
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
    static decltype(&mmioAscend) real;
    return noted(WinmmFunction::ascend,
                 winmm(real, "mmioAscend") ? real(file, chunk, flags) : MMSYSERR_ERROR);
}

MMRESULT WINAPI observedGetInfo(HMMIO file, LPMMIOINFO info, UINT flags) {
    static decltype(&mmioGetInfo) real;
    return noted(WinmmFunction::getInfo,
                 winmm(real, "mmioGetInfo") ? real(file, info, flags) : MMSYSERR_ERROR);
}

MMRESULT WINAPI observedAdvance(HMMIO file, LPMMIOINFO info, UINT flags) {
    static decltype(&mmioAdvance) real;
    const MMRESULT result = winmm(real, "mmioAdvance") ? real(file, info, flags) : MMSYSERR_ERROR;
    return noted(WinmmFunction::advance, result,
                 info ? static_cast<LONG>(info->pchEndRead - info->pchNext) : 0);
}

MMRESULT WINAPI observedSetInfo(HMMIO file, LPCMMIOINFO info, UINT flags) {
    static decltype(&mmioSetInfo) real;
    return noted(WinmmFunction::setInfo,
                 winmm(real, "mmioSetInfo") ? real(file, info, flags) : MMSYSERR_ERROR);
}

MMRESULT WINAPI observedClose(HMMIO file, UINT flags) {
    static decltype(&mmioClose) real;
    return noted(WinmmFunction::close,
                 winmm(real, "mmioClose") ? real(file, flags) : MMSYSERR_ERROR);
}

} // namespace

decltype(&mmioOpenA) winmmOpenPointer asm(IMPORT_POINTER(mmioOpenA, 12)) = observedOpen;
decltype(&mmioRead) winmmReadPointer asm(IMPORT_POINTER(mmioRead, 12)) = observedRead;
decltype(&mmioSeek) winmmSeekPointer asm(IMPORT_POINTER(mmioSeek, 12)) = observedSeek;
decltype(&mmioAscend) winmmAscendPointer asm(IMPORT_POINTER(mmioAscend, 12)) = observedAscend;
decltype(&mmioGetInfo) winmmGetInfoPointer asm(IMPORT_POINTER(mmioGetInfo, 12)) = observedGetInfo;
decltype(&mmioAdvance) winmmAdvancePointer asm(IMPORT_POINTER(mmioAdvance, 12)) = observedAdvance;
decltype(&mmioSetInfo) winmmSetInfoPointer asm(IMPORT_POINTER(mmioSetInfo, 12)) = observedSetInfo;
decltype(&mmioClose) winmmClosePointer asm(IMPORT_POINTER(mmioClose, 8)) = observedClose;

WinmmRecording::WinmmRecording(WinmmCalls& calls) : previous(recording) {
    recording = &calls;
}

WinmmRecording::~WinmmRecording() {
    recording = previous;
}
