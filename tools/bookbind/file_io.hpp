// Whole-file reading, folder listing and all-or-nothing file replacement: every name the binder
// opens goes through here, in UTF-8 (system_files.hpp reaches the files).
#pragma once

#include "pe_image.hpp"

#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace bookbind {

Bytes readWholeFile(const std::string& path);

// The file opened for reading; a refusal names it. A read that fails later throws BindError or
// sets the stream's badbit.
std::unique_ptr<std::istream> openInput(const std::string& path);

// At most the first `count` bytes of the file; fewer, or none, when it is shorter or cannot be
// read. For telling a likely mistake, never for a refusal.
Bytes fileStart(const std::string& path, std::size_t count);

std::uint64_t fileSize(const std::string& path);

bool isFolder(const std::string& path);
bool isFile(const std::string& path);

// The names of the files in a folder (not its sub-folders), in byte order.
std::vector<std::string> filesInFolder(const std::string& folder);

// The path of the file `name` in `folder`, spelled as the system spells paths.
std::string pathInFolder(const std::string& folder, const std::string& name);

// The folder part of a path; empty for a name alone.
std::string parentFolder(const std::string& path);

// Writes `path` through a temporary file in the same folder that replaces it
// only once `write` has finished and the file was closed without error, so a
// failure never leaves a half-written file behind. `write` throws BindError
// to give up. Refusals name `path`, never the temporary file.
void replaceFile(const std::string& path, const std::function<void(std::ostream&)>& write);

// True when both names lead to the same existing file.
bool sameFile(const std::string& a, const std::string& b);

} // namespace bookbind
