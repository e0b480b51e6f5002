#pragma once

// Texts are UTF-8 in the program and Windows code page 1252 in the catalogue file.

#include <cstddef>
#include <string>
#include <string_view>

// Every byte maps to a character (the five bytes that code page 1252 leaves
// undefined map to the control characters of the same code).
std::string cp1252ToUtf8(std::string_view bytes);

// A character that code page 1252 cannot hold becomes "?"; so do the bytes of
// malformed UTF-8.
std::string utf8ToCp1252(std::string_view text);

// The outcome of a conversion that substitutes nothing.
struct Cp1252Conversion
{
    bool ok = true;
    std::string bytes;         // the whole text in code page 1252 when ok
    std::size_t badAt = 0;     // byte offset in the UTF-8 text of the first character refused
    std::size_t badLength = 0; // its length in bytes
    bool badIsUtf8 = false;    // true: a real character the code page lacks; false: malformed UTF-8
};

// Converts UTF-8 to code page 1252, refusing instead of writing "?": stops at
// the first character the code page cannot hold or the first malformed bytes.
Cp1252Conversion utf8ToCp1252Exact(std::string_view text);
