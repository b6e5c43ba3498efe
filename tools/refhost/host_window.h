// The runtime's window and its message loop. dsInit needs a window, and the library's stream
// timer runs only while this thread dispatches messages.
#pragma once

#include "script_runner.h"

#include <windows.h>

#include <string>

class HostWindow final : public RunHost {
  public:
    ~HostWindow() override;
    bool create(HINSTANCE instance, const std::string& title, int show);
    uint32_t milliseconds() override { return GetTickCount(); }
    bool pump(uint32_t ms) override;
    HWND window() override { return handle; }

  private:
    HWND handle = nullptr;
    bool closed = false;
};
