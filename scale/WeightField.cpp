/*
 * Parses a weight field strictly from left to right: each step cuts what it has read off the front
 * of a view, so whatever is left at the end refuses the field. The value stays in the unit
 * received until weightReading converts it, and the count of decimals is kept beside it so that
 * lastDigitGrams can size the last digit.
 */
#include "WeightField.h"

#include "FrameText.h"
#include "ScaleError.h"
#include "ScaleUnits.h"

#include <charconv>
#include <cmath>

namespace {

constexpr std::size_t MaxIntegerDigits = 12;
constexpr std::size_t MaxDecimals = 6;
constexpr std::size_t MaxUnitLength = 5;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Takes the run of digits at the front of `text`.
std::string_view takeDigits(std::string_view &text)
{
    std::size_t n = 0;
    while (n < text.size() && isDigit(text[n]))
        ++n;
    const std::string_view digits = text.substr(0, n);
    text.remove_prefix(n);
    return digits;
}

bool isUnitChar(char c)
{
    return c > ' ' && c < 0x7f && !isDigit(c) && c != '+' && c != '-' && c != '.' && c != ',' &&
           c != '?';
}

} // namespace

std::optional<TWeightField> readWeightField(std::string_view text)
{
    text = trimStart(text);
    // The number is rebuilt here because from_chars takes neither a leading '+' nor blanks after
    // the sign: "-   123.45" becomes "-123.45".
    std::string number;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        if (text.front() == '-')
            number = "-";
        text.remove_prefix(1);
        text = trimStart(text);
    }
    const std::string_view whole = takeDigits(text);
    if (whole.empty() || whole.size() > MaxIntegerDigits)
        return std::nullopt;
    number += whole;
    TWeightField field;
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        const std::string_view decimals = takeDigits(text);
        if (decimals.empty() || decimals.size() > MaxDecimals)
            return std::nullopt;
        number += '.';
        number += decimals;
        field.Decimals = static_cast<int>(decimals.size());
    }
    const auto [end, error] =
        std::from_chars(number.data(), number.data() + number.size(), field.Value);
    if (error != std::errc() || end != number.data() + number.size())
        return std::nullopt;

    text = trimStart(text);
    std::size_t n = 0;
    while (n < text.size() && isUnitChar(text[n]))
        ++n;
    if (n == 0 || n > MaxUnitLength)
        return std::nullopt;
    field.Unit = text.substr(0, n);
    text.remove_prefix(n);
    text = trimStart(text);
    if (!text.empty())
        return std::nullopt;
    return field;
}

TScaleReading weightReading(const TWeightField &field, bool stable)
{
    TScaleReading r;
    r.Unit = field.Unit;
    r.Grams = gramsFrom(field.Value, field.Unit);
    // An unconverted unit such as "ct" keeps its name in Unit, but Grams stays empty and Stable
    // false, even when `stable` is true.
    if (!r.Grams) {
        r.Kind = TReadingKind::UnitRefused;
        r.Message = scalemsg::unsupportedUnit(field.Unit);
        return r;
    }
    r.Kind = TReadingKind::Weight;
    r.Stable = stable;
    r.Message = stable ? scalemsg::Stable : scalemsg::Moving;
    return r;
}

// The step is a power of ten in the received unit, then converted: "1.234" in kg has 3 decimals,
// so 0.001 kg, which is 1 g.
std::optional<double> lastDigitGrams(const TWeightField &field)
{
    return gramsFrom(std::pow(10.0, -field.Decimals), field.Unit);
}
