#pragma once

// The CSV that Ovarel writes, whatever it holds (the catalogue, the journal):
// its two forms, its fields quoted as RFC 4180 says, its numbers, and the
// guard that keeps a spreadsheet from running a text as a formula. Standard
// library only.

#include <string>
#include <string_view>

enum class CsvForm
{
    Plain,  // "," and "."
    French, // ";" and ","
};

// The field separator of each form: ',' or ';'.
char csvSeparator(CsvForm form);

// Appends one field (RFC 4180): a field that holds the separator, a quote or a
// line break, or that begins or ends with a blank, is quoted, its quotes doubled.
void appendCsvField(std::string &out, std::string_view field, char separator);

// The shortest text that reads back to the same double ("1.1", "5e-324",
// "-0"), with "," as decimal mark in the French form; "nan" and "inf" as such.
std::string densityText(double density, CsvForm form);

// One "'" before a text a spreadsheet would take for a formula, and before a
// text already so escaped, so that unescapeFormula always gives it back.
std::string escapeFormula(std::string_view text);
std::string unescapeFormula(std::string_view text);
