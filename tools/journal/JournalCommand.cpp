/*
 * Turns the words of a command line into a table, a CSV or a schema migration, and every outcome
 * into an exit status. parseArguments builds one Arguments value and refuses bad combinations
 * before a journal is opened; runJournalCommand then picks the server or a local file. Both kinds
 * of store reach read() through the JournalStore interface, which lists or exports and then checks
 * the output stream. UsageError becomes the wrong-call status, while JournalError and a failed
 * output become the unreadable one.
 */
#include "JournalCommand.h"

#include "CatalogueCsv.h"
#include "JournalCsv.h"
#include "JournalError.h"
#include "JournalListing.h"
#include "JournalPaths.h"
#include "NumberText.h"
#include "PostgresJournal.h"
#include "SqliteJournal.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <optional>
#include <span>

namespace {

constexpr const char *Program = "ovarel-journal";

// Option names, accepted values and exit codes are restated here by hand, so a change in
// parseArguments or JournalCommandStatus needs the same change in this text.
constexpr const char *GeneralHelp =
    "Usage : ovarel-journal COMMANDE [OPTIONS]\n"
    "\n"
    "Lit le journal des coulées d'Ovarel, pour les scripts et les audits. Aucune\n"
    "entrée n'y est jamais ajoutée, modifiée ni retirée, et aucun journal n'est créé.\n"
    "\n"
    "Commandes :\n"
    "  list    affiche les entrées en tableau, les plus récentes d'abord\n"
    "  export  écrit les entrées en CSV sur la sortie standard, les plus récentes\n"
    "          d'abord\n"
    "  migrer  crée ou met à jour le schéma du journal de l'atelier sur son serveur\n"
    "          PostgreSQL ; à lancer avec le rôle propriétaire de la base\n"
    "\n"
    "Le journal de l'atelier sur un serveur PostgreSQL (list, export, migrer) :\n"
    "  --hote HOTE      le serveur : un nom, une adresse ou le dossier de sa socket\n"
    "  --port PORT      son port (5432 par défaut)\n"
    "  --base BASE      la base du journal\n"
    "  --role ROLE      le rôle PostgreSQL\n"
    "Le mot de passe n'est jamais donné en option : il est lu dans ~/.pgpass (ou\n"
    "le fichier que nomme PGPASSFILE) ou dans la variable PGPASSWORD.\n"
    "\n"
    "Options de list et export :\n"
    "  --depuis AAAA-MM-JJ   les entrées de ce jour et des suivants\n"
    "  --jusqu-a AAAA-MM-JJ  les entrées de ce jour et des précédents\n"
    "  --matiere NOM         les entrées de cette matière (le nom exact)\n"
    "  --operateur NOM       les entrées de cet opérateur (le nom exact)\n"
    "  --texte TEXTE         les entrées dont un lot, le moule ou la note contient\n"
    "                        TEXTE, sans distinguer majuscules et minuscules\n"
    "  --journal FICHIER     un autre journal que celui du poste\n"
    "  --help                affiche cette aide\n"
    "Les jours sont ceux du calendrier local du poste qui lit.\n"
    "\n"
    "Option d'export :\n"
    "  --separateur ','  forme par défaut : virgules, point décimal, fins de ligne LF\n"
    "  --separateur ';'  forme des tableurs français : points-virgules, virgule\n"
    "                    décimale, marque d'ordre des octets UTF-8, fins de ligne CRLF\n"
    "Le CSV est en UTF-8, champs entre guillemets selon la RFC 4180 ; un texte\n"
    "qui commence par =, +, -, @, une tabulation ou un retour chariot est précédé\n"
    "d'une apostrophe, pour qu'un tableur ne le prenne pas pour une formule. Les\n"
    "colonnes sont décrites dans le manuel d'Ovarel (« Le journal des coulées »,\n"
    "F1 dans la fenêtre du journal).\n"
    "\n"
    "Le journal du poste est $XDG_DATA_HOME/ovarel/journal.sqlite, soit\n"
    "~/.local/share/ovarel/journal.sqlite quand XDG_DATA_HOME n'est pas défini.\n"
    "\n"
    "Code de sortie : 0 réussite, 1 journal illisible (absent, sur un partage\n"
    "réseau, endommagé, serveur injoignable, droits insuffisants, ou sortie\n"
    "impossible à écrire), 2 appel incorrect.\n"
    "\n"
    "Exemples :\n"
    "  ovarel-journal list --depuis 2026-12-01 --matiere \"Résine PU\"\n"
    "  ovarel-journal export --separateur ';' > journal.csv\n"
    "  ovarel-journal migrer --hote db.atelier --base ovarel --role ovarel_proprietaire\n";

// Thrown while parsing and caught by its own type in runJournalCommand, which adds the program's
// name and the hint about --help; the message therefore carries neither.
struct UsageError
{
    std::string message;
};

// The two "given" flags record that an option was present, which its value alone can't tell: an
// explicit --separateur ',' leaves form at its default, and --matiere= gives an empty text, yet
// both must still be refused where they don't apply.
struct Arguments
{
    bool help = false;
    std::string command;
    JournalFilter filter;
    CsvForm form = CsvForm::Plain;
    bool formGiven = false;
    QString journal;
    ServerSettings server;
    bool filterGiven = false;
};

std::string shown(const QString &text)
{
    return "« " + printableText(text.toStdString()) + " »";
}

// The calendar is checked as well as the shape: 2026-02-30 yields an invalid QDate and so a
// UsageError. The option's name is passed in only for that message.
QDate dayOf(const std::string &option, const std::string &value)
{
    const QDate day =
        QDate::fromString(QString::fromStdString(value), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        throw UsageError{option + " attend une date AAAA-MM-JJ, pas " +
                         shown(QString::fromStdString(value))};
    return day;
}

// One pass collects the options in whatever order they come, and the checks that involve several
// of them wait until the loop is over. An option given twice keeps its last value. The first word
// without a dash is the command, and a second one is refused.
Arguments parseArguments(std::span<const std::string> args)
{
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // "--option=value" and "--option value" alike.
        std::string name = a;
        // Left unset for "--texte" and set, though empty, for "--texte=", so that an explicit
        // empty value doesn't swallow the next argument.
        std::optional<std::string> value;
        // The cut is at the first "=", so the value may hold others: "--texte=a=b" gives the name
        // "--texte" and the value "a=b".
        if (a.starts_with("--") && a.find('=') != std::string::npos) {
            name = a.substr(0, a.find('='));
            value = a.substr(a.find('=') + 1);
        }
        // Call it once per option: in the separate form it advances the loop's own index, so that
        // the value isn't read again as a command, and a second call would consume another
        // argument. The next argument is taken as it is, even with a leading dash, so "--texte -5"
        // searches for "-5".
        const auto takeValue = [&]() -> std::string {
            if (value)
                return *value;
            if (i + 1 == args.size())
                throw UsageError{name + " attend une valeur"};
            return args[++i];
        };
        if (name == "--help" || name == "-h") {
            parsed.help = true;
        } else if (name == "--hote") {
            parsed.server.host = QString::fromStdString(takeValue());
        } else if (name == "--port") {
            // Kept in a variable because both the conversion and the error message need it.
            const std::string port = takeValue();
            bool ok = false;
            parsed.server.port = QString::fromStdString(port).toInt(&ok);
            // ok is false for text that isn't a number or doesn't fit an int; the range test then
            // refuses values such as 0 and 65536.
            if (!ok || parsed.server.port < 1 || parsed.server.port > 65535)
                throw UsageError{"--port attend un numéro de 1 à 65535, pas " +
                                 shown(QString::fromStdString(port))};
        } else if (name == "--base") {
            parsed.server.database = QString::fromStdString(takeValue());
        } else if (name == "--role") {
            parsed.server.user = QString::fromStdString(takeValue());
        } else if (name == "--depuis") {
            parsed.filterGiven = true;
            parsed.filter.from = dayOf(name, takeValue());
        } else if (name == "--jusqu-a") {
            parsed.filterGiven = true;
            parsed.filter.to = dayOf(name, takeValue());
        } else if (name == "--matiere") {
            parsed.filterGiven = true;
            parsed.filter.material = QString::fromStdString(takeValue());
        } else if (name == "--operateur") {
            parsed.filterGiven = true;
            parsed.filter.operatorName = QString::fromStdString(takeValue());
        } else if (name == "--texte") {
            parsed.filterGiven = true;
            parsed.filter.text = QString::fromStdString(takeValue());
        } else if (name == "--journal") {
            // A path is decoded with the system's local encoding, unlike the other values, which
            // are taken as UTF-8.
            parsed.journal = QString::fromLocal8Bit(takeValue().c_str());
        } else if (name == "--separateur") {
            const std::string separator = takeValue();
            if (separator != "," && separator != ";")
                throw UsageError{"--separateur attend « , » ou « ; »"};
            parsed.form = separator == ";" ? CsvForm::French : CsvForm::Plain;
            parsed.formGiven = true;
        } else if (a.starts_with("-")) {
            // Must stay after the known options and before the command test; otherwise a mistyped
            // option would be taken for the command.
            throw UsageError{"option inconnue " + shown(QString::fromStdString(a))};
        } else if (parsed.command.empty()) {
            parsed.command = a;
        } else {
            throw UsageError{"argument en trop " + shown(QString::fromStdString(a))};
        }
    }
    // Help needs no command, so it skips the checks below. Errors found in the loop still win:
    // "--help --inconnu" is a wrong call.
    if (parsed.help)
        return parsed;
    if (parsed.command.empty())
        throw UsageError{"commande manquante (list, export ou migrer)"};
    if (parsed.command != "list" && parsed.command != "export" && parsed.command != "migrer")
        throw UsageError{"commande inconnue " + shown(QString::fromStdString(parsed.command))};
    // Either of the two settings is enough to mean the server, so that giving just one is reported
    // instead of falling back on the workstation's journal.
    const bool onServer = !parsed.server.host.isEmpty() || !parsed.server.database.isEmpty();
    if (onServer && !parsed.server.isSet())
        throw UsageError{"le serveur demande --hote et --base"};
    if (onServer && !parsed.journal.isEmpty())
        throw UsageError{"--journal et --hote s'excluent"};
    // Without this check migrer would go on to the local journal, where read() treats whatever
    // isn't list as an export.
    if (parsed.command == "migrer" && !onServer)
        throw UsageError{"migrer demande le serveur : --hote et --base"};
    if (parsed.command == "migrer" && parsed.filterGiven)
        throw UsageError{"migrer ne prend pas de filtre"};
    if (parsed.formGiven && parsed.command != "export")
        throw UsageError{"--separateur ne vaut que pour export"};
    // Equal days pass, which is how a single day is selected.
    if (parsed.filter.from && parsed.filter.to && *parsed.filter.from > *parsed.filter.to)
        throw UsageError{"--depuis tombe après --jusqu-a"};
    return parsed;
}

// The command's output as a device, for the CSV writer.
class StreamDevice : public QIODevice
{
public:
    // The device is open as soon as it is built. It only borrows the stream, which must outlive
    // it.
    explicit StreamDevice(std::ostream &out) : m_out(out) { open(QIODevice::WriteOnly); }

protected:
    // QIODevice requires this override; the device is write-only, so reading is an error.
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        // A failed write is reported to QIODevice as -1 and also stays in the stream's state,
        // where read() finds it after the export.
        m_out.write(data, std::streamsize(size));
        return m_out ? size : -1;
    }

private:
    std::ostream &m_out;
};

// --- list ---------------------------------------------------------------------

std::size_t displayWidth(const std::string &utf8)
{
    std::size_t width = 0;
    // Continuation bytes (10xxxxxx) are skipped, so code points are counted, not bytes: "é" is the
    // two bytes C3 A9 and counts for 1, which keeps accented rows aligned.
    for (unsigned char c : utf8)
        width += (c & 0xC0) != 0x80;
    return width;
}

// Long texts are cut: the export has them whole.
constexpr std::size_t MaxCellChars = 24;

// Measuring and printing must both go through here, so that the widths are those of the texts as
// cut.
std::vector<std::string> listRow(const QStringList &cells)
{
    std::vector<std::string> row;
    for (const QString &cell : cells)
        row.push_back(printableText(cell.toStdString(), MaxCellChars));
    return row;
}

// The table is written as it is read, a page at a time, whatever the
// journal's size: a first reading measures the columns and counts the
// entries, a second writes them. The second writes the entries the first
// counted, from its first to its last: an entry recorded meanwhile (newer,
// so read first) is left out, and the count said is the count written.
class ListTable
{
public:
    // The headings are measured first, so a column is never narrower than its title and an empty
    // journal still prints a proper header.
    ListTable() : m_widths(listingHeaders().size(), 0) { measure(listRow(listingHeaders())); }

    void measure(const std::vector<std::string> &row)
    {
        for (std::size_t i = 0; i < row.size() && i < m_widths.size(); ++i)
            m_widths[i] = std::max(m_widths[i], displayWidth(row[i]));
    }

    // Columns of numbers are aligned on the right.
    void print(std::ostream &out, const std::vector<std::string> &row) const
    {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const std::size_t width = i < m_widths.size() ? m_widths[i] : 0;
            const std::size_t shown = displayWidth(row[i]);
            // The sizes are unsigned: the test keeps a cell wider than its column from wrapping
            // round to an enormous padding. A width of 8 and a text of 5 give 3 spaces; a text of
            // 10 gives none.
            const std::string pad(width > shown ? width - shown : 0, ' ');
            if (i != 0)
                line += "  ";
            line += isNumberColumn(ListingColumn(i)) ? pad + row[i]
                                                     : row[i] + (i + 1 < row.size() ? pad : "");
        }
        // An empty last cell would leave the separator and the padding before it at the end of the
        // line.
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << '\n';
    }

private:
    std::vector<std::size_t> m_widths;
};

// Calls `each` with every entry of `filter`, newest first, a page at a time.
template <typename Each>
void forEachRow(JournalStore &journal, const JournalFilter &filter, Each each)
{
    // The default key asks for the first page; each page then supplies the key of the next. `each`
    // returns false to end the walk, and no further page is read.
    JournalPageKey key;
    for (;;) {
        const JournalPage page = journal.page(filter, key, 2000);
        for (const JournalRow &row : page.rows) {
            if (!each(row))
                return;
        }
        // An empty page also ends the walk, so the loop can't spin on a key that no longer
        // advances.
        if (page.atEnd || page.rows.isEmpty())
            return;
        key = page.next;
    }
}

int list(JournalStore &journal, const JournalFilter &filter, std::ostream &out)
{
    const auto grams = [](double value) { return QString::fromStdString(realToStr(value)); };
    ListTable table;
    qint64 count = 0;
    // These two ids mark the bounds of the first reading for the second. They stay null when no
    // entry matches, and the test on count then skips the second reading.
    QUuid newest, oldest;
    forEachRow(journal, filter, [&](const JournalRow &row) {
        table.measure(listRow(listingCells(row, grams)));
        // Rows come newest first, so the first one seen is the newest and the last one assigned is
        // the oldest.
        if (count++ == 0)
            newest = row.entry.id;
        oldest = row.entry.id;
        return true;
    });

    table.print(out, listRow(listingHeaders()));
    qint64 written = 0;
    if (count > 0) {
        bool started = false;
        forEachRow(journal, filter, [&](const JournalRow &row) {
            // If the first reading saw C, B, A and D is recorded before the second, that one meets
            // D, C, B, A: D is skipped, writing starts at C and stops after A, and the count is 3.
            started = started || row.entry.id == newest;
            if (!started)
                return true;
            table.print(out, listRow(listingCells(row, grams)));
            ++written;
            // A broken output ends the walk early rather than reading the rest of the journal for
            // nothing; read() reports the failure.
            return row.entry.id != oldest && out.good();
        });
    }
    // French keeps the singular for 0 as well as for 1.
    out << written << (written > 1 ? " entrées" : " entrée") << '\n';
    return JournalCommandSucceeded;
}

// Serves both kinds of store. The else branch stands for export: parseArguments has refused
// unknown commands, and onServer keeps migrer from getting here.
int read(JournalStore &journal, const Arguments &parsed, std::ostream &out, std::ostream &err)
{
    int status = JournalCommandSucceeded;
    if (parsed.command == "list") {
        status = list(journal, parsed.filter, out);
    } else {
        StreamDevice device(out);
        writeJournalCsv(journal, parsed.filter, parsed.form, device);
    }
    // Flushing comes before the test because a buffered stream may only discover at that point
    // that its target, a full disk for instance, refuses the data.
    out.flush();
    if (!out) {
        err << Program << " : écriture impossible sur la sortie standard\n";
        return JournalCommandUnreadable;
    }
    return status;
}

// Migrating is the owner's: the workstations' role may not change the schema,
// and each step is applied once however many run it at once.
int onServer(const Arguments &parsed, std::ostream &out, std::ostream &err)
{
    try {
        PostgresJournal journal(parsed.server);
        // list and export leave here, so migrate() is reached by migrer alone.
        if (parsed.command != "migrer")
            return read(journal, parsed, out, err);
        const QList<int> applied = journal.migrate();
        const std::string where = shown(journal.location());
        // migrate() returns the steps it applied; none means that the schema was already current.
        if (applied.isEmpty()) {
            out << "Le journal des coulées sur " << where << " est à jour (schéma "
                << journal.schemaVersion() << ").\n";
        } else {
            QStringList versions;
            for (int v : applied)
                versions.append(QString::number(v));
            out << "Le journal des coulées sur " << where << " est passé au schéma "
                << journal.schemaVersion()
                << " (étapes appliquées : " << versions.join(QStringLiteral(", ")).toStdString()
                << ").\n";
        }
        out.flush();
        return JournalCommandSucceeded;
    } catch (const JournalError &e) {
        err << Program << " : " << e.what() << "\n";
        return JournalCommandUnreadable;
    }
}

} // namespace

// Arguments are settled first, so a wrong call touches no journal. Messages about failures go to
// err, leaving out to the table or CSV that a script may be redirecting.
int runJournalCommand(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    Arguments parsed;
    try {
        parsed = parseArguments(args);
    } catch (const UsageError &e) {
        err << Program << " : " << e.message << "\n"
            << "Essayez « ovarel-journal --help ».\n";
        return JournalCommandWrongCall;
    }
    if (parsed.help) {
        out << GeneralHelp;
        out.flush();
        return out ? JournalCommandSucceeded : JournalCommandUnreadable;
    }

    // Incomplete server settings were refused while parsing, so what goes on from here concerns a
    // local file.
    if (parsed.server.isSet())
        return onServer(parsed, out, err);
    const QString path = parsed.journal.isEmpty() ? defaultJournalPath() : parsed.journal;
    // Tested before SqliteJournal is built, so a mistyped path or a workstation without a journal
    // gets a plain message and no attempt to open it. A folder fails too, with its own wording.
    if (!QFileInfo(path).isFile()) {
        err << Program << " : aucun journal des coulées " << shown(QDir::toNativeSeparators(path))
            << (QFileInfo::exists(path) ? " (ce n'est pas un fichier)"
                                        : " (rien n'a encore été consigné sur ce poste)")
            << "\n";
        return JournalCommandUnreadable;
    }
    try {
        SqliteJournal journal(path);
        return read(journal, parsed, out, err);
    } catch (const JournalError &e) {
        err << Program << " : " << e.what() << "\n";
        return JournalCommandUnreadable;
    }
}
