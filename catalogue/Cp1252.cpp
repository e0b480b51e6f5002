#include "Cp1252.h"

#include <array>
#include <cstdint>

namespace {

// The characters of bytes 80..9F; the five bytes that code page 1252 leaves
// undefined stand for the control character of the same code.
constexpr std::array<char32_t, 32> High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80..87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88..8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90..97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98..9F
};

char32_t toUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F)
        return High[byte - 0x80];
    return byte;
}

// The byte for a character, or -1 when code page 1252 cannot hold it.
int toByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i) {
        if (High[i] == c)
            return 0x80 + i;
    }
    return -1;
}

void appendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Every character of the code page lies in the basic multilingual plane.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

} // namespace

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char b : bytes)
        appendUtf8(out, toUnicode(static_cast<unsigned char>(b)));
    return out;
}

namespace {

// Decodes strictly (no overlong forms, no surrogates, nothing past U+10FFFF).
// A malformed sequence counts as one bad character for its longest
// valid-looking start, so that the byte that broke it is read again as the
// start of the next character. `bad` receives the byte offset and length of
// each character that code page 1252 cannot hold (or malformed bytes) and
// returns whether to go on; the converted bytes leave such characters out.
template <typename OnBad> std::string convertUtf8(std::string_view text, OnBad bad)
{
    std::string out;
    out.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            out += static_cast<char>(lead);
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        }
        if (length == 0) {
            if (!bad(out, i, 1, false))
                return out;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool complete = true;
        for (int k = 1; k < length; ++k, ++j) {
            if (j >= n) {
                complete = false;
                break;
            }
            const auto b = static_cast<unsigned char>(text[j]);
            const bool fits = k == 1 ? (b >= low && b <= high) : isContinuation(b);
            if (!fits) {
                complete = false;
                break;
            }
            c = (c << 6) | (b & 0x3F);
        }
        const std::size_t start = i;
        i = j;
        const int byte = complete ? toByte(c) : -1;
        if (byte >= 0)
            out += static_cast<char>(byte);
        else if (!bad(out, start, j - start, complete))
            return out;
    }
    return out;
}

} // namespace

std::string utf8ToCp1252(std::string_view text)
{
    return convertUtf8(text, [](std::string &out, std::size_t, std::size_t, bool) {
        out += '?';
        return true;
    });
}

Cp1252Conversion utf8ToCp1252Exact(std::string_view text)
{
    Cp1252Conversion result;
    result.bytes = convertUtf8(
        text, [&result](std::string &, std::size_t at, std::size_t length, bool wellFormed) {
            result.ok = false;
            result.badAt = at;
            result.badLength = length;
            result.badIsUtf8 = wellFormed;
            return false;
        });
    return result;
}
