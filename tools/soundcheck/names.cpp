#include "names.h"

#include <dsound.h>

#include <stdio.h>

namespace {

template <typename Number> std::string hex(const char* pattern, Number value) {
    char text[16];
    snprintf(text, sizeof text, pattern, value);
    return text;
}

} // namespace

std::string fourccText(FOURCC id) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = static_cast<char>(id >> shift);
        if (c < 0x20 || c > 0x7E)
            return hex("0x%08lX", static_cast<unsigned long>(id));
        text += c;
    }
    return "'" + text + "'";
}

std::string formatTagName(WORD tag) {
    static const struct {
        WORD tag;
        const char* name;
    } names[] = {
        {0x0001, "PCM"},          {0x0002, "Microsoft ADPCM"},
        {0x0003, "IEEE float"},   {0x0006, "A-law"},
        {0x0007, "mu-law"},       {0x0011, "IMA ADPCM"},
        {0x0031, "GSM 6.10"},     {0x0050, "MPEG"},
        {0x0055, "MPEG layer 3"}, {0xFFFE, "extensible"},
    };
    for (const auto& n : names)
        if (n.tag == tag)
            return n.name;
    return "";
}

std::string resultText(HRESULT result) {
    static const struct {
        HRESULT result;
        const char* name;
    } names[] = {
        {DSERR_ALLOCATED, "DSERR_ALLOCATED"},
        {DSERR_BADFORMAT, "DSERR_BADFORMAT"},
        {DSERR_CONTROLUNAVAIL, "DSERR_CONTROLUNAVAIL"},
        {DSERR_GENERIC, "DSERR_GENERIC"},
        {DSERR_INVALIDCALL, "DSERR_INVALIDCALL"},
        {DSERR_INVALIDPARAM, "DSERR_INVALIDPARAM"},
        {DSERR_NODRIVER, "DSERR_NODRIVER"},
        {DSERR_OUTOFMEMORY, "DSERR_OUTOFMEMORY"},
        {DSERR_PRIOLEVELNEEDED, "DSERR_PRIOLEVELNEEDED"},
        {DSERR_UNSUPPORTED, "DSERR_UNSUPPORTED"},
    };
    const std::string number = hex("0x%08lX", static_cast<unsigned long>(result));
    for (const auto& n : names)
        if (n.result == result)
            return std::string(n.name) + " (" + number + ")";
    return number;
}
