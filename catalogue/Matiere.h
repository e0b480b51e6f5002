#pragma once

// One material of the catalogue: a 784-byte record, the same bytes in memory and
// in the catalogue file. Multi-byte numbers are little-endian.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

static_assert(std::endian::native == std::endian::little,
              "the catalogue record is stored as it lies in memory: little-endian only");

// A length byte and at most 255 characters of code page 1252. The bytes after
// the last character carry no meaning; they are kept as read from the file.
struct ShortText
{
    std::uint8_t Length;
    char Chars[255];
};

struct TMatiere
{
    ShortText Reference;      // name of the material, the key the page finds it by
    std::uint32_t Couleur;    // packColour: red in the lowest byte, then green and blue, top byte 0
    std::uint8_t Transparent; // any non-zero byte reads true; written 0 or 1
    std::uint8_t AEnHaut;     // true: part A goes into the upper bowl
    std::int8_t PartA;        // percent by weight, 0..100 in use
    std::int8_t PartB;
    ShortText Description;  // sentences, stored form
    ShortText Applications; // sentences, stored form
    double Densite;         // kg/dm^3
};

static_assert(sizeof(TMatiere) == 784);
static_assert(offsetof(TMatiere, Reference) == 0);
static_assert(offsetof(TMatiere, Couleur) == 256);
static_assert(offsetof(TMatiere, Transparent) == 260);
static_assert(offsetof(TMatiere, AEnHaut) == 261);
static_assert(offsetof(TMatiere, PartA) == 262);
static_assert(offsetof(TMatiere, PartB) == 263);
static_assert(offsetof(TMatiere, Description) == 264);
static_assert(offsetof(TMatiere, Applications) == 520);
static_assert(offsetof(TMatiere, Densite) == 776);

// The colour of a material from its red, green and blue (0..255 each), and back.
constexpr std::uint32_t packColour(unsigned red, unsigned green, unsigned blue)
{
    return (red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16;
}
constexpr unsigned redOf(std::uint32_t couleur)
{
    return couleur & 0xFF;
}
constexpr unsigned greenOf(std::uint32_t couleur)
{
    return (couleur >> 8) & 0xFF;
}
constexpr unsigned blueOf(std::uint32_t couleur)
{
    return (couleur >> 16) & 0xFF;
}

// The name a new material starts with, UTF-8.
inline constexpr const char *NewMatiereReference = "New Réf.";

// The text as UTF-8.
std::string shortTextToUtf8(const ShortText &text);

// Stores a UTF-8 text as code page 1252, cut to its first 255 characters; the
// bytes after the last character become 0.
void setShortText(ShortText &text, std::string_view utf8);

// A new material: NewMatiereReference, white, not transparent, A in the upper bowl,
// parts 0 and 0, empty texts, density 0; every other byte 0.
TMatiere newMatiere();
