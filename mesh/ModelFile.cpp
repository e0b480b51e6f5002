/*
 * Checks a path or a block of bytes, picks a parser by the lower-case extension and pushes the
 * scaled triangles into the caller's TTriangleSink. STL and 3MF go to their own readers; the rest
 * become an Assimp scene whose node tree is walked recursively, each node's placement multiplied
 * onto its parent's. The overloads that return a TMesh, and measureModelFile, run the same push
 * readers with a sink of their own. Failures found here leave as MeshError, and the sink may
 * already hold some triangles by then.
 */
#include "ModelFile.h"

#include "MeshError.h"
#include "ModelFileTypes.h"
#include "StlFile.h"
#include "Utf8Path.h"

#ifdef OVAREL_MESH_FULL
#include "ThreeMfFile.h"

#include <assimp/BaseImporter.h>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <streambuf>
#include <string_view>

namespace fs = std::filesystem;

namespace {

std::string lowerCase(std::string text)
{
    // The byte is taken as unsigned char because std::tolower has no defined result for a negative
    // value other than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// "Part.STL" gives ".STL", then "STL", then "stl". A name without a dot gives an empty text, which
// matches no known type.
std::string lowerExtension(const std::string &path)
{
    std::string ext = utf8Of(pathFromUtf8(path).extension());
    if (!ext.empty() && ext.front() == '.')
        ext.erase(0, 1);
    return lowerCase(ext);
}

bool knownExtension(const std::string &ext)
{
    return std::any_of(std::begin(ModelFileTypes), std::end(ModelFileTypes),
                       [&ext](const ModelFileType &type) { return type.extension == ext; });
}

// Bytes in memory read as a stream, without a copy.
class MemoryBuffer : public std::streambuf
{
public:
    // Only the read area is set, so the const_cast never leads to a write. The bytes must outlive
    // the buffer, and as seeking is not overridden, a stream on it can only be read forward.
    MemoryBuffer(const void *data, std::size_t size)
    {
        char *begin = const_cast<char *>(static_cast<const char *>(data));
        setg(begin, begin, begin + size);
    }
};

#ifdef OVAREL_MESH_FULL

// ---- OBJ and PLY, through Assimp's scene ----

struct Matrix
{
    // Row first, then column: the translation stands in column 3 of rows 0 to 2.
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

// The parent goes on the left, so a point is first moved by its own node and then by the nodes
// above it. The sums need `out` to start at zero.
Matrix times(const Matrix &a, const Matrix &b)
{
    Matrix out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k)
                out.m[i][j] += a.m[i][k] * b.m[k][j];
    return out;
}

// Of the upper left 3 x 3 part only, as the translation has no say in orientation. A mirror in x,
// with diagonal -1, 1, 1, gives -1.
double determinant3(const Matrix &a)
{
    const auto &m = a.m;
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

// An exact comparison is enough: products of exact identities stay exact, and a matrix off by a
// rounding merely takes the general path in addNode.
bool isIdentity(const Matrix &a)
{
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (a.m[i][j] != (i == j ? 1.0 : 0.0))
                return false;
    return true;
}

// Hands over the node's own triangles, then those of its children, and returns how many were
// handed in the whole subtree. A mesh that several nodes refer to is added once for each, at each
// placement.
std::size_t addNode(const aiScene &scene, const aiNode &node, const Matrix &parent, double scale,
                    TTriangleSink &sink, int depth)
{
    // A node tree deeper than this comes only from a hostile file.
    if (depth > 256)
        throw MeshError(meshmsg::Unrecognised);
    const Matrix placed = times(parent, toMatrix(node.mTransformation));
    const bool identity = isIdentity(placed);
    // A mirroring placement turns the triangles inside out: they are turned back.
    const bool mirrored = determinant3(placed) < 0;
    auto point = [&](const aiVector3D &p) {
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
        // Tested after the placement, so that a NaN or an infinity that comes from the matrix is
        // caught as well as one in the file's vertex.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            throw MeshError(meshmsg::Unrecognised);
        return TMeshPoint{x * scale, y * scale, z * scale};
    };
    std::size_t triangles = 0;
    for (unsigned n = 0; n < node.mNumMeshes; ++n) {
        if (node.mMeshes[n] >= scene.mNumMeshes)
            throw MeshError(meshmsg::Unrecognised);
        const aiMesh &mesh = *scene.mMeshes[node.mMeshes[n]];
        for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
            const aiFace &face = mesh.mFaces[f];
            if (face.mNumIndices != 3)
                continue; // points and lines enclose nothing
            // The indices are unsigned, so the upper bound is the only one to test before they
            // reach mVertices.
            for (unsigned c = 0; c < 3; ++c)
                if (face.mIndices[c] >= mesh.mNumVertices)
                    throw MeshError(meshmsg::Unrecognised);
            const TMeshPoint a = point(mesh.mVertices[face.mIndices[0]]);
            const TMeshPoint b = point(mesh.mVertices[face.mIndices[1]]);
            const TMeshPoint c = point(mesh.mVertices[face.mIndices[2]]);
            // Swapping two corners reverses the winding. Without it a mirrored part would count
            // against the others in the signed sum: parts of 10 and 4 would measure 6 instead of
            // 14.
            if (mirrored)
                sink.add(a, c, b);
            else
                sink.add(a, b, c);
            ++triangles;
        }
    }
    for (unsigned c = 0; c < node.mNumChildren; ++c)
        if (node.mChildren[c] != nullptr)
            triangles += addNode(scene, *node.mChildren[c], placed, scale, sink, depth + 1);
    return triangles;
}

// Assimp catches what its importers throw and keeps only the text: running
// out of memory, under the window's limit, is told apart by that text.
void addScene(const Assimp::Importer &importer, const aiScene *scene, double scale,
              TTriangleSink &sink)
{
    // This test must come before the next one, which would report the same null scene as an
    // unrecognised file.
    if (scene == nullptr &&
        std::string_view(importer.GetErrorString()).find("bad_alloc") != std::string_view::npos)
        throw MeshError(meshmsg::TooLarge);
    if (scene == nullptr || scene->mRootNode == nullptr)
        throw MeshError(meshmsg::Unrecognised);
    Matrix identity{};
    for (int i = 0; i < 4; ++i)
        identity.m[i][i] = 1;
    // A scene may load and still hold nothing but points and lines; the count from the walk tells.
    if (addNode(*scene, *scene->mRootNode, identity, scale, sink, 0) == 0)
        throw MeshError(meshmsg::NoTriangle);
}

// Triangulated; nothing else, so that the file's own corners are measured.
constexpr unsigned ImportSteps = aiProcess_Triangulate;

// Leaves `importer` only the importer of `ext` (obj or ply). Assimp tries its
// other importers on bytes that its first choice does not claim: a package
// named ".obj" would otherwise reach its 3MF importer, which aborts on the
// production extension. An importer let go is no longer the Importer's to delete.
void keepOnlyImporterOf(Assimp::Importer &importer, const std::string &ext)
{
    // The importers to drop are gathered first and unregistered afterwards, as removing one inside
    // the loop would shift the indices still to be visited.
    std::vector<Assimp::BaseImporter *> others;
    for (std::size_t i = 0; i < importer.GetImporterCount(); ++i) {
        const aiImporterDesc *info = importer.GetImporterInfo(i);
        std::istringstream extensions(info && info->mFileExtensions ? info->mFileExtensions : "");
        bool mine = false;
        // mFileExtensions is a list separated by spaces. Whole words are compared, so an extension
        // that merely contains `ext` does not count.
        for (std::string e; extensions >> e;)
            mine = mine || e == ext;
        if (!mine)
            others.push_back(importer.GetImporter(i));
    }
    for (Assimp::BaseImporter *other : others)
        if (other != nullptr && importer.UnregisterLoader(other) == AI_SUCCESS)
            delete other;
}

// A PLY file's faces may come as triangle strips, which Assimp takes for one
// polygon: such a file is refused rather than measured wrong. Only the header,
// the lines up to "end_header", is looked at.
void refuseTriangleStrips(std::istream &in)
{
    std::string line;
    for (int lines = 0; lines < 1000 && std::getline(in, line); ++lines) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line == "end_header")
            return;
        char name[16] = {};
        unsigned long long count = 0;
        // The width of 15 leaves room in `name` for the closing zero. "element tristrips 1" fills
        // both values and is refused; "element vertex 8" fills both but has another name, and a
        // count of 0 does no harm.
        if (std::sscanf(line.c_str(), "element %15s %llu", name, &count) == 2 &&
            std::strcmp(name, "tristrips") == 0 && count > 0)
            throw MeshError(meshmsg::TriangleStrips);
    }
}

#else

// Without Assimp, minizip and expat only STL is read.
[[noreturn]] void needsFullBuild()
{
    throw MeshError(meshmsg::NeedsFullBuild);
}

#endif

// Each triangle with its own three corners, in order.
class SoupSink : public TTriangleSink
{
public:
    // Keeps a reference: the mesh must outlive the sink.
    explicit SoupSink(TMesh &mesh) : m_mesh(mesh) {}
    void expect(std::size_t triangles) override
    {
        // The count is only a hint, so it is capped before the multiplication: 3 * 2^30 is
        // 3,221,225,472, which cannot overflow even a 32-bit size.
        m_mesh.Points.reserve(3 * std::min<std::size_t>(triangles, 1u << 30));
        m_mesh.Corners.reserve(3 * std::min<std::size_t>(triangles, 1u << 30));
    }
    void add(const TMeshPoint &a, const TMeshPoint &b, const TMeshPoint &c) override
    {
        // Tested before anything is appended, so a refused triangle leaves the mesh whole. The
        // highest index that can be stored is 4,294,967,293, which fits the 32-bit corners.
        if (m_mesh.Points.size() + 3 >= std::numeric_limits<std::uint32_t>::max())
            throw MeshError(meshmsg::TooLarge);
        for (const TMeshPoint *p : {&a, &b, &c}) {
            m_mesh.Corners.push_back(static_cast<std::uint32_t>(m_mesh.Points.size()));
            m_mesh.Points.push_back(*p);
        }
    }

private:
    TMesh &m_mesh;
};

} // namespace

bool isModelFileName(const std::string &path)
{
    return knownExtension(lowerExtension(path));
}

bool modelFileNamesItsUnit(const std::string &path)
{
    const std::string ext = lowerExtension(path);
    return std::any_of(
        std::begin(ModelFileTypes), std::end(ModelFileTypes),
        [&ext](const ModelFileType &type) { return type.extension == ext && type.namesItsUnit; });
}

void readModelFile(const std::string &path, TModelUnit unit, TTriangleSink &sink)
{
    const fs::path file = pathFromUtf8(path);
    std::error_code ec;
    // With the error_code a failed lookup does not throw. A directory passes exists() and is
    // refused by the next test.
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status))
        throw MeshError(meshmsg::NotFound);
    if (!fs::is_regular_file(status))
        throw MeshError(meshmsg::Unreadable);
    const std::string ext = lowerExtension(path);
    // Comes before the file is opened, so an unknown type is reported as such even when the file
    // is also unreadable or empty.
    if (!knownExtension(ext))
        throw MeshError(meshmsg::Unrecognised);
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw MeshError(meshmsg::Unreadable);
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec)
        throw MeshError(meshmsg::Unreadable);
    if (size == 0)
        throw MeshError(meshmsg::Empty);
    const double scale = millimetresPer(unit);
    if (ext == "stl") {
        unsigned char header[stl::Header];
        // The choice between binary and ASCII rests on the header and the file's size. readBinary
        // receives the header apart, because the stream already stands behind it.
        if (size >= stl::Header && in.read(reinterpret_cast<char *>(header), sizeof header) &&
            stl::isBinary(header, size))
            return stl::readBinary(in, header, scale, sink);
        // The ASCII reader needs the text from its first byte. clear() goes first, as seekg does
        // nothing on a stream whose short read has set failbit.
        in.clear();
        in.seekg(0);
        return stl::readAscii(in, scale, sink);
    }
#ifdef OVAREL_MESH_FULL
    // No scale is passed: the file's own unit decides.
    if (ext == "3mf")
        return threemf::readFile(path, size, sink);
    if (ext == "ply")
        refuseTriangleStrips(in);
    Assimp::Importer importer; // owns the scene
    // Must precede the read, which picks among the importers still registered. Assimp opens the
    // file by its path, so what the strip check consumed from `in` is not lost to it.
    keepOnlyImporterOf(importer, ext);
    addScene(importer, importer.ReadFile(path, ImportSteps), scale, sink);
#else
    // The extension is known by now, so 3MF, OBJ and PLY are refused for the build's sake and not
    // as unrecognised.
    needsFullBuild();
#endif
}

void readModelBytes(const void *data, std::size_t size, const std::string &extension,
                    TModelUnit unit, TTriangleSink &sink)
{
    // The extension is compared without a dot: "STL" is accepted, ".stl" is not.
    const std::string ext = lowerCase(extension);
    if (!knownExtension(ext))
        throw MeshError(meshmsg::Unrecognised);
    if (size == 0)
        throw MeshError(meshmsg::Empty);
    const auto *bytes = static_cast<const unsigned char *>(data);
    const double scale = millimetresPer(unit);
#ifdef OVAREL_MESH_FULL
    if (ext == "3mf")
        return threemf::readBytes(data, size, sink);
#endif
    MemoryBuffer buffer(data, size);
    std::istream in(&buffer);
    if (ext == "stl") {
        if (stl::isBinary(bytes, size))
            return stl::readBinary(bytes, scale, sink);
        return stl::readAscii(in, scale, sink);
    }
#ifdef OVAREL_MESH_FULL
    if (ext == "ply")
        refuseTriangleStrips(in);
    Assimp::Importer importer;
    keepOnlyImporterOf(importer, ext);
    // Assimp reads `data` from its start, whatever the strip check took from `in`. Bytes have no
    // file name, so the extension is passed as the hint to their format.
    addScene(importer, importer.ReadFileFromMemory(data, size, ImportSteps, ext.c_str()), scale,
             sink);
#else
    needsFullBuild();
#endif
}

// If the reader throws, the partly filled mesh is dropped with the stack and the caller gets none
// of it.
TMesh readModelFile(const std::string &path, TModelUnit unit)
{
    TMesh mesh;
    SoupSink sink(mesh);
    readModelFile(path, unit, sink);
    return mesh;
}

TMesh readModelBytes(const void *data, std::size_t size, const std::string &extension,
                     TModelUnit unit)
{
    TMesh mesh;
    SoupSink sink(mesh);
    readModelBytes(data, size, extension, unit, sink);
    return mesh;
}

TMeshMeasure measureModelFile(const std::string &path, TModelUnit unit)
{
    TMeshBuilder builder;
    readModelFile(path, unit, builder);
    const TMeshMeasure measure = builder.measure();
    // Reading succeeds for a flat model too, since its triangles are valid; only the finished
    // measure shows that they enclose nothing.
    if (enclosesNoVolume(measure))
        throw MeshError(meshmsg::NoVolume);
    return measure;
}
