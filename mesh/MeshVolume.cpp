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

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb53fe1a85ec9ULL;
    h ^= h >> 33;
    return h;
}

// Each point's number among the distinct positions, counted from 0, and how
// many there are. An open-addressing table that holds each position's bits
// itself, so that a look-up touches one place in memory: a model of a million
// triangles has three million corners to merge, most of them six times over.
// The table is sized for the distinct ones and grows when needed.
std::vector<std::uint32_t> distinctPoints(const std::vector<TMeshPoint> &points,
                                          std::uint32_t &distinct)
{
    struct Slot
    {
        std::uint64_t x, y, z;
        std::uint32_t number; // None marks an empty slot
    };
    std::vector<std::uint32_t> number(points.size());
    std::vector<Slot> table(std::bit_ceil(std::max<std::size_t>(16, points.size() / 2)),
                            Slot{0, 0, 0, None});
    std::size_t mask = table.size() - 1;
    auto insert = [&](std::uint64_t x, std::uint64_t y, std::uint64_t z, std::uint32_t n) {
        for (std::size_t slot = mix(x ^ mix(y ^ mix(z))) & mask;; slot = (slot + 1) & mask) {
            Slot &s = table[slot];
            if (s.number == None) {
                s = {x, y, z, n};
                return n;
            }
            if (s.x == x && s.y == y && s.z == z)
                return s.number;
        }
    };
    distinct = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const TMeshPoint &p = points[i];
        number[i] = insert(bitsOf(p.X), bitsOf(p.Y), bitsOf(p.Z), distinct);
        if (number[i] != distinct)
            continue;
        // Kept at most half full.
        if (std::size_t{++distinct} * 2 > table.size()) {
            std::vector<Slot> old(table.size() * 2, Slot{0, 0, 0, None});
            old.swap(table);
            mask = table.size() - 1;
            for (const Slot &s : old)
                if (s.number != None)
                    insert(s.x, s.y, s.z, s.number);
        }
    }
    return number;
}

// Sorts by the low `bits` bits, thirteen at a time; a pass where every key has the
// same digit is skipped.
void radixSort(std::vector<std::uint64_t> &keys, int bits)
{
    constexpr int Digit = 13;
    constexpr std::size_t Buckets = std::size_t{1} << Digit;
    std::vector<std::uint64_t> other(keys.size());
    std::vector<std::size_t> count(Buckets);
    for (int shift = 0; shift < bits; shift += Digit) {
        std::fill(count.begin(), count.end(), 0);
        for (std::uint64_t k : keys)
            ++count[(k >> shift) & (Buckets - 1)];
        if (std::find(count.begin(), count.end(), keys.size()) != count.end())
            continue;
        std::size_t sum = 0;
        for (std::size_t &c : count) {
            const std::size_t n = c;
            c = sum;
            sum += n;
        }
        for (std::uint64_t k : keys)
            other[count[(k >> shift) & (Buckets - 1)]++] = k;
        keys.swap(other);
    }
}

} // namespace

TMeshMeasure measureMesh(const TMesh &mesh)
{
    TMeshMeasure result;
    const std::vector<TMeshPoint> &points = mesh.Points;
    const std::vector<std::uint32_t> &corners = mesh.Corners;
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

    // Each undirected edge of a triangle with three distinct corners, as one
    // key; a closed mesh has every key exactly twice.
    std::uint32_t distinct = 0;
    const std::vector<std::uint32_t> merged = distinctPoints(points, distinct);
    const int bits = std::bit_width(distinct);
    std::vector<std::uint64_t> edges;
    edges.reserve(result.Triangles * 3);
    for (std::size_t t = 0; t < result.Triangles; ++t) {
        const std::uint32_t v[3] = {merged[corners[3 * t]], merged[corners[3 * t + 1]],
                                    merged[corners[3 * t + 2]]};
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
            continue;
        for (int e = 0; e < 3; ++e) {
            const std::uint64_t a = v[e], b = v[(e + 1) % 3];
            edges.push_back(a < b ? (a << bits) | b : (b << bits) | a);
        }
    }
    if (edges.empty())
        return result;
    radixSort(edges, 2 * bits);
    result.Closed = true;
    for (std::size_t i = 0; i < edges.size(); i += 2)
        if (i + 1 >= edges.size() || edges[i] != edges[i + 1] ||
            (i + 2 < edges.size() && edges[i + 2] == edges[i])) {
            result.Closed = false;
            break;
        }
    return result;
}
