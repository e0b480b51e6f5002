// The job sheet from the real window: the two buttons of the result page, the
// sheet carrying the very texts of the screen, the save-file dialog, replacing
// a file, and the print preview.
#include "MainFixture.h"
#include "PdfText.h"
#include "WindowDriving.h"

#include "CastingMargins.h"
#include "Controls.h"
#include "JobSheetOutput.h"
#include "PageControl.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

// What follows "<label> : " in a result label.
QString valueOf(const QLabel *label)
{
    // The value starts after the first " : ", so a value that itself holds " : " comes back whole:
    // "x : 60 : 40" gives "60 : 40". The label must contain the separator; without it indexOf
    // returns -1 and the text would merely lose its first two characters.
    const QString text = label->text();
    return text.mid(text.indexOf(QStringLiteral(" : ")) + 3);
}

QByteArray contentsOf(const QString &path)
{
    // A file that cannot be opened reads as empty, so a missing file and an empty one look the
    // same here. Tests that need to tell them apart also check QFile::exists or count the files of
    // the folder.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ways to the result page of sheetOnlyForACompleteResult.
enum Path
{
    // The values travel through an int column of the test data and are cast back in the switch.
    // The Back ones first reach a complete result, then change the material or the volume and
    // return, which shows whether an earlier result is withdrawn.
    FirstVisitByTab,
    FirstVisitByKeys,
    ZeroVolume,
    NegativeVolume,
    ZeroDensity,
    FailedSplit,
    Complete,
    BackWithZeroVolume,
    BackWithFailedSplit,
    BackWithZeroDensity,
    BackWithOtherVolume
};

} // namespace

// Drives the real main window through a fixture made anew for each test row. A test writes a
// catalogue, starts the window, carries entries to the result page, queues the answers to the
// dialogs it expects, then clicks and reads back the PDF. An answer must be queued before the
// action that opens its dialog, and one left over fails the row in cleanup().
class JobSheetWindowTest : public QObject
{
    Q_OBJECT

private:
    // Holds the working folder, the catalogue and the scripted dialogs of one test; init() creates
    // it and cleanup() drops it, so neither files nor recorded messages pass from one row to the
    // next.
    std::unique_ptr<MainFixture> m_fixture;
    // Set from the fixture's start() and never deleted here. It is null until a test has started
    // the window, and cleanup() clears it before the fixture goes.
    TMainForm *w = nullptr;

    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // Writes a catalogue of a single material, density 1.10, then opens the window on it. The
    // defaults weigh 60 parts of A to 40 of B with A in the upper bowl; parts of 0 and 0 give a
    // material that cannot be split.
    void start(bool aOnTop = true, int partA = 60, int partB = 40)
    {
        // The catalogue has to be on disk before the window starts, since the tests rely on its
        // material being there without picking it.
        m_fixture->writeCatalogue(
            {material("Résine PU 60-40", 1.10, partA, partB, aOnTop,
                      "Résine polyuréthane rigide. Démoulage 1 h.",
                      "Prototypes d'aspect. Pièces techniques.", 0x2080F0, true)});
        w = m_fixture->start();
    }

    // Exports the sheet to `name` in the working folder; returns its path.
    QString exportTo(const QString &name)
    {
        // The answer is queued first because the click opens the dialog at once. The returned path
        // is the one the user chose, which is not the written file when the extension is changed,
        // as in otherExtensionsGetPdf().
        const QString path = m_fixture->path(name);
        scripted().answerSaveFile(path);
        click(w->BitBtnExporterPdf);
        return path;
    }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        // An answer still queued means that a dialog the test expected never opened, so this check
        // catches missing dialogs that the test body does not look for itself.
        QCOMPARE(scripted().unusedAnswers(), 0);
        w = nullptr;
        m_fixture.reset();
    }

    // In the free space between "À Propos" and "Quitter", on their row,
    // over no other control of the page.
    void buttonsStandInTheFreeSpace()
    {
        start();
        carryToResult(w, Prism, {"10", "20", "30"});
        for (QPushButton *button : {w->BitBtnImprimer, w->BitBtnExporterPdf}) {
            const QRect r = button->geometry();
            // QRect::right() is left + width - 1, so the first button ends at 432 + 115 - 1 = 546
            // and the other starts at 672. Both new buttons must therefore fit in columns 547 to
            // 671, 125 pixels in all.
            QVERIFY2(r.left() > w->BitBtn1->geometry().right(), qPrintable(button->objectName()));
            QVERIFY2(r.right() < w->BitBtn2->geometry().left(), qPrintable(button->objectName()));
            QCOMPARE(r.top(), w->BitBtn1->geometry().top());
            QCOMPARE(r.height(), w->BitBtn1->geometry().height());
            // geometry() is relative to the parent, so comparing it with the rect of the page is
            // right only while the buttons are direct children of that page.
            QVERIFY(w->TabSheetResultat->rect().contains(r));
            QVERIFY(!button->icon().isNull());
            // Only direct children share the coordinates of the buttons; a nested widget's
            // geometry is counted from its own parent and would give false overlaps.
            for (QWidget *other : w->TabSheetResultat->findChildren<QWidget *>(
                     QString(), Qt::FindDirectChildrenOnly))
                if (other != button)
                    QVERIFY2(!other->geometry().intersects(r),
                             qPrintable(button->objectName() + " over " + other->objectName()));
        }
        QCOMPARE(w->BitBtnImprimer->text(), QStringLiteral("&Imprimer…"));
        QCOMPARE(w->BitBtnExporterPdf->toolTip(), QStringLiteral("Exporter en PDF…"));
        QCOMPARE(w->BitBtnExporterPdf->accessibleName(), QStringLiteral("Exporter en PDF…"));
        // The existing buttons are where they were.
        QCOMPARE(w->BitBtn1->geometry(), QRect(432, 496, 115, 25));
        // With the rows above compared against BitBtn1, these fixed rectangles also pin the new
        // buttons to top 496 and height 25. Moving the row on the form means changing the numbers
        // here.
        QCOMPARE(w->BitBtn2->geometry(), QRect(672, 496, 97, 25));
    }

    // Tab goes from "Quitter" to the print preview, then to the PDF export; the
    // new mnemonic is used by no other control, and Alt+I opens the preview.
    void reachedFromTheKeyboard()
    {
        start();
        carryToResult(w, Prism, {"10", "20", "30"});
        // The walk starts from a known control, so each Tab tests one link of the tab order and
        // not where the focus happened to be.
        w->BitBtn2->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w->BitBtn2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->BitBtnImprimer);
        QTest::keyClick(w->BitBtnImprimer, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), w->BitBtnExporterPdf);

        const QStringList mnemonics = mnemonicsOf(w);
        QCOMPARE(mnemonics.count(QStringLiteral("i")), 1);

        const QString path = m_fixture->path(QStringLiteral("preview.pdf"));
        scripted().answerPrintPreview(path);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_I, Qt::AltModifier);
        // A mnemonic presses its button as a click that lasts a moment.
        QTRY_COMPARE(scripted().printPreviews, 1);
        QCOMPARE(pdfPages(path), 1);
    }

    // Each number and name of the sheet is the text the screen shows.
    void sheetCarriesTheScreenTexts_data()
    {
        // subPage and values are what is entered, source is the line the sheet must give for it.
        // The sub-page is stored as an int and cast back to SubPage by the test.
        QTest::addColumn<bool>("aOnTop");
        QTest::addColumn<int>("subPage");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("source");
        QTest::newRow("prism, A on top") << true << int(Prism) << QStringList{"10", "20", "30"}
                                         << "Prisme : longueur 10 mm, largeur 20 mm, hauteur 30 mm";
        QTest::newRow("prism, B on top")
            << false << int(Prism) << QStringList{"120", "40", "85"}
            << "Prisme : longueur 120 mm, largeur 40 mm, hauteur 85 mm";
        QTest::newRow("cylinder") << true << int(Cylinder) << QStringList{"60", "90"}
                                  << "Cylindre : diamètre 60 mm, hauteur 90 mm";
        // A volume entered directly has no sides to tell, so the sheet names its source and
        // nothing more.
        QTest::newRow("known volume")
            << false << int(KnownVolume) << QStringList{"1234.5"} << "Volume connu";
    }
    void sheetCarriesTheScreenTexts()
    {
        QFETCH(bool, aOnTop);
        QFETCH(int, subPage);
        QFETCH(QStringList, values);
        QFETCH(QString, source);
        start(aOnTop);
        carryToResult(w, SubPage(subPage), values);
        // A disabled button would ignore the click and leave no file; checking it here makes that
        // failure readable.
        QVERIFY(w->BitBtnExporterPdf->isEnabled());

        const QString path = exportTo(QStringLiteral("sheet.pdf"));
        QVERIFY(scripted().errors.isEmpty());
        QCOMPARE(pdfPages(path), 1);
        const std::optional<QString> text = pdfText(path);
        QVERIFY(text);
        // A long text may be broken over several lines on the page. The sheet and the two
        // reminders both go through oneLine(), so that a break in a different place does not count
        // as a difference.
        const QString flat = oneLine(*text);
        // The expected values are read from the labels and not written out, so the test holds the
        // sheet to the screen whatever the figures are. The notes of the material are looked for
        // one sentence at a time, which leaves their layout free.
        const QStringList screen = {valueOf(w->LabelRecapVol),
                                    valueOf(w->LabelRecapMatiere),
                                    valueOf(w->LabelRecapDensite),
                                    valueOf(w->LabelRecapPoids),
                                    w->LabelResSup->text(),
                                    w->LabelResInf->text(),
                                    source,
                                    "Résine polyuréthane rigide.",
                                    "Démoulage 1 h.",
                                    "Prototypes d'aspect.",
                                    "Pièces techniques.",
                                    oneLine(w->LabelConseil1->text()),
                                    oneLine(w->LabelConseil2->text())};
        for (const QString &piece : screen)
            QVERIFY2(flat.contains(piece), qPrintable(piece + "\n---\n" + *text));
        const QStringList lines = pdfLines(path);
        // The ratio is told as A : B in each row, 60 : 40 even when B is in the upper bowl; only
        // the bowls change places.
        QVERIFY(hasLineStartingWith(lines,
                                    QStringLiteral("Rapport de mélange (poids) : 60 : 40 (A : B)")));
        QVERIFY(hasLineStartingWith(lines, QStringLiteral("Transparent : oui")));
        // The upper bowl's text is the one beside the upper bowl on screen.
        const qsizetype upper = flat.indexOf(w->LabelResSup->text());
        const qsizetype upperBowl = flat.indexOf(QStringLiteral("bol supérieur"));
        const qsizetype lower = flat.indexOf(w->LabelResInf->text());
        const qsizetype lowerBowl = flat.indexOf(QStringLiteral("bol inférieur"));
        // Each amount must come just before the name of its own bowl. A bowl name that is absent
        // gives -1, which is below the position of its amount, and the chain fails.
        QVERIFY2(upper < upperBowl && upperBowl < lower && lower < lowerBowl, qPrintable(*text));
        // Ties the order to the catalogue. Without it, screen and sheet could both have the bowls
        // swapped and still agree with each other.
        QVERIFY(w->LabelResSup->text().startsWith(aOnTop ? u'A' : u'B'));
    }

    // With casting margins the sheet carries them, the grams to weigh and the
    // reminder that counts the residue, each as the screen shows it.
    void sheetCarriesTheMargins_data()
    {
        QTest::addColumn<bool>("aOnTop");
        QTest::newRow("A on top") << true;
        QTest::newRow("B on top") << false;
    }
    void sheetCarriesTheMargins()
    {
        QFETCH(bool, aOnTop);
        start(aOnTop);
        // The prism of 10 x 20 x 30 mm is 6000 mm^3, or 6.60 g at density 1.10. Two pieces make
        // 13.20 g and 8 % of losses 14.256 g; the residue of 12 g brings the total to 26.256 g,
        // shown as 26.26 g.
        w->EditPieces->setText(QStringLiteral("2"));
        w->EditPertes->setText(QStringLiteral("8"));
        w->EditResidu->setText(QStringLiteral("12"));
        carryToResult(w, Prism, {"10", "20", "30"});
        // An empty text is the start of any line, so with an empty label the comparison of the
        // margins further down would prove nothing.
        QVERIFY(!w->LabelRecapMarges->text().isEmpty());

        const QString path = exportTo(QStringLiteral("marges.pdf"));
        QVERIFY(scripted().errors.isEmpty());
        QCOMPARE(pdfPages(path), 1);
        const std::optional<QString> text = pdfText(path);
        QVERIFY(text);
        const QString flat = oneLine(*text);
        for (const QString &piece : {valueOf(w->LabelRecapPoids), w->LabelResSup->text(),
                                     w->LabelResInf->text(), oneLine(w->LabelConseil1->text())})
            QVERIFY2(flat.contains(piece), qPrintable(piece + "\n---\n" + *text));
        // Here whole lines are checked from their start, so that a figure is accepted only behind
        // its own label. The total is the same in both rows, as changing the upper bowl only moves
        // the residue.
        const QStringList lines = pdfLines(path);
        for (const QString &line :
             {QStringLiteral("Pièces : 2"), QStringLiteral("Pertes : 8.00 %"),
              QStringLiteral("Résidu bol supérieur : 12.00 g"), w->LabelRecapMarges->text(),
              // 14.256 g with the margins and the residue of 12 g.
              QStringLiteral("Total à peser (A + B) : 26.26 g")})
            QVERIFY2(hasLineStartingWith(lines, line), qPrintable(line + "\n---\n" + *text));
        QVERIFY(w->LabelConseil1->text().contains(QStringLiteral("12.00 g")));
    }

    // The dialog offers the material and the date in the working folder, for
    // PDF files, and leaves the working folder where it was.
    void saveDialogOffersNameAndKeepsTheFolder()
    {
        start();
        carryToResult(w, Prism, {"10", "20", "30"});
        // Taken before the dialog opens, to be compared both with the folder seen while it was
        // open and with the one left afterwards.
        const QString folder = QDir::currentPath();
        const QString day = QDate::currentDate().toString(Qt::ISODate);
        // The chosen name differs from the offered one, so the check of the file at the end shows
        // that the user's choice is what gets written.
        const QString path = exportTo(QStringLiteral("fiche.pdf"));
        QCOMPARE(scripted().saveFiles.size(), 1);
        const auto asked = scripted().saveFiles.first();
        // Read on both sides of midnight, the date may have moved on by one day.
        const QStringList offered = {
            QDir(folder).filePath("Résine PU 60-40 " + day + ".pdf"),
            QDir(folder).filePath("Résine PU 60-40 " +
                                  QDate::currentDate().addDays(-1).toString(Qt::ISODate) + ".pdf")};
        QVERIFY2(offered.contains(asked.suggested), qPrintable(asked.suggested));
        QVERIFY(asked.filter.contains(QStringLiteral("(*.pdf)")));
        QCOMPARE(asked.defaultSuffix, QStringLiteral("pdf"));
        QCOMPARE(asked.workingFolder, folder);
        QCOMPARE(QDir::currentPath(), folder);
        QVERIFY(contentsOf(path).startsWith("%PDF"));
    }

    // An existing file is replaced only when the user says so; a cancelled
    // dialog writes nothing.
    void replacingAFileIsAskedFirst_data()
    {
        // An answer of -1 means that no question may be asked: nothing is queued and the list of
        // messages must stay empty. The cancelled row starts with an existing file, to show that
        // cancelling leaves its bytes alone.
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("new file: no question") << false << false << -1 << true;
        QTest::newRow("existing, Yes replaces") << true << false << int(MsgButton::Yes) << true;
        QTest::newRow("existing, No keeps") << true << false << int(MsgButton::No) << false;
        QTest::newRow("dialog cancelled") << true << true << -1 << false;
    }
    void replacingAFileIsAskedFirst()
    {
        QFETCH(bool, exists);
        QFETCH(bool, cancelled);
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        start();
        carryToResult(w, Prism, {"10", "20", "30"});
        const QString path = m_fixture->path(QStringLiteral("lot 12.pdf"));
        // Plain text and not a PDF, so that the "%PDF" check can tell a replaced file from the one
        // kept.
        const QByteArray old("the sheet of lot 12");
        if (exists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        const QByteArray catalogue = contentsOf(m_fixture->path(QStringLiteral("matiere.ref")));
        // An empty optional plays the user cancelling the dialog. The path is wrapped explicitly
        // because the two branches of ?: need a common type.
        scripted().answerSaveFile(cancelled ? std::nullopt : std::optional<QString>(path));
        if (answer >= 0)
            scripted().answerMessage(MsgButton(answer));
        click(w->BitBtnExporterPdf);

        if (answer >= 0) {
            QCOMPARE(scripted().messages.size(), 1);
            // The question names the file without its folder, and its text is compared in full.
            QCOMPARE(scripted().messages.first().text,
                     QStringLiteral("Le fichier \"lot 12.pdf\" existe déjà. Voulez-vous le "
                                    "remplacer ?"));
            QCOMPARE(scripted().messages.first().kind, MsgKind::Confirmation);
            QCOMPARE(scripted().messages.first().buttons, MsgButton::Yes | MsgButton::No);
        } else {
            QVERIFY(scripted().messages.isEmpty());
        }
        QVERIFY(scripted().errors.isEmpty());
        if (replaced)
            QVERIFY(contentsOf(path).startsWith("%PDF"));
        else
            QCOMPARE(contentsOf(path), exists ? old : QByteArray());
        QCOMPARE(contentsOf(m_fixture->path(QStringLiteral("matiere.ref"))), catalogue);
        // The folder holds the catalogue and at most the sheet. Counting the files catches a
        // temporary or second file left behind, which the comparisons of contents would miss.
        QCOMPARE(QDir(m_fixture->folder()).entryList(QDir::Files).size(),
                 exists || replaced ? 2 : 1);
    }

    // A name typed with another extension gets ".pdf": the catalogue itself can
    // never be written over.
    void otherExtensionsGetPdf()
    {
        start();
        carryToResult(w, Prism, {"10", "20", "30"});
        const QString catalogue = m_fixture->path(QStringLiteral("matiere.ref"));
        const QByteArray before = contentsOf(catalogue);
        exportTo(QStringLiteral("matiere.ref"));
        // matiere.ref exists, yet no question is asked: the check for an existing file must look
        // at the final name, matiere.ref.pdf, which is new.
        QVERIFY(scripted().messages.isEmpty());
        QCOMPARE(contentsOf(catalogue), before);
        // The suffix is added after the typed extension and does not take its place.
        QVERIFY(contentsOf(catalogue + QStringLiteral(".pdf")).startsWith("%PDF"));
    }

    // A write that fails says why in the error box.
    void failedExportIsShown()
    {
        start();
        carryToResult(w, Prism, {"10", "20", "30"});
        // The folder "absent" is never created, so the file cannot be opened for writing.
        const QString path = exportTo(QStringLiteral("absent/sheet.pdf"));
        QCOMPARE(scripted().errors.size(), 1);
        // Only the start of the message is compared: what follows the last " : " is the reason for
        // the failure, whose wording is not fixed here.
        QVERIFY2(scripted().errors.first().startsWith(
                     QStringLiteral("La fiche de coulée n'a pas pu être enregistrée dans \"%1\" : ")
                         .arg(path)),
                 qPrintable(scripted().errors.first()));
        QVERIFY(!QFile::exists(path));
    }

    // The print preview draws the same sheet.
    void previewDrawsTheSheet()
    {
        // B is in the upper bowl here, and the entry is a cylinder, so the preview is not tested
        // on the default case.
        start(false);
        carryToResult(w, Cylinder, {"60", "90"});
        const QString path = m_fixture->path(QStringLiteral("preview.pdf"));
        scripted().answerPrintPreview(path);
        click(w->BitBtnImprimer);
        QCOMPARE(scripted().printPreviews, 1);
        QCOMPARE(pdfPages(path), 1);
        const std::optional<QString> text = pdfText(path);
        QVERIFY(text);
        for (const QString &piece :
             {w->LabelResSup->text(), w->LabelResInf->text(), valueOf(w->LabelRecapPoids),
              QStringLiteral("Fiche de coulée")})
            QVERIFY2(oneLine(*text).contains(piece), qPrintable(piece));
        QCOMPARE(QDir::currentPath(), m_fixture->folder());
    }

    // A result page whose entry failed still shows bowl labels of an earlier
    // result: it offers no sheet. The window opens with no sheet either.
    void noSheetWithoutACompleteResult_data()
    {
        QTest::addColumn<int>("partA");
        QTest::addColumn<int>("partB");
        QTest::addColumn<bool>("offered");
        QTest::newRow("complete result") << 60 << 40 << true;
        QTest::newRow("parts adding up to 0") << 0 << 0 << false;
    }
    void noSheetWithoutACompleteResult()
    {
        QFETCH(int, partA);
        QFETCH(int, partB);
        QFETCH(bool, offered);
        start(true, partA, partB);
        // Before any result both buttons are off. This is checked first, since the failing row
        // would otherwise not show whether they had been off from the start.
        QVERIFY(!w->BitBtnImprimer->isEnabled());
        QVERIFY(!w->BitBtnExporterPdf->isEnabled());
        carryToResult(w, Prism, {"10", "20", "30"});
        // Parts of 0 and 0 leave the split dividing by their sum, which is reported once; the good
        // material must report nothing.
        QCOMPARE(scripted().errors.size(), offered ? 0 : 1);
        QCOMPARE(w->FicheCoulee->ready(), offered);
        QCOMPARE(w->BitBtnImprimer->isEnabled(), offered);
        QCOMPARE(w->BitBtnExporterPdf->isEnabled(), offered);
    }

    // The sheet is offered only for a complete result (a retained volume above
    // 0, a density above 0, a split that worked), on every way to the result
    // page; the residue counts only with a weight above 0. With 3 pieces,
    // 10 % and a 15 g residue, the part of 6.60 g gives A : 28.07 g on top.
    void sheetOnlyForACompleteResult_data()
    {
        // upper and margins are what the page shows on arrival, errors the complete list of error
        // messages. offered drives the buttons, the dialogs and the existence of the file alike.
        QTest::addColumn<int>("path");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("upper");   // beside the upper bowl
        QTest::addColumn<QString>("margins"); // the line of the margins
        QTest::addColumn<QStringList>("errors");

        // 6.60 g for one prism, times 3 pieces, times 1.10 for the losses, gives 21.78 g. The
        // residue is not part of this line.
        const QString withMargins = QStringLiteral("Avec marges (3 pièces, 10.00 %) : 21.78 g");
        const QStringList none;
        const QStringList division{QStringLiteral("Floating point division by zero.")};
        QTest::newRow("first visit from the material page, by its tab")
            << int(FirstVisitByTab) << false << "A : 0.00 g"
            << "" << none;
        QTest::newRow("first visit from the material page, by Ctrl+Tab")
            << int(FirstVisitByKeys) << false << "A : 0.00 g"
            << "" << none;
        QTest::newRow("volume of 0 accepted") << int(ZeroVolume) << false << "A : 0.00 g"
                                              << "" << none;
        // A weight below 0 cannot be weighed: the margins do not count.
        QTest::newRow("negative volume") << int(NegativeVolume) << false << "A : -3.96 g"
                                         << "" << none;
        QTest::newRow("density of 0") << int(ZeroDensity) << false << "A : 0.00 g"
                                      << "" << none;
        // The weight does not depend on the parts, so the line of the margins is still right while
        // the bowls show a dash. A correct weight alone is thus not enough to offer a sheet.
        QTest::newRow("failed split") << int(FailedSplit) << false << "A : —"
                                      << "Avec marges (3 pièces, 10.00 %) : 21.78 g" << division;
        // The residue goes whole to the upper bowl after the split: 21.78 x 0.60 = 13.068 g, plus
        // 15 g, is 28.07 g. Added before the split it would give 22.07 g.
        QTest::newRow("complete result")
            << int(Complete) << true << "A : 28.07 g" << withMargins << none;
        QTest::newRow("back after the volume went to 0")
            << int(BackWithZeroVolume) << false << "A : 0.00 g"
            << "" << none;
        QTest::newRow("back after picking a material with no parts")
            << int(BackWithFailedSplit) << false << "A : —" << withMargins << division;
        QTest::newRow("back after picking a material of density 0")
            << int(BackWithZeroDensity) << false << "A : 0.00 g"
            << "" << none;
        // 12000 mm^3 weighs 13.20 g, or 43.56 g with the margins; 60 % is 26.136 g, and the
        // residue makes it 41.14 g. The new figures must replace those of the first visit.
        QTest::newRow("back after the volume changed")
            << int(BackWithOtherVolume) << true << "A : 41.14 g"
            << "Avec marges (3 pièces, 10.00 %) : 43.56 g" << none;
    }
    void sheetOnlyForACompleteResult()
    {
        QFETCH(int, path);
        QFETCH(bool, offered);
        QFETCH(QString, upper);
        QFETCH(QString, margins);
        QFETCH(QStringList, errors);

        // The order matters: pick() takes the position in this list, so 1 is the material without
        // parts and 2 the one of density 0. start() is not used because it writes a single
        // material.
        m_fixture->writeCatalogue({material("Résine PU 60-40", 1.10, 60, 40),
                                   material("Sans parts", 1.10, 0, 0),
                                   material("Sans densité", 0, 60, 40)});
        w = m_fixture->start();
        w->EditPieces->setText(QStringLiteral("3"));
        w->EditPertes->setText(QStringLiteral("10"));
        w->EditResidu->setText(QStringLiteral("15"));
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the signal is emitted by hand to run what a real pick would run.
        const auto pick = [this](int entry) {
            clickTab(w->PageControl, MaterialPage);
            w->ComboBoxMatiere->setCurrentIndex(entry);
            emit w->ComboBoxMatiere->activated(entry);
        };
        const auto knownVolume = [this](const QString &volume) {
            carryToResult(w, KnownVolume, {volume});
        };
        switch (Path(path)) {
        case FirstVisitByTab:
            clickTab(w->PageControl, ResultPage);
            break;
        case FirstVisitByKeys:
            // The key is sent to a control of the material page, with no click on a tab; the check
            // of the active page below proves that it led to the result page.
            w->ComboBoxMatiere->setFocus();
            QTest::keyClick(w->ComboBoxMatiere, Qt::Key_Tab, Qt::ControlModifier);
            break;
        case ZeroVolume:
            // A volume of 0 brings up a question, and Yes accepts it; the answer has to be waiting
            // before the page is left.
            scripted().answerMessage(MsgButton::Yes);
            carryToResult(w, KnownVolume, {"0"});
            break;
        case NegativeVolume:
            // Typed, "-" would beep and be replaced by the next key.
            clickTab(w->PageControl, VolumePage);
            clickTab(w->PageControlVolume, KnownVolume);
            w->EditVolumeConnu->setText(QStringLiteral("-6000"));
            clickTab(w->PageControl, ResultPage);
            break;
        case ZeroDensity:
            pick(2);
            // Asked whether to correct the density: No goes on.
            scripted().answerMessage(MsgButton::No);
            carryToResult(w, Prism, {"10", "20", "30"});
            break;
        case FailedSplit:
            pick(1);
            carryToResult(w, Prism, {"10", "20", "30"});
            break;
        case Complete:
            carryToResult(w, Prism, {"10", "20", "30"});
            break;
        case BackWithZeroVolume:
            carryToResult(w, Prism, {"10", "20", "30"});
            // Shows that a sheet was on offer before the change, so that ready() being false at
            // the end means it was withdrawn. The other Back cases do the same.
            QVERIFY(w->FicheCoulee->ready());
            scripted().answerMessage(MsgButton::Yes);
            knownVolume(QStringLiteral("0"));
            break;
        case BackWithFailedSplit:
            carryToResult(w, Prism, {"10", "20", "30"});
            QVERIFY(w->FicheCoulee->ready());
            pick(1);
            clickTab(w->PageControl, ResultPage);
            break;
        case BackWithZeroDensity:
            carryToResult(w, Prism, {"10", "20", "30"});
            QVERIFY(w->FicheCoulee->ready());
            pick(2);
            // Asked whether to correct the density: No goes on.
            scripted().answerMessage(MsgButton::No);
            clickTab(w->PageControl, ResultPage);
            break;
        case BackWithOtherVolume:
            carryToResult(w, Prism, {"10", "20", "30"});
            QVERIFY(w->FicheCoulee->ready());
            knownVolume(QStringLiteral("12000"));
            break;
        }
        // Comes first, because the labels and buttons checked below mean nothing unless the result
        // page was really reached.
        QCOMPARE(w->PageControl->activePageIndex(), int(ResultPage));
        QCOMPARE(scripted().errors, errors);
        QCOMPARE(w->LabelResSup->text(), upper);
        QCOMPARE(w->LabelRecapMarges->text(), margins);
        // No line of margins means that the residue was not counted in the bowls, so the reminder
        // must be the general one and not the one with the grams.
        if (margins.isEmpty())
            QCOMPARE(w->LabelConseil1->text(), QString::fromUtf8(ResidueToAddReminder));
        QCOMPARE(w->FicheCoulee->ready(), offered);
        QCOMPARE(w->BitBtnImprimer->isEnabled(), offered);
        QCOMPARE(w->BitBtnExporterPdf->isEnabled(), offered);

        // Even asked for, a sheet is made only of the numbers the page shows.
        const QString sheet = m_fixture->path(QStringLiteral("sheet.pdf"));
        // Answers are queued only where dialogs are expected; elsewhere they would stay unused and
        // fail the row in cleanup().
        if (offered) {
            scripted().answerSaveFile(sheet);
            scripted().answerPrintPreview(m_fixture->path(QStringLiteral("preview.pdf")));
        }
        // The handlers are called directly because a disabled button ignores clicks. This tests
        // that they refuse on their own, without relying on the state of the buttons.
        w->BitBtnExporterPdfClick(w->BitBtnExporterPdf);
        w->BitBtnImprimerClick(w->BitBtnImprimer);
        QCOMPARE(scripted().saveFiles.size(), offered ? 1 : 0);
        QCOMPARE(scripted().printPreviews, offered ? 1 : 0);
        QCOMPARE(QFile::exists(sheet), offered);
        if (offered) {
            // An unreadable PDF becomes an empty text, so the loop below fails with a message and
            // no empty optional is read.
            const QString flat = oneLine(pdfText(sheet).value_or(QString()));
            for (const QString &shown : {w->LabelResSup->text(), w->LabelResInf->text(),
                                         valueOf(w->LabelRecapVol), valueOf(w->LabelRecapPoids)})
                QVERIFY2(flat.contains(shown), qPrintable(shown + "\n---\n" + flat));
        }
    }

    // Sides whose volume overflowed left the volume label as it was: the sheet
    // then names the shape without sides that do not give its volume.
    void sidesAreToldOnlyWhenTheyGiveTheVolume()
    {
        start();
        clickTab(w->PageControl, VolumePage);
        clickTab(w->PageControlVolume, Prism);
        typeOver(w->EditLongueur, "10");
        typeOver(w->EditLargeur, "20");
        typeOver(w->EditHauteur, "30");
        // Drops what typing may have recorded, so that the check after the paste sees only the
        // error of the overflow.
        scripted().errors.clear();
        // Pasted: a number beyond the range of a double.
        w->EditHauteur->setText(QString(400, u'9'));
        QVERIFY(!scripted().errors.isEmpty()); // the overflow
        // 10 x 20 x 30 is still shown although the height field now holds 400 nines, far above the
        // largest double of about 1.8e308. The sides and the volume no longer belong together.
        QCOMPARE(w->Volume_prisme->text(), QStringLiteral("6000.00 mm^3"));
        // The overflow was expected; clearing it leaves the record empty for the export.
        scripted().clearRecord();
        // Opened by its tab and not with carryToResult(), which would enter sides again and lose
        // the overflowing one.
        clickTab(w->PageControl, ResultPage);
        const QString path = exportTo(QStringLiteral("sheet.pdf"));
        const QString flat = oneLine(pdfText(path).value_or(QString()));
        QVERIFY2(flat.contains(QStringLiteral("Prisme")), qPrintable(flat));
        // The shape may be named, but no side: "longueur" would begin a list whose product is not
        // the volume printed on the same sheet.
        QVERIFY(!flat.contains(QStringLiteral("longueur")));
        QVERIFY(flat.contains(QStringLiteral("6000.00 mm^3")));
    }
};

// The widgets need the application object that QTEST_MAIN creates. The .moc file is included after
// it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(JobSheetWindowTest)
#include "tst_jobsheet_window.moc"
