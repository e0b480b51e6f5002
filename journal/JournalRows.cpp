/*
 * Carries journal entries between JournalEntry and the SQL stores, and builds the query parts that
 * go with them. bindEntry() writes values by position and readRow() reads them by position, so
 * EntryColumns, the Column enum and the order of the bind calls must change together. A listing
 * goes from selectedColumns() and conditionsOf() through bindAll() to readPage(), which calls
 * readRow() for each row it keeps. Instants travel as one fixed UTC text in both dialects, and
 * optional values travel as NULL. The functions keep no state between calls; the queries belong to
 * the caller.
 */
#include "JournalRows.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

// The columns of an entry, in the order the queries select and bind them.
const char *const EntryColumns =
    "uuid, recorded_utc, time_zone, utc_offset_s, sequence, host, operator, material, density,"
    " part_a, part_b, top_part, volume_mm3, volume_source, model_file, model_sha256, pieces,"
    " losses_percent, residue_g, target_a_g, target_b_g, real_a_g, real_a_source, real_b_g,"
    " real_b_source, ratio_error_percent, tolerance_percent, in_tolerance, lot_a, lot_a_opened,"
    " lot_b, lot_b_opened, mould, note, program_version, corrects";

namespace {

// The server's instants, read as the journal's own text: the same reading
// whatever time zone the session has.
const QLatin1String
    PostgresUtc("to_char(%1 AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"')");

} // namespace

// Prefixes each name with "e.", so the query must alias the entries table as e. The result keeps
// the positions Column expects: the entry's own columns at 0 to 35, the id at 36, the correcting
// UUID at 37, then the server's two at 38 and 39.
QString selectedColumns(SqlDialect dialect)
{
    QString columns;
    // Splitting at the commas leaves the blank that follows each one, hence trimmed() wherever a
    // name is used below.
    const QStringList names = QString::fromLatin1(EntryColumns).split(QLatin1Char(','));
    for (const QString &name : names) {
        if (!columns.isEmpty())
            columns += QLatin1String(", ");
        const QString column = QLatin1String("e.") + name.trimmed();
        const bool instant = name.trimmed() == QLatin1String("recorded_utc");
        columns +=
            instant && dialect == SqlDialect::Postgres ? QString(PostgresUtc).arg(column) : column;
    }
    // The newest entry that corrects each one (entries_by_corrects).
    columns += QLatin1String(", e.id, (SELECT c.uuid FROM entries c WHERE c.corrects ="
                             " e.uuid ORDER BY c.id DESC LIMIT 1)");
    // Added last, so the id and the correcting UUID keep the same positions in both dialects. The
    // gap is server time minus sending time in milliseconds: a server two seconds ahead gives
    // 2000, and a NULL sent_utc gives NULL.
    if (dialect == SqlDialect::Postgres)
        columns +=
            QLatin1String(", ") + QString(PostgresUtc).arg(QLatin1String("e.server_utc")) +
            QLatin1String(", (EXTRACT(EPOCH FROM e.server_utc - e.sent_utc) * 1000)::bigint");
    return columns;
}

QString utcText(const QDateTime &time)
{
    // Converting to UTC first is what gives the final "Z": 10:30 at +01:00 becomes
    // "T09:30:00.000Z". The fixed width lets SQLite compare these texts as instants.
    return time.toUTC().toString(Qt::ISODateWithMs);
}

namespace {

QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date.toString(Qt::ISODate)) : QVariant();
}

// A text left empty is written as '', never as NULL: Qt binds a null QString
// as NULL, which the NOT NULL columns refuse.
QVariant textValue(const QString &text)
{
    return text.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(text);
}

QVariant optionalValue(const std::optional<double> &value)
{
    // An absent weight becomes NULL while a weight of 0 stays 0, so the two remain distinct when
    // read back.
    return value ? QVariant(*value) : QVariant();
}

QVariant uuidValue(const QUuid &id)
{
    // An entry that corrects nothing gets NULL, which also keeps it out of the partial index
    // entries_by_corrects.
    return id.isNull() ? QVariant() : QVariant(id.toString(QUuid::WithoutBraces));
}

} // namespace

// Reads the journal's own time texts ("2026-12-16T09:30:00.000Z") without the
// general ISO parser, which costs more than the rest of a row.
QDateTime readUtc(const QString &text)
{
    // Builds the number digit by digit, "2026" going 2, 20, 202, 2026, and fails on anything but 0
    // to 9. It does not check the length, so the caller must know that at + count lies within the
    // text.
    const auto digits = [&text](int at, int count, int &value) {
        value = 0;
        for (int i = at; i < at + count; ++i) {
            const char16_t c = text.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int y, mo, d, h, mi, s, ms;
    // The size test has to come first: the && chain stops there for a shorter text, before at()
    // could read past its end.
    if (text.size() == 24 && text.at(4) == u'-' && text.at(7) == u'-' && text.at(10) == u'T' &&
        text.at(13) == u':' && text.at(16) == u':' && text.at(19) == u'.' && text.at(23) == u'Z' &&
        digits(0, 4, y) && digits(5, 2, mo) && digits(8, 2, d) && digits(11, 2, h) &&
        digits(14, 2, mi) && digits(17, 2, s) && digits(20, 3, ms)) {
        const QDateTime time(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
        // Digits in the right places can still name no real date, such as 30 February; those go on
        // to the general parser with every other form.
        if (time.isValid())
            return time;
    }
    return QDateTime::fromString(text, Qt::ISODateWithMs).toUTC();
}

namespace {

std::optional<double> optionalDouble(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

// "2026-12-16", read without the general parser, as the times are.
QDate readDate(const QVariant &value)
{
    if (value.isNull())
        return {};
    // A driver may hand over a DATE column as a QDate already, which needs no parsing.
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    const QString text = value.toString();
    int y = 0, m = 0, d = 0;
    bool digitsOnly = text.size() == 10 && text.at(4) == u'-' && text.at(7) == u'-';
    for (int i = 0; digitsOnly && i < 10; ++i) {
        if (i == 4 || i == 7)
            continue;
        const char16_t c = text.at(i).unicode();
        // The first character that is not a digit ends the loop; whatever y, m and d hold by then
        // is ignored, since the text then goes to the general parser.
        digitsOnly = c >= u'0' && c <= u'9';
        const int digit = c - u'0';
        (i < 4 ? y : i < 7 ? m : d) = (i < 4 ? y : i < 7 ? m : d) * 10 + digit;
    }
    return digitsOnly ? QDate(y, m, d) : QDate::fromString(text, Qt::ISODate);
}

} // namespace

// The query must already stand on a row. `withCorrection` governs only the correcting UUID; with
// Postgres the server's two columns are read in either case, so the query must select them at
// their positions.
JournalRow readRow(const QSqlQuery &q, bool withCorrection, SqlDialect dialect)
{
    JournalRow row;
    JournalEntry &e = row.entry;
    e.id = QUuid::fromString(q.value(CUuid).toString());
    e.recordedAt = readUtc(q.value(CRecorded).toString());
    e.timeZoneId = q.value(CZone).toString().toUtf8();
    e.utcOffsetSeconds = q.value(COffset).toInt();
    e.sequence = q.value(CSequence).toLongLong();
    e.hostName = q.value(CHost).toString();
    e.operatorName = q.value(COperator).toString();
    e.material = q.value(CMaterial).toString();
    e.density = q.value(CDensity).toDouble();
    e.partA = q.value(CPartA).toInt();
    e.partB = q.value(CPartB).toInt();
    // A word that topPartFromWord() does not know does not stop the reading: the entry takes A.
    // The volume and gram sources below fall back in the same way, to Typed and None.
    e.topPart = topPartFromWord(q.value(CTopPart).toString()).value_or(TopPart::A);
    e.volumeMm3 = q.value(CVolume).toDouble();
    e.volumeSource = volumeSourceFromWord(q.value(CVolumeSource).toString())
                         .value_or(JournalVolumeSource::Typed);
    e.modelFileName = q.value(CModelFile).toString();
    e.modelSha256 = q.value(CModelSha).toString();
    e.pieces = q.value(CPieces).toInt();
    e.lossesPercent = q.value(CLosses).toDouble();
    e.upperResidueGrams = q.value(CResidue).toDouble();
    e.targetAGrams = q.value(CTargetA).toDouble();
    e.targetBGrams = q.value(CTargetB).toDouble();
    e.realAGrams = optionalDouble(q.value(CRealA));
    e.realASource =
        gramsSourceFromWord(q.value(CRealASource).toString()).value_or(GramsSource::None);
    e.realBGrams = optionalDouble(q.value(CRealB));
    e.realBSource =
        gramsSourceFromWord(q.value(CRealBSource).toString()).value_or(GramsSource::None);
    e.ratioErrorPercent = optionalDouble(q.value(CRatioError));
    e.tolerancePercent = optionalDouble(q.value(CTolerance));
    // Three states: NULL leaves inTolerance unset, 0 is false, any other number is true.
    const QVariant inTolerance = q.value(CInTolerance);
    if (!inTolerance.isNull())
        e.inTolerance = inTolerance.toInt() != 0;
    e.lotA = q.value(CLotA).toString();
    e.lotAOpened = readDate(q.value(CLotAOpened));
    e.lotB = q.value(CLotB).toString();
    e.lotBOpened = readDate(q.value(CLotBOpened));
    e.mould = q.value(CMould).toString();
    e.note = q.value(CNote).toString();
    e.programVersion = q.value(CProgram).toString();
    const QVariant corrects = q.value(CCorrects);
    if (!corrects.isNull())
        e.corrects = QUuid::fromString(corrects.toString());
    if (withCorrection) {
        const QVariant correctedBy = q.value(CCorrectedBy);
        if (!correctedBy.isNull())
            row.correctedBy = QUuid::fromString(correctedBy.toString());
    }
    if (dialect == SqlDialect::Postgres) {
        row.serverTime = readUtc(q.value(CServerUtc).toString());
        const QVariant gap = q.value(CClockGapMs);
        if (!gap.isNull())
            row.clockGapMs = gap.toLongLong();
    }
    return row;
}

QString searchText(const JournalEntry &e)
{
    // The separator stops a search from matching across two fields: with lots "12" and "34",
    // looking for "1234" finds nothing.
    const QChar apart(0x1F);
    return (e.lotA + apart + e.lotB + apart + e.mould + apart + e.note).toLower();
}

// Adds 36 values by position, so the query's placeholders must follow EntryColumns; values for
// further placeholders are bound after this call.
void bindEntry(QSqlQuery &q, const JournalEntry &e, qint64 sequence)
{
    q.addBindValue(e.id.toString(QUuid::WithoutBraces));
    q.addBindValue(utcText(e.recordedAt));
    q.addBindValue(textValue(QString::fromUtf8(e.timeZoneId)));
    q.addBindValue(e.utcOffsetSeconds);
    // The number comes from the parameter; e.sequence is not used here.
    q.addBindValue(sequence);
    q.addBindValue(textValue(e.hostName));
    q.addBindValue(textValue(e.operatorName));
    q.addBindValue(textValue(e.material));
    q.addBindValue(e.density);
    q.addBindValue(e.partA);
    q.addBindValue(e.partB);
    q.addBindValue(topPartWord(e.topPart));
    q.addBindValue(e.volumeMm3);
    q.addBindValue(volumeSourceWord(e.volumeSource));
    q.addBindValue(textValue(e.modelFileName));
    q.addBindValue(textValue(e.modelSha256));
    q.addBindValue(e.pieces);
    q.addBindValue(e.lossesPercent);
    q.addBindValue(e.upperResidueGrams);
    q.addBindValue(e.targetAGrams);
    q.addBindValue(e.targetBGrams);
    q.addBindValue(optionalValue(e.realAGrams));
    q.addBindValue(gramsSourceWord(e.realASource));
    q.addBindValue(optionalValue(e.realBGrams));
    q.addBindValue(gramsSourceWord(e.realBSource));
    q.addBindValue(optionalValue(e.ratioErrorPercent));
    q.addBindValue(optionalValue(e.tolerancePercent));
    q.addBindValue(e.inTolerance ? QVariant(*e.inTolerance ? 1 : 0) : QVariant());
    q.addBindValue(textValue(e.lotA));
    q.addBindValue(dateValue(e.lotAOpened));
    q.addBindValue(textValue(e.lotB));
    q.addBindValue(dateValue(e.lotBOpened));
    q.addBindValue(textValue(e.mould));
    q.addBindValue(textValue(e.note));
    q.addBindValue(textValue(e.programVersion));
    q.addBindValue(uuidValue(e.corrects));
}

// The first condition opens the clause with WHERE and later ones join with AND, so no condition at
// all leaves the SQL empty. `bound` must follow the order of the question marks in `condition`,
// and a condition holding an OR needs its own parentheses.
void Conditions::add(const QString &condition, const QVariantList &bound)
{
    sql += sql.isEmpty() ? QLatin1String(" WHERE ") : QLatin1String(" AND ");
    sql += condition;
    values += bound;
}

Conditions conditionsOf(const JournalFilter &filter, SqlDialect dialect)
{
    Conditions c;
    if (!filter.material.isEmpty())
        c.add(QStringLiteral("e.material = ?"), {filter.material});
    if (!filter.operatorName.isEmpty())
        c.add(QStringLiteral("e.operator = ?"), {filter.operatorName});
    if (const std::optional<QDateTime> start = filterStartUtc(filter))
        c.add(QStringLiteral("e.recorded_utc >= ?"), {utcText(*start)});
    // The end is excluded and the start included, so an entry recorded exactly at the boundary of
    // two adjoining periods falls in the second one only.
    if (const std::optional<QDateTime> end = filterEndUtc(filter))
        c.add(QStringLiteral("e.recorded_utc < ?"), {utcText(*end)});
    // strpos and instr look for the text as it stands, so % and _ are ordinary characters, unlike
    // with LIKE. The filter is lowered as searchText() lowers the stored text.
    if (!filter.text.isEmpty())
        c.add(
            dialect == SqlDialect::Postgres
                ? QStringLiteral("e.id IN (SELECT id FROM entry_search WHERE strpos(text, ?) > 0)")
                : QStringLiteral("e.id IN (SELECT id FROM entry_search WHERE instr(text, ?) > 0)"),
            {filter.text.toLower()});
    return c;
}

void bindAll(QSqlQuery &q, const QVariantList &values)
{
    // Values are appended after those already bound, so the call must come at the point where the
    // conditions stand in the query.
    for (const QVariant &v : values)
        q.addBindValue(v);
}

// The program speaks French: names sort as a French reader expects ("Époxy"
// among the E, "Lot 9" before "Lot 10"), whatever the locale it runs in.
QCollator frenchCollator()
{
    QCollator collator{QLocale(QLocale::French, QLocale::France)};
    collator.setNumericMode(true);
    return collator;
}

QStringList sortedForPeople(QStringList names)
{
    const QCollator collator = frenchCollator();
    std::sort(names.begin(), names.end(),
              [&collator](const QString &a, const QString &b) { return collator(a, b); });
    return names;
}

JournalPage readPage(QSqlQuery &q, const JournalPageKey &after, int limit, SqlDialect dialect)
{
    JournalPage page;
    qint64 lastId = 0;
    page.rows.reserve(limit);
    bool more = false;
    while (q.next()) {
        // The query asks for one row more than the page holds. With a limit of 50, a 51st row only
        // proves that more follow: it is not kept, and lastId stays on the 50th.
        if (page.rows.size() == limit) {
            more = true;
            break;
        }
        page.rows.append(readRow(q, true, dialect));
        lastId = q.value(CId).toLongLong();
    }
    q.finish();
    page.atEnd = !more;
    // The next page starts from the last row kept. An empty page has none, so it hands back the
    // key it was given and the caller keeps its place.
    if (!page.rows.isEmpty())
        page.next.values = {lastId};
    else
        page.next = after;
    return page;
}

JournalSummary readSummary(QSqlQuery &q)
{
    JournalSummary summary;
    while (q.next()) {
        // Column 4 counts every entry of the material, column 3 only those that enter the sums. A
        // material with 5 entries and none summed adds 5 to the count but gets no line in the
        // totals.
        summary.count += q.value(4).toLongLong();
        if (q.value(3).toLongLong() > 0)
            summary.totals.append({q.value(0).toString(), q.value(1).toDouble(),
                                   q.value(2).toDouble(), q.value(3).toLongLong()});
    }
    q.finish();
    const QCollator collator = frenchCollator();
    std::sort(
        summary.totals.begin(), summary.totals.end(),
        [&collator](const auto &a, const auto &b) { return collator(a.material, b.material); });
    return summary;
}
