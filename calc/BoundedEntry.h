#pragma once

// The entry check of a field that takes a bounded decimal number: the margins of
// the result page and the settings of the weighing. "," is taken as ".".

#include <cstddef>
#include <string>
#include <string_view>

// What the entry check of a field makes of a text.
enum class EntryState
{
    Refused,    // a character or a value the field does not take: the key is refused
    Incomplete, // nothing to read yet ("", ".", a value below the least): counts as the default
    Accepted
};

struct NumberEntry
{
    EntryState State = EntryState::Refused;
    std::string Text; // the text with every "," replaced by "."
};

struct EntryBounds
{
    double Min;
    double Max;
    double Default;
    int Decimals; // at most this many after the point; 0 takes no point at all
    // Integer digits past the leading zeros that the largest value needs: a longer
    // text is refused before it is read, so that it can never overflow.
    std::size_t IntegerDigits;
};

// Digits and, when the field has decimals, one "." with at most that many
// decimals; a value above Max is refused, one below Min is incomplete.
NumberEntry checkBoundedEntry(const EntryBounds &bounds, std::string_view text);

// The value a text stands for; a text that is not accepted counts as the default,
// so a field left empty changes nothing.
double boundedEntryValue(const EntryBounds &bounds, std::string_view text);
