// Runs a parsed script against the bound library on the window's thread.
#pragma once

#include "mixdeck_bind.h"
#include "run_log.h"
#include "script.h"
#include "sound_folder.h"

#include <cstdint>

// What the runner needs from the thread it runs on.
class RunHost {
  public:
    virtual ~RunHost() = default;
    virtual uint32_t milliseconds() = 0;
    // Dispatches the thread's messages for up to ms milliseconds (0: only those waiting); false
    // once the window has been closed.
    virtual bool pump(uint32_t ms) = 0;
    virtual HWND window() = 0;
};

enum RunExit {
    runCompleted = 0,
    runBookError = 1,    // the command line, the book or its script is unusable
    runLibraryError = 2, // mixdeck.dll cannot be loaded or lacks an export
    runExpectFailed = 3, // a call answered other than the script expected
};

// Runs every command in order, logging each call with its result. Stops at the first failed
// expect, or when the window is closed (which ends the book like its last line).
RunExit runScript(const std::vector<Command>& commands, const MixdeckExports& api,
                  const SoundFolder& files, RunHost& host, RunLog& log);
