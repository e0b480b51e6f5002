// The material page on the real window: loading, selecting, creating, renaming,
// deleting and saving materials, the percentages and the colour, and what the
// catalogue file holds afterwards.
#include "MainFixture.h"
#include "WindowDriving.h"

#include "Controls.h"
#include "FileDialogs.h"
#include "HandlerGuard.h"
#include "ImmutableFlag.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolTip>
#include <QtTest>

#include <cstring>
#include <limits>
#include <memory>

namespace {

// Compares whole records, unused characters behind a short text included, so a save that disturbs
// anything in a record it should leave alone is noticed.
QByteArray bytesOf(const TMatiere &m)
{
    return QByteArray(reinterpret_cast<const char *>(&m), sizeof m);
}

// The stored characters of a short text, as bytes of code page 1252.
QByteArray storedChars(const ShortText &text)
{
    // Only the first Length characters count; whatever lies behind them in the field is left out.
    return QByteArray(text.Chars, text.Length);
}

// Goes from the stored characters to UTF-8 and then to a QString, so names can be compared with
// the texts the widgets show.
QString nameOf(const TMatiere &m)
{
    return QString::fromStdString(shortTextToUtf8(m.Reference));
}

QStringList namesOf(const std::vector<TMatiere> &records)
{
    QStringList names;
    for (const TMatiere &m : records)
        names.append(nameOf(m));
    return names;
}

// Reads the entries only, not the text typed in the edit line, which may match none of them.
QStringList listOf(const QComboBox *combo)
{
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i)
        entries.append(combo->itemText(i));
    return entries;
}

// One material per name, each with a density of its own (1.00, 2.00, ...).
std::vector<TMatiere> materialsNamed(const QStringList &names)
{
    // The size is read before the record is added, so the first name gets 0 + 1 = 1.00 and the
    // second 2.00. The density field thus tells which material the page shows, even when two names
    // look alike.
    std::vector<TMatiere> materials;
    for (const QString &name : names)
        materials.push_back(material(name.toStdString(), double(materials.size() + 1), 50, 50));
    return materials;
}

// One keystroke; QTest::keyClicks takes ASCII only.
void typeChar(QWidget *widget, QChar c)
{
    // The key code comes from the upper-case letter, as Qt numbers its letter keys, while the text
    // carries the character as given: "q" is sent as Key_Q with the text "q", so the case
    // survives.
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                        Qt::NoModifier);
}

// Replaces the drop-down's text by typing it key by key.
void typeName(TMainForm *w, const QString &text)
{
    // Going key by key matters: the page looks for a matching material after each keystroke, so
    // names met on the way can change the current one. selectByTyping follows this step by step.
    QLineEdit *edit = w->ComboBoxMatiere->lineEdit();
    edit->clear(); // by the program: raises no change event
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A character beyond the basic plane is one keystroke of two units.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) {
            // Both halves travel in one event, so the field never holds half a character between
            // two events.
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, text.mid(i, 2),
                                Qt::NoModifier);
            // The low half has already been sent; without this step the next turn would type it a
            // second time on its own.
            ++i;
        } else {
            typeChar(edit, text.at(i));
        }
    }
}

// Checks the whole set of fields that edit mode unlocks together. A comparison that fails here
// leaves only this helper: the failure is recorded, but the calling test runs on.
void checkMode(const TMainForm *w, bool editing)
{
    QCOMPARE(w->MemoDescription->isReadOnly(), !editing);
    QCOMPARE(w->MemoApplications->isReadOnly(), !editing);
    QCOMPARE(w->EditDensite->isReadOnly(), !editing);
    QCOMPARE(w->GroupBoxCouleur->isEnabled(), editing);
    QCOMPARE(w->RadioGroupAouB->isEnabled(), editing);
    QCOMPARE(w->LabelA->isEnabled(), editing);
    QCOMPARE(w->LabelB->isEnabled(), editing);
}

// A file that cannot be read gives empty bytes, so a comparison with earlier, non-empty content
// fails as it should.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The program's message constants are UTF-8; this gives them the form in which the error box
// reports them, ready to compare with the recorded errors.
QString boxText(const char *message)
{
    return errorBoxText(QString::fromUtf8(message));
}

const QString MissingFile =
    QStringLiteral("Je ne peux pas trouver le fichier \"matiere.ref\" , indique le moi.");

} // namespace

// Each test compares up to three places that hold the same materials: the widgets, the global
// table Catalogue and the file on disk. They differ on purpose between an action and its save, and
// the tests pin down which of them changes when. Dialogs never wait for a person: a test queues
// the answers beforehand and reads afterwards what was asked.
class MaterialPageTest : public QObject
{
    Q_OBJECT

private:
    // Built anew for every test and every data row, so that no folder, window or queued answer
    // passes from one to the next.
    std::unique_ptr<MainFixture> m_fixture;
    TMainForm *w = nullptr;
    std::unique_ptr<ImmutableFlag> m_immutable; // a file made immutable by the running test

    MainFixture &f() { return *m_fixture; }
    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // The file is written first because the window loads the catalogue while it starts.
    void start(const std::vector<TMatiere> &materials)
    {
        f().writeCatalogue(materials);
        w = f().start();
    }

    // Starts without a catalogue file and cancels the open-file dialog.
    void startEmpty()
    {
        // Both answers are queued before the start, since the dialogs come up inside it: first the
        // message about the missing file, then the file choice. The record is cleared afterwards
        // so that a test sees only what it causes itself.
        scripted().answerMessage(MsgButton::Ok);
        scripted().answerOpenFile(std::nullopt);
        w = f().start();
        scripted().clearRecord();
    }

    // The answer has to be waiting before the click, because the confirmation is asked during it.
    // This holds even where the deletion is then refused for want of a current material: the
    // question comes first and uses up the answer.
    void deleteShown(MsgButton answer = MsgButton::Yes)
    {
        scripted().answerMessage(answer);
        click(w->ButtonSupprimer);
    }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        // Released first, while the file and its folder still exist; the fixture is taken down
        // only afterwards.
        m_immutable.reset();
        // Counted now because the record goes with the fixture, and compared only at the very end.
        const int unused = m_fixture ? scripted().unusedAnswers() : 0;
        // Hidden before it is destroyed: the drop-down's focus-out pick must not
        // reach a window that is half destroyed.
        if (w)
            w->hide();
        w = nullptr;
        m_fixture.reset();
        // A failed comparison returns at once, so it stands last, where the window and the fixture
        // are already gone. An answer left over means that a dialog the test expected never came
        // up.
        QCOMPARE(unused, 0);
    }

    void startShowsFirstMaterialLocked()
    {
        // The first record differs from the second in every field checked below, so a field left
        // over from the wrong material shows up.
        start({material("Silicone", 1.25, 60, 40, false, "Souple. Dureté 20.", "Moules.",
                        0x00563412, true),
               material("Epoxy", 1.10, 100, 30)});
        QVERIFY(scripted().messages.isEmpty());
        QVERIFY(scripted().errors.isEmpty());
        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"Silicone", "Epoxy"}));
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("Silicone"));
        // A name set by the program shows from its beginning.
        QCOMPARE(w->ComboBoxMatiere->lineEdit()->cursorPosition(), 0);
        QCOMPARE(int(Catalogue.IndexMatiere), 0);
        QVERIFY(Catalogue.CatalogueCharge);
        QVERIFY(!Catalogue.CatalogueModifie);
        // The stored description is one text; the page starts a new line after a sentence, so
        // "Souple. Dureté 20." appears as two lines.
        QCOMPARE(w->MemoDescription->displayedLines(), QStringList({"Souple.", "Dureté 20."}));
        QCOMPARE(w->MemoApplications->displayedLines(), QStringList({"Moules."}));
        QCOMPARE(w->GaugeA->progress(), 60);
        QCOMPARE(w->GaugeB->progress(), 40);
        QVERIFY(w->CheckBoxTransparent->isChecked());
        // The first record has B on top, which is the second choice of the group; the second
        // record has A on top and gives index 0 further down.
        QCOMPARE(w->RadioGroupAouB->itemIndex(), 1);
        // The stored 0x00563412 has red in its lowest byte: red 0x12, green 0x34, blue 0x56.
        QCOMPARE(w->ShapeColor->brushColor(), QColor(0x12, 0x34, 0x56));
        QCOMPARE(w->EditDensite->text(), QStringLiteral("1.25"));
        checkMode(w, false);

        // Locked: the labels and the shape ask nothing.
        click(w->LabelA);
        click(w->ShapeColor);
        QVERIFY(scripted().inputs.isEmpty());
        QVERIFY(scripted().colorRequests.isEmpty());

        // A pick from the list shows that material.
        w->ComboBoxMatiere->setCurrentIndex(1);
        // setCurrentIndex alone does not raise `activated`, which Qt keeps for a pick by the user,
        // so the test raises it itself.
        emit w->ComboBoxMatiere->activated(1);
        QCOMPARE(int(Catalogue.IndexMatiere), 1);
        QCOMPARE(w->EditDensite->text(), QStringLiteral("1.10"));
        QCOMPARE(w->GaugeA->progress(), 100);
        QCOMPARE(w->RadioGroupAouB->itemIndex(), 0);
        QVERIFY(!w->CheckBoxTransparent->isChecked());
        QCOMPARE(w->ShapeColor->brushColor(), QColor(Qt::white));
        // The second record has no description; the first one's lines must not stay on the page.
        QVERIFY(w->MemoDescription->displayedLines().isEmpty());
    }

    void missingFileThenPick()
    {
        QDir(f().folder()).mkdir(QStringLiteral("autre"));
        // The file in the other folder has another name on purpose, to show that the choice sets
        // the folder while the saved name stays fixed.
        f().writeCatalogue(materialsNamed({"P", "Q"}), QStringLiteral("autre/base.ref"));
        scripted().answerMessage(MsgButton::Ok);
        scripted().answerOpenFile(f().path(QStringLiteral("autre/base.ref")));
        w = f().start();

        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, MissingFile);
        QCOMPARE(scripted().messages[0].kind, MsgKind::Error);
        QCOMPARE(scripted().messages[0].buttons, MsgButtons(MsgButton::Ok));
        QCOMPARE(scripted().openFiles.size(), 1);
        QCOMPARE(scripted().openFiles[0].filter,
                 QStringLiteral("Fichiers de références de matière (*.ref)"));
        // The chosen file's folder becomes the current one, and the later save depends on that.
        // Both sides are made canonical because the same folder may be reached through a symbolic
        // link.
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(),
                 QFileInfo(f().path(QStringLiteral("autre"))).canonicalFilePath());
        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"P", "Q"}));
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("P"));
        QVERIFY(Catalogue.CatalogueCharge);

        // The save goes to "matiere.ref" in the chosen folder.
        click(w->ButtonEnregistrer);
        QVERIFY(scripted().errors.isEmpty());
        QCOMPARE(namesOf(f().readCatalogue(QStringLiteral("autre/matiere.ref"))),
                 QStringList({"P", "Q"}));
        QVERIFY(!QFile::exists(f().path(QStringLiteral("matiere.ref"))));
    }

    void missingFileThenCancel()
    {
        // The fields start out empty here, not at zero; "0.00" appears only once a new material
        // has been made.
        startEmpty();
        QCOMPARE(w->ComboBoxMatiere->currentText(), QString());
        QCOMPARE(w->ComboBoxMatiere->count(), 0);
        QVERIFY(!Catalogue.CatalogueCharge);
        QCOMPARE(w->EditDensite->text(), QString());

        // A new material can be added although no catalogue was ever loaded; it goes into the
        // empty table, becomes current and opens edit mode.
        click(w->ButtonAjouter);
        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"New Réf."}));
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("New Réf."));
        QCOMPARE(w->EditDensite->text(), QStringLiteral("0.00"));
        QVERIFY(Catalogue.CatalogueModifie);
        checkMode(w, true);

        click(w->ButtonEnregistrer);
        QVERIFY(scripted().errors.isEmpty());
        const std::vector<TMatiere> saved = f().readCatalogue();
        QCOMPARE(saved.size(), std::size_t(1));
        // The page's fields are written back into the record on a save, so equal bytes show that
        // an untouched new material survives the way to the page and back.
        QCOMPARE(bytesOf(saved[0]), bytesOf(newMatiere()));
        // The literal is cut in two because "f" is a hexadecimal digit: in one piece, the escape
        // would swallow it.
        QCOMPARE(storedChars(saved[0].Reference), QByteArray("New R\xE9"
                                                             "f."));
        QVERIFY(!Catalogue.CatalogueModifie);
        checkMode(w, false);
    }

    // A load that stopped part-way makes no material current: the page still
    // shows its start values, which "Enregistrer" must not write over the first
    // material. Once a material is picked, the records read are saved as read.
    void truncatedFile_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save refused") << true;
        QTest::newRow("delete refused") << false;
    }
    void truncatedFile()
    {
        QFETCH(bool, save);
        const std::vector<TMatiere> materials = materialsNamed({"P", "Q", "R"});
        f().writeCatalogue(materials);
        const QString file = f().path(QStringLiteral("matiere.ref"));
        // Records take 784 bytes each, so 2 * 784 + 100 = 1668 bytes hold P and Q whole and the
        // first 100 bytes of R. Reading the third record is what fails.
        QVERIFY(QFile::resize(file, 2 * 784 + 100));
        const QByteArray before = fileBytes(file);
        w = f().start();
        QCOMPARE(scripted().errors, QStringList({"Read beyond end of file."}));
        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"P", "Q"}));
        // The load ended the handler before it showed a material.
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("Référence"));
        QCOMPARE(w->EditDensite->text(), QString());
        QVERIFY(!Catalogue.CatalogueCharge);
        // Only whole records count. The two that were read stay in the table and in the list,
        // although the catalogue is not marked as loaded.
        QCOMPARE(int(Catalogue.NbMatieres), 2);
        QVERIFY(!Catalogue.hasCurrent());
        // Drops the load error, so that the checks below see only what the click reports.
        scripted().clearRecord();

        if (save) {
            click(w->ButtonEnregistrer);
            QCOMPARE(scripted().errors, QStringList({boxText(NoCurrentToStoreMessage)}));
        } else {
            deleteShown();
            QCOMPARE(scripted().errors, QStringList({boxText(NoCurrentToDeleteMessage)}));
        }
        // The file is compared as raw bytes, so its cut third record must still be there as well.
        QCOMPARE(fileBytes(file), before);
        // The table matters as much as the file: start values written into slot 0 would reach the
        // disk with the next save.
        QCOMPARE(bytesOf(Catalogue.Matieres[0]), bytesOf(materials[0]));
        QCOMPARE(bytesOf(Catalogue.Matieres[1]), bytesOf(materials[1]));
        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"P", "Q"}));

        // A pick shows that material and makes it current again.
        w->ComboBoxMatiere->setCurrentIndex(1);
        emit w->ComboBoxMatiere->activated(1);
        QCOMPARE(int(Catalogue.IndexMatiere), 1);
        QCOMPARE(w->EditDensite->text(), QStringLiteral("2.00"));
        scripted().clearRecord();
        // With Q current, the save goes through and writes the two records of the table; the
        // fragment of R is no longer in the file.
        click(w->ButtonEnregistrer);
        QVERIFY(scripted().errors.isEmpty());
        const std::vector<TMatiere> saved = f().readCatalogue();
        QCOMPARE(saved.size(), std::size_t(2));
        QCOMPARE(bytesOf(saved[0]), bytesOf(materials[0]));
        QCOMPARE(bytesOf(saved[1]), bytesOf(materials[1]));
    }

    // Loaded again part-way (the result page loads until a load completes): the
    // material picked before is no longer current, as its slot was read anew.
    void truncatedFileLoadedAgain()
    {
        const std::vector<TMatiere> materials = materialsNamed({"P", "Q", "R"});
        f().writeCatalogue(materials);
        const QString file = f().path(QStringLiteral("matiere.ref"));
        QVERIFY(QFile::resize(file, 2 * 784 + 100));
        const QByteArray before = fileBytes(file);
        w = f().start();
        // The pick makes Q current, which is the state that the second load has to undo.
        w->ComboBoxMatiere->setCurrentIndex(1);
        emit w->ComboBoxMatiere->activated(1);
        QVERIFY(Catalogue.hasCurrent());
        scripted().clearRecord();

        // Opening this page starts another load because the first one never completed, and it
        // stops at the same place.
        clickTab(w->PageControl, 2);
        QCOMPARE(scripted().errors, QStringList({"Read beyond end of file."}));
        QVERIFY(!Catalogue.hasCurrent());
        clickTab(w->PageControl, 1);
        click(w->ButtonEnregistrer);
        // Only the last error is compared, as the failed load has already put its own into the
        // record.
        QCOMPARE(scripted().errors.last(), boxText(NoCurrentToStoreMessage));
        QCOMPARE(fileBytes(file), before);
    }

    // A density that is no number shows an empty field: the page never keeps
    // the density of the material shown before, and a save never writes it.
    void densityNotANumber_data()
    {
        QTest::addColumn<double>("density");
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity();
    }
    void densityNotANumber()
    {
        QFETCH(double, density);
        // The parts differ too, 60/40 against 70/30: with an empty density field, the gauge is
        // what proves that the page really shows "Bad".
        const std::vector<TMatiere> materials = {material("Good", 1.10, 60, 40),
                                                 material("Bad", density, 70, 30)};
        start(materials);
        QCOMPARE(w->EditDensite->text(), QStringLiteral("1.10"));

        typeName(w, QStringLiteral("Bad"));
        QVERIFY(scripted().errors.isEmpty());
        QCOMPARE(int(Catalogue.IndexMatiere), 1);
        QCOMPARE(w->EditDensite->text(), QString());
        QCOMPARE(w->GaugeA->progress(), 70);

        // Back and forth: each shows its own.
        typeName(w, QStringLiteral("Good"));
        QCOMPARE(w->EditDensite->text(), QStringLiteral("1.10"));
        typeName(w, QStringLiteral("Bad"));
        QCOMPARE(w->EditDensite->text(), QString());

        click(w->ButtonEnregistrer);
        QVERIFY(scripted().errors.isEmpty());
        const std::vector<TMatiere> saved = f().readCatalogue();
        QCOMPARE(saved.size(), std::size_t(2));
        QCOMPARE(bytesOf(saved[0]), bytesOf(materials[0]));
        // The empty field is stored as zero, so the value that was no number leaves the file.
        // "Good", which was shown in between but is not current, keeps all its bytes.
        QCOMPARE(saved[1].Densite, 0.0);
        QCOMPARE(nameOf(saved[1]), QStringLiteral("Bad"));
    }

    // The group "Produit à mettre dans le bol superieur" is one Tab stop, on
    // its selected choice; Space there changes nothing.
    void bowlChoiceTabStop_data()
    {
        // Both choices are tried from both sides, because a group that always took the focus on
        // its first button would pass with A selected and fail with B.
        QTest::addColumn<bool>("aEnHaut");
        QTest::addColumn<bool>("backwards");
        QTest::newRow("A, Tab") << true << false;
        QTest::newRow("B, Tab") << false << false;
        QTest::newRow("A, Shift+Tab") << true << true;
        QTest::newRow("B, Shift+Tab") << false << true;
    }
    void bowlChoiceTabStop()
    {
        QFETCH(bool, aEnHaut);
        QFETCH(bool, backwards);
        start({material("P", 1.0, 50, 50, aEnHaut)});
        // Out of edit mode the group and the labels are disabled, and Tab would pass over them.
        click(w->ButtonModifier);
        const int selected = aEnHaut ? 0 : 1;
        QCOMPARE(w->RadioGroupAouB->itemIndex(), selected);

        // In edit mode "A :" follows the group in the Tab order.
        QWidget *from =
            backwards ? static_cast<QWidget *>(w->LabelA) : static_cast<QWidget *>(w->EditDensite);
        // The start is the neighbour in front of the group for the chosen direction: the density
        // field going forwards, "A :" going backwards.
        from->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), from);
        QTest::keyClick(from, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        // The focus has to land on the button that is selected, not merely somewhere in the group.
        QCOMPARE(QApplication::focusWidget(),
                 static_cast<QWidget *>(w->RadioGroupAouB->item(selected)));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(w->RadioGroupAouB->itemIndex(), selected);

        // One more Tab leaves the group.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        // One step must reach the neighbour on the far side. If the other button took the focus
        // first, the group would count as two stops.
        QCOMPARE(QApplication::focusWidget(), backwards ? static_cast<QWidget *>(w->EditDensite)
                                                        : static_cast<QWidget *>(w->LabelA));
    }

    void fileBeyondCapacity()
    {
        std::vector<TMatiere> materials;
        // One record more than the table holds: they are named from M0, and the last one finds no
        // slot.
        for (int i = 0; i < MaxMatieres + 1; ++i)
            materials.push_back(material(QStringLiteral("M%1").arg(i).toStdString(), 1.0, 50, 50));
        f().writeCatalogue(materials);
        scripted().answerMessage(MsgButton::Ok);
        w = f().start();
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text, QString::fromUtf8(TooManyMaterialsMessage));
        QCOMPARE(scripted().messages[0].kind, MsgKind::Error);
        // The load keeps what fits and shows the first material as usual; the message reports the
        // rest without giving up the catalogue.
        QCOMPARE(w->ComboBoxMatiere->count(), MaxMatieres);
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("M0"));

        // A full table refuses "Nouveau".
        click(w->ButtonAjouter);
        QCOMPARE(scripted().errors, QStringList({boxText(CatalogueFullMessage)}));
        QCOMPARE(w->ComboBoxMatiere->count(), MaxMatieres);
        // The refusal comes before anything is changed: the count, the list and the shown material
        // are all as they were.
        QCOMPARE(int(Catalogue.NbMatieres), MaxMatieres);
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("M0"));
    }

    // The current index after each keystroke, as digits.
    void selectByTyping_data()
    {
        // The slots are Silicone 0, Sil 1 and PU 2. Typing "Silicone" gives 0 0 for "S" and "Si",
        // 1 from "Sil" to "Silicon", and 0 again for the full name, hence "00111110". Text that
        // matches no name leaves the index alone.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("indices");
        QTest::addColumn<QString>("density");
        QTest::newRow("prefix names another material") << "Sil"
                                                       << "001"
                                                       << "2.00";
        QTest::newRow("through the prefix to the longer name") << "Silicone"
                                                               << "00111110"
                                                               << "1.00";
        QTest::newRow("on past a match keeps it current") << "Silx"
                                                          << "0011"
                                                          << "2.00";
        QTest::newRow("case counts") << "pu"
                                     << "00"
                                     << "1.00";
        QTest::newRow("exact name") << "PU"
                                    << "02"
                                    << "3.00";
    }
    void selectByTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, indices);
        QFETCH(QString, density);
        start(materialsNamed({"Silicone", "Sil", "PU"}));
        QLineEdit *edit = w->ComboBoxMatiere->lineEdit();
        // Emptying the line by program leaves the first material current, so each row starts from
        // index 0.
        edit->clear();
        QString seen;
        for (const QChar c : typed) {
            typeChar(edit, c);
            // The index is noted after every key, since the final one alone would hide a material
            // picked up on the way.
            seen += QString::number(Catalogue.IndexMatiere);
        }
        QCOMPARE(seen, indices);
        QCOMPARE(w->EditDensite->text(), density);
        // The text stays exactly as typed, with nothing completed behind it, and the typing alone
        // does not rename an entry of the list.
        QCOMPARE(w->ComboBoxMatiere->currentText(), typed);
        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"Silicone", "Sil", "PU"}));
    }

    void renameByTyping()
    {
        std::vector<TMatiere> materials = materialsNamed({"P", "Q", "R"});
        // Gives the record a field that the rename must carry over unchanged.
        setShortText(materials[1].Description, "Souple.");
        start(materials);
        typeName(w, QStringLiteral("Q"));
        QCOMPARE(int(Catalogue.IndexMatiere), 1);
        click(w->ButtonModifier);
        QVERIFY(Catalogue.CatalogueModifie);
        checkMode(w, true);

        // The first letter matches Q, which is already current, and the longer texts match
        // nothing, so slot 1 stays current and the save renames that record.
        typeName(w, QStringLiteral("Quartz"));
        QCOMPARE(int(Catalogue.IndexMatiere), 1);
        QVERIFY(f().readCatalogue().size() == 3); // nothing written yet
        click(w->ButtonEnregistrer);
        QVERIFY(scripted().errors.isEmpty());

        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"P", "Quartz", "R"}));
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("Quartz"));
        QCOMPARE(int(Catalogue.IndexMatiere), 1);
        QVERIFY(!Catalogue.CatalogueModifie);
        checkMode(w, false);

        // The expected record is the original with only its name replaced. Compared byte by byte,
        // this shows that the description, the parts and the colour went through the page
        // unchanged.
        TMatiere renamed = materials[1];
        setShortText(renamed.Reference, "Quartz");
        const std::vector<TMatiere> saved = f().readCatalogue();
        QCOMPARE(saved.size(), std::size_t(3));
        QCOMPARE(bytesOf(saved[0]), bytesOf(materials[0]));
        QCOMPARE(bytesOf(saved[1]), bytesOf(renamed));
        QCOMPARE(bytesOf(saved[2]), bytesOf(materials[2]));
    }

    // The record holds a name as code page 1252, cut to 255 characters; the
    // list and the drop-down take the name as stored, so that picking it selects
    // that material again. The description likewise shows its stored form.
    void savedName_data()
    {
        // Each row gives the text typed, the bytes the file must hold and the text shown after the
        // save. The last two say the same thing in different encodings.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("accents") << QStringLiteral("Époxy à 5 €")
                                 << QByteArray("\xC9poxy \xE0 5 \x80")
                                 << QStringLiteral("Époxy à 5 €");
        QTest::newRow("not in code page 1252")
            << QStringLiteral("Résine Ω") << QByteArray("R\xE9sine ?")
            << QStringLiteral("Résine ?");
        QTest::newRow("ideographs") << QStringLiteral("Résine 樹脂") << QByteArray("R\xE9sine ??")
                                    << QStringLiteral("Résine ??");
        // One character outside the basic plane, two UTF-16 units: one "?".
        QTest::newRow("emoji") << QStringLiteral("Gel \U0001F600") << QByteArray("Gel ?")
                               << QStringLiteral("Gel ?");
        QTest::newRow("300 characters")
            << QString(300, u'n') << QByteArray(255, 'n') << QString(255, u'n');
    }
    void savedName()
    {
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        const std::vector<TMatiere> materials = materialsNamed({"P", "Q"});
        start(materials);

        // A new material, given a name, a description and a density of its own.
        click(w->ButtonAjouter);
        typeName(w, typed);
        w->MemoDescription->setPlainText(QStringLiteral("Résine 樹脂."));
        typeOver(w->EditDensite, "4");
        click(w->ButtonEnregistrer);
        QVERIFY(scripted().errors.isEmpty());
        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"P", "Q", shown}));
        QCOMPARE(w->ComboBoxMatiere->currentText(), shown);
        QCOMPARE(w->MemoDescription->displayedLines(), QStringList({"Résine ??."}));
        QCOMPARE(w->EditDensite->text(), QStringLiteral("4.00"));
        std::vector<TMatiere> saved = f().readCatalogue();
        QCOMPARE(saved.size(), std::size_t(3));
        QCOMPARE(storedChars(saved[2].Reference), stored);

        // Away and back by the list: the page shows that material, not the one
        // shown before it.
        for (int entry : {0, 2}) {
            // Going to P and back makes the page fill its fields from the table again, so "4.00"
            // cannot simply be left over from the typing.
            w->ComboBoxMatiere->setCurrentIndex(entry);
            emit w->ComboBoxMatiere->activated(entry);
        }
        QCOMPARE(int(Catalogue.IndexMatiere), 2);
        QCOMPARE(w->ComboBoxMatiere->currentText(), shown);
        QCOMPARE(w->EditDensite->text(), QStringLiteral("4.00"));

        // Modified and saved again: it changes its own record only.
        click(w->ButtonModifier);
        typeOver(w->EditDensite, "5");
        click(w->ButtonEnregistrer);
        QVERIFY(scripted().errors.isEmpty());
        // Compared with the originals: had the stored name led to the wrong slot, the new density
        // would have ended up in P or Q.
        saved = f().readCatalogue();
        QCOMPARE(saved.size(), std::size_t(3));
        QCOMPARE(bytesOf(saved[0]), bytesOf(materials[0]));
        QCOMPARE(bytesOf(saved[1]), bytesOf(materials[1]));
        QCOMPARE(storedChars(saved[2].Reference), stored);
        QCOMPARE(saved[2].Densite, 5.0);
        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"P", "Q", shown}));
    }

    void nouveauTwice()
    {
        start(materialsNamed({"P"}));
        // The first new material is not saved before the second is made; both stay in the table
        // under the same name, and the second becomes current.
        click(w->ButtonAjouter);
        click(w->ButtonAjouter);
        QVERIFY(scripted().errors.isEmpty());
        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"P", "New Réf.", "New Réf."}));
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("New Réf."));
        QCOMPARE(int(Catalogue.NbMatieres), 3);
        QCOMPARE(int(Catalogue.IndexMatiere), 2);
        QVERIFY(Catalogue.CatalogueModifie);
        checkMode(w, true);
        // New materials live in the table alone until they are saved.
        QCOMPARE(namesOf(f().readCatalogue()), QStringList({"P"}));

        // The name finds the later one.
        typeName(w, QStringLiteral("P"));
        QCOMPARE(int(Catalogue.IndexMatiere), 0);
        typeName(w, QStringLiteral("New Réf."));
        QCOMPARE(int(Catalogue.IndexMatiere), 2);
    }

    void deleteMaterial_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("index");
        // The last record fills the gap, so the order changes: without Q, S moves from slot 3 to
        // slot 1. The page then shows the slot before the deleted one, 1 - 1 = 0, which is P.
        QTest::newRow("middle") << QStringList{"P", "Q", "R", "S"} << "Q"
                                << QStringList{"P", "S", "R"} << "P" << 0;
        // Nothing has to move here. The index goes from 3 to 2, so R is shown.
        QTest::newRow("last") << QStringList{"P", "Q", "R", "S"} << "S"
                              << QStringList{"P", "Q", "R"} << "R" << 2;
        // S moves into slot 0. There is no slot before the first, so the page goes to slot 1,
        // which holds Q.
        QTest::newRow("first") << QStringList{"P", "Q", "R", "S"} << "P"
                               << QStringList{"S", "Q", "R"} << "Q" << 1;
        // Index 1 lies beyond the count; slot 1 still holds Q, whose name then
        // selects slot 0.
        QTest::newRow("first of two")
            << QStringList{"P", "Q"} << "P" << QStringList{"Q"} << "Q" << 0;
        // Slot 1 never held a material: its name is empty.
        QTest::newRow("only") << QStringList{"P"} << "P" << QStringList{} << "" << 1;
    }
    void deleteMaterial()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, current);
        QFETCH(QStringList, list);
        QFETCH(QString, shown);
        QFETCH(int, index);
        start(materialsNamed(names));
        typeName(w, current);
        // Kept for the row that empties the list, where the page has no other material to show.
        const QString density = w->EditDensite->text();

        deleteShown();
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(
            scripted().messages[0].text,
            QStringLiteral("Souhaitez-vous réellement supprimer le matériaux %1 ?").arg(current));
        QCOMPARE(scripted().messages[0].kind, MsgKind::Confirmation);
        QCOMPARE(scripted().messages[0].buttons, MsgButton::Yes | MsgButton::No);
        QVERIFY(scripted().errors.isEmpty());

        QCOMPARE(listOf(w->ComboBoxMatiere), list);
        QCOMPARE(w->ComboBoxMatiere->currentText(), shown);
        QCOMPARE(int(Catalogue.IndexMatiere), index);
        QCOMPARE(int(Catalogue.NbMatieres), int(list.size()));
        // The table and the list must agree slot by slot, because an entry picked in the list is
        // used as an index into the table.
        for (int i = 0; i < list.size(); ++i)
            QCOMPARE(nameOf(Catalogue.Matieres[std::size_t(i)]), list[i]);
        if (list.isEmpty()) // the fields keep showing the deleted material
            QCOMPARE(w->EditDensite->text(), density);
        QVERIFY(Catalogue.CatalogueModifie);
        checkMode(w, false);
        // The deletion changes the table only; the file keeps all the names until a save.
        QCOMPARE(namesOf(f().readCatalogue()), names);
    }

    void deleteNotConfirmed_data()
    {
        QTest::addColumn<MsgButton>("answer");
        // Closing the box is reported as Cancel, a button it does not even offer; it has to count
        // as a refusal just like No.
        QTest::newRow("No, or Escape") << MsgButton::No;
        QTest::newRow("close box") << MsgButton::Cancel;
    }
    void deleteNotConfirmed()
    {
        QFETCH(MsgButton, answer);
        start(materialsNamed({"P", "Q"}));
        deleteShown(answer);
        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"P", "Q"}));
        QCOMPARE(int(Catalogue.NbMatieres), 2);
        QCOMPARE(int(Catalogue.IndexMatiere), 0);
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("P"));
        // A refused deletion must not leave the catalogue marked as changed.
        QVERIFY(!Catalogue.CatalogueModifie);
    }

    void refusedWithoutCurrent_data()
    {
        // Two ways to have no current material, each tried with both actions that need one.
        QTest::addColumn<bool>("withFile");
        QTest::addColumn<bool>("save");
        QTest::newRow("only material deleted, save") << true << true;
        QTest::newRow("only material deleted, delete") << true << false;
        QTest::newRow("no catalogue, save") << false << true;
        QTest::newRow("no catalogue, delete") << false << false;
    }
    void refusedWithoutCurrent()
    {
        QFETCH(bool, withFile);
        QFETCH(bool, save);
        if (withFile) {
            start(materialsNamed({"P"}));
            // Deleting the only material leaves the index beyond the count, so nothing is current
            // although a file was loaded.
            deleteShown();
            scripted().clearRecord();
        } else {
            startEmpty();
        }
        QVERIFY(!Catalogue.hasCurrent());
        // Noted rather than fixed, because the rows start out differently: the deletion before it
        // has already marked the catalogue as changed.
        const bool modified = Catalogue.CatalogueModifie;
        // Typing a name does not create a material. The text must outlive the refusal, so that the
        // user does not lose it.
        typeName(w, QStringLiteral("Nom tapé"));

        if (save) {
            click(w->ButtonEnregistrer);
            QCOMPARE(scripted().errors, QStringList({boxText(NoCurrentToStoreMessage)}));
        } else {
            deleteShown();
            QCOMPARE(scripted().errors, QStringList({boxText(NoCurrentToDeleteMessage)}));
        }
        QCOMPARE(w->ComboBoxMatiere->count(), 0);
        QCOMPARE(w->ComboBoxMatiere->currentText(), QStringLiteral("Nom tapé"));
        QCOMPARE(int(Catalogue.NbMatieres), 0);
        QCOMPARE(Catalogue.CatalogueModifie, modified);
        // With a file, P is still in it because its deletion was never saved. Without one, the
        // refused save must not create an empty file.
        if (withFile)
            QCOMPARE(namesOf(f().readCatalogue()), QStringList({"P"}));
        else
            QVERIFY(!QFile::exists(f().path(QStringLiteral("matiere.ref"))));
    }

    void percentage_data()
    {
        // `value` is what the gauge shows afterwards. Numbers out of range are clamped with no
        // error, 150 to 100 and -3 to 0; text that is no number keeps the old value, 60 or 40, and
        // brings up an error.
        QTest::addColumn<bool>("partA");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("error");
        QTest::newRow("A 150 clamped") << true << "150" << 100 << "";
        QTest::newRow("B -3 clamped") << false << "-3" << 0 << "";
        QTest::newRow("A leading blank") << true << " 42" << 42 << "";
        // "$" introduces a hexadecimal number: 1F is 1 * 16 + 15 = 31.
        QTest::newRow("B hexadecimal") << false << "$1F" << 31 << "";
        QTest::newRow("A trailing blank")
            << true << "42 " << 60 << "'42 ' is not a valid integer value.";
        QTest::newRow("B letters") << false << "abc" << 40 << "'abc' is not a valid integer value.";
    }
    void percentage()
    {
        QFETCH(bool, partA);
        QFETCH(QString, typed);
        QFETCH(int, value);
        QFETCH(QString, error);
        start({material("P", 1.0, 60, 40)});
        // The labels open their input box in edit mode only.
        click(w->ButtonModifier);
        PercentBar *gauge = partA ? w->GaugeA : w->GaugeB;
        PercentBar *other = partA ? w->GaugeB : w->GaugeA;
        // The two parts are independent: a new value for one must not adjust the other to make up
        // 100.
        const int otherValue = other->progress();

        scripted().answerInput(typed);
        click(partA ? w->LabelA : w->LabelB);
        QCOMPARE(scripted().inputs.size(), 1);
        QCOMPARE(scripted().inputs[0].title, QStringLiteral("Donnez moi la nouvelle valeur"));
        QCOMPARE(scripted().inputs[0].prompt, partA ? QStringLiteral("Pourcentage de la part A")
                                                    : QStringLiteral("Pourcentage de la part B"));
        // The input box opens with the value the gauge shows, so confirming it at once changes
        // nothing.
        QCOMPARE(scripted().inputs[0].text, QString::number(partA ? 60 : 40));
        QCOMPARE(gauge->progress(), value);
        QCOMPARE(other->progress(), otherValue);
        QCOMPARE(scripted().errors, error.isEmpty() ? QStringList() : QStringList({error}));

        click(w->ButtonEnregistrer);
        const std::vector<TMatiere> saved = f().readCatalogue();
        QCOMPARE(saved.size(), std::size_t(1));
        // The clamped or kept value is what reaches the file, never the raw text.
        QCOMPARE(int(partA ? saved[0].PartA : saved[0].PartB), value);
    }

    void colour()
    {
        start(materialsNamed({"P"}));
        click(w->ButtonModifier);
        scripted().answerColor(QColor(0x12, 0x34, 0x56));
        click(w->ShapeColor);
        QCOMPARE(w->ShapeColor->brushColor(), QColor(0x12, 0x34, 0x56));

        // Cancelled: the shape keeps its colour; the dialog opened on the last
        // colour it returned.
        scripted().answerColor(std::nullopt);
        click(w->ShapeColor);
        QCOMPARE(w->ShapeColor->brushColor(), QColor(0x12, 0x34, 0x56));
        // The first request is black and not the colour of the shape, because no colour had been
        // returned yet; the second starts from the one just chosen.
        QCOMPARE(scripted().colorRequests,
                 QList<QColor>({QColor(Qt::black), QColor(0x12, 0x34, 0x56)}));

        click(w->ButtonEnregistrer);
        const std::vector<TMatiere> saved = f().readCatalogue();
        QCOMPARE(saved.size(), std::size_t(1));
        // QColor(0x12, 0x34, 0x56) becomes 0x12 + 0x34 * 0x100 + 0x56 * 0x10000.
        QCOMPARE(saved[0].Couleur, std::uint32_t(0x00563412)); // red in the lowest byte
    }

    void descriptionRoundTrip()
    {
        start({material("P", 1.0, 50, 50, true, "Silicone souple. Dureté 20 Shore A.")});
        QCOMPARE(w->MemoDescription->displayedLines(),
                 QStringList({"Silicone souple.", "Dureté 20 Shore A."}));
        click(w->ButtonEnregistrer);
        const std::vector<TMatiere> saved = f().readCatalogue();
        QCOMPARE(saved.size(), std::size_t(1));
        // The lines are joined with nothing between them, so the space after "souple." is gone
        // from the file. The display does not need it: it breaks after the full stop either way,
        // as the next check shows.
        QCOMPARE(storedChars(saved[0].Description),
                 QByteArray("Silicone souple.Duret\xE9 20 Shore A."));
        QCOMPARE(w->MemoDescription->displayedLines(),
                 QStringList({"Silicone souple.", "Dureté 20 Shore A."}));
    }

    void wrappedLineComesBackWhole()
    {
        // The only full stop is at the end, so any further line on the page comes from wrapping
        // and not from the sentence rule.
        const QString line = QStringLiteral(
            "Pour moules de grande taille et pour pièces de précision en petite série, "
            "coulées sous vide dans des moules en silicone.");
        start(materialsNamed({"P"}));
        click(w->ButtonModifier);
        w->MemoApplications->setPlainText(line);
        // Makes sure of the premise: if the text fitted on one line, the test would pass without
        // showing anything.
        QVERIFY2(w->MemoApplications->displayedLines().size() > 1, "the line does not wrap");
        click(w->ButtonEnregistrer);
        const std::vector<TMatiere> saved = f().readCatalogue();
        QCOMPARE(saved.size(), std::size_t(1));
        // The line breaks of the display must not reach the file, and the spaces at which the text
        // wrapped must not be lost.
        QCOMPARE(QString::fromStdString(shortTextToUtf8(saved[0].Applications)), line);
    }

    // Leaving the drop-down, or Enter in it, is no pick: Qt would otherwise pick
    // the entry matching the text and show the stored material over the fields
    // being filled in.
    void leavingDropDownKeepsTheFields_data()
    {
        QTest::addColumn<bool>("enter");
        QTest::newRow("focus leaves") << false;
        QTest::newRow("Enter") << true;
    }
    void leavingDropDownKeepsTheFields()
    {
        QFETCH(bool, enter);
        start(materialsNamed({"P", "Q"}));
        // The new material is already in the table with its start values; the fields typed next
        // differ from it until a save. That difference is what a mistaken pick would wipe out.
        click(w->ButtonAjouter);
        w->EditDensite->setFocus();
        w->EditDensite->selectAll();
        QTest::keyClicks(w->EditDensite, "1.5");
        w->MemoDescription->setFocus();
        QTest::keyClicks(w->MemoDescription, "Souple.");

        // The text in the drop-down matches an entry of its list, which is the condition for Qt's
        // own pick on Enter or on losing the focus.
        w->ComboBoxMatiere->setFocus();
        if (enter)
            QTest::keyClick(w->ComboBoxMatiere->lineEdit(), Qt::Key_Return);
        w->ButtonEnregistrer->setFocus();

        // "1.5" as typed is the proof: a pick would have put back the stored density, shown as
        // "0.00".
        QCOMPARE(w->EditDensite->text(), QStringLiteral("1.5"));
        QCOMPARE(w->MemoDescription->displayedLines(), QStringList({"Souple."}));
        QCOMPARE(int(Catalogue.IndexMatiere), 2);
    }

    void failedSaveKeepsFileFlagAndMode()
    {
        const std::vector<TMatiere> materials = materialsNamed({"P", "Q"});
        start(materials);
        click(w->ButtonModifier);
        // The "P" matches the material already current and the rest matches none, so this renames
        // slot 0.
        typeName(w, QStringLiteral("Pierre"));

        const QString file = f().path(QStringLiteral("matiere.ref"));
        // The flag works on the name as the file system knows it, hence the encoding.
        m_immutable = std::make_unique<ImmutableFlag>(QFile::encodeName(file).toStdString());
        // Where the flag is not supported the save would succeed, and the test could say nothing
        // about a failure.
        if (!m_immutable->ok())
            QSKIP("the file system cannot make a file immutable");

        click(w->ButtonEnregistrer);
        QCOMPARE(scripted().errors, QStringList({"File access denied."}));
        const std::vector<TMatiere> onDisk = f().readCatalogue();
        // The old file has to be whole, not cut short or half written by the failed attempt.
        QCOMPARE(onDisk.size(), std::size_t(2));
        QCOMPARE(bytesOf(onDisk[0]), bytesOf(materials[0]));
        QCOMPARE(bytesOf(onDisk[1]), bytesOf(materials[1]));
        // The table holds the record; the flag and the mode stay.
        QCOMPARE(nameOf(Catalogue.Matieres[0]), QStringLiteral("Pierre"));
        QCOMPARE(listOf(w->ComboBoxMatiere), QStringList({"Pierre", "Q"}));
        // With the flag and edit mode kept, the user can save again once the obstacle is gone.
        QVERIFY(Catalogue.CatalogueModifie);
        checkMode(w, true);
    }

    // Another operator saved the catalogue after this window read it: only Yes
    // overwrites that save; No and the close box keep the file, the table, the
    // flag and the mode, with no error box.
    void otherProgramsSave_data()
    {
        QTest::addColumn<MsgButton>("answer");
        QTest::newRow("Yes overwrites") << MsgButton::Yes;
        QTest::newRow("No keeps") << MsgButton::No;
        QTest::newRow("close box keeps") << MsgButton::Cancel;
    }
    void otherProgramsSave()
    {
        QFETCH(MsgButton, answer);
        start(materialsNamed({"P", "Q"}));
        click(w->ButtonModifier);
        typeName(w, QStringLiteral("Pierre"));
        // Other names and another count, three against two, so the file shows at once whose save
        // it holds.
        const std::vector<TMatiere> theirs = materialsNamed({"R", "S", "T"});
        // Written behind the window's back after its load; the window finds out only when it
        // saves.
        f().writeCatalogue(theirs);

        scripted().answerMessage(answer);
        click(w->ButtonEnregistrer);

        QCOMPARE(scripted().messages.size(), 1);
        QCOMPARE(scripted().messages[0].text,
                 QStringLiteral("Le fichier des matières a été modifié par un autre poste depuis "
                                "son chargement. L'écraser quand même ?"));
        QCOMPARE(scripted().messages[0].kind, MsgKind::Confirmation);
        QCOMPARE(scripted().messages[0].buttons, MsgButton::Yes | MsgButton::No);
        QVERIFY(scripted().errors.isEmpty());
        // The table takes the edited record before the question is asked, so this holds for every
        // answer.
        QCOMPARE(nameOf(Catalogue.Matieres[0]), QStringLiteral("Pierre"));
        const std::vector<TMatiere> onDisk = f().readCatalogue();
        // Only a save that went through clears the flag and locks the page again.
        if (answer == MsgButton::Yes) {
            QCOMPARE(namesOf(onDisk), QStringList({"Pierre", "Q"}));
            QVERIFY(!Catalogue.CatalogueModifie);
            checkMode(w, false);
            // The file now holds this window's save: the next one asks nothing.
            click(w->ButtonEnregistrer);
            // The count is still one, so the second save asked nothing; no answer was queued for
            // it either.
            QCOMPARE(scripted().messages.size(), 1);
        } else {
            QCOMPARE(namesOf(onDisk), QStringList({"R", "S", "T"}));
            QVERIFY(Catalogue.CatalogueModifie);
            checkMode(w, true);
        }
    }

    // The drop-down's list shows every name whole: as wide as the longest one,
    // within the screen, each name's tooltip its full name. The closed
    // drop-down keeps its size and has no tooltip.
    void listShowsNamesWhole_data()
    {
        QTest::addColumn<QString>("longest");
        QTest::addColumn<bool>("widerThanTheScreen");
        QTest::newRow("a long name")
            << QStringLiteral("PU rigide de coulée sous vide, teinte ivoire type ABS") << false;
        // "Élastomère " has 11 characters, so 23 of them make 253: near the longest name a record
        // can hold, yet not cut by the storage.
        QTest::newRow("a name wider than the screen")
            << QString(QStringLiteral("Élastomère ")).repeated(23).left(255) << true;
    }
    void listShowsNamesWhole()
    {
        QFETCH(QString, longest);
        QFETCH(bool, widerThanTheScreen);
        start(materialsNamed({QStringLiteral("PU"), longest, QStringLiteral("Silicone 40")}));
        QComboBox *combo = w->ComboBoxMatiere;
        // Kept to compare with after the list has opened and closed: the width needed by the list
        // must not spread to the closed drop-down.
        const QRect closed = combo->geometry();
        QCOMPARE(closed, QRect(32, 24, 145, 27));
        QVERIFY(combo->toolTip().isEmpty());

        combo->showPopup();
        QAbstractItemView *list = combo->view();
        // The list sits in a window of its own, and that window's size decides how much of a name
        // can be seen.
        QWidget *popup = list->window();
        QTRY_VERIFY(popup->isVisible());
        const QRect screen = combo->screen()->availableGeometry();
        QVERIFY2(screen.contains(popup->geometry()), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                                    .arg(popup->x())
                                                                    .arg(popup->y())
                                                                    .arg(popup->width())
                                                                    .arg(popup->height())));
        QVERIFY(popup->width() >= combo->width());
        // The width of the bare text. The view has to be wider still, since an item also has
        // margins.
        const int longestWidth = list->fontMetrics().horizontalAdvance(longest);
        if (widerThanTheScreen) {
            // A name that cannot fit gets the full width of the screen and no more; its tooltip
            // then shows the rest.
            QCOMPARE(popup->width(), screen.width());
        } else {
            QVERIFY(popup->width() < screen.width());
            for (int row = 0; row < combo->count(); ++row) {
                const QModelIndex index = list->model()->index(row, combo->modelColumn());
                // Every row must get at least the width it asks for; with less, the end of its
                // text would be cut off.
                QVERIFY2(list->visualRect(index).width() >= list->sizeHintForIndex(index).width(),
                         qPrintable(combo->itemText(row)));
            }
            QVERIFY(list->viewport()->width() > longestWidth);
        }
        QCOMPARE(combo->geometry(), closed);

        // The full name of the item under the mouse, whatever the list's width.
        for (int row = 0; row < combo->count(); ++row) {
            const QRect item = list->visualRect(list->model()->index(row, combo->modelColumn()));
            // The event is sent straight to the view, so the test need not hold the mouse still
            // until a tooltip would appear by itself.
            QHelpEvent help(QEvent::ToolTip, item.center(),
                            list->viewport()->mapToGlobal(item.center()));
            QApplication::sendEvent(list->viewport(), &help);
            QTRY_COMPARE(QToolTip::text(), combo->itemText(row));
        }
        combo->hidePopup();
        QTRY_VERIFY(!popup->isVisible());
        QCOMPARE(combo->geometry(), closed);

        // The closed drop-down shows none.
        QToolTip::hideText();
        // Qt may take a moment to hide a tooltip. Without the wait, the one left from the list
        // could be mistaken for one of the closed drop-down.
        QTRY_VERIFY(!QToolTip::isVisible());
        QHelpEvent help(QEvent::ToolTip, combo->rect().center(),
                        combo->mapToGlobal(combo->rect().center()));
        QApplication::sendEvent(combo, &help);
        QVERIFY(!QToolTip::isVisible());
    }

    // A long name picked from the list, with the mouse or the keyboard, shows
    // from its beginning in the closed drop-down, as one the program sets.
    void pickedNameShowsItsBeginning_data()
    {
        // Both ways go through real input events, unlike the tests that raise the pick by hand,
        // because the position of the caret depends on what Qt does during a real pick.
        QTest::addColumn<bool>("mouse");
        QTest::newRow("mouse") << true;
        QTest::newRow("keyboard") << false;
    }
    void pickedNameShowsItsBeginning()
    {
        QFETCH(bool, mouse);
        const QString longName = QStringLiteral("PU transparent cristal de coulée sous vide");
        start(materialsNamed({QStringLiteral("PU"), longName}));
        clickTab(w->PageControl, MaterialPage);
        QComboBox *combo = w->ComboBoxMatiere;
        QLineEdit *line = combo->lineEdit();
        // The premise: only a name too long for the field can be shown from somewhere other than
        // its beginning.
        QVERIFY(line->fontMetrics().horizontalAdvance(longName) > line->width());
        if (mouse) {
            combo->showPopup();
            QAbstractItemView *list = combo->view();
            QTRY_VERIFY(list->window()->isVisible());
            const QRect item = list->visualRect(list->model()->index(1, combo->modelColumn()));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
            QTRY_VERIFY(!list->window()->isVisible());
        } else {
            combo->setFocus();
            // The window may receive the focus a little later, and the arrow key has to arrive
            // after that.
            QTRY_VERIFY(combo->hasFocus());
            // Down on the closed drop-down goes from the first entry to the second and counts as a
            // pick.
            QTest::keyClick(combo, Qt::Key_Down);
        }
        QCOMPARE(combo->currentText(), longName);
        // The pick must have reached the table too, and not only changed the text in the box.
        QCOMPARE(nameOf(Catalogue.Matieres[Catalogue.IndexMatiere]), longName);
        QCOMPARE(line->cursorPosition(), 0);
        // The first letters are in the box: the caret, before the first one,
        // stands at the box's left edge.
        const QRect caret = line->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // The cursor position alone does not tell how far the text is scrolled, so the caret's
        // place is measured; two average characters leave room for the field's margin.
        QVERIFY2(caret.left() < line->fontMetrics().averageCharWidth() * 2,
                 qPrintable(QString::number(caret.left())));
    }
};

QTEST_MAIN(MaterialPageTest)
#include "tst_materialpage.moc"
