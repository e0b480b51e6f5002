#pragma once

// What the guided weighing takes as text: its two settings, kept by the window
// next to the casting margins, and the weights the operator types. Also the
// texts of its numbers: grams at the decimals the scale can tell, the tolerance
// and the readability as short as they read.

#include "BoundedEntry.h"

#include <string>
#include <string_view>

struct WeighingSettings
{
    double tolerancePercent = 1.0; // ± on the ratio of the mix, 0.10 to 10.00 %, two decimals
    double readabilityGrams = 0.1; // the scale's smallest step, 0.001 to 10 g, three decimals
};

// The two settings, in tab order.
enum class WeighingSetting
{
    Tolerance,
    Readability
};

// The least, the most, the default and the decimals of a setting.
EntryBounds weighingSettingBounds(WeighingSetting setting);

// The entry check of a setting's field, as checkMarginEntry is for the margins:
// digits, one "." ("," taken as "."), the setting's decimals, within its bounds.
NumberEntry checkWeighingSettingEntry(WeighingSetting setting, std::string_view text);

// The value a setting's text stands for; a text that is not accepted (a value
// that cannot be read back from the settings, a field left empty) counts as the
// default.
double weighingSettingValue(WeighingSetting setting, std::string_view text);

// The text a setting's field shows and the settings keep: "1.00" for the
// tolerance, "0.1" for the readability (as few decimals as it needs).
std::string weighingSettingText(WeighingSetting setting, double value);

double weighingSettingValue(const WeighingSettings &settings, WeighingSetting setting);
void setWeighingSettingValue(WeighingSettings &settings, WeighingSetting setting, double value);

// True when both settings are within their bounds.
bool isValidWeighingSettings(const WeighingSettings &settings);

// ---------------------------------------------------------------- texts

// "1" for 1.00 %, "0.25", "1.5": the tolerance with the decimals it needs, at most two.
std::string toleranceText(double percent);

// "0.1", "0.001", "10": the readability with the decimals it needs, at most three.
std::string readabilityText(double grams);

// Grams are shown with two decimals, as everywhere in the program, and with three
// for a scale that reads finer than 0.01 g.
int gramDecimals(double readabilityGrams);

// "13.71 g" at the decimals of the readability.
std::string gramsText(double grams, double readabilityGrams);

// "+0.19 g", "-0.17 g", and "0.00 g" for a difference that shows as none.
std::string signedGramsText(double grams, double readabilityGrams);

// "+1.87 %", "-0.04 %", and "0.00 %" for an error that shows as none.
std::string signedPercentText(double percent);

// ---------------------------------------------------------------- typed weights

// A weight is above 0 g and at most 100 kg.
inline constexpr double MaxWeightGrams = 100000;

namespace weighmsg {
inline constexpr const char *EmptyWeight = "Taper le poids lu sur la balance, en grammes.";
inline constexpr const char *NotAWeight =
    "Ce n'est pas un poids : taper un nombre de grammes, par exemple 13.60.";
inline constexpr const char *WeightNotAboveZero = "Un poids doit être supérieur à 0 g.";
inline constexpr const char *WeightOverMax = "Un poids ne peut pas dépasser 100 kg.";
} // namespace weighmsg

// Reads a typed weight in grams: blanks around it, an optional sign, digits with
// at most one decimal separator ("," is taken as "."), and an optional "g" after
// it. Anything else throws CalcError with one of the weighmsg texts: a text that
// does not read is never taken as 0 g.
double readTypedWeight(std::string_view text);

// Throws CalcError unless `grams` is a weight (finite, above 0, at most 100 kg),
// as a typed text or a scale's reading must be.
void checkWeight(double grams);
