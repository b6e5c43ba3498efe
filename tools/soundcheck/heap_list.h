// A growable list on the process heap, for the check's records, with no C++ runtime beneath it.
#pragma once

#include "heap_text.h"

#include <windows.h>

#include <new>

// Copies copy every element; running out of memory ends the program, as a Text does.
template <typename T> class List {
  public:
    List() = default;
    List(const List& other) { Append(other); }
    List(List&& other) : items_(other.items_), size_(other.size_), capacity_(other.capacity_) {
        other.items_ = nullptr;
        other.size_ = other.capacity_ = 0;
    }
    List& operator=(const List& other) {
        if (this != &other) {
            Clear();
            Append(other);
        }
        return *this;
    }
    ~List() {
        Clear();
        if (items_)
            HeapFree(GetProcessHeap(), 0, items_);
    }

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T& operator[](size_t at) { return items_[at]; }
    const T& operator[](size_t at) const { return items_[at]; }
    T& back() { return items_[size_ - 1]; }
    const T& back() const { return items_[size_ - 1]; }
    T* begin() { return items_; }
    T* end() { return items_ + size_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + size_; }

    void push_back(const T& item) {
        Reserve(size_ + 1);
        new (items_ + size_) T(item);
        ++size_;
    }

    // Moves item i to the front of items [at, i], as an insertion sort needs.
    void Rotate(size_t at, size_t i) {
        T moved(static_cast<T&&>(items_[i]));
        for (; i > at; --i)
            items_[i] = static_cast<T&&>(items_[i - 1]);
        items_[at] = static_cast<T&&>(moved);
    }

  private:
    void Append(const List& other) {
        for (const T& item : other)
            push_back(item);
    }

    void Clear() {
        while (size_ > 0)
            items_[--size_].~T();
    }

    // Grows by moving the elements into a new block: an element may own a list of its own.
    void Reserve(size_t wanted) {
        if (wanted <= capacity_)
            return;
        const size_t grown = capacity_ < 4 ? 8 : capacity_ * 2;
        if (grown > static_cast<size_t>(-1) / 2 / sizeof(T))
            OutOfMemory();
        T* items = static_cast<T*>(HeapAlloc(GetProcessHeap(), 0, grown * sizeof(T)));
        if (!items)
            OutOfMemory();
        for (size_t i = 0; i < size_; ++i) {
            new (items + i) T(static_cast<T&&>(items_[i]));
            items_[i].~T();
        }
        if (items_)
            HeapFree(GetProcessHeap(), 0, items_);
        items_ = items;
        capacity_ = grown;
    }

    T* items_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};
