#pragma once
// A text buffer for whole course files, as the workers that read and rewrite every session keep
// one each. Its large blocks come straight from the system and go back to it when freed: blocks
// of several megabytes handed back to the general allocator would raise the size below which it
// keeps freed memory for reuse, so that every later buffer of that size would linger in its
// pools and the memory of a load or a rewrite would grow with the number of workers that ever
// ran.

#include <sys/mman.h>

#include <cstddef>
#include <new>
#include <string>

namespace velmora {

template <class T>
struct LargeBlockAllocator {
    using value_type = T;
    // Smaller blocks are the general allocator's.
    static constexpr std::size_t kSystemBlockBytes = 256 * 1024;

    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kSystemBlockBytes) return static_cast<T*>(::operator new(bytes));
        void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                             -1, 0);
        if (block == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kSystemBlockBytes)
            ::operator delete(block);
        else
            ::munmap(block, bytes);
    }
    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

using TextBuffer = std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>>;

}  // namespace velmora
