#pragma once

// Casting allowances: a mould cast several parts at a time, a share mixed in
// excess for what clings to the cups and channels, and the residue that stays
// in the upper bowl when it is poured. With them the grams on the result page
// are the grams to weigh.

#include "BoundedEntry.h"
#include "VolumeRules.h"

#include <string>
#include <string_view>

struct CastingMargins
{
    int pieces = 1;               // whole parts cast with one mix, 1 to 999
    double lossesPercent = 0;     // mixed in excess, 0 to 100, two decimals
    double upperResidueGrams = 0; // left behind in the upper bowl, 0 to 10000 g, two decimals
};

// True at 1 piece, 0 % and 0 g: the result page then reads as it does without margins.
bool isDefaultMargins(const CastingMargins &margins);

// The three fields of the margins, in tab order.
enum class MarginField
{
    Pieces,
    Losses,
    UpperResidue
};

// What the entry check of a margin field makes of a text.
using MarginEntry = NumberEntry;

// The entry check of a margin field: digits, for the two decimal fields one "."
// and at most two decimals, within the field's bounds. "," is taken as ".".
MarginEntry checkMarginEntry(MarginField field, std::string_view text);

// The value a field's text stands for; a text that is not accepted counts as the
// field's default, so a field left empty changes nothing.
double marginFieldValue(MarginField field, std::string_view text);

// What a field is called, on the result page and the job sheet: "Pièces",
// "Pertes", "Résidu bol supérieur".
const char *marginFieldName(MarginField field);

// The text a field shows for a value: the whole number of pieces, the two others
// as number texts with two decimals.
std::string marginFieldText(MarginField field, double value);

double marginValue(const CastingMargins &margins, MarginField field);
void setMarginValue(CastingMargins &margins, MarginField field, double value);

// weight x pieces x (1 + losses / 100), with the checked arithmetic of the program.
double preparedWeight(double weight, const CastingMargins &margins);

// The grams of A and B to weigh: the prepared weight split by the material's
// percentages as splitParts does, and the residue added to the part that goes
// into the upper bowl (A when aOnTop). The lower bowl gets exactly its share.
PartsInGrams partsToWeigh(double weight, int percentA, int percentB, bool aOnTop,
                          const CastingMargins &margins);

// The parts with `residue` g added to the one that goes into the upper bowl.
PartsInGrams withUpperResidue(PartsInGrams parts, bool aOnTop, double residue);

// "Avec marges (2 pièces, 8.00 %)": what the weight to prepare is called.
std::string preparedWeightLabel(const CastingMargins &margins);

// "Avec marges (2 pièces, 8.00 %) : 1162.08 g".
std::string preparedWeightLine(const CastingMargins &margins, double prepared);

// The red reminder of the result page: the residue to add by hand, or, when one
// is counted, that it is already in the upper bowl's grams.
std::string residueReminder(const CastingMargins &margins);

// The reminder shown while no residue is counted.
inline constexpr const char *ResidueToAddReminder =
    "- Ne pas oublier de rajouter la masse du résidu dans la masse à mettre dans le bac "
    "Supérieur.";
