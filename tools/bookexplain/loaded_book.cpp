#include "loaded_book.h"

#include "explained_run.h"
#include "own_path.h"
#include "system_call.h"
#include "unicode_path.h"
#include "unicode_text.h"

namespace {

// A copy of a book whose path is too long for the system's loader, even behind the long-path
// prefix, and for whose short form as well.
WCHAR copyPath[MAX_PATH + 16];

Text FullPath(const Text& path) {
    char full[MAX_PATH];
    DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? Text(full, length) : path;
}

void DeleteCopy() {
    static const auto deleteFile = SYSTEM_CALL(DeleteFileW);
    if (copyPath[0] && deleteFile)
        deleteFile(copyPath);
    copyPath[0] = L'\0';
}

HMODULE LoadAsData(const char* path) {
    return LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// The launcher reads nothing of its own file but its resources, which a copy has as well.
HMODULE LoadCopy() {
    static const auto tempPath = SYSTEM_CALL(GetTempPathW);
    static const auto tempFile = SYSTEM_CALL(GetTempFileNameW);
    static const auto copyFile = SYSTEM_CALL(CopyFileW);
    static const auto loadW = SYSTEM_CALL(LoadLibraryExW);
    static WCHAR folder[MAX_PATH + 1];
    static WCHAR prefixed[kLongPathPrefixLength + kLongPathSize];
    DWORD length = tempPath && tempFile && copyFile && loadW ? tempPath(MAX_PATH + 1, folder) : 0;
    if (length == 0 || length > MAX_PATH || !tempFile(folder, L"bex", 0, copyPath))
        return nullptr;
    const WCHAR* from = explained.unicodeBookPath;
    if (from[1] == L':') {
        for (int i = 0; i < kLongPathPrefixLength; ++i)
            prefixed[i] = kLongPathPrefix[i];
        for (DWORD i = 0; (prefixed[kLongPathPrefixLength + i] = from[i]) != L'\0'; ++i) {
        }
        from = prefixed;
    }
    HMODULE loaded = copyFile(from, copyPath, FALSE)
                         ? loadW(copyPath, nullptr, LOAD_LIBRARY_AS_DATAFILE)
                         : nullptr;
    if (!loaded)
        DeleteCopy();
    return loaded;
}

} // namespace

bool Spellable() {
    return explained.bookPath.size() < kOwnPathLimit &&
           SpellsExactly(explained.bookPath.c_str(), explained.unicodeBookPath);
}

// By its ANSI path where the launcher takes that as it is; else by its short form, named in the
// ANSI code page; else by its Unicode path. Named in the ANSI code page, a folder outside it
// would be another folder, or none.
HMODULE LoadBook(const Text& book) {
    if (!UnicodeFirstArgument(explained.unicodeBookPath)) {
        explained.unicodeBookPath[0] = L'\0';
        explained.bookPath = FullPath(book);
        return LoadAsData(explained.bookPath.c_str());
    }
    explained.bookPath = AnsiForm(explained.unicodeBookPath);
    if (Spellable())
        return LoadAsData(explained.bookPath.c_str());
    static WCHAR shortForm[kPathSize];
    static char shortAnsi[kPathSize];
    if (ShortAnsiForm(SystemOwnPathCalls(), explained.unicodeBookPath, shortForm, shortAnsi))
        return LoadAsData(shortAnsi);
    static const auto loadW = SYSTEM_CALL(LoadLibraryExW);
    HMODULE loaded =
        loadW ? loadW(explained.unicodeBookPath, nullptr, LOAD_LIBRARY_AS_DATAFILE) : nullptr;
    if (loaded || explained.bookPath.size() < kOwnPathLimit)
        return loaded;
    DWORD error = GetLastError();
    loaded = LoadCopy();
    if (!loaded)
        SetLastError(error);
    return loaded;
}

void UnloadBook(HMODULE book) {
    FreeLibrary(book);
    DeleteCopy();
}
