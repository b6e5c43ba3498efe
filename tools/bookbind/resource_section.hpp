// Replacing a program's resource section with a new resource directory. The
// section keeps its address and grows or shrinks; the sections after it move
// along, which only the base relocations may do: nothing but their data
// directory entry refers to where they lie.
#pragma once

#include "pe_image.hpp"
#include "resource_directory.hpp"

#include <vector>

namespace bookbind {

// The program with its resource section holding `resources`, the sections
// after it moved, and every header field that depends on their sizes and
// places updated: section sizes and places, the resource and relocation
// directory entries, the image size and the size of initialized data.
Bytes withResourceSection(const Bytes& bytes, const PeImage& image,
                          const std::vector<Resource>& resources);

} // namespace bookbind
