#include "ModelFile.h"

#include "MeshError.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <minizip/unzip.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>

namespace fs = std::filesystem;

namespace {

constexpr double MillimetresPerInch = 25.4;

std::string lowerExtension(const std::string &path)
{
    std::string ext = fs::path(path).extension().string();
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

bool knownExtension(const std::string &ext)
{
    return ext == "stl" || ext == "3mf" || ext == "obj" || ext == "ply";
}

// ---- The unit of a 3MF package, which Assimp does not read ----

// minizip reading from bytes in memory.
struct MemoryZip
{
    const unsigned char *data;
    std::size_t size;
    std::size_t at = 0;
};

voidpf ZCALLBACK zipOpen(voidpf opaque, const char *, int)
{
    static_cast<MemoryZip *>(opaque)->at = 0;
    return opaque;
}

uLong ZCALLBACK zipRead(voidpf, voidpf stream, void *buf, uLong size)
{
    auto *zip = static_cast<MemoryZip *>(stream);
    const std::size_t n = std::min<std::size_t>(size, zip->size - zip->at);
    if (n != 0)
        std::memcpy(buf, zip->data + zip->at, n);
    zip->at += n;
    return static_cast<uLong>(n);
}

uLong ZCALLBACK zipWrite(voidpf, voidpf, const void *, uLong)
{
    return 0;
}

long ZCALLBACK zipTell(voidpf, voidpf stream)
{
    return static_cast<long>(static_cast<MemoryZip *>(stream)->at);
}

long ZCALLBACK zipSeek(voidpf, voidpf stream, uLong offset, int origin)
{
    auto *zip = static_cast<MemoryZip *>(stream);
    std::size_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR)
        base = zip->at;
    else if (origin == ZLIB_FILEFUNC_SEEK_END)
        base = zip->size;
    if (offset > zip->size - base)
        return -1;
    zip->at = base + offset;
    return 0;
}

int ZCALLBACK zipClose(voidpf, voidpf)
{
    return 0;
}

int ZCALLBACK zipError(voidpf, voidpf)
{
    return 0;
}

// The start of one entry of the package, at most `limit` bytes: the root
// element is all we need, and a huge entry must not be inflated whole.
std::optional<std::string> entryStart(unzFile zip, const std::string &name, std::size_t limit)
{
    if (unzLocateFile(zip, name.c_str(), 0) != UNZ_OK || unzOpenCurrentFile(zip) != UNZ_OK)
        return std::nullopt;
    std::string out;
    char buffer[16384];
    while (out.size() < limit) {
        const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
        // Enough once the root element's start tag is complete.
        const std::size_t root = out.find("<model");
        if (root != std::string::npos && out.find('>', root) != std::string::npos)
            break;
    }
    unzCloseCurrentFile(zip);
    return out;
}

// The value of attribute `name` in the start tag beginning at `tag`, if any.
std::optional<std::string> attribute(std::string_view text, std::size_t tag, std::string_view name)
{
    const std::size_t end = text.find('>', tag);
    const std::string_view start =
        text.substr(tag, end == std::string_view::npos ? end : end - tag);
    for (std::size_t at = start.find(name); at != std::string_view::npos;
         at = start.find(name, at + 1)) {
        std::size_t p = at + name.size();
        if (at == 0 || !std::isspace(static_cast<unsigned char>(start[at - 1])))
            continue;
        while (p < start.size() && std::isspace(static_cast<unsigned char>(start[p])))
            ++p;
        if (p >= start.size() || start[p] != '=')
            continue;
        ++p;
        while (p < start.size() && std::isspace(static_cast<unsigned char>(start[p])))
            ++p;
        if (p >= start.size() || (start[p] != '"' && start[p] != '\''))
            continue;
        const std::size_t close = start.find(start[p], p + 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        return std::string(start.substr(p + 1, close - p - 1));
    }
    return std::nullopt;
}

// The model part that the package's relationships name, "3D/3dmodel.model" by default.
std::string modelPartName(unzFile zip)
{
    const std::optional<std::string> rels = entryStart(zip, "_rels/.rels", 1 << 20);
    if (rels) {
        for (std::size_t at = rels->find("<Relationship "); at != std::string::npos;
             at = rels->find("<Relationship ", at + 1)) {
            const std::optional<std::string> type = attribute(*rels, at, "Type");
            const std::optional<std::string> target = attribute(*rels, at, "Target");
            if (type && target && type->ends_with("/3dmodel")) {
                std::string name = *target;
                while (!name.empty() && name.front() == '/')
                    name.erase(0, 1);
                return name;
            }
        }
    }
    return "3D/3dmodel.model";
}

} // namespace

// An unknown unit is an error rather than a guess.
double threeMfScale(const void *data, std::size_t size)
{
    MemoryZip memory{static_cast<const unsigned char *>(data), size};
    zlib_filefunc_def io{zipOpen, zipRead, zipWrite, zipTell, zipSeek, zipClose, zipError, &memory};
    unzFile zip = unzOpen2("package.3mf", &io);
    if (zip == nullptr)
        throw MeshError(meshmsg::Unrecognised);
    const std::string part = modelPartName(zip);
    const std::optional<std::string> model = entryStart(zip, part, 1 << 20);
    unzClose(zip);
    if (!model)
        throw MeshError(meshmsg::Unrecognised);
    const std::size_t root = model->find("<model");
    if (root == std::string::npos)
        throw MeshError(meshmsg::Unrecognised);
    const std::optional<std::string> unit = attribute(*model, root, "unit");
    if (!unit || *unit == "millimeter")
        return 1;
    static const std::pair<const char *, double> units[] = {
        {"micron", 0.001}, {"centimeter", 10}, {"inch", 25.4}, {"foot", 304.8}, {"meter", 1000}};
    for (const auto &[name, scale] : units)
        if (*unit == name)
            return scale;
    throw MeshError(meshmsg::BadUnit);
}

namespace {

// ---- The scene's triangles, placed and scaled ----

struct Matrix
{
    double m[4][4];
};

Matrix toMatrix(const aiMatrix4x4 &a)
{
    const ai_real *r[4] = {a[0], a[1], a[2], a[3]};
    Matrix out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            out.m[i][j] = r[i][j];
    return out;
}

Matrix times(const Matrix &a, const Matrix &b)
{
    Matrix out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                out.m[i][j] += a.m[i][k] * b.m[k][j];
    return out;
}

double determinant3(const Matrix &a)
{
    const auto &m = a.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

bool isIdentity(const Matrix &a)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.m[i][j] != (i == j ? 1.0 : 0.0))
                return false;
    return true;
}

void addNode(const aiScene &scene, const aiNode &node, const Matrix &parent, double scale,
             TMesh &out, int depth)
{
    // A node tree deeper than this comes only from a hostile file.
    if (depth > 256)
        throw MeshError(meshmsg::Unrecognised);
    const Matrix placed = times(parent, toMatrix(node.mTransformation));
    const bool identity = isIdentity(placed);
    // A mirroring placement turns the triangles inside out: they are turned back.
    const bool mirrored = determinant3(placed) < 0;
    for (unsigned n = 0; n < node.mNumMeshes; ++n) {
        if (node.mMeshes[n] >= scene.mNumMeshes)
            throw MeshError(meshmsg::Unrecognised);
        const aiMesh &mesh = *scene.mMeshes[node.mMeshes[n]];
        const std::size_t base = out.Points.size();
        if (base + mesh.mNumVertices >= std::numeric_limits<std::uint32_t>::max())
            throw MeshError(meshmsg::TooLarge);
        out.Points.reserve(base + mesh.mNumVertices);
        for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
            const aiVector3D &p = mesh.mVertices[v];
            double x = p.x, y = p.y, z = p.z;
            if (!identity) {
                const auto &m = placed.m;
                const double tx = m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3];
                const double ty = m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3];
                const double tz = m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3];
                x = tx;
                y = ty;
                z = tz;
            }
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
                throw MeshError(meshmsg::Unrecognised);
            out.Points.push_back({x * scale, y * scale, z * scale});
        }
        out.Corners.reserve(out.Corners.size() + std::size_t{mesh.mNumFaces} * 3);
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace &face = mesh.mFaces[f];
            if (face.mNumIndices != 3)
                continue; // points and lines enclose nothing
            for (int c : {0, mirrored ? 2 : 1, mirrored ? 1 : 2}) {
                if (face.mIndices[c] >= mesh.mNumVertices)
                    throw MeshError(meshmsg::Unrecognised);
                out.Corners.push_back(static_cast<std::uint32_t>(base + face.mIndices[c]));
            }
        }
    }
    for (unsigned c = 0; c < node.mNumChildren; ++c)
        if (node.mChildren[c] != nullptr)
            addNode(scene, *node.mChildren[c], placed, scale, out, depth + 1);
}

TMesh meshOf(const aiScene *scene, double scale)
{
    if (scene == nullptr || scene->mRootNode == nullptr)
        throw MeshError(meshmsg::Unrecognised);
    TMesh out;
    Matrix identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1;
    addNode(*scene, *scene->mRootNode, identity, scale, out, 0);
    if (out.Corners.empty())
        throw MeshError(meshmsg::NoTriangle);
    return out;
}

// ---- Binary STL, read here rather than through Assimp ----

// A binary STL is an 80-byte header, the triangle count, then 50 bytes per
// triangle: the normal and the three corners as 32-bit floats, and two attribute
// bytes. It is told from an ASCII file by its size alone, as many programs start
// a binary header with "solid". Its million triangles read here several times
// faster than through Assimp's scene, and give the same points: each triangle
// with its own three corners, in the file's order.
constexpr std::size_t StlHeader = 84;
constexpr std::size_t StlTriangle = 50;

std::uint32_t stlCount(const unsigned char *header)
{
    std::uint32_t count = 0;
    std::memcpy(&count, header + 80, sizeof count);
    return count;
}

// Counted in 64 bits: a count whose 50 bytes a triangle wrap past 32 bits is no match.
bool isBinaryStl(const unsigned char *header, std::uintmax_t size)
{
    return size >= StlHeader && size == StlHeader + StlTriangle * std::uintmax_t{stlCount(header)};
}

// Appends the corners of `count` triangles held at `bytes`.
void addStlTriangles(const unsigned char *bytes, std::size_t count, double scale, TMesh &out)
{
    for (std::size_t t = 0; t < count; ++t) {
        float v[9];
        std::memcpy(v, bytes + t * StlTriangle + 12, sizeof v);
        for (int c = 0; c < 9; c += 3) {
            if (!std::isfinite(v[c]) || !std::isfinite(v[c + 1]) || !std::isfinite(v[c + 2]))
                throw MeshError(meshmsg::Unrecognised);
            out.Points.push_back(
                {double{v[c]} * scale, double{v[c + 1]} * scale, double{v[c + 2]} * scale});
        }
    }
}

// An empty mesh sized for `count` triangles, whose corners are the points in order.
TMesh stlMesh(std::uint32_t count)
{
    // A file without a triangle is no model; Assimp refuses it too.
    if (count == 0)
        throw MeshError(meshmsg::Unrecognised);
    if (std::uint64_t{count} * 3 >= std::numeric_limits<std::uint32_t>::max())
        throw MeshError(meshmsg::TooLarge);
    TMesh out;
    out.Points.reserve(std::size_t{count} * 3);
    out.Corners.resize(std::size_t{count} * 3);
    std::iota(out.Corners.begin(), out.Corners.end(), std::uint32_t{0});
    return out;
}

TMesh readBinaryStl(const unsigned char *bytes, double scale)
{
    const std::uint32_t count = stlCount(bytes);
    TMesh out = stlMesh(count);
    addStlTriangles(bytes + StlHeader, count, scale, out);
    return out;
}

// The file is read a slice at a time, so that its bytes and its points are
// never both held whole.
TMesh readBinaryStl(std::istream &in, const unsigned char *header, double scale)
{
    const std::uint32_t count = stlCount(header);
    TMesh out = stlMesh(count);
    constexpr std::size_t Slice = 1 << 14;
    std::vector<unsigned char> buffer(Slice * StlTriangle);
    for (std::size_t done = 0; done < count;) {
        const std::size_t n = std::min<std::size_t>(Slice, count - done);
        if (!in.read(reinterpret_cast<char *>(buffer.data()),
                     static_cast<std::streamsize>(n * StlTriangle)))
            throw MeshError(meshmsg::Unreadable); // cut short while read
        addStlTriangles(buffer.data(), n, scale, out);
        done += n;
    }
    return out;
}

// Triangulated; nothing else, so that the file's own corners are measured.
constexpr unsigned ImportSteps = aiProcess_Triangulate;

double unitlessScale(TModelUnit unit)
{
    return unit == TModelUnit::Inch ? MillimetresPerInch : 1.0;
}

} // namespace

bool isModelFileName(const std::string &path)
{
    return knownExtension(lowerExtension(path));
}

TMesh readModelFile(const std::string &path, TModelUnit unit)
{
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status))
        throw MeshError(meshmsg::NotFound);
    if (!fs::is_regular_file(status))
        throw MeshError(meshmsg::Unreadable);
    const std::string ext = lowerExtension(path);
    if (!knownExtension(ext))
        throw MeshError(meshmsg::Unrecognised);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw MeshError(meshmsg::Unreadable);
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec)
        throw MeshError(meshmsg::Unreadable);
    if (size == 0)
        throw MeshError(meshmsg::Empty);
    double scale = unitlessScale(unit);
    if (ext == "stl") {
        unsigned char header[StlHeader];
        if (size >= StlHeader && in.read(reinterpret_cast<char *>(header), sizeof header) &&
            isBinaryStl(header, size))
            return readBinaryStl(in, header, scale);
        in.clear(); // an ASCII file, or one that is no STL: Assimp reads or refuses it
    }
    if (ext == "3mf") {
        // Only a 3MF package is read here, for its unit; Assimp reads the file itself.
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        scale = threeMfScale(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
    }
    // Assimp's STL reader also takes a "solid" header for ASCII unless the file's
    // size is exactly that of the binary triangles it announces.
    Assimp::Importer importer; // owns the scene
    return meshOf(importer.ReadFile(path, ImportSteps), scale);
}

TMesh readModelBytes(const void *data, std::size_t size, const std::string &extension,
                     TModelUnit unit)
{
    std::string ext = extension;
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (!knownExtension(ext))
        throw MeshError(meshmsg::Unrecognised);
    if (size == 0)
        throw MeshError(meshmsg::Empty);
    const auto *bytes = static_cast<const unsigned char *>(data);
    const double scale = ext == "3mf" ? threeMfScale(bytes, size) : unitlessScale(unit);
    if (ext == "stl" && isBinaryStl(bytes, size))
        return readBinaryStl(bytes, scale);
    Assimp::Importer importer;
    return meshOf(importer.ReadFileFromMemory(data, size, ImportSteps, ext.c_str()), scale);
}

TMeshMeasure measureModelFile(const std::string &path, TModelUnit unit)
{
    return measureMesh(readModelFile(path, unit));
}
