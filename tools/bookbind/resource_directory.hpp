// A file's resources as values, and the resource directory that holds them:
// the three-level tree of types, names and languages, its data entries, its
// names and the data itself, laid out for the address it will load at.
#pragma once

#include "pe_image.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace bookbind {

struct Resource {
    ResourceId type;
    ResourceId name;
    std::uint16_t language;
    std::uint32_t codePage;
    Bytes data;
};

// True when the resource's type is the numbered type `type`.
inline bool isType(const Resource& r, std::uint16_t type) {
    return !r.type.isName && r.type.number == type;
}

// A resource type or name as the binder's reports print it: its number, or
// its name in UTF-8.
std::string resourceIdText(const ResourceId& id);

// A copy of every resource of the file, in directory order.
std::vector<Resource> readResources(const Bytes& bytes, const PeImage& image);

// Directory order: by type, then name, then language.
bool resourceBefore(const Resource& a, const Resource& b);

// The resource directory for `resources`, to be loaded at `rva`. Tables come
// first, level by level, then the data entries, the names, and the data, each
// piece of data on an 8-byte boundary.
Bytes layOutResourceDirectory(std::vector<Resource> resources, std::uint32_t rva);

} // namespace bookbind
