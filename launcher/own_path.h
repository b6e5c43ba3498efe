// The launcher's own path, in a form that an ANSI program can open. On Windows NT a folder or
// file name outside the ANSI code page comes back from GetModuleFileNameA with '?' or a best-fit
// look-alike, which names no file: the runtime would be handed a book it cannot open, and the
// settings file beside the book would be looked for in a folder that does not exist.
#pragma once

#include <windows.h>

constexpr int kOwnPathSize = 264;
// GetModuleFileNameA's limit for the launcher's path: at most 259 characters.
constexpr DWORD kOwnPathLimit = 260;

// The system's Unicode calls for the path. Windows 95 and 98 lack them or only stub them, so they
// are looked up at run time; a null entry is a call the system does not have.
struct UnicodePathCalls {
    DWORD(WINAPI* moduleFileName)(HMODULE module, LPWSTR out, DWORD size);
    DWORD(WINAPI* shortPathName)(LPCWSTR path, LPWSTR out, DWORD size);
};

// This system's calls.
UnicodePathCalls SystemUnicodePathCalls();

enum OwnPathStatus {
    kOwnPathRead,
    kOwnPathUnreadable,  // no module file name, or one too long to be whole
    kOwnPathUnspellable, // no ANSI form of the path names the file
};

struct OwnPath {
    char path[kOwnPathSize];  // the file to open and pass on
    char shown[kOwnPathSize]; // what message captions take the book's name from
};

// The path as GetModuleFileNameA gives it when that names the file exactly; else its short (8.3)
// form when that does; else kOwnPathUnspellable. Where the system has no Unicode path, or its
// Unicode call fails, the ANSI path is taken as it is.
OwnPathStatus ReadOwnPath(HINSTANCE instance, const UnicodePathCalls& calls, OwnPath* out);

// Whether ansi, read back in the ANSI code page, is exactly wide: no character of wide was
// replaced by '?' or a look-alike.
bool SpellsExactly(const char* ansi, const WCHAR* wide);
