// What the runtime tells its user besides the log: a failure in one message box, and the texts
// of --help and --version where they can be seen.
#pragma once

#include "script_runner.h"

#include <string>

// The text of the failure box: what went wrong (the log's last line, as `reason`), a hint where
// one helps, and `logNote`, which says where the log is or why there is none.
std::string failureNotice(RunExit exit, const std::string& reason, const std::string& hint,
                          const std::string& logNote);

// One box with the error icon; it returns when the user closes it.
void showFailure(const std::string& caption, const std::string& text);

// Writes the text to the standard output when there is one (a console, a file or a pipe). A
// program of the GUI subsystem started from a command prompt has none: the text then goes into a
// box, since nothing written would be seen.
void tellUser(const std::string& caption, const std::string& text);
