// Reading a book from disk.
#pragma once

#include <string>

// Largest book the runtime reads into memory.
constexpr unsigned long long maxBookBytes = 512ull << 20;

// A compiled book is the launcher executable followed by the book; the launcher's RCDATA
// ZZZVLBBOOKLOC holds the book's file offset in its first little-endian 32-bit word, and the book
// runs from there to the end of the file. Any file that is no program is a book as a whole.
// On success bytes holds the book and where tells where it was found.
bool readBook(const std::string& path, std::string& bytes, std::string& where, std::string& error);
