#pragma once

// STL files, binary and ASCII, read here: their triangles handed in the file's
// order, each with its own three corners, scaled to millimetres.

#include "MeshVolume.h"

#include <cstddef>
#include <cstdint>
#include <istream>

namespace stl {

// A binary STL is an 80-byte header, the triangle count, then 50 bytes per
// triangle. It is told from an ASCII file by its size alone, as many programs
// start a binary header with "solid".
inline constexpr std::size_t Header = 84;

// Whether a file of `size` bytes starting with `header` (Header bytes) is binary.
bool isBinary(const unsigned char *header, std::uintmax_t size);

// The binary triangles after `header`, read from `in` a slice at a time.
void readBinary(std::istream &in, const unsigned char *header, double scale, TTriangleSink &sink);
// The same from the whole file's bytes.
void readBinary(const unsigned char *bytes, double scale, TTriangleSink &sink);

// An ASCII file: "solid", facets of "vertex x y z" lines, "endsolid"; read a
// slice at a time. Throws MeshError "aucun triangle" for a file of no facet.
void readAscii(std::istream &in, double scale, TTriangleSink &sink);

} // namespace stl
