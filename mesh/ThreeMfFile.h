#pragma once

// 3MF packages read here: a ZIP archive (minizip) whose model parts are XML
// (expat, streamed, so that nothing as large as the text is ever held). Read:
// the core mesh, components and build items with their transforms, the
// production extension's parts in other model files (p:path), and the unit.
// Refused with a clear reason: beam lattices and any other extension that the
// file requires, a missing part or object, components in a loop.

#include "MeshVolume.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace threemf {

// The model parts are inflated at most to this: 100 times the package's size
// (a real model's XML packs 3 to 10 times; a ZIP bomb packs about 1,000
// times), at least 1 MiB, and never more than 2 GiB (a model of about
// 25,000,000 triangles).
inline constexpr std::uint64_t InflatedPerByte = 100;
inline constexpr std::uint64_t InflatedFloor = std::uint64_t{1} << 20;
inline constexpr std::uint64_t InflatedMost = std::uint64_t{2} << 30;
std::uint64_t inflatedLimit(std::uint64_t packageSize);

// The triangles that the build places, components and parts used more than once
// handed once per use, at most this many.
inline constexpr std::uint64_t MostTriangles = 100'000'000;

// Hands the build's triangles to `sink`, placed and in millimetres.
void readFile(const std::string &path, std::uint64_t size, TTriangleSink &sink);
void readBytes(const void *data, std::size_t size, TTriangleSink &sink);

} // namespace threemf
