// The text a check prints for one file.
#pragma once

#include "file_check.h"

// The file's name, then one line each: the static and the stream slot's answer
// (yes, no or unknown, with the reason), and once the reader took the file its
// format, duration, data size and the chunks it passed.
Text report(const FileCheck& file);
