// A string table block (RT_STRING): sixteen strings, each a 16-bit count of
// UTF-16 code units followed by that many units. Block n holds the ids
// 16 (n - 1) to 16 (n - 1) + 15; an empty string is one the table lacks.
#pragma once

#include "pe_image.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace bookbind {

constexpr std::uint16_t kStringType = 6;

using StringBlock = std::array<std::u16string, 16>;

// The id at `index` of block `block`, and the block and index of `id`.
constexpr std::uint16_t stringIdAt(std::uint16_t block, std::size_t index) {
    return static_cast<std::uint16_t>((block - 1) * 16 + index);
}
constexpr std::uint16_t stringBlockOf(std::uint16_t id) {
    return static_cast<std::uint16_t>(id / 16 + 1);
}
constexpr std::size_t stringIndexOf(std::uint16_t id) {
    return id % 16;
}

// Throws BindError when a string runs past the end of the block.
StringBlock readStringBlock(const Bytes& data);
Bytes writeStringBlock(const StringBlock& block);

} // namespace bookbind
