#include "text_encoding.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <io.h>
#endif

#include <algorithm>

namespace bookbind {

namespace {

// How many continuation bytes follow a UTF-8 lead byte; -1 for a byte that
// cannot lead (a continuation byte, or one that only starts overlong forms or
// values above U+10FFFF).
int continuationCount(unsigned char lead) {
    if (lead < 0x80)
        return 0;
    if (lead < 0xC2)
        return -1;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    return lead < 0xF5 ? 3 : -1;
}

// UTF-8 of UTF-16 text with each lone surrogate as `lone`; nothing at the first one when `lone`
// is empty.
std::optional<std::string> utf8Of(const std::u16string& text, std::optional<char32_t> lone) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t value = text[i];
        const bool high = value >= 0xD800 && value < 0xDC00;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            value = 0x10000 + ((value - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (value >= 0xD800 && value < 0xE000) {
            if (!lone)
                return std::nullopt;
            value = *lone;
        }
        if (value < 0x80) {
            out += static_cast<char>(value);
        } else if (value < 0x800) {
            out += static_cast<char>(0xC0 | value >> 6);
            out += static_cast<char>(0x80 | (value & 0x3F));
        } else if (value < 0x10000) {
            out += static_cast<char>(0xE0 | value >> 12);
            out += static_cast<char>(0x80 | (value >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (value & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | value >> 18);
            out += static_cast<char>(0x80 | (value >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (value >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (value & 0x3F));
        }
    }
    return out;
}

} // namespace

std::optional<std::u16string> utf16FromUtf8(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const int extra = continuationCount(lead);
        // Equal counts also fail: the lead byte itself takes one of the bytes left.
        if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra))
            return std::nullopt;
        // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three continuation
        // bytes. E2 82 AC gives 2, then 0x82, then 0x20AC.
        char32_t value = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            value = value << 6 | (next & 0x3F);
        }
        // The least value each length may encode: E0 80 AF decodes to 0x2F, below 0x800, and is
        // refused as overlong.
        const char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000))
            return std::nullopt;
        // U+1F600 leaves 0xF600 after the subtraction and becomes D83D DE00.
        if (value >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(value);
        }
        i += extra + 1;
    }
    return out;
}

std::optional<std::string> exactUtf8FromUtf16(const std::u16string& text) {
    return utf8Of(text, std::nullopt);
}

std::string utf8FromUtf16(const std::u16string& text) {
    return *utf8Of(text, 0xFFFD);
}

#ifdef _WIN32

std::wstring wideFromUtf8(const std::string& text) {
    if (text.empty())
        return {};
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &wide[0], units);
    return wide;
}

namespace {

// The ANSI code page's bytes for `units` UTF-16 units, when they read back as exactly those.
std::optional<std::string> spelled(const wchar_t* text, int units) {
    if (units == 0)
        return std::string();
    const UINT page = GetACP();
    // UTF-8 as the ANSI code page (a choice of newer Windows) spells everything.
    const DWORD flags = page == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
    BOOL lost = FALSE;
    BOOL* lostFlag = page == CP_UTF8 ? nullptr : &lost;
    const int size = WideCharToMultiByte(page, flags, text, units, nullptr, 0, nullptr, lostFlag);
    if (size <= 0 || lost)
        return std::nullopt;
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(page, flags, text, units, &out[0], size, nullptr, lostFlag);
    std::wstring back(static_cast<std::size_t>(units) + 1, L'\0');
    const int read = MultiByteToWideChar(page, 0, out.data(), size, &back[0], units + 1);
    if (lost || read != units || back.compare(0, read, text, units) != 0)
        return std::nullopt;
    return out;
}

// The text in the ANSI code page, with <U+XXXX> for each character that code page cannot spell.
std::string shownInCodePage(const std::string& text) {
    const std::wstring wide = wideFromUtf8(text);
    if (const std::optional<std::string> whole =
            spelled(wide.data(), static_cast<int>(wide.size())))
        return *whole;
    std::string out;
    for (std::size_t i = 0; i < wide.size();) {
        const bool pair = wide[i] >= 0xD800 && wide[i] < 0xDC00 && i + 1 < wide.size() &&
                          wide[i + 1] >= 0xDC00 && wide[i + 1] < 0xE000;
        const int units = pair ? 2 : 1;
        if (const std::optional<std::string> one = spelled(&wide[i], units)) {
            out += *one;
        } else {
            const unsigned long code =
                pair ? 0x10000 + ((wide[i] - 0xD800UL) << 10) + (wide[i + 1] - 0xDC00) : wide[i];
            char name[16];
            std::snprintf(name, sizeof name, "<U+%04lX>", code);
            out += name;
        }
        i += static_cast<std::size_t>(units);
    }
    return out;
}

} // namespace

std::optional<std::string> codePageText(const std::string& text) {
    if (!utf16FromUtf8(text))
        return std::nullopt;
    const std::wstring wide = wideFromUtf8(text);
    return spelled(wide.data(), static_cast<int>(wide.size()));
}

std::string textFromCodePage(const std::string& bytes) {
    if (bytes.empty())
        return bytes;
    const int units =
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string utf16(static_cast<std::size_t>(units), u'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                        reinterpret_cast<wchar_t*>(&utf16[0]), units);
    return utf8FromUtf16(utf16);
}

void writeText(std::FILE* stream, const std::string& text) {
    std::fflush(stream);
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
        const std::wstring wide = wideFromUtf8(text);
        // In pieces: older consoles refuse one write of much more than this.
        for (std::size_t at = 0; at < wide.size();) {
            const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(wide.size() - at, 4096));
            DWORD written = 0;
            if (!WriteConsoleW(handle, wide.data() + at, piece, &written, nullptr) || !written)
                return;
            at += written;
        }
        return;
    }
    const std::string shown = shownInCodePage(text);
    std::fwrite(shown.data(), 1, shown.size(), stream);
}

#else

std::optional<std::string> codePageText(const std::string& text) {
    return text;
}

std::string textFromCodePage(const std::string& bytes) {
    return bytes;
}

void writeText(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

#endif

} // namespace bookbind
