/*
 * Reads a 3MF model, a zip package of XML parts, and hands its triangles to a sink, placed and in
 * millimetres. Package inflates a part through expat into an XmlReader, whose handlers fill a Part
 * with objects and build items as they are written in the XML. Model finds the root part through
 * the package relationships, fixes the scale from its unit, and loads further parts when a use
 * first names them. It walks the build twice: count() first settles the total and refuses loops of
 * components, then hand() composes the placements and passes on the triangles. Errors leave as
 * MeshError, and those raised inside expat's callbacks are held back until the parser has
 * returned.
 */
#include "ThreeMfFile.h"

#include "MeshError.h"

#include <expat.h>
#include <minizip/unzip.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace threemf {

namespace {

constexpr std::string_view CoreNs = "http://schemas.microsoft.com/3dmanufacturing/core/2015/02";
constexpr std::string_view ProductionNs =
    "http://schemas.microsoft.com/3dmanufacturing/production/2015/06";
// Accepted among the required extensions, though no handler reads its elements: they fall through
// ModelReader::start and leave the geometry as it is.
constexpr std::string_view MaterialNs =
    "http://schemas.microsoft.com/3dmanufacturing/material/2015/02";
// Refused both as a required extension and as an element met below the root, since the beams would
// be missing from the triangles handed on.
constexpr std::string_view BeamLatticeNs =
    "http://schemas.microsoft.com/3dmanufacturing/beamlattice/2017/02";
constexpr std::string_view RelationshipNs =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// Components nested deeper than this come only from a hostile file.
constexpr int MostDepth = 256;

// ---- The package: minizip over a file or over bytes in memory ----

struct MemoryZip
{
    // Borrowed from the caller of readBytes, who keeps the bytes alive for the whole reading.
    const unsigned char *data;
    std::size_t size;
    // Never beyond size: zipRead and zipSeek keep it so, and both subtract on the strength of it.
    std::size_t at = 0;
};

// The opaque pointer is the MemoryZip itself, so it serves as the stream too; being non-null, it
// tells minizip that the opening succeeded. The file name is ignored.
voidpf ZCALLBACK zipOpen(voidpf opaque, const void *, int)
{
    static_cast<MemoryZip *>(opaque)->at = 0;
    return opaque;
}

uLong ZCALLBACK zipRead(voidpf, voidpf stream, void *buf, uLong size)
{
    auto *zip = static_cast<MemoryZip *>(stream);
    const std::size_t n = std::min<std::size_t>(size, zip->size - zip->at);
    // An empty buffer may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (n != 0)
        std::memcpy(buf, zip->data + zip->at, n);
    zip->at += n;
    return static_cast<uLong>(n);
}

// The package is opened for reading alone; this only fills minizip's table, and reports nothing
// written.
uLong ZCALLBACK zipWrite(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK zipTell(voidpf, voidpf stream)
{
    return static_cast<MemoryZip *>(stream)->at;
}

// Moves within the bytes, the end included, and returns non-zero for a refused move. With 100
// bytes and the position at 90, a move of 20 from the current position exceeds the 10 left and
// fails, leaving the position at 90.
long ZCALLBACK zipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto *zip = static_cast<MemoryZip *>(stream);
    std::size_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = zip->at;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = zip->size;
    // Compared by subtraction, as base + offset could wrap; base is at most size, so the
    // difference cannot.
    if (offset > zip->size - base)
        return -1;
    zip->at = base + static_cast<std::size_t>(offset);
    return 0;
}

// Nothing to release: the MemoryZip lives on readBytes' stack and the bytes belong to its caller.
int ZCALLBACK zipClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK zipError(voidpf, voidpf)
{
    return 0;
}

// What one XML part's handlers keep; told every start and end of element.
class XmlReader
{
public:
    virtual ~XmlReader() = default;
    // The attributes are expat's array, name then value, ended by a null pointer. The strings last
    // only for the call, so whatever is kept must be copied.
    virtual void start(std::string_view name, const XML_Char **attributes) = 0;
    virtual void end(std::string_view) {}
    // Expat reports a declaration before the start of the element that carries it, so the root's
    // prefixes are known by the time start() sees the root.
    virtual void namespaceDeclared(std::string_view, std::string_view) {}
    // True once nothing more of the part is needed.
    virtual bool done() const { return false; }
};

// Owns the open zip and the running total of inflated bytes. One part is open at a time, as
// minizip keeps a single current entry.
class Package
{
public:
    Package(unzFile zip, std::uint64_t packageSize)
        : m_zip(zip), m_limit(inflatedLimit(packageSize))
    {
        // minizip gives a null handle for a file it cannot open or that is no zip. Throwing from
        // the constructor means the destructor does not run, so null is never closed.
        if (m_zip == nullptr)
            throw MeshError(meshmsg::Unrecognised);
    }
    ~Package() { unzClose(m_zip); }
    Package(const Package &) = delete;
    Package &operator=(const Package &) = delete;

    // Also makes the part found minizip's current entry, which read() relies on for the calls that
    // follow. The 2 asks for a comparison that ignores case.
    bool has(const std::string &name) { return unzLocateFile(m_zip, name.c_str(), 2) == UNZ_OK; }

    // Inflates part `name` through expat into `reader`. Every part read counts
    // towards the limit, by the size its entry declares before any inflating,
    // and by the bytes inflated while reading.
    void read(const std::string &name, XmlReader &reader)
    {
        if (!has(name))
            throw MeshError(meshmsg::Unrecognised);
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(m_zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            throw MeshError(meshmsg::Unrecognised);
        // m_inflated is at most m_limit here, because a read that passes the limit throws, so the
        // subtraction cannot wrap.
        if (info.uncompressed_size > m_limit - m_inflated)
            throw MeshError(meshmsg::TooLarge);
        if (unzOpenCurrentFile(m_zip) != UNZ_OK)
            throw MeshError(meshmsg::Unrecognised);
        // Closes the entry on every way out, thrown errors included; its zip is set to null once
        // the entry has been closed by hand, so that it is not closed twice.
        struct Closer
        {
            unzFile zip;
            ~Closer()
            {
                if (zip)
                    unzCloseCurrentFile(zip);
            }
        } closer{m_zip};

        // With a namespace parser, expat writes names as "uri|local", the form named() and
        // qualified() expect. Attributes without a prefix keep their bare name.
        std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreateNS(nullptr, '|'), &XML_ParserFree);
        if (!parser)
            throw std::bad_alloc();
        Handlers handlers{&reader, parser.get(), {}};
        XML_SetUserData(parser.get(), &handlers);
        XML_SetElementHandler(parser.get(), &Handlers::onStart, &Handlers::onEnd);
        XML_SetNamespaceDeclHandler(parser.get(), &Handlers::onNamespace, nullptr);
        // No model needs a document type, and without one no entity can grow.
        XML_SetStartDoctypeDeclHandler(parser.get(), &Handlers::onDoctype);

        const std::uint64_t declared = info.uncompressed_size;
        std::uint64_t read = 0;
        std::vector<char> buffer(1 << 16);
        // A reader that is done ends the loop before the end of the part; the checksum is then not
        // checked, as minizip can verify it only for an entry read whole.
        while (!reader.done()) {
            const int n =
                unzReadCurrentFile(m_zip, buffer.data(), static_cast<unsigned>(buffer.size()));
            if (n < 0)
                throw MeshError(meshmsg::Unrecognised);
            read += static_cast<unsigned>(n);
            m_inflated += static_cast<unsigned>(n);
            // The declared size was held against the limit before opening, but it is only the
            // entry's word: the bytes really inflated are checked again after every slice, before
            // expat sees them.
            if (read > declared || m_inflated > m_limit)
                throw MeshError(meshmsg::TooLarge);
            // An empty slice marks the end of the document, which lets expat report a part that
            // stops in the middle of an element.
            const XML_Status status = XML_Parse(parser.get(), buffer.data(), n, n == 0);
            if (!handlers.error.empty())
                throw MeshError(handlers.error);
            // Stopping the parser makes XML_Parse fail as well, so a reader that has what it needs
            // must be told apart from malformed XML. A handler's own error was thrown just above,
            // since its reason is the more precise one.
            if (status != XML_STATUS_OK) {
                if (reader.done())
                    break;
                if (XML_GetErrorCode(parser.get()) == XML_ERROR_NO_MEMORY)
                    throw MeshError(meshmsg::TooLarge);
                throw MeshError(meshmsg::Unrecognised);
            }
            if (n == 0) {
                // Read whole: the entry's checksum is checked on closing.
                closer.zip = nullptr;
                if (unzCloseCurrentFile(m_zip) != UNZ_OK)
                    throw MeshError(meshmsg::Unrecognised);
                break;
            }
        }
    }

private:
    // Expat is C: nothing may be thrown through it. A handler's error is kept
    // and the parser stopped; the reading throws it once expat has returned.
    struct Handlers
    {
        XmlReader *reader;
        XML_Parser parser;
        std::string error;

        // Wraps each callback: runs `f` on the reader, turns an exception into a kept message and
        // stops the parser. Expat may still make a few calls after being stopped; once an error is
        // kept they return at once, so the first reason stands.
        template <typename F> static void guard(void *data, F &&f)
        {
            auto *h = static_cast<Handlers *>(data);
            if (!h->error.empty())
                return;
            try {
                f(*h->reader);
                // XML_FALSE stops for good, without the possibility of resuming; read() recognises
                // this stop by asking done().
                if (h->reader->done())
                    XML_StopParser(h->parser, XML_FALSE);
                return;
            } catch (const MeshError &e) {
                h->error = e.what();
            } catch (const std::bad_alloc &) {
                h->error = meshmsg::TooLarge;
            } catch (const std::exception &) {
                h->error = meshmsg::Unrecognised;
            }
            XML_StopParser(h->parser, XML_FALSE);
        }
        static void XMLCALL onStart(void *data, const XML_Char *name, const XML_Char **attributes)
        {
            guard(data, [&](XmlReader &r) { r.start(name, attributes); });
        }
        static void XMLCALL onEnd(void *data, const XML_Char *name)
        {
            guard(data, [&](XmlReader &r) { r.end(name); });
        }
        static void XMLCALL onNamespace(void *data, const XML_Char *prefix, const XML_Char *uri)
        {
            guard(data,
                  [&](XmlReader &r) { r.namespaceDeclared(prefix ? prefix : "", uri ? uri : ""); });
        }
        static void XMLCALL onDoctype(void *data, const XML_Char *, const XML_Char *,
                                      const XML_Char *, int)
        {
            guard(data, [](XmlReader &) -> void { throw MeshError(meshmsg::Unrecognised); });
        }
    };

    unzFile m_zip;
    std::uint64_t m_limit;
    // Summed over all the parts read from this package, so many small parts count like one large
    // one.
    std::uint64_t m_inflated = 0;
};

// ---- Reading the XML ----

// "uri|local" as expat names an element or attribute of a namespace.
bool named(std::string_view name, std::string_view ns, std::string_view local)
{
    // The sizes are compared first, so the separator's position is known to exist and the two ends
    // cannot overlap; no joined string has to be built for each element.
    return name.size() == ns.size() + 1 + local.size() && name.starts_with(ns) &&
           name[ns.size()] == '|' && name.ends_with(local);
}

// Attributes come in pairs, hence the step of two. The view returned points into expat's memory
// and must not outlive the handler.
std::optional<std::string_view> attribute(const XML_Char **attributes, std::string_view name)
{
    for (const XML_Char **a = attributes; *a != nullptr; a += 2)
        if (name == a[0])
            return std::string_view(a[1]);
    return std::nullopt;
}

std::string qualified(std::string_view ns, std::string_view local)
{
    return std::string(ns) + '|' + std::string(local);
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::strchr(" \t\r\n", text.front()))
        text.remove_prefix(1);
    while (!text.empty() && std::strchr(" \t\r\n", text.back()))
        text.remove_suffix(1);
    return text;
}

// A number as 3MF writes it; infinite and not-a-number values are refused.
double number(std::string_view text)
{
    text = trimmed(text);
    // from_chars takes no leading plus sign. A lone "+" becomes empty and is refused below.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be used up, so "12mm" is refused; from_chars also reads "inf" and "nan",
    // which isfinite rejects.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(v))
        throw MeshError(meshmsg::Unrecognised);
    return v;
}

// An object id or a vertex number. A minus sign, a value past 32 bits such as 4294967296 and an
// empty text are refused; callers pass "" for a missing attribute, which therefore ends here too.
std::uint32_t index(std::string_view text)
{
    text = trimmed(text);
    std::uint32_t v = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw MeshError(meshmsg::Unrecognised);
    return v;
}

double required(const XML_Char **attributes, std::string_view name)
{
    const auto value = attribute(attributes, name);
    if (!value)
        throw MeshError(meshmsg::Unrecognised);
    return number(*value);
}

// An affine placement, x' = R x + t, the 3MF matrix's rows as R's columns.
struct Placement
{
    double r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double t[3] = {0, 0, 0};

    TMeshPoint operator()(const TMeshPoint &p) const
    {
        return {r[0][0] * p.X + r[0][1] * p.Y + r[0][2] * p.Z + t[0],
                r[1][0] * p.X + r[1][1] * p.Y + r[1][2] * p.Z + t[1],
                r[2][0] * p.X + r[2][1] * p.Y + r[2][2] * p.Z + t[2]};
    }
    // This placement after `inner`.
    Placement after(const Placement &inner) const
    {
        Placement out;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j)
                out.r[i][j] =
                    r[i][0] * inner.r[0][j] + r[i][1] * inner.r[1][j] + r[i][2] * inner.r[2][j];
            out.t[i] = r[i][0] * inner.t[0] + r[i][1] * inner.t[1] + r[i][2] * inner.t[2] + t[i];
        }
        return out;
    }
    // Negative when the placement mirrors; hand() uses nothing but the sign.
    double determinant() const
    {
        return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
               r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
               r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    }
};

// "m00 m01 m02 m10 m11 m12 m20 m21 m22 m30 m31 m32": a point is a row
// multiplied by the matrix, so each row of three is a column of R.
Placement placement(const XML_Char **attributes)
{
    // Starts as the identity, which is the placement of a use without a transform.
    Placement out;
    const auto text = attribute(attributes, "transform");
    if (!text)
        return out;
    double m[12];
    std::string_view rest = *text;
    // Twelve numbers exactly: with fewer, number() is given an empty text and throws; with more,
    // the check after the loop does.
    for (double &v : m) {
        rest = trimmed(rest);
        const std::size_t space = rest.find_first_of(" \t\r\n");
        v = number(rest.substr(0, space));
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space);
    }
    if (!trimmed(rest).empty())
        throw MeshError(meshmsg::Unrecognised);
    // The text's row becomes a column here. "0 1 0 -1 0 0 0 0 1 0 0 0" gives r[1][0] = 1 and
    // r[0][1] = -1, so the point (1, 0, 0) goes to (0, 1, 0), a quarter turn about z.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out.r[column][row] = m[3 * row + column];
    for (int i = 0; i < 3; ++i)
        out.t[i] = m[9 + i];
    return out;
}

// A reference to an object: in the same part, or in the part named by p:path.
struct Use
{
    std::string part;
    // An id, unique within its part only; the pair of part and id identifies the object.
    std::uint32_t object = 0;
    Placement placed;
};

struct Object
{
    // In the part's own unit and before any placement; hand() applies both.
    std::vector<TMeshPoint> vertices;
    // Indices into vertices, stored unchecked while parsing and checked by hand() when the object
    // is used.
    std::vector<std::array<std::uint32_t, 3>> triangles;
    std::vector<Use> components;
};

// One model part: its unit, its objects, and, for the root part, the build.
struct Part
{
    std::string unit = "millimeter";
    std::map<std::uint32_t, Object> objects;
    std::vector<Use> items;
};

// A part name as the package holds it: no leading "/".
std::string entryName(std::string_view path)
{
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    return std::string(path);
}

// Fills one Part from the element events. m_object and m_inBuild record which container is open,
// so a vertex, triangle or component outside an object, or an item outside the build, is ignored.
// References to other objects are stored as they stand and resolved later by Model, so an object
// may be defined after its use.
class ModelReader : public XmlReader
{
public:
    ModelReader(Part &part, std::string name) : m_part(part), m_name(std::move(name)) {}

    void namespaceDeclared(std::string_view prefix, std::string_view uri) override
    {
        m_namespaces[std::string(prefix)] = uri;
    }

    void start(std::string_view name, const XML_Char **attributes) override
    {
        ++m_depth;
        if (m_depth == 1) {
            if (!named(name, CoreNs, "model"))
                throw MeshError(meshmsg::Unrecognised);
            if (const auto unit = attribute(attributes, "unit"))
                m_part.unit = *unit;
            // Checked at the root, so a file that needs an unread extension is refused before any
            // of its geometry is taken in.
            if (const auto required = attribute(attributes, "requiredextensions"))
                checkExtensions(*required);
            return;
        }
        // Found here even when the file does not list the extension as required.
        if (name.starts_with(BeamLatticeNs) && name.size() > BeamLatticeNs.size() &&
            name[BeamLatticeNs.size()] == '|')
            throw MeshError(meshmsg::BeamLattice);
        if (named(name, CoreNs, "object")) {
            const std::uint32_t id = index(attribute(attributes, "id").value_or(""));
            auto [at, added] = m_part.objects.try_emplace(id);
            if (!added)
                throw MeshError(meshmsg::Unrecognised); // two objects of one id
            // The pointer stays good while more objects are added, because a std::map does not
            // move its elements.
            m_object = &at->second;
        } else if (named(name, CoreNs, "vertex") && m_object) {
            m_object->vertices.push_back(
                {required(attributes, "x"), required(attributes, "y"), required(attributes, "z")});
        } else if (named(name, CoreNs, "triangle") && m_object) {
            m_object->triangles.push_back({index(attribute(attributes, "v1").value_or("")),
                                           index(attribute(attributes, "v2").value_or("")),
                                           index(attribute(attributes, "v3").value_or(""))});
        } else if (named(name, CoreNs, "component") && m_object) {
            m_object->components.push_back(useOf(attributes));
        } else if (named(name, CoreNs, "build")) {
            m_inBuild = true;
        } else if (named(name, CoreNs, "item") && m_inBuild) {
            m_part.items.push_back(useOf(attributes));
        }
    }

    void end(std::string_view name) override
    {
        --m_depth;
        if (named(name, CoreNs, "object"))
            m_object = nullptr;
        else if (named(name, CoreNs, "build"))
            m_inBuild = false;
    }

private:
    // A path attribute names another part; without one the object is looked for in the part being
    // read. Leading slashes are dropped so that "/3D/a.model" and "3D/a.model" share one key in
    // Model's maps.
    Use useOf(const XML_Char **attributes) const
    {
        Use use;
        use.object = index(attribute(attributes, "objectid").value_or(""));
        use.placed = placement(attributes);
        const auto path = attribute(attributes, qualified(ProductionNs, "path"));
        use.part = path ? entryName(*path) : m_name;
        return use;
    }

    // Each prefix that the file requires must name an extension read here.
    void checkExtensions(std::string_view prefixes)
    {
        while (!(prefixes = trimmed(prefixes)).empty()) {
            const std::size_t space = prefixes.find_first_of(" \t\r\n");
            const std::string prefix(prefixes.substr(0, space));
            prefixes =
                space == std::string_view::npos ? std::string_view() : prefixes.substr(space);
            // The prefix is the file's own choice, so it is judged by the address it was declared
            // with; an undeclared prefix is refused.
            const auto ns = m_namespaces.find(prefix);
            if (ns == m_namespaces.end())
                throw MeshError(meshmsg::Unrecognised);
            if (ns->second == BeamLatticeNs)
                throw MeshError(meshmsg::BeamLattice);
            if (ns->second != ProductionNs && ns->second != MaterialNs)
                throw MeshError(meshmsg::Extension);
        }
    }

    Part &m_part;
    std::string m_name;
    std::map<std::string, std::string> m_namespaces;
    Object *m_object = nullptr;
    bool m_inBuild = false;
    int m_depth = 0;
};

// The package's relationships: the model part, "3D/3dmodel.model" by default.
class RelationshipReader : public XmlReader
{
public:
    std::string model = "3D/3dmodel.model";

    void start(std::string_view name, const XML_Char **attributes) override
    {
        // The first relationship that fits wins: expat can still deliver an element after the
        // parser is stopped, and it must not replace the model found.
        if (m_found || !named(name, RelationshipNs, "Relationship"))
            return;
        const auto type = attribute(attributes, "Type");
        const auto target = attribute(attributes, "Target");
        if (type && target && type->ends_with("/3dmodel")) {
            model = entryName(*target);
            m_found = true;
        }
    }
    bool done() const override { return m_found; }

private:
    bool m_found = false;
};

// Unit names are matched exactly, and an unknown one is refused rather than taken as millimetres,
// since the scale enters the volume cubed.
double millimetresPer(const std::string &unit)
{
    static const std::pair<const char *, double> units[] = {{"micron", 0.001},  {"millimeter", 1},
                                                            {"centimeter", 10}, {"inch", 25.4},
                                                            {"foot", 304.8},    {"meter", 1000}};
    for (const auto &[name, scale] : units)
        if (unit == name)
            return scale;
    throw MeshError(meshmsg::BadUnit);
}

// A part's name as a reason may show it: printable ASCII, at most 100 characters.
std::string shownName(const std::string &name)
{
    std::string out;
    for (char c : name.substr(0, 100))
        out += (c >= ' ' && c < 0x7F) ? c : '?';
    return out;
}

// The model: its parts read once each, when first used.
class Model
{
public:
    explicit Model(Package &package) : m_package(package)
    {
        RelationshipReader relationships;
        if (m_package.has("_rels/.rels"))
            m_package.read("_rels/.rels", relationships);
        // Must be set before part() is called: part() compares the unit of every part but the root
        // with m_scale, which is not known until the root has been read.
        m_root = relationships.model;
        const Part &root = part(m_root);
        m_scale = millimetresPer(root.unit);
    }

    void handTo(TTriangleSink &sink)
    {
        const Part &root = part(m_root);
        std::uint64_t total = 0;
        for (const Use &item : root.items)
            total = std::min(MostTriangles + 1, total + count(item, 0));
        if (total > MostTriangles)
            throw MeshError(meshmsg::TooLarge);
        if (total == 0)
            throw MeshError(meshmsg::NoTriangle);
        // Reached only with a total within the limit, hence not capped: it is the exact number of
        // triangles hand() will pass if none is refused.
        sink.expect(total);
        for (const Use &item : root.items)
            hand(item, item.placed, sink);
    }

private:
    // Returns a reference that stays valid while other parts are loaded, as map elements do not
    // move; count() and hand() hold on to objects across such loads.
    const Part &part(const std::string &name)
    {
        const auto known = m_parts.find(name);
        if (known != m_parts.end())
            return known->second;
        if (!m_package.has(name))
            throw MeshError(std::string(meshmsg::MissingPart) + " : /" + shownName(name));
        Part &read = m_parts[name];
        ModelReader reader(read, name);
        m_package.read(name, reader);
        // Equality of scales is enough and exact, both numbers coming from the same table. One
        // scale for the whole model lets placements be composed without converting their shifts
        // from part to part.
        if (name != m_root && millimetresPer(read.unit) != m_scale)
            throw MeshError(meshmsg::MixedUnits);
        return read;
    }

    const Object &object(const Use &use)
    {
        const Part &in = part(use.part);
        const auto found = in.objects.find(use.object);
        if (found == in.objects.end())
            throw MeshError(meshmsg::MissingObject);
        return found->second;
    }

    // The triangles one use of an object places; a loop of components is refused.
    std::uint64_t count(const Use &use, int depth)
    {
        if (depth > MostDepth)
            throw MeshError(meshmsg::Unrecognised);
        const std::pair<std::string, std::uint32_t> key{use.part, use.object};
        // An object's count does not depend on where it is placed, so it is worked out once and
        // reused for its later uses.
        if (const auto known = m_counts.find(key); known != m_counts.end())
            return known->second;
        // m_open holds the objects between the build item and this one; meeting one of them again
        // means that it contains itself. The key is removed once the object is counted, as a
        // second use beside the first is no loop.
        if (!m_open.insert(key).second)
            throw MeshError(meshmsg::ComponentCycle);
        const Object &o = object(use);
        std::uint64_t total = o.triangles.size();
        for (const Use &component : o.components)
            total = std::min(MostTriangles + 1, total + count(component, depth + 1));
        m_open.erase(key);
        m_counts[key] = total;
        return total;
    }

    // Hands the object's triangles and then its components'. `placed` is the full placement from
    // the object to the build, not just the one in `use`. The recursion ends because count() has
    // already walked the same items and refused any loop.
    void hand(const Use &use, const Placement &placed, TTriangleSink &sink)
    {
        const Object &o = object(use);
        // A mirroring placement turns the triangles inside out: they are turned back.
        const bool mirrored = placed.determinant() < 0;
        const std::size_t vertices = o.vertices.size();
        for (const auto &t : o.triangles) {
            if (t[0] >= vertices || t[1] >= vertices || t[2] >= vertices)
                throw MeshError(meshmsg::Unrecognised);
            TMeshPoint corner[3];
            for (int c = 0; c < 3; ++c) {
                const TMeshPoint p = placed(o.vertices[t[c]]);
                // Scaled after placing, because the shift is in the file's unit as well: in
                // inches, x = 1 moved by 2 gives 3 x 25.4 = 76.2 mm. Finite inputs can still
                // overflow in these products, hence the test that follows.
                corner[c] = {p.X * m_scale, p.Y * m_scale, p.Z * m_scale};
                if (!std::isfinite(corner[c].X) || !std::isfinite(corner[c].Y) ||
                    !std::isfinite(corner[c].Z))
                    throw MeshError(meshmsg::Unrecognised);
            }
            if (mirrored)
                sink.add(corner[0], corner[2], corner[1]);
            else
                sink.add(corner[0], corner[1], corner[2]);
        }
        for (const Use &component : o.components)
            hand(component, placed.after(component.placed), sink);
    }

    Package &m_package;
    std::string m_root;
    double m_scale = 1;
    std::map<std::string, Part> m_parts;
    std::map<std::pair<std::string, std::uint32_t>, std::uint64_t> m_counts;
    std::set<std::pair<std::string, std::uint32_t>> m_open;
};

} // namespace

// The most bytes a package of this size may inflate to: InflatedPerByte for each byte, raised to
// InflatedFloor for small packages and held to InflatedMost. The division in the test avoids a
// product that would wrap for a huge size.
std::uint64_t inflatedLimit(std::uint64_t packageSize)
{
    const std::uint64_t relative =
        packageSize > InflatedMost / InflatedPerByte ? InflatedMost : packageSize * InflatedPerByte;
    return std::min(InflatedMost, std::max(InflatedFloor, relative));
}

// The Package takes ownership of the handle and closes it, also when the reading throws.
void readFile(const std::string &path, std::uint64_t size, TTriangleSink &sink)
{
    Package package(unzOpen64(path.c_str()), size);
    Model(package).handTo(sink);
}

void readBytes(const void *data, std::size_t size, TTriangleSink &sink)
{
    // Declared before the Package so that it is destroyed after it: closing the zip still calls
    // back through this pointer.
    MemoryZip memory{static_cast<const unsigned char *>(data), size};
    // The order is that of minizip's structure: open, read, write, tell, seek, close, error, then
    // the opaque pointer given to zipOpen.
    zlib_filefunc64_def io{zipOpen, zipRead,  zipWrite, zipTell,
                           zipSeek, zipClose, zipError, &memory};
    // The name is only passed on to zipOpen, which ignores it; no file is opened.
    Package package(unzOpen2_64("package.3mf", &io), size);
    Model(package).handTo(sink);
}

} // namespace threemf
