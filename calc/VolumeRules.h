#pragma once

// The arithmetic of the job: volumes in mm^3, densities in kg/dm^3, weights in g.
// No operation ever yields an infinity or a NaN: overflow, division by zero and
// invalid operations throw CalcError with the toolkit's message.

#include <string>
#include <string_view>

// Which sub-page of the volume page gives the volume, in sub-page order.
enum class VolumeShape
{
    Prisme,
    Cylindre,
    VolumeConnu
};

double prismVolume(double length, double width, double height);
double cylinderVolume(double diameter, double height);

// realToStr(v) followed by " mm^3".
std::string volumeCaption(double volume);

// The job's quantities as every view writes them: "6000.00 mm^3" for a volume
// text, "1.10 kg / dm^3" for a density text, "6.60 g" for a weight.
std::string volumeWithUnit(std::string_view volumeText);
std::string densityWithUnit(std::string_view densityText);
std::string gramsText(double grams);

// The volume and shape word carried from the volume page to the result page.
struct RetainedVolume
{
    std::string VolumeRetenu; // a bare number text, without " mm^3"
    std::string FormeRetenue; // " prismatique", " cylindrique" or empty
};

// volumeLabelCaption is the caption of the prism label for Prisme, of the
// cylinder label for Cylindre (ignored for VolumeConnu).
RetainedVolume retainVolume(VolumeShape shape, std::string_view volumeLabelCaption,
                            std::string_view knownVolumeText);

bool isZeroVolume(std::string_view volumeRetenu);
bool isPlausibleDensity(std::string_view densityText);
// The part's weight in g: the volume in mm^3 times the density in kg/dm^3. The
// texts are read with strToReal.
double weightToObtain(std::string_view volumeRetenu, std::string_view densityText);
double weightToObtain(double volume, double density);

struct PartsInGrams
{
    double A = 0;
    double B = 0;
};
PartsInGrams splitParts(double weight, int percentA, int percentB);

// The questions that the two tests ask for when the page is left.
inline constexpr const char *ZeroVolumeQuestion =
    "J'ai donc un Volume de 0 mm^3. Est-ce bien normal ?";
inline constexpr const char *DensityQuestion =
    "La valeur de la densité proposée n'a pas l'air correct, désirez-vous corriger ?";
