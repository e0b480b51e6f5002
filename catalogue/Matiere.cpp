/*
 * Converts a record's fixed-size texts between code page 1252 and UTF-8 and builds the record a
 * new material starts from.
 */
#include "Matiere.h"

#include "Cp1252.h"

#include <algorithm>
#include <cstring>

std::string shortTextToUtf8(const ShortText &text)
{
    return cp1252ToUtf8(std::string_view(text.Chars, text.Length));
}

void setShortText(ShortText &text, std::string_view utf8)
{
    const std::string bytes = utf8ToCp1252(utf8);
    // The cut comes after the conversion, where one byte is one character: 300 characters keep
    // 255, the most Length can hold.
    const std::size_t length = std::min<std::size_t>(bytes.size(), sizeof text.Chars);
    std::memset(text.Chars, 0, sizeof text.Chars);
    std::memcpy(text.Chars, bytes.data(), length);
    text.Length = static_cast<std::uint8_t>(length);
}

TMatiere newMatiere()
{
    TMatiere m;
    std::memset(&m, 0, sizeof m); // padding-free, but every byte must be 0 in the file
    setShortText(m.Reference, NewMatiereReference);
    m.Couleur = packColour(255, 255, 255);
    m.Transparent = 0;
    m.AEnHaut = 1;
    m.PartA = 0;
    m.PartB = 0;
    m.Densite = 0.0;
    return m;
}
