#pragma once

// Texts are UTF-8 in the program and Windows code page 1252 in the catalogue file.

#include <string>
#include <string_view>

// Every byte maps to a character (the five bytes that code page 1252 leaves
// undefined map to the control characters of the same code).
std::string cp1252ToUtf8(std::string_view bytes);

// A character that code page 1252 cannot hold becomes "?"; so do the bytes of
// malformed UTF-8.
std::string utf8ToCp1252(std::string_view text);
