// Whole-file reading, folder listing and all-or-nothing file replacement: every name the binder
// opens goes through here.
#pragma once

#include "pe_image.hpp"

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bookbind {

Bytes readWholeFile(const std::string& path);
std::ifstream openInput(const std::string& path);

// At most the first `count` bytes of the file; fewer, or none, when it is shorter or cannot be
// read. For telling a likely mistake, never for a refusal.
Bytes fileStart(const std::string& path, std::size_t count);

std::uint64_t fileSize(const std::string& path);

bool isFolder(const std::string& path);

// The names of the files in a folder (not its sub-folders), in byte order.
std::vector<std::string> filesInFolder(const std::string& folder);

// The path of the file `name` in `folder`, spelled as the system spells paths.
std::string pathInFolder(const std::string& folder, const std::string& name);

// Writes `path` through a temporary file in the same folder that replaces it
// only once `write` has finished and the file was closed without error, so a
// failure never leaves a half-written file behind. `write` throws BindError
// to give up.
void replaceFile(const std::string& path, const std::function<void(std::ofstream&)>& write);

// True when both names lead to the same existing file.
bool sameFile(const std::string& a, const std::string& b);

} // namespace bookbind
