#pragma once

// The volume that a triangle mesh encloses, its triangle count, whether it is
// closed and its bounding box. No file and no window here: the model reader
// hands the triangles.

#include "LargeAllocator.h"

#include <cstddef>
#include <cstdint>
#include <memory>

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
    TMeshPoint Low;            // the bounding box of the corners; both 0 without a triangle
    TMeshPoint High;
};

// The longest side of the measure's bounding box.
double largestSide(const TMeshMeasure &measure);

// True when the triangles enclose no volume worth the name: none at all, or
// less than a billionth of the cube of the largest side, which is what
// rounding leaves of a flat or a point-like mesh.
bool enclosesNoVolume(const TMeshMeasure &measure);

// A mesh as a list of points and three corner indices per triangle.
struct TMesh
{
    LargeVector<TMeshPoint> Points;
    LargeVector<std::uint32_t> Corners;
};

// Where a model reader hands the triangles of a model, in the file's order.
class TTriangleSink
{
public:
    virtual ~TTriangleSink() = default;
    // How many triangles are to come, when the file says so: a hint only.
    virtual void expect(std::size_t) {}
    virtual void add(const TMeshPoint &a, const TMeshPoint &b, const TMeshPoint &c) = 0;
};

// Takes triangles one at a time and keeps only each distinct position once and
// three numbers per triangle: a model of millions of triangles is measured
// without ever holding its corners as points. Points at exactly the same
// position are one (-0 and +0 too), as each triangle of an STL file repeats
// its corners.
class TMeshBuilder : public TTriangleSink
{
public:
    TMeshBuilder();
    ~TMeshBuilder() override;

    void expect(std::size_t triangles) override;
    // Throws MeshError "modèle trop grand" past 2^32 - 1 corners, and
    // std::logic_error once measure() has been called.
    void add(const TMeshPoint &a, const TMeshPoint &b, const TMeshPoint &c) override;

    // The measure of the triangles added. Ends the adding: the table that
    // merges the points is let go.
    TMeshMeasure measure();

    // The distinct positions, in the order first met; then three numbers into
    // them per triangle. Complete once measure() has been called.
    const GrowingArray<TMeshPoint> &points() const { return m_points; }
    const GrowingArray<std::uint32_t> &corners() const { return m_corners; }

private:
    struct Pending;
    void settle(std::size_t count);
    void growTable();

    GrowingArray<TMeshPoint> m_points;
    GrowingArray<std::uint32_t> m_corners;
    LargeVector<std::uint64_t> m_table; // a point's number + 1 and its hash's upper half
    std::size_t m_mask = 0;
    std::unique_ptr<Pending> m_pending;
    std::size_t m_waiting = 0;
};

// The sum of the signed tetrahedra of the triangles, taken about the centre of
// the mesh's bounding box so that coordinates far from the origin lose no
// precision. A mesh wound inside out gives the same, positive, volume.
// Points at exactly the same position count as one when the edges are matched,
// as each triangle of an STL file repeats its corners. A mesh without a triangle
// is not closed. Throws std::out_of_range for a corner index beyond the points.
TMeshMeasure measureMesh(const TMesh &mesh);
