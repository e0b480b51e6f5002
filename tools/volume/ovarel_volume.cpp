// ovarel-volume: the volume of 3-D model files, one line per file, for scripts
// and quotes. A thin main over the mesh library; the window runs it too, in a
// child process, so that a file that crashes the reader cannot take the window
// down with it.

#include "CommandLine.h"
#include "MeshError.h"
#include "ModelFile.h"
#include "NumberText.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char *Usage = R"(Usage : ovarel-volume [--unite mm|cm|m|pouce] [--inch] FICHIER...

Donne le volume enfermé par le maillage de chaque modèle 3D (STL ASCII ou
binaire, 3MF, OBJ, PLY), une ligne par fichier sur la sortie standard :

    FICHIER<TAB>VOLUME mm^3<TAB>closed|open<TAB>TRIANGLES

VOLUME est écrit avec deux décimales et un point (6000.00). "closed" : chaque
arête est partagée par exactement deux triangles. "open" : le maillage est
ouvert et le volume n'est qu'approximatif. TRIANGLES est le nombre de triangles.

Les fichiers STL, OBJ et PLY ne portent pas d'unité : ils sont lus en
millimètres, ou dans l'unité donnée par --unite. Un fichier 3MF porte sa
propre unité, qui est toujours respectée.

Un fichier illisible donne une ligne "FICHIER: raison" sur la sortie d'erreur
(format non reconnu, fichier vide, aucun triangle, volume nul, modèle trop
grand, fichier introuvable...). Un modèle dont le plus grand côté mesure moins
de 1 mm ou plus de 5 m est lu, mais donne aussi une ligne
"FICHIER: attention : ..." sur la sortie d'erreur, qui nomme l'unité qui lui
donnerait une taille plausible.

Options :
  --unite U  les fichiers sans unité sont en U : mm, cm, m ou pouce
  --inch     comme --unite pouce
  --help     affiche cette aide
  --         la suite n'est que des noms de fichiers, même s'ils commencent par "-"

Code de sortie : 0 quand chaque fichier a été lu, 1 sinon, 2 pour un appel
incorrect.
)";

int usageError(const std::string &message)
{
    std::cerr << "ovarel-volume: " << message << "\n"
              << "Essayez « ovarel-volume --help ».\n";
    return 2;
}

// The warning for a model whose largest side is no cast part's, if it is one.
// A 3MF file names its own unit, so no other is offered for it.
std::string sizeWarning(const TMeshMeasure &m, TModelUnit unit, bool unitInFile)
{
    const double side = largestSide(m);
    if (isPlausibleSide(side))
        return {};
    const std::string shown =
        side < 0.01 ? std::string("moins de 0.01 mm") : realToStr(side) + " mm";
    const std::optional<TModelUnit> better = unitInFile ? std::nullopt : plausibleUnit(side, unit);
    if (!better)
        return "attention : plus grand côté " + shown + ", taille invraisemblable";
    return "attention : plus grand côté " + shown + " ; le fichier serait-il en " +
           unitName(*better) + " ?";
}

bool isThreeMf(const std::string &file)
{
    const std::size_t dot = file.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string ext = file.substr(dot + 1);
    for (char &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == "3mf";
}

} // namespace

int main(int argc, char **argv)
{
    useBinaryStandardStreams();
    const std::vector<std::string> args = commandArguments(argc, argv);
    TModelUnit unit = TModelUnit::Millimetre;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--help") {
            std::cout << Usage;
            return 0;
        } else if (!optionsEnded && arg == "--inch") {
            unit = TModelUnit::Inch;
        } else if (!optionsEnded && (arg == "--unite" || arg.starts_with("--unite="))) {
            std::string name;
            if (arg == "--unite") {
                if (i + 1 == args.size())
                    return usageError("--unite attend une unité : mm, cm, m ou pouce");
                name = args[++i];
            } else {
                name = arg.substr(8);
            }
            const std::optional<TModelUnit> named = unitNamed(name);
            if (!named)
                return usageError("unité inconnue : " + name + " (mm, cm, m ou pouce)");
            unit = *named;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            return usageError("option inconnue : " + std::string(arg));
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.empty())
        return usageError("aucun fichier");

    int status = 0;
    for (const std::string &file : files) {
        try {
            const TMeshMeasure m = measureModelFile(file, unit);
            std::cout << file << '\t' << realToStr(m.Volume) << " mm^3\t"
                      << (m.Closed ? "closed" : "open") << '\t' << m.Triangles << '\n'
                      << std::flush;
            const std::string warning = sizeWarning(m, unit, isThreeMf(file));
            if (!warning.empty())
                std::cerr << file << ": " << warning << '\n';
        } catch (const MeshError &e) {
            std::cerr << file << ": " << e.what() << '\n';
            status = 1;
        } catch (const std::bad_alloc &) {
            // Out of memory, as under the window's limit: the model is too big
            // for this machine.
            std::cerr << file << ": " << meshmsg::TooLarge << '\n';
            status = 1;
        } catch (const std::exception &) {
            std::cerr << file << ": " << meshmsg::Unreadable << '\n';
            status = 1;
        }
    }
    return status;
}
