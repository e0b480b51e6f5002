#pragma once

// Reads a 3-D model file (STL in ASCII or binary, 3MF, OBJ, PLY) and measures the
// mesh it holds, in millimetres. STL and 3MF are read here; OBJ and PLY with Assimp.
// A build without Assimp, minizip and expat (OVAREL_MESH_FULL unset: the Windows
// core) reads STL only, and refuses the others with meshmsg::NeedsFullBuild.

#include "MeshVolume.h"
#include "ModelUnit.h"

#include <cstddef>
#include <string>

// Whether the reader knows the file's extension (case ignored): stl, 3mf, obj, ply.
bool isModelFileName(const std::string &path);

// Whether a file of that name carries its own unit (3MF), which wins over the
// one chosen for the others.
bool modelFileNamesItsUnit(const std::string &path);

// Hands the model's triangles to `sink`, every placement of its parts applied,
// in millimetres. `unit` is that of the files that carry none (STL, OBJ, PLY);
// a 3MF file names its own unit, which always wins.
// Throws MeshError with the French reason when the file cannot be read.
void readModelFile(const std::string &path, TModelUnit unit, TTriangleSink &sink);

// The same for a file's bytes already in memory; `extension` is the file type
// ("stl", "3mf"...), as the name of a file would give it.
void readModelBytes(const void *data, std::size_t size, const std::string &extension,
                    TModelUnit unit, TTriangleSink &sink);

// The model as a mesh whose triangles each have their own three corners.
TMesh readModelFile(const std::string &path, TModelUnit unit);
TMesh readModelBytes(const void *data, std::size_t size, const std::string &extension,
                     TModelUnit unit);

// readModelFile into a TMeshBuilder, then its measure, in mm^3. Throws
// MeshError "volume nul" when the triangles enclose no volume.
TMeshMeasure measureModelFile(const std::string &path, TModelUnit unit);
