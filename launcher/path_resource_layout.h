// The layout of a path resource (ZZZVLBSPAWNPATH, ZZZVLBALTPATH), for the launcher and for the
// tools that write and read one: a 32-bit little-endian flag word, then the program name,
// NUL-terminated, in a field that runs to the end of the resource. Plain C++, so that tools built
// for another system take it too.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr size_t kProgramNameOffset = 4;

// Flag bit 0: the name is taken relative to the launcher's drive instead of the runtime
// directory. No other bit means anything to the launcher.
constexpr uint32_t kLauncherDriveBit = 1;
