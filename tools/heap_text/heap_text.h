// Texts grown on the process heap, with no C or C++ runtime beneath them.
#pragma once

#include <stddef.h>

// A Text has no destructor, so that texts of static duration need no exit-time code from the
// missing runtime: its buffer goes back to the heap when it grows or is replaced by a move, and
// otherwise with the process. A run explains one book and ends, so what the temporaries keep is a
// few kilobytes. Each copy has a buffer of its own. Running out of memory ends the program with a
// message that names it: each program that links Text defines its name.
extern const char kProgramName[];
// The end of the program when memory runs out: "NAME: out of memory" on the error output, exit
// code 1.
[[noreturn]] void OutOfMemory();

class Text {
  public:
    constexpr Text() = default;
    Text(const char* text);
    Text(const char* text, size_t length);
    Text(const Text& other);
    Text(Text&& other);
    Text& operator=(const Text& other);
    Text& operator=(Text&& other);

    const char* c_str() const { return data_ ? data_ : ""; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    char operator[](size_t at) const { return data_[at]; }

    Text& operator+=(const Text& other) { return Append(other.c_str(), other.size_); }
    Text& operator+=(const char* text);
    Text& operator+=(char c) { return Append(&c, 1); }
    Text& Append(const char* text, size_t length);
    Text& Append(size_t count, char c);

    // Room for capacity characters and a terminator, for a system call to write into; Resize
    // then sets the length it wrote.
    char* Buffer(size_t capacity);
    void Resize(size_t length);

    // The index of the last c, or npos.
    size_t FindLast(char c) const;
    static constexpr size_t npos = static_cast<size_t>(-1);

    bool operator==(const char* text) const;

  private:
    void Reserve(size_t capacity);

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

Text operator+(Text left, const Text& right);
Text operator+(Text left, const char* right);
Text operator+(const char* left, const Text& right);

// value in decimal.
Text Decimal(unsigned long long value);
// value in upper-case hexadecimal, at least digits wide.
Text Hex(unsigned long long value, int digits);
