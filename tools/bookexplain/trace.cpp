#include "trace.h"

#include <stdio.h>

namespace {

constexpr size_t kLabelWidth = 18;

std::string deferredLine;

// A console shows the OEM character set; a file or pipe gets the ANSI text the launcher uses.
void Write(const std::string& text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    std::string bytes = text;
    if (GetConsoleMode(out, &mode))
        CharToOemBuffA(bytes.data(), bytes.data(), static_cast<DWORD>(bytes.size()));
    DWORD written;
    WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::string Formatted(const std::string& label, const std::string& text) {
    std::string line = label;
    line.append(label.size() < kLabelWidth ? kLabelWidth - label.size() : 1, ' ');
    return line + text + "\r\n";
}

} // namespace

std::string Bracketed(const std::string& text) {
    std::string shown = "[";
    for (unsigned char c : text) {
        if (c == '\r') {
            shown += "<CR>";
        } else if (c == '\n') {
            shown += "<LF>";
        } else if (c == '\t') {
            shown += "<TAB>";
        } else if (c < 0x20 || c == 0x7F) {
            char code[8];
            snprintf(code, sizeof code, "<0x%02X>", c);
            shown += code;
        } else {
            shown += static_cast<char>(c);
        }
    }
    return shown + "]";
}

std::string ErrorText(DWORD error) {
    char description[256] = "";
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, description, sizeof description, nullptr);
    while (length > 0 && (description[length - 1] == '\r' || description[length - 1] == '\n' ||
                          description[length - 1] == ' '))
        --length;
    std::string text = "error " + std::to_string(error);
    if (length > 0)
        text += " (" + std::string(description, length) + ")";
    return text;
}

void Line(const std::string& label, const std::string& text) {
    FlushDeferred();
    Write(Formatted(label, text));
}

void Heading(const char* title) {
    FlushDeferred();
    Write(std::string("\r\n") + title + "\r\n");
}

void Defer(const std::string& label, const std::string& text) {
    FlushDeferred();
    deferredLine = Formatted(label, text);
}

void CancelDeferred() {
    deferredLine.clear();
}

void FlushDeferred() {
    if (deferredLine.empty())
        return;
    Write(deferredLine);
    deferredLine.clear();
}
