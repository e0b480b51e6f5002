#pragma once

// Replies of a command–response scale. It is polled with SI (the weight at once,
// settled or not), and T and Z tare and zero it. The replies accepted, each
// exactly, with spaces allowed at the end:
//
//   S S <weight>    a settled weight            S D <weight>   a moving weight
//   S I             busy                        S + / S -      over / under range
//   ES, ET, EL      command not understood, transmission error, command refused
//   T S <weight>    tare done; the weight it carries is the tare, never read as a load
//   T I, T +, T -   tare not done (busy, over range, under range)
//   Z A             zero done
//   Z I, Z +, Z -   zero not done (busy, above or below the zero range)
//
// <weight> is one or more spaces, then the field readWeightField reads.

#include "ScaleReading.h"

#include <optional>
#include <string_view>

// The reading of one frame (its terminator taken off), or nothing when the
// frame is not one of the replies above.
std::optional<TScaleReading> parseCommandResponseFrame(std::string_view frame);
