/*
 * Gives the bench a window and a message loop that times timer callbacks. The loop sleeps until a
 * message or the deadline, empties the queue, and records each thread timer's dispatch with the
 * position before and after it. Those two positions then tell whether the dispatch moved into the
 * other half of a buffer.
 */
#include "host_window.h"

#include "bench_clock.h"

namespace {

const char kWindowClass[] = "VelloraBenchHost";

bool registerClassOnce() {
    // The static's initializer runs once, so later calls get the first result, a failure included.
    static const bool registered = [] {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassA(&windowClass) != 0;
    }();
    return registered;
}

} // namespace

HostWindow::~HostWindow() {
    if (window_)
        DestroyWindow(window_);
}

bool HostWindow::create(std::string& error) {
    if (!registerClassOnce()) {
        error = "cannot register the host window class, error " + std::to_string(GetLastError());
        return false;
    }
    HINSTANCE instance = GetModuleHandleA(nullptr);
    window_ = CreateWindowExA(0, kWindowClass, "Vellora bench", WS_OVERLAPPEDWINDOW, 0, 0, 64, 64,
                              nullptr, nullptr, instance, nullptr);
    // Without a display there is no desktop to own a window; a message-only one serves the
    // device as well.
    if (!window_)
        window_ = CreateWindowExA(0, kWindowClass, "Vellora bench", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, instance, nullptr);
    if (!window_)
        error = "cannot create the host window, error " + std::to_string(GetLastError());
    return window_ != nullptr;
}

std::vector<TimerDispatch> pumpMessages(double seconds, const PositionProbe& probe,
                                        const DispatchHook& after) {
    std::vector<TimerDispatch> dispatches;
    long long start = clockTicks();
    for (double left = seconds; left > 0; left = seconds - secondsSince(start)) {
        // The added millisecond makes up for the cast rounding down: 0.4 ms left would otherwise
        // wait 0 and spin.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left * 1000) + 1,
                                  QS_ALLINPUT);
        MSG message;
        // Empties the queue before waiting again, since the wait does not wake for messages
        // already seen. The deadline is checked only between such rounds.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            // A timer set without a window posts WM_TIMER with a null hwnd; only those are timed.
            if (message.message != WM_TIMER || message.hwnd) {
                TranslateMessage(&message);
                DispatchMessageA(&message);
                continue;
            }
            TimerDispatch d = {};
            d.positionBefore = probe ? probe() : 0;
            long long before = clockTicks();
            DispatchMessageA(&message);
            d.seconds = ticksToSeconds(clockTicks() - before);
            d.positionAfter = probe ? probe() : 0;
            dispatches.push_back(d);
            if (after)
                after(d);
        }
    }
    return dispatches;
}

// With halves of 100 bytes, 90 to 110 and 190 to 210 both count, the second wrapping to 10. A move
// from 90 to 290 crosses a whole buffer and does not count.
bool refilledAHalf(const TimerDispatch& dispatch, DWORD halfBytes) {
    auto inSecondHalf = [halfBytes](DWORD position) {
        return position % (2 * halfBytes) >= halfBytes;
    };
    return inSecondHalf(dispatch.positionBefore) != inSecondHalf(dispatch.positionAfter);
}
