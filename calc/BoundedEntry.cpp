/*
 * Judges the text of a bounded number field in one pass over its characters, and reads its value
 * only once its length is known to fit. The value lookup rests on the same verdict, so both follow
 * the same bounds.
 */
#include "BoundedEntry.h"

#include "NumberText.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

NumberEntry checkBoundedEntry(const EntryBounds &bounds, std::string_view text)
{
    NumberEntry entry;
    entry.Text.assign(text);
    bool point = false;
    bool leadingZeros = true;
    std::size_t integerDigits = 0; // past the leading zeros
    std::size_t decimals = 0;
    std::size_t digits = 0;
    for (char &c : entry.Text) {
        if (c == ',')
            c = '.';
        if (isDigit(c)) {
            ++digits;
            // Zeros ahead of the first other digit do not use up IntegerDigits: "007" counts three
            // digits but one integer digit.
            if (point) {
                ++decimals;
            } else if (c != '0' || !leadingZeros) {
                leadingZeros = false;
                ++integerDigits;
            }
        } else if (c == '.' && !point && bounds.Decimals > 0) {
            point = true;
        } else {
            // Refused; the rest of the text still has its commas replaced.
            for (char &rest : entry.Text)
                if (rest == ',')
                    rest = '.';
            return entry;
        }
    }
    if (decimals > static_cast<std::size_t>(bounds.Decimals) ||
        integerDigits > bounds.IntegerDigits)
        return entry;
    // "" and "." end here, before strToReal is asked to read a text without digits.
    if (digits == 0) {
        entry.State = EntryState::Incomplete;
        return entry;
    }
    const double value = strToReal(entry.Text);
    if (value > bounds.Max)
        return entry;
    // More digits can still raise a value that is too small, so with Min 1 a "0" is Incomplete,
    // not refused.
    entry.State = value < bounds.Min ? EntryState::Incomplete : EntryState::Accepted;
    return entry;
}

double boundedEntryValue(const EntryBounds &bounds, std::string_view text)
{
    const NumberEntry entry = checkBoundedEntry(bounds, text);
    if (entry.State != EntryState::Accepted)
        return bounds.Default;
    return strToReal(entry.Text);
}
