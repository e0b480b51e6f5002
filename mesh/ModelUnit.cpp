/*
 * Converts between units, their short names and millimetres, and proposes another unit when a
 * model's size looks wrong. Names and guesses are both found by trying each entry of one table,
 * with millimetresPer as the common scale.
 */
#include "ModelUnit.h"

#include <cmath>

namespace {

// A unit left out here could be neither named nor proposed. On an equal distance in plausibleUnit
// the earlier entry wins.
constexpr TModelUnit Units[] = {TModelUnit::Millimetre, TModelUnit::Centimetre, TModelUnit::Metre,
                                TModelUnit::Inch};

} // namespace

double millimetresPer(TModelUnit unit)
{
    switch (unit) {
    case TModelUnit::Inch:
        return 25.4;
    case TModelUnit::Centimetre:
        return 10;
    case TModelUnit::Metre:
        return 1000;
    case TModelUnit::Millimetre:
        break;
    }
    return 1;
}

const char *unitName(TModelUnit unit)
{
    switch (unit) {
    case TModelUnit::Inch:
        return "pouce";
    case TModelUnit::Centimetre:
        return "cm";
    case TModelUnit::Metre:
        return "m";
    case TModelUnit::Millimetre:
        break;
    }
    return "mm";
}

// The match is exact, case included: "pouce" gives Inch, "Pouce" nothing.
std::optional<TModelUnit> unitNamed(const std::string &name)
{
    for (TModelUnit unit : Units)
        if (name == unitName(unit))
            return unit;
    return std::nullopt;
}

bool isPlausibleSide(double sideMm)
{
    return sideMm >= SmallestSideMm && sideMm <= LargestSideMm;
}

std::optional<TModelUnit> plausibleUnit(double sideMm, TModelUnit chosen)
{
    // Undoes the chosen scale to get the file's bare number: 2540 mm read in inches is 100,
    // plausible as millimetres.
    const double inFile = sideMm / millimetresPer(chosen);
    if (chosen != TModelUnit::Millimetre && isPlausibleSide(inFile))
        return TModelUnit::Millimetre;
    std::optional<TModelUnit> best;
    double bestDistance = 0;
    for (TModelUnit unit : Units) {
        const double side = inFile * millimetresPer(unit);
        // The chosen unit is never proposed again. The range test also keeps zero and negative
        // sides away from the logarithm.
        if (unit == chosen || !isPlausibleSide(side))
            continue;
        // Distance is by ratio, so 50 and 200 are equally far from 100. A bare 0.05 read in
        // millimetres gives 1.27 mm in inches and 50 mm in metres, so metres win; 0.5 mm in
        // centimetres is out of range.
        const double distance = std::abs(std::log(side / 100));
        if (!best || distance < bestDistance) {
            best = unit;
            bestDistance = distance;
        }
    }
    return best;
}
