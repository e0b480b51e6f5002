// Any bytes as model data; the first byte chooses what reads the rest:
//   0: an STL file, binary or ASCII, read and measured, then its compact mould box;
//   1: a 3MF package, read and measured;
//   2: raw points and corners, measured, then their compact mould box.
// What cannot be read is refused with a MeshError, never a crash; what is read
// measures to a volume that is finite and not negative, with whole triangles,
// and its mould box holds the master and silicone that is not negative.
// Only the program's own readers run here, never Assimp: Assimp's PLY and STL
// importers leak on some malformed files, and once libFuzzer has met enough
// suppressed leaks it stops looking for leaks at all, ours included. Its OBJ
// importer can also take minutes on some files: that is why the window reads
// models in a child process that Esc can stop.

#include "MeshError.h"
#include "ModelFile.h"
#include "MouldBox.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

void check(const TMesh &mesh, const TMeshMeasure &m)
{
    if (!std::isfinite(m.Volume) || m.Volume < 0 || m.Triangles != mesh.Corners.size() / 3)
        std::abort();
}

// The compact mould box of the mesh, or its refusal with a MeshError.
void checkMould(const TMesh &mesh)
{
    TMeshBuilder builder;
    for (std::size_t t = 0; t + 2 < mesh.Corners.size(); t += 3)
        builder.add(mesh.Points[mesh.Corners[t]], mesh.Points[mesh.Corners[t + 1]],
                    mesh.Points[mesh.Corners[t + 2]]);
    const TMeshMeasure master = builder.measure();
    TMouldOptions options;
    options.Compact = true;
    const TMouldBox box = mouldBoxOf(builder.points(), master, options);
    const double sides[][2] = {
        {box.Length, box.ExactLength}, {box.Width, box.ExactWidth}, {box.Height, box.ExactHeight}};
    for (const auto &side : sides)
        if (!std::isfinite(side[0]) || side[0] - side[1] < -0.001 || side[0] - side[1] >= 1)
            std::abort();
    if (!(box.AngleDegrees >= 0 && box.AngleDegrees < 90) || !(box.SiliconeVolume >= 0))
        std::abort();
}

// Points of three floats from the first half, corners of one byte each from the other.
TMesh rawMesh(const std::uint8_t *data, std::size_t size)
{
    TMesh mesh;
    const std::size_t half = size / 2;
    for (std::size_t at = 0; at + 12 <= half; at += 12) {
        float v[3];
        std::memcpy(v, data + at, sizeof v);
        if (!std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
            continue;
        mesh.Points.push_back({v[0], v[1], v[2]});
    }
    for (std::size_t at = half; at + 3 <= size; at += 3)
        for (int k = 0; k < 3; ++k)
            mesh.Corners.push_back(data[at + k]);
    return mesh;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t *rest = data + 1;
    const std::size_t restSize = size - 1;
    try {
        switch (data[0] % 3) {
        case 0: {
            const TModelUnit unit = static_cast<TModelUnit>((data[0] >> 2) & 3);
            const TMesh mesh = readModelBytes(rest, restSize, "stl", unit);
            if (mesh.Corners.empty() || mesh.Corners.size() % 3 != 0)
                std::abort();
            check(mesh, measureMesh(mesh));
            checkMould(mesh);
            break;
        }
        case 1: {
            const TMesh mesh = readModelBytes(rest, restSize, "3mf", TModelUnit::Millimetre);
            if (mesh.Corners.size() % 3 != 0)
                std::abort();
            check(mesh, measureMesh(mesh));
            break;
        }
        default: {
            const TMesh mesh = rawMesh(rest, restSize);
            bool beyond = false;
            for (std::uint32_t c : mesh.Corners)
                beyond = beyond || c >= mesh.Points.size();
            try {
                const TMeshMeasure m = measureMesh(mesh);
                if (beyond)
                    std::abort(); // a corner beyond the points must be refused
                check(mesh, m);
                checkMould(mesh);
            } catch (const std::out_of_range &) {
                if (!beyond)
                    std::abort();
            }
        }
        }
    } catch (const MeshError &) {
        // refused with its reason
    }
    return 0;
}
