// Whole-file reading and all-or-nothing file replacement.
#pragma once

#include "pe_image.hpp"

#include <fstream>
#include <functional>
#include <string>

namespace bookbind {

Bytes readWholeFile(const std::string& path);
std::ifstream openInput(const std::string& path);

// Writes `path` through a temporary file in the same folder that replaces it
// only once `write` has finished and the file was closed without error, so a
// failure never leaves a half-written file behind. `write` throws BindError
// to give up.
void replaceFile(const std::string& path, const std::function<void(std::ofstream&)>& write);

// True when both names lead to the same existing file.
bool sameFile(const std::string& a, const std::string& b);

} // namespace bookbind
