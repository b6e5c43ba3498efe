// The launcher's Unicode calls for its own path, which it looks up through SystemUnicodePathCalls:
// this program brings its own, so that the book, loaded as data, answers with the path it was
// given, and the report shows which form of the path the launcher goes on with.
#include "explained_run.h"
#include "own_path.h"
#include "trace.h"
#include "unicode_path.h"

namespace {

Text CodePage() {
    return "the code page (" + Decimal(GetACP()) + ")";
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

DWORD WINAPI ObservedModuleFileName(HMODULE module, LPWSTR out, DWORD size) {
    if (!explained.book || module != explained.book) {
        static const auto real = SYSTEM_CALL(GetModuleFileNameW);
        return real ? real(module, out, size) : NotImplemented();
    }
    if (!explained.unicodeBookPath[0])
        return NotImplemented();
    if (explained.watching) {
        bool exact = SpellsExactly(explained.bookPath.c_str(), explained.unicodeBookPath);
        Line("own path, Unicode",
             Bracketed(UnicodeText(explained.unicodeBookPath)) +
                 (exact ? ": the same in " + CodePage() : ": " + CodePage() + " cannot spell it"));
    }
    return Answer(explained.unicodeBookPath, out, size);
}

// The launcher goes on with the short form only when it reads back exactly in the code page.
Text Verdict(const WCHAR* shortForm, DWORD length) {
    Text ansi = AnsiForm(shortForm);
    if (length >= kOwnPathSize || ansi.size() >= kOwnPathLimit)
        return ": too long for the launcher";
    if (!SpellsExactly(ansi.c_str(), shortForm))
        return ": " + CodePage() + " cannot spell it either";
    return ": the launcher goes on with " + Bracketed(ansi);
}

DWORD WINAPI ObservedShortPathName(LPCWSTR path, LPWSTR out, DWORD size) {
    static const auto real = SYSTEM_CALL(GetShortPathNameW);
    DWORD length = real ? real(path, out, size) : NotImplemented();
    if (!explained.watching)
        return length;
    if (length == 0)
        Line("short form", "none: " + ErrorText(GetLastError()));
    else if (length >= size)
        Line("short form", "too long for the launcher");
    else
        Line("short form", Bracketed(UnicodeText(out)) + Verdict(out, length));
    return length;
}

} // namespace

UnicodePathCalls SystemUnicodePathCalls() {
    return {ObservedModuleFileName, ObservedShortPathName};
}
