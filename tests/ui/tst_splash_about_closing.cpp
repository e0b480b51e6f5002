// The splash window, the About box, the first activation and the closing question.

#include "About.h"
#include "Fonts.h"
#include "ImmutableFlag.h"
#include "Main.h"
#include "MainFixture.h"
#include "SplashScreen.h"
#include "StreamedPicture.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

namespace {

// A splash period short enough for a test to see a few ticks.
constexpr int ShortTick = 20;

// Waits until the splash's timer has ticked `ticks` more times.
bool waitForTicks(TFormSplashScreen &splash, int ticks)
{
    QSignalSpy spy(splash.Timer1, &QTimer::timeout);
    // Waiting runs the event loop, without which the timer could not fire. After 5 s it gives up
    // and returns false, which callers wrap in QVERIFY.
    return QTest::qWaitFor([&] { return spy.count() >= ticks; }, 5000);
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty one. Two failed reads
    // would therefore compare equal, which is why closing() first checks that its reference copy
    // is not empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString ClosingQuestion =
    QStringLiteral("Le fichier des Matières a été modifié, voulez-vous enregistrer ?");

// The main window on a catalogue of two materials, the first one shown.
TMainForm *startOnTwoMaterials(MainFixture &f)
{
    f.writeCatalogue({material("Résine PU", 1.10, 60, 40), material("Silicone", 1.05, 90, 10)});
    return f.start();
}

// Switches the material page to edit mode ("Modifier") and changes the
// density shown, so that a save gives a file that differs from the one read.
void editDensity(TMainForm *w, const QString &density)
{
    w->ButtonModifier->click();
    w->EditDensite->setText(density);
}

// Checks that the closing question was asked `times` times, each time as it should be.
void verifyQuestions(const ScriptedDialogs &dialogs, int times)
{
    // Counts the whole record and not just the latest request, so a second close in the same test
    // expects 2. A failed QCOMPARE returns from this helper only: the test is marked as failed,
    // but its remaining lines still run.
    QCOMPARE(dialogs.messages.size(), times);
    for (const ScriptedDialogs::Message &message : dialogs.messages) {
        QCOMPARE(message.text, ClosingQuestion);
        QCOMPARE(message.kind, MsgKind::Warning);
        QCOMPARE(message.buttons, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
    }
}

} // namespace

// The splash and About tests build their own window on the stack and bring it up with open() or
// show(), which return at once, so that checks can follow while it is visible. The main-window
// tests go through a MainFixture, where modal windows and messages are recorded and answered from
// a queue filled beforehand; they also read the globals Catalogue, PremiereActivation and
// AboutBox. The closing question appears inside close() or click(), so its answer is queued before
// the request that needs it.
class TestSplashAboutClosing : public QObject
{
    Q_OBJECT
private slots:
    // ---- The splash window on its own ----
    void splashLayout();
    void splashCentredOnDesktopWhenShown();
    void splashTickEndsModalShowing();
    void splashTickWhileHiddenChangesNothing();

    // ---- The About box on its own ----
    void aboutFrame();
    void aboutControls_data();
    void aboutControls();
    void aboutEscapeDoesNotClose();
    void aboutCloses_data();
    void aboutCloses();
    void aboutOpensManyTimes();
    void aboutKeepsPositionBetweenShowings();

    // ---- On the main window ----
    void firstActivationShowsSplashOnce();
    void aboutButtonRunsAboutBox();
    void closing_data();
    void closing();
    void closingYesSavesAndCloses();
    void closingYesOnUnwritableFileKeepsWindowAndAsksAgain();
    void closingYesKeepingAnotherProgramsSaveKeepsWindow();
};

void TestSplashAboutClosing::splashLayout()
{
    TFormSplashScreen splash;
    QCOMPARE(splash.objectName(), QStringLiteral("FormSplashScreen"));
    QCOMPARE(splash.windowTitle(), QStringLiteral("FormSplashScreen"));
    QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(splash.windowType(), Qt::Dialog);
    QCOMPARE(splash.size(), QSize(792, 586));
    QVERIFY(splash.isHidden());

    QVERIFY(splash.Image1);
    QCOMPARE(splash.Image1->objectName(), QStringLiteral("Image1"));
    QCOMPARE(splash.Image1->parentWidget(), &splash);
    QCOMPARE(splash.Image1->geometry(), QRect(22, 16, 750, 550));
    // Unscaled, so the pixel comparison further down holds only if the picture itself measures 750
    // by 550, the size of the label.
    QVERIFY(!splash.Image1->hasScaledContents());
    // Painted straight from its file: the label holds no decoded picture,
    // hidden or shown, and shows the file's pixels.
    auto *picture = qobject_cast<StreamedPicture *>(splash.Image1);
    QVERIFY(picture);
    QCOMPARE(picture->file(), QStringLiteral(":/pictures/splash.jpg"));
    splash.show();
    QVERIFY(QTest::qWaitForWindowExposed(&splash));
    QVERIFY(splash.Image1->pixmap().isNull());
    // Both sides go to the same format because QImage equality also fails on differing formats,
    // even when the colours match.
    QCOMPARE(splash.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32),
             QImage(QStringLiteral(":/pictures/splash.jpg")).convertToFormat(QImage::Format_RGB32));
    splash.hide();

    // The timer counts from the window's creation, for the whole run.
    QVERIFY(splash.Timer1);
    QCOMPARE(splash.Timer1->objectName(), QStringLiteral("Timer1"));
    QVERIFY(splash.Timer1->isActive());
    QVERIFY(!splash.Timer1->isSingleShot());
    // In milliseconds. The default applies as no second constructor argument is given; the tick
    // tests pass ShortTick instead to avoid waiting 4.5 s.
    QCOMPARE(splash.Timer1->interval(), 4500);
}

void TestSplashAboutClosing::splashCentredOnDesktopWhenShown()
{
    TFormSplashScreen splash;
    // Moves it off centre first, so the expected position can only come from the showing.
    splash.move(300, 200);
    splash.open();
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    // The centre is that of the whole virtual desktop, all screens together. On 1920 by 1080 this
    // gives (564, 247); on 640 by 480 the halves are -76 and -53, and max() brings both to 0 so
    // that the window does not start at negative coordinates.
    QCOMPARE(splash.pos(), QPoint(std::max(0, (desktop.width() - 792) / 2),
                                  std::max(0, (desktop.height() - 586) / 2)));
    splash.reject();
}

void TestSplashAboutClosing::splashTickEndsModalShowing()
{
    TFormSplashScreen splash(nullptr, ShortTick);
    QSignalSpy finished(&splash, &QDialog::finished);
    splash.open();
    QVERIFY(splash.isVisible());
    QVERIFY(splash.isModal());

    QVERIFY(QTest::qWaitFor([&] { return !splash.isVisible(); }, 5000));
    // Exactly one finished signal per showing: the timer keeps repeating, but a tick that finds
    // the window hidden must not emit another.
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(splash.result(), int(QDialog::Rejected));
    QVERIFY(splash.Timer1->isActive()); // never stopped

    // The handler itself does the same, whoever calls it.
    splash.open();
    QVERIFY(splash.isVisible());
    splash.Timer1Timer(splash.Timer1);
    QVERIFY(splash.isHidden());
    QCOMPARE(finished.count(), 2);
    QCOMPARE(splash.result(), int(QDialog::Rejected));
}

// Before its showing and after it has closed, ticks have no visible effect and
// leave nothing behind that would cut a later showing short.
void TestSplashAboutClosing::splashTickWhileHiddenChangesNothing()
{
    TFormSplashScreen splash(nullptr, ShortTick);
    QSignalSpy finished(&splash, &QDialog::finished);

    // Three ticks pass before the window has ever been shown; a handler that called reject()
    // regardless would raise finished here.
    QVERIFY(waitForTicks(splash, 3));
    QVERIFY(splash.isHidden());
    QCOMPARE(finished.count(), 0);

    splash.open();
    QVERIFY(splash.isVisible());
    QCOMPARE(finished.count(), 0);
    QVERIFY(QTest::qWaitFor([&] { return !splash.isVisible(); }, 5000));
    QCOMPARE(finished.count(), 1);

    QVERIFY(waitForTicks(splash, 3));
    QVERIFY(splash.isHidden());
    QCOMPARE(finished.count(), 1);
    QVERIFY(splash.Timer1->isActive());
}

void TestSplashAboutClosing::aboutFrame()
{
    TAboutBox box;
    QCOMPARE(box.windowTitle(), QStringLiteral("About"));
    QCOMPARE(box.windowType(), Qt::Dialog);
    const Qt::WindowFlags flags = box.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QCOMPARE(box.size(), QSize(298, 213));
    QCOMPARE(box.minimumSize(), QSize(298, 213));
    QCOMPARE(box.maximumSize(), QSize(298, 213));
    // The expected family also passes through layoutFace(), so the test follows the face that
    // function picks instead of demanding that name.
    QCOMPARE(box.font().family(), layoutFace(QStringLiteral("MS Sans Serif")));
    QCOMPARE(box.font().pixelSize(), 11);
    QVERIFY(box.isHidden());

    QVERIFY(box.Panel1);
    QCOMPARE(box.Panel1->geometry(), QRect(8, 8, 281, 161));
    QCOMPARE(box.Panel1->focusPolicy(), Qt::NoFocus);
    QVERIFY(box.Panel1->frameShape() != QFrame::NoFrame);

    QCOMPARE(box.ProgramIcon->parentWidget(), box.Panel1);
    QCOMPARE(box.ProgramIcon->geometry(), QRect(8, 8, 65, 57));
    QVERIFY(box.ProgramIcon->hasScaledContents());
    QCOMPARE(box.ProgramIcon->pixmap().size(), QSize(32, 32));

    // The credit text: licence, maker and how to reach them, year.
    QCOMPARE(box.Comments->parentWidget(), box.Panel1);
    QCOMPARE(box.Comments->geometry(), QRect(8, 72, 265, 81));
    QVERIFY(box.Comments->wordWrap());
    QCOMPARE(box.Comments->font().family(), layoutFace(QStringLiteral("Papyrus")));
    QCOMPARE(box.Comments->font().pixelSize(), 13);
    QCOMPARE(box.Comments->palette().color(QPalette::WindowText), QColor(Qt::black));
    const QString credit = box.Comments->text();
    QVERIFY(credit.contains(QStringLiteral("licence")));
    QVERIFY(credit.contains(QLatin1Char('@')));
    // The exact wording is left open. The pattern wants 20 and two digits standing alone: 2015
    // matches, 12015 and 20155 do not.
    QVERIFY(credit.contains(QRegularExpression(QStringLiteral("\\b20\\d\\d\\b"))));

    QCOMPARE(box.OKButton->parentWidget(), &box);
    QCOMPARE(box.OKButton->text(), QStringLiteral("OK"));
    QCOMPARE(box.OKButton->geometry(), QRect(111, 180, 75, 25));
    // Being the default button is what lets Enter pressed on the box itself act as OK, as
    // aboutCloses() checks.
    QVERIFY(box.OKButton->isDefault());
}

void TestSplashAboutClosing::aboutControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixelSize");

    QTest::newRow("ProductName") << "ProductName" << QPoint(88, 16) << "Product Name"
                                 << "MS Sans Serif" << 11;
    QTest::newRow("Version") << "Version" << QPoint(88, 40) << "version 1.0"
                             << "Old English Text MT" << 13;
}

// The two labels that size themselves to their text, inside the panel, when
// the box is first shown.
void TestSplashAboutClosing::aboutControls()
{
    QFETCH(QString, name);
    QFETCH(QPoint, position);
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(int, pixelSize);

    TAboutBox box;
    auto *label = box.findChild<QLabel *>(name);
    QVERIFY(label);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QCOMPARE(label->parentWidget(), box.Panel1);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), position);
    // Equal to the size hint means the label fits its text in the font actually used, so no fixed
    // pixel size is written here.
    QCOMPARE(label->size(), label->sizeHint());
    QCOMPARE(label->font().family(), layoutFace(family));
    QCOMPARE(label->font().pixelSize(), pixelSize);
}

void TestSplashAboutClosing::aboutEscapeDoesNotClose()
{
    TAboutBox box;
    QSignalSpy finished(&box, &QDialog::finished);
    box.open();
    QVERIFY(box.isVisible());
    QCOMPARE(box.focusWidget(), box.OKButton);

    // Sent once to the button, whose unhandled keys pass up to the box, and once to the box
    // directly. QDialog by default turns Escape into reject(), so the box has to hold that back.
    QTest::keyClick(box.OKButton, Qt::Key_Escape);
    QTest::keyClick(&box, Qt::Key_Escape);
    QVERIFY(box.isVisible());
    QCOMPARE(finished.count(), 0);
    box.accept();
}

void TestSplashAboutClosing::aboutCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    QTest::newRow("OK clicked") << "click" << int(QDialog::Accepted);
    QTest::newRow("Enter on OK") << "enterOnButton" << int(QDialog::Accepted);
    QTest::newRow("Enter on the box") << "enterOnBox" << int(QDialog::Accepted);
    // QDialog handles a close by calling reject(), the same route Escape takes by default.
    // Blocking Escape by disabling reject() would make this row fail, so only the key may be
    // ignored.
    QTest::newRow("close box") << "closeBox" << int(QDialog::Rejected);
}

void TestSplashAboutClosing::aboutCloses()
{
    QFETCH(QString, how);
    QFETCH(int, result);

    TAboutBox box;
    QSignalSpy finished(&box, &QDialog::finished);
    box.open();
    QVERIFY(box.isVisible());
    // Return goes to the button and the keypad's Enter to the box, so both keys are covered. An
    // unknown name in the column falls through to close().
    if (how == "click")
        QTest::mouseClick(box.OKButton, Qt::LeftButton);
    else if (how == "enterOnButton")
        QTest::keyClick(box.OKButton, Qt::Key_Return);
    else if (how == "enterOnBox")
        QTest::keyClick(&box, Qt::Key_Enter);
    else
        QVERIFY(box.close());
    QVERIFY(box.isHidden());
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toInt(), result);
}

void TestSplashAboutClosing::aboutOpensManyTimes()
{
    TAboutBox box;
    const QString credit = box.Comments->text();
    QRect versionGeometry;
    for (int showing = 0; showing < 3; ++showing) {
        box.open();
        QVERIFY(box.isVisible());
        QCOMPARE(box.focusWidget(), box.OKButton);
        QCOMPARE(box.Comments->text(), credit);
        QCOMPARE(box.Version->text(), QStringLiteral("version 1.0"));
        // Sized at the first showing, and kept.
        if (showing == 0)
            versionGeometry = box.Version->geometry();
        // At the first pass this compares the geometry with itself; it tells something from the
        // second pass on, when a label that grew or moved at each showing would be caught.
        QCOMPARE(box.Version->geometry(), versionGeometry);
        QCOMPARE(box.Version->size(), box.Version->sizeHint());
        QTest::mouseClick(box.OKButton, Qt::LeftButton);
        QVERIFY(box.isHidden());
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }
}

void TestSplashAboutClosing::aboutKeepsPositionBetweenShowings()
{
    TAboutBox box;
    box.open();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Taken from the frame, title bar included, against the primary screen alone.
    // manhattanLength() adds both distances: an offset of (1, -1) gives 2 and passes as rounding,
    // (2, 1) gives 3 and fails.
    const QPoint offset = box.frameGeometry().center() - screen.center();
    QVERIFY2(offset.manhattanLength() <= 2, "first showing is centred on the primary screen");

    const QPoint left(37, 41);
    // Moved while open, then closed once by accept() and once by close(): the box must centre
    // itself only at its first showing, and neither way of closing may reset that.
    box.move(left);
    box.accept();
    box.open();
    QCOMPARE(box.pos(), left);
    QVERIFY(box.close());
    box.open();
    QCOMPARE(box.pos(), left);
    box.accept();
}

void TestSplashAboutClosing::firstActivationShowsSplashOnce()
{
    MainFixture f;
    TMainForm *w = startOnTwoMaterials(f);
    QCOMPARE(f.dialogs.modals, QStringList{QStringLiteral("FormSplashScreen")});
    // The flag is a global and must already be false here, since the activations that follow are
    // expected to show nothing.
    QVERIFY(!PremiereActivation);
    QVERIFY(w->isVisible());

    // Activations reported again, and a real loss and return of the activation.
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(w, &activate);
    QCoreApplication::sendEvent(w, &activate);
    QWidget other;
    other.show();
    other.activateWindow();
    // Activation is granted by the window system some time later, so each change has to be waited
    // for before the next.
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));

    QCOMPARE(f.dialogs.modals, QStringList{QStringLiteral("FormSplashScreen")});
}

void TestSplashAboutClosing::aboutButtonRunsAboutBox()
{
    MainFixture f;
    TMainForm *w = startOnTwoMaterials(f);
    f.dialogs.clearRecord();
    f.dialogs.answerModal(QDialog::Accepted);
    w->BitBtn1->click();
    w->BitBtn1->click(); // the box is closed with its close box this time
    QCOMPARE(f.dialogs.modals, QStringList(2, AboutBox->objectName()));
    // Guards the comparison above, which two blank names would also satisfy.
    QVERIFY(!AboutBox->objectName().isEmpty());
    QVERIFY(w->isVisible());
    QVERIFY(f.dialogs.errors.isEmpty());
}

void TestSplashAboutClosing::closing_data()
{
    QTest::addColumn<QString>("change");  // "none", "flag" (set directly) or "Modifier" (clicked)
    QTest::addColumn<QString>("request"); // "closeBox" or "Quitter"
    QTest::addColumn<int>("answer");      // the answer to the question, 0 when none is asked
    QTest::addColumn<bool>("closes");

    const int none = 0;
    const int cancel = int(MsgButton::Cancel);
    const int no = int(MsgButton::No);
    QTest::newRow("unchanged, close box") << "none"
                                          << "closeBox" << none << true;
    QTest::newRow("unchanged, Quitter") << "none"
                                        << "Quitter" << none << true;
    // Setting the flag directly tests the close logic alone; the Modifier rows reach the same
    // state through the page's own widgets.
    QTest::newRow("changed, Cancel") << "flag"
                                     << "closeBox" << cancel << false;
    QTest::newRow("Modifier, Cancel on Quitter") << "Modifier"
                                                 << "Quitter" << cancel << false;
    QTest::newRow("changed, No") << "flag"
                                 << "closeBox" << no << true;
    QTest::newRow("Modifier, No on Quitter") << "Modifier"
                                             << "Quitter" << no << true;
}

// Cancel and No never write the file; only Cancel keeps the window open.
void TestSplashAboutClosing::closing()
{
    QFETCH(QString, change);
    QFETCH(QString, request);
    QFETCH(int, answer);
    QFETCH(bool, closes);

    MainFixture f;
    TMainForm *w = startOnTwoMaterials(f);
    const QByteArray before = fileBytes(f.path(QStringLiteral("matiere.ref")));
    QVERIFY(!before.isEmpty());

    if (change == "flag")
        Catalogue.CatalogueModifie = true;
    else if (change == "Modifier")
        editDensity(w, QStringLiteral("2.50"));
    // Confirms the starting state: with Modifier the test does not set the flag itself, so it must
    // come from the button and the edited field.
    QCOMPARE(Catalogue.CatalogueModifie, change != "none");
    if (answer != 0)
        f.dialogs.answerMessage(MsgButton(answer));

    if (request == "Quitter")
        w->BitBtn2->click();
    else
        w->close();

    // The window is still read after closing, so a close must hide it and not delete it.
    QCOMPARE(w->isVisible(), !closes);
    verifyQuestions(f.dialogs, answer != 0 ? 1 : 0);
    QCOMPARE(Catalogue.CatalogueModifie, change != "none");
    QCOMPARE(fileBytes(f.path(QStringLiteral("matiere.ref"))), before);
    QVERIFY(f.dialogs.errors.isEmpty());
    QCOMPARE(f.dialogs.unusedAnswers(), 0);
}

void TestSplashAboutClosing::closingYesSavesAndCloses()
{
    MainFixture f;
    TMainForm *w = startOnTwoMaterials(f);
    const QString file = f.path(QStringLiteral("matiere.ref"));
    const QByteArray before = fileBytes(file);
    editDensity(w, QStringLiteral("2.50"));
    f.dialogs.answerMessage(MsgButton::Yes);

    QVERIFY(w->close());

    verifyQuestions(f.dialogs, 1);
    QVERIFY(f.dialogs.errors.isEmpty());
    QVERIFY(!w->isVisible());
    QVERIFY(!Catalogue.CatalogueModifie);
    QVERIFY(fileBytes(file) != before);
    // Read back from disk, not from memory. The untouched second material is checked too, since a
    // save must rewrite the list in full and in order.
    const std::vector<TMatiere> saved = f.readCatalogue();
    QCOMPARE(saved.size(), std::size_t(2));
    QCOMPARE(shortTextToUtf8(saved[0].Reference), std::string("Résine PU"));
    QCOMPARE(saved[0].Densite, 2.5);
    QCOMPARE(shortTextToUtf8(saved[1].Reference), std::string("Silicone"));
}

// A failed save shows its error and refuses the close; the question comes
// again at the next close request, and a save that works then closes.
void TestSplashAboutClosing::closingYesOnUnwritableFileKeepsWindowAndAsksAgain()
{
    MainFixture f;
    TMainForm *w = startOnTwoMaterials(f);
    const QString file = f.path(QStringLiteral("matiere.ref"));
    const QByteArray before = fileBytes(file);
    editDensity(w, QStringLiteral("2.50"));

    // The save has to fail for real, so the file itself is locked. Where the lock cannot be set
    // the test is skipped, as the save would succeed and the checks on a refused close would fail.
    ImmutableFlag locked(QFile::encodeName(file).toStdString());
    if (!locked.ok())
        QSKIP("the file system cannot make a file immutable");
    f.dialogs.answerMessage(MsgButton::Yes);
    QVERIFY(!w->close());

    verifyQuestions(f.dialogs, 1);
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY(w->isVisible());
    // Staying true is what brings the question back at the next request.
    QVERIFY(Catalogue.CatalogueModifie);
    QCOMPARE(fileBytes(file), before);

    // The next request asks again; "&Quitter" this time, and the file writable.
    locked.release();
    // release() has to come before this request: the save runs inside the click, and a file still
    // locked would give a second error.
    f.dialogs.answerMessage(MsgButton::Yes);
    w->BitBtn2->click();

    verifyQuestions(f.dialogs, 2);
    // Both records are cumulative: two questions in all, and still only the error of the first
    // attempt.
    QCOMPARE(f.dialogs.errors.size(), 1);
    QVERIFY(!w->isVisible());
    QVERIFY(!Catalogue.CatalogueModifie);
    QCOMPARE(f.readCatalogue().at(0).Densite, 2.5);
}

// Yes to the closing question meets another program's save: keeping that save
// counts as a failed save, so the window stays open, with no error box.
void TestSplashAboutClosing::closingYesKeepingAnotherProgramsSaveKeepsWindow()
{
    MainFixture f;
    TMainForm *w = startOnTwoMaterials(f);
    editDensity(w, QStringLiteral("2.50"));
    // Written after the window has read the file and been edited. Done before start(), it would
    // simply be the catalogue loaded and there would be no conflict.
    f.writeCatalogue({material("Polyester", 1.20, 98, 2)});
    const QByteArray theirs = fileBytes(f.path(QStringLiteral("matiere.ref")));

    f.dialogs.answerMessage(MsgButton::Yes); // save
    f.dialogs.answerMessage(MsgButton::No);  // but keep the other program's save
    QVERIFY(!w->close());

    QCOMPARE(f.dialogs.messages.size(), 2);
    // verifyQuestions() cannot serve here: it expects every message to be the closing question,
    // and the second is a confirmation.
    QCOMPARE(f.dialogs.messages[0].text, ClosingQuestion);
    QCOMPARE(f.dialogs.messages[1].kind, MsgKind::Confirmation);
    QVERIFY(f.dialogs.errors.isEmpty());
    QVERIFY(w->isVisible());
    // The edit is still pending in the window, so keeping the other save loses neither version.
    QVERIFY(Catalogue.CatalogueModifie);
    QCOMPARE(fileBytes(f.path(QStringLiteral("matiere.ref"))), theirs);
}

QTEST_MAIN(TestSplashAboutClosing)
#include "tst_splash_about_closing.moc"
