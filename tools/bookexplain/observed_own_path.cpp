// The launcher's calls for its own path, which it takes from SystemOwnPathCalls: this program
// brings its own, so that the book, loaded as data, answers with the path it was given, and the
// report shows which form of the path the launcher goes on with. The launcher asks for the module
// file names of its own file alone.
#include "explained_run.h"
#include "own_path.h"
#include "system_call.h"
#include "trace.h"
#include "unicode_path.h"
#include "unicode_text.h"

namespace {

Text CodePage() {
    return "the code page (" + Decimal(GetACP()) + ")";
}

// The book has no module file name of its own: the answer is the path the launcher would have,
// under GetModuleFileNameA's contract (cut to size - 1 characters, result size).
DWORD WINAPI ObservedGetModuleFileNameA(HMODULE, LPSTR out, DWORD size) {
    if (size == 0)
        return 0;
    const Text& path = explained.bookPath;
    DWORD copied = path.size() < size ? static_cast<DWORD>(path.size()) : size - 1;
    CopyMemory(out, path.c_str(), copied);
    out[copied] = '\0';
    bool whole = path.size() < size;
    if (explained.watching)
        Line("own path", Bracketed(path) + (whole ? "" : " (does not fit: cut)"));
    if (whole)
        return copied;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

DWORD Answer(const WCHAR* path, LPWSTR out, DWORD size) {
    DWORD length = 0;
    while (path[length])
        ++length;
    if (length >= size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    CopyMemory(out, path, (length + 1) * sizeof(WCHAR));
    return length;
}

// As on Windows 95, where the call is only a stub.
DWORD NotImplemented() {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return 0;
}

// What the ANSI call makes of the Unicode path.
Text Spelling() {
    DWORD length = 0;
    while (explained.unicodeBookPath[length])
        ++length;
    if (explained.bookPath.size() >= kOwnPathLimit)
        return ": " + Decimal(length) + " characters, too long for the ANSI call (at most " +
               Decimal(kOwnPathLimit - 1) + ")";
    if (SpellsExactly(explained.bookPath.c_str(), explained.unicodeBookPath))
        return ": the same in " + CodePage();
    return ": " + CodePage() + " cannot spell it";
}

DWORD WINAPI ObservedGetModuleFileNameW(HMODULE, LPWSTR out, DWORD size) {
    if (!explained.unicodeBookPath[0])
        return NotImplemented();
    if (explained.watching)
        Line("own path, Unicode", Bracketed(UnicodeText(explained.unicodeBookPath)) + Spelling());
    return Answer(explained.unicodeBookPath, out, size);
}

// The launcher goes on with the short form only when the code page spells it exactly.
Text Verdict(const WCHAR* shortForm) {
    static char ansi[kPathSize];
    switch (SpellInAnsi(shortForm, ansi)) {
    case kSpelledTooLong:
        return ": too long for the launcher";
    case kSpelledWrongly:
        return ": " + CodePage() + " cannot spell it either";
    case kSpelledExactly:
        break;
    }
    return ": the launcher goes on with " + Bracketed(ansi);
}

DWORD WINAPI ObservedGetShortPathNameW(LPCWSTR path, LPWSTR out, DWORD size) {
    static const auto real = SYSTEM_CALL(GetShortPathNameW);
    DWORD length = real ? real(path, out, size) : NotImplemented();
    if (!explained.watching)
        return length;
    if (length == 0)
        Line("short form", "none: " + ErrorText(GetLastError()));
    else if (length >= size)
        Line("short form", "too long for the launcher");
    else
        Line("short form", Bracketed(UnicodeText(WithoutLongPathPrefix(out))) +
                               Verdict(WithoutLongPathPrefix(out)));
    return length;
}

} // namespace

OwnPathCalls SystemOwnPathCalls() {
    return {ObservedGetModuleFileNameA, ObservedGetModuleFileNameW, ObservedGetShortPathNameW};
}
