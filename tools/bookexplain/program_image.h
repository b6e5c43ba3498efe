// Whether CreateProcessA would start a program file, judged from its name and headers without
// running it.
#pragma once

#include <windows.h>

#include "heap_text.h"

struct ImageVerdict {
    bool starts;
    DWORD error; // what CreateProcessA reports when it does not start the file
    Text kind;   // what the file is, in words
};

// head holds the file's first headSize bytes (its headers, where it has any), fileSize is its
// whole length; windows64 tells whether the system runs 64-bit programs.
ImageVerdict JudgeImage(const unsigned char* head, size_t headSize, unsigned long long fileSize,
                        const char* fileName, bool windows64);

// Reads the file's headers and judges them; a file that cannot be opened gives the open's error.
ImageVerdict JudgeProgramFile(const char* path, bool windows64);

// Whether this Windows runs 64-bit programs (a 32-bit program may run on it under WOW64).
bool Windows64();
