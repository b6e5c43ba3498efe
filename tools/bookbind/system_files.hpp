// The system's file calls the binder stands on, for names in UTF-8: std::filesystem on the build
// host (system_files_host.cpp), Windows' wide calls in bookbind.exe (system_files_windows.cpp),
// so that a name in any script and a path of any length reach their file. Refusals are
// BindErrors that name the file as the user gave it.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace bookbind::system_files {

enum class Entry { None, File, Folder };

Entry entryAt(const std::string& path);

// An existing file, open for reading.
std::unique_ptr<std::istream> openForReading(const std::string& path);

// `path` made afresh for writing; nothing when something of that name exists. Refusals, and
// failed writes later, name `shown`.
std::unique_ptr<std::ostream> createNew(const std::string& path, const std::string& shown);

// Puts the file `from` in the place of `to`, replacing what is there.
void moveOver(const std::string& from, const std::string& to);

// Removes the file, if it can.
void removeFile(const std::string& path);

std::uint64_t sizeOf(const std::string& path);

// The names of the files in a folder that exists, in no particular order.
std::vector<std::string> filesIn(const std::string& folder);

bool sameFile(const std::string& a, const std::string& b);

} // namespace bookbind::system_files
