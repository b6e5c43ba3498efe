// Alone in its file: a program that watches the launcher's code at work brings its own
// SystemUnicodePathCalls, and the linker then never takes this one.
#include "own_path.h"

namespace {

template <typename F> F Lookup(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

} // namespace

UnicodePathCalls SystemUnicodePathCalls() {
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    UnicodePathCalls calls{nullptr, nullptr};
    if (!kernel)
        return calls;
    calls.moduleFileName = Lookup<decltype(calls.moduleFileName)>(kernel, "GetModuleFileNameW");
    calls.shortPathName = Lookup<decltype(calls.shortPathName)>(kernel, "GetShortPathNameW");
    return calls;
}
