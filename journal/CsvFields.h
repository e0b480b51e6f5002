#pragma once

// Writing CSV as ovarel-catalogue writes it: its fields (csvSeparator and
// appendCsvField in CatalogueCsv.h) and its formula guard for texts. Numbers
// are written in the shortest form that reads back to the same double, with a
// decimal comma in the French form.

#include "CatalogueCsv.h"

#include <string>
#include <string_view>

const char *csvLineEnd(CsvForm form);

// A text field: the formula guard of the catalogue's CSV (escapeFormula) first.
std::string csvText(std::string_view utf8);

std::string csvNumber(double value, CsvForm form);
