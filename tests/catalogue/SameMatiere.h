#pragma once

// Whether two records hold the same material, as the tests compare them.

#include "Matiere.h"

#include <cmath>
#include <cstring>

inline bool sameShortText(const ShortText &a, const ShortText &b)
{
    return a.Length == b.Length && std::memcmp(a.Chars, b.Chars, a.Length) == 0;
}

// Two records hold the same material when their fields are equal; the bytes
// after the texts' lengths do not count, and Booleans compare as read.
inline bool sameMatiere(const TMatiere &a, const TMatiere &b)
{
    const bool sameDensity =
        a.Densite == b.Densite || (std::isnan(a.Densite) && std::isnan(b.Densite));
    return sameShortText(a.Reference, b.Reference) && a.Couleur == b.Couleur &&
           (a.Transparent != 0) == (b.Transparent != 0) && (a.AEnHaut != 0) == (b.AEnHaut != 0) &&
           a.PartA == b.PartA && a.PartB == b.PartB &&
           sameShortText(a.Description, b.Description) &&
           sameShortText(a.Applications, b.Applications) && sameDensity;
}
