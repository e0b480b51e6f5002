#include "CsvFields.h"

char csvSeparator(CsvForm form)
{
    return form == CsvForm::French ? ';' : ',';
}

const char *csvLineEnd(CsvForm form)
{
    return form == CsvForm::French ? "\r\n" : "\n";
}

void appendCsvField(std::string &out, std::string_view field, char separator)
{
    // Blanks at either end are quoted too: some spreadsheets trim them otherwise.
    const bool edgeBlank = !field.empty() && (field.front() == ' ' || field.front() == '\t' ||
                                              field.back() == ' ' || field.back() == '\t');
    const char special[] = {separator, '"', '\r', '\n'};
    if (!edgeBlank && field.find_first_of(std::string_view(special, 4)) == std::string_view::npos) {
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

std::string csvText(std::string_view utf8)
{
    return escapeFormula(utf8);
}

std::string csvNumber(double value, CsvForm form)
{
    return densityText(value, form);
}
