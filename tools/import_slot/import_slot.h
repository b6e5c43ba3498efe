// Substitutes for system calls, for tools and tests that watch or answer the calls of the
// deliverables' own objects. Those objects call the system through import pointers
// (__imp__Name@N on i386, __imp_Name on x86-64); a program that defines such a pointer itself
// gets its own definition linked instead of the import library's, so every call the objects make
// through it reaches the substitute.
#pragma once

#include <windows.h>

#include <stddef.h>

// The bytes a stdcall function's arguments take on the i386 stack: its decoration.
template <typename F> struct StdcallArguments;
template <typename R, typename... A> struct StdcallArguments<R(WINAPI*)(A...)> {
    static constexpr size_t bytes = (0 + ... + ((sizeof(A) + 3) / 4 * 4));
};

#if defined(__i386__)
#define IMPORT_SLOT_SYMBOL(name, stackBytes) "__imp__" #name "@" #stackBytes
#define IMPORT_SLOT_CHECK(name, stackBytes)                                                        \
    static_assert(StdcallArguments<decltype(&name)>::bytes == stackBytes,                          \
                  "a wrongly decorated slot would leave " #name " to the import library");
#else
#define IMPORT_SLOT_SYMBOL(name, stackBytes) "__imp_" #name
#define IMPORT_SLOT_CHECK(name, stackBytes)
#endif

// Points the import of name, whose arguments take stackBytes on the i386 stack, at substitute. The
// file that does this must not call name itself: resolve the real function with RealCall.
#define IMPORT_SLOT(name, stackBytes, substitute)                                                  \
    IMPORT_SLOT_CHECK(name, stackBytes)                                                            \
    extern "C" {                                                                                   \
    extern decltype(&name) const importSlot_##name __asm__(IMPORT_SLOT_SYMBOL(name, stackBytes));  \
    decltype(&name) const importSlot_##name = substitute;                                          \
    }
