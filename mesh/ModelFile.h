#pragma once

// Reads a 3-D model file (STL in ASCII or binary, 3MF, OBJ, PLY) and measures the
// mesh it holds, in millimetres. A binary STL is read here; the others with Assimp.

#include "MeshVolume.h"

#include <cstddef>
#include <string>

// The unit of the files that carry none (STL, OBJ, PLY). A 3MF file names its
// own unit, which always wins.
enum class TModelUnit
{
    Millimetre,
    Inch
};

// Whether the reader knows the file's extension (case ignored): stl, 3mf, obj, ply.
bool isModelFileName(const std::string &path);

// The model's mesh with every placement of its parts applied, in millimetres.
// Throws MeshError with the French reason when the file cannot be read.
TMesh readModelFile(const std::string &path, TModelUnit unit);

// The same for a file's bytes already in memory; `extension` is the file type
// ("stl", "3mf"...), as the name of a file would give it.
TMesh readModelBytes(const void *data, std::size_t size, const std::string &extension,
                     TModelUnit unit);

// Millimetres per unit of a 3MF package held in memory: its model's unit
// attribute, 1 when it names none. Throws MeshError for an unknown unit or
// bytes that are no such package.
double threeMfScale(const void *data, std::size_t size);

// readModelFile then measureMesh, in mm^3.
TMeshMeasure measureModelFile(const std::string &path, TModelUnit unit);
