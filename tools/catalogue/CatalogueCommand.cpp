/*
 * Runs the command line that writes a catalogue of materials as CSV, replaces it from a CSV, or
 * prints it as a table. The entry point picks the subcommand from the first word and hands it the
 * rest; the subcommand parses its options, resolves which catalogue is meant, does its work on the
 * streams it was given and returns the exit status. Usage errors and folder faults travel up as
 * exceptions to the entry point, which words them and chooses the status, while read and write
 * failures are mostly told where they happen. Import depends on its order: stamp the catalogue,
 * check the whole CSV, keep a copy, then write.
 */
#include "CatalogueCommand.h"

#include "BackupCopies.h"
#include "CatalogueCsv.h"
#include "CatalogueFile.h"
#include "NumberText.h"
#include "Utf8Path.h"
#include "WorkshopFolder.h"

#include <cmath>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace fs = std::filesystem;

namespace {

constexpr const char *Program = "ovarel-catalogue";

// Far more than 255 materials of 255-character texts, all quoted, can take:
// anything larger is not a catalogue, and is not read into memory whole.
constexpr std::size_t MaxCsvBytes = 16 * 1024 * 1024;

// Where the import's copies go, as the user knows the place (FileSystem.h's
// userStateFolder).
#ifdef _WIN32
#define STATE_FOLDER_TEXT "%LOCALAPPDATA%\\ovarel"
#define STATE_FOLDER_VARIABLES "LOCALAPPDATA"
#else
#define STATE_FOLDER_TEXT "$XDG_STATE_HOME/ovarel, sinon ~/.local/state/ovarel"
#define STATE_FOLDER_VARIABLES "XDG_STATE_HOME, HOME"
#endif

// The workshop's catalogue of --atelier, as the user knows the place
// (WorkshopFolder.h's userWorkshopFolder).
#ifdef _WIN32
#define WORKSHOP_CATALOGUE_TEXT "Documents\\Ovarel\\matiere.ref"
#else
// These places are macros and not constants because the help texts splice them in by joining
// adjacent string literals, which works only with literals.
#define WORKSHOP_CATALOGUE_TEXT "~/Ovarel/matiere.ref"
#endif

constexpr const char *GeneralHelp =
    "Usage : ovarel-catalogue COMMANDE [OPTIONS]\n"
    "\n"
    "Convertit le catalogue des matières d'Ovarel (matiere.ref) en texte CSV et\n"
    "inversement, sans rien perdre, pour le relire, le comparer, le partager ou\n"
    "le remplir depuis un tableur.\n"
    "\n"
    "Commandes :\n"
    "  export [--atelier] [--separateur SEP] [CATALOGUE]\n"
    "      écrit le catalogue en CSV sur la sortie standard\n"
    "  import [--atelier] [--dry-run] [--vider] FICHIER.csv [CATALOGUE]\n"
    "      remplace le catalogue par le contenu d'un CSV\n"
    "  list [--atelier] [CATALOGUE]\n"
    "      affiche les matières en tableau\n"
    "\n"
    "Sans CATALOGUE, c'est matiere.ref dans le dossier courant. Avec --atelier,\n"
    "c'est celui de l'atelier, " WORKSHOP_CATALOGUE_TEXT ", où le programme travaille\n"
    "quand il est lancé depuis le menu ; la commande ne crée jamais ce dossier.\n"
    "« ovarel-catalogue COMMANDE --help » détaille chaque commande.\n"
    "\n"
    "Code de sortie : 0 réussite, 1 entrée incorrecte, 2 erreur de fichier.\n";

constexpr const char *ExportHelp =
    "Usage : ovarel-catalogue export [--atelier] [--separateur SEP] [CATALOGUE]\n"
    "\n"
    "Écrit le catalogue en CSV sur la sortie standard : texte UTF-8, une ligne\n"
    "d'en-tête, champs entre guillemets selon la RFC 4180. Colonnes :\n"
    "  Référence, Couleur (#RRGGBB), Transparent (0/1), A en haut (0/1),\n"
    "  Part A %, Part B %, Densité (kg/dm3), Description, Applications.\n"
    "La densité est écrite sous la forme la plus courte qui redonne exactement\n"
    "la même valeur.\n"
    "\n"
    "Options :\n"
    "  --atelier         le catalogue de l'atelier, " WORKSHOP_CATALOGUE_TEXT "\n"
    "  --separateur ','  forme par défaut : virgules, point décimal, fins de ligne LF\n"
    "  --separateur ';'  forme des tableurs français : points-virgules, virgule\n"
    "                    décimale, marque d'ordre des octets UTF-8, fins de ligne CRLF\n"
    "  --help            affiche cette aide\n"
    "\n"
    "Un texte qui commence par =, +, -, @ est précédé d'une apostrophe, pour\n"
    "qu'un tableur ne le prenne pas pour une formule ; l'import la retire.\n"
    "Si le catalogue contient ce que l'import refuserait (densité qui n'est pas\n"
    "un nombre fini ou qui est négative, couleur hors de #RRGGBB, caractère de\n"
    "contrôle dans un texte, plus de 255 matières), le CSV est écrit quand même,\n"
    "un avertissement le dit et le code de sortie vaut 1.\n"
    "\n"
    "Exemple : ovarel-catalogue export > matieres.csv\n";

constexpr const char *ImportHelp =
    "Usage : ovarel-catalogue import [--atelier] [--dry-run] [--vider] FICHIER.csv [CATALOGUE]\n"
    "\n"
    "Remplace tout le catalogue par les matières d'un CSV écrit par export ou par\n"
    "un tableur (UTF-8, séparateur « , » et point décimal, ou « ; » et virgule\n"
    "décimale : la ligne d'en-tête les distingue).\n"
    "\n"
    "Chaque ligne incorrecte est signalée avec son numéro et la raison (densité\n"
    "négative, caractère de contrôle dans un texte...) ; s'il y en a une seule,\n"
    "rien n'est écrit. Un CSV sans aucune matière est refusé : il viderait le\n"
    "catalogue.\n"
    "\n"
    "Avant de remplacer un catalogue, l'import en garde une copie dans le dossier\n"
    "d'état (" STATE_FOLDER_TEXT "), nommée d'après\n"
    "le catalogue, et dit où ; la copie reste après l'import. Sans copie, rien\n"
    "n'est écrit. Le catalogue est écrit comme le programme l'enregistre : dans\n"
    "un fichier temporaire qui ne remplace l'ancien qu'une fois complet ; en cas\n"
    "d'échec, l'ancien fichier reste tel qu'il était.\n"
    "\n"
    "Options :\n"
    "  --atelier  le catalogue de l'atelier, " WORKSHOP_CATALOGUE_TEXT " ; FICHIER.csv\n"
    "             reste lu dans le dossier courant\n"
    "  --dry-run  vérifie seulement, n'écrit rien\n"
    "  --vider    accepte un CSV sans matière : le catalogue est vidé\n"
    "  --help     affiche cette aide\n";

constexpr const char *ListHelp =
    "Usage : ovarel-catalogue list [--atelier] [CATALOGUE]\n"
    "\n"
    "Affiche les matières en tableau : référence, densité (kg/dm3, deux\n"
    "décimales comme dans la fenêtre), rapport A:B en poids, bol du haut.\n"
    "\n"
    "Options :\n"
    "  --atelier  le catalogue de l'atelier, " WORKSHOP_CATALOGUE_TEXT "\n"
    "  --help     affiche cette aide\n";

// Codes without a wording of their own fall to the default, which shows the number so that the
// user can still report it.
std::string frenchFileError(const FileError &e)
{
    switch (e.code()) {
    case FileErrorCode::NotFound:
        return "fichier introuvable";
    case FileErrorCode::InvalidName:
        return "nom de fichier incorrect ou dossier absent";
    case FileErrorCode::TooManyOpenFiles:
        return "trop de fichiers ouverts";
    case FileErrorCode::AccessDenied:
        return "accès refusé";
    case FileErrorCode::IsAFolder:
        return "c'est un dossier";
    case FileErrorCode::ReadBeyondEnd:
        return "le fichier se termine au milieu d'une matière";
    case FileErrorCode::DiskFull:
        return "disque plein";
    default:
        return "erreur d'entrée-sortie " + std::to_string(e.code());
    }
}

// What bears `path` when it is there but is not a regular file; empty otherwise.
std::string notAFile(const std::string &path)
{
    // A failure to look gives the same empty answer as a regular file or a missing one. Callers
    // must therefore read empty as "nothing to add" and not as proof that the file can be used.
    try {
        const std::optional<FileInfo> info = pathInfo(pathFromUtf8(path), Links::Follow);
        if (!info)
            return {};
        switch (info->kind) {
        case FileKind::Regular:
            return {};
        case FileKind::Folder:
            return "c'est un dossier";
        case FileKind::Fifo:
            return "c'est un tube nommé (FIFO)";
        case FileKind::Device:
            return "c'est un périphérique";
        case FileKind::Other:
            return "ce n'est pas un fichier ordinaire";
        }
    } catch (const FileError &) {
        // Nothing more is known of it than the error says.
    }
    return {};
}

// The cause of a file error on `path`: the catalogue refuses anything but a
// regular file as "access denied", which the user reads better as what it is.
std::string causeOf(const FileError &e, const std::string &path)
{
    // Only this code triggers a second look at the path; other errors already say what happened.
    // When the look finds nothing unusual, the plain "accès refusé" stands.
    if (e.code() == FileErrorCode::AccessDenied) {
        if (std::string what = notAFile(path); !what.empty())
            return what;
    }
    return frenchFileError(e);
}

// French keeps the singular for zero as well as one: "0 erreur", "1 erreur", "2 erreurs".
std::string plural(std::size_t count, const char *singular, const char *plural)
{
    return std::to_string(count) + " " + (count > 1 ? plural : singular);
}

std::string shown(const std::string &path)
{
    return "« " + printableText(path) + " »";
}

// The parsed command line of one subcommand.
struct Arguments
{
    bool help = false;
    bool dryRun = false;
    bool allowEmpty = false; // --vider
    bool workshop = false;   // --atelier
    // Absent and empty differ: without the option the export uses its plain form, while
    // "--separateur=" stores an empty string, which runExport refuses.
    std::optional<std::string> separator;
    std::vector<std::string> positional;
};

// Thrown for a command line that cannot be obeyed; runCatalogueCommand puts the program's name
// before the message and returns CommandBadInput.
struct UsageError
{
    std::string message;
};

// The options a subcommand takes besides --help.
struct Accepted
{
    // An option left false here is not recognised by parseArguments and ends as "option inconnue",
    // so a subcommand must ask for what it handles.
    bool separator = false;
    bool importOptions = false; // --dry-run and --vider
};

// A file fault found before any file is read or written; the message is told as is.
struct FileFailure
{
    std::string message;
};

// Goes through the words once and throws at the first one it cannot place. It does not limit the
// positional words, as that number differs between subcommands. Help does not stop the pass
// either: an unknown option after --help is still an error. When --separateur is repeated, the
// last value wins.
Arguments parseArguments(std::span<const std::string> args, Accepted accepted)
{
    Arguments parsed;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // A lone "-" and an empty word are too short to be options and count as positional. After
        // "--" every word does, so "list -- -x.ref" names a catalogue that begins with a dash.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            parsed.positional.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            parsed.help = true;
        } else if (a == "--atelier") {
            parsed.workshop = true;
        } else if (accepted.importOptions && a == "--dry-run") {
            parsed.dryRun = true;
        } else if (accepted.importOptions && a == "--vider") {
            parsed.allowEmpty = true;
        } else if (accepted.separator && a == "--separateur") {
            // The value is the next word whatever it looks like, so its absence can be seen only
            // at the end of the line. The increment below steps over it, or it would be parsed
            // again as a positional word.
            if (i + 1 == args.size())
                throw UsageError{"--separateur attend « , » ou « ; »"};
            parsed.separator = args[++i];
        } else if (accepted.separator && a.starts_with("--separateur=")) {
            parsed.separator = a.substr(std::string_view("--separateur=").size());
        } else {
            throw UsageError{"option inconnue " + shown(a)};
        }
    }
    return parsed;
}

// The catalogue a subcommand works on: the one named at `index`, the
// workshop's with --atelier (whose folder is never created here), or
// matiere.ref in the working folder.
std::string catalogueArgument(const Arguments &a, std::size_t index)
{
    // The index is where CATALOGUE stands among the positional words: 0 for export and list, 1 for
    // import, whose CSV comes first.
    if (!a.workshop)
        return a.positional.size() > index ? a.positional[index] : CatalogueFileName;
    if (a.positional.size() > index)
        throw UsageError{"--atelier désigne déjà le catalogue : pas de CATALOGUE avec lui"};
    const fs::path folder = userWorkshopFolder();
    // The problem text is thrown, not returned, so that it reaches the user unchanged with the
    // file-error status and no caller goes on with an unusable folder.
    if (std::string problem = workshopFolderProblem(folder); !problem.empty())
        throw FileFailure{std::move(problem)};
    return utf8Of(folder / CatalogueFileName);
}

// Where a relative path was looked for, told after the reason of a failure.
std::string whereLooked(const std::string &path)
{
    // An absolute path already says where it was looked for. Otherwise the result begins with a
    // space, since callers append it straight to the reason, and it stays empty if the working
    // folder cannot be determined.
    if (pathFromUtf8(path).is_absolute())
        return "";
    std::error_code ec;
    const fs::path folder = fs::current_path(ec);
    return ec ? "" : " dans le dossier " + shown(utf8Of(folder));
}

// Reads the whole catalogue, or says on `err` why it cannot.
std::optional<std::vector<TMatiere>> readCatalogue(const std::string &path, std::ostream &err)
{
    std::vector<TMatiere> records;
    try {
        // A false return is told as a failure to open, a FileError as a failure while reading.
        // Either way the records gathered so far are dropped, so callers never show half a
        // catalogue. An empty vector, by contrast, is a catalogue that was read and holds no
        // material.
        if (readCatalogueFile(pathFromUtf8(path),
                              [&records](const TMatiere &m) { records.push_back(m); }))
            return records;
        std::error_code ec;
        const std::string what = notAFile(path);
        // With the error code overload a failed check does not throw and counts as absent. The
        // message prefers what the path is (a folder, a FIFO), then "accès refusé" for something
        // that exists, and last "fichier introuvable" with the folder searched.
        const bool exists = std::filesystem::exists(pathFromUtf8(path), ec);
        // Where it was looked for matters only for a file that is not there.
        err << Program << " : impossible d'ouvrir " << shown(path) << " : "
            << (!what.empty() ? what
                : exists      ? "accès refusé"
                              : "fichier introuvable" + whereLooked(path))
            << "\n";
    } catch (const FileError &e) {
        err << Program << " : lecture de " << shown(path) << " : " << frenchFileError(e)
            << whereLooked(path) << "\n";
    }
    return std::nullopt;
}

// After the working folder's catalogue was not found: names the workshop's, when
// there is one, which --atelier reads.
void tellWorkshopCatalogue(const Arguments &a, std::size_t index, std::ostream &err)
{
    // The hint applies only to the default name: a user who named a catalogue or gave --atelier
    // has already chosen.
    if (a.workshop || a.positional.size() > index)
        return;
    std::error_code ec;
    // If matiere.ref is in the working folder after all, the read failed for another reason and
    // pointing elsewhere would mislead.
    if (std::filesystem::exists(CatalogueFileName, ec))
        return;
    const fs::path folder = userWorkshopFolder();
    // The empty folder is tested first because joining it with the file name gives a bare relative
    // path, which would look in the working folder again.
    if (folder.empty() || !fs::is_regular_file(folder / CatalogueFileName, ec))
        return;
    err << Program << " : le catalogue de l'atelier est "
        << shown(utf8Of(folder / CatalogueFileName)) << " : --atelier le lit\n";
}

int writeOut(std::ostream &out, std::ostream &err, const std::string &text)
{
    out << text;
    // Output can sit in a buffer, where a full disk does not show yet. Flushing before the test
    // makes such a failure part of the exit status.
    out.flush();
    if (!out) {
        err << Program << " : écriture impossible sur la sortie standard\n";
        return CommandFileFailed;
    }
    return CommandSucceeded;
}

int runExport(std::span<const std::string> args, std::ostream &out, std::ostream &err)
{
    const Arguments a = parseArguments(args, {.separator = true});
    if (a.help)
        return writeOut(out, err, ExportHelp);
    if (a.positional.size() > 1)
        throw UsageError{"export prend au plus un CATALOGUE"};
    CsvForm form = CsvForm::Plain;
    // The separator is checked before any catalogue is opened, so a wrong one is reported as a
    // usage error even when the catalogue is missing as well.
    if (a.separator) {
        if (*a.separator == ";")
            form = CsvForm::French;
        else if (*a.separator != ",")
            throw UsageError{"--separateur attend « , » ou « ; », pas " + shown(*a.separator)};
    }

    const std::string path = catalogueArgument(a, 0);
    const auto records = readCatalogue(path, err);
    if (!records) {
        tellWorkshopCatalogue(a, 0, err);
        return CommandFileFailed;
    }
    const CsvExport csv = exportCatalogueCsv(*records, form);
    // The CSV goes out before the warnings. If it cannot be written, that status is returned at
    // once and the warnings are not told.
    if (const int status = writeOut(out, err, csv.text); status != CommandSucceeded)
        return status;
    for (const CsvLineMessage &w : csv.warnings)
        err << Program << " : avertissement, " << formatLineMessage(w) << "\n";
    // A warning leaves the CSV complete on the output but still changes the status, so that a
    // script can notice values the import would refuse.
    return csv.warnings.empty() ? CommandSucceeded : CommandBadInput;
}

// The CSV file read as a catalogue, piece by piece. Throws FileError; a file
// too large for a catalogue is bad input, told by the empty result. Reading
// stops as soon as the import is refused whatever follows (a 256th material):
// a large file is neither read whole nor held.
std::optional<CsvImport> importCsvFile(const std::string &path)
{
    // Waiting for the writer of a FIFO: `import <(...)` reads a pipe.
    OpenOptions options;
    options.wait = true;
    const Opened opened = openFile(pathFromUtf8(path), options);
    if (!opened)
        throw *opened.error;
    const FileHandle &file = opened.file;
    // The question is put to the open handle and not to the path, so the answer concerns the very
    // file about to be read.
    if (fileInfo(file).kind == FileKind::Folder)
        throw FileError(FileErrorCode::IsAFolder);

    // Thrown from the reading callback to leave readToEnd early; the flag tells the two reasons
    // apart once outside.
    struct Stop
    {
        bool tooLarge;
    };
    CsvImporter importer;
    std::size_t size = 0;
    try {
        readToEnd(file, [&](const char *data, std::size_t length) {
            size += length;
            // Bytes are counted as they arrive, since a pipe has no size to ask for beforehand,
            // and before they are parsed. Exactly 16777216 bytes pass; one more stops the reading.
            if (size > MaxCsvBytes)
                throw Stop{true};
            if (!importer.feed(std::string_view(data, length)))
                throw Stop{false};
        });
    } catch (const Stop &stop) {
        // Only the size limit gives the empty result. When the importer itself wanted no more,
        // control falls through to finish(), whose result carries the errors runImport prints.
        if (stop.tooLarge)
            return std::nullopt;
    }
    return importer.finish();
}

int runImport(std::span<const std::string> args, std::ostream &out, std::ostream &err)
{
    const Arguments a = parseArguments(args, {.importOptions = true});
    if (a.help)
        return writeOut(out, err, ImportHelp);
    if (a.positional.empty() || a.positional.size() > 2)
        throw UsageError{"import attend FICHIER.csv et, au plus, un CATALOGUE"};
    const std::string &csvPath = a.positional[0];
    const std::string path = catalogueArgument(a, 1);

    // The catalogue as it was when the import began: a save by another program
    // meanwhile is not overwritten.
    std::optional<FileStamp> before;
    // The stamp is taken before the CSV is read because that read may last, for instance while a
    // pipe's writer is still working. A dry run writes nothing and needs no stamp.
    if (!a.dryRun) {
        try {
            before = stampOfFile(pathFromUtf8(path));
        } catch (const FileError &e) {
            err << Program << " : impossible d'écrire " << shown(path) << " : " << causeOf(e, path)
                << " ; le fichier est resté tel qu'il était\n";
            return CommandFileFailed;
        }
    }

    std::optional<CsvImport> imported;
    try {
        imported = importCsvFile(csvPath);
    } catch (const FileError &e) {
        err << Program << " : lecture de " << shown(csvPath) << " : " << frenchFileError(e) << "\n";
        return CommandFileFailed;
    }
    if (!imported) {
        err << Program << " : " << shown(csvPath) << " dépasse " << MaxCsvBytes / (1024 * 1024)
            << " Mo : ce n'est pas un catalogue ; rien n'a été écrit\n";
        return CommandBadInput;
    }

    const CsvImport &csv = *imported;
    // Every collected error is printed before the refusal, so the user can correct them in one go.
    // A single one is enough to stop here, ahead of the copy and the write.
    if (!csv.errors.empty()) {
        for (const CsvLineMessage &e : csv.errors)
            err << printableText(csvPath) << " : " << formatLineMessage(e) << "\n";
        err << Program << " : " << plural(csv.errors.size(), "erreur", "erreurs")
            << " ; rien n'a été écrit\n";
        return CommandBadInput;
    }
    // A CSV of its header alone is far more often a failed export or a wrong
    // file than a wish to empty the catalogue.
    if (csv.records.empty() && !a.allowEmpty) {
        err << Program << " : " << shown(csvPath)
            << " ne contient aucune matière : l'import viderait le catalogue ; rien n'a été "
               "écrit (--vider pour le vider quand même)\n";
        return CommandBadInput;
    }
    const std::string count = plural(csv.records.size(), "matière", "matières");
    // A dry run has passed the same CSV checks as a real import, but it returns before the copy
    // and the save, so its success says nothing about whether those would work.
    if (a.dryRun) {
        out << printableText(csvPath) << " : " << count
            << (csv.records.size() > 1 ? " valides" : " valide")
            << " ; rien n'a été écrit (--dry-run)\n";
        return CommandSucceeded;
    }
    // The way back: the catalogue replaced, kept before anything is written.
    std::filesystem::path copy;
    // No stamp means there is no earlier catalogue to keep: the copy is skipped and its path stays
    // empty, which also silences the last message.
    if (before) {
        const std::filesystem::path folder = defaultBackupFolder();
        try {
            copy = keepImportCopy(folder, pathFromUtf8(path));
        } catch (const FileError &e) {
            // An empty folder means no state folder is known, so the message names the environment
            // variables to set; otherwise it gives the folder and the cause.
            err << Program << " : impossible de garder une copie de " << shown(path)
                << (folder.empty()
                        ? std::string(" : aucun dossier d'état connu (" STATE_FOLDER_VARIABLES ")")
                        : " dans " + shown(utf8Of(folder)) + " : " + frenchFileError(e))
                << " ; rien n'a été écrit\n";
            return CommandFileFailed;
        }
    }
    try {
        SaveOptions options;
        // Handing over the stamp lets the save compare it with the file on disk; a difference
        // comes back as CatalogueChanged and has its own message below.
        options.expected = before;
        writeCatalogueFile(csv.records, pathFromUtf8(path), options);
    } catch (const CatalogueChanged &) {
        err << Program << " : " << shown(path)
            << " a été modifié par un autre programme pendant l'import ; rien n'a été écrit\n";
        return CommandFileFailed;
    } catch (const FileError &e) {
        err << Program << " : impossible d'écrire " << shown(path) << " : " << causeOf(e, path)
            << " ; le fichier est resté tel qu'il était\n";
        return CommandFileFailed;
    }
    out << count << (csv.records.size() > 1 ? " écrites" : " écrite") << " dans " << shown(path)
        << "\n";
    if (!copy.empty())
        out << "L'ancien catalogue est conservé dans " << shown(utf8Of(copy)) << "\n";
    return CommandSucceeded;
}

// Characters on screen: every character of the code page takes one column.
std::size_t displayWidth(std::string_view utf8)
{
    std::size_t width = 0;
    for (char c : utf8) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are not counted. "Densité" takes 8
        // bytes, but the second byte of "é", 0xA9, is skipped, which gives 7 columns.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++width;
    }
    return width;
}

void appendPadded(std::string &line, const std::string &text, std::size_t width, bool right)
{
    // The minimum keeps the unsigned subtraction from wrapping: a text of 8 columns in a width of
    // 5 gets no padding instead of a huge one.
    const std::string pad(width - std::min(width, displayWidth(text)), ' ');
    line += right ? pad + text : text + pad;
}

int runList(std::span<const std::string> args, std::ostream &out, std::ostream &err)
{
    const Arguments a = parseArguments(args, {});
    if (a.help)
        return writeOut(out, err, ListHelp);
    if (a.positional.size() > 1)
        throw UsageError{"list prend au plus un CATALOGUE"};
    const std::string path = catalogueArgument(a, 0);
    const auto records = readCatalogue(path, err);
    if (!records) {
        tellWorkshopCatalogue(a, 0, err);
        return CommandFileFailed;
    }
    // An empty catalogue is a valid answer, told on the normal output with the success status.
    if (records->empty())
        return writeOut(out, err, "Aucune matière dans " + shown(path) + ".\n");

    struct Row
    {
        std::string cells[4];
    };
    std::vector<Row> rows;
    // The headings are an ordinary row, so they count in the column widths and are padded like the
    // data.
    rows.push_back({{"Référence", "Densité", "A:B", "Bol du haut"}});
    for (const TMatiere &m : *records) {
        // Only finite densities go through realToStr; an infinity or a NaN takes the text the CSV
        // export would give it.
        const std::string density = std::isfinite(m.Densite)
                                        ? realToStr(m.Densite)
                                        : densityText(m.Densite, CsvForm::Plain);
        rows.push_back({{printableText(shortTextToUtf8(m.Reference)), density,
                         std::to_string(m.PartA) + ":" + std::to_string(m.PartB),
                         m.AEnHaut != 0 ? "A" : "B"}});
    }
    // Three widths serve four columns: the last is written without padding, which leaves no
    // trailing spaces.
    std::size_t widths[3] = {0, 0, 0};
    for (const Row &r : rows) {
        for (int c = 0; c < 3; ++c)
            widths[c] = std::max(widths[c], displayWidth(r.cells[c]));
    }
    std::string text;
    for (const Row &r : rows) {
        appendPadded(text, r.cells[0], widths[0], false);
        text += "  ";
        appendPadded(text, r.cells[1], widths[1], true);
        text += "  ";
        // Ratios are aligned on the right: if the widest is "100:40", 6 columns, the heading "A:B"
        // gets three spaces before it.
        appendPadded(text, r.cells[2], widths[2], true);
        text += "  ";
        text += r.cells[3];
        text += '\n';
    }
    return writeOut(out, err, text);
}

} // namespace

int runCatalogueCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    try {
        if (args.empty()) {
            // Without a command the help goes to the error stream with a failing status, while an
            // explicit --help prints the same text on the output as a success.
            err << GeneralHelp;
            return CommandBadInput;
        }
        // --atelier may come before the command too.
        std::vector<std::string> ordered = args;
        // Only the first two words are exchanged: "--atelier list" becomes "list --atelier", which
        // the subcommand then parses as usual. Alone, "--atelier" stays first and is reported as
        // an unknown command.
        if (ordered.size() > 1 && ordered[0] == "--atelier")
            std::swap(ordered[0], ordered[1]);
        const std::string &command = ordered[0];
        // This is a view into the local copy, so that vector must not be resized while a
        // subcommand runs.
        const std::span<const std::string> rest(ordered.begin() + 1, ordered.end());
        if (command == "--help" || command == "-h" || command == "help")
            return writeOut(out, err, GeneralHelp);
        if (command == "export")
            return runExport(rest, out, err);
        if (command == "import")
            return runImport(rest, out, err);
        if (command == "list")
            return runList(rest, out, err);
        throw UsageError{"commande inconnue " + shown(command) +
                         " (export, import ou list ; --help pour l'aide)"};
    } catch (const UsageError &e) {
        err << Program << " : " << e.message << "\n";
        return CommandBadInput;
    } catch (const FileFailure &e) {
        err << Program << " : " << e.message << "\n";
        return CommandFileFailed;
    } catch (const std::exception &e) {
        // A file fault the steps above did not name (the system's own message).
        err << Program << " : " << e.what() << "\n";
        return CommandFileFailed;
    }
}
