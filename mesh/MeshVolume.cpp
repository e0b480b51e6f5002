#include "MeshVolume.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();

std::uint64_t bitsOf(double v)
{
    if (v == 0)
        v = 0; // -0 and +0 are the same place
    return std::bit_cast<std::uint64_t>(v);
}

// The place of a position in the table. The bits of a point read from a float
// file end in 29 zeros: each coordinate is multiplied by an odd constant, which
// carries its bits upwards, and the results are turned so that those upper bits
// reach the low ones that pick the place.
std::uint64_t hashOf(std::uint64_t x, std::uint64_t y, std::uint64_t z)
{
    std::uint64_t h = x * 0x9E3779B97F4A7C15ULL;
    h ^= std::rotl(y * 0xC2B2AE3D27D4EB4FULL, 21);
    h ^= std::rotl(z * 0x165667B19E3779F9ULL, 42);
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ULL;
    h ^= h >> 32;
    return h;
}

// Each point's number among the distinct positions, counted from 0, and how
// many there are. An open-addressing table that holds each position's bits
// itself, so that a look-up touches one place in memory: a model of a million
// triangles has three million corners to merge, most of them six times over.
// The place of a point some way ahead is fetched from memory while the current
// one is looked up. The table is sized for a closed mesh of separate triangles
// (about a sixth of its points distinct) and grows when needed.
LargeVector<std::uint32_t> distinctPoints(const LargeVector<TMeshPoint> &points,
                                          std::uint32_t &distinct)
{
    struct Slot
    {
        std::uint64_t x, y, z;
        std::uint32_t number; // None marks an empty slot
    };
    LargeVector<std::uint32_t> number(points.size());
    LargeVector<Slot> table(std::bit_ceil(std::max<std::size_t>(16, points.size() / 3)),
                            Slot{0, 0, 0, None});
    std::size_t mask = table.size() - 1;
    auto insert = [&](std::uint64_t x, std::uint64_t y, std::uint64_t z, std::uint64_t hash,
                      std::uint32_t n) {
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            Slot &s = table[slot];
            if (s.number == None) {
                s = {x, y, z, n};
                return n;
            }
            if (s.x == x && s.y == y && s.z == z)
                return s.number;
        }
    };
    constexpr std::size_t Ahead = 16; // a power of two
    struct Key
    {
        std::uint64_t x, y, z, hash;
    };
    Key ahead[Ahead];
    auto keyOf = [&](std::size_t i) {
        const TMeshPoint &p = points[i];
        const std::uint64_t x = bitsOf(p.X), y = bitsOf(p.Y), z = bitsOf(p.Z);
        const std::uint64_t hash = hashOf(x, y, z);
        __builtin_prefetch(&table[hash & mask]);
        ahead[i & (Ahead - 1)] = {x, y, z, hash};
    };
    for (std::size_t i = 0; i < std::min(Ahead, points.size()); ++i)
        keyOf(i);
    distinct = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const Key k = ahead[i & (Ahead - 1)];
        if (i + Ahead < points.size())
            keyOf(i + Ahead);
        number[i] = insert(k.x, k.y, k.z, k.hash, distinct);
        if (number[i] != distinct)
            continue;
        // Kept at most half full.
        if (std::size_t{++distinct} * 2 > table.size()) {
            LargeVector<Slot> old(table.size() * 2, Slot{0, 0, 0, None});
            old.swap(table);
            mask = table.size() - 1;
            for (const Slot &s : old)
                if (s.number != None)
                    insert(s.x, s.y, s.z, hashOf(s.x, s.y, s.z), s.number);
        }
    }
    return number;
}

// Whether every edge of the triangles with three distinct corners (after
// merging) is shared by exactly two of them. The edges are laid out by their
// lower corner, as a count and a fill over the corners, then each corner's few
// upper ones sorted: two passes over memory where a sort of all edges takes many.
bool everyEdgeTwice(const LargeVector<std::uint32_t> &corners, std::size_t triangles,
                    const LargeVector<std::uint32_t> &merged, std::uint32_t distinct)
{
    // start[v + 1] counts the edges whose lower corner is v, then start[v] is
    // where they begin.
    LargeVector<std::size_t> start(std::size_t{distinct} + 1, 0);
    auto eachEdge = [&](auto &&edge) {
        for (std::size_t t = 0; t < triangles; ++t) {
            const std::uint32_t a = merged[corners[3 * t]], b = merged[corners[3 * t + 1]],
                                c = merged[corners[3 * t + 2]];
            if (a == b || b == c || a == c)
                continue;
            edge(std::min(a, b), std::max(a, b));
            edge(std::min(b, c), std::max(b, c));
            edge(std::min(a, c), std::max(a, c));
        }
    };
    eachEdge([&](std::uint32_t low, std::uint32_t) { ++start[low + 1]; });
    for (std::size_t v = 1; v < start.size(); ++v)
        start[v] += start[v - 1];
    const std::size_t edges = start.back();
    if (edges == 0)
        return false;
    LargeVector<std::uint32_t> upper(edges);
    // Filling moves each start to the end of its corner's edges, that is the
    // start of the next corner's.
    eachEdge([&](std::uint32_t low, std::uint32_t high) { upper[start[low]++] = high; });
    std::size_t begin = 0;
    for (std::uint32_t v = 0; v < distinct; ++v) {
        const auto first = upper.begin() + begin, last = upper.begin() + start[v];
        begin = start[v];
        if ((last - first) % 2 != 0)
            return false;
        if (last - first > 16) {
            std::sort(first, last);
        } else {
            for (auto i = first + 1; i < last; ++i)
                for (auto j = i; j > first && *(j - 1) > *j; --j)
                    std::iter_swap(j - 1, j);
        }
        for (auto i = first; i < last; i += 2)
            if (*i != *(i + 1) || (i + 2 < last && *(i + 2) == *i))
                return false;
    }
    return true;
}

} // namespace

TMeshMeasure measureMesh(const TMesh &mesh)
{
    TMeshMeasure result;
    const auto &points = mesh.Points;
    const auto &corners = mesh.Corners;
    if (points.size() >= None)
        throw std::out_of_range("too many points");
    for (std::uint32_t c : corners)
        if (c >= points.size())
            throw std::out_of_range("corner index beyond the points");
    result.Triangles = corners.size() / 3;
    if (result.Triangles == 0)
        return result;

    // The centre of the bounding box of the points that triangles use.
    TMeshPoint low = points[corners[0]];
    TMeshPoint high = low;
    for (std::size_t i = 0; i < result.Triangles * 3; ++i) {
        const TMeshPoint &p = points[corners[i]];
        low = {std::min(low.X, p.X), std::min(low.Y, p.Y), std::min(low.Z, p.Z)};
        high = {std::max(high.X, p.X), std::max(high.Y, p.Y), std::max(high.Z, p.Z)};
    }
    const TMeshPoint centre{low.X / 2 + high.X / 2, low.Y / 2 + high.Y / 2, low.Z / 2 + high.Z / 2};

    double sixTimes = 0;
    for (std::size_t t = 0; t < result.Triangles; ++t) {
        const TMeshPoint &a = points[corners[3 * t]];
        const TMeshPoint &b = points[corners[3 * t + 1]];
        const TMeshPoint &c = points[corners[3 * t + 2]];
        const double ax = a.X - centre.X, ay = a.Y - centre.Y, az = a.Z - centre.Z;
        const double bx = b.X - centre.X, by = b.Y - centre.Y, bz = b.Z - centre.Z;
        const double cx = c.X - centre.X, cy = c.Y - centre.Y, cz = c.Z - centre.Z;
        sixTimes += ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
    }
    result.Volume = std::abs(sixTimes) / 6;

    std::uint32_t distinct = 0;
    const LargeVector<std::uint32_t> merged = distinctPoints(points, distinct);
    result.Closed = everyEdgeTwice(corners, result.Triangles, merged, distinct);
    return result;
}
