// The runtime's log: every line goes to the log file and, when asked, to the standard output,
// each stamped with the seconds since the log was made.
#pragma once

#include <windows.h>

#include <string>

class RunLog {
  public:
    RunLog();
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    // Starts the log file afresh. Readers may open it while the runtime writes.
    bool open(const std::string& path);
    // Under Wine a program started from a shell has the shell's output even as a GUI program.
    void echoToStandardOutput() { output = GetStdHandle(STD_OUTPUT_HANDLE); }
    void line(const std::string& text);
    const std::string& text() const { return all; }
    // The last line's text, without its time stamp: after a failure, what went wrong.
    const std::string& last() const { return lastText; }

  private:
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE output = nullptr;
    DWORD start;
    std::string all;
    std::string lastText;
};
