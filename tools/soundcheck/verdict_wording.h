// Why a slot refuses a file, in a script writer's words.
#pragma once

#include "check_device.h"
#include "file_check.h"

// The reader refused it: the file could not be opened, or its header, format
// or chunks are not what the library takes.
std::string readerRefusal(const FileCheck& file);
// A stream slot refused it before asking the device: no workable stream
// buffer can be made from the format's byte rate.
std::string streamBufferRefusal(const FileCheck& file);
// The device refused the buffer a slot of that kind asked for.
std::string deviceRefusal(const char* kind, const BufferRequest& request, const FileCheck& file);
