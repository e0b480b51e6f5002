#pragma once

// Writing CSV as ovarel-catalogue writes it: its fields (csvSeparator and
// appendCsvField in CsvText.h) and its formula guard for texts. Numbers
// are written for spreadsheets: a fixed count of decimals, never an exponent,
// with a decimal comma in the French form.

#include "CsvText.h"

#include <string>
#include <string_view>

const char *csvLineEnd(CsvForm form);

// A text field: the formula guard of the catalogue's CSV (escapeFormula) first.
std::string csvText(std::string_view utf8);

// `value` with `decimals` decimals (0 to 6), rounded once by the program's
// rule (realToStrPlain: ties away from zero); a negative zero is written 0.
// Not a finite number (which no entry holds): "nan", "inf" or "-inf".
std::string csvNumber(double value, int decimals, CsvForm form);

// A weight: two decimals, or three where the weight has a third (a scale to
// the milligram): 9.60, 12.345.
std::string csvGrams(double grams, CsvForm form);
