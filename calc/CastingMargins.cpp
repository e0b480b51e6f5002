/*
 * Turns the margin fields' texts into numbers and back, and applies those numbers to a weight. One
 * table of bounds serves both the entry check and the reading of a field. The weight is multiplied
 * first, then split, and the residue joins one part last; the labels word the same margins for
 * display.
 */
#include "CastingMargins.h"

#include "CheckedMath.h"
#include "NumberText.h"

#include <utility>

namespace {

// The values follow the order of EntryBounds: Min, Max, Default, Decimals, IntegerDigits.
// IntegerDigits must match Max: 10000 needs 5, and a smaller count would refuse it.
EntryBounds boundsOf(MarginField field)
{
    switch (field) {
    case MarginField::Pieces:
        // The default is 1 and not 0, so that an empty field or a "0" still means one part.
        return {1, 999, 1, 0, 3};
    case MarginField::Losses:
        return {0, 100, 0, 2, 3};
    case MarginField::UpperResidue:
        break;
    }
    return {0, 10000, 0, 2, 5};
}

} // namespace

bool isDefaultMargins(const CastingMargins &margins)
{
    return margins.pieces == 1 && margins.lossesPercent == 0 && margins.upperResidueGrams == 0;
}

MarginEntry checkMarginEntry(MarginField field, std::string_view text)
{
    return checkBoundedEntry(boundsOf(field), text);
}

double marginFieldValue(MarginField field, std::string_view text)
{
    return boundedEntryValue(boundsOf(field), text);
}

const char *marginFieldName(MarginField field)
{
    switch (field) {
    case MarginField::Pieces:
        return "Pièces";
    case MarginField::Losses:
        return "Pertes";
    case MarginField::UpperResidue:
        break;
    }
    return "Résidu bol supérieur";
}

std::string marginFieldText(MarginField field, double value)
{
    // The pieces go through int to be shown as "2", without the decimals of the other two fields.
    if (field == MarginField::Pieces)
        return std::to_string(static_cast<int>(value));
    return realToStr(value);
}

double marginValue(const CastingMargins &margins, MarginField field)
{
    switch (field) {
    case MarginField::Pieces:
        return margins.pieces;
    case MarginField::Losses:
        return margins.lossesPercent;
    case MarginField::UpperResidue:
        break;
    }
    return margins.upperResidueGrams;
}

void setMarginValue(CastingMargins &margins, MarginField field, double value)
{
    switch (field) {
    case MarginField::Pieces:
        // The cast drops any fraction; the entry check takes no point for this field, so an
        // accepted text loses nothing.
        margins.pieces = static_cast<int>(value);
        return;
    case MarginField::Losses:
        margins.lossesPercent = value;
        return;
    case MarginField::UpperResidue:
        margins.upperResidueGrams = value;
        return;
    }
}

// For 538 g, 2 pieces and 8 % losses: 538 x 2 = 1076, then x 1.08 = 1162.08 g.
double preparedWeight(double weight, const CastingMargins &margins)
{
    const double factor = checked::add(1, checked::div(margins.lossesPercent, 100));
    return checked::mul(checked::mul(weight, margins.pieces), factor);
}

// The residue comes after the split, so neither the losses nor the percentages apply to it.
PartsInGrams partsToWeigh(double weight, int percentA, int percentB, bool aOnTop,
                          const CastingMargins &margins)
{
    return withUpperResidue(splitParts(preparedWeight(weight, margins), percentA, percentB), aOnTop,
                            margins.upperResidueGrams);
}

PartsInGrams withUpperResidue(PartsInGrams parts, bool aOnTop, double residue)
{
    // Only a residue is added: adding 0 would turn a part of -0 into 0 and change
    // its text from "-0.00" to "0.00".
    if (residue != 0) {
        // A reference into the local copy of the parts: the caller's own parts stay as they were.
        double &upper = aOnTop ? parts.A : parts.B;
        upper = checked::add(upper, residue);
    }
    return parts;
}

std::string preparedWeightLabel(const CastingMargins &margins)
{
    const char *word = margins.pieces == 1 ? " pièce, " : " pièces, ";
    return "Avec marges (" + std::to_string(margins.pieces) + word +
           realToStr(margins.lossesPercent) + " %)";
}

std::string preparedWeightLine(const CastingMargins &margins, double prepared)
{
    return preparedWeightLabel(margins) + " : " + realToStr(prepared) + " g";
}

std::string residueReminder(const CastingMargins &margins)
{
    if (margins.upperResidueGrams == 0)
        return ResidueToAddReminder;
    return "- Le résidu (" + realToStr(margins.upperResidueGrams) +
           " g) est compté dans la masse du bac Supérieur.";
}
