// The version block reader on any bytes; a block it accepts is changed as
// binding changes it and written, and the written block must read again. Its
// texts, UTF-16 from outside as bookbind.exe's command line is, must pass
// through UTF-8 unchanged, or be refused for a surrogate without its half.
#include "fuzz_input.hpp"
#include "text_encoding.hpp"
#include "version_block.hpp"

#include <cstdlib>

using namespace bookbind;

namespace {

bool holdsLoneSurrogate(const std::u16string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool high = text[i] >= 0xD800 && text[i] < 0xDC00;
        if (high && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            ++i;
        else if (text[i] >= 0xD800 && text[i] < 0xE000)
            return true;
    }
    return false;
}

void checkUtf8RoundTrip(const std::u16string& text) {
    const std::optional<std::string> utf8 = exactUtf8FromUtf16(text);
    if (!utf8) {
        if (!holdsLoneSurrogate(text))
            std::abort();
        return;
    }
    if (holdsLoneSurrogate(text) || utf16FromUtf8(*utf8) != text || utf8FromUtf16(text) != *utf8)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Bytes bytes = fuzzInput(data, size);
    readOrRefuse([&] {
        VersionNode root = readVersionBlock(bytes);
        fixedVersion(root, false);
        fixedVersion(root, true);
        for (const VersionText& t : versionTexts(root))
            checkUtf8RoundTrip(t.text);
        readOrRefuse([&] { setFixedVersion(root, VersionNumber{1, 2, 3, 4}); });
        readOrRefuse([&] { setVersionText(root, u"ProductName", u"Fuzzed"); });
        const Bytes written = writeVersionBlock(root);
        try {
            readVersionBlock(written);
        } catch (const BindError&) {
            std::abort();
        }
    });
    return 0;
}
