/*
 * Parses a version resource into a tree of nodes, lets callers read or edit it, and serializes it
 * again. Stored node lengths serve only while reading and are computed afresh when writing, so
 * edits need not maintain them; valueLength is kept in the node, and code that changes a value's
 * size must set it to match. Reading and writing both recurse and align offsets from the start of
 * the byte block, which is why the root has to begin at offset zero.
 */
#include "version_block.hpp"

#include "bind_error.hpp"

#include <algorithm>
#include <cstdlib>

namespace bookbind {

namespace {

constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BDu;
constexpr std::size_t kFixedInfoSize = 52;
constexpr std::size_t kFileVersionAt = 8;
constexpr std::size_t kProductVersionAt = 16;

[[noreturn]] void damagedVersion() {
    throw BindError("the version resource is damaged");
}

std::size_t align4(std::size_t offset) {
    return (offset + 3) & ~std::size_t{3};
}

// Reads the node at `at`, which must not lie past `limit`, the end of its parent. Each node must
// fit in its parent, so a child's stored length cannot lead outside the block.
VersionNode readVersionNode(const Bytes& bytes, std::size_t at, std::size_t limit) {
    if (limit - at < 6)
        damagedVersion();
    const std::size_t length = readU16(bytes, at);
    if (length < 6 || length > limit - at)
        damagedVersion();
    const std::size_t end = at + length;
    VersionNode node;
    node.valueLength = readU16(bytes, at + 2);
    node.type = readU16(bytes, at + 4);
    std::size_t pos = at + 6;
    for (;; pos += 2) {
        if (end - pos < 2)
            damagedVersion();
        if (const char16_t c = readU16(bytes, pos))
            node.key += c;
        else
            break;
    }
    // Padding may be missing after a node's last part, so the aligned offset is held to the node's
    // end; otherwise `end - pos` below would wrap.
    pos = std::min(align4(pos + 2), end);
    // Some writers count a text's length in bytes: a value never runs past its node.
    const std::size_t valueSize =
        std::min<std::size_t>(node.type == 1 ? 2u * node.valueLength : node.valueLength, end - pos);
    // A six-character text stored with length 12 asks for 24 bytes; if the node has 12 left, those
    // are taken and valueLength becomes 6.
    node.value.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                      bytes.begin() + static_cast<std::ptrdiff_t>(pos + valueSize));
    // A cut value keeps the length it has, so that a rewritten node's children
    // are not read as part of it.
    if (valueSize < (node.type == 1 ? 2u * node.valueLength : node.valueLength))
        node.valueLength =
            static_cast<std::uint16_t>(node.type == 1 ? (valueSize + 1) / 2 : valueSize);
    // Alignment can carry pos past end, so that is tested before subtracting. Fewer than six bytes
    // cannot hold a node's header and are ignored. A child's length is at least 6, so each turn
    // moves forward.
    for (pos = align4(pos + valueSize); pos < end && end - pos >= 6;) {
        node.children.push_back(readVersionNode(bytes, pos, end));
        pos = align4(pos + readU16(bytes, pos));
    }
    return node;
}

void appendU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The header's six bytes are reserved first and filled last, once the length is known. Padding
// goes in front of each child, so a node's length leaves out the padding that follows it, while
// its parent's length covers the gaps between children.
void appendVersionNode(Bytes& out, const VersionNode& node) {
    const std::size_t start = out.size();
    out.resize(start + 6);
    for (char16_t c : node.key)
        appendU16(out, c);
    appendU16(out, 0);
    out.resize(align4(out.size()));
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const VersionNode& child : node.children) {
        out.resize(align4(out.size()));
        appendVersionNode(out, child);
    }
    const std::size_t length = out.size() - start;
    if (length > 0xFFFF)
        throw BindError("the version texts are too long: the version resource would take " +
                        std::to_string(length) + " bytes, and it holds at most 65535");
    writeU16(out, start, static_cast<std::uint16_t>(length));
    writeU16(out, start + 2, node.valueLength);
    writeU16(out, start + 4, node.type);
}

std::u16string textOf(const VersionNode& node) {
    std::u16string text;
    for (std::size_t i = 0; i + 1 < node.value.size(); i += 2) {
        const char16_t c = readU16(node.value, i);
        if (c == 0)
            break;
        text += c;
    }
    return text;
}

VersionNode* child(VersionNode& node, const std::u16string& key) {
    for (VersionNode& c : node.children)
        if (c.key == key)
            return &c;
    return nullptr;
}

// The size is tested first, so that reads and writes of the version numbers stay inside the value.
bool hasFixedInfo(const VersionNode& root) {
    return root.value.size() >= kFixedInfoSize && readU32(root.value, 0) == kFixedInfoSignature;
}

} // namespace

std::optional<VersionNumber> parseVersionNumber(const std::string& text) {
    VersionNumber number{};
    std::size_t at = 0;
    for (std::size_t part = 0; part < number.size(); ++part) {
        // The last part runs to the end of the text, so a fifth number fails on its dot. At most
        // five digits keeps strtoul in range; 65536 passes that test and fails the next.
        const std::size_t end = part + 1 < number.size() ? text.find('.', at) : text.size();
        if (end == std::string::npos || end == at || end - at > 5 ||
            text.find_first_not_of("0123456789", at) < end)
            return std::nullopt;
        const unsigned long value = std::strtoul(text.substr(at, end - at).c_str(), nullptr, 10);
        if (value > 0xFFFF)
            return std::nullopt;
        number[part] = static_cast<std::uint16_t>(value);
        at = end + 1;
    }
    return number;
}

std::string versionNumberText(const VersionNumber& number) {
    return std::to_string(number[0]) + "." + std::to_string(number[1]) + "." +
           std::to_string(number[2]) + "." + std::to_string(number[3]);
}

VersionNode readVersionBlock(const Bytes& data) {
    return readVersionNode(data, 0, data.size());
}

Bytes writeVersionBlock(const VersionNode& root) {
    Bytes out;
    appendVersionNode(out, root);
    return out;
}

void setVersionText(VersionNode& root, const std::u16string& key, const std::u16string& text) {
    VersionNode* strings = child(root, u"StringFileInfo");
    if (!strings || strings->children.empty())
        throw BindError("the launcher's version resource has no table of texts");
    for (VersionNode& table : strings->children) {
        VersionNode* entry = child(table, key);
        if (!entry) {
            table.children.push_back({key, 1, 0, {}, {}});
            // The pointer is taken after push_back, which may move the table's entries.
            entry = &table.children.back();
        }
        entry->type = 1;
        entry->value.clear();
        // The terminating zero is stored and counted: "1.0" takes 8 bytes and has valueLength 4. A
        // count too large for 16 bits is capped, and writing such a text then fails on the node's
        // length.
        for (char16_t c : text + u'\0')
            appendU16(entry->value, c);
        entry->valueLength =
            static_cast<std::uint16_t>(std::min<std::size_t>(text.size() + 1, 0xFFFF));
    }
}

void setFixedVersion(VersionNode& root, const VersionNumber& number) {
    if (!hasFixedInfo(root))
        throw BindError("the launcher's version resource has no fixed part");
    for (std::size_t at : {kFileVersionAt, kProductVersionAt}) {
        writeU32(root.value, at, std::uint32_t{number[0]} << 16 | number[1]);
        writeU32(root.value, at + 4, std::uint32_t{number[2]} << 16 | number[3]);
    }
}

std::optional<VersionNumber> fixedVersion(const VersionNode& root, bool product) {
    if (!hasFixedInfo(root))
        return std::nullopt;
    const std::size_t at = product ? kProductVersionAt : kFileVersionAt;
    const std::uint32_t high = readU32(root.value, at);
    const std::uint32_t low = readU32(root.value, at + 4);
    return VersionNumber{static_cast<std::uint16_t>(high >> 16), static_cast<std::uint16_t>(high),
                         static_cast<std::uint16_t>(low >> 16), static_cast<std::uint16_t>(low)};
}

std::vector<VersionText> versionTexts(const VersionNode& root) {
    std::vector<VersionText> texts;
    for (const VersionNode& strings : root.children)
        if (strings.key == u"StringFileInfo")
            for (const VersionNode& table : strings.children)
                for (const VersionNode& entry : table.children)
                    texts.push_back({table.key, entry.key, textOf(entry)});
    return texts;
}

} // namespace bookbind
