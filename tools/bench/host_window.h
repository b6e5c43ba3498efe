// The bench plays the host: a hidden window for dsInit, and the message loop of the same thread,
// which is where the library's stream timer runs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class HostWindow {
  public:
    HostWindow() = default;
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow();

    bool create(std::string& error);
    HWND handle() const { return window_; }

  private:
    HWND window_ = nullptr;
};

// One dispatch of a timer message that has no window (the library's stream timer is such).
struct TimerDispatch {
    double seconds;
    DWORD positionBefore;
    DWORD positionAfter;
};

// Whether a dispatch refilled a half of a stream buffer of `halfBytes` halves. The position is
// the cursor the latest tick recorded plus whole buffer lengths, so the half the cursor lies in
// tells even after a loop seam set the count of wraps back to 0.
bool refilledAHalf(const TimerDispatch& dispatch, DWORD halfBytes);

using PositionProbe = std::function<DWORD()>;
using DispatchHook = std::function<void(const TimerDispatch&)>;

// Retrieves and dispatches the thread's messages for `seconds`. Every windowless timer dispatch
// is timed on its own; `probe`, when given, is read just before and just after it, outside the
// timed span, and `after`, when given, is called after it with its timing.
std::vector<TimerDispatch> pumpMessages(double seconds, const PositionProbe& probe,
                                        const DispatchHook& after = nullptr);
