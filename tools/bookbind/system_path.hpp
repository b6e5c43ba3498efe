// Names as Windows' wide file calls take them. Without the long-path prefix those calls stop at
// MAX_PATH (260) characters, the terminator included, on every Windows that has not been told
// otherwise; behind it they reach paths of up to 32767.
#pragma once

#ifdef _WIN32

#include <string>

namespace bookbind {

// The long-path form of a full path: behind \\?\, a share's \\server\share\... behind \\?\UNC\;
// a path that already carries a prefix, or names a device (\\.\), as it is.
std::wstring longPathForm(const std::wstring& fullPath);

// `path` as the wide calls reach it: as it is when its full path fits MAX_PATH, else the long-path
// form of its full path.
std::wstring systemPath(const std::wstring& path);

} // namespace bookbind

#endif
