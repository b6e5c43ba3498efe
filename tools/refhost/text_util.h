// Small text helpers shared by the runtime's parts.
#pragma once

#include <string>

bool equalsIgnoringCase(const std::string& a, const std::string& b);

// The part of a path after its last backslash, slash or colon.
std::string fileNamePart(const std::string& path);

// The path up to and including its last backslash, slash or colon; empty when it has none.
std::string folderPart(const std::string& path);

// The path without the extension of its file-name part.
std::string withoutExtension(const std::string& path);

// Whether the path is absolute (a drive, a root or a UNC name) rather than relative.
bool isAbsolutePath(const std::string& path);
