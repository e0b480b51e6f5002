#pragma once

// Model files written by the tests themselves, so that every volume is known
// exactly: boxes as STL (ASCII and binary), OBJ, PLY and 3MF.

#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fixtures {

using Point = std::array<double, 3>;
using Triangle = std::array<Point, 3>;

// The twelve triangles of an axis-aligned box, wound counter-clockwise seen from
// outside. `inverted` winds every one the other way; `missingTop` leaves out the
// two triangles of the top face, which opens the box.
inline std::vector<Triangle> box(Point origin, Point size, bool inverted = false,
                                 bool missingTop = false)
{
    auto corner = [&](int i) {
        return Point{origin[0] + ((i & 1) ? size[0] : 0), origin[1] + ((i & 2) ? size[1] : 0),
                     origin[2] + ((i & 4) ? size[2] : 0)};
    };
    // Each face as four corners in counter-clockwise order seen from outside.
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                             {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    std::vector<Triangle> out;
    for (int f = 0; f < 6; ++f) {
        if (missingTop && f == 1)
            continue;
        const int *q = faces[f];
        for (const std::array<int, 3> &t :
             {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            Triangle tri{corner(t[0]), corner(t[1]), corner(t[2])};
            if (inverted)
                std::swap(tri[1], tri[2]);
            out.push_back(tri);
        }
    }
    return out;
}

// A right prism from z = 0 to `height` over `outline`, a polygon
// counter-clockwise in the XY plane that every point of sees its origin: the
// caps are fans about it. Closed and wound outwards.
inline std::vector<Triangle> prism(const std::vector<std::array<double, 2>> &outline, double height)
{
    std::vector<Triangle> out;
    const Point low{0, 0, 0}, high{0, 0, height};
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const auto &p = outline[i], &q = outline[(i + 1) % outline.size()];
        const Point b0{p[0], p[1], 0}, b1{q[0], q[1], 0};
        const Point t0{p[0], p[1], height}, t1{q[0], q[1], height};
        out.push_back({low, b1, b0});
        out.push_back({high, t0, t1});
        out.push_back({b0, b1, t1});
        out.push_back({b0, t1, t0});
    }
    return out;
}

// A regular polygon of `corners` corners on a circle of `radius` about the
// origin, the first on the x axis: 72 corners make a cylinder of a CAD export.
inline std::vector<std::array<double, 2>> regularPolygon(double radius, int corners)
{
    std::vector<std::array<double, 2>> out;
    for (int i = 0; i < corners; ++i) {
        const double a = 2 * 3.14159265358979323846 * i / corners;
        out.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    return out;
}

// A closed torus about the z axis: `rings` x `sides` quads of two triangles,
// as many distinct points as quads.
inline std::vector<Triangle> torus(double major, double minor, int rings, int sides)
{
    const double turn = 2 * 3.14159265358979323846;
    auto point = [&](int i, int j) {
        const double u = turn * (i % rings) / rings, v = turn * (j % sides) / sides;
        return Point{(major + minor * std::cos(v)) * std::cos(u),
                     (major + minor * std::cos(v)) * std::sin(u), minor * std::sin(v)};
    };
    std::vector<Triangle> out;
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < sides; ++j) {
            const Point a = point(i, j), b = point(i + 1, j), c = point(i + 1, j + 1),
                        d = point(i, j + 1);
            out.push_back({a, b, c});
            out.push_back({a, c, d});
        }
    return out;
}

// The triangles turned by `degrees` about the axis `axis` (0 x, 1 y, 2 z)
// through the origin, counter-clockwise seen from the axis's tip.
inline std::vector<Triangle> turned(std::vector<Triangle> tris, int axis, double degrees)
{
    const double a = degrees * 3.14159265358979323846 / 180;
    const double c = std::cos(a), s = std::sin(a);
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    for (Triangle &t : tris)
        for (Point &p : t) {
            const double u = p[i], v = p[j];
            p[i] = c * u - s * v;
            p[j] = s * u + c * v;
        }
    return tris;
}

inline std::vector<Triangle> joined(std::vector<Triangle> a, const std::vector<Triangle> &b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

inline std::string number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

inline std::string coords(const Point &p)
{
    return number(p[0]) + " " + number(p[1]) + " " + number(p[2]);
}

inline std::string asciiStl(const std::vector<Triangle> &tris)
{
    std::string s = "solid box\n";
    for (const Triangle &t : tris) {
        s += "  facet normal 0 0 0\n    outer loop\n";
        for (const Point &p : t)
            s += "      vertex " + coords(p) + "\n";
        s += "    endloop\n  endfacet\n";
    }
    return s + "endsolid box\n";
}

template <typename T> void appendRaw(std::string &s, T value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    s.append(bytes, sizeof(T));
}

// A binary STL whose 80-byte header starts with "solid", as many programs write.
inline std::string binaryStl(const std::vector<Triangle> &tris,
                             const std::string &header = "solid written by a CAD program")
{
    std::string s = header;
    s.resize(80, ' ');
    appendRaw(s, static_cast<std::uint32_t>(tris.size()));
    for (const Triangle &t : tris) {
        for (int i = 0; i < 3; ++i)
            appendRaw(s, 0.0f);
        for (const Point &p : t)
            for (double c : p)
                appendRaw(s, static_cast<float>(c));
        appendRaw(s, std::uint16_t{0});
    }
    return s;
}

// Points shared between triangles, as OBJ, PLY and 3MF write them.
struct Indexed
{
    std::vector<Point> points;
    std::vector<std::array<int, 3>> faces;
};

inline Indexed indexed(const std::vector<Triangle> &tris)
{
    Indexed out;
    std::map<Point, int> seen;
    for (const Triangle &t : tris) {
        std::array<int, 3> face{};
        for (int i = 0; i < 3; ++i) {
            auto [it, added] = seen.emplace(t[i], static_cast<int>(out.points.size()));
            if (added)
                out.points.push_back(t[i]);
            face[i] = it->second;
        }
        out.faces.push_back(face);
    }
    return out;
}

inline std::string obj(const std::vector<Triangle> &tris)
{
    const Indexed m = indexed(tris);
    std::string s = "# box\no box\n";
    for (const Point &p : m.points)
        s += "v " + coords(p) + "\n";
    for (const auto &f : m.faces)
        s += "f " + std::to_string(f[0] + 1) + " " + std::to_string(f[1] + 1) + " " +
             std::to_string(f[2] + 1) + "\n";
    return s;
}

inline std::string ply(const std::vector<Triangle> &tris)
{
    const Indexed m = indexed(tris);
    std::string s = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(m.points.size()) +
                    "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                    std::to_string(m.faces.size()) +
                    "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const Point &p : m.points)
        s += coords(p) + "\n";
    for (const auto &f : m.faces)
        s += "3 " + std::to_string(f[0]) + " " + std::to_string(f[1]) + " " + std::to_string(f[2]) +
             "\n";
    return s;
}

// zlib's CRC: the fixtures hold megabytes, summed at every start of the test
// program, and a CRC taken a bit at a time cost a second of each start.
inline std::uint32_t crc32(const std::string &bytes)
{
    return static_cast<std::uint32_t>(::crc32_z(
        ::crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(bytes.data()), bytes.size()));
}

// Raw deflate, as a ZIP entry holds it.
inline std::string deflated(const std::string &data)
{
    z_stream z{};
    if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (done != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

struct ZipEntry
{
    std::string name;
    std::string data;
    bool deflate = false;
    // The inflated size the archive declares, when it is to lie about it.
    std::optional<std::uint32_t> declaredSize = std::nullopt;
};

// A ZIP archive of the entries, each stored or deflated.
inline std::string zip(const std::vector<ZipEntry> &entries)
{
    std::string out, directory;
    for (const ZipEntry &e : entries) {
        const auto offset = static_cast<std::uint32_t>(out.size());
        const std::uint32_t crc = crc32(e.data);
        const std::string packed = e.deflate ? deflated(e.data) : e.data;
        const auto size = e.declaredSize.value_or(static_cast<std::uint32_t>(e.data.size()));
        const auto packedSize = static_cast<std::uint32_t>(packed.size());
        const auto nameSize = static_cast<std::uint16_t>(e.name.size());
        const std::uint16_t method = e.deflate ? 8 : 0;
        appendRaw(out, 0x04034b50u);
        for (std::uint16_t v :
             {std::uint16_t{20}, std::uint16_t{0}, method, std::uint16_t{0}, std::uint16_t{0}})
            appendRaw(out, v); // version, flags, method, time, date
        for (std::uint32_t v : {crc, packedSize, size})
            appendRaw(out, v);
        appendRaw(out, nameSize);
        appendRaw(out, std::uint16_t{0});
        out += e.name + packed;

        appendRaw(directory, 0x02014b50u);
        for (std::uint16_t v : {std::uint16_t{20}, std::uint16_t{20}, std::uint16_t{0}, method,
                                std::uint16_t{0}, std::uint16_t{0}})
            appendRaw(directory, v);
        for (std::uint32_t v : {crc, packedSize, size})
            appendRaw(directory, v);
        for (std::uint16_t v :
             {nameSize, std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{0}})
            appendRaw(directory, v);
        appendRaw(directory, 0u); // external attributes
        appendRaw(directory, offset);
        directory += e.name;
    }
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    appendRaw(out, 0x06054b50u);
    const auto count = static_cast<std::uint16_t>(entries.size());
    for (std::uint16_t v : {std::uint16_t{0}, std::uint16_t{0}, count, count})
        appendRaw(out, v);
    appendRaw(out, static_cast<std::uint32_t>(directory.size()));
    appendRaw(out, directoryOffset);
    appendRaw(out, std::uint16_t{0});
    return out;
}

// A ZIP archive whose entries are stored, not compressed.
inline std::string storedZip(const std::vector<std::pair<std::string, std::string>> &entries)
{
    std::vector<ZipEntry> stored;
    for (const auto &[name, data] : entries)
        stored.push_back({name, data});
    return zip(stored);
}

inline const std::string ThreeMfTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"model\" "
    "ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/></Types>\n";

// The package relationships naming the model part `root`.
inline std::string threeMfRels(const std::string &root = "/3D/3dmodel.model")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Relationships "
           "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Target=\"" +
           root +
           "\" Id=\"rel0\" "
           "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>"
           "</Relationships>\n";
}

// A 3MF package whose model is `inflated` bytes of vertices at the origin, and
// no triangle: it packs about 1,000 times.
inline std::string makeZipBombThreeMf(std::size_t inflated)
{
    std::string model = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model "
                        "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">"
                        "<resources><object id=\"1\" type=\"model\"><mesh><vertices>";
    model.reserve(inflated + 256);
    while (model.size() < inflated)
        model += "<vertex x=\"0\" y=\"0\" z=\"0\"/>";
    model += "</vertices><triangles><triangle v1=\"0\" v2=\"1\" v3=\"2\"/></triangles>"
             "</mesh></object></resources><build><item objectid=\"1\"/></build></model>";
    return zip({{"[Content_Types].xml", ThreeMfTypes},
                {"_rels/.rels", threeMfRels()},
                {"3D/3dmodel.model", model, true}});
}

// The same, made once for each size: the test tables hold it more than once.
inline const std::string &zipBombThreeMf(std::size_t inflated)
{
    static std::map<std::size_t, std::string> made;
    auto found = made.find(inflated);
    if (found == made.end())
        found = made.emplace(inflated, makeZipBombThreeMf(inflated)).first;
    return found->second;
}

// A 3MF package with one object built once; `unit` as the model element names it
// (empty: no unit attribute, which means millimetres).
inline std::string threeMf(const std::vector<Triangle> &tris, const std::string &unit = "")
{
    const Indexed m = indexed(tris);
    std::string model = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<model";
    if (!unit.empty())
        model += " unit=\"" + unit + "\"";
    model += " xml:lang=\"en-US\" "
             "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
             "<resources><object id=\"1\" type=\"model\"><mesh><vertices>\n";
    for (const Point &p : m.points)
        model += "<vertex x=\"" + number(p[0]) + "\" y=\"" + number(p[1]) + "\" z=\"" +
                 number(p[2]) + "\"/>\n";
    model += "</vertices><triangles>\n";
    for (const auto &f : m.faces)
        model += "<triangle v1=\"" + std::to_string(f[0]) + "\" v2=\"" + std::to_string(f[1]) +
                 "\" v3=\"" + std::to_string(f[2]) + "\"/>\n";
    model += "</triangles></mesh></object></resources>\n"
             "<build><item objectid=\"1\"/></build>\n</model>\n";
    return storedZip({{"[Content_Types].xml", ThreeMfTypes},
                      {"_rels/.rels", threeMfRels()},
                      {"3D/3dmodel.model", model}});
}

} // namespace fixtures
