#include "own_path.h"

#include "text.h"

namespace {

// The own path's wide form, the same behind the long-path prefix, its short form, and an ANSI
// text read back; each with its terminator.
WCHAR unicodePath[kLongPathSize];
WCHAR prefixedPath[kLongPathPrefixLength + kLongPathSize];
WCHAR shortUnicodePath[kPathSize];
WCHAR readBack[kPathSize];

bool SameWide(const WCHAR* a, const WCHAR* b) {
    for (; *a == *b; ++a, ++b) {
        if (!*a)
            return true;
    }
    return false;
}

// Forwards, so that a text may move to the front of its own buffer.
void CopyWide(WCHAR* to, const WCHAR* from, DWORD count) {
    for (DWORD i = 0; i < count; ++i)
        to[i] = from[i];
}

bool StartsWithPrefix(const WCHAR* path) {
    for (int i = 0; i < kLongPathPrefixLength; ++i) {
        if (path[i] != kLongPathPrefix[i])
            return false;
    }
    return true;
}

// The book's own file name in the code page, in out (kPathSize bytes); empty when it is too long.
AnsiSpelling SpellName(const WCHAR* longPath, char* out) {
    const WCHAR* name = longPath;
    for (const WCHAR* p = longPath; *p; ++p) {
        if (*p == L'\\')
            name = p + 1;
    }
    AnsiSpelling spelling = SpellInAnsi(name, out);
    if (spelling == kSpelledTooLong)
        out[0] = '\0';
    return spelling;
}

// Captions show the book's own file name where the code page can spell it, so that a long name
// the user knows does not turn into its 8.3 form; otherwise shown stays as it is.
void KeepSpellableName(const WCHAR* longPath, char* shown) {
    static char spelled[kPathSize];
    if (SpellName(longPath, spelled) == kSpelledExactly)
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

const WCHAR* WithoutLongPathPrefix(const WCHAR* path) {
    return StartsWithPrefix(path) ? path + kLongPathPrefixLength : path;
}

bool ShortUnicodeForm(const OwnPathCalls& calls, const WCHAR* path, WCHAR* out) {
    if (!calls.getShortPathNameW)
        return false;
    DWORD length = 0;
    while (path[length])
        ++length;
    const WCHAR* asked = path;
    if (length >= kOwnPathLimit && length < kLongPathSize && path[1] == L':' && path[2] == L'\\') {
        CopyWide(prefixedPath, kLongPathPrefix, kLongPathPrefixLength);
        CopyWide(prefixedPath + kLongPathPrefixLength, path, length + 1);
        asked = prefixedPath;
    }
    length = calls.getShortPathNameW(asked, out, kPathSize);
    if (length == 0 || length >= kPathSize)
        return false;
    if (asked == prefixedPath && StartsWithPrefix(out))
        CopyWide(out, out + kLongPathPrefixLength, length - kLongPathPrefixLength + 1);
    // The prefix alone names nothing.
    return out[0] != L'\0';
}

OwnPathStatus ReadOwnPath(HINSTANCE instance, const OwnPathCalls& calls, OwnPath* out) {
    out->shown[0] = '\0';
    DWORD length = calls.getModuleFileNameA(instance, out->path, kOwnPathLimit);
    // A cut path would name some other file: only its short form can stand in for it.
    bool cut = length >= kOwnPathLimit;
    DWORD wideLength = length != 0 && calls.getModuleFileNameW
                           ? calls.getModuleFileNameW(instance, unicodePath, kLongPathSize)
                           : 0;
    bool wide = wideLength != 0 && wideLength < kLongPathSize;
    if (length == 0 || (cut && !wide)) {
        out->path[0] = '\0';
        return kOwnPathUnreadable;
    }
    if (!cut) {
        CopyBytes(out->shown, out->path, length + 1);
        if (!wide || SpellsExactly(out->path, unicodePath))
            return kOwnPathRead;
    } else {
        SpellName(unicodePath, out->shown);
    }

    OwnPathStatus status = kOwnPathRead;
    if (ShortAnsiForm(calls, unicodePath, shortUnicodePath, out->path)) {
        CopyBytes(out->shown, out->path, TextLength(out->path) + 1);
    } else {
        out->path[0] = '\0';
        status = cut ? kOwnPathTooLong : kOwnPathUnspellable;
    }
    KeepSpellableName(unicodePath, out->shown);
    return status;
}
