#include "trace.h"

namespace {

constexpr size_t kLabelWidth = 18;

Text deferredLine;

// A console shows the OEM character set; a file or pipe gets the ANSI text the launcher uses.
void Write(const Text& text) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    Text bytes = text;
    char* data = bytes.Buffer(bytes.size());
    if (GetConsoleMode(out, &mode))
        CharToOemBuffA(data, data, static_cast<DWORD>(bytes.size()));
    DWORD written;
    WriteFile(out, data, static_cast<DWORD>(bytes.size()), &written, nullptr);
}

Text Formatted(const Text& label, const Text& text) {
    Text line = label;
    // A label of 5 characters gets 13 blanks; one of 18 or more still gets one, so label and text
    // stay apart.
    line.Append(label.size() < kLabelWidth ? kLabelWidth - label.size() : 1, ' ');
    return line + text + "\r\n";
}

// The description with each insert (%1, or %1!s! with its format) replaced by subject. The
// inserts come back as they stand, since the system is given nothing to fill them with.
Text Filled(const char* description, DWORD length, const Text& subject) {
    Text text;
    for (DWORD i = 0; i < length; ++i) {
        if (description[i] != '%' || i + 1 >= length || description[i + 1] < '1' ||
            description[i + 1] > '9') {
            text += description[i];
            continue;
        }
        for (++i; i + 1 < length && description[i + 1] >= '0' && description[i + 1] <= '9'; ++i) {
        }
        if (i + 1 < length && description[i + 1] == '!') {
            for (i += 2; i < length && description[i] != '!'; ++i) {
            }
        }
        text += subject;
    }
    return text;
}

} // namespace

Text Bracketed(const Text& text) {
    Text shown = "[";
    for (size_t i = 0; i < text.size(); ++i) {
        // Unsigned, as a signed char holding 0x80 or above would be negative and pass for a
        // control character.
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r')
            shown += "<CR>";
        else if (c == '\n')
            shown += "<LF>";
        else if (c == '\t')
            shown += "<TAB>";
        else if (c < 0x20 || c == 0x7F)
            shown += "<0x" + Hex(c, 2) + ">";
        else
            shown += static_cast<char>(c);
    }
    return shown + "]";
}

Text ErrorText(DWORD error, const Text& subject) {
    char description[256];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, description, sizeof description, nullptr);
    while (length > 0 && (description[length - 1] == '\r' || description[length - 1] == '\n' ||
                          description[length - 1] == ' '))
        --length;
    Text text = "error " + Decimal(error);
    if (length > 0)
        text += " (" + Filled(description, length, subject) + ")";
    return text;
}

void Line(const Text& label, const Text& text) {
    FlushDeferred();
    Write(Formatted(label, text));
}

void Heading(const char* title) {
    FlushDeferred();
    Write("\r\n" + Text(title) + "\r\n");
}

void Defer(const Text& label, const Text& text) {
    FlushDeferred();
    deferredLine = Formatted(label, text);
}

void CancelDeferred() {
    deferredLine = Text();
}

void FlushDeferred() {
    if (deferredLine.empty())
        return;
    // Write, not Line: Line would call FlushDeferred again with the line still held.
    Write(deferredLine);
    deferredLine = Text();
}
