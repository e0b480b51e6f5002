#include "VolumeRules.h"

#include "CalcError.h"
#include "CheckedMath.h"
#include "NumberText.h"

#include <limits>

namespace {
// The toolkit's value of pi; its nearest double.
constexpr double Pi = 3.1415926535897932385;
constexpr std::string_view VolumeUnit = " mm^3";
} // namespace

double prismVolume(double length, double width, double height)
{
    return checked::mul(checked::mul(length, width), height);
}

double cylinderVolume(double diameter, double height)
{
    const double radius = checked::div(diameter, 2);
    return checked::mul(checked::mul(checked::mul(radius, radius), Pi), height);
}

std::string volumeCaption(double volume)
{
    return volumeWithUnit(realToStr(volume));
}

std::string volumeWithUnit(std::string_view volumeText)
{
    return std::string(volumeText) + std::string(VolumeUnit);
}

std::string densityWithUnit(std::string_view densityText)
{
    return std::string(densityText) + " kg / dm^3";
}

std::string gramsText(double grams)
{
    return realToStr(grams) + " g";
}

RetainedVolume retainVolume(VolumeShape shape, std::string_view volumeLabelCaption,
                            std::string_view knownVolumeText)
{
    switch (shape) {
    case VolumeShape::Prisme:
    case VolumeShape::Cylindre: {
        // The label still reads "0 mm^3" before any computation: its number is "0".
        const auto unit = volumeLabelCaption.find(VolumeUnit);
        return {std::string(volumeLabelCaption.substr(0, unit)),
                shape == VolumeShape::Prisme ? " prismatique" : " cylindrique"};
    }
    case VolumeShape::VolumeConnu:
        break;
    }
    return {realToStr(strToReal(knownVolumeText)), ""};
}

// Only exactly 0 asks: 0.00, -0.00 and a text that does not read do, a negative volume does not.
bool isZeroVolume(std::string_view volumeRetenu)
{
    return strToReal(volumeRetenu) == 0;
}

bool isPlausibleDensity(std::string_view densityText)
{
    const double d = strToReal(densityText);
    return 0 < d && d < 10;
}

// The volume in dm^3 is rounded to a double before the density multiplies it.
double weightToObtain(std::string_view volumeRetenu, std::string_view densityText)
{
    const double volume = strToReal(volumeRetenu);
    return weightToObtain(volume, strToReal(densityText));
}

double weightToObtain(double volume, double density)
{
    const double cubicDecimetres = checked::div(volume, 1000000);
    return checked::mul(checked::mul(density, cubicDecimetres), 1000);
}

// The parts keep the ratio percentA : percentB and add up to the weight even when the
// percentages do not add up to 100. A sum of 0 has no ratio: the division fails.
PartsInGrams splitParts(double weight, int percentA, int percentB)
{
    const long long sum = static_cast<long long>(percentA) + percentB;
    if (sum > std::numeric_limits<int>::max() || sum < std::numeric_limits<int>::min())
        throw CalcError(calcmsg::IntegerOverflow);
    const double whole = checked::div(weight, static_cast<double>(sum) / 100.0);
    return {checked::mul(percentA / 100.0, whole), checked::mul(percentB / 100.0, whole)};
}
