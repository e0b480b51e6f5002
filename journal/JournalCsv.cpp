/*
 * Exports journal entries as CSV, one row per entry under a fixed header. writeJournalCsv takes
 * pages from the store, has a second thread format one page into a string while it fetches the
 * next, then writes that string to the device. appendRow builds a row by feeding a RowWriter in
 * column order; the writer adds the separators and gives each kind of value its own text form.
 * Columns and appendRow are tied by position alone, so they have to change together.
 */
#include "JournalCsv.h"

#include "CsvFields.h"
#include "JournalError.h"

#include <cstdlib>
#include <functional>
#include <future>
#include <string_view>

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
    // Added after the first columns, so that a reader of the earlier ones by
    // position still finds them.
    "Boîte du moule L mm",
    "Boîte du moule l mm",
    "Boîte du moule h mm",
    "Paroi du moule mm",
    "Refus du serveur",
};

// The civil date of a count of days since 1970-01-01 (proleptic Gregorian).
void civilFromDays(qint64 days, int &year, int &month, int &day)
{
    // Moves day 0 to 1 March of year 0, so that a leap day falls at the end of a counted year. Day
    // 0 of 1970 becomes 719468: era 4, day 135080 of it, year 369, day 306 of that year, month
    // index 10, hence 1 January 1970.
    days += 719468;
    // An era is 400 years, 146097 days. The adjustment for negative counts rounds the division
    // down, which keeps dayOfEra between 0 and 146096.
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // Takes the leap days out before dividing by 365; the result runs from 0 to 399.
    const qint64 yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Five months from March on hold 153 days, so this gives 0 for March up to 11 for February.
    const qint64 monthIndex = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    month = int(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    // January and February close a year counted from March, so they belong to the next civil year.
    year = int(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

// Fills `width` places from the right with leading zeros (7 in 2 places gives "07") and returns
// the position after them. The value must not be negative, and digits beyond the width are lost,
// so callers check the year first.
char *digits(char *at, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        at[i] = char('0' + value % 10);
        value /= 10;
    }
    return at + width;
}

// One row's fields, written straight into the export as they come. The
// dates and times are written here: Qt's texts of them cost more than the
// rest of a row.
class RowWriter
{
public:
    RowWriter(std::string &out, CsvForm form)
        : m_out(out), m_form(form), m_separator(csvSeparator(form))
    {
    }

    void field(std::string_view value)
    {
        // The separator goes before a field, not after it, so a row has none at its end. Empty
        // fields must pass here too, or later values would slide into the wrong column.
        if (!m_first)
            m_out += m_separator;
        m_first = false;
        appendCsvField(m_out, value, m_separator);
    }
    void text(const QString &value)
    {
        const QByteArray bytes = value.toUtf8();
        field(csvText(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
    }
    // No formula guard here, unlike text(): this is for the program's own words and dates.
    void word(const QString &value) { field(value.toStdString()); }
    // Skips the formula guard, which would put an apostrophe before a negative number such as
    // -1.250.
    void number(double value, int decimals) { field(csvNumber(value, decimals, m_form)); }
    void number(const std::optional<double> &value, int decimals)
    {
        // A missing value leaves the field empty, which keeps it distinct from a measured 0.
        if (value)
            number(*value, decimals);
        else
            field({});
    }
    void grams(double value) { field(csvGrams(value, m_form)); }
    void grams(const std::optional<double> &value)
    {
        if (value)
            grams(*value);
        else
            field({});
    }
    void integer(qint64 value) { field(std::to_string(value)); }
    void uuid(const QUuid &id)
    {
        if (id.isNull()) {
            field({});
            return;
        }
        const QByteArray bytes = id.toByteArray(QUuid::WithoutBraces);
        field(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    }
    // "2026-12-16T09:30:00.000Z", or with `offsetSeconds` the same instant on
    // that clock, "2026-12-16T10:30:00.000+01:00".
    void time(const QDateTime &instant, std::optional<int> offsetSeconds)
    {
        // Shifting the instant by the offset lets the same split into days and hours serve both
        // UTC and local time.
        const qint64 ms = instant.toMSecsSinceEpoch() + 1000LL * offsetSeconds.value_or(0);
        const qint64 dayMs = 86400000;
        // Rounds down for instants before 1970 as well: -1 ms gives day -1 and 86399999 ms within
        // it, that is 23:59:59.999.
        const qint64 days = ms >= 0 ? ms / dayMs : -((-ms + dayMs - 1) / dayMs);
        const qint64 inDay = ms - days * dayMs;
        int year, month, day;
        civilFromDays(days, year, month, day);
        // Only four places are reserved for the year; Qt writes the others.
        if (year < 0 || year > 9999) {
            const QDateTime shown =
                offsetSeconds ? instant.toOffsetFromUtc(*offsetSeconds) : instant.toUTC();
            word(shown.toString(Qt::ISODateWithMs));
            return;
        }
        char buffer[32];
        char *at = digits(buffer, year, 4);
        *at++ = '-';
        at = digits(at, month, 2);
        *at++ = '-';
        at = digits(at, day, 2);
        *at++ = 'T';
        at = digits(at, int(inDay / 3600000), 2);
        *at++ = ':';
        at = digits(at, int(inDay / 60000 % 60), 2);
        *at++ = ':';
        at = digits(at, int(inDay / 1000 % 60), 2);
        *at++ = '.';
        at = digits(at, int(inDay % 1000), 3);
        if (!offsetSeconds) {
            *at++ = 'Z';
        } else {
            *at++ = *offsetSeconds < 0 ? '-' : '+';
            // The sign is already written, so the size alone is split: -12600 seconds is 210
            // minutes, "-03:30".
            const int minutes = std::abs(*offsetSeconds) / 60;
            at = digits(at, minutes / 60, 2);
            *at++ = ':';
            at = digits(at, minutes % 60, 2);
        }
        field(std::string_view(buffer, std::size_t(at - buffer)));
    }
    void date(const QDate &value)
    {
        // An invalid date also takes this way, and Qt's text for it is empty, so the column stays
        // blank.
        if (!value.isValid() || value.year() < 0 || value.year() > 9999) {
            word(value.toString(Qt::ISODate));
            return;
        }
        char buffer[16];
        char *at = digits(buffer, value.year(), 4);
        *at++ = '-';
        at = digits(at, value.month(), 2);
        *at++ = '-';
        at = digits(at, value.day(), 2);
        field(std::string_view(buffer, std::size_t(at - buffer)));
    }
    void end() { m_out += csvLineEnd(m_form); }

private:
    std::string &m_out;
    CsvForm m_form;
    char m_separator;
    bool m_first = true;
};

void appendRow(std::string &out, const JournalRow &row, CsvForm form)
{
    const JournalEntry &e = row.entry;
    RowWriter w(out, form);
    // From here the order of calls is the order of Columns; an added field needs its name at the
    // same place there.
    w.uuid(e.id);
    w.time(e.recordedAt, std::nullopt);
    w.time(e.recordedAt, e.utcOffsetSeconds);
    w.text(QString::fromUtf8(e.timeZoneId));
    w.integer(e.sequence);
    w.text(e.hostName);
    w.text(e.operatorName);
    w.text(e.material);
    w.number(e.density, 2); // as the catalogue shows it
    w.integer(e.partA);
    w.integer(e.partB);
    w.word(topPartWord(e.topPart));
    w.number(e.volumeMm3, 2);
    w.word(volumeSourceWord(e.volumeSource));
    w.text(e.modelFileName);
    w.text(e.modelSha256);
    w.integer(e.pieces);
    w.number(e.lossesPercent, 2);
    w.grams(e.upperResidueGrams);
    w.grams(e.targetAGrams);
    w.grams(e.targetBGrams);
    w.grams(e.realAGrams);
    w.word(gramsSourceWord(e.realASource));
    w.grams(e.realBGrams);
    w.word(gramsSourceWord(e.realBSource));
    w.number(e.ratioErrorPercent, 3);
    w.number(e.tolerancePercent, 2);
    // Three outcomes: empty when there is no verdict, otherwise 1 or 0.
    w.field(e.inTolerance ? (*e.inTolerance ? "1" : "0") : "");
    w.text(e.lotA);
    w.date(e.lotAOpened);
    w.text(e.lotB);
    w.date(e.lotBOpened);
    w.text(e.mould);
    w.text(e.note);
    w.text(e.programVersion);
    w.uuid(e.corrects);
    w.uuid(row.correctedBy);
    const std::optional<SiliconeMouldBox> &box = e.siliconeMould;
    // Without a mould box the four sizes are still written, as empty fields. The explicit optional
    // gives both branches of the conditional one type.
    w.number(box ? std::optional<double>(box->lengthMm) : std::nullopt, 2);
    w.number(box ? std::optional<double>(box->widthMm) : std::nullopt, 2);
    w.number(box ? std::optional<double>(box->heightMm) : std::nullopt, 2);
    w.number(box ? std::optional<double>(box->wallMm) : std::nullopt, 2);
    w.text(row.serverRefusal); // the last of Columns
    w.end();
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
    // The mark stands before the first field, outside any quotes. Rows do not carry it, so the
    // header has to come first and only once.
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
    std::string out;
    appendRow(out, row, form);
    return out;
}

// While a page is written out on a thread of its own, the next one is read:
// the journal's thread reads, and only it, and only it writes to `out`.
qint64 writeJournalCsv(JournalStore &store, const JournalFilter &filter, CsvForm form,
                       QIODevice &out, const std::atomic<bool> *cancelled, int pageSize)
{
    const auto write = [&out](const std::string &bytes) {
        // A short write counts as a failure too, not just an error result.
        if (out.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
            throw JournalError(
                JournalError::Kind::WriteFailed,
                QStringLiteral("L'export n'a pas pu être écrit (%1).").arg(out.errorString()));
    };
    const auto format = [form](const JournalPage &page) {
        std::string chunk;
        // Only a starting capacity, to spare regrowth; longer rows still fit.
        chunk.reserve(std::size_t(page.rows.size()) * 400);
        for (const JournalRow &row : page.rows)
            appendRow(chunk, row, form);
        return chunk;
    };
    // The journal is read before the header is written: a file that is not
    // a journal gives no output at all.
    JournalPage page = store.page(filter, {}, pageSize);
    // From here on, a failure or a cancellation leaves what was already written in `out`.
    write(journalCsvHeader(form));
    qint64 written = 0;
    for (;;) {
        // Checked before each page, the first included, so a cancelled export may hold the header
        // alone.
        if (cancelled && *cancelled)
            return -1;
        // The thread gets a reference to `page`, not a copy: `page` must stay unchanged until
        // chunk.get() returns, which is why the next one is read into `next`.
        std::future<std::string> chunk = std::async(std::launch::async, format, std::cref(page));
        JournalPage next;
        // An empty page ends the loop even if it is not marked as the last.
        const bool more = !page.atEnd && !page.rows.isEmpty();
        try {
            if (more)
                next = store.page(filter, page.next, pageSize);
        } catch (...) {
            // The formatting thread still reads `page`, so it is waited for before the error
            // leaves this function.
            chunk.wait();
            throw;
        }
        // get() also rethrows what formatting threw, before any of this page is written.
        write(chunk.get());
        written += page.rows.size();
        if (!more)
            return written;
        // The formatting is over by now, so `page` may be replaced.
        page = std::move(next);
    }
}
