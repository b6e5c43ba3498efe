// The check of one WAV file: the library's own reader and slots, run on it.
#pragma once

#include "check_device.h"
#include "file_check.h"

// Opens the file with the library's reader and looks for its data, then loads it into a static
// slot and into a stream slot of the library's, with the library's current settings, on the
// given device. Each answer is the slot's own Load result; each reason is the one the library
// recorded for a refused Load, worded with what the reader found out on the way.
FileCheck checkFile(const Text& name, CheckDevice& device);
