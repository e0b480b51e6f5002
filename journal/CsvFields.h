#pragma once

// Writing CSV fields as ovarel-catalogue writes them (RFC 4180): a field that
// holds the separator, a quote or a line break, or that begins or ends with a
// blank, is quoted, its quotes doubled. Numbers are written in the shortest
// form that reads back to the same double, with a decimal comma in the French
// form.

#include "CatalogueCsv.h"

#include <string>
#include <string_view>

char csvSeparator(CsvForm form);
const char *csvLineEnd(CsvForm form);

void appendCsvField(std::string &out, std::string_view field, char separator);

// A text field: the formula guard of the catalogue's CSV (escapeFormula) first.
std::string csvText(std::string_view utf8);

std::string csvNumber(double value, CsvForm form);
