#pragma once

// Frames of a scale that sends continuously, each with a two-letter header:
//
//   ST,<weight>     a settled weight            US,<weight>    a moving weight
//   OL  or  OL,...  over range; under range when what follows the comma starts
//                   with "-" (spaces aside). Never a weight.
//   EC,Exx          an error code of the scale (E and two digits)
//
// <weight> is what readWeightField reads, e.g. "+00123.45  g". Spaces are
// allowed at the end of OL and EC frames.

#include "ScaleReading.h"

#include <optional>
#include <string_view>

// The reading of one frame (its terminator taken off), or nothing when the
// frame is not one of the above.
std::optional<TScaleReading> parseHeaderFrame(std::string_view frame);
