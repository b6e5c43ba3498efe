#include "unicode_text.h"

namespace {

// One character, a surrogate pair counting as one: its ANSI bytes when they read back exactly.
bool SpelledCharacter(const WCHAR* c, int units, char* out, int* length) {
    static WCHAR back[2];
    *length = WideCharToMultiByte(CP_ACP, 0, c, units, out, 8, nullptr, nullptr);
    return *length > 0 && MultiByteToWideChar(CP_ACP, 0, out, *length, back, 2) == units &&
           back[0] == c[0] && (units == 1 || back[1] == c[1]);
}

} // namespace

Text AnsiForm(const WCHAR* path) {
    Text ansi;
    int size = WideCharToMultiByte(CP_ACP, 0, path, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return ansi;
    WideCharToMultiByte(CP_ACP, 0, path, -1, ansi.Buffer(size - 1), size, nullptr, nullptr);
    ansi.Resize(size - 1);
    return ansi;
}

Text UnicodeText(const WCHAR* path) {
    Text text;
    for (const WCHAR* c = path; *c;) {
        int units = (c[0] >= 0xD800 && c[0] < 0xDC00 && c[1] >= 0xDC00 && c[1] < 0xE000) ? 2 : 1;
        char bytes[8];
        int length;
        if (SpelledCharacter(c, units, bytes, &length)) {
            text.Append(bytes, length);
        } else {
            unsigned long code =
                units == 2 ? 0x10000 + ((c[0] - 0xD800UL) << 10) + (c[1] - 0xDC00) : c[0];
            text += "<U+" + Hex(code, 4) + ">";
        }
        c += units;
    }
    return text;
}
