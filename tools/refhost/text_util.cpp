/*
 * Compares names and cuts paths by plain character tests, without asking the file system. The path
 * cutters share namePosition, so folderPart and fileNamePart always join back to the original
 * path.
 */
#include "text_util.h"

namespace {

// Only A to Z are folded; other letters must match exactly.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool isSeparator(char c) {
    return c == '\\' || c == '/' || c == ':';
}

size_t namePosition(const std::string& path) {
    size_t i = path.size();
    while (i > 0 && !isSeparator(path[i - 1]))
        --i;
    return i;
}

} // namespace

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::string fileNamePart(const std::string& path) {
    return path.substr(namePosition(path));
}

std::string folderPart(const std::string& path) {
    return path.substr(0, namePosition(path));
}

std::string withoutExtension(const std::string& path) {
    size_t start = namePosition(path);
    size_t dot = path.rfind('.');
    // A dot in a folder name isn't an extension: "a.b\c" stays whole.
    if (dot == std::string::npos || dot < start)
        return path;
    return path.substr(0, dot);
}

bool isAbsolutePath(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':')
        return true;
    return !path.empty() && (path[0] == '\\' || path[0] == '/');
}
