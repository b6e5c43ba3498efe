// What the hostile tests count to find leaks: kernel handles, and the blocks
// alive on the process heap. GlobalAlloc, the slot tables and WinMM's file
// records come from the process heap; the C runtime (and so the fake device)
// allocates from a heap of its own, so the fake's bookkeeping does not show.
#pragma once

#include <windows.h>

struct HeapUse {
    SIZE_T blocks = 0;
    SIZE_T bytes = 0;
};

// The process's open handles, each asked after in turn. Wine's GetProcessHandleCount answers 0,
// and its server has crashed reading the system's whole handle table while other processes
// started, which stopped every test running in the prefix.
DWORD handleCount();

inline HeapUse processHeapUse() {
    HeapUse use;
    HANDLE heap = GetProcessHeap();
    HeapLock(heap);
    PROCESS_HEAP_ENTRY entry = {};
    while (HeapWalk(heap, &entry)) {
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
            ++use.blocks;
            use.bytes += entry.cbData;
        }
    }
    HeapUnlock(heap);
    return use;
}

// Names the input being tried, so that a crash or a hang says which one it was:
// an unhandled exception prints it before the process dies, and an input that
// has not finished within a minute ends the process with its name printed.
class InputWatch {
  public:
    InputWatch();
    ~InputWatch();
    InputWatch(const InputWatch&) = delete;
    InputWatch& operator=(const InputWatch&) = delete;

    void trying(const char* description);
    void done();

  private:
    static DWORD WINAPI watch(void* self);
    static LONG WINAPI crashed(EXCEPTION_POINTERS* exception);

    HANDLE stop;
    HANDLE running;
    HANDLE thread;
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter;
    volatile LONG serial = 0;
};
