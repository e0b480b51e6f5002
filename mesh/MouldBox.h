#pragma once

// The silicone mould of a master: the box it hangs in, walls included, and the
// silicone that fills the box around it. Lengths in mm, volumes in mm^3.

#include "MeshVolume.h"
#include "ModelUnit.h"

#include <optional>
#include <string>

inline constexpr double SmallestWallMm = 1;
inline constexpr double LargestWallMm = 100;
inline constexpr double SmallestStepMm = 0.1;
inline constexpr double LargestStepMm = 100;

struct TMouldOptions
{
    double WallMm = 10;             // silicone on every side of the master, 1 to 100 mm
    std::optional<double> MarginMm; // above and below it, 1 to 100 mm; nothing: the wall
    double StepMm = 1;              // each inner side rounded up to a multiple, 0.1 to 100 mm
    bool Compact = false;           // the smallest box with one of the model's axes upright
};

enum class TAxis
{
    X,
    Y,
    Z
};

// "x", "y" or "z".
const char *axisName(TAxis axis);

// The box stands on the model's `Upright` axis and is turned about it by
// `AngleDegrees`, counter-clockwise seen from the axis's tip: its length runs
// from the axis after `Upright` (y after x, z after y, x after z) towards the
// next one, its width a quarter turn further, its height along `Upright`.
// Without the compact option the box is the model's own: z upright, 0°, the
// length along x and the width along y.
struct TMouldBox
{
    TMeshMeasure Master; // the master as read, in mm; Closed false: its volume is approximate
    TAxis Upright = TAxis::Z;
    double AngleDegrees = 0; // in [0, 90)
    // The master's own extent along the box's length, width and height.
    double MasterLength = 0;
    double MasterWidth = 0;
    double MasterHeight = 0;
    // The inside of the box, walls and margins added, before rounding.
    double ExactLength = 0;
    double ExactWidth = 0;
    double ExactHeight = 0;
    // The same rounded up to the step: the box to build.
    double Length = 0;
    double Width = 0;
    double Height = 0;
    double BoxVolume = 0;      // Length x Width x Height
    double SiliconeVolume = 0; // BoxVolume less the master's volume
};

// Throws MeshError with the French reason for a wall, margin or step outside
// its range (a number that is not one included).
void checkMouldOptions(const TMouldOptions &options);

// The mould box of a master already read: its distinct points (every corner of
// its triangles; TMeshBuilder::points()) and their measure. The compact box is
// the smallest before rounding (see MouldBox.cpp for why the search is exact).
// Throws MeshError for bad options, a flat master or one whose volume exceeds
// its own box (a mesh that overlaps itself).
TMouldBox mouldBoxOf(const GrowingArray<TMeshPoint> &points, const TMeshMeasure &master,
                     const TMouldOptions &options);

// The same from a model file, read in `unit` as readModelFile reads it. The
// options are checked before the file is read.
TMouldBox mouldBoxOfFile(const std::string &path, TModelUnit unit, const TMouldOptions &options);
