#include "StlFile.h"

#include "MeshError.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace stl {

namespace {

constexpr std::size_t TriangleBytes = 50;

std::uint32_t countOf(const unsigned char *header)
{
    std::uint32_t count = 0;
    std::memcpy(&count, header + 80, sizeof count);
    return count;
}

std::uint32_t checkedCount(const unsigned char *header)
{
    const std::uint32_t count = countOf(header);
    // A file without a triangle is no model.
    if (count == 0)
        throw MeshError(meshmsg::Unrecognised);
    if (std::uint64_t{count} * 3 >= std::numeric_limits<std::uint32_t>::max())
        throw MeshError(meshmsg::TooLarge);
    return count;
}

// Hands the `count` triangles held at `bytes`: the normal is skipped, the three
// corners are 32-bit floats.
void addTriangles(const unsigned char *bytes, std::size_t count, double scale, TTriangleSink &sink)
{
    for (std::size_t t = 0; t < count; ++t) {
        float v[9];
        std::memcpy(v, bytes + t * TriangleBytes + 12, sizeof v);
        TMeshPoint corner[3];
        for (int c = 0; c < 3; ++c) {
            if (!std::isfinite(v[3 * c]) || !std::isfinite(v[3 * c + 1]) ||
                !std::isfinite(v[3 * c + 2]))
                throw MeshError(meshmsg::Unrecognised);
            corner[c] = {double{v[3 * c]} * scale, double{v[3 * c + 1]} * scale,
                         double{v[3 * c + 2]} * scale};
        }
        sink.add(corner[0], corner[1], corner[2]);
    }
}

// The words of an ASCII file, read a slice at a time; a word never holds a
// byte outside printable ASCII.
class Words
{
public:
    explicit Words(std::istream &in) : m_in(in) {}

    // The next word; empty at the end of the file.
    std::string_view next()
    {
        skipSpace();
        while (true) {
            if (m_at == m_buffer.size()) {
                keepFrom(m_start);
                if (!fill())
                    break;
                continue;
            }
            const unsigned char c = static_cast<unsigned char>(m_buffer[m_at]);
            if (c <= ' ')
                break;
            if (c >= 0x7F)
                throw MeshError(meshmsg::Unrecognised);
            ++m_at;
            if (m_at - m_start > 256) // no word of the format is that long
                throw MeshError(meshmsg::Unrecognised);
        }
        return std::string_view(m_buffer).substr(m_start, m_at - m_start);
    }

    // Skips what is left of the line, a solid's name: text, so a control byte
    // there is a binary file's.
    void skipLine()
    {
        while (true) {
            if (m_at == m_buffer.size() && !(keepFrom(m_at), fill()))
                return;
            const unsigned char c = static_cast<unsigned char>(m_buffer[m_at++]);
            if (c == '\n')
                return;
            if ((c < ' ' && c != '\t' && c != '\r') || c == 0x7F)
                throw MeshError(meshmsg::Unrecognised);
        }
    }

private:
    void skipSpace()
    {
        while (true) {
            if (m_at == m_buffer.size() && !(keepFrom(m_at), fill()))
                break;
            const unsigned char c = static_cast<unsigned char>(m_buffer[m_at]);
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f' && c != '\v')
                break;
            ++m_at;
        }
        m_start = m_at;
    }

    // Drops what comes before `from`, keeping the word being read.
    void keepFrom(std::size_t from)
    {
        m_buffer.erase(0, from);
        m_at -= from;
        m_start = m_start >= from ? m_start - from : 0;
    }

    bool fill()
    {
        char chunk[1 << 16];
        m_in.read(chunk, sizeof chunk);
        const auto n = static_cast<std::size_t>(m_in.gcount());
        if (n == 0) {
            if (m_in.bad())
                throw MeshError(meshmsg::Unreadable);
            return false;
        }
        m_buffer.append(chunk, n);
        return true;
    }

    std::istream &m_in;
    std::string m_buffer;
    std::size_t m_at = 0;
    std::size_t m_start = 0;
};

bool is(std::string_view word, std::string_view keyword)
{
    if (word.size() != keyword.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if ((word[i] | 0x20) != keyword[i])
            return false;
    return true;
}

void expectWord(Words &words, std::string_view keyword)
{
    if (!is(words.next(), keyword))
        throw MeshError(meshmsg::Unrecognised);
}

double number(std::string_view word)
{
    if (!word.empty() && word.front() == '+')
        word.remove_prefix(1);
    double v = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(v))
        throw MeshError(meshmsg::Unrecognised);
    return v;
}

} // namespace

bool isBinary(const unsigned char *header, std::uintmax_t size)
{
    // Counted in 64 bits: a count whose 50 bytes a triangle wrap past 32 bits is no match.
    return size >= Header && size == Header + TriangleBytes * std::uintmax_t{countOf(header)};
}

void readBinary(std::istream &in, const unsigned char *header, double scale, TTriangleSink &sink)
{
    const std::uint32_t count = checkedCount(header);
    sink.expect(count);
    constexpr std::size_t Slice = 1 << 14;
    std::vector<unsigned char> buffer(Slice * TriangleBytes);
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min<std::size_t>(Slice, count - done);
        if (!in.read(reinterpret_cast<char *>(buffer.data()),
                     static_cast<std::streamsize>(n * TriangleBytes)))
            throw MeshError(meshmsg::Unreadable); // cut short while read
        addTriangles(buffer.data(), n, scale, sink);
        done += n;
    }
}

void readBinary(const unsigned char *bytes, double scale, TTriangleSink &sink)
{
    const std::uint32_t count = checkedCount(bytes);
    sink.expect(count);
    addTriangles(bytes + Header, count, scale, sink);
}

// A facet of more than three corners is taken as a fan of triangles.
void readAscii(std::istream &in, double scale, TTriangleSink &sink)
{
    Words words(in);
    if (!is(words.next(), "solid"))
        throw MeshError(meshmsg::Unrecognised);
    words.skipLine();
    std::size_t facets = 0;
    std::vector<TMeshPoint> corners;
    for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
        if (is(word, "endsolid")) {
            words.skipLine();
            const std::string_view after = words.next();
            if (after.empty())
                break;
            if (!is(after, "solid"))
                throw MeshError(meshmsg::Unrecognised);
            words.skipLine();
            continue;
        }
        if (!is(word, "facet"))
            throw MeshError(meshmsg::Unrecognised);
        expectWord(words, "normal");
        for (int i = 0; i < 3; ++i)
            words.next(); // the normal is not used, whatever it holds
        expectWord(words, "outer");
        expectWord(words, "loop");
        corners.clear();
        for (word = words.next(); is(word, "vertex"); word = words.next()) {
            TMeshPoint p;
            p.X = number(words.next()) * scale;
            p.Y = number(words.next()) * scale;
            p.Z = number(words.next()) * scale;
            corners.push_back(p);
        }
        if (!is(word, "endloop") || corners.size() < 3)
            throw MeshError(meshmsg::Unrecognised);
        expectWord(words, "endfacet");
        for (std::size_t c = 1; c + 1 < corners.size(); ++c)
            sink.add(corners[0], corners[c], corners[c + 1]);
        ++facets;
    }
    if (facets == 0)
        throw MeshError(meshmsg::NoTriangle);
}

} // namespace stl
