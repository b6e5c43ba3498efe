/*
 * Converts one block between its bytes and sixteen strings; reading checks each count against the
 * bytes left before using it, and a written block holds all sixteen counts.
 */
#include "string_table.hpp"

#include "bind_error.hpp"

namespace bookbind {

StringBlock readStringBlock(const Bytes& data) {
    StringBlock block;
    std::size_t at = 0;
    for (std::u16string& text : block) {
        // Writers may leave the trailing empty strings out.
        if (at == data.size())
            break;
        if (data.size() - at < 2)
            throw BindError("a string table block is damaged");
        const std::size_t length = readU16(data, at);
        at += 2;
        // With 5 bytes left only two whole units fit, so a count of 3 is refused.
        if ((data.size() - at) / 2 < length)
            throw BindError("a string table block is damaged");
        for (std::size_t i = 0; i < length; ++i, at += 2)
            text += static_cast<char16_t>(readU16(data, at));
    }
    return block;
}

Bytes writeStringBlock(const StringBlock& block) {
    Bytes out;
    for (const std::u16string& text : block) {
        if (text.size() > 0xFFFF)
            throw BindError("a string table text is too long");
        // An empty string still takes its two-byte count, so later strings keep their ids.
        out.resize(out.size() + 2 + 2 * text.size());
        std::size_t at = out.size() - 2 - 2 * text.size();
        writeU16(out, at, static_cast<std::uint16_t>(text.size()));
        for (char16_t c : text)
            writeU16(out, at += 2, c);
    }
    return out;
}

} // namespace bookbind
