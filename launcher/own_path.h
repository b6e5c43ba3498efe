// The launcher's own path, in a form that an ANSI program can open. On Windows NT a folder or
// file name outside the ANSI code page comes back from GetModuleFileNameA with '?' or a best-fit
// look-alike, which names no file: the runtime would be handed a book it cannot open, and the
// settings file beside the book would be looked for in a folder that does not exist.
#pragma once

#include "buffers.h"

#include <windows.h>

// GetModuleFileNameA's limit for the launcher's path: at most 259 characters.
constexpr DWORD kOwnPathLimit = 260;

// The system calls that read the launcher's own path. Windows 95 and 98 lack the Unicode ones or
// only stub them: a null entry is a call the system does not have. The ANSI call is never null.
struct OwnPathCalls {
    DWORD(WINAPI* getModuleFileNameA)(HMODULE module, LPSTR out, DWORD size);
    DWORD(WINAPI* getModuleFileNameW)(HMODULE module, LPWSTR out, DWORD size);
    DWORD(WINAPI* getShortPathNameW)(LPCWSTR path, LPWSTR out, DWORD size);
};

// This system's calls (own_path_calls.cpp).
OwnPathCalls SystemOwnPathCalls();

enum OwnPathStatus {
    kOwnPathRead,
    kOwnPathUnreadable,  // no module file name, or one too long to be whole
    kOwnPathUnspellable, // no ANSI form of the path names the file
};

struct OwnPath {
    // The file to open and pass on; empty unless the path was read.
    char path[kPathSize];
    // What message captions take the book's name from, which is the part after the last
    // backslash: path as it is, or, where path is the short form or there is none, the book's
    // long file name alone when the code page spells it. Empty when the path is unreadable.
    char shown[kPathSize];
};

// The path as GetModuleFileNameA gives it when that names the file exactly; else its short (8.3)
// form when that does; else kOwnPathUnspellable. Where the system has no Unicode path, or its
// Unicode call fails, the ANSI path is taken as it is.
OwnPathStatus ReadOwnPath(HINSTANCE instance, const OwnPathCalls& calls, OwnPath* out);

// Whether ansi, read back in the ANSI code page, is exactly wide: no character of wide was
// replaced by '?' or a look-alike.
bool SpellsExactly(const char* ansi, const WCHAR* wide);

enum AnsiSpelling {
    kSpelledExactly,
    kSpelledTooLong, // past kOwnPathLimit
    kSpelledWrongly, // with '?' or a look-alike
};

// wide in the ANSI code page, in out (kPathSize bytes): the launcher goes on with a path only when
// it is spelled exactly.
AnsiSpelling SpellInAnsi(const WCHAR* wide, char* out);

// The short (8.3) form of path as calls give it, in out (kPathSize characters); false where the
// system has none or it does not fit.
bool ShortUnicodeForm(const OwnPathCalls& calls, const WCHAR* path, WCHAR* out);
