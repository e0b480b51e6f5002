#include "JournalCsv.h"

#include "CsvFields.h"
#include "JournalError.h"

namespace {

const char *const Columns[] = {
    "UUID",
    "Date UTC",
    "Date locale",
    "Fuseau horaire",
    "N° de séquence",
    "Poste",
    "Opérateur",
    "Matière",
    "Densité",
    "Part A %",
    "Part B %",
    "Partie en haut",
    "Volume mm³",
    "Source du volume",
    "Fichier du modèle",
    "SHA-256 du modèle",
    "Pièces",
    "Pertes %",
    "Résidu bol supérieur g",
    "Prévu A g",
    "Prévu B g",
    "Réel A g",
    "Réel A par",
    "Réel B g",
    "Réel B par",
    "Écart de rapport %",
    "Tolérance %",
    "Dans la tolérance",
    "Lot A",
    "Ouverture lot A",
    "Lot B",
    "Ouverture lot B",
    "Moule",
    "Note",
    "Version du programme",
    "Corrige",
    "Corrigée par",
};

std::string utf8(const QString &text)
{
    return text.toStdString();
}

std::string text(const QString &value)
{
    return csvText(value.toStdString());
}

std::string optionalNumber(const std::optional<double> &value, CsvForm form)
{
    return value ? csvNumber(*value, form) : std::string();
}

std::string integer(qint64 value)
{
    return std::to_string(value);
}

std::string date(const QDate &value)
{
    return value.isValid() ? utf8(value.toString(Qt::ISODate)) : std::string();
}

std::string uuid(const QUuid &id)
{
    return id.isNull() ? std::string() : utf8(id.toString(QUuid::WithoutBraces));
}

} // namespace

QStringList journalCsvColumns()
{
    QStringList names;
    for (const char *name : Columns)
        names.append(QString::fromUtf8(name));
    return names;
}

std::string journalCsvHeader(CsvForm form)
{
    std::string out = form == CsvForm::French ? "\xEF\xBB\xBF" : "";
    const char separator = csvSeparator(form);
    for (std::size_t i = 0; i < std::size(Columns); ++i) {
        if (i != 0)
            out += separator;
        appendCsvField(out, Columns[i], separator);
    }
    out += csvLineEnd(form);
    return out;
}

std::string journalCsvRow(const JournalRow &row, CsvForm form)
{
    const JournalEntry &e = row.entry;
    const std::string fields[] = {
        uuid(e.id),
        utf8(e.recordedAt.toUTC().toString(Qt::ISODateWithMs)),
        utf8(localTimeOf(e).toString(Qt::ISODateWithMs)),
        text(QString::fromUtf8(e.timeZoneId)),
        integer(e.sequence),
        text(e.hostName),
        text(e.operatorName),
        text(e.material),
        csvNumber(e.density, form),
        integer(e.partA),
        integer(e.partB),
        utf8(topPartWord(e.topPart)),
        csvNumber(e.volumeMm3, form),
        utf8(volumeSourceWord(e.volumeSource)),
        text(e.modelFileName),
        text(e.modelSha256),
        integer(e.pieces),
        csvNumber(e.lossesPercent, form),
        csvNumber(e.upperResidueGrams, form),
        csvNumber(e.targetAGrams, form),
        csvNumber(e.targetBGrams, form),
        optionalNumber(e.realAGrams, form),
        utf8(gramsSourceWord(e.realASource)),
        optionalNumber(e.realBGrams, form),
        utf8(gramsSourceWord(e.realBSource)),
        optionalNumber(e.ratioErrorPercent, form),
        optionalNumber(e.tolerancePercent, form),
        e.inTolerance ? (*e.inTolerance ? "1" : "0") : "",
        text(e.lotA),
        date(e.lotAOpened),
        text(e.lotB),
        date(e.lotBOpened),
        text(e.mould),
        text(e.note),
        text(e.programVersion),
        uuid(e.corrects),
        uuid(row.correctedBy),
    };
    static_assert(std::size(fields) == std::size(Columns));
    const char separator = csvSeparator(form);
    std::string out;
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        if (i != 0)
            out += separator;
        appendCsvField(out, fields[i], separator);
    }
    out += csvLineEnd(form);
    return out;
}

qint64 writeJournalCsv(JournalStore &store, const JournalFilter &filter, CsvForm form,
                       QIODevice &out, const std::atomic<bool> *cancelled, int pageSize)
{
    const auto write = [&out](const std::string &bytes) {
        if (out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            throw JournalError(
                JournalError::Kind::WriteFailed,
                QStringLiteral("L'export n'a pas pu être écrit (%1).").arg(out.errorString()));
    };
    write(journalCsvHeader(form));
    qint64 written = 0;
    JournalPageKey key;
    std::string chunk;
    for (;;) {
        if (cancelled && *cancelled)
            return -1;
        const JournalPage page = store.page(filter, key, pageSize);
        chunk.clear();
        for (const JournalRow &row : page.rows)
            chunk += journalCsvRow(row, form);
        write(chunk);
        written += page.rows.size();
        if (page.atEnd || page.rows.isEmpty())
            return written;
        key = page.next;
    }
}
