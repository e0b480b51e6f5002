/*
 * Gives the scale tests short protocol names, made-up times and readable failures. GoogleTest
 * finds the PrintTo overloads by argument-dependent lookup, so they must stay in the namespace of
 * the types they print.
 */
#pragma once

// Shared by the scale tests: times in milliseconds from an arbitrary start, and
// short descriptions of readings for failure messages.

#include "ScaleProtocol.h"
#include "ScaleReading.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

inline constexpr auto CR = TScaleProtocol::CommandResponse;
inline constexpr auto HD = TScaleProtocol::ContinuousHeader;
inline constexpr auto PL = TScaleProtocol::ContinuousPlain;

inline TScaleTime at(long long ms)
{
    // Counted from the clock's epoch, so tests choose their times and need not wait.
    return TScaleTime{} + std::chrono::milliseconds(ms);
}

inline const char *kindName(TReadingKind kind)
{
    // No default case, so compilers can warn when a new kind is missing here.
    switch (kind) {
    case TReadingKind::Weight:
        return "Weight";
    case TReadingKind::Busy:
        return "Busy";
    case TReadingKind::Overload:
        return "Overload";
    case TReadingKind::Underload:
        return "Underload";
    case TReadingKind::CommandError:
        return "CommandError";
    case TReadingKind::Acknowledged:
        return "Acknowledged";
    case TReadingKind::CommandRefused:
        return "CommandRefused";
    case TReadingKind::UnitRefused:
        return "UnitRefused";
    }
    // Reached only by a value outside the cases above.
    return "?";
}

inline void PrintTo(TReadingKind kind, std::ostream *os)
{
    *os << kindName(kind);
}

inline void PrintTo(TScaleProtocol protocol, std::ostream *os)
{
    *os << protocolKey(protocol);
}

inline void PrintTo(const TScaleReading &r, std::ostream *os)
{
    *os << kindName(r.Kind);
    // Grams is optional: reading it unchecked would be undefined for an overload, say.
    if (r.Grams)
        *os << ' ' << *r.Grams << " g";
    *os << (r.Stable ? " stable" : "") << " « " << r.Message << " »";
}

// Names each row of a table after its `name` field.
struct RowName
{
    template <typename Row> std::string operator()(const testing::TestParamInfo<Row> &info) const
    {
        // Must be unique in its table.
        return info.param.name;
    }
};
