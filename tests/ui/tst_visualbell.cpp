// The visual bell: a key that a field refuses sounds the alert and flashes the
// field, on every field of the window that refuses keys.
#include "MainFixture.h"
#include "WindowDriving.h"

#include "VisualBell.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

class VisualBellTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainFixture> m_fixture;

    ScriptedDialogs &scripted() { return m_fixture->dialogs; }

    // Shows the page and the sub-page that hold `field`, unlocked.
    QLineEdit *reach(TMainForm *w, const QString &field)
    {
        auto *line = w->findChild<QLineEdit *>(field);
        if (!line)
            return nullptr;
        if (line == w->EditDensite) {
            click(w->ButtonModifier);
        } else if (line->window() == w && w->TabSheetResultat->isAncestorOf(line)) {
            clickTab(w->PageControl, ResultPage);
        } else {
            clickTab(w->PageControl, VolumePage);
            for (int page = 0; page < w->PageControlVolume->count(); ++page)
                if (w->PageControlVolume->widget(page)->isAncestorOf(line))
                    clickTab(w->PageControlVolume, page);
        }
        return line;
    }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        QCOMPARE(m_fixture->dialogs.unusedAnswers(), 0);
        m_fixture.reset();
    }

    // The refused key beeps and flashes its field; the field keeps the focus
    // and, under the number filter, its whole text selected for the next key.
    // A key taken neither beeps nor flashes.
    void everyFieldThatBeepsFlashes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<bool>("selectsAll"); // the number filter's refusal

        for (const char *name : {"EditLongueur", "EditLargeur", "EditHauteur", "EditDiametre",
                                 "EditHauteurCylindre", "EditVolumeConnu", "EditDensite"}) {
            QTest::addRow("%s, a letter", name) << name << "x" << true << true;
            QTest::addRow("%s, a digit", name) << name << "5" << false << false;
        }
        for (const char *name : {"EditPieces", "EditPertes", "EditResidu"}) {
            QTest::addRow("%s, a letter", name) << name << "x" << true << false;
            QTest::addRow("%s, a digit", name) << name << "5" << false << false;
        }
        QTest::newRow("EditPieces, a decimal point") << "EditPieces"
                                                     << "." << true << false;
    }
    void everyFieldThatBeepsFlashes()
    {
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(bool, refused);
        QFETCH(bool, selectsAll);

        m_fixture->writeCatalogue({material("Résine PU", 1.10, 60, 40)});
        TMainForm *w = m_fixture->start();
        QLineEdit *line = reach(w, field);
        QVERIFY(line);
        QVERIFY(line->isVisible());
        line->setFocus();
        line->selectAll();
        scripted().clearRecord();
        QTest::keyClicks(line, key);

        QCOMPARE(scripted().beeps > 0, refused);
        QCOMPARE(isFlashing(line), refused);
        QCOMPARE(QApplication::focusWidget(), line);
        if (selectsAll)
            QCOMPARE(line->selectedText(), line->text());
        if (refused)
            QTRY_VERIFY_WITH_TIMEOUT(!isFlashing(line), 5 * VisualBellMilliseconds);
    }

    // The flash inverts the field and draws a frame three pixels thick, where
    // the field's own frame is one: it shows without telling colours apart.
    // Afterwards the field looks as it did.
    void flashChangesTheFrame()
    {
        QWidget window;
        auto *line = new QLineEdit(QStringLiteral("1234"), &window);
        line->setGeometry(10, 10, 121, 27);
        window.resize(200, 60);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage before = line->grab().toImage();

        ringBell(line);
        QCOMPARE(scripted().beeps, 1);
        QVERIFY(isFlashing(line));
        const QImage during = line->grab().toImage();
        QCOMPARE(during.size(), before.size());
        const int middle = before.height() / 2;
        const QRgb frame = during.pixel(0, middle);
        for (int x = 0; x < 3; ++x) {
            QCOMPARE(during.pixel(x, middle), frame);
            QCOMPARE(during.pixel(before.width() - 1 - x, middle), frame);
            QCOMPARE(during.pixel(before.width() / 2, x), frame);
        }
        // Inside the frame the field is inverted: white becomes black.
        const QPoint inside(before.width() - 8, middle);
        QCOMPARE(qGray(before.pixel(inside)), 255);
        QCOMPARE(qGray(during.pixel(inside)), 0);
        QVERIFY(before.pixel(2, middle) != frame);
        // The field keeps its text and takes no click through the flash.
        QCOMPARE(line->text(), QStringLiteral("1234"));

        QTRY_VERIFY_WITH_TIMEOUT(!isFlashing(line), 5 * VisualBellMilliseconds);
        QCOMPARE(line->grab().toImage(), before);

        // A second refusal flashes again.
        ringBell(line);
        QVERIFY(isFlashing(line));
        QCOMPARE(scripted().beeps, 2);
    }
};

QTEST_MAIN(VisualBellTest)
#include "tst_visualbell.moc"
