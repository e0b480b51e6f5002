#pragma once

// Number texts: every number of the window travels as a text with "." as its
// decimal separator. Texts are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

// What the entry filter of a number edit asks the edit to do.
struct NumberCheck
{
    std::string Text; // the text with every "," replaced by "."
    int Caret = -1;   // caret offset in characters after the first replaced comma, -1 if none
    int Beeps = 0;    // characters that are neither a digit nor "." nor ","
    bool SelectWhole = false; // select the whole text so that the next key replaces it
};

enum class StepDirection
{
    Up,
    Down
};

// Reads a number text. Whatever the grammar does not accept reads as 0; a value
// beyond the range of a double throws CalcError("Floating point overflow").
double strToReal(std::string_view text);

// Writes a number with exactly two decimals, ties away from zero, "-" for every
// negative value (-0.00 included); from 2^120 on, the ten-character scientific form.
std::string realToStr(double x);

// The same with `decimals` decimals (0 to 6; no point at 0); realToStr(x) is
// realToStrFixed(x, 2).
std::string realToStrFixed(double x, int decimals);

// The same rounding, once, in the fixed form whatever the magnitude, for
// files other programs read: no scientific form from 2^120 on (every integer
// digit is written), and no "-" before a figure that is all zeros (-0.0 and
// -0.001 give "0.00" at two decimals).
std::string realToStrPlain(double x, int decimals);

// realToStr without the zeros that end its decimals, nor a point left alone:
// 30, 30.5, 0.25. The scientific form stays whole.
std::string realToStrTrimmed(double x);

NumberCheck checkNumberEdit(std::string_view text);

// One spin-button step of 5. A down step never goes below 0.
std::string stepEdit(std::string_view text, StepDirection direction);

// Reads an integer as the percentage input dialog does: leading blanks, then a
// signed decimal number, or an unsigned hexadecimal one introduced by "$", "x",
// "X", "0x" or "0X", within the signed 32-bit range. Anything else throws
// CalcError("'<text>' is not a valid integer value").
std::int32_t strToInt(std::string_view text);
