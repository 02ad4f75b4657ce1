// Owned texts, byte sequences and objects whose memory comes from an allocator
// that never fails quietly: when memory cannot be had, the program ends with
// the fatal runtime error that names the byte count. No exception is thrown.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/fatal_error.h"

template <typename T>
struct FatalAllocator {
    using value_type = T;

    FatalAllocator() = default;
    template <typename U>
    FatalAllocator(const FatalAllocator<U>&) {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (count > static_cast<std::size_t>(-1) / sizeof(T)) FatalOutOfMemory(static_cast<std::size_t>(-1));
        void* memory = std::malloc(bytes == 0 ? 1 : bytes);
        if (memory == nullptr) FatalOutOfMemory(bytes);
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t) { std::free(memory); }

    template <typename U>
    bool operator==(const FatalAllocator<U>&) const { return true; }
    template <typename U>
    bool operator!=(const FatalAllocator<U>&) const { return false; }
};

// A zero-terminated UTF-16 text, as the system's ...W routines take and give
// it, so that every title, class and path is kept exactly, whatever the
// system's code page; missing and empty are the same value. char16_t, not
// wchar_t: it is 16 bits on every compiler, the host's too.
using TextUnit = char16_t;
using Text = std::basic_string<TextUnit, std::char_traits<TextUnit>, FatalAllocator<TextUnit>>;

// An owned array of bytes that carries its own length.
using ByteSequence = std::vector<char, FatalAllocator<char>>;

// Text from a possibly null pointer: null gives the empty text.
inline Text TextOf(const TextUnit* units) { return units == nullptr ? Text() : Text(units); }

template <typename T, typename... Args>
T* NewObject(Args&&... args) {
    FatalAllocator<T> allocator;
    return new (allocator.allocate(1)) T(std::forward<Args>(args)...);
}

template <typename T>
void DeleteObject(T* object) {
    if (object == nullptr) return;
    object->~T();
    FatalAllocator<T>().deallocate(object, 1);
}
