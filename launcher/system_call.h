// The kernel32 calls that Windows 95 may lack, looked up at run time so that a program that uses
// them still loads there.
#pragma once

#include <windows.h>

// kernel32's call of that name, or null where the system does not have it.
FARPROC SystemCall(const char* name);

template <typename F> F SystemFunction(const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(SystemCall(name)));
}

#define SYSTEM_CALL(name) SystemFunction<decltype(&name)>(#name)
