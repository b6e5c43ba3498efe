#include "heap_text.h"

#include "text.h"

#include <windows.h>

void OutOfMemory() {
    static const char text[] = ": out of memory\r\n";
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    DWORD written;
    WriteFile(error, kProgramName, static_cast<DWORD>(TextLength(kProgramName)), &written, nullptr);
    WriteFile(error, text, sizeof text - 1, &written, nullptr);
    ExitProcess(1);
}

namespace {

// Divides value by divisor (below 65536) in 16-bit steps, which need no 64-bit division helper
// from the compiler's runtime; returns the remainder.
unsigned DivideInPlace(unsigned long long& value, unsigned divisor) {
    unsigned long long quotient = 0;
    unsigned remainder = 0;
    for (int shift = 48; shift >= 0; shift -= 16) {
        const unsigned part = (remainder << 16) | static_cast<unsigned>((value >> shift) & 0xFFFF);
        quotient |= static_cast<unsigned long long>(part / divisor) << shift;
        remainder = part % divisor;
    }
    value = quotient;
    return remainder;
}

} // namespace

Text::Text(const char* text) : Text(text, TextLength(text)) {}

Text::Text(const char* text, size_t length) {
    Append(text, length);
}

Text::Text(const Text& other) : Text(other.c_str(), other.size_) {}

Text::Text(Text&& other) : data_(other.data_), size_(other.size_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.size_ = other.capacity_ = 0;
}

Text& Text::operator=(const Text& other) {
    if (this != &other) {
        size_ = 0;
        Append(other.c_str(), other.size_);
    }
    return *this;
}

Text& Text::operator=(Text&& other) {
    if (this != &other) {
        if (data_)
            HeapFree(GetProcessHeap(), 0, data_);
        data_ = other.data_;
        size_ = other.size_;
        capacity_ = other.capacity_;
        other.data_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    return *this;
}

Text& Text::operator+=(const char* text) {
    return Append(text, TextLength(text));
}

void Text::Reserve(size_t capacity) {
    if (capacity < capacity_)
        return;
    if (capacity >= static_cast<size_t>(-1) / 2)
        OutOfMemory();
    size_t grown = capacity_ * 2 > capacity + 1 ? capacity_ * 2 : capacity + 1;
    if (grown < 16)
        grown = 16;
    void* memory = data_ ? HeapReAlloc(GetProcessHeap(), 0, data_, grown)
                         : HeapAlloc(GetProcessHeap(), 0, grown);
    if (!memory)
        OutOfMemory();
    data_ = static_cast<char*>(memory);
    capacity_ = grown;
}

Text& Text::Append(const char* text, size_t length) {
    if (length > static_cast<size_t>(-1) / 2 - size_)
        OutOfMemory();
    Reserve(size_ + length);
    CopyBytes(data_ + size_, text, length);
    size_ += length;
    data_[size_] = '\0';
    return *this;
}

Text& Text::Append(size_t count, char c) {
    if (count > static_cast<size_t>(-1) / 2 - size_)
        OutOfMemory();
    Reserve(size_ + count);
    for (size_t i = 0; i < count; ++i)
        data_[size_++] = c;
    data_[size_] = '\0';
    return *this;
}

char* Text::Buffer(size_t capacity) {
    Reserve(capacity);
    return data_;
}

void Text::Resize(size_t length) {
    Reserve(length);
    size_ = length;
    data_[size_] = '\0';
}

size_t Text::FindLast(char c) const {
    for (size_t i = size_; i > 0; --i) {
        if (data_[i - 1] == c)
            return i - 1;
    }
    return npos;
}

bool Text::operator==(const char* text) const {
    size_t length = TextLength(text);
    if (length != size_)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (data_[i] != text[i])
            return false;
    }
    return true;
}

Text operator+(Text left, const Text& right) {
    return static_cast<Text&&>(left += right);
}

Text operator+(Text left, const char* right) {
    return static_cast<Text&&>(left += right);
}

Text operator+(const char* left, const Text& right) {
    Text text(left);
    return static_cast<Text&&>(text += right);
}

Text Decimal(unsigned long long value) {
    char digits[20];
    size_t count = 0;
    do
        digits[count++] = static_cast<char>('0' + DivideInPlace(value, 10));
    while (value != 0);
    Text text;
    while (count > 0)
        text += digits[--count];
    return text;
}

Text Hex(unsigned long long value, int digits) {
    static const char kDigits[] = "0123456789ABCDEF";
    char shown[16];
    int count = 0;
    do {
        shown[count++] = kDigits[value & 0xF];
        value >>= 4;
    } while (count < 16 && (value != 0 || count < digits));
    Text text;
    while (count > 0)
        text += shown[--count];
    return text;
}
