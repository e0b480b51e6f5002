/*
 * Builds the pieces of CSV text: separators, quoted fields, numbers and the guard against
 * formulas. Quoting and guarding are separate steps, so a text that needs both goes through
 * escapeFormula before appendCsvField.
 */
#include "CsvText.h"

#include <charconv>

namespace {

bool startsFormula(std::string_view text)
{
    // Leading apostrophes are skipped so that an already escaped text still counts: "'=1" becomes
    // "''=1", and removing one gives "'=1" back.
    const std::size_t first = text.find_first_not_of('\'');
    return first != std::string_view::npos &&
           std::string_view("=+-@\t\r").find(text[first]) != std::string_view::npos;
}

} // namespace

char csvSeparator(CsvForm form)
{
    return form == CsvForm::French ? ';' : ',';
}

void appendCsvField(std::string &out, std::string_view field, char separator)
{
    const bool edgeBlank = !field.empty() && (field.front() == ' ' || field.front() == '\t' ||
                                              field.back() == ' ' || field.back() == '\t');
    // Blanks at either end are quoted too: some spreadsheets trim them otherwise.
    if (!edgeBlank &&
        field.find_first_of(std::string{separator, '"', '\r', '\n'}) == std::string_view::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string densityText(double density, CsvForm form)
{
    char buffer[64];
    // The shortest form of a double takes at most 24 characters, so the buffer cannot run out.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, density);
    std::string text(buffer, result.ptr);
    if (form == CsvForm::French) {
        for (char &c : text) {
            if (c == '.')
                c = ',';
        }
    }
    return text;
}

std::string escapeFormula(std::string_view text)
{
    std::string out;
    if (startsFormula(text))
        out += '\'';
    out += text;
    return out;
}

std::string unescapeFormula(std::string_view text)
{
    // "'hello" keeps its apostrophe, since escapeFormula would not have added it.
    if (!text.empty() && text.front() == '\'' && startsFormula(text))
        return std::string(text.substr(1));
    return std::string(text);
}
