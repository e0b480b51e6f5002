#include "MouldBox.h"

#include "ConvexHull.h"
#include "MeshError.h"
#include "ModelFile.h"

#include <cmath>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

// Why the compact box is found among the edges of the hull.
//
// With one axis upright the height h is fixed, so the box's volume is
// (h + 2 margin) F(t), where F(t) = (w + 2 wall)(d + 2 wall)
// = w d + 2 wall (w + d) + 4 wall^2, and w(t), d(t) are the extents of the
// projected points along u = (cos t, sin t) and v = (-sin t, cos t).
//
// Between two angles at which an edge of the hull lies along u or v, the
// corners that touch the four sides stay the same, so w = u.D1 and d = v.D2 for
// fixed vectors D1, D2 (from the corner on one side to the one on the opposite
// side). Each is R cos(t - phi) > 0, hence concave. In the box's frame at any t
// of the interval, D1 = (w, s) and D2 = (q, d) with |s| <= d and |q| <= w, as
// the corners lie in the box. With a = atan(s / w) and c = atan(q / d),
// (w d)'' = -2 |D1| |D2| cos(c - a); a and c of one sign differ by less than a
// quarter turn, and of opposite signs tan|a| tan|c| = |s q| / (w d) <= 1 gives
// |a| + |c| <= a quarter turn. So w d is concave too, and F, a sum of concave
// terms with non-negative weights, is concave between those angles: its
// smallest value is at one of them. F is continuous and repeats every quarter
// turn, so the smallest box, walls included, has a side along an edge of the
// hull, as the smallest rectangle does (the walls only add concave terms).
//
// The search is therefore exact up to the rounding of doubles (about 1e-12 of
// a side). The model's own orientation is kept, and an earlier axis (z, x, y),
// unless another box is smaller by more than a millionth. Rounding up to the
// step comes after: each side then grows by less than a step, and a box
// rounded from another angle may be up to that much smaller.

namespace {

// A side within this much above a multiple of the step is that multiple: it
// is a float file's noise, not the master.
constexpr double NoiseMm = 0.001;

// A box must be smaller than the best by more than this share to replace it.
constexpr double Preference = 1e-6;

bool within(double value, double low, double high)
{
    return value >= low && value <= high; // false for a NaN
}

double roundedUp(double side, double step)
{
    return std::ceil((side - NoiseMm) / step) * step;
}

struct Coordinates
{
    double TMeshPoint::*First;  // the length's axis at 0°
    double TMeshPoint::*Second; // the width's
    double TMeshPoint::*Up;
};

Coordinates coordinatesOf(TAxis upright)
{
    switch (upright) {
    case TAxis::X:
        return {&TMeshPoint::Y, &TMeshPoint::Z, &TMeshPoint::X};
    case TAxis::Y:
        return {&TMeshPoint::Z, &TMeshPoint::X, &TMeshPoint::Y};
    case TAxis::Z:
        break;
    }
    return {&TMeshPoint::X, &TMeshPoint::Y, &TMeshPoint::Z};
}

struct Choice
{
    TAxis Upright = TAxis::Z;
    double Angle = 0; // radians
    double Length = 0;
    double Width = 0;
    double Height = 0;
};

} // namespace

const char *axisName(TAxis axis)
{
    switch (axis) {
    case TAxis::X:
        return "x";
    case TAxis::Y:
        return "y";
    case TAxis::Z:
        break;
    }
    return "z";
}

void checkMouldOptions(const TMouldOptions &options)
{
    if (!within(options.WallMm, SmallestWallMm, LargestWallMm))
        throw MeshError(meshmsg::WallOutOfRange);
    if (options.MarginMm && !within(*options.MarginMm, SmallestWallMm, LargestWallMm))
        throw MeshError(meshmsg::MarginOutOfRange);
    if (!within(options.StepMm, SmallestStepMm, LargestStepMm))
        throw MeshError(meshmsg::StepOutOfRange);
}

TMouldBox mouldBoxOf(const GrowingArray<TMeshPoint> &points, const TMeshMeasure &master,
                     const TMouldOptions &options)
{
    checkMouldOptions(options);
    const TMeshPoint size{master.High.X - master.Low.X, master.High.Y - master.Low.Y,
                          master.High.Z - master.Low.Z};
    if (points.empty() || enclosesNoVolume(master) || !(size.X > 0 && size.Y > 0 && size.Z > 0))
        throw MeshError(meshmsg::FlatMaster);

    const double wall = options.WallMm;
    const double margin = options.MarginMm.value_or(wall);
    auto volumeOf = [&](const Choice &c) {
        return (c.Length + 2 * wall) * (c.Width + 2 * wall) * (c.Height + 2 * margin);
    };
    Choice best{TAxis::Z, 0, size.X, size.Y, size.Z};
    double bestVolume = volumeOf(best);
    if (options.Compact) {
        std::vector<TPlanePoint> plane;
        for (TAxis upright : {TAxis::Z, TAxis::X, TAxis::Y}) {
            const Coordinates c = coordinatesOf(upright);
            auto projected = [&](const TMeshPoint &p) {
                return TPlanePoint{p.*c.First, p.*c.Second};
            };
            // A large master's points inside a sample's hull are never
            // projected into the list: it holds only the band along the
            // outline, not a copy of the model.
            std::optional<TInnerRegion> inner;
            if (points.size() >= ThinnedFrom) {
                plane.clear();
                for (std::size_t i = 0; i < points.size(); i += points.size() / HullSampleSize)
                    plane.push_back(projected(points[i]));
                inner.emplace(std::move(plane));
            }
            plane.clear();
            for (const TMeshPoint &p : points)
                if (const TPlanePoint q = projected(p); !inner || !inner->holds(q))
                    plane.push_back(q);
            const std::vector<TPlanePoint> hull = convexHull(std::move(plane));
            std::vector<TTurnedRectangle> candidates = edgeRectangles(hull);
            candidates.insert(candidates.begin(), rectangleAt(hull, 0));
            const double height = size.*c.Up;
            for (const TTurnedRectangle &r : candidates) {
                const Choice choice{upright, r.Angle, r.Width, r.Depth, height};
                const double volume = volumeOf(choice);
                if (volume < bestVolume * (1 - Preference)) {
                    best = choice;
                    bestVolume = volume;
                }
            }
        }
    }
    // Every box holds the master: a larger volume comes from triangles that
    // overlap, counted twice.
    if (master.Volume > best.Length * best.Width * best.Height * (1 + 1e-9))
        throw MeshError(meshmsg::OverlappingMaster);

    // A turn a hair short of a quarter may reach 90 in degrees: the same box a
    // quarter turn back, its sides swapped.
    if (best.Angle * 180 / std::numbers::pi >= 90) {
        best.Angle = 0;
        std::swap(best.Length, best.Width);
    }

    TMouldBox box;
    box.Master = master;
    box.Upright = best.Upright;
    box.AngleDegrees = best.Angle * 180 / std::numbers::pi;
    box.MasterLength = best.Length;
    box.MasterWidth = best.Width;
    box.MasterHeight = best.Height;
    box.ExactLength = best.Length + 2 * wall;
    box.ExactWidth = best.Width + 2 * wall;
    box.ExactHeight = best.Height + 2 * margin;
    box.Length = roundedUp(box.ExactLength, options.StepMm);
    box.Width = roundedUp(box.ExactWidth, options.StepMm);
    box.Height = roundedUp(box.ExactHeight, options.StepMm);
    box.BoxVolume = box.Length * box.Width * box.Height;
    box.SiliconeVolume = box.BoxVolume - master.Volume;
    // Only a master of sides beyond 1e16 mm, whose walls no double can add,
    // gets here.
    if (!std::isfinite(box.BoxVolume) || !(box.SiliconeVolume >= 0))
        throw MeshError(meshmsg::TooLarge);
    return box;
}

TMouldBox mouldBoxOfFile(const std::string &path, TModelUnit unit, const TMouldOptions &options)
{
    checkMouldOptions(options);
    TMeshBuilder builder;
    readModelFile(path, unit, builder);
    const TMeshMeasure master = builder.measure();
    return mouldBoxOf(builder.points(), master, options);
}
