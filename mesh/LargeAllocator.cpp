#include "LargeAllocator.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace largeblock {

namespace {

constexpr std::size_t HugePage = std::size_t{1} << 21;

std::size_t mappedSize(std::size_t bytes)
{
    return (bytes + HugePage - 1) & ~(HugePage - 1);
}

std::uintptr_t alignedUp(std::uintptr_t address)
{
    return (address + HugePage - 1) & ~(std::uintptr_t{HugePage} - 1);
}

// The system's steps for a large block of `size` bytes, a multiple of 2 MiB,
// aligned to 2 MiB. remapBlock gives nullptr where the system cannot move a
// block without a copy.
#ifdef _WIN32

// Windows gives large pages only to a user holding a privilege, and cannot
// move a block in place: the block is committed pages of its own, and a
// resize copies it. A free range with a huge page to spare tells an aligned
// address; another thread may take it between the two calls, hence the tries.
void *mapBlock(std::size_t size)
{
    for (int attempt = 0; attempt < 16; ++attempt) {
        void *range = ::VirtualAlloc(nullptr, size + HugePage, MEM_RESERVE, PAGE_NOACCESS);
        if (range == nullptr)
            throw std::bad_alloc();
        const std::uintptr_t aligned = alignedUp(reinterpret_cast<std::uintptr_t>(range));
        ::VirtualFree(range, 0, MEM_RELEASE);
        if (void *block = ::VirtualAlloc(reinterpret_cast<void *>(aligned), size,
                                         MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE))
            return block;
    }
    throw std::bad_alloc();
}

void unmapBlock(void *block, std::size_t) noexcept
{
    ::VirtualFree(block, 0, MEM_RELEASE);
}

void *remapBlock(void *, std::size_t, std::size_t)
{
    return nullptr;
}

#else

// Mapped with a huge page to spare, then trimmed to a 2 MiB boundary.
void *mapBlock(std::size_t size)
{
    void *mapped = ::mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = alignedUp(start);
    if (aligned != start)
        ::munmap(mapped, aligned - start);
    const std::uintptr_t end = start + size + HugePage;
    if (end != aligned + size)
        ::munmap(reinterpret_cast<void *>(aligned + size), end - (aligned + size));
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void *>(aligned), size, MADV_HUGEPAGE); // a hint only
#endif
    return reinterpret_cast<void *>(aligned);
}

void unmapBlock(void *block, std::size_t size) noexcept
{
    ::munmap(block, size);
}

void *remapBlock(void *block, std::size_t oldSize, std::size_t newSize)
{
    void *moved = ::mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
    if (moved == MAP_FAILED)
        throw std::bad_alloc();
    return moved;
}

#endif

} // namespace

void *allocate(std::size_t bytes)
{
    if (bytes < Threshold) {
        if (void *p = std::malloc(bytes == 0 ? 1 : bytes))
            return p;
        throw std::bad_alloc();
    }
    if (bytes > std::size_t(-1) / 2)
        throw std::bad_alloc();
    return mapBlock(mappedSize(bytes));
}

void release(void *block, std::size_t bytes) noexcept
{
    if (block == nullptr)
        return;
    if (bytes < Threshold)
        std::free(block);
    else
        unmapBlock(block, mappedSize(bytes));
}

void *resize(void *block, std::size_t oldBytes, std::size_t newBytes)
{
    if (block == nullptr)
        return allocate(newBytes);
    if (oldBytes >= Threshold && newBytes >= Threshold) {
        if (newBytes > std::size_t(-1) / 2)
            throw std::bad_alloc();
        if (void *moved = remapBlock(block, mappedSize(oldBytes), mappedSize(newBytes)))
            return moved;
    }
    void *fresh = allocate(newBytes);
    std::memcpy(fresh, block, oldBytes < newBytes ? oldBytes : newBytes);
    release(block, oldBytes);
    return fresh;
}

} // namespace largeblock
