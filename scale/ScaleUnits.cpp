#include "ScaleUnits.h"

std::optional<double> gramsFrom(double value, std::string_view unit)
{
    double grams;
    if (unit == "g")
        grams = value;
    else if (unit == "kg")
        grams = value * 1000.0;
    else if (unit == "mg")
        grams = value / 1000.0; // dividing rounds once; 0.001 is not exact
    else if (unit == "oz")
        grams = value * GramsPerOunce;
    else if (unit == "lb")
        grams = value * GramsPerPound;
    else
        return std::nullopt;
    return grams == 0.0 ? 0.0 : grams; // a "-0.00" from the scale reads 0 g, not -0 g
}
