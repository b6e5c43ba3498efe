#include "hostile_support.h"

#include <stdio.h>
#include <string.h>

namespace {

char current[256];
const DWORD hangMilliseconds = 60000;
// Handle values are multiples of 4 handed out from the bottom of the process's table: every one
// below this many is tried.
const DWORD handleValuesTried = 1 << 14;

} // namespace

DWORD handleCount() {
    DWORD count = 0;
    for (DWORD value = 4; value < 4 * handleValuesTried; value += 4) {
        DWORD flags;
        count += GetHandleInformation(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(value)),
                                      &flags) != FALSE;
    }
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
    // The thread waits on stop and reads this object, so it must have ended before either goes
    // away.
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(stop);
    SetUnhandledExceptionFilter(previousFilter);
}

void InputWatch::trying(const char* description) {
    // The text goes in before the serial turns odd, so an odd serial comes with its own name.
    // Longer text is cut to 255 characters.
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
