#include "NumberText.h"

#include "CalcError.h"
#include "CheckedMath.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Rounds the decimal digit string `digits` half up at position `keep` (the digits
// from `keep` on are dropped and become zeros). A carry out of the first digit
// prepends a "1"; returns true then, so that the caller can move its point.
bool roundDigitsAt(std::string &digits, std::size_t keep)
{
    if (digits.size() <= keep)
        return false;
    const bool up = digits[keep] >= '5';
    for (std::size_t i = keep; i < digits.size(); ++i)
        digits[i] = '0';
    if (!up)
        return false;
    for (std::size_t i = keep; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

// The exact decimal expansion of a finite m >= 0: integer digits (no leading zero
// unless m < 1) and every fraction digit. A double has at most 1074 fraction digits.
void exactDigits(double m, std::string &integer, std::string &fraction)
{
    std::array<char, 1500> buf;
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), m, std::chars_format::fixed, 1100);
    const std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    const auto point = text.find('.');
    integer = std::string(text.substr(0, point));
    fraction =
        point == std::string_view::npos ? std::string() : std::string(text.substr(point + 1));
}

// " 1.3E+0036": sign character, mantissa rounded to two significant digits, four-digit exponent.
std::string scientificForm(bool negative, const std::string &integer)
{
    std::string digits = integer.substr(0, 3);
    int exponent = static_cast<int>(integer.size()) - 1;
    if (roundDigitsAt(digits, 2))
        ++exponent;
    std::array<char, 8> exp{};
    const auto res = std::to_chars(exp.data(), exp.data() + exp.size(), exponent);
    std::string expText(exp.data(), res.ptr);
    expText.insert(0, 4 - expText.size(), '0');
    std::string out;
    out += negative ? '-' : ' ';
    out += digits[0];
    out += '.';
    out += digits[1];
    out += "E+";
    out += expText;
    return out;
}

} // namespace

double strToReal(std::string_view text)
{
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::size_t afterSign = i;

    const std::size_t intStart = i;
    while (i < n && isDigit(text[i]))
        ++i;
    std::string digits(text.substr(intStart, i - intStart));
    const auto intLength = static_cast<long long>(digits.size());
    if (i < n && text[i] == '.') {
        ++i;
        const std::size_t fracStart = i;
        while (i < n && isDigit(text[i]))
            ++i;
        digits.append(text.substr(fracStart, i - fracStart));
    }

    // The exponent saturates far beyond the double range: its exact value no longer matters.
    constexpr long long exponentCap = 1'000'000'000'000LL;
    long long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool expNegative = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            expNegative = text[i] == '-';
            ++i;
        }
        const std::size_t expStart = i;
        while (i < n && isDigit(text[i])) {
            if (exponent < exponentCap)
                exponent = exponent * 10 + (text[i] - '0');
            ++i;
        }
        if (i == expStart)
            return 0;
        if (expNegative)
            exponent = -exponent;
    }
    if (i != n || i == afterSign)
        return 0;

    // value = 0.<significant digits> x 10^scale
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    const double zero = negative ? -0.0 : 0.0;
    if (firstNonZero == std::string::npos)
        return zero;
    const std::size_t lastNonZero = digits.find_last_not_of('0');
    const long long scale = exponent + intLength - static_cast<long long>(firstNonZero);
    if (scale > 400)
        throw CalcError(calcmsg::Overflow);
    if (scale < -400)
        return zero;

    std::string normal = "0.";
    normal.append(digits, firstNonZero, lastNonZero - firstNonZero + 1);
    normal += 'e';
    normal += std::to_string(scale);
    double value = 0;
    const auto res = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (res.ec == std::errc::result_out_of_range) {
        if (scale > 0)
            throw CalcError(calcmsg::Overflow);
        return zero;
    }
    return negative ? -value : value;
}

std::string realToStr(double x)
{
    return realToStrFixed(x, 2);
}

std::string realToStrTrimmed(double x)
{
    std::string text = realToStr(x);
    if (text.find('.') != std::string::npos && text.find('E') == std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.')
            text.pop_back();
    }
    return text;
}

namespace {

// realToStrFixed's figure: the first rounding at the 17th decimal (below 16)
// or to 18 significant digits, then to `decimals`, ties away from zero.
// `scientific` gives the ten-character form from 2^120 on.
std::string fixedText(double x, int decimals, bool scientific)
{
    const bool negative = std::signbit(x);
    const double m = std::fabs(x);
    // The program's arithmetic never makes these; should one come, it is an error.
    if (std::isnan(x))
        throw CalcError(calcmsg::InvalidOperation);
    if (std::isinf(x))
        throw CalcError(calcmsg::Overflow);
    const auto places = static_cast<std::size_t>(decimals < 0 ? 0 : decimals > 6 ? 6 : decimals);

    std::string integer, fraction;
    exactDigits(m, integer, fraction);
    if (scientific && m >= std::ldexp(1.0, 120))
        return scientificForm(negative, integer);

    // First rounding: 17 decimals below 16, else 18 significant digits. m >= 16 has no
    // leading zero, so its significant digits start at the first integer digit.
    std::string digits = integer + fraction;
    std::size_t intLength = integer.size();
    const std::size_t keep = m < 16 ? intLength + 17 : 18;
    if (roundDigitsAt(digits, keep))
        ++intLength;

    // Second rounding: to the decimals asked for, ties away from zero.
    if (digits.size() < intLength + places + 1)
        digits.append(intLength + places + 1 - digits.size(), '0');
    if (roundDigitsAt(digits, intLength + places))
        ++intLength;

    std::string out = negative ? "-" : "";
    out.append(digits, 0, intLength);
    if (places > 0) {
        out += '.';
        out.append(digits, intLength, places);
    }
    return out;
}

} // namespace

std::string realToStrFixed(double x, int decimals)
{
    return fixedText(x, decimals, true);
}

std::string realToStrPlain(double x, int decimals)
{
    std::string text = fixedText(x, decimals, false);
    if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos)
        text.erase(0, 1);
    return text;
}

NumberCheck checkNumberEdit(std::string_view text)
{
    NumberCheck check;
    check.Text.reserve(text.size());
    bool beepAfterComma = false;
    int position = 0; // in characters, counted from 1
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // One UTF-8 character; a malformed byte counts as a character of its own.
        std::size_t length = 1;
        if (lead >= 0xC0 && lead < 0xF8)
            length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        std::size_t end = i + 1;
        while (end < text.size() && end < i + length &&
               (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        ++position;

        const char c = text[i];
        if (end == i + 1 && c == ',') {
            check.Text += '.';
            if (check.Caret == -1)
                check.Caret = position;
        } else {
            check.Text.append(text.substr(i, end - i));
            if (!(end == i + 1 && (isDigit(c) || c == '.'))) {
                ++check.Beeps;
                if (check.Caret != -1)
                    beepAfterComma = true;
            }
        }
        i = end;
    }
    check.SelectWhole = check.Beeps > 0 && (check.Caret == -1 || beepAfterComma);
    return check;
}

std::string stepEdit(std::string_view text, StepDirection direction)
{
    const double v = strToReal(text);
    double r = 0;
    if (direction == StepDirection::Up) {
        r = checked::add(v, 5);
    } else {
        const double down = checked::sub(v, 5);
        r = down > 0 ? down : 0;
    }
    return realToStr(r);
}

// Hexadecimal values are refused beyond $7FFFFFFF rather than wrapped to negative
// numbers: a percentage typed as $FFFFFFFF is a typing error, not -1.
std::int32_t strToInt(std::string_view text)
{
    const auto invalid = [text] {
        std::string message(1, '\'');
        message.append(text);
        message += "' is not a valid integer value";
        return CalcError(message);
    };
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n && text[i] == ' ')
        ++i;

    int base = 10;
    bool negative = false;
    if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    } else if (i < n && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == n)
        throw invalid();

    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    std::int64_t value = 0;
    for (; i < n; ++i) {
        const char c = text[i];
        int digit = 0;
        if (isDigit(c))
            digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            throw invalid();
        value = value * base + digit;
        if (value > limit)
            throw invalid();
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}
