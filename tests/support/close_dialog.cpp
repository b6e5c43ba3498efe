// Waits for a message box ("#32770" dialog), prints its caption and text and
// presses OK. Usage: close_dialog [TIMEOUT_MS] (default 10000). Exit code 0
// when a box was closed, 1 when none appeared in time.
// Output, byte for byte: "CAPTION:" caption "\n" "TEXT:" text.
#include <windows.h>

#include <cstdlib>

namespace {

void writeOut(const char* text) {
    DWORD written;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(lstrlenA(text)), &written,
              nullptr);
}

} // namespace

int main(int argc, char** argv) {
    const DWORD timeout = argc > 1 ? static_cast<DWORD>(std::strtoul(argv[1], nullptr, 10)) : 10000;
    const DWORD start = GetTickCount();
    for (;;) {
        // A box still being built is invisible and may lack its text.
        HWND box = FindWindowA("#32770", nullptr);
        if (box && IsWindowVisible(box)) {
            static char caption[512];
            static char text[2048];
            GetWindowTextA(box, caption, sizeof caption);
            GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
            PostMessageA(box, WM_COMMAND, IDOK, 0);
            writeOut("CAPTION:");
            writeOut(caption);
            writeOut("\nTEXT:");
            writeOut(text);
            return 0;
        }
        if (GetTickCount() - start > timeout) {
            writeOut("no dialog appeared\n");
            return 1;
        }
        Sleep(50);
    }
}
