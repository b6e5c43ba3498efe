#include "user_notice.h"

#include <windows.h>

namespace {

// A log line as a sentence: without the log's "error: ", capitalised, with a full stop.
std::string sentence(std::string text) {
    const std::string prefix = "error: ";
    if (text.compare(0, prefix.size(), prefix) == 0)
        text.erase(0, prefix.size());
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = char(text[0] - 'a' + 'A');
    if (!text.empty() && text.back() != '.')
        text += '.';
    return text;
}

bool hasOutput(HANDLE handle) {
    return handle && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

} // namespace

std::string failureNotice(RunExit exit, const std::string& reason, const std::string& hint,
                          const std::string& logNote) {
    std::string text = exit == runExpectFailed ? "The book's script stopped before its end."
                                               : "VL60 cannot run the book.";
    text += "\r\n\r\n" + sentence(reason);
    if (!hint.empty())
        text += " " + hint;
    if (!logNote.empty())
        text += "\r\n\r\n" + logNote;
    return text;
}

void showFailure(const std::string& caption, const std::string& text) {
    // The book's window, destroyed by now, posted a quit message; a box would take it and end at
    // once.
    MSG quit;
    PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

void tellUser(const std::string& caption, const std::string& text) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (hasOutput(output)) {
        DWORD written;
        WriteFile(output, text.data(), DWORD(text.size()), &written, nullptr);
        return;
    }
    MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}
