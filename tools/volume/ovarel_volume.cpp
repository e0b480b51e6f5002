// ovarel-volume: the volume of 3-D model files, one line per file, for scripts
// and quotes. A thin main over the mesh library; the window runs it too, in a
// child process, so that a file that crashes the reader cannot take the window
// down with it.

#include "MeshError.h"
#include "ModelFile.h"
#include "NumberText.h"
#include "WorkshopFolder.h"

#include <cctype>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char *Usage = R"(Usage : ovarel-volume [--unite mm|cm|m|pouce] [--inch] [--atelier] FICHIER...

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
  --atelier  un FICHIER donné sans chemin absolu est lu dans le dossier de
             l'atelier, ~/Ovarel, où le programme travaille quand il est lancé
             depuis le menu ; la commande ne crée jamais ce dossier
  --help     affiche cette aide
  --         la suite n'est que des noms de fichiers, même s'ils commencent par "-"

Code de sortie : 0 quand chaque fichier a été lu, 1 sinon (un dossier de
l'atelier absent compris), 2 pour un appel incorrect.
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

// The workshop folder, or nothing once it has told why there is none to read in.
std::optional<std::filesystem::path> workshopFolder()
{
    const std::filesystem::path folder = userWorkshopFolder();
    if (const std::string problem = workshopFolderProblem(folder); !problem.empty()) {
        std::cerr << "ovarel-volume: " << problem << "\n";
        return std::nullopt;
    }
    return folder;
}

} // namespace

int main(int argc, char **argv)
{
    TModelUnit unit = TModelUnit::Millimetre;
    bool workshop = false;
    std::vector<std::string> files;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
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
                if (i + 1 == argc)
                    return usageError("--unite attend une unité : mm, cm, m ou pouce");
                name = argv[++i];
            } else {
                name = arg.substr(8);
            }
            const std::optional<TModelUnit> named = unitNamed(name);
            if (!named)
                return usageError("unité inconnue : " + name + " (mm, cm, m ou pouce)");
            unit = *named;
        } else if (!optionsEnded && arg == "--atelier") {
            workshop = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            return usageError("option inconnue : " + std::string(arg));
        } else {
            files.emplace_back(arg);
        }
    }
    if (files.empty())
        return usageError("aucun fichier");
    std::filesystem::path folder; // where relative names are read; empty: the working folder
    if (workshop) {
        const auto found = workshopFolder();
        if (!found)
            return 1;
        folder = *found;
    }

    int status = 0;
    for (const std::string &file : files) {
        // A relative name read in the workshop says where it was looked for.
        const bool inWorkshop = !folder.empty() && std::filesystem::path(file).is_relative();
        const std::string where = inWorkshop ? " dans « " + folder.string() + " »" : "";
        try {
            const TMeshMeasure m =
                measureModelFile(inWorkshop ? (folder / file).string() : file, unit);
            std::cout << file << '\t' << realToStr(m.Volume) << " mm^3\t"
                      << (m.Closed ? "closed" : "open") << '\t' << m.Triangles << '\n'
                      << std::flush;
            const std::string warning = sizeWarning(m, unit, isThreeMf(file));
            if (!warning.empty())
                std::cerr << file << ": " << warning << '\n';
        } catch (const MeshError &e) {
            std::cerr << file << ": " << e.what() << where << '\n';
            status = 1;
        } catch (const std::bad_alloc &) {
            // Out of memory, as under the window's limit: the model is too big
            // for this machine.
            std::cerr << file << ": " << meshmsg::TooLarge << '\n';
            status = 1;
        } catch (const std::exception &) {
            std::cerr << file << ": " << meshmsg::Unreadable << where << '\n';
            status = 1;
        }
    }
    return status;
}
