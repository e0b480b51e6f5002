#include "ConvexHull.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Twice the signed area of o, a, b: positive when b lies left of o -> a.
double cross(const TPlanePoint &o, const TPlanePoint &a, const TPlanePoint &b)
{
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

bool samePoint(const TPlanePoint &a, const TPlanePoint &b)
{
    return a.X == b.X && a.Y == b.Y;
}

// Andrew's monotone chain over the points sorted by X, then Y: counter-
// clockwise from the lowest of the leftmost points.
std::vector<TPlanePoint> monotoneChain(std::vector<TPlanePoint> points)
{
    std::sort(points.begin(), points.end(), [](const TPlanePoint &a, const TPlanePoint &b) {
        return a.X < b.X || (a.X == b.X && a.Y < b.Y);
    });
    points.erase(std::unique(points.begin(), points.end(), samePoint), points.end());
    if (points.size() < 3)
        return points;
    std::vector<TPlanePoint> hull(2 * points.size());
    std::size_t k = 0;
    for (const TPlanePoint &p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0)
            --k;
        hull[k++] = p;
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    hull.resize(k - 1); // the last is the first again
    return hull;
}

// The height at `x` of a chain of points whose X never falls, `edge` the edge
// where the last look ended (the looks go rightwards). On an upright edge, the
// lowest of its ends for the lower chain, the highest for the upper one.
double heightAt(const std::vector<TPlanePoint> &chain, double x, std::size_t &edge, bool lower)
{
    while (edge + 2 < chain.size() && chain[edge + 1].X < x)
        ++edge;
    const TPlanePoint &a = chain[edge], &b = chain[edge + 1];
    if (!(b.X > a.X))
        return lower ? std::min(a.Y, b.Y) : std::max(a.Y, b.Y);
    const double t = std::clamp((x - a.X) / (b.X - a.X), 0.0, 1.0);
    return a.Y + t * (b.Y - a.Y);
}

} // namespace

// The slabs' spans of heights come from the sample's hull: the lower chain is
// convex and the upper one concave, so the heights at the ends of three slabs
// bound the hull over them. Each span is narrowed by far more than the
// rounding of doubles, so that a point on the hull's outline is never held.
TInnerRegion::TInnerRegion(std::vector<TPlanePoint> sample)
{
    const std::vector<TPlanePoint> q = monotoneChain(std::move(sample));
    if (q.size() < 3)
        return;
    // The lower chain runs from q[0] to the rightmost corner, the upper one
    // back; both are taken left to right.
    std::size_t right = 0;
    for (std::size_t k = 1; k < q.size(); ++k)
        if (q[k].X >= q[right].X)
            right = k;
    const std::vector<TPlanePoint> lowerChain(q.begin(), q.begin() + right + 1);
    std::vector<TPlanePoint> upperChain{q[0]};
    for (std::size_t k = q.size(); k-- > right;)
        upperChain.push_back(q[k]);
    const double width = (q[right].X - q[0].X) / Slabs;
    if (!(width > 0))
        return;
    double size = 0;
    for (const TPlanePoint &p : q)
        size = std::max({size, std::abs(p.X), std::abs(p.Y)});
    const double margin = 1e-9 * size;

    std::vector<double> low(Slabs + 1), high(Slabs + 1);
    std::size_t lowerEdge = 0, upperEdge = 0;
    for (std::size_t j = 0; j <= Slabs; ++j) {
        const double x = std::min(q[0].X + static_cast<double>(j) * width, q[right].X);
        low[j] = heightAt(lowerChain, x, lowerEdge, true);
        high[j] = heightAt(upperChain, x, upperEdge, false);
    }
    m_bottom.assign(Slabs, 0);
    m_top.assign(Slabs, 0);
    for (std::size_t s = 1; s + 1 < Slabs; ++s) {
        m_bottom[s] = std::max(low[s - 1], low[s + 2]) + margin;
        m_top[s] = std::min(high[s - 1], high[s + 2]) - margin;
    }
    m_left = q[0].X;
    m_width = width;
    m_lastInner = Slabs - 1;
}

// Large sets are first thinned by a sample's hull: its sort costs little, and
// so does each point's test, where a sort of them all costs many comparisons.
std::vector<TPlanePoint> convexHull(std::vector<TPlanePoint> points)
{
    if (points.size() >= ThinnedFrom) {
        std::vector<TPlanePoint> sample;
        const std::size_t stride = points.size() / HullSampleSize;
        for (std::size_t i = 0; i < points.size(); i += stride)
            sample.push_back(points[i]);
        const TInnerRegion inner(std::move(sample));
        std::erase_if(points, [&](const TPlanePoint &p) { return inner.holds(p); });
    }
    return monotoneChain(std::move(points));
}

std::vector<TTurnedRectangle> edgeRectangles(const std::vector<TPlanePoint> &hull)
{
    const std::size_t n = hull.size();
    std::vector<TTurnedRectangle> rectangles;
    if (n < 3)
        return rectangles;
    rectangles.reserve(n);
    auto along = [](const TPlanePoint &p, double ux, double uy) { return p.X * ux + p.Y * uy; };
    // Moves `corner` forwards while the next corner reaches farther along
    // (ux, uy). Along a convex hull the reach rises to its top and falls, and
    // the top only moves forwards as the direction turns counter-clockwise.
    auto advance = [&](std::size_t &corner, double ux, double uy) {
        for (std::size_t steps = 0; steps < n; ++steps) {
            const std::size_t next = (corner + 1) % n;
            if (!(along(hull[next], ux, uy) > along(hull[corner], ux, uy)))
                break;
            corner = next;
        }
    };
    std::size_t ahead = 0, behind = 0, across = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const TPlanePoint &a = hull[i], &b = hull[(i + 1) % n];
        const double length = std::hypot(b.X - a.X, b.Y - a.Y);
        const double ex = (b.X - a.X) / length, ey = (b.Y - a.Y) / length;
        // The hull lies left of each of its edges: the normal points inwards.
        const double nx = -ey, ny = ex;
        if (i == 0) {
            // The first edge's corners are found by a look at every corner; from
            // there on they only move forwards.
            for (std::size_t j = 1; j < n; ++j) {
                if (along(hull[j], ex, ey) > along(hull[ahead], ex, ey))
                    ahead = j;
                if (along(hull[j], -ex, -ey) > along(hull[behind], -ex, -ey))
                    behind = j;
                if (along(hull[j], nx, ny) > along(hull[across], nx, ny))
                    across = j;
            }
        } else {
            advance(ahead, ex, ey);
            advance(behind, -ex, -ey);
            advance(across, nx, ny);
        }
        TTurnedRectangle r;
        r.Width = along(hull[ahead], ex, ey) - along(hull[behind], ex, ey);
        r.Depth = along(hull[across], nx, ny) - along(a, nx, ny);
        // The same rectangle a whole number of quarter turns back into
        // [0, pi/2): an odd number swaps its sides.
        constexpr double Quarter = std::numbers::pi / 2;
        const double angle = std::atan2(ey, ex);
        const double quarters = std::floor(angle / Quarter);
        r.Angle = std::clamp(angle - quarters * Quarter, 0.0, Quarter);
        bool swap = std::fmod(quarters, 2) != 0;
        if (r.Angle == Quarter) {
            r.Angle = 0;
            swap = !swap;
        }
        if (swap)
            std::swap(r.Width, r.Depth);
        rectangles.push_back(r);
    }
    return rectangles;
}

TTurnedRectangle rectangleAt(const std::vector<TPlanePoint> &points, double angle)
{
    TTurnedRectangle r;
    r.Angle = angle;
    if (points.empty())
        return r;
    const double ux = std::cos(angle), uy = std::sin(angle);
    double lowU = points[0].X * ux + points[0].Y * uy, highU = lowU;
    double lowV = -points[0].X * uy + points[0].Y * ux, highV = lowV;
    for (const TPlanePoint &p : points) {
        const double u = p.X * ux + p.Y * uy, v = -p.X * uy + p.Y * ux;
        lowU = std::min(lowU, u);
        highU = std::max(highU, u);
        lowV = std::min(lowV, v);
        highV = std::max(highV, v);
    }
    r.Width = highU - lowU;
    r.Depth = highV - lowV;
    return r;
}
