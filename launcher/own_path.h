// The launcher's own path, in a form that an ANSI program can open. On Windows NT a folder or
// file name outside the ANSI code page comes back from GetModuleFileNameA with '?' or a best-fit
// look-alike, which names no file: the runtime would be handed a book it cannot open, and the
// settings file beside the book would be looked for in a folder that does not exist. A path
// longer than the ANSI call's limit comes back cut, which names another file or none.
#pragma once

#include "buffers.h"

#include <windows.h>

// GetModuleFileNameA's limit for the launcher's path: at most 259 characters.
constexpr DWORD kOwnPathLimit = 260;
// The longest path the Unicode calls give, with its terminator.
constexpr DWORD kLongPathSize = 32768;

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
    kOwnPathUnreadable,  // no module file name, or one too long to be whole and no other
    kOwnPathUnspellable, // no ANSI form of the path names the file
    kOwnPathTooLong,     // longer than the ANSI call's limit, and no short form within it
};

struct OwnPath {
    // The file to open and pass on; empty unless the path was read.
    char path[kPathSize];
    // What message captions take the book's name from, which is the part after the last
    // backslash: path as it is, or, where path is the short form or there is none, the book's
    // long file name alone when the code page spells it. Empty when the path is unreadable.
    // For a path too long for the ANSI call and no short form, the file name as the code page
    // spells it, '?' and all.
    char shown[kPathSize];
};

// The path as GetModuleFileNameA gives it when that names the file exactly; else its short (8.3)
// form when that does; else kOwnPathUnspellable, or kOwnPathTooLong for a path that the ANSI call
// cuts. Where the system has no Unicode path, or its Unicode call fails, the ANSI path is taken
// as it is, and one that was cut is unreadable.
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
// system has none or it does not fit. A path on a drive that is too long for the ANSI calls is
// asked for behind kLongPathPrefix, without which the system takes no such path, and its short
// form comes back without it.
bool ShortUnicodeForm(const OwnPathCalls& calls, const WCHAR* path, WCHAR* out);

// The name in the ANSI code page that stands in for a path it cannot spell, or that is too long:
// its short form, in shortForm (kPathSize characters), spelled exactly in out (kPathSize bytes).
// False where there is none.
inline bool ShortAnsiForm(const OwnPathCalls& calls, const WCHAR* path, WCHAR* shortForm,
                          char* out) {
    return ShortUnicodeForm(calls, path, shortForm) &&
           SpellInAnsi(shortForm, out) == kSpelledExactly;
}

// Lets a path past MAX_PATH through the Unicode calls: \\?\ before the drive.
constexpr WCHAR kLongPathPrefix[] = {'\\', '\\', '?', '\\', 0};
constexpr int kLongPathPrefixLength = sizeof kLongPathPrefix / sizeof kLongPathPrefix[0] - 1;

// path without a leading kLongPathPrefix.
const WCHAR* WithoutLongPathPrefix(const WCHAR* path);
