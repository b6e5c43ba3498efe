/*
 * Converts text between UTF-8, UTF-16 and the Windows ANSI code page. The two UTF conversions are
 * done by hand and do not depend on the platform: utf16FromUtf8 refuses malformed input outright,
 * while utf8FromUtf16 replaces what it cannot encode. The argument and console conversions go
 * through recode on Windows, with UTF-16 in between, and return their text as it is elsewhere.
 */
#include "text_encoding.hpp"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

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

#ifdef _WIN32
// Each conversion is called twice, first for the length and then to fill a buffer of that length.
// Explicit lengths keep terminators out of the counts. Empty text returns early because the
// Windows calls reject a length of zero, and the last two arguments stay null because
// WideCharToMultiByte demands that for UTF-8.
std::string recode(const std::string& text, UINT from, UINT to) {
    if (text.empty())
        return text;
    const int wide =
        MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring utf16(static_cast<std::size_t>(wide), L'\0');
    MultiByteToWideChar(from, 0, text.data(), static_cast<int>(text.size()), &utf16[0], wide);
    const int narrow = WideCharToMultiByte(to, 0, utf16.data(), wide, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(narrow), '\0');
    WideCharToMultiByte(to, 0, utf16.data(), wide, &out[0], narrow, nullptr, nullptr);
    return out;
}
#endif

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

std::string utf8FromUtf16(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t value = text[i];
        const bool high = value >= 0xD800 && value < 0xDC00;
        // Taking the low half advances i, so the pair is read once; a high surrogate without one
        // falls to the next branch.
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            value = 0x10000 + ((value - 0xD800) << 10) + (text[++i] - 0xDC00);
        else if (value >= 0xD800 && value < 0xE000)
            value = 0xFFFD;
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

#ifdef _WIN32
std::string textFromArgument(const std::string& argument) {
    return recode(argument, CP_ACP, CP_UTF8);
}
std::string textForConsole(const std::string& text) {
    return recode(text, CP_UTF8, CP_ACP);
}
#else
std::string textFromArgument(const std::string& argument) {
    return argument;
}
std::string textForConsole(const std::string& text) {
    return text;
}
#endif

} // namespace bookbind
