// Stand-in for the Vellora runtime: records the exact command line it was
// started with, in the file that RECORD_ARGS_FILE names or else in
// "<own path>.cmdline", so that a test sees which copy ran and with what.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char target[MAX_PATH + 16];
    DWORD length = GetEnvironmentVariableA("RECORD_ARGS_FILE", target, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        length = GetModuleFileNameA(nullptr, target, MAX_PATH);
        if (length == 0 || length >= MAX_PATH)
            return 1;
        lstrcatA(target, ".cmdline");
    }
    // Written aside and renamed, so a waiting test never reads half a file.
    char partial[MAX_PATH + 24];
    lstrcpyA(partial, target);
    lstrcatA(partial, ".part");

    const char* line = GetCommandLineA();
    HANDLE file = CreateFileA(partial, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 1;
    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(lstrlenA(line));
    const BOOL ok = WriteFile(file, line, size, &written, nullptr) && written == size;
    CloseHandle(file);
    if (!ok || !MoveFileExA(partial, target, MOVEFILE_REPLACE_EXISTING))
        return 1;
    return 0;
}
