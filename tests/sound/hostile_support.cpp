#include "hostile_support.h"

#include <stdio.h>
#include <string.h>

#include <vector>

namespace {

char current[256];
const DWORD hangMilliseconds = 60000;

// SystemHandleInformation's record of one handle.
struct HandleEntry {
    ULONG process;
    BYTE objectType;
    BYTE flags;
    USHORT value;
    void* object;
    ACCESS_MASK access;
};

struct HandleTable {
    ULONG count;
    HandleEntry entries[1];
};

typedef LONG(WINAPI* QuerySystemCall)(ULONG infoClass, void* info, ULONG length, ULONG* needed);
const ULONG systemHandleInformation = 16;
const LONG infoLengthMismatch = static_cast<LONG>(0xC0000004);

} // namespace

DWORD handleCount() {
    static const QuerySystemCall query = reinterpret_cast<QuerySystemCall>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query)
        return 0;
    static std::vector<BYTE> table(1 << 16);
    LONG status;
    while ((status = query(systemHandleInformation, table.data(), static_cast<ULONG>(table.size()),
                           nullptr)) == infoLengthMismatch)
        table.resize(table.size() * 2);
    if (status < 0)
        return 0;
    const HandleTable* handles = reinterpret_cast<const HandleTable*>(table.data());
    const DWORD self = GetCurrentProcessId();
    DWORD count = 0;
    for (ULONG i = 0; i < handles->count; ++i)
        count += handles->entries[i].process == self;
    return count;
}

// Returns once the watch has started: Wine allocates a new thread's records on the process heap
// as the thread starts, and a test that counts heap blocks must not see that happen later.
InputWatch::InputWatch()
    : stop(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      running(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
      thread(CreateThread(nullptr, 0, watch, this, 0, nullptr)),
      previousFilter(SetUnhandledExceptionFilter(crashed)) {
    WaitForSingleObject(running, INFINITE);
    CloseHandle(running);
}

InputWatch::~InputWatch() {
    SetEvent(stop);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(stop);
    SetUnhandledExceptionFilter(previousFilter);
}

void InputWatch::trying(const char* description) {
    lstrcpynA(current, description, sizeof current);
    InterlockedIncrement(&serial);
}

void InputWatch::done() {
    InterlockedIncrement(&serial);
}

DWORD WINAPI InputWatch::watch(void* self) {
    InputWatch* watcher = static_cast<InputWatch*>(self);
    LONG seen = watcher->serial;
    SetEvent(watcher->running);
    while (WaitForSingleObject(watcher->stop, hangMilliseconds) == WAIT_TIMEOUT) {
        const LONG now = watcher->serial;
        // Odd: an input is being tried, and it is the same one as a minute ago.
        if (now == seen && (now & 1)) {
            fprintf(stderr, "HANG on input: %s\n", current);
            fflush(stderr);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        seen = now;
    }
    return 0;
}

LONG WINAPI InputWatch::crashed(EXCEPTION_POINTERS* exception) {
    fprintf(stderr, "CRASH (exception 0x%08lX) on input: %s\n",
            static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode), current);
    fflush(stderr);
    return EXCEPTION_CONTINUE_SEARCH;
}
