// The volume page on the real window: typing and stepping the dimensions, the
// number filter of every number edit, and the volume labels.
#include "MainFixture.h"
#include "WindowDriving.h"

#include "Controls.h"
#include "PageControl.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>

#include <map>
#include <memory>

// Drives the volume page of the real main window with keystrokes and mouse clicks, then reads back
// the edits, the volume labels, and the beeps and error texts that the fixture's dialogs record.
// Before each test row init builds a new fixture; the test then calls start, which writes the
// catalogue, opens the window and keeps its pointer in w, and cleanup drops both. The helpers that
// look up widgets by name go through w, so they can be called only after start. Tables name
// widgets by strings, which lets one test body serve several edits, spinners and labels.
class VolumePageTest : public QObject
{
    Q_OBJECT

private:
    // Owns the window and the recorded dialogs for one row. A new one per row keeps text, beeps
    // and spinner counts from leaking into the next.
    std::unique_ptr<MainFixture> m_fixture;
    // Borrowed from the fixture and null until start has run. It must not outlive m_fixture.
    TMainForm *w = nullptr;

    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // Opens the window on a catalogue, then its volume page on `subPage`.
    void start(const std::vector<TMatiere> &materials, int subPage = 0)
    {
        // The catalogue goes first because the window shows its first material as it starts.
        m_fixture->writeCatalogue(materials);
        w = m_fixture->start();
        // Outer page 0 holds the volumes, and page 1 the density edit. Among the sub-pages 0 is
        // the prism, 1 the cylinder and 2 the known volume.
        w->PageControl->setActivePageIndex(0);
        w->PageControlVolume->setActivePageIndex(subPage);
    }
    // The density 1.10 given here is the text that materialPageShowsFirstMaterial looks for, so
    // the two must change together.
    void startWithMaterial(int subPage = 0)
    {
        start({material("Résine PU", 1.10, 60, 40)}, subPage);
    }

    bool materialPageShowsFirstMaterial() const
    {
        return w->EditDensite->text() == QStringLiteral("1.10");
    }

    // Gives null for an unknown name. The tests use the result unchecked, so a name in a table has
    // to match a key here exactly.
    QLineEdit *edit(const QString &name) const
    {
        // Built anew on each call, because the widgets belong to the current row's window and a
        // kept map would hold pointers to a deleted one.
        const std::map<QString, QLineEdit *> edits = {
            {"EditLongueur", w->EditLongueur},
            {"EditLargeur", w->EditLargeur},
            {"EditHauteur", w->EditHauteur},
            {"EditDiametre", w->EditDiametre},
            {"EditHauteurCylindre", w->EditHauteurCylindre},
            {"EditVolumeConnu", w->EditVolumeConnu},
            {"EditDensite", w->EditDensite}};
        const auto found = edits.find(name);
        return found == edits.end() ? nullptr : found->second;
    }

    // The keys follow the spelling of the members, including the double l of
    // UpDownHauteurCyllindre. The matching edit is written with one l.
    SpinButton *spinner(const QString &name) const
    {
        const std::map<QString, SpinButton *> spinners = {
            {"UpDownLongueur", w->UpDownLongueur},
            {"UpDownLargeur", w->UpDownLargeur},
            {"UpDownHauteur", w->UpDownHauteur},
            {"UpDownDiametre", w->UpDownDiametre},
            {"UpDownHauteurCyllindre", w->UpDownHauteurCyllindre}};
        const auto found = spinners.find(name);
        return found == spinners.end() ? nullptr : found->second;
    }

    // Any name other than Volume_Cylindre gives the prism's label, so a misspelt name is not
    // noticed here.
    QLabel *volumeLabel(const QString &name) const
    {
        return name == QStringLiteral("Volume_Cylindre") ? w->Volume_Cylindre : w->Volume_prisme;
    }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        // Cleared before the fixture goes, so that w does not point at a destroyed window.
        w = nullptr;
        m_fixture.reset();
    }

    void labelsBeforeAnyInput_data()
    {
        QTest::addColumn<bool>("withMaterial");
        QTest::addColumn<QString>("prism");
        QTest::addColumn<QString>("cylinder");
        // Nothing has been computed yet, so both labels keep their first text, "0 mm^3". Two
        // decimals, as in "0.00 mm^3", are the sign that a change handler has run.
        QTest::newRow("empty catalogue") << false << "0 mm^3"
                                         << "0 mm^3";
        // The density shown at start runs the prism's change handler.
        QTest::newRow("a material shown") << true << "0.00 mm^3"
                                          << "0 mm^3";
    }
    void labelsBeforeAnyInput()
    {
        QFETCH(bool, withMaterial);
        QFETCH(QString, prism);
        QFETCH(QString, cylinder);
        if (withMaterial)
            startWithMaterial();
        else
            start({});
        // The expected "0.00 mm^3" depends on the density being filled in at start; without that
        // the row would test nothing, so it is skipped.
        if (withMaterial && !materialPageShowsFirstMaterial())
            QSKIP("the material page does not show the first material at start yet");
        QCOMPARE(w->Volume_prisme->text(), prism);
        QCOMPARE(w->Volume_Cylindre->text(), cylinder);
        // EditDensite is left out, since its text depends on whether a material is shown.
        for (const char *name : {"EditLongueur", "EditLargeur", "EditHauteur", "EditDiametre",
                                 "EditHauteurCylindre", "EditVolumeConnu"})
            QCOMPARE(edit(name)->text(), QStringLiteral("0"));
    }

    void prismFollowsEachKeystroke()
    {
        start({});
        typeOver(w->EditLongueur, "10");
        // Height and width are still 0, so the product is 0, but the label already has its two
        // decimals.
        QCOMPARE(w->Volume_prisme->text(), QStringLiteral("0.00 mm^3"));
        typeOver(w->EditHauteur, "30");
        typeOver(w->EditLargeur, "2");
        // 10 x 30 x 2 gives 600. The width is typed last, so the next key can extend it.
        QCOMPARE(w->Volume_prisme->text(), QStringLiteral("600.00 mm^3"));
        // typeKeys adds to the text where typeOver replaces it: "2" becomes "20" and the volume
        // grows tenfold to 6000.
        typeKeys(w->EditLargeur, "0");
        QCOMPARE(w->Volume_prisme->text(), QStringLiteral("6000.00 mm^3"));
        // The first text of the label, still without decimals, shows that the cylinder was not
        // recomputed.
        QCOMPARE(w->Volume_Cylindre->text(), QStringLiteral("0 mm^3"));
        QCOMPARE(scripted().beeps, 0);
    }

    void cylinder_data()
    {
        QTest::addColumn<QString>("diameter");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("label");
        // The volume is pi/4 x diameter² x height: 0.785398 x 100 x 100 = 7853.98.
        QTest::newRow("diameter 10, height 100") << "10"
                                                 << "100"
                                                 << "7853.98 mm^3";
        // Catches exchanged operands, since only the diameter is squared: 0.785398 x 10000 x 10 =
        // 78539.82.
        QTest::newRow("swapped") << "100"
                                 << "10"
                                 << "78539.82 mm^3";
        // 0.785398 x 6.25 x 4 = 19.635 before rounding; the unrounded value is 19.63495, hence
        // 19.63.
        QTest::newRow("decimal diameter") << "2.5"
                                          << "4"
                                          << "19.63 mm^3";
    }
    void cylinder()
    {
        QFETCH(QString, diameter);
        QFETCH(QString, height);
        QFETCH(QString, label);
        // Opens the cylinder's sub-page, as keystrokes are meant for a visible edit.
        start({}, 1);
        typeOver(w->EditDiametre, diameter);
        typeOver(w->EditHauteurCylindre, height);
        QCOMPARE(w->Volume_Cylindre->text(), label);
        QCOMPARE(w->Volume_prisme->text(), QStringLiteral("0 mm^3"));
    }

    // What the filter leaves in the edit, typed key by key into each number edit.
    void numberFilter_data()
    {
        QTest::addColumn<QString>("editName");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret"); // -1: the whole text ends selected
        QTest::addColumn<int>("beeps");

        // The typed comma turns into a point without a beep, and the caret ends after it, at 3 in
        // "12.".
        for (const char *name : {"EditLongueur", "EditLargeur", "EditHauteur", "EditDiametre",
                                 "EditHauteurCylindre", "EditVolumeConnu", "EditDensite"})
            QTest::addRow("comma after 12 in %s", name) << name << "12,"
                                                        << "12." << 3 << 0;
        QTest::newRow("then 5 gives 12.5") << "EditLongueur"
                                           << "12,5"
                                           << "12.5" << 4 << 0;
        // Two steps left from the end of "125" put the caret after the 1. The point goes in there
        // and the caret stays just behind it, at 2, instead of jumping to the end.
        QTest::newRow("comma in the middle") << "EditDiametre"
                                             << "125<Left><Left>,"
                                             << "1.25" << 2 << 0;
        // The filter judges characters, not the number as a whole: a second point passes silently,
        // although "1.5.3" cannot be read as a value.
        QTest::newRow("second comma") << "EditVolumeConnu"
                                      << "1,5,3"
                                      << "1.5.3" << 5 << 0;
        // A refused character is not taken out. It stays in the text, one beep sounds and the
        // whole text is selected.
        QTest::newRow("letter") << "EditHauteur"
                                << "30a"
                                << "30a" << -1 << 1;
        QTest::newRow("blank") << "EditHauteur"
                               << "3 "
                               << "3 " << -1 << 1;
        // A minus is refused like a letter even though "-5" still reads as a number, and the prism
        // does count it as one.
        QTest::newRow("leading minus") << "EditHauteur"
                                       << "5<Home>-"
                                       << "-5" << -1 << 1;
        QTest::newRow("letter after a comma") << "EditLargeur"
                                              << "1,a"
                                              << "1.a" << -1 << 1;
        QTest::newRow("letter in the density") << "EditDensite"
                                               << "1x"
                                               << "1x" << -1 << 1;
        // The nested run beeps for the letter and selects all; the outer run
        // then puts the caret, beeps again, and selects nothing: the letter
        // stands before the comma.
        QTest::newRow("comma after a letter") << "EditHauteurCylindre"
                                              << "5a<End>,"
                                              << "5a." << 3 << 3;
    }
    void numberFilter()
    {
        QFETCH(QString, editName);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(int, beeps);
        // Picks the sub-page that holds the edit. EditDensite falls to 0 here and is brought into
        // view just below.
        start({}, editName == "EditDiametre" || editName == "EditHauteurCylindre" ? 1
                  : editName == "EditVolumeConnu"                                 ? 2
                                                                                  : 0);
        QLineEdit *target = edit(editName);
        // The density sits on another outer page and has to be made writable before any key can
        // reach it.
        if (target == w->EditDensite) {
            w->PageControl->setActivePageIndex(1);
            w->EditDensite->setReadOnly(false);
        }
        typeOver(target, keys);
        QCOMPARE(target->text(), text);
        // A refusal leaves everything selected; otherwise nothing is selected and the caret
        // position counts.
        if (caret == -1) {
            QCOMPARE(target->selectedText(), text);
        } else {
            QVERIFY(!target->hasSelectedText());
            QCOMPARE(target->cursorPosition(), caret);
        }
        // For "5a<End>," the total is 3: one beep for the letter, then two for the comma, whose
        // correction runs the handler a second time.
        QCOMPARE(scripted().beeps, beeps);
        // The next key typed replaces a wholly selected text.
        if (caret == -1) {
            // Shows why the selection matters: the refused text disappears with the next key
            // instead of having to be deleted.
            typeKeys(target, "7");
            QCOMPARE(target->text(), QStringLiteral("7"));
        }
    }

    // A text that does not read counts as 0 in the volume; one that still
    // reads counts with its value.
    void prismReadsFilteredText_data()
    {
        QTest::addColumn<QString>("heightKeys");
        QTest::addColumn<QString>("label");
        // Length is 10 and width 20 in these rows, so the label shows 200 times the height. "30a"
        // does not read and gives 0.
        QTest::newRow("letter") << "30a"
                                << "0.00 mm^3";
        // -5 x 200 = -1000. The volume is not held at zero, unlike a dimension stepped with an
        // arrow.
        QTest::newRow("leading minus") << "5<Home>-"
                                       << "-1000.00 mm^3";
        // The e typed between the digits makes "2e5", which reads as 200000, and 200000 x 200 =
        // 40000000.
        QTest::newRow("exponent") << "25<Left>e"
                                  << "40000000.00 mm^3";
        QTest::newRow("two points") << "1,5,3"
                                    << "0.00 mm^3";
        QTest::newRow("lone point") << ","
                                    << "0.00 mm^3";
    }
    void prismReadsFilteredText()
    {
        QFETCH(QString, heightKeys);
        QFETCH(QString, label);
        start({});
        typeOver(w->EditLongueur, "10");
        typeOver(w->EditLargeur, "20");
        typeOver(w->EditHauteur, heightKeys);
        QCOMPARE(w->Volume_prisme->text(), label);
        // Text that cannot be read is no error: it gives a zero volume without a box.
        QVERIFY(scripted().errors.isEmpty());
    }

    // One click on a real arrow of each spinner; the other dimensions read 1
    // (the cylinder's diameter 2), so that the label shows the stepped value.
    void spinnerStep_data()
    {
        QTest::addColumn<QString>("spinnerName");
        QTest::addColumn<QString>("editName");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");

        // A step is worth 5 and the result is written with two decimals: 12 + 5 = "17.00". The
        // other two sides are 1, so the label repeats it.
        QTest::newRow("12 up") << "UpDownLongueur"
                               << "EditLongueur"
                               << "12" << true << "17.00"
                               << "17.00 mm^3";
        QTest::newRow("12 down") << "UpDownLongueur"
                                 << "EditLongueur"
                                 << "12" << false << "7.00"
                                 << "7.00 mm^3";
        QTest::newRow("0 up") << "UpDownLargeur"
                              << "EditLargeur"
                              << "0" << true << "5.00"
                              << "5.00 mm^3";
        QTest::newRow("5 up") << "UpDownLargeur"
                              << "EditLargeur"
                              << "5" << true << "10.00"
                              << "10.00 mm^3";
        QTest::newRow("5 down") << "UpDownLargeur"
                                << "EditLargeur"
                                << "5" << false << "0.00"
                                << "0.00 mm^3";
        QTest::newRow("3 up") << "UpDownHauteur"
                              << "EditHauteur"
                              << "3" << true << "8.00"
                              << "8.00 mm^3";
        // 3 - 5 would be -2; the stepped value stops at 0.
        QTest::newRow("3 down") << "UpDownHauteur"
                                << "EditHauteur"
                                << "3" << false << "0.00"
                                << "0.00 mm^3";
        // 5.01 - 5 = 0.01 stays, so the lower limit is zero itself and not one whole step.
        QTest::newRow("5.01 down") << "UpDownHauteur"
                                   << "EditHauteur"
                                   << "5.01" << false << "0.01"
                                   << "0.01 mm^3";
        // A negative start is also brought up to 0 by a step down, not left at -3.
        QTest::newRow("-3 down") << "UpDownHauteur"
                                 << "EditHauteur"
                                 << "-3" << false << "0.00"
                                 << "0.00 mm^3";
        // Unreadable text counts as 0, so a step up gives 5. With height 1 the volume is 0.785398
        // x 25 = 19.63.
        QTest::newRow("abc up") << "UpDownDiametre"
                                << "EditDiametre"
                                << "abc" << true << "5.00"
                                << "19.63 mm^3";
        QTest::newRow("abc down") << "UpDownDiametre"
                                  << "EditDiametre"
                                  << "abc" << false << "0.00"
                                  << "0.00 mm^3";
        // Diameter 2 makes the base area pi, so the label is pi x 17 = 53.41.
        QTest::newRow("cylinder height 12 up") << "UpDownHauteurCyllindre"
                                               << "EditHauteurCylindre"
                                               << "12" << true << "17.00"
                                               << "53.41 mm^3";
        QTest::newRow("cylinder height 12 down") << "UpDownHauteurCyllindre"
                                                 << "EditHauteurCylindre"
                                                 << "12" << false << "7.00"
                                                 << "21.99 mm^3";
    }
    void spinnerStep()
    {
        QFETCH(QString, spinnerName);
        QFETCH(QString, editName);
        QFETCH(QString, start);
        QFETCH(bool, up);
        QFETCH(QString, text);
        QFETCH(QString, label);
        // "Cyl" is short enough to match the member's spelling with its double l.
        const bool cylinder = spinnerName.contains("Diametre") || spinnerName.contains("Cyl");
        // The fetched column named start hides the method, hence this->.
        this->start({}, cylinder ? 1 : 0);
        if (cylinder) {
            typeOver(w->EditDiametre, "2");
            typeOver(w->EditHauteurCylindre, "1");
        } else {
            typeOver(w->EditLongueur, "1");
            typeOver(w->EditLargeur, "1");
            typeOver(w->EditHauteur, "1");
        }
        // Comes after the dimensions above, since it replaces the 1 or 2 just typed. Setting it
        // whole also puts "abc" in place without a refusal that selects the text between two keys.
        edit(editName)->setText(start);
        SpinButton *spin = spinner(spinnerName);
        QTest::mouseClick(up ? spin->upArrow() : spin->downArrow(), Qt::LeftButton);
        QCOMPARE(edit(editName)->text(), text);
        QCOMPARE(volumeLabel(cylinder ? "Volume_Cylindre" : "Volume_prisme")->text(), label);
        QVERIFY(scripted().errors.isEmpty());
    }

    // The spinner counts its own steps from -100 to 100, whatever the edit reads.
    void spinnerUpperBound()
    {
        start({});
        SpinButton *spin = w->UpDownLongueur;
        for (int i = 0; i < 100; ++i)
            QTest::mouseClick(spin->upArrow(), Qt::LeftButton);
        // 100 steps of 5 from 0 give 500, and the spinner's own count now stands at its limit of
        // 100.
        QCOMPARE(w->EditLongueur->text(), QStringLiteral("500.00"));
        typeOver(w->EditLongueur, "7");
        QTest::mouseClick(spin->upArrow(), Qt::LeftButton);
        // The text is still "7" and not "7.00": at the limit the click does not touch the edit,
        // although typing has lowered the value.
        QCOMPARE(w->EditLongueur->text(), QStringLiteral("7"));
        QTest::mouseClick(spin->downArrow(), Qt::LeftButton);
        // The count drops to 99 and 7 - 5 = 2, which also makes room for the step up that follows.
        QCOMPARE(w->EditLongueur->text(), QStringLiteral("2.00"));
        QTest::mouseClick(spin->upArrow(), Qt::LeftButton);
        QCOMPARE(w->EditLongueur->text(), QStringLiteral("7.00"));
    }

    void spinnerLowerBound()
    {
        start({}, 1);
        SpinButton *spin = w->UpDownHauteurCyllindre;
        // Starts high enough for 100 steps down to end at 500, so that the stop at zero cannot be
        // mistaken for the spinner's own limit.
        typeOver(w->EditHauteurCylindre, "1000");
        for (int i = 0; i < 100; ++i)
            QTest::mouseClick(spin->downArrow(), Qt::LeftButton);
        QCOMPARE(w->EditHauteurCylindre->text(), QStringLiteral("500.00"));
        QTest::mouseClick(spin->downArrow(), Qt::LeftButton);
        // The count is at -100, so this click changes nothing even though the value could still go
        // down.
        QCOMPARE(w->EditHauteurCylindre->text(), QStringLiteral("500.00"));
        QTest::mouseClick(spin->upArrow(), Qt::LeftButton);
        QCOMPARE(w->EditHauteurCylindre->text(), QStringLiteral("505.00"));
    }

    // EditDensite runs the prism's change handler: the density is filtered and
    // the prism label recomputed from the prism edits.
    void densityEditSharesPrismHandler_data()
    {
        QTest::addColumn<QString>("prismKeys"); // typed into all three prism edits
        QTest::addColumn<QString>("labelBefore");
        QTest::addColumn<QString>("labelAfter");
        // No prism edit has changed, so the label still has its first text. Typing the density
        // then computes 0 x 0 x 0.
        QTest::newRow("prism untouched") << QString() << "0 mm^3"
                                         << "0.00 mm^3";
        // 10 x 10 x 10 = 1000 before and after: the density starts the computation but is not a
        // factor in it.
        QTest::newRow("prism 10 x 10 x 10") << "10"
                                            << "1000.00 mm^3"
                                            << "1000.00 mm^3";
    }
    void densityEditSharesPrismHandler()
    {
        QFETCH(QString, prismKeys);
        QFETCH(QString, labelBefore);
        QFETCH(QString, labelAfter);
        start({});
        if (!prismKeys.isEmpty()) {
            typeOver(w->EditLongueur, prismKeys);
            typeOver(w->EditLargeur, prismKeys);
            typeOver(w->EditHauteur, prismKeys);
        }
        QCOMPARE(w->Volume_prisme->text(), labelBefore);
        w->PageControl->setActivePageIndex(1);
        // A read-only edit would ignore the keys, and the handler would not run.
        w->EditDensite->setReadOnly(false);
        typeOver(w->EditDensite, "1,2");
        QCOMPARE(w->EditDensite->text(), QStringLiteral("1.2"));
        QCOMPARE(w->Volume_prisme->text(), labelAfter);
        QCOMPARE(scripted().beeps, 0);
    }

    // The error box shows the overflow once; the label keeps what it showed
    // before the keystroke and never shows an infinity.
    void overflow_data()
    {
        QTest::addColumn<QString>("setupL"); // set by the program before typing
        QTest::addColumn<QString>("setupH");
        QTest::addColumn<QString>("editName");
        QTest::addColumn<QString>("prepareKeys");
        QTest::addColumn<QString>("finalKeys");
        QTest::addColumn<QString>("labelName");

        // The caret is placed after the 1 of "1200", so one final e makes "1e200". The product
        // 1e200 x 1e200 is beyond a double, whose largest value is about 1.8e308, while both
        // factors are within range.
        QTest::newRow("1e200 x 1e200 x 1") << "1e200"
                                           << "1"
                                           << "EditLargeur"
                                           << "1200<Home><Right>"
                                           << "e"
                                           << "Volume_prisme";
        // Here the number alone is out of range. The other sides are 0, so the failure must come
        // from reading the text and not from the product being large.
        QTest::newRow("1e400 typed") << ""
                                     << ""
                                     << "EditLongueur"
                                     << "1400<Home><Right>"
                                     << "e"
                                     << "Volume_prisme";
        // 400 nines are already beyond a double while they are being prepared, so errors exist
        // before the final key. That is why the test counts the increase.
        QTest::newRow("400 integer digits") << ""
                                            << ""
                                            << "EditHauteur" << QString(400, u'9') << "9"
                                            << "Volume_prisme";
        // The corrected text overflows in the nested run; the outer run ends too.
        QTest::newRow("corrected comma overflows") << ""
                                                   << ""
                                                   << "EditLongueur"
                                                   << "1400<Home><Right>e<Home><Right>"
                                                   << ","
                                                   << "Volume_prisme";
        // The diameter is squared, so 1e200 overflows by itself. The height is still 0, and
        // infinity times 0 would be "nan", which the last check looks for.
        QTest::newRow("cylinder diameter 1e200") << ""
                                                 << ""
                                                 << "EditDiametre"
                                                 << "1200<Home><Right>"
                                                 << "e"
                                                 << "Volume_Cylindre";
    }
    void overflow()
    {
        QFETCH(QString, setupL);
        QFETCH(QString, setupH);
        QFETCH(QString, editName);
        QFETCH(QString, prepareKeys);
        QFETCH(QString, finalKeys);
        QFETCH(QString, labelName);
        start({}, labelName == QStringLiteral("Volume_Cylindre") ? 1 : 0);
        QLabel *label = volumeLabel(labelName);
        if (!setupH.isEmpty())
            w->EditHauteur->setText(setupH);
        if (!setupL.isEmpty())
            w->EditLongueur->setText(setupL);
        QLineEdit *target = edit(editName);
        typeOver(target, prepareKeys);
        // Taken after the preparation, which may have changed the label and raised errors of its
        // own.
        const QString before = label->text();
        const qsizetype errorsBefore = scripted().errors.size();

        typeKeys(target, finalKeys);
        // Exactly one more box for one key, also where a corrected comma runs the handler twice.
        QCOMPARE(scripted().errors.size(), errorsBefore + 1);
        QCOMPARE(scripted().errors.last(), QStringLiteral("Floating point overflow."));
        QCOMPARE(label->text(), before);
        QVERIFY(!label->text().contains("inf", Qt::CaseInsensitive));
        QVERIFY(!label->text().contains("nan", Qt::CaseInsensitive));
    }

    // Holding an arrow whose step fails: one error box, and the arrow is
    // released, so the repeat stops instead of stacking a box every 100 ms.
    void heldArrowStopsAtError_data()
    {
        QTest::addColumn<QString>("editName");
        QTest::addColumn<QString>("spinnerName");
        QTest::addColumn<bool>("up");
        QTest::newRow("length, up") << "EditLongueur"
                                    << "UpDownLongueur" << true;
        // A step down fails as well, because the text has to be read before anything is
        // subtracted.
        QTest::newRow("height, down") << "EditHauteur"
                                      << "UpDownHauteur" << false;
        QTest::newRow("cylinder diameter, up") << "EditDiametre"
                                               << "UpDownDiametre" << true;
    }
    void heldArrowStopsAtError()
    {
        QFETCH(QString, editName);
        QFETCH(QString, spinnerName);
        QFETCH(bool, up);
        start({}, editName == QStringLiteral("EditDiametre") ? 1 : 0);
        QLineEdit *target = edit(editName);
        const QString overflowing = QString(400, u'9');
        target->setText(overflowing); // its own change event shows the overflow
        // Forgets the error that setting the text has just raised, so the counts below concern the
        // arrow alone.
        scripted().clearRecord();

        SpinButton *spin = spinner(spinnerName);
        QToolButton *arrow = up ? spin->upArrow() : spin->downArrow();
        // Pressed and held, as the button's auto-repeat runs only while it is down.
        QTest::mousePress(arrow, Qt::LeftButton);
        // Long enough for several repeats after the first delay.
        QTest::qWait(arrow->autoRepeatDelay() + 6 * arrow->autoRepeatInterval());
        QCOMPARE(scripted().errors, QStringList({"Floating point overflow."}));
        // The mouse button has not been let go yet, so the arrow was released by the failure and
        // not by the user.
        QVERIFY(!arrow->isDown());
        QTest::mouseRelease(arrow, Qt::LeftButton);
        // Letting go of the mouse must not count as one more click.
        QCOMPARE(scripted().errors.size(), 1);
        // The failed step leaves the text as it was, all 400 nines of it.
        QCOMPARE(target->text(), overflowing);

        // The arrow works again once the text reads.
        typeOver(target, "10");
        QTest::mouseClick(arrow, Qt::LeftButton);
        // 10 + 5 or 10 - 5: the earlier failure has not disabled the spinner in either direction.
        QCOMPARE(target->text(), up ? QStringLiteral("15.00") : QStringLiteral("5.00"));
        QCOMPARE(scripted().errors.size(), 1);
    }

    void switchingSubPagesChangesNothing()
    {
        start({});
        typeOver(w->EditLongueur, "10");
        typeOver(w->EditLargeur, "20");
        typeOver(w->EditHauteur, "30");
        w->PageControlVolume->setActivePageIndex(1);
        typeOver(w->EditDiametre, "10");
        typeOver(w->EditHauteurCylindre, "100");
        w->PageControlVolume->setActivePageIndex(2);
        typeOver(w->EditVolumeConnu, "1,5");

        // Volume_Cylindre must stay last, because the check on before.last() reads its label.
        QList<QWidget *> watched = {w->EditLongueur,  w->EditLargeur,         w->EditHauteur,
                                    w->EditDiametre,  w->EditHauteurCylindre, w->EditVolumeConnu,
                                    w->Volume_prisme, w->Volume_Cylindre};
        // Reads the widgets afresh on each call. Whatever is not a line edit is taken for a label,
        // so a widget of another type cannot be added to the list without a branch of its own.
        auto texts = [&] {
            QStringList all;
            for (QWidget *widget : watched) {
                if (auto *e = qobject_cast<QLineEdit *>(widget))
                    all << e->text();
                else
                    all << qobject_cast<QLabel *>(widget)->text();
            }
            return all;
        };
        const QStringList before = texts();
        // Makes sure that real results are being watched: 0.785398 x 10² x 100 = 7853.98, not a
        // first text that would stay the same anyway.
        QCOMPARE(before.last(), QStringLiteral("7853.98 mm^3"));
        // The page was left on 2, and no two neighbours in 2, 0, 1, 0, 2, 1 are equal, so each
        // click really changes the sub-page.
        for (int subPage : {0, 1, 0, 2, 1}) {
            clickTab(w->PageControlVolume, subPage);
            QCOMPARE(w->PageControlVolume->activePageIndex(), subPage);
            QCOMPARE(texts(), before);
        }
        // Clicking the inner tabs must leave the outer page control on the volume page.
        QCOMPARE(w->PageControl->activePageIndex(), 0);
        QVERIFY(scripted().errors.isEmpty());
    }
};

// Provides the application object that the widgets need. The .moc include must stay, since the
// Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(VolumePageTest)
#include "tst_volumepage.moc"
