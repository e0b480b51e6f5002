/*
 * Turns values into the text of single CSV fields, still unquoted; numbers are rounded with a
 * point first and take the comma of the French form last.
 */
#include "CsvFields.h"

#include "NumberText.h"

#include <cmath>

const char *csvLineEnd(CsvForm form)
{
    return form == CsvForm::French ? "\r\n" : "\n";
}

std::string csvText(std::string_view utf8)
{
    return escapeFormula(utf8);
}

namespace {

std::string inForm(std::string text, CsvForm form)
{
    if (form == CsvForm::French) {
        for (char &c : text) {
            if (c == '.')
                c = ',';
        }
    }
    return text;
}

} // namespace

std::string csvNumber(double value, int decimals, CsvForm form)
{
    if (!std::isfinite(value))
        return densityText(value, form);
    return inForm(realToStrPlain(value, decimals), form);
}

std::string csvGrams(double grams, CsvForm form)
{
    if (!std::isfinite(grams))
        return densityText(grams, form);
    std::string text = realToStrPlain(grams, 3);
    // Three decimals were asked for, so only the third can go: 9.600 becomes 9.60, 10.000 becomes
    // 10.00, and 12.345 stays.
    if (text.back() == '0')
        text.pop_back();
    return inForm(std::move(text), form);
}
