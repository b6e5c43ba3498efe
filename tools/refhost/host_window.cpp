/*
 * Gives the runtime a window and runs its message loop in slices of time. Destroying the window
 * makes windowProc post WM_QUIT; pump notes that in closed and from then on returns false. create
 * must succeed before window() gives a usable handle.
 */
#include "host_window.h"

namespace {

const char className[] = "VelloraRefHost";

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

HostWindow::~HostWindow() {
    // The user may have closed the window already, leaving a handle to a window that is gone.
    if (handle && IsWindow(handle))
        DestroyWindow(handle);
}

bool HostWindow::create(HINSTANCE instance, const std::string& title, int show) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    windowClass.hbrBackground = HBRUSH(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className;
    if (!RegisterClassA(&windowClass))
        return false;
    handle = CreateWindowExA(0, className, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, 480, 200, nullptr, nullptr, instance, nullptr);
    if (handle) {
        ShowWindow(handle, show);
        return true;
    }
    // Without a desktop (a machine with no display) only a message-only window can be had; it
    // serves the sound device as well.
    handle = CreateWindowExA(0, className, title.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                             instance, nullptr);
    return handle != nullptr;
}

// Waiting messages are handled even when ms is 0.
bool HostWindow::pump(uint32_t ms) {
    uint32_t start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT)
                closed = true;
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        if (closed)
            return false;
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        uint32_t elapsed = GetTickCount() - start;
        if (elapsed >= ms)
            return true;
        // Sleeps for the rest of the time, but wakes for new messages so that they are dispatched
        // without delay.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms - elapsed, QS_ALLINPUT);
    }
}
