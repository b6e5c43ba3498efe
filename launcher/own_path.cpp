#include "own_path.h"

#include "text.h"

namespace {

// A path's wide form with its terminator; paths are below kOwnPathLimit characters.
WCHAR unicodePath[kOwnPathSize];
WCHAR shortUnicodePath[kOwnPathSize];
WCHAR readBack[kOwnPathSize];

bool SameWide(const WCHAR* a, const WCHAR* b) {
    for (; *a == *b; ++a, ++b) {
        if (!*a)
            return true;
    }
    return false;
}

// The ANSI form of wide in out (kOwnPathSize bytes) when it names the same file: it fits the
// limit and reads back exactly.
bool ExactAnsiForm(const WCHAR* wide, char* out) {
    int bytes = WideCharToMultiByte(CP_ACP, 0, wide, -1, out, kOwnPathSize, nullptr, nullptr);
    return bytes > 0 && static_cast<DWORD>(bytes) <= kOwnPathLimit && SpellsExactly(out, wide);
}

// Captions show the book's own file name where the code page can spell it, so that a long name
// the user knows does not turn into its 8.3 form; otherwise shown stays as it is.
void KeepSpellableName(const WCHAR* longPath, char* shown) {
    static char spelled[kOwnPathSize];
    const WCHAR* name = longPath;
    for (const WCHAR* p = longPath; *p; ++p) {
        if (*p == L'\\')
            name = p + 1;
    }
    if (ExactAnsiForm(name, spelled))
        CopyBytes(shown, spelled, TextLength(spelled) + 1);
}

} // namespace

bool SpellsExactly(const char* ansi, const WCHAR* wide) {
    int length = MultiByteToWideChar(CP_ACP, 0, ansi, -1, readBack, kOwnPathSize);
    return length > 0 && SameWide(readBack, wide);
}

OwnPathStatus ReadOwnPath(HINSTANCE instance, const UnicodePathCalls& calls, OwnPath* out) {
    out->shown[0] = '\0';
    DWORD length = GetModuleFileNameA(instance, out->path, kOwnPathLimit);
    // A cut path would name some other file.
    if (length == 0 || length >= kOwnPathLimit) {
        out->path[0] = '\0';
        return kOwnPathUnreadable;
    }
    CopyBytes(out->shown, out->path, length + 1);
    if (!calls.moduleFileName)
        return kOwnPathRead;
    DWORD wideLength = calls.moduleFileName(instance, unicodePath, kOwnPathSize);
    if (wideLength == 0 || wideLength >= kOwnPathSize || SpellsExactly(out->path, unicodePath))
        return kOwnPathRead;

    DWORD shortLength =
        calls.shortPathName ? calls.shortPathName(unicodePath, shortUnicodePath, kOwnPathSize) : 0;
    OwnPathStatus status = kOwnPathUnspellable;
    if (shortLength != 0 && shortLength < kOwnPathSize &&
        ExactAnsiForm(shortUnicodePath, out->path)) {
        CopyBytes(out->shown, out->path, TextLength(out->path) + 1);
        status = kOwnPathRead;
    }
    KeepSpellableName(unicodePath, out->shown);
    return status;
}
