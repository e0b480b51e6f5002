// The job sheet on its own: drawn from a filled set of texts into a PDF,
// read back with pdftotext, and its paper and file name.
#include "ImmutableFlag.h"
#include "JobSheet.h"
#include "NumberText.h"
#include "PdfText.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Several expected texts are spelled out from this moment: 16/12/2026 and 14:05 on the page,
// 2026-12-16 in the file name. Changing it means changing those literals too.
const QDateTime Made(QDate(2026, 12, 16), QTime(14, 5));

// The numbers agree with each other: 6000 mm^3 is 6 cm^3, which at 1.10 weighs 6.60 g, split 60 :
// 40 into 3.96 g of A and 2.64 g of B. The model file, margins, total, planned grams and lots are
// left unset, for the tests that need them to fill in.
JobSheet typicalSheet(bool aOnTop)
{
    JobSheet sheet;
    sheet.madeAt = Made;
    sheet.material = QStringLiteral("Résine PU 60-40");
    sheet.density = QStringLiteral("1.10 kg / dm^3");
    sheet.percentA = 60;
    sheet.percentB = 40;
    sheet.colour = QColor(250, 200, 40);
    sheet.transparent = false;
    sheet.volume = QStringLiteral("6000.00 mm^3");
    sheet.volumeSource = QStringLiteral("Prisme : longueur 10 mm, largeur 20 mm, hauteur 30 mm");
    sheet.weight = QStringLiteral("6.60 g");
    const JobSheetBowl a{QStringLiteral("A"), QStringLiteral("3.96 g")};
    const JobSheetBowl b{QStringLiteral("B"), QStringLiteral("2.64 g")};
    // The order changes which bowl a part goes in, never its letter or its grams.
    sheet.upper = aOnTop ? a : b;
    sheet.lower = aOnTop ? b : a;
    sheet.description = {QStringLiteral("Résine polyuréthane rigide."),
                         QStringLiteral("Temps de travail 4 min.")};
    sheet.applications = {QStringLiteral("Prototypes d'aspect."),
                          QStringLiteral("Pièces techniques.")};
    sheet.reminder1 = QStringLiteral("- Ne pas oublier de rajouter la masse du résidu dans la "
                                     "masse à mettre dans le bac Supérieur.");
    sheet.reminder2 = QStringLiteral("- Mettre impérativement le produit le plus liquide dans le "
                                     "bac verseur du haut.");
    return sheet;
}

// Sentences of real words up to `length` characters, as a catalogue field holds them.
QStringList sentencesOf(int length, const QString &word)
{
    QStringList lines;
    QString line;
    // Counts the characters the sentences take once joined by a single separator, so the joined
    // text stays within `length`.
    int used = 0;
    // The 2 covers this word's following blank or full stop, plus the separator that closing the
    // sentence may add. "polyuréthane" has 12 letters, so with a length of 255 a word is still
    // added at 238 used (238 + 14 = 252), and none at 251.
    while (used + word.size() + 2 <= length) {
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
        used += word.size() + 1;
        // A sentence closes once it passes 40 characters. With "polyuréthane", three words make 38
        // and go on, the fourth makes 51 and ends it.
        if (line.size() > 40) {
            lines.append(line + u'.');
            line.clear();
            // Pays for the separator between this sentence and the next; the full stop was already
            // paid by the last word's extra character.
            ++used;
        }
    }
    // The words left when the length runs out still make a last, shorter sentence. When no word
    // fits at all, the list is empty.
    if (!line.isEmpty())
        lines.append(line + u'.');
    return lines;
}

// A job of "Résine PU 60-40" at 1.10 from a volume and where it came from.
CastingJob jobOf(const std::string &volume, const VolumeSource &source, bool aOnTop,
                 CastingMargins margins = {})
{
    CastingJob job;
    job.volumeRetenu = volume;
    // Just the prism gets a shape word, with its leading blank; a cylinder, a model, a mould and a
    // typed volume leave it empty.
    job.formeRetenue = source.origin == VolumeOrigin::Prisme ? " prismatique" : "";
    job.volumeSource = source;
    job.materialName = "Résine PU 60-40";
    job.densityText = "1.10";
    job.percentA = 60;
    job.percentB = 40;
    job.aOnTop = aOnTop;
    job.margins = margins;
    return job;
}

// A volume read from a model file. The sheet is expected to give such a source as "Volume connu"
// and to name the file in its own field.
VolumeSource modelSource(const std::string &file)
{
    VolumeSource source{VolumeOrigin::Model};
    source.modelFile = file;
    source.triangles = 12;
    return source;
}

// How the sheet is laid out on a PDF page of `paper`, as writeJobSheetPdf lays it.
JobSheetLayout layoutOf(const JobSheet &sheet, const QPageSize &paper)
{
    // Declared before the writer and the painter, so it is destroyed after them: both may still
    // write to it while they finish the document.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Page size, margins and resolution are set before the painter begins, since it takes its page
    // and its scale from them.
    writer.setPageSize(paper);
    // With no margins the painter's area is the whole sheet of paper, which matches the full paper
    // size in millimetres handed to paintJobSheet.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(600);
    QPainter painter(&writer);
    // The layout report is what the callers want; the PDF bytes in the buffer are dropped.
    return paintJobSheet(painter, paper.size(QPageSize::Millimeter), sheet);
}

} // namespace

// QTest::addColumn and QFETCH carry these types in a QVariant, which needs them declared as
// metatypes. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(JobSheet)
Q_DECLARE_METATYPE(QList<JobSheetRow>)
Q_DECLARE_METATYPE(CastingJob)

class JobSheetTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests and deleted with its files when the test object goes.
    QTemporaryDir m_dir;

    // Writes the sheet, checks it is one page, returns its text.
    QString written(const JobSheet &sheet, const QPageSize &paper = QPageSize(QPageSize::A4))
    {
        // The name is fixed because several tests call written() and then read the same file again
        // with pdfLines, to check line by line.
        const QString path = m_dir.filePath(QStringLiteral("sheet.pdf"));
        // Without this, a sheet left by an earlier row could be read back in place of one that was
        // not written.
        QFile::remove(path);
        writeJobSheetPdf(sheet, path, paper);
        // QCOMPARE and QVERIFY2 leave with a bare return when they fail, which does not compile in
        // a function returning a QString. Inside a lambda they can be used, but a failure leaves
        // only the lambda and written() goes on.
        [&] { QCOMPARE(pdfPages(path), 1); }();
        const std::optional<QString> text = pdfText(path);
        [&] { QVERIFY2(text, "pdftotext could not read the sheet"); }();
        // Since the check above does not stop this function, the text may be missing here; an
        // empty string then makes the callers' searches fail instead of reading an empty optional.
        return text.value_or(QString());
    }

private slots:
    // Every text of the sheet, and each bowl's grams above the name of its bowl.
    void showsEveryTextOfTheSheet_data()
    {
        QTest::addColumn<JobSheet>("sheet");
        QTest::newRow("A in the upper bowl") << typicalSheet(true);
        QTest::newRow("B in the upper bowl") << typicalSheet(false);
        // This row fills the optional model file and margin rows. The other rows leave them empty,
        // and there the test checks that their labels are gone.
        JobSheet margins = typicalSheet(true);
        margins.modelFile = QStringLiteral("support capteur.stl");
        margins.marginRows = {
            {QStringLiteral("Pièces :"), QStringLiteral("2, pertes : 8.00 %, résidu : 15.00 g")},
            {QStringLiteral("Avec marges (2 pièces, 8.00 %) :"), QStringLiteral("1162.08 g")}};
        QTest::newRow("with the model file and the margins") << margins;
        JobSheet known = typicalSheet(false);
        known.volumeSource = QStringLiteral("Volume connu");
        known.transparent = true;
        QTest::newRow("known volume, transparent") << known;
        // Clearing a text has to take its label away too, so this row drives the checks that
        // "Origine" and "Description" are absent.
        JobSheet bare = typicalSheet(true);
        bare.volumeSource.clear();
        bare.description.clear();
        QTest::newRow("no source, no description") << bare;
    }
    void showsEveryTextOfTheSheet()
    {
        QFETCH(JobSheet, sheet);
        const QString text = written(sheet);
        const QString flat = oneLine(text);
        // Page and piece both go through oneLine, so a text the page wraps can still be found. A
        // failure returns from the lambda alone, and the pieces after it are still looked for.
        auto has = [&](const QString &piece) {
            QVERIFY2(flat.contains(oneLine(piece)), qPrintable(piece + "\n---\n" + text));
        };
        // The piece is searched as it is given, so it must be a plain one-line literal. It must
        // also be a word no other text of the sheet uses, or the check would fail for the wrong
        // reason.
        auto hasNot = [&](const QString &piece) {
            QVERIFY2(!flat.contains(piece), qPrintable(piece + "\n---\n" + text));
        };

        has(QStringLiteral("Fiche de coulée"));
        has(QStringLiteral("16/12/2026"));
        has(QStringLiteral("14:05"));
        has(sheet.material);
        has(sheet.density);
        // A label and its value stand on one line of the page.
        const QStringList lines = pdfLines(m_dir.filePath(QStringLiteral("sheet.pdf")));
        // The two arg calls fill the lowest marker left in turn, giving "60 : 40 (A : B)". The
        // order stays A then B whichever part is in the upper bowl.
        QVERIFY(
            hasLineStartingWith(lines, QStringLiteral("Rapport de mélange (poids) : %1 : %2 (A : B)")
                                           .arg(sheet.percentA)
                                           .arg(sheet.percentB)));
        QVERIFY(hasLineStartingWith(
            lines, QStringLiteral("Transparent : ") +
                       (sheet.transparent ? QStringLiteral("oui") : QStringLiteral("non"))));
        has(sheet.volume);
        has(sheet.weight);
        for (const QString &line : sheet.description + sheet.applications)
            has(line);
        has(sheet.reminder1);
        has(sheet.reminder2);
        has(QStringLiteral("Opérateur (initiales) :"));
        has(QStringLiteral("N° de lot :"));

        if (sheet.volumeSource.isEmpty())
            hasNot(QStringLiteral("Origine"));
        else
            has(sheet.volumeSource);
        if (sheet.modelFile.isEmpty())
            hasNot(QStringLiteral("Fichier du modèle"));
        else
            has(sheet.modelFile);
        // Only the absence is checked here, as the loop above has already looked for each
        // description line.
        if (sheet.description.isEmpty())
            hasNot(QStringLiteral("Description"));
        for (const JobSheetRow &row : sheet.marginRows)
            has(row.label + u' ' + row.value);
        if (sheet.marginRows.isEmpty())
            hasNot(QStringLiteral("marges"));

        // The upper bowl's grams, its bowl, then the lower bowl's grams and bowl.
        const QString upper = sheet.upper.part + QStringLiteral(" : ") + sheet.upper.grams;
        const QString lower = sheet.lower.part + QStringLiteral(" : ") + sheet.lower.grams;
        // Positions of first occurrences in the flattened text; indexOf gives -1 for a piece that
        // is missing.
        const qsizetype at[] = {flat.indexOf(upper), flat.indexOf(QStringLiteral("bol supérieur")),
                                flat.indexOf(lower), flat.indexOf(QStringLiteral("bol inférieur"))};
        // The test for at least 0 is needed beside the order: a missing first piece would be -1,
        // which is lower than any position and would pass as well placed.
        for (qsizetype i = 0; i < 4; ++i)
            QVERIFY2(at[i] >= 0 && (i == 0 || at[i - 1] < at[i]), qPrintable(text));
    }

    // The sheet's numbers are the plan's, written as the result page writes
    // them; the volume's source is told as it was recorded.
    void numbersAreThePlans_data()
    {
        QTest::addColumn<CastingJob>("job");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("modelFile");
        // The sides multiply to the volume used with them, 10 × 20 × 30 = 6000 mm^3. They are kept
        // as texts and show up unchanged in the expected source.
        const VolumeSource sides{VolumeOrigin::Prisme, {"10", "20", "30"}};
        QTest::newRow("prism, A on top") << jobOf("6000.00", sides, true)
                                         << "Prisme : longueur 10 mm, largeur 20 mm, hauteur 30 mm"
                                         << "";
        // The three margins are pieces, losses in percent and residue in grams, as the other
        // margin rows bear out: {2, 8, 0} has no residue and {1, 0, 12} has nothing else.
        QTest::newRow("prism, B on top, margins")
            << jobOf("6000.00", sides, false, {3, 10, 15})
            << "Prisme : longueur 10 mm, largeur 20 mm, hauteur 30 mm"
            << "";
        // With no sides recorded, the shape's name stands alone, without a colon or empty
        // measures.
        QTest::newRow("prism whose sides did not give the volume")
            << jobOf("6000.00", {VolumeOrigin::Prisme}, true) << "Prisme"
            << "";
        // A cylinder 60 mm across and 90 mm high holds π × 30² × 90, about 254469 mm^3.
        QTest::newRow("cylinder, margins without residue")
            << jobOf("254469.00", {VolumeOrigin::Cylindre, {"60", "90"}}, true, {2, 8, 0})
            << "Cylindre : diamètre 60 mm, hauteur 90 mm"
            << "";
        QTest::newRow("typed volume")
            << jobOf("1234.50", {VolumeOrigin::Typed}, false) << "Volume connu"
            << "";
        QTest::newRow("model, residue only")
            << jobOf("6000.00", modelSource("boitier.stl"), true, {1, 0, 12}) << "Volume connu"
            << "boitier.stl";
        // The mould names its master and its box in the source, not as a model.
        VolumeSource mould{VolumeOrigin::Mould};
        mould.modelFile = "maitre.stl";
        // Whole sides are expected without decimals while 52.5 keeps its own, unlike the volumes
        // and weights, which have two.
        mould.mouldBox = {30, 40, 52.5};
        QTest::newRow("silicone of a mould")
            << jobOf("56994.00", mould, true)
            << "Moule silicone de « maitre.stl », boîte intérieure 30 × 40 × 52.5 mm"
            << "";
    }
    void numbersAreThePlans()
    {
        QFETCH(CastingJob, job);
        QFETCH(QString, source);
        QFETCH(QString, modelFile);
        const CastingPlan plan = makeCastingPlan(job);
        // Must hold before going on: the part weight is an optional that is dereferenced below.
        QVERIFY(plan.complete());
        const JobSheet sheet = makeJobSheet(plan, {});
        // Uses realToStr, so the expected texts are rounded by that function from the plan's own
        // values rather than typed in by hand.
        const auto grams = [](double value) {
            return QString::fromStdString(realToStr(value)) + QStringLiteral(" g");
        };
        QCOMPARE(sheet.weight, grams(*plan.partWeight));
        QCOMPARE(sheet.upper.part, QString(componentLetter(plan.upper().component)));
        QCOMPARE(sheet.upper.grams, grams(plan.upper().grams));
        QCOMPARE(sheet.lower.part, QString(componentLetter(plan.lower().component)));
        QCOMPARE(sheet.lower.grams, grams(plan.lower().grams));
        // Total and margin rows come and go together: without counted margins the total is an
        // empty text and the list has no rows.
        QCOMPARE(sheet.total, plan.marginsCounted ? grams(plan.totalToWeigh()) : QString());
        QCOMPARE(sheet.marginRows.isEmpty(), !plan.marginsCounted);
        // The weight with margins must be the last row, as the comparison with the result page
        // also relies on. The condition matters because last() may not be called on an empty list.
        if (plan.marginsCounted)
            QCOMPARE(sheet.marginRows.last().value, grams(*plan.preparedWeight));
        QCOMPARE(sheet.volumeSource, source);
        QCOMPARE(sheet.modelFile, modelFile);

        // And so they are the texts of the result page for that plan.
        const ResultTexts page = resultPageTexts(plan, "");
        const auto shown = [](const std::string &text) { return QString::fromStdString(text); };
        // The prefixes are the result page's own labels, "Matiere" without its accent included, so
        // they must match it letter for letter. The sheet's fields hold the values alone.
        QCOMPARE(QStringLiteral("Volume : ") + sheet.volume, shown(page.RecapVol));
        QCOMPARE(QStringLiteral("Matiere : ") + sheet.material, shown(page.RecapMatiere));
        QCOMPARE(QStringLiteral("Densité : ") + sheet.density, shown(page.RecapDensite));
        QCOMPARE(QStringLiteral("Poids à obtenir : ") + sheet.weight, shown(page.RecapPoids));
        QCOMPARE(sheet.upper.part + QStringLiteral(" : ") + sheet.upper.grams, shown(page.ResSup));
        QCOMPARE(sheet.lower.part + QStringLiteral(" : ") + sheet.lower.grams, shown(page.ResInf));
        QCOMPARE(sheet.reminder1, shown(page.Rappel));
        // The page has in one string what the sheet splits into label and value, so joining the
        // two with one blank must give it back.
        if (plan.marginsCounted)
            QCOMPARE(sheet.marginRows.last().label + u' ' + sheet.marginRows.last().value,
                     shown(page.RecapMarges));
    }

    // The margins block reads at a glance: every label keeps its colon on its
    // last line, and the total to weigh stands right after the weight to
    // prepare, only when there is one.
    void marginRowsKeepTheirColons_data()
    {
        QTest::addColumn<QList<JobSheetRow>>("marginRows");
        QTest::addColumn<QString>("total");
        const QString pieces = QStringLiteral("Pièces :");
        // The weights follow from the typical sheet's 6.60 g: three pieces make 19.80 g, 10 %
        // losses bring that to 21.78 g, and the 15 g residue gives a total of 36.78 g.
        QTest::newRow("3 pieces, 10 %, residue")
            << QList<JobSheetRow>{{pieces, "3"},
                                  {"Pertes :", "10.00 %"},
                                  {"Résidu bol supérieur :", "15.00 g"},
                                  {"Avec marges (3 pièces, 10.00 %) :", "21.78 g"}}
            << QStringLiteral("36.78 g");
        // Checked the same way: 6.60 × 999 = 6593.40 g, doubled by 100 % losses to 13186.80 g,
        // plus 10000 g of residue. These wide numbers are the ones most likely to make a label
        // wrap.
        QTest::newRow("largest margins")
            << QList<JobSheetRow>{{pieces, "999"},
                                  {"Pertes :", "100.00 %"},
                                  {"Résidu bol supérieur :", "10000.00 g"},
                                  {"Avec marges (999 pièces, 100.00 %) :", "13186.80 g"}}
            << QStringLiteral("23186.80 g");
        QTest::newRow("no margins") << QList<JobSheetRow>{} << QString();
    }
    void marginRowsKeepTheirColons()
    {
        QFETCH(QList<JobSheetRow>, marginRows);
        QFETCH(QString, total);
        JobSheet sheet = typicalSheet(true);
        sheet.marginRows = marginRows;
        sheet.total = total;
        written(sheet);
        const QStringList lines = pdfLines(m_dir.filePath(QStringLiteral("sheet.pdf")));
        // The labels have a blank before the colon and the percent sign, where plain wrapping
        // could break. A line starting with either sign would be cut off from its label or number.
        for (const QString &line : lines)
            QVERIFY2(!line.startsWith(u':') && !line.startsWith(u'%'),
                     qPrintable(line + "\n---\n" + lines.join(u'\n')));

        qsizetype prepared = -1;
        qsizetype totalAt = -1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines[i].startsWith(QStringLiteral("Avec marges")))
                prepared = i;
            if (lines[i].startsWith(QStringLiteral("Total à peser (A + B) :")))
                totalAt = i;
        }
        // A sheet without a total must not show the row at all, and the order checks below would
        // have nothing to compare.
        if (total.isEmpty()) {
            QCOMPARE(totalAt, -1);
            return;
        }
        // Asking for prepared >= 0 as well keeps a missing margins row, at -1, from passing as one
        // that comes first.
        QVERIFY2(totalAt > prepared && prepared >= 0, qPrintable(lines.join(u'\n')));
        QVERIFY2(lines[totalAt].startsWith("Total à peser (A + B) : " + total),
                 qPrintable(lines[totalAt]));
        // At most the end of the weight's label, wrapped, between the two rows.
        QVERIFY2(totalAt - prepared <= 2, qPrintable(lines.join(u'\n')));
    }

    // The longest texts the catalogue holds still make one page, with nothing cut.
    void longestTextsFitOnOnePage_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QByteArray>("paper");
        // Letter is wider than A4 but shorter, 279 mm against 297, so both papers are tried: a
        // text that fits one may not fit the other.
        QTest::newRow("long words, A4") << QStringLiteral("polyuréthane") << QByteArray("A4");
        QTest::newRow("long words, Letter")
            << QStringLiteral("polyuréthane") << QByteArray("Letter");
        QTest::newRow("one word a sentence, Letter")
            << QStringLiteral("Ok") << QByteArray("Letter");
    }
    void longestTextsFitOnOnePage()
    {
        QFETCH(QString, word);
        QFETCH(QByteArray, paper);
        JobSheet sheet = typicalSheet(true);
        // Joined into a single name, so the material has to wrap over several lines instead of
        // coming as a list.
        sheet.material = sentencesOf(255, word).join(u' ').left(255);
        sheet.description = sentencesOf(255, word);
        sheet.applications = sentencesOf(255, QStringLiteral("moulage"));
        if (word.size() < 4) {
            // A sentence a word: the most lines a field can give.
            sheet.description.clear();
            // "Ok." is three characters, so 85 of them make exactly 255, the longest field, on as
            // many lines as possible.
            for (int i = 0; i < 85; ++i)
                sheet.description.append(word + u'.');
        }
        // These three checks guard the test itself: texts that came out too short would fit easily
        // and prove nothing. "polyuréthane" gives 247 characters and "moulage" 248, separators not
        // counted.
        QVERIFY(sheet.description.join(QString()).size() <= 255);
        QVERIFY(sheet.description.join(QString()).size() >= 240);
        QVERIFY(sheet.applications.join(QString()).size() >= 240);
        const QPageSize size(paper == "A4" ? QPageSize::A4 : QPageSize::Letter);

        // Asked of the layout first, because it tells directly whether everything was placed; the
        // search in the PDF then confirms that the text can be read.
        QVERIFY(layoutOf(sheet, size).complete);

        const QString flat = oneLine(written(sheet, size));
        // Compared without blanks: a line may end anywhere in the name.
        QString bare = flat;
        bare.remove(u' ');
        // The lists are joined without a separator, which matches the page once its blanks are
        // gone. It also requires the lines to follow one another in order with nothing in between.
        for (const QString &piece : QStringList{sheet.material, sheet.description.join(QString()),
                                                sheet.applications.join(QString())}) {
            QString wanted = piece;
            wanted.remove(u' ');
            QVERIFY2(bare.contains(wanted), qPrintable(piece));
        }
        QVERIFY(flat.contains(QStringLiteral("N° de lot")));
    }

    // The fullest sheet of a weighing: 255-character description and
    // applications (the most a catalogue field holds), every margin row, every
    // row of a weighing with the plan's grams beside the real ones, the
    // operator and the lots. It is complete, with its free texts at 9 pt or
    // more, on one page of A4 and of Letter.
    void fullestSheetCompleteAtNinePoints_data()
    {
        QTest::addColumn<QByteArray>("paper");
        QTest::addColumn<QString>("word");
        QTest::newRow("A4") << QByteArray("A4") << QStringLiteral("polyuréthane");
        QTest::newRow("Letter") << QByteArray("Letter") << QStringLiteral("polyuréthane");
        QTest::newRow("Letter, short words") << QByteArray("Letter") << QStringLiteral("pot");
    }
    void fullestSheetCompleteAtNinePoints()
    {
        QFETCH(QByteArray, paper);
        QFETCH(QString, word);
        // B is in the upper bowl here, so the planned and weighed texts set below must give B to
        // `upper` and A to `lower`.
        JobSheet sheet = typicalSheet(false);
        sheet.material = QStringLiteral("Polyuréthane transparent cristal de coulée sous vide");
        sheet.description = sentencesOf(255, word);
        sheet.applications = sentencesOf(255, QStringLiteral("moulage"));
        sheet.marginRows = {{QStringLiteral("Pièces :"), QStringLiteral("3")},
                            {QStringLiteral("Pertes :"), QStringLiteral("10.00 %")},
                            {QStringLiteral("Résidu bol supérieur :"), QStringLiteral("5.00 g")},
                            {QStringLiteral("Avec marges (3 pièces, 10.00 %) :"),
                             QStringLiteral("21.78 g")}};
        // The 21.78 g with margins plus the 5 g residue. The plan's figures add up to it: A is 60
        // % of 21.78, or 13.07 g, and B is 40 %, or 8.71 g, plus the residue of the upper bowl,
        // 13.71 g.
        sheet.total = QStringLiteral("26.78 g");
        sheet.upper.planned = QStringLiteral("(B : 13.71 g au plan)");
        sheet.upper.grams = QStringLiteral("14.07 g");
        sheet.lower.planned = QStringLiteral("(A : 13.07 g au plan)");
        sheet.lower.grams = QStringLiteral("13.60 g");
        sheet.weighingRows = {
            {QStringLiteral("Pesée terminée :"), QStringLiteral("le 16/12/2026 à 14:05")},
            {QStringLiteral("B pesé (bol supérieur) :"),
             QStringLiteral("14.07 g (objectif 14.07 g)")},
            {QStringLiteral("A pesé (bol inférieur) :"),
             QStringLiteral("13.60 g (objectif 13.35 g)")},
            {QStringLiteral("Erreur de rapport A/B :"), QStringLiteral("+0.03 %")},
            {QStringLiteral("Tolérance ±1 % :"), QStringLiteral("dans la tolérance")}};
        // Takes the operator, then the lot of A, then the lot of B, whichever bowl each part is
        // in.
        addRecordedFacts(sheet, QStringLiteral("Camille"), QStringLiteral("LA-7"),
                         QStringLiteral("LB-9"));
        const QPageSize size(paper == "A4" ? QPageSize::A4 : QPageSize::Letter);

        const JobSheetLayout layout = layoutOf(sheet, size);
        QVERIFY(layout.complete);
        // Being complete is not enough, since the free texts can be shrunk to fit; this sets the
        // smallest size accepted.
        QVERIFY2(layout.freeTextPoints >= 9, qPrintable(QString::number(layout.freeTextPoints)));

        const QString flat = oneLine(written(sheet, size));
        QString bare = flat;
        bare.remove(u' ');
        // "B : 14.07 g" without blanks becomes "B:14.07g", which the weighing row cannot supply
        // because "pesé (bol supérieur)" stands between its letter and its colon. So it is the
        // bowl's large figure that is found.
        for (const QString &piece :
             QStringList{sheet.material, sheet.description.join(QString()),
                         sheet.applications.join(QString()), sheet.reminder1, sheet.reminder2,
                         QStringLiteral("Pesée réelle"), QStringLiteral("dans la tolérance"),
                         QStringLiteral("Total à peser (A + B)"), sheet.total,
                         sheet.upper.planned, sheet.lower.planned,
                         QStringLiteral("B : 14.07 g"), QStringLiteral("A : 13.60 g")}) {
            QString wanted = piece;
            wanted.remove(u' ');
            QVERIFY2(bare.contains(wanted), qPrintable(piece + "\n---\n" + flat));
        }
    }

    // Once an entry is recorded, the sheet names its operator and each lot
    // beside its part; the large figures are the grams weighed, the plan's
    // beside them in small type.
    void recordedWeighingOnTheSheet()
    {
        // The weighed grams keep the 60 : 40 ratio, 4.02 / 2.68 = 1.5, but differ from the plan's
        // 3.96 and 2.64, so each text found can come from one source only.
        JobSheet sheet = typicalSheet(true);
        sheet.upper.planned = QStringLiteral("(A : 3.96 g au plan)");
        sheet.upper.grams = QStringLiteral("4.02 g");
        sheet.lower.planned = QStringLiteral("(B : 2.64 g au plan)");
        sheet.lower.grams = QStringLiteral("2.68 g");
        addRecordedFacts(sheet, QStringLiteral("C.M."), QStringLiteral("LA-7"),
                         QStringLiteral("LB-9"));
        // The lots are checked in the sheet before it is drawn, which separates a wrong assignment
        // from a drawing error.
        QCOMPARE(sheet.upper.lot, QStringLiteral("LA-7"));
        QCOMPARE(sheet.lower.lot, QStringLiteral("LB-9"));
        // The returned text is not used: the file it leaves is read again as lines.
        written(sheet);
        const QStringList lines = pdfLines(m_dir.filePath(QStringLiteral("sheet.pdf")));
        const QString flat = oneLine(lines.join(u'\n'));
        for (const QString &piece :
             {QStringLiteral("A : 4.02 g"), QStringLiteral("(A : 3.96 g au plan)"),
              QStringLiteral("B : 2.68 g"), QStringLiteral("(B : 2.64 g au plan)"),
              QStringLiteral("lot LA-7"), QStringLiteral("lot LB-9")})
            QVERIFY2(flat.contains(piece), qPrintable(piece + "\n---\n" + flat));
        QVERIFY2(hasLineStartingWith(lines, QStringLiteral("Opérateur (initiales) : C.M.")),
                 qPrintable(lines.join(u'\n')));
        QVERIFY2(flat.contains(QStringLiteral("N° de lot : A : LA-7, B : LB-9")), qPrintable(flat));
        // The large figures are larger than the plan's.
        QVERIFY(flat.indexOf(QStringLiteral("A : 4.02 g")) <
                flat.indexOf(QStringLiteral("(A : 3.96 g au plan)")));
    }

    // A field edited past what the catalogue holds shrinks and is cut, but the
    // sheet stays one page.
    void overlongTextStaysOnOnePage()
    {
        JobSheet sheet = typicalSheet(true);
        // 200 sentences of 39 characters make 7800, some thirty times the 255 of a full field, so
        // shrinking the text cannot be enough.
        for (int i = 0; i < 200; ++i)
            sheet.description.append(QStringLiteral("Une phrase de description assez longue."));
        // The layout has to report that it left something out; written() below checks that there
        // is still a single page.
        QVERIFY(!layoutOf(sheet, QPageSize(QPageSize::A4)).complete);
        const QString flat = oneLine(written(sheet));
        // The second reminder and the lot line must survive, so the cut falls on the description
        // and does not push the rest off the page.
        QVERIFY(flat.contains(sheet.reminder2));
        QVERIFY(flat.contains(QStringLiteral("N° de lot")));
    }

    void paperFollowsTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        // Kept as an int, a type Qt Test can already carry and print, so the page size enum needs
        // no declaration of its own.
        QTest::addColumn<int>("paper");
        QTest::newRow("France") << "fr_FR" << int(QPageSize::A4);
        QTest::newRow("Belgium") << "fr_BE" << int(QPageSize::A4);
        QTest::newRow("Germany") << "de_DE" << int(QPageSize::A4);
        QTest::newRow("United Kingdom") << "en_GB" << int(QPageSize::A4);
        QTest::newRow("United States") << "en_US" << int(QPageSize::Letter);
        // Read with the row for France, this shows that the country decides and not the language;
        // en_GB and en_US make the same pair in English.
        QTest::newRow("Canada, French") << "fr_CA" << int(QPageSize::Letter);
        QTest::newRow("Mexico") << "es_MX" << int(QPageSize::Letter);
        QTest::newRow("Japan") << "ja_JP" << int(QPageSize::A4);
    }
    void paperFollowsTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(int, paper);
        QCOMPARE(int(jobSheetPageSize(QLocale(locale)).id()), paper);
    }

    void letterPaperIsWrittenAsLetter()
    {
        const QString path = m_dir.filePath(QStringLiteral("letter.pdf"));
        writeJobSheetPdf(typicalSheet(true), path, QPageSize(QPageSize::Letter));
        const std::optional<QString> info = runTool(QStringLiteral("pdfinfo"), {path});
        QVERIFY(info);
        // A PDF point is 1/72 inch, so Letter's 8.5 × 11 inches are 612 × 792.
        QVERIFY2(info->contains(QStringLiteral("612 x 792 pts")), qPrintable(*info));
    }

    void fileNameHoldsOnlyWhatFilesCan_data()
    {
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("expected");
        // The part every name ends with: 15 bytes, which leaves 240 of the 255 for the material.
        const QString day = QStringLiteral(" 2026-12-16.pdf");
        QTest::newRow("plain") << "Résine PU 60-40"
                               << "Résine PU 60-40" + day;
        // Each forbidden character becomes its own underscore, so the last four signs give four.
        // Blanks inside the name and the percent sign are kept.
        QTest::newRow("separators and wildcards") << "A/B: 50% <rigide> \"x\" |?*\\"
                                                  << "A_B_ 50% _rigide_ _x_ ____" + day;
        QTest::newRow("control characters") << "Ré\tsine\n1"
                                            << "Ré_sine_1" + day;
        // Blanks go from both ends and dots from the right, in whatever mix they come: the blank
        // before the two dots goes too.
        QTest::newRow("trailing dots and blanks") << "  Silicone 40 ..  "
                                                  << "Silicone 40" + day;
        // A leading dot would hide the file on Unix systems, so it is replaced rather than
        // dropped. A name of nothing but dots gets the default title instead.
        QTest::newRow("leading dot") << ".cachée"
                                     << "_cachée" + day;
        QTest::newRow("empty") << ""
                               << "Fiche de coulée" + day;
        QTest::newRow("only dots") << "..."
                                   << "Fiche de coulée" + day;
        // 240 bytes are left for the name: 120 two-byte characters.
        QTest::newRow("longest name") << QString(255, u'é') << QString(120, u'é') + day;
    }
    void fileNameHoldsOnlyWhatFilesCan()
    {
        QFETCH(QString, material);
        QFETCH(QString, expected);
        const QString name = jobSheetFileName(material, Made.date());
        QCOMPARE(name, expected);
        // The limit is counted in UTF-8 bytes and not in characters, as common Linux file systems
        // do; an accented letter takes two.
        QVERIFY(name.toUtf8().size() <= 255);
    }

    // A failed write says where and why, and leaves the file that was there.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("folderMissing");
        QTest::newRow("folder missing") << true;
        QTest::newRow("file cannot be replaced") << false;
    }
    void failedWriteKeepsTheOldFile()
    {
        QFETCH(bool, folderMissing);
        const QString path = folderMissing ? m_dir.filePath(QStringLiteral("absent/x.pdf"))
                                           : m_dir.filePath(QStringLiteral("kept.pdf"));
        const QByteArray old("an older sheet");
        // Declared outside the block that sets it, so the file stays locked while writeJobSheetPdf
        // tries to replace it.
        std::unique_ptr<ImmutableFlag> flag;
        if (!folderMissing) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
            // Closed before the flag is set, so the old content is fully written by then.
            file.close();
            flag = std::make_unique<ImmutableFlag>(path.toStdString());
            // Setting the flag depends on the file system, so this row is skipped where it cannot
            // be set, rather than failing.
            if (!flag->ok())
                QSKIP("the file system does not take the immutable flag");
        }
        try {
            writeJobSheetPdf(typicalSheet(true), path, QPageSize(QPageSize::A4));
            // Reached only if nothing was thrown; it records the failure and returns, so the
            // checks below are not run.
            QFAIL("the write should have failed");
        } catch (const JobSheetError &error) {
            const QString message = QString::fromUtf8(error.what());
            // Only the start is compared, up to the path and the colon: the reason that follows
            // depends on what went wrong. The text is read as UTF-8 because it has accents.
            QVERIFY2(
                message.startsWith(
                    QStringLiteral("La fiche de coulée n'a pas pu être enregistrée dans \"%1\" : ")
                        .arg(path)),
                qPrintable(message));
        }
        if (folderMissing) {
            // A failed write must not leave an empty or partial file behind where there was none.
            QVERIFY(!QFile::exists(path));
        } else {
            // Releases the file before it is read back, and before m_dir has to delete it at the
            // end.
            flag->release();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), old);
        }
    }
};

// Provides main with the application object that drawing text with fonts needs. The moc file is
// included after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_MAIN(JobSheetTest)
#include "tst_jobsheet.moc"
