// Keeps the Wine prefix's desktop alive while a test starts and ends GUI
// programs one after another. Wine closes the desktop when its last user ends,
// and a program that starts while the next desktop is still coming up may get
// no display driver, so its message boxes return at once instead of showing.
// Usage: keep_desktop SECONDS. Prints "ready" once a window can be made on the
// desktop; exits with 2 when it cannot (a desktop without display driver).
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const unsigned long seconds = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 600;
    HWND probe = CreateWindowExA(0, "STATIC", "keep_desktop", WS_POPUP, 0, 0, 1, 1, nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!probe) {
        std::puts("no display driver");
        return 2;
    }
    std::puts("ready");
    std::fflush(stdout);
    Sleep(seconds * 1000);
    DestroyWindow(probe);
    return 0;
}
