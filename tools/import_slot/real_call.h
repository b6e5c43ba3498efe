// The system's own function behind a substituted import: every reference to the import in this
// program reaches the substitute, so the real one is looked up by name.
#pragma once

#include <windows.h>

FARPROC RealProc(const char* module, const char* name);

template <typename F> F RealFunction(const char* module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(RealProc(module, name)));
}

#define RealCall(module, name) RealFunction<decltype(&name)>(module, #name)
