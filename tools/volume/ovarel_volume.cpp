// ovarel-volume: the volume of 3-D model files, one line per file, for scripts
// and quotes. A thin main over the mesh library; the window runs it too, in a
// child process, so that a file that crashes the reader cannot take the window
// down with it.

#include "CommandLine.h"
#include "MeshError.h"
#include "ModelFile.h"
#include "MouldBox.h"
#include "NumberText.h"
#include "Utf8Path.h"
#include "WorkshopFolder.h"

#include <cctype>
#include <charconv>
#include <cmath>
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

// The workshop folder of --atelier, as the user knows the place
// (WorkshopFolder.h's userWorkshopFolder).
#ifdef _WIN32
#define WORKSHOP_FOLDER_TEXT "Documents\\Ovarel"
#else
// A macro and not a constant, because the help text splices it between two raw strings, and the
// compiler joins adjacent literals but not variables.
#define WORKSHOP_FOLDER_TEXT "~/Ovarel"
#endif

// The line layouts and exit codes promised here are produced by measureLine, mouldLine and main,
// so a change on either side has to be made on both. The text is one literal made of three pieces:
// two raw strings with the folder's name between them.
constexpr const char *Usage =
    R"(Usage : ovarel-volume [--unite mm|cm|m|pouce] [--inch] [--atelier] FICHIER...
        ovarel-volume --moule MUR [--marge M] [--pas P] [--compact] [--unite U] [--atelier] FICHIER...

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

Avec --moule MUR, chaque fichier est le maître d'un moule en silicone, suspendu
dans une boîte que la silicone remplit. La ligne donne la silicone à couler et
la taille intérieure de la boîte :

    FICHIER<TAB>SILICONE mm^3<TAB>L x l x h mm<TAB>closed|open<TAB>TRIANGLES

La boîte est celle du modèle (L selon x, l selon y, h selon z), avec MUR mm de
silicone de chaque côté et la marge au-dessus et au-dessous ; chaque côté est
arrondi au multiple supérieur du pas. SILICONE est le volume de la boîte moins
celui du maître, écrit comme VOLUME. "open" : le volume du maître, donc celui
de la silicone, n'est qu'approximatif. Avec --compact, la boîte est la plus
petite avant l'arrondi, un des axes du modèle debout et la boîte tournée
autour de lui ; la ligne finit par cet axe et l'angle de la boîte autour de
lui, de 0 à 90°, dans le sens direct vu du bout de l'axe :

    FICHIER<TAB>SILICONE mm^3<TAB>L x l x h mm<TAB>closed|open<TAB>TRIANGLES<TAB>z 45.00°

À 0°, debout sur z, L va selon x et l selon y ; debout sur x, L selon y et l
selon z ; debout sur y, L selon z et l selon x. h est toujours la hauteur.
L'unité s'applique au maître ; la paroi, la marge et le pas sont en mm. Un
maître plat ou sans volume est refusé.

Options :
  --unite U  les fichiers sans unité sont en U : mm, cm, m ou pouce
  --inch     comme --unite pouce
  --atelier  un FICHIER donné sans chemin absolu est lu dans le dossier de
             l'atelier, )" WORKSHOP_FOLDER_TEXT R"(, où le programme travaille quand il est lancé
             depuis le menu ; la commande ne crée jamais ce dossier
  --moule MUR  la silicone autour du maître, de 1 à 100 mm
  --marge M    la silicone au-dessus et au-dessous, de 1 à 100 mm (MUR par défaut)
  --pas P      côtés arrondis au multiple de P mm, de 0.1 à 100 (1 par défaut)
  --compact    la boîte la plus compacte, un axe du modèle debout
  --help     affiche cette aide
  --         la suite n'est que des noms de fichiers, même s'ils commencent par "-"

Code de sortie : 0 quand chaque fichier a été lu, 1 sinon (un dossier de
l'atelier absent compris), 2 pour un appel incorrect.
)";

// Returns the exit code for a wrong call, so that main can report and leave in one statement. The
// message goes to the error stream, which keeps standard output for result lines and the help.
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
    // Below a hundredth of a millimetre the two decimals could mislead: a side of 0.004 would read
    // as 0.00 mm.
    const std::string shown =
        side < 0.01 ? std::string("moins de 0.01 mm") : realToStr(side) + " mm";
    // The unit the file was read in goes along with the side, since the side in mm already depends
    // on it. With no unit to offer, the warning falls back to saying that the size is implausible.
    const std::optional<TModelUnit> better = unitInFile ? std::nullopt : plausibleUnit(side, unit);
    if (!better)
        return "attention : plus grand côté " + shown + ", taille invraisemblable";
    return "attention : plus grand côté " + shown + " ; le fichier serait-il en " +
           unitName(*better) + " ?";
}

// The workshop folder, or nothing once it has told why there is none to read in.
std::optional<std::filesystem::path> workshopFolder()
{
    const std::filesystem::path folder = userWorkshopFolder();
    // An empty text means that the folder can be used; anything else is the reason to print. The
    // caller has then nothing left to say and just ends with a failure code.
    if (const std::string problem = workshopFolderProblem(folder); !problem.empty()) {
        std::cerr << "ovarel-volume: " << problem << "\n";
        return std::nullopt;
    }
    return folder;
}

// Whether `arg` is the option `name`, alone or as "name=value".
bool isOption(std::string_view arg, std::string_view name)
{
    // The size is tested before the character after the name is read. "--unite=cm" passes because
    // that character is "="; "--unites" fails on its "s" and ends up as an unknown option.
    return arg == name ||
           (arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '=');
}

// The value of the option `name` in `arg`, or the next argument when it comes
// alone; nothing when there is none.
std::optional<std::string> optionValue(std::string_view arg, std::string_view name, std::size_t &i,
                                       const std::vector<std::string> &args)
{
    // Relies on isOption having accepted the argument: anything longer than the name has "=" right
    // after it. For "--unite=cm" the name is 7 characters long, so the value starts at 8 and is
    // "cm". "--unite=" gives an empty text, not a missing value, and it is for the caller to
    // refuse it.
    if (arg.size() > name.size())
        return std::string(arg.substr(name.size() + 1));
    if (i + 1 == args.size())
        return std::nullopt;
    // Moves the caller's index on, so that the loop in main does not take the value for a file or
    // an option. The next argument is taken whatever it looks like, even when it starts with "-".
    return args[++i];
}

// A length in mm as the command takes it: a finite number with a decimal
// point, nothing around it.
std::optional<double> lengthIn(const std::string &text)
{
    // from_chars ignores the locale, so the decimal sign is a point on every machine. It skips no
    // leading blanks and takes no "+".
    double value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Requiring the parse to stop at the very end refuses "2.5mm", which stops at the "m", and
    // "2,5", which stops at the comma. The finite test is needed because from_chars also reads
    // "inf" and "nan". No range is tested here; main leaves that to checkMouldOptions.
    if (error != std::errc() || stop != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The line of a file read, as the help describes it.
std::string measureLine(const std::string &file, const TMeshMeasure &m)
{
    return file + '\t' + realToStr(m.Volume) + " mm^3\t" + (m.Closed ? "closed" : "open") + '\t' +
           std::to_string(m.Triangles);
}

// Closed and the triangle count are the master's, since the silicone volume is the box less the
// master and is no more exact than it.
std::string mouldLine(const std::string &file, const TMouldBox &box, bool compact)
{
    std::string line =
        file + '\t' + realToStr(box.SiliconeVolume) + " mm^3\t" + realToStrTrimmed(box.Length) +
        " x " + realToStrTrimmed(box.Width) + " x " + realToStrTrimmed(box.Height) + " mm\t" +
        (box.Master.Closed ? "closed" : "open") + '\t' + std::to_string(box.Master.Triangles);
    // The axis and angle come as a sixth field at the end, so the first five keep their places
    // with or without --compact.
    if (compact)
        line += std::string("\t") + axisName(box.Upright) + ' ' + realToStr(box.AngleDegrees) + "°";
    return line;
}

} // namespace

// Works in two passes: all the arguments are parsed and checked first, then the files are read. An
// option therefore holds for every file, even those named before it, and a wrong call prints no
// result line.
int main(int argc, char **argv)
{
    // Comes before the parsing, because --help and the usage errors already write to the streams.
    useBinaryStandardStreams();
    // The loop below starts at index 0 and takes a plain word for a file, so this list must not
    // hold the program's own name.
    const std::vector<std::string> args = commandArguments(argc, argv);
    TModelUnit unit = TModelUnit::Millimetre;
    bool workshop = false;
    std::vector<std::string> files;
    bool moulded = false; // --moule
    TMouldOptions mould;
    // Kept apart from the values so that these options can be refused without --moule, even when
    // they were given the default values.
    bool mouldDetails = false; // --marge, --pas or --compact
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--help") {
            // Leaves at once with 0: later arguments are not looked at, but a mistake before
            // --help has already ended the run with 2.
            std::cout << Usage;
            return 0;
        } else if (!optionsEnded && arg == "--inch") {
            unit = TModelUnit::Inch;
        } else if (!optionsEnded && isOption(arg, "--unite")) {
            const std::optional<std::string> name = optionValue(arg, "--unite", i, args);
            if (!name)
                return usageError("--unite attend une unité : mm, cm, m ou pouce");
            const std::optional<TModelUnit> named = unitNamed(*name);
            if (!named)
                return usageError("unité inconnue : " + *name + " (mm, cm, m ou pouce)");
            unit = *named;
        } else if (!optionsEnded && arg == "--atelier") {
            workshop = true;
        } else if (!optionsEnded && (isOption(arg, "--moule") || isOption(arg, "--marge") ||
                                     isOption(arg, "--pas"))) {
            // Without "=", find gives npos and substr keeps the whole argument, so "--moule" and
            // "--moule=12" both give "--moule".
            const std::string name(arg.substr(0, arg.find('=')));
            const std::optional<std::string> text = optionValue(arg, name, i, args);
            if (!text)
                return usageError(name + " attend une longueur en mm");
            const std::optional<double> mm = lengthIn(*text);
            if (!mm)
                return usageError("longueur illisible pour " + name + " : " + *text);
            // An option given twice keeps its last value.
            if (name == "--moule") {
                moulded = true;
                mould.WallMm = *mm;
            } else if (name == "--marge") {
                mould.MarginMm = *mm;
                mouldDetails = true;
            } else {
                mould.StepMm = *mm;
                mouldDetails = true;
            }
        } else if (!optionsEnded && arg == "--compact") {
            mould.Compact = true;
            // The size test lets a lone "-" through as a file name. After "--", every argument
            // falls to the last branch in the same way.
            mouldDetails = true;
        } else if (!optionsEnded && arg.size() > 1 && arg.front() == '-') {
            return usageError("option inconnue : " + std::string(arg));
        } else {
            files.emplace_back(arg);
        }
    }
    // Waits for the end of the parsing, since --marge or --pas may stand before --moule. A value
    // out of range is the caller's mistake, so it ends with 2 and not with the 1 of a failed file.
    if (moulded) {
        try {
            checkMouldOptions(mould);
        } catch (const MeshError &e) {
            return usageError(e.what());
        }
    } else if (mouldDetails) {
        return usageError("--marge, --pas et --compact vont avec --moule");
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
    // Each file has its own try block: a failure sets the status to 1, which no later success
    // resets, and the loop goes on to the next file.
    for (const std::string &file : files) {
        // A relative name read in the workshop says where it was looked for.
        const bool inWorkshop = !folder.empty() && pathFromUtf8(file).is_relative();
        const std::string where = inWorkshop ? " dans « " + utf8Of(folder) + " »" : "";
        try {
            // Just the reading uses the full path; the lines printed keep the name as it was
            // given, so a script can match them to its arguments.
            const std::string path = inWorkshop ? utf8Of(folder / pathFromUtf8(file)) : file;
            TMeshMeasure m;
            if (moulded) {
                const TMouldBox box = mouldBoxOfFile(path, unit, mould);
                // Flushed for each file, so that the lines already earned get out even if a later
                // file brings the process down.
                std::cout << mouldLine(file, box, mould.Compact) << '\n' << std::flush;
                // The master's measure feeds the same size check as a plain reading.
                m = box.Master;
            } else {
                m = measureModelFile(path, unit);
                std::cout << measureLine(file, m) << '\n' << std::flush;
            }
            // The warning leaves the status alone: the file was read and its result line is
            // already out.
            const std::string warning = sizeWarning(m, unit, modelFileNamesItsUnit(file));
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
            // Has to stay the last handler: bad_alloc is a std::exception too and would be caught
            // here first, losing its own message.
            std::cerr << file << ": " << meshmsg::Unreadable << where << '\n';
            status = 1;
        }
    }
    return status;
}
