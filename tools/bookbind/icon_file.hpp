// An icon file (.ico): a 6-byte header (reserved 0, type 1, count) and one
// 16-byte entry per image giving its size, colours, length and file offset.
// Every image must be a Windows bitmap (a BITMAPINFOHEADER, colours, then the
// AND mask): Windows before Vista cannot draw the PNG images newer files hold.
#pragma once

#include "icon_group.hpp"
#include "pe_image.hpp"

#include <string>
#include <vector>

namespace bookbind {

struct IconImage {
    IconGroupEntry entry; // its id is left 0
    Bytes data;
};

// Every image of the icon file at `path`. Throws BindError naming the file
// and the reason when it is truncated, holds no images, has an image outside
// the file, or one that is not a bitmap.
std::vector<IconImage> readIconFile(const std::string& path);

// The same for the bytes of an icon file; the messages name it `path`.
std::vector<IconImage> readIconImages(const Bytes& file, const std::string& path);

} // namespace bookbind
