#pragma once

// An allocator for the mesh's large arrays (millions of points, corners and
// table places). A large block is mapped on its own, aligned to 2 MiB and marked
// for the kernel's huge pages: a model of a million triangles then takes a few
// dozen page faults instead of tens of thousands, and its random look-ups miss
// the address cache far less. A small block, or a system without huge pages,
// takes the ordinary heap or ordinary pages. On Windows a large block is pages
// of its own (VirtualAlloc), without huge pages, and is copied when it grows.

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace largeblock {

// Blocks from this many bytes are mapped on their own.
inline constexpr std::size_t Threshold = std::size_t{1} << 21;

void *allocate(std::size_t bytes);
void release(void *block, std::size_t bytes) noexcept;
// The block moved to `newBytes`, its first min(old, new) bytes kept. A mapped
// block is remapped by the kernel, never copied: growing never holds the old
// and the new block at once (except on Windows, which copies).
void *resize(void *block, std::size_t oldBytes, std::size_t newBytes);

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

// A growing array of plain values for arrays whose final size is not known in
// advance (the distinct points of a mesh): it grows by half again, through
// largeblock::resize, so its peak is its capacity and never twice it.
template <typename T> class GrowingArray
{
    static_assert(std::is_trivially_copyable_v<T>);

public:
    GrowingArray() = default;
    GrowingArray(const GrowingArray &) = delete;
    GrowingArray &operator=(const GrowingArray &) = delete;
    GrowingArray(GrowingArray &&other) noexcept { swap(other); }
    GrowingArray &operator=(GrowingArray &&other) noexcept
    {
        GrowingArray(std::move(other)).swap(*this);
        return *this;
    }
    ~GrowingArray() { largeblock::release(m_data, m_capacity * sizeof(T)); }

    void swap(GrowingArray &other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
    }

    void reserve(std::size_t n)
    {
        if (n <= m_capacity)
            return;
        if (n > std::size_t(-1) / 2 / sizeof(T))
            throw std::bad_array_new_length();
        m_data =
            static_cast<T *>(largeblock::resize(m_data, m_capacity * sizeof(T), n * sizeof(T)));
        m_capacity = n;
    }
    void push_back(const T &value)
    {
        if (m_size == m_capacity)
            reserve(m_capacity < 16 ? 16 : m_capacity + m_capacity / 2);
        m_data[m_size++] = value;
    }
    void clear() noexcept { GrowingArray().swap(*this); }

    std::size_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    T &operator[](std::size_t i) noexcept { return m_data[i]; }
    const T &operator[](std::size_t i) const noexcept { return m_data[i]; }
    const T *begin() const noexcept { return m_data; }
    const T *end() const noexcept { return m_data + m_size; }

private:
    T *m_data = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
};
