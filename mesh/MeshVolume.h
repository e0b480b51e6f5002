#pragma once

// The volume that a triangle mesh encloses, its triangle count and whether it
// is closed. No file and no window here: the model reader hands the triangles.

#include "LargeAllocator.h"

#include <cstddef>
#include <cstdint>

struct TMeshPoint
{
    double X = 0;
    double Y = 0;
    double Z = 0;
};

struct TMeshMeasure
{
    double Volume = 0;         // in the unit of the points, cubed; never negative
    std::size_t Triangles = 0; // every triangle handed, degenerate ones included
    bool Closed = false;       // every edge shared by exactly two triangles
};

// A mesh as a list of points and three corner indices per triangle.
struct TMesh
{
    LargeVector<TMeshPoint> Points;
    LargeVector<std::uint32_t> Corners;
};

// The sum of the signed tetrahedra of the triangles, taken about the centre of
// the mesh's bounding box so that coordinates far from the origin lose no
// precision. A mesh wound inside out gives the same, positive, volume.
// Points at exactly the same position count as one when the edges are matched,
// as each triangle of an STL file repeats its corners. A mesh without a triangle
// is not closed. Throws std::out_of_range for a corner index beyond the points.
TMeshMeasure measureMesh(const TMesh &mesh);
