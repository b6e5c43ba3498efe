#include "own_path.h"

#include "text.h"

namespace {

// A path's wide form with its terminator.
WCHAR unicodePath[kPathSize];
WCHAR shortUnicodePath[kPathSize];
WCHAR readBack[kPathSize];

bool SameWide(const WCHAR* a, const WCHAR* b) {
    for (; *a == *b; ++a, ++b) {
        if (!*a)
            return true;
    }
    return false;
}

// Captions show the book's own file name where the code page can spell it, so that a long name
// the user knows does not turn into its 8.3 form; otherwise shown stays as it is.
void KeepSpellableName(const WCHAR* longPath, char* shown) {
    static char spelled[kPathSize];
    const WCHAR* name = longPath;
    for (const WCHAR* p = longPath; *p; ++p) {
        if (*p == L'\\')
            name = p + 1;
    }
    if (SpellInAnsi(name, spelled) == kSpelledExactly)
        CopyBytes(shown, spelled, TextLength(spelled) + 1);
}

} // namespace

bool SpellsExactly(const char* ansi, const WCHAR* wide) {
    int length = MultiByteToWideChar(CP_ACP, 0, ansi, -1, readBack, kPathSize);
    return length > 0 && SameWide(readBack, wide);
}

AnsiSpelling SpellInAnsi(const WCHAR* wide, char* out) {
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, out, kPathSize, nullptr, nullptr);
    if (bytes == 0 || static_cast<DWORD>(bytes) > kOwnPathLimit)
        return kSpelledTooLong;
    return SpellsExactly(out, wide) ? kSpelledExactly : kSpelledWrongly;
}

bool ShortUnicodeForm(const OwnPathCalls& calls, const WCHAR* path, WCHAR* out) {
    DWORD length = calls.getShortPathNameW ? calls.getShortPathNameW(path, out, kPathSize) : 0;
    return length != 0 && length < kPathSize;
}

OwnPathStatus ReadOwnPath(HINSTANCE instance, const OwnPathCalls& calls, OwnPath* out) {
    out->shown[0] = '\0';
    DWORD length = calls.getModuleFileNameA(instance, out->path, kOwnPathLimit);
    // A cut path would name some other file.
    if (length == 0 || length >= kOwnPathLimit) {
        out->path[0] = '\0';
        return kOwnPathUnreadable;
    }
    CopyBytes(out->shown, out->path, length + 1);
    if (!calls.getModuleFileNameW)
        return kOwnPathRead;
    DWORD wideLength = calls.getModuleFileNameW(instance, unicodePath, kPathSize);
    if (wideLength == 0 || wideLength >= kPathSize || SpellsExactly(out->path, unicodePath))
        return kOwnPathRead;

    OwnPathStatus status = kOwnPathRead;
    if (ShortUnicodeForm(calls, unicodePath, shortUnicodePath) &&
        SpellInAnsi(shortUnicodePath, out->path) == kSpelledExactly) {
        CopyBytes(out->shown, out->path, TextLength(out->path) + 1);
    } else {
        out->path[0] = '\0';
        status = kOwnPathUnspellable;
    }
    KeepSpellableName(unicodePath, out->shown);
    return status;
}
