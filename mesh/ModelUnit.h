#pragma once

// The units of the model files that carry none (STL, OBJ, PLY), and whether a
// model's size looks like that of a part that is cast.

#include <optional>
#include <string>

enum class TModelUnit
{
    Millimetre,
    Inch,
    Centimetre,
    Metre
};

double millimetresPer(TModelUnit unit);

// The unit's short French name, as the window and the command show it: mm,
// pouce, cm, m.
const char *unitName(TModelUnit unit);
// The units in the order the window offers them: millimetres and inches, the
// first choices, then centimetres and metres.
inline constexpr TModelUnit OfferedUnits[] = {TModelUnit::Millimetre, TModelUnit::Inch,
                                             TModelUnit::Centimetre, TModelUnit::Metre};
// The unit of that name; nothing for another text.
std::optional<TModelUnit> unitNamed(const std::string &name);

// A cast part measures from 1 mm to 5 m along its largest side.
inline constexpr double SmallestSideMm = 1;
inline constexpr double LargestSideMm = 5000;
bool isPlausibleSide(double sideMm);

// The unit in which the file's numbers, read in `chosen` as `sideMm` along the
// largest side, give a plausible size: millimetres when they do, as most files
// are drawn in them, else the unit that puts the side nearest 100 mm; nothing
// when none does.
std::optional<TModelUnit> plausibleUnit(double sideMm, TModelUnit chosen);
