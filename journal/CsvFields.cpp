#include "CsvFields.h"

const char *csvLineEnd(CsvForm form)
{
    return form == CsvForm::French ? "\r\n" : "\n";
}

std::string csvText(std::string_view utf8)
{
    return escapeFormula(utf8);
}

std::string csvNumber(double value, CsvForm form)
{
    return densityText(value, form);
}
