#include "MeshVolume.h"

#include "MeshError.h"

#include <algorithm>
#include <bit>
#include <cmath>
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

std::uint64_t hashOf(const TMeshPoint &p)
{
    return hashOf(bitsOf(p.X), bitsOf(p.Y), bitsOf(p.Z));
}

bool samePlace(const TMeshPoint &a, const TMeshPoint &b)
{
    return bitsOf(a.X) == bitsOf(b.X) && bitsOf(a.Y) == bitsOf(b.Y) && bitsOf(a.Z) == bitsOf(b.Z);
}

// Whether every edge of the triangles with three distinct corners is shared by
// exactly two of them. The edges are laid out by their lower corner, as a count
// and a fill over the corners, then each corner's few upper ones sorted: two
// passes over memory where a sort of all edges takes many.
bool everyEdgeTwice(const GrowingArray<std::uint32_t> &corners, std::uint32_t distinct)
{
    const std::size_t triangles = corners.size() / 3;
    // start[v + 1] counts the edges whose lower corner is v, then start[v] is
    // where they begin. Fewer than 2^32 corners, so fewer edges.
    LargeVector<std::uint32_t> start(std::size_t{distinct} + 1, 0);
    auto eachEdge = [&](auto &&edge) {
        for (std::size_t t = 0; t < triangles; ++t) {
            const std::uint32_t a = corners[3 * t], b = corners[3 * t + 1], c = corners[3 * t + 2];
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

double largestSide(const TMeshMeasure &measure)
{
    return std::max({measure.High.X - measure.Low.X, measure.High.Y - measure.Low.Y,
                     measure.High.Z - measure.Low.Z});
}

bool enclosesNoVolume(const TMeshMeasure &measure)
{
    const double side = largestSide(measure);
    return !(measure.Volume > 1e-9 * side * side * side);
}

// The points waiting for their number: each one's place in the table is
// fetched from memory while the ones before it are looked up, as a model of a
// million triangles has three million corners to merge, most of them six times
// over.
struct TMeshBuilder::Pending
{
    static constexpr std::size_t Size = 48; // whole triangles
    struct Point
    {
        TMeshPoint p;
        std::uint64_t hash;
    } points[Size];
};

TMeshBuilder::TMeshBuilder() : m_table(16, 0), m_mask(15), m_pending(std::make_unique<Pending>())
{
}

TMeshBuilder::~TMeshBuilder() = default;

// A closed mesh has about half as many distinct points as triangles; the table
// is kept at most half full. The hint sizes the table for at most 2^25
// triangles, past which it grows as needed: a count that a file states is no
// reason to take gigabytes at once.
void TMeshBuilder::expect(std::size_t triangles)
{
    if (!m_corners.empty() || m_waiting != 0 || m_table.empty())
        return;
    triangles = std::min<std::size_t>(triangles, std::size_t{1} << 25);
    m_corners.reserve(3 * triangles);
    m_points.reserve(triangles / 2 + 16);
    m_table.assign(std::bit_ceil(std::max<std::size_t>(16, triangles)), 0);
    m_mask = m_table.size() - 1;
}

void TMeshBuilder::add(const TMeshPoint &a, const TMeshPoint &b, const TMeshPoint &c)
{
    if (m_table.empty())
        throw std::logic_error("triangle added to a measured mesh");
    if (m_corners.size() + m_waiting + 3 >= None)
        throw MeshError(meshmsg::TooLarge);
    for (const TMeshPoint *p : {&a, &b, &c}) {
        const std::uint64_t hash = hashOf(*p);
        __builtin_prefetch(&m_table[hash & m_mask]);
        m_pending->points[m_waiting++] = {*p, hash};
    }
    if (m_waiting == Pending::Size)
        settle(m_waiting);
}

void TMeshBuilder::growTable()
{
    LargeVector<std::uint64_t> old(m_table.size() * 2, 0);
    old.swap(m_table);
    m_mask = m_table.size() - 1;
    for (std::uint64_t s : old) {
        if (s == 0)
            continue;
        std::size_t slot = hashOf(m_points[(s & None) - 1]) & m_mask;
        while (m_table[slot] != 0)
            slot = (slot + 1) & m_mask;
        m_table[slot] = s;
    }
}

void TMeshBuilder::settle(std::size_t count)
{
    constexpr std::size_t Ahead = 6;
    auto fetchPoint = [&](std::size_t i) {
        const std::uint64_t s = m_table[m_pending->points[i].hash & m_mask];
        if (s != 0)
            __builtin_prefetch(&m_points[(s & None) - 1]);
    };
    for (std::size_t i = 0; i < std::min(Ahead, count); ++i)
        fetchPoint(i);
    for (std::size_t i = 0; i < count; ++i) {
        if (i + Ahead < count)
            fetchPoint(i + Ahead);
        const Pending::Point &k = m_pending->points[i];
        const std::uint64_t tag = k.hash >> 32;
        for (std::size_t slot = k.hash & m_mask;; slot = (slot + 1) & m_mask) {
            const std::uint64_t s = m_table[slot];
            if (s == 0) {
                const auto number = static_cast<std::uint32_t>(m_points.size());
                m_points.push_back(k.p);
                m_table[slot] = tag << 32 | (std::uint64_t{number} + 1);
                m_corners.push_back(number);
                if (m_points.size() * 2 > m_table.size())
                    growTable();
                break;
            }
            if (s >> 32 == tag && samePlace(m_points[(s & None) - 1], k.p)) {
                m_corners.push_back(static_cast<std::uint32_t>((s & None) - 1));
                break;
            }
        }
    }
    m_waiting = 0;
}

TMeshMeasure TMeshBuilder::measure()
{
    settle(m_waiting);
    LargeVector<std::uint64_t>().swap(m_table);
    m_mask = 0;

    TMeshMeasure result;
    result.Triangles = m_corners.size() / 3;
    if (result.Triangles == 0)
        return result;

    // The centre of the bounding box; every point is a triangle's corner.
    TMeshPoint low = m_points[0];
    TMeshPoint high = low;
    for (const TMeshPoint &p : m_points) {
        low = {std::min(low.X, p.X), std::min(low.Y, p.Y), std::min(low.Z, p.Z)};
        high = {std::max(high.X, p.X), std::max(high.Y, p.Y), std::max(high.Z, p.Z)};
    }
    result.Low = low;
    result.High = high;
    const TMeshPoint centre{low.X / 2 + high.X / 2, low.Y / 2 + high.Y / 2, low.Z / 2 + high.Z / 2};

    double sixTimes = 0;
    for (std::size_t t = 0; t < result.Triangles; ++t) {
        const TMeshPoint &a = m_points[m_corners[3 * t]];
        const TMeshPoint &b = m_points[m_corners[3 * t + 1]];
        const TMeshPoint &c = m_points[m_corners[3 * t + 2]];
        const double ax = a.X - centre.X, ay = a.Y - centre.Y, az = a.Z - centre.Z;
        const double bx = b.X - centre.X, by = b.Y - centre.Y, bz = b.Z - centre.Z;
        const double cx = c.X - centre.X, cy = c.Y - centre.Y, cz = c.Z - centre.Z;
        sixTimes += ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
    }
    result.Volume = std::abs(sixTimes) / 6;
    result.Closed = everyEdgeTwice(m_corners, static_cast<std::uint32_t>(m_points.size()));
    return result;
}

TMeshMeasure measureMesh(const TMesh &mesh)
{
    const auto &points = mesh.Points;
    const auto &corners = mesh.Corners;
    if (points.size() >= None)
        throw std::out_of_range("too many points");
    for (std::uint32_t c : corners)
        if (c >= points.size())
            throw std::out_of_range("corner index beyond the points");
    TMeshBuilder builder;
    const std::size_t triangles = corners.size() / 3;
    builder.expect(triangles);
    for (std::size_t t = 0; t < triangles; ++t)
        builder.add(points[corners[3 * t]], points[corners[3 * t + 1]], points[corners[3 * t + 2]]);
    return builder.measure();
}
