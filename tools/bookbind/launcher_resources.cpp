#include "launcher_resources.hpp"

#include "bind_error.hpp"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace bookbind {

namespace {

bool sameIgnoringCase(const std::u16string& a, const std::u16string& b) {
    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char16_t x, char16_t y) { return upper(x) == upper(y); });
}

} // namespace

std::optional<std::string> programName(const std::uint8_t* data, std::size_t size) {
    if (size <= kProgramNameOffset)
        return std::nullopt;
    const char* name = reinterpret_cast<const char*>(data + kProgramNameOffset);
    const void* end = std::memchr(name, '\0', size - kProgramNameOffset);
    if (!end)
        return std::nullopt;
    return std::string(name, static_cast<const char*>(end));
}

bool sameName(const ResourceId& a, const ResourceId& b) {
    return a.isName && b.isName && sameIgnoringCase(a.name, b.name);
}

bool isNamed(const ResourceId& id, const char* name) {
    return id.isName && sameIgnoringCase(id.name, std::u16string(name, name + std::strlen(name)));
}

std::vector<ResourceData> findRcdata(const PeImage& image, const char* name,
                                     std::size_t minimumSize) {
    std::vector<ResourceData> found;
    for (ResourceData& data : image.resources())
        if (!data.type.isName && data.type.number == kRcdataType && isNamed(data.name, name)) {
            if (data.size < minimumSize)
                throw BindError(std::string("resource ") + name + " is too small (" +
                                std::to_string(data.size) + " bytes)");
            found.push_back(std::move(data));
        }
    return found;
}

std::optional<std::uint32_t> readBookLocation(const Bytes& bytes, const PeImage& image) {
    const std::vector<ResourceData> found = findRcdata(image, kBookLocation, 4);
    if (found.empty())
        return std::nullopt;
    const std::uint32_t location = readU32(bytes, found.front().offset);
    for (const ResourceData& data : found)
        if (readU32(bytes, data.offset) != location)
            throw BindError(std::string("the language versions of ") + kBookLocation + " disagree");
    return location;
}

bool isCarriedStringId(std::uint16_t id) {
    return std::find(std::begin(kLoadedStringIds), std::end(kLoadedStringIds), id) !=
           std::end(kLoadedStringIds);
}

} // namespace bookbind
