#pragma once

// The weight field that ends most frames: a signed number, then a unit.

#include "ScaleReading.h"

#include <optional>
#include <string>
#include <string_view>

struct TWeightField
{
    double Value = 0; // in the unit received
    int Decimals = 0; // digits after the decimal point, as received
    std::string Unit; // as received
};

// Reads exactly `␣*[+-]␣*DIGITS[.DIGITS]␣*UNIT␣*`: at most 12 digits before the
// point and 6 after, no exponent, no comma; UNIT is 1 to 5 printable ASCII
// characters other than digits, signs, points, commas and "?" (the moving mark). Anything else in
// `text`, before, between or after, makes it nothing.
std::optional<TWeightField> readWeightField(std::string_view text);

// A Weight in grams, or a UnitRefused reading naming a unit that is not converted.
TScaleReading weightReading(const TWeightField &field, bool stable);

// One step of the last digit received (0.01 for "12.34"), in grams; nothing
// when the unit is not converted.
std::optional<double> lastDigitGrams(const TWeightField &field);
