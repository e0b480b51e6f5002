#pragma once

// What one frame from a scale says, once parsed.

#include <chrono>
#include <optional>
#include <string>

// Times are passed in by the caller (the time a read returned), so that the
// readers never look at a clock of their own and tests need no sleeping.
using TScaleClock = std::chrono::steady_clock;
using TScaleTime = TScaleClock::time_point;

enum class TReadingKind
{
    Weight,         // Grams holds the weight, Stable whether the scale has settled
    Busy,           // the scale cannot give a weight now
    Overload,       // over its range
    Underload,      // under its range (pan removed)
    CommandError,   // the scale refused or did not understand a command
    Acknowledged,   // a tare or a zero was done; never a weight
    CommandRefused, // a tare or a zero was not done
    UnitRefused,    // a weight in a unit that is not converted to grams
};

struct TScaleReading
{
    TReadingKind Kind = TReadingKind::Busy;
    // Set for a Weight only, already in grams. A frame that gives no weight
    // leaves it empty: it is never 0 g by default. It may be negative after a tare.
    std::optional<double> Grams;
    std::string Unit;    // the unit as received ("g", "kg", "ct"), empty when none
    bool Stable = false; // only ever true for a Weight
    std::string
        Message; // French: « stable », « surcharge », « unité non prise en charge « ct » »...
};
