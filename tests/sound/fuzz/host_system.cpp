// Definitions of the system calls the library's objects make: on this machine nothing else
// defines them, so every call reaches these.
#include "host_system.h"

#include "memory_winmm.h"
#include "probe_machine.h"

#include <gtest/gtest.h>

#include <set>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Stands in for the Windows and WinMM functions that the library calls, so that it runs without
// the real system. The answers come from `host`, where a test sets failures beforehand and reads
// counts, timer state and trace text afterwards; arguments are checked with test expectations on
// the way. While `probeMachine` is set, the version, library loading and debug output calls go to
// `probeMachineCalls` instead. The mmio calls go to whatever `currentMemoryWinmm` points to, so
// that must be in place first. `resetHost` puts everything back between runs.
HostSystem host;

namespace {

// Only the addresses of these two characters matter: they give two distinct handles, neither null,
// that can be compared but lead to no data.
char heapImage;
HANDLE const processHeap = &heapImage;
char traceImage;
HANDLE const traceFile = &traceImage;
const DWORD processId = 0x1234;

// One set for each allocator, so a block from HeapAlloc that is handed to GlobalFree is reported
// as not allocated.
std::set<void*> heapBlocks;
std::set<void*> globalBlocks;

void* allocate(std::set<void*>& blocks, UINT& count, SIZE_T bytes) {
    // Tested before the countdown, so a request refused for its size does not use up one of the
    // allocations still allowed.
    if (bytes > host.largestBlock)
        return nullptr;
    // A negative count never refuses. With 2, two allocations succeed, the third finds 0 and is
    // refused, and the count is left at -1, so later ones succeed again.
    if (host.allocationsBeforeFailure >= 0 && host.allocationsBeforeFailure-- == 0)
        return nullptr;
    // malloc(0) may return null, which the caller would take for a refusal.
    void* block = malloc(bytes ? bytes : 1);
    blocks.insert(block);
    ++count;
    return block;
}

bool release(std::set<void*>& blocks, UINT& count, void* block) {
    // The block is looked up before it is freed, so a second free of the same block becomes a test
    // failure and does not corrupt the real heap.
    if (blocks.erase(block) == 0) {
        ADD_FAILURE() << "freed a block that was not allocated";
        return false;
    }
    free(block);
    --count;
    return true;
}

} // namespace

void resetHost() {
    // Leaks are reported first, then freed, so that one run's leak is not counted against the
    // next. The sets and the counts in `host` must be reset together.
    EXPECT_TRUE(heapBlocks.empty() && globalBlocks.empty()) << "memory left allocated";
    for (void* block : heapBlocks)
        free(block);
    for (void* block : globalBlocks)
        free(block);
    heapBlocks.clear();
    globalBlocks.clear();
    host = HostSystem();
}

HANDLE WINAPI GetProcessHeap() {
    return processHeap;
}

LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
    EXPECT_EQ(heap, processHeap);
    EXPECT_EQ(flags, 0u);
    return allocate(heapBlocks, host.heapBlocks, bytes);
}

BOOL WINAPI HeapFree(HANDLE heap, DWORD flags, LPVOID block) {
    EXPECT_EQ(heap, processHeap);
    EXPECT_EQ(flags, 0u);
    return release(heapBlocks, host.heapBlocks, block);
}

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    EXPECT_EQ(flags, static_cast<UINT>(GMEM_FIXED)) << "only fixed memory is addressed directly";
    return allocate(globalBlocks, host.globalBlocks, bytes);
}

HGLOBAL WINAPI GlobalFree(HGLOBAL block) {
    // GlobalFree answers the other way round from HeapFree: null means success, the handle itself
    // means failure.
    return release(globalBlocks, host.globalBlocks, block) ? nullptr : block;
}

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR event, UINT period, TIMERPROC procedure) {
    EXPECT_EQ(window, nullptr) << "the service timer has no window";
    EXPECT_EQ(event, 0u);
    EXPECT_EQ(host.timerId, 0u) << "a second timer while one runs";
    if (host.timerRefused)
        return 0;
    // Identifiers count upwards and are not handed out again before a reset, so a late message of
    // a killed timer can be told from one of the running timer.
    host.timerId = host.nextTimerId++;
    host.timerProcedure = procedure;
    host.timerPeriod = period;
    return host.timerId;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR timer) {
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(timer, host.timerId) << "killed a timer that does not run";
    // `timerId` is 0 when no timer runs, so without the second test killing timer 0 would count as
    // a success.
    const bool killed = timer == host.timerId && timer != 0;
    if (killed)
        host.timerId = 0;
    return killed;
}

DWORD WINAPI GetTickCount() {
    return host.now;
}

DWORD WINAPI GetCurrentProcessId() {
    return processId;
}

DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR value, DWORD size) {
    EXPECT_STREQ(name, "MIXDECK_TRACE");
    const std::string& text = host.traceVariable;
    if (text.empty())
        return 0;
    // As on Windows, a short buffer is answered with the size needed, terminator included, and a
    // sufficient one with the length alone. For "debug", size 5 gives 6 and copies nothing; size 6
    // copies six bytes and gives 5.
    if (text.size() >= size)
        return static_cast<DWORD>(text.size() + 1);
    memcpy(value, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}

HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                          DWORD creation, DWORD attributes, HANDLE model) {
    EXPECT_EQ(host.traceVariable, name) << "a file other than the trace's";
    EXPECT_EQ(access, static_cast<DWORD>(GENERIC_WRITE));
    EXPECT_EQ(creation, static_cast<DWORD>(OPEN_ALWAYS));
    EXPECT_EQ(security, nullptr);
    EXPECT_EQ(model, nullptr);
    (void)share;
    (void)attributes;
    EXPECT_FALSE(host.traceFileOpen) << "the trace file opened twice";
    // With no writes left, even opening fails. The count is not used up here, so further attempts
    // fail too.
    if (host.writesBeforeFailure == 0)
        return INVALID_HANDLE_VALUE;
    host.traceFileOpen = true;
    return traceFile;
}

DWORD WINAPI SetFilePointer(HANDLE file, LONG distance, PLONG high, DWORD method) {
    EXPECT_EQ(file, traceFile);
    EXPECT_EQ(distance, 0);
    EXPECT_EQ(high, nullptr);
    EXPECT_EQ(method, static_cast<DWORD>(FILE_END));
    // Only the end position is reported; WriteFile appends whatever the position.
    return static_cast<DWORD>(host.traceFile.size());
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID data, DWORD bytes, LPDWORD written,
                      LPOVERLAPPED overlapped) {
    EXPECT_EQ(file, traceFile);
    EXPECT_TRUE(host.traceFileOpen) << "written after it was closed";
    EXPECT_EQ(overlapped, nullptr);
    *written = 0;
    // Counts down as in `allocate`: the one write that finds 0 fails, with `*written` already 0.
    if (host.writesBeforeFailure >= 0 && host.writesBeforeFailure-- == 0)
        return FALSE;
    host.traceFile.append(static_cast<const char*>(data), bytes);
    *written = bytes;
    return TRUE;
}

BOOL WINAPI CloseHandle(HANDLE handle) {
    EXPECT_EQ(handle, traceFile);
    EXPECT_TRUE(host.traceFileOpen) << "closed twice";
    // The text stays in `host.traceFile`, so it can be read after closing, and a reopened trace
    // continues at its end.
    host.traceFileOpen = false;
    return TRUE;
}

void WINAPI OutputDebugStringA(LPCSTR text) {
    if (probeMachine)
        probeMachineCalls.outputDebugString(text);
    else
        host.debugOutput += text;
    if (host.echoDebugOutput)
        fputs(text, stderr);
}

// Outside dsGetVersion's probe only the trace's header asks: Windows 98.
BOOL WINAPI GetVersionExA(OSVERSIONINFOA* version) {
    if (probeMachine)
        return probeMachineCalls.getVersionEx(version);
    EXPECT_EQ(version->dwOSVersionInfoSize, sizeof *version);
    version->dwMajorVersion = 4;
    version->dwMinorVersion = 10;
    // Windows 98 repeats the version in the high word, 0x04 and 0x0A for 4.10; the build proper is
    // the low word, 0x08AE or 2222.
    version->dwBuildNumber = 0x040A08AE;
    version->dwPlatformId = VER_PLATFORM_WIN32_WINDOWS;
    version->szCSDVersion[0] = '\0';
    return TRUE;
}

UINT WINAPI GetSystemDirectoryA(LPSTR folder, UINT size) {
    if (probeMachine)
        return probeMachineCalls.getSystemDirectory(folder, size);
    // Outside the probe this call and the three below fail the test, yet still return the Windows
    // failure value, so the caller takes its ordinary failure path.
    ADD_FAILURE() << "the system folder asked for outside the version probe";
    return 0;
}

HMODULE WINAPI LoadLibraryA(LPCSTR name) {
    if (probeMachine)
        return probeMachineCalls.loadLibrary(name);
    ADD_FAILURE() << "a library loaded outside the version probe";
    return nullptr;
}

FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR name) {
    if (probeMachine)
        return probeMachineCalls.getProcAddress(module, name);
    ADD_FAILURE() << "an entry point looked up outside the version probe";
    return nullptr;
}

BOOL WINAPI FreeLibrary(HMODULE module) {
    if (probeMachine)
        return probeMachineCalls.freeLibrary(module);
    ADD_FAILURE() << "a library freed outside the version probe";
    return FALSE;
}

INT WINAPI lstrlenA(LPCSTR text) {
    // The Windows function answers 0 for null, where strlen alone would crash.
    return text ? static_cast<INT>(strlen(text)) : 0;
}

HMMIO WINAPI mmioOpenA(LPSTR name, LPMMIOINFO info, DWORD flags) {
    // The mmio functions pass arguments and answers through unchanged; failures and short reads
    // are decided behind `currentMemoryWinmm`.
    return currentMemoryWinmm->open(name, info, flags);
}

LONG WINAPI mmioRead(HMMIO file, HPSTR to, LONG count) {
    return currentMemoryWinmm->read(file, to, count);
}

LONG WINAPI mmioSeek(HMMIO file, LONG offset, INT origin) {
    return currentMemoryWinmm->seek(file, offset, origin);
}

MMRESULT WINAPI mmioAscend(HMMIO file, LPMMCKINFO chunk, UINT flags) {
    return currentMemoryWinmm->ascend(file, chunk, flags);
}

MMRESULT WINAPI mmioGetInfo(HMMIO file, LPMMIOINFO info, UINT flags) {
    return currentMemoryWinmm->getInfo(file, info, flags);
}

MMRESULT WINAPI mmioAdvance(HMMIO file, LPMMIOINFO info, UINT flags) {
    return currentMemoryWinmm->advance(file, info, flags);
}

MMRESULT WINAPI mmioSetInfo(HMMIO file, const MMIOINFO* info, UINT flags) {
    return currentMemoryWinmm->setInfo(file, info, flags);
}

MMRESULT WINAPI mmioClose(HMMIO file, UINT flags) {
    return currentMemoryWinmm->close(file, flags);
}
