#pragma once

// The arithmetic of the job: volumes in mm^3, densities in kg/dm^3, weights in g.
// No operation ever yields an infinity or a NaN: overflow, division by zero and
// invalid operations throw CalcError with the toolkit's message.

#include <string>
#include <string_view>

struct CastingMargins;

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
double weightToObtain(std::string_view volumeRetenu, std::string_view densityText);

struct PartsInGrams
{
    double A = 0;
    double B = 0;
};
PartsInGrams splitParts(double weight, int percentA, int percentB);

// The texts of the result page, one per label.
struct ResultTexts
{
    std::string RecapVol;
    std::string RecapForme;
    std::string RecapMatiere;
    std::string RecapDensite;
    std::string RecapPoids;
    std::string ResSup; // beside the upper bowl
    std::string ResInf; // beside the lower bowl
    // The weight to prepare with the casting margins; empty at the default margins.
    std::string RecapMarges{};
    // The red reminder about the upper bowl's residue.
    std::string Rappel{};
    // Shown on the job sheet only: the grams of A and B together, the weight
    // to prepare with the residue; empty at the default margins.
    std::string TotalAPeser{};
};

// Fills `texts` field by field, in declaration order. When the split fails (the
// percentages add up to 0) the CalcError leaves after the five recap fields were
// written, and ResSup and ResInf keep what they held.
void makeResultTexts(std::string_view volumeRetenu, std::string_view formeRetenue,
                     std::string_view materialName, std::string_view densityText, int percentA,
                     int percentB, bool aOnTop, ResultTexts &texts);

// The same with casting margins. RecapPoids keeps the part's own weight; after it
// come RecapMarges, then the bowl texts with the residue, Rappel and TotalAPeser,
// which are written together: when the split fails the four keep what they held.
// At the default margins every text is the one the call above makes, and so it
// is while the margins do not count (marginsCount): with no volume retained
// (an empty volumeRetenu) or a weight to prepare of 0.
void makeResultTexts(std::string_view volumeRetenu, std::string_view formeRetenue,
                     std::string_view materialName, std::string_view densityText, int percentA,
                     int percentB, bool aOnTop, const CastingMargins &margins, ResultTexts &texts);

// The questions that the two tests ask for when the page is left.
inline constexpr const char *ZeroVolumeQuestion =
    "J'ai donc un Volume de 0 mm^3. Est-ce bien normal ?";
inline constexpr const char *DensityQuestion =
    "La valeur de la densité proposée n'a pas l'air correct, désirez-vous corriger ?";
