/*
 * Builds the whole output with \r\n line ends first, then hands it to WriteFile in one call.
 */
#include "console_text.h"

void Write(DWORD stream, const Text& text) {
    Text bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n')
            bytes += '\r';
        bytes += text[i];
    }
    DWORD written;
    WriteFile(GetStdHandle(stream), bytes.c_str(), static_cast<DWORD>(bytes.size()), &written,
              nullptr);
}
