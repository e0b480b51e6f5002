/*
 * Turns what is typed for a guided weighing into numbers, and numbers back into texts. The
 * settings hang on one table of bounds: the entry check, the reading of a kept text and the
 * validation of a whole WeighingSettings all ask weighingSettingBounds. Grams are shown with
 * decimals taken from the readability's own shortest text. Typed weights take a separate path: the
 * text is trimmed and checked character by character before strToReal sees it, and a fault leaves
 * as a CalcError.
 */
#include "WeighingEntry.h"

#include "CalcError.h"
#include "NumberText.h"

#include <cmath>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A number text without its trailing zeros, and without its point when nothing follows it.
std::string shortest(std::string text)
{
    // Without a point the zeros belong to the number itself: "10" must not become "1". With one,
    // the loop stops at the point at the latest, so "10.000" ends as "10".
    if (text.find('.') == std::string::npos)
        return text;
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace

EntryBounds weighingSettingBounds(WeighingSetting setting)
{
    if (setting == WeighingSetting::Tolerance)
        return {0.1, 10, 1, 2, 2};
    return {0.001, 10, 0.1, 3, 2};
}

NumberEntry checkWeighingSettingEntry(WeighingSetting setting, std::string_view text)
{
    return checkBoundedEntry(weighingSettingBounds(setting), text);
}

double weighingSettingValue(WeighingSetting setting, std::string_view text)
{
    return boundedEntryValue(weighingSettingBounds(setting), text);
}

std::string weighingSettingText(WeighingSetting setting, double value)
{
    if (setting == WeighingSetting::Tolerance)
        return realToStr(value);
    return readabilityText(value);
}

double weighingSettingValue(const WeighingSettings &settings, WeighingSetting setting)
{
    return setting == WeighingSetting::Tolerance ? settings.tolerancePercent
                                                 : settings.readabilityGrams;
}

void setWeighingSettingValue(WeighingSettings &settings, WeighingSetting setting, double value)
{
    if (setting == WeighingSetting::Tolerance)
        settings.tolerancePercent = value;
    else
        settings.readabilityGrams = value;
}

bool isValidWeighingSettings(const WeighingSettings &settings)
{
    for (WeighingSetting setting : {WeighingSetting::Tolerance, WeighingSetting::Readability}) {
        const EntryBounds bounds = weighingSettingBounds(setting);
        const double value = weighingSettingValue(settings, setting);
        // Written this way, a NaN is not valid either.
        if (!(value >= bounds.Min && value <= bounds.Max))
            return false;
    }
    return true;
}

std::string toleranceText(double percent)
{
    return shortest(realToStr(percent));
}

std::string readabilityText(double grams)
{
    return shortest(realToStrFixed(grams, 3));
}

int gramDecimals(double readabilityGrams)
{
    // Decimals are counted on the shortest text, not computed from the double: 0.001 gives 3, 0.1
    // gives 1 and is raised to 2, 10 has no point, counts as 0 and gives 2 as well.
    const std::string text = readabilityText(readabilityGrams);
    const std::size_t point = text.find('.');
    const int decimals = point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
    return decimals > 2 ? decimals : 2;
}

std::string gramsText(double grams, double readabilityGrams)
{
    return realToStrFixed(grams, gramDecimals(readabilityGrams)) + " g";
}

namespace {

// `text` is a number text: "-0.00" and "0.00" read as none, others get their sign.
std::string signedText(std::string text)
{
    // The test is on the rounded text, not on the number: a small negative difference that rounds
    // to "-0.00" loses its sign here.
    const bool none = text.find_first_not_of("-0.") == std::string::npos;
    if (none)
        return text[0] == '-' ? text.substr(1) : text;
    return text[0] == '-' ? text : "+" + text;
}

} // namespace

std::string signedGramsText(double grams, double readabilityGrams)
{
    return signedText(realToStrFixed(grams, gramDecimals(readabilityGrams))) + " g";
}

std::string signedPercentText(double percent)
{
    return signedText(realToStr(percent)) + " %";
}

void checkWeight(double grams)
{
    // A NaN fails both comparisons below, so without its own test it would pass for a weight. An
    // infinity needs none: one bound or the other catches it.
    if (std::isnan(grams))
        throw CalcError(weighmsg::NotAWeight);
    if (grams <= 0)
        throw CalcError(weighmsg::WeightNotAboveZero);
    if (grams > MaxWeightGrams)
        throw CalcError(weighmsg::WeightOverMax);
}

double readTypedWeight(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    // One unit goes, and the blanks before it: "13,6 g" leaves "13,6". A lone "g" leaves nothing
    // and is told as an empty weight, not as a bad number.
    if (end > begin && text[end - 1] == 'g') {
        --end;
        while (end > begin && isBlank(text[end - 1]))
            --end;
    }
    if (begin == end)
        throw CalcError(weighmsg::EmptyWeight);

    std::string number(text.substr(begin, end - begin));
    std::size_t i = 0;
    // The text is not empty here, so number[0] exists. A minus is let through: "-5" then gets the
    // message about weights above zero, not the one for a text that is no number.
    if (number[i] == '+' || number[i] == '-')
        ++i;
    bool separator = false;
    bool digit = false;
    for (; i < number.size(); ++i) {
        char &c = number[i];
        if (isDigit(c)) {
            digit = true;
        } else if ((c == '.' || c == ',') && !separator) {
            separator = true;
            c = '.';
        } else {
            throw CalcError(weighmsg::NotAWeight);
        }
    }
    if (!digit)
        throw CalcError(weighmsg::NotAWeight);

    // The grammar above is a part of strToReal's: the text reads as what it says.
    double grams = 0;
    try {
        grams = strToReal(number);
    } catch (const CalcError &) {
        throw CalcError(weighmsg::WeightOverMax); // beyond the range of a double
    }
    checkWeight(grams);
    return grams;
}
