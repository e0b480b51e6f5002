#include "VolumeRules.h"

#include "CalcError.h"
#include "CastingMargins.h"
#include "CheckedMath.h"
#include "NumberText.h"
#include "ResultRules.h"

#include <limits>
#include <utility>

namespace {
// The toolkit's value of pi; its nearest double.
constexpr double Pi = 3.1415926535897932385;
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
    return realToStr(volume) + " mm^3";
}

RetainedVolume retainVolume(VolumeShape shape, std::string_view volumeLabelCaption,
                            std::string_view knownVolumeText)
{
    switch (shape) {
    case VolumeShape::Prisme:
    case VolumeShape::Cylindre: {
        // The label still reads "0 mm^3" before any computation: its number is "0".
        const auto unit = volumeLabelCaption.find(" mm^3");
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
    const double density = strToReal(densityText);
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

void makeResultTexts(std::string_view volumeRetenu, std::string_view formeRetenue,
                     std::string_view materialName, std::string_view densityText, int percentA,
                     int percentB, bool aOnTop, ResultTexts &texts)
{
    makeResultTexts(volumeRetenu, formeRetenue, materialName, densityText, percentA, percentB,
                    aOnTop, CastingMargins{}, texts);
}

void makeResultTexts(std::string_view volumeRetenu, std::string_view formeRetenue,
                     std::string_view materialName, std::string_view densityText, int percentA,
                     int percentB, bool aOnTop, const CastingMargins &margins, ResultTexts &texts)
{
    texts.RecapVol = "Volume : " + std::string(volumeRetenu) + " mm^3";
    texts.RecapForme = "Forme : " + std::string(formeRetenue);
    texts.RecapMatiere = "Matiere : " + std::string(materialName);
    texts.RecapDensite = "Densité : " + std::string(densityText) + " kg / dm^3";
    const double weight = weightToObtain(volumeRetenu, densityText);
    texts.RecapPoids = "Poids à obtenir : " + realToStr(weight) + " g";

    const double prepared = preparedWeight(weight, margins);
    const CastingMargins counted =
        marginsCount(!volumeRetenu.empty(), prepared) ? margins : CastingMargins{};
    const bool withMargins = !isDefaultMargins(counted);
    texts.RecapMarges = withMargins ? preparedWeightLine(counted, prepared) : std::string();

    const PartsInGrams parts = partsToWeigh(weight, percentA, percentB, aOnTop, counted);
    std::string total = withMargins ? totalToWeighLine(checked::add(parts.A, parts.B)) : "";
    std::string textA = "A : " + realToStr(parts.A) + " g";
    std::string textB = "B : " + realToStr(parts.B) + " g";
    if (!aOnTop)
        std::swap(textA, textB);
    texts.ResSup = std::move(textA);
    texts.ResInf = std::move(textB);
    texts.Rappel = residueReminder(counted);
    texts.TotalAPeser = std::move(total);
}
