#pragma once

// An allocator for the mesh's large arrays (millions of points, corners and
// table places). A large block is mapped on its own, aligned to 2 MiB and marked
// for the kernel's huge pages: a model of a million triangles then takes a few
// dozen page faults instead of tens of thousands, and its random look-ups miss
// the address cache far less. A small block, or a system without huge pages,
// takes the ordinary heap or ordinary pages.

#include <cstddef>
#include <new>
#include <vector>

namespace largeblock {

// Blocks from this many bytes are mapped on their own.
inline constexpr std::size_t Threshold = std::size_t{1} << 21;

void *allocate(std::size_t bytes);
void release(void *block, std::size_t bytes) noexcept;

} // namespace largeblock

template <typename T> struct LargeAllocator
{
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U> &) noexcept {}

    T *allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T *>(largeblock::allocate(n * sizeof(T)));
    }
    void deallocate(T *p, std::size_t n) noexcept { largeblock::release(p, n * sizeof(T)); }

    template <typename U> bool operator==(const LargeAllocator<U> &) const noexcept { return true; }
};

template <typename T> using LargeVector = std::vector<T, LargeAllocator<T>>;
