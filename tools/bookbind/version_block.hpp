// A version resource (VS_VERSIONINFO): a tree of nodes, each a length, a
// value length, a type, a key, a value and its children, every part on a
// 4-byte boundary. The root's value is the fixed part with the version
// numbers; its child "StringFileInfo" holds one table of texts per language.
#pragma once

#include "pe_image.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bookbind {

using VersionNumber = std::array<std::uint16_t, 4>;

struct VersionNode {
    std::u16string key;
    std::uint16_t type = 0;        // 1: the value is text
    std::uint16_t valueLength = 0; // as stored: characters for text, bytes otherwise
    Bytes value;
    std::vector<VersionNode> children;
};

// A text of one language's table, e.g. table "040904E4", key "CompanyName".
struct VersionText {
    std::u16string table;
    std::u16string key;
    std::u16string text;
};

// "A.B.C.D", four decimal numbers from 0 to 65535; nothing when malformed.
std::optional<VersionNumber> parseVersionNumber(const std::string& text);
std::string versionNumberText(const VersionNumber& number);

// Throws BindError when the block is damaged.
VersionNode readVersionBlock(const Bytes& data);
Bytes writeVersionBlock(const VersionNode& root);

// Sets `key` to `text` in every language's table, adding it where missing.
void setVersionText(VersionNode& root, const std::u16string& key, const std::u16string& text);

// Sets the file and the product version numbers of the fixed part.
void setFixedVersion(VersionNode& root, const VersionNumber& number);

// The file (or product) version number of the fixed part, if it has one.
std::optional<VersionNumber> fixedVersion(const VersionNode& root, bool product);

std::vector<VersionText> versionTexts(const VersionNode& root);

} // namespace bookbind
