#pragma once

// The convex hull of points in a plane, and the rectangles that enclose it with
// a side along one of its edges. Plain numbers only: the mould box projects the
// master's points here.

#include <cstddef>
#include <vector>

struct TPlanePoint
{
    double X = 0;
    double Y = 0;
};

// The corners of the convex hull, counter-clockwise, without a corner where two
// edges run straight on. Points all on one line give the two ends of the line
// (one point when they are all the same); no point gives none. From 16,384
// points, those inside the hull of a sample of them are dropped before the
// sort, so that a scanned model of a million points costs a pass over them and
// a sort of the few along its outline.
std::vector<TPlanePoint> convexHull(std::vector<TPlanePoint> points);

// From this many points convexHull thins them by the hull of an even sample of
// about HullSampleSize of them.
inline constexpr std::size_t HullSampleSize = 4096;
inline constexpr std::size_t ThinnedFrom = 4 * HullSampleSize;

// The inside of the convex hull of a sample of a large set of points: a point
// it holds lies inside the whole set's hull by more than the rounding of
// doubles, so it is no corner of it. The hull is cut in upright slabs, each
// knowing a span of heights inside it over itself and its two neighbours: a
// point costs a division and two comparisons, and one whose slab rounding
// puts one off is still judged right. What is left of a scanned or finely
// cut model is the thin band along its outline.
class TInnerRegion
{
public:
    explicit TInnerRegion(std::vector<TPlanePoint> sample);

    bool holds(const TPlanePoint &p) const
    {
        const double t = (p.X - m_left) / m_width;
        if (!(t >= 1 && t < m_lastInner))
            return false;
        const auto slab = static_cast<std::size_t>(t);
        return p.Y > m_bottom[slab] && p.Y < m_top[slab];
    }

private:
    static constexpr std::size_t Slabs = 1024;
    double m_left = 0;
    double m_width = 1;
    double m_lastInner = 0; // 0: a sample without an inside holds nothing
    std::vector<double> m_bottom;
    std::vector<double> m_top;
};

// A rectangle turned by `Angle` radians, in [0, pi/2): `Width` along the
// direction (cos Angle, sin Angle), `Depth` along the one a quarter turn further.
struct TTurnedRectangle
{
    double Angle = 0;
    double Width = 0;
    double Depth = 0;
};

// For each edge of `hull` (counter-clockwise, as convexHull gives it), the
// smallest rectangle holding the hull with a side along that edge, turned into
// [0, pi/2). Found with rotating calipers: the corners farthest along, against
// and across each edge only move forwards as the edges turn, so all the
// rectangles together cost one walk around the hull. Empty for a hull of fewer
// than three corners.
std::vector<TTurnedRectangle> edgeRectangles(const std::vector<TPlanePoint> &hull);

// The sides of the rectangle turned by `angle` radians that holds the points.
TTurnedRectangle rectangleAt(const std::vector<TPlanePoint> &points, double angle);
