// Stand-in for the Vellora runtime: records the exact command line it was
// started with, in the file that RECORD_ARGS_FILE names or else in
// "<own path>.cmdline", so that a test sees which copy ran and with what.
// Like the runtime, it opens the book its command line names, and records in
// "<that file>.book" whether it could.
#include <windows.h>

namespace {

// The book: the token after the program's, in double quotes.
bool BookPath(const char* line, char* out, int size) {
    const char* p = line;
    if (*p == '"') {
        for (++p; *p && *p != '"'; ++p) {
        }
        if (*p)
            ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t')
            ++p;
    }
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p != '"')
        return false;
    const char* start = ++p;
    while (*p && *p != '"')
        ++p;
    if (*p != '"' || p - start >= size)
        return false;
    lstrcpynA(out, start, static_cast<int>(p - start) + 1);
    return true;
}

// "opened", or why the book could not be opened.
const char* OpenBook(const char* line) {
    static char book[MAX_PATH * 2];
    if (!BookPath(line, book, sizeof book))
        return "no book on the command line";
    HANDLE file = CreateFileA(book, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return "cannot open the book";
    CloseHandle(file);
    return "opened";
}

// Written aside and renamed, so a waiting test never reads half a file. The stand-in may lie in a
// folder the code page cannot spell: its own files are named in Unicode.
bool WriteWhole(const wchar_t* target, const char* text) {
    wchar_t partial[MAX_PATH + 32];
    lstrcpyW(partial, target);
    lstrcatW(partial, L".part");
    HANDLE file = CreateFileW(partial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(lstrlenA(text));
    const BOOL ok = WriteFile(file, text, size, &written, nullptr) && written == size;
    CloseHandle(file);
    return ok && MoveFileExW(partial, target, MOVEFILE_REPLACE_EXISTING);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    wchar_t target[MAX_PATH + 16];
    DWORD length = GetEnvironmentVariableW(L"RECORD_ARGS_FILE", target, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        length = GetModuleFileNameW(nullptr, target, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return 1;
        lstrcatW(target, L".cmdline");
    }
    wchar_t bookTarget[MAX_PATH + 24];
    lstrcpyW(bookTarget, target);
    lstrcatW(bookTarget, L".book");
    // The book's verdict first: a test that has seen the command line may read it at once.
    const char* line = GetCommandLineA();
    if (!WriteWhole(bookTarget, OpenBook(line)) || !WriteWhole(target, line))
        return 1;
    return 0;
}
