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

// Drops the points strictly inside the octagon of the points farthest east,
// north-east, north... counter-clockwise: none of them can be a corner of the
// hull. What is left of a scanned or finely cut model is a thin ring.
void dropInnerPoints(std::vector<TPlanePoint> &points)
{
    if (points.size() < 64)
        return;
    constexpr int Directions[8][2] = {{1, 0},  {1, 1},   {0, 1},  {-1, 1},
                                      {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    TPlanePoint extreme[8];
    double reach[8];
    for (int k = 0; k < 8; ++k) {
        extreme[k] = points[0];
        reach[k] = Directions[k][0] * points[0].X + Directions[k][1] * points[0].Y;
    }
    for (const TPlanePoint &p : points)
        for (int k = 0; k < 8; ++k) {
            const double r = Directions[k][0] * p.X + Directions[k][1] * p.Y;
            if (r > reach[k]) {
                reach[k] = r;
                extreme[k] = p;
            }
        }
    std::vector<TPlanePoint> octagon;
    for (const TPlanePoint &p : extreme)
        if (octagon.empty() || !samePoint(octagon.back(), p))
            octagon.push_back(p);
    while (octagon.size() > 1 && samePoint(octagon.back(), octagon.front()))
        octagon.pop_back();
    if (octagon.size() < 3)
        return;
    const std::size_t sides = octagon.size();
    std::erase_if(points, [&](const TPlanePoint &p) {
        for (std::size_t k = 0; k < sides; ++k)
            if (!(cross(octagon[k], octagon[(k + 1) % sides], p) > 0))
                return false;
        return true;
    });
}

} // namespace

// Andrew's monotone chain over the points sorted by X, then Y.
std::vector<TPlanePoint> convexHull(std::vector<TPlanePoint> points)
{
    dropInnerPoints(points);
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
