// The platform layer: page control veto, handler guard and error box, message
// dialog keys, the small controls, the two owned dialogs and the scripted seam.

#include "Controls.h"
#include "Dialogs.h"
#include "FileDialogs.h"
#include "Fonts.h"
#include "HandlerGuard.h"
#include "MessageDialog.h"
#include "PageControl.h"
#include "ScriptedDialogs.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <stdexcept>

// Drives the widgets and dialogs of the platform layer with synthetic mouse and key events under
// Qt Test and compares the outcome with expected logs, answers and pixels. A slot ending in _data
// fills a table whose rows the slot of the same name fetches one at a time; the enums are declared
// as metatypes because those columns store their values generically. Page tests build a PageWindow
// and read its log, which must be cleared after showing so that it holds just what the tested
// input caused. Tests that expect an error or a question create a ScriptedDialogs first: while it
// lives it stands in for dialogs(), hands out the queued answers and keeps a record to check.
Q_DECLARE_METATYPE(MsgButton)
Q_DECLARE_METATYPE(MsgButtons)
Q_DECLARE_METATYPE(MsgKind)
Q_DECLARE_METATYPE(StepDirection)

namespace {

// A window with an outer page control of three pages; page 0 holds an inner
// page control whose pages hold a line edit each; page 1 a line edit and a
// plain text field. The outer control's events are logged.
struct PageWindow
{
    // Declared first because the outer control takes it as parent in its own initialiser. The raw
    // pointers below are children in this widget tree, which deletes them; nothing here may delete
    // them separately.
    QWidget window;
    PageControl *outer = new PageControl(&window);
    PageControl *inner = nullptr;
    QLineEdit *innerEdit = nullptr;
    QLineEdit *edit = nullptr;
    QPlainTextEdit *plain = nullptr;
    // One entry per callback in the order they ran, so a comparison with a list checks order and
    // absence as well as presence.
    QStringList log;
    // The answer that the outer OnChanging gives. A test sets it to false to refuse the page
    // change.
    bool allow = true;

    // The callbacks capture this, so the object has to stay at its address for as long as the
    // window can raise events. Each test therefore builds it as a local and leaves it there.
    PageWindow()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(outer);
        for (int i = 0; i < 3; ++i) {
            auto *page = new TabSheet;
            // The index is captured by value; a reference would leave every page with a dangling
            // loop variable instead of its own number.
            page->OnShow = [this, i](QObject *) { log << QStringLiteral("show %1").arg(i); };
            outer->addTab(page, QStringLiteral("Page %1").arg(i));
        }
        auto *page0 = outer->widget(0);
        // The parent is a page of the outer control, so a key typed inside the inner control has
        // two page controls above it that could both claim it.
        inner = new PageControl(page0);
        (new QVBoxLayout(page0))->addWidget(inner);
        for (int i = 0; i < 2; ++i) {
            auto *sub = new TabSheet;
            auto *e = new QLineEdit(sub);
            // Just the first sub page's edit is kept: it is the one visible while the inner
            // control stays at index 0.
            if (i == 0)
                innerEdit = e;
            inner->addTab(sub, QStringLiteral("Sub %1").arg(i));
        }
        // Any request that reaches the inner control leaves an entry here and so breaks the exact
        // log comparison in pageChange.
        inner->OnChanging = [this](QObject *, bool &) { log << QStringLiteral("inner changing"); };

        auto *page1 = outer->widget(1);
        auto *page1Layout = new QVBoxLayout(page1);
        edit = new QLineEdit(page1);
        plain = new QPlainTextEdit(page1);
        page1Layout->addWidget(edit);
        page1Layout->addWidget(plain);

        // A failing QCOMPARE in here returns from the lambda and not from the test. The failure is
        // still recorded, while allowChange keeps the value it came in with.
        outer->OnChanging = [this](QObject *sender, bool &allowChange) {
            QCOMPARE(sender, outer);
            // While the question is asked the old page is still the active one; by the time
            // OnChange logs, the index is already the new one. For a move from 1 to 2 the two
            // entries read 1 and then 2.
            log << QStringLiteral("changing from %1").arg(outer->activePageIndex());
            allowChange = allow;
        };
        outer->OnChange = [this](QObject *) {
            log << QStringLiteral("change to %1").arg(outer->activePageIndex());
        };
        // Hands the page keys of the whole window to the outer control. Without it, Ctrl+Tab typed
        // in a field or in the inner control would not be certain to turn the outer pages.
        outer->takeWindowPageKeys(&window);
        window.resize(500, 400);
    }
};

// The kinds of user input that ask for a page change; pageChange turns each into one synthetic
// event.
enum class PageWay
{
    TabClick,
    CtrlTab,
    CtrlShiftTab,
    TabBarRight,
    TabBarLeft,
    TabBarEnd
};

} // namespace

// The macro specialises a template of Qt at global scope, so it has to stand outside the unnamed
// namespace and after the enum it names.
Q_DECLARE_METATYPE(PageWay)

class TestPlatform : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. errorBoxIsPlainText expects this name as the title of the
    // error box.
    void initTestCase() { QGuiApplication::setApplicationName(QStringLiteral("Ovarel")); }

    // --- page control
    void pageChange_data();
    // Qt Test calls the private slots in the order they are declared, and calls a matching _data
    // slot first to build the rows.
    void pageChange();
    void pageChangeWithoutAsking();
    void pageChangingErrorRefuses();
    void tabBarWheelAndCurrentTabDoNothing();

    // --- guard and error box
    void errorBoxText_data();
    void errorBoxText();
    void nestedErrorEndsOuterHandler();
    void nestedErrorNotRethrownShownOnce();
    void outermostErrors_data();
    void outermostErrors();
    void errorBoxIsPlainText();

    // --- message dialog
    void messageDialogCaptionAndIcon_data();
    void messageDialogCaptionAndIcon();
    void messageDialogButtons_data();
    void messageDialogButtons();
    void messageDialogClickAnswersButton();
    void inputDialogAnswers();
    void defaultSuffix_data();
    void defaultSuffix();
    void printPreviewFromTheKeyboard();

    // --- controls
    void spinnerBounds_data();
    void spinnerBounds();
    void spinnerArrowClicks();
    void percentBarClamps_data();
    void percentBarClamps();
    void percentBarFillsInProportion();
    void colorShapeAndClickLabel();
    void radioGroup();
    void memoDisplayedLines();
    void memoKeys();
    void standInFaces_data();
    void standInFaces();
    void fonts();

    // --- owned dialogs and the scripted seam
    void openDialogChangesFolder();
    void colorDialogRemembersLastColour();
    void scriptedDialogsUnexpectedQuestion();
};

// --- page control -------------------------------------------------------------

void TestPlatform::pageChange_data()
{
    QTest::addColumn<PageWay>("way");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("focus"); // where the keys are typed
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("allow");

    // Plain aggregate so that the table below stays readable. An empty focus belongs to the ways
    // that act on the tab bar, where the key target is not used; "window" and the empty text both
    // fall back to the window itself.
    struct Row
    {
        const char *name;
        PageWay way;
        int start;
        const char *focus;
        int target;
    };
    const Row rows[] = {
        {"tab click", PageWay::TabClick, 1, "", 2},
        {"ctrl+tab in line edit", PageWay::CtrlTab, 1, "edit", 2},
        {"ctrl+tab in plain text", PageWay::CtrlTab, 1, "plain", 2},
        {"ctrl+tab wraps last to first", PageWay::CtrlTab, 2, "window", 0},
        {"ctrl+shift+tab in line edit", PageWay::CtrlShiftTab, 1, "edit", 0},
        {"ctrl+shift+tab wraps first to last", PageWay::CtrlShiftTab, 0, "innerEdit", 2},
        {"ctrl+tab inside inner page control", PageWay::CtrlTab, 0, "innerEdit", 1},
        {"ctrl+tab on inner tab bar", PageWay::CtrlTab, 0, "innerTabs", 1},
        {"tab bar right arrow", PageWay::TabBarRight, 0, "", 1},
        {"tab bar left arrow", PageWay::TabBarLeft, 2, "", 1},
        {"tab bar end", PageWay::TabBarEnd, 0, "", 2},
    };
    // Every row runs twice, once allowed and once refused, so 11 rows give 22 cases with names
    // such as "tab click, refused". Both runs need the same input, which keeps the refused case
    // from passing merely because nothing was sent.
    for (const Row &row : rows)
        for (bool allow : {true, false})
            QTest::addRow("%s, %s", row.name, allow ? "allowed" : "refused")
                << row.way << row.start << QString::fromLatin1(row.focus) << row.target << allow;
}

// Sends one input event from the start page and checks the full sequence of callbacks, the final
// page and that the inner control stayed put.
void TestPlatform::pageChange()
{
    QFETCH(PageWay, way);
    QFETCH(int, start);
    QFETCH(QString, focus);
    QFETCH(int, target);
    QFETCH(bool, allow);

    PageWindow w;
    w.allow = allow;
    // Setting the index from code does not ask OnChanging, so the start page is reached even when
    // the row refuses changes.
    w.outer->setActivePageIndex(start);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    // Drops the show entries that the setup and the first display produced.
    w.log.clear();

    // The default covers the row that types on the window, where no field has to handle the key
    // first.
    QWidget *keyTarget = &w.window;
    if (focus == QLatin1String("edit"))
        keyTarget = w.edit;
    else if (focus == QLatin1String("plain"))
        keyTarget = w.plain;
    else if (focus == QLatin1String("innerEdit"))
        keyTarget = w.innerEdit;
    else if (focus == QLatin1String("innerTabs"))
        keyTarget = w.inner->tabBar();

    QTabBar *bar = w.outer->tabBar();
    switch (way) {
    case PageWay::TabClick:
        // tabRect is in the tab bar's own coordinates, so the click is sent to the bar and not to
        // the page control.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(target).center());
        break;
    case PageWay::CtrlTab:
        QTest::keyClick(keyTarget, Qt::Key_Tab, Qt::ControlModifier);
        break;
    case PageWay::CtrlShiftTab:
        // The key is the same Key_Tab as for the forward move; the Shift modifier is the sole
        // difference, so the direction has to be read from it.
        QTest::keyClick(keyTarget, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        break;
    case PageWay::TabBarRight:
        QTest::keyClick(bar, Qt::Key_Right);
        break;
    case PageWay::TabBarLeft:
        QTest::keyClick(bar, Qt::Key_Left);
        break;
    case PageWay::TabBarEnd:
        QTest::keyClick(bar, Qt::Key_End);
        break;
    }

    // The question is logged in both cases. From 1 to 2, an allowed change gives "changing from
    // 1", "show 2", "change to 2"; a refused one stops after the first entry, so neither the page
    // nor OnChange is told anything.
    QStringList expected{QStringLiteral("changing from %1").arg(start)};
    if (allow)
        expected << QStringLiteral("show %1").arg(target)
                 << QStringLiteral("change to %1").arg(target);
    QCOMPARE(w.log, expected);
    QCOMPARE(w.outer->activePageIndex(), allow ? target : start);
    QCOMPARE(w.inner->activePageIndex(), 0); // the inner control never took the keys
}

// Separates the two ways in: setActivePageIndex is the program's own move and skips OnChanging and
// OnChange, while requestPage acts like the user and runs the full sequence.
void TestPlatform::pageChangeWithoutAsking()
{
    PageWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.log.clear();

    w.outer->setActivePageIndex(2);
    QCOMPARE(w.outer->activePageIndex(), 2);
    QCOMPARE(w.log, QStringList{QStringLiteral("show 2")}); // the page's own show event only

    w.log.clear();
    // The return value tells whether the page was changed; pageChangingErrorRefuses checks the
    // false side.
    QVERIFY(w.outer->requestPage(0));
    QCOMPARE(w.log, (QStringList{"changing from 2", "show 0", "change to 0"}));
}

// An exception in OnChanging has to count as a refusal, although the handler never touched its
// allow flag. The error goes to the scripted error box and the page stays.
void TestPlatform::pageChangingErrorRefuses()
{
    ScriptedDialogs scripted;
    PageWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.log.clear();
    // Replaces the logging handler of PageWindow, so an empty log below shows that neither a
    // page's OnShow nor the outer OnChange ran.
    w.outer->OnChanging = [](QObject *, bool &) { throw std::runtime_error("Range check error"); };

    QVERIFY(!w.outer->requestPage(1));
    QCOMPARE(w.outer->activePageIndex(), 0);
    QVERIFY(w.log.isEmpty());
    // The text was thrown without a final point; the error box adds it, as errorBoxText_data lays
    // down.
    QCOMPARE(scripted.errors, QStringList{"Range check error."});
}

void TestPlatform::tabBarWheelAndCurrentTabDoNothing()
{
    PageWindow w;
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.log.clear();
    QTabBar *bar = w.outer->tabBar();

    // A click on the tab that is already current is not a change, so not even the question may be
    // logged.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
    const QPoint at = bar->tabRect(0).center();
    // The angle delta of -120 is one notch toward the later tabs. Starting at page 0 there is a
    // page to go to in that direction, so a bar that reacted to the wheel would be caught.
    QWheelEvent wheel(at, bar->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers synchronously, so the result can be checked on the next line without
    // running the event loop.
    QApplication::sendEvent(bar, &wheel);
    QCOMPARE(w.outer->activePageIndex(), 0);
    QVERIFY(w.log.isEmpty());
}

// --- guard and error box ------------------------------------------------------

void TestPlatform::errorBoxText_data()
{
    // The rows compare the last character with the point, code 46. Letters and digits lie above it
    // and get one: "5" is 53 and "é" is 233. A point is equal and stays single; "-" is 45 and a
    // blank is 32, both below, so those texts are left as they are.
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter gets a point") << "File not found"
                                         << "File not found.";
    QTest::newRow("point kept") << "abc."
                                << "abc.";
    QTest::newRow("dash is below the point") << "x-"
                                             << "x-";
    QTest::newRow("closing quote gets a point") << "'abc' is not a valid integer value"
                                                << "'abc' is not a valid integer value.";
    QTest::newRow("accented letter gets a point") << QStringLiteral("é") << QStringLiteral("é.");
    QTest::newRow("digit gets a point") << "I/O error 5"
                                        << "I/O error 5.";
    QTest::newRow("blank is below the point") << "a "
                                              << "a ";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestPlatform::errorBoxText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The leading colons are needed: inside the class the plain name finds the test slot, which
    // hides the global function.
    QCOMPARE(::errorBoxText(message), shown);
}

// Follows an error through two levels of guarded: the change signal runs a nested handler that
// fails, setEditText passes the failure on after the signal, and the outer handler stops there. In
// total one error may be shown.
void TestPlatform::nestedErrorEndsOuterHandler()
{
    ScriptedDialogs scripted;
    QLineEdit edit;
    int nestedRuns = 0;
    QObject::connect(&edit, &QLineEdit::textChanged, [&] {
        // The inner guard also keeps the exception from crossing Qt's signal emission, which does
        // not support exceptions thrown out of a slot.
        guarded([&] {
            ++nestedRuns;
            throw std::runtime_error("'x' is not a valid integer value");
        });
    });

    // Stays false if the statement after setEditText is not reached, which is how the test sees
    // where the outer handler ended.
    bool afterSet = false;
    const bool ok = guarded([&] {
        setEditText(&edit, QStringLiteral("x"));
        afterSet = true;
    });

    QVERIFY(!ok);
    QCOMPARE(nestedRuns, 1);
    QVERIFY(!afterSet);                         // the outer handler ended there
    QCOMPARE(edit.text(), QStringLiteral("x")); // nothing is rolled back
    QCOMPARE(scripted.errors, QStringList{"'x' is not a valid integer value."}); // once

    // The same text again runs nothing.
    scripted.clearRecord();
    // QLineEdit emits textChanged when the text differs from the old one, so setting "x" again
    // starts no nested handler and the outer one succeeds.
    QVERIFY(guarded([&] { setEditText(&edit, QStringLiteral("x")); }));
    QCOMPARE(nestedRuns, 1);
    QVERIFY(scripted.errors.isEmpty());

    // Outside any handler the nested one is the outermost: it shows its own error.
    setEditText(&edit, QStringLiteral("y"));
    // One run came from "x" and one from "y". The record was cleared in between, so the single
    // error counted next belongs to "y". The call also has to return normally, as no guard
    // surrounds it here.
    QCOMPARE(nestedRuns, 2);
    QCOMPARE(scripted.errors.size(), 1);
}

// The counterpart of the previous test: when nobody passes the nested failure on, the outer
// handler runs to its end and reports success, yet the error must still be shown exactly once.
void TestPlatform::nestedErrorNotRethrownShownOnce()
{
    ScriptedDialogs scripted;
    QLineEdit edit;
    QObject::connect(&edit, &QLineEdit::textChanged,
                     [] { guarded([] { throw std::runtime_error("Disk full"); }); });

    bool afterSet = false;
    QVERIFY(guarded([&] {
        edit.setText(QStringLiteral("a")); // not through setEditText: nobody rethrows
        afterSet = true;
    }));
    QVERIFY(afterSet);
    QCOMPARE(scripted.errors, QStringList{"Disk full."});

    // Nothing is left over for the next handler.
    scripted.clearRecord();
    // With nothing pending, rethrowNested has to return quietly. A remembered "Disk full" would be
    // thrown here and make this unrelated handler fail.
    QVERIFY(guarded([] { rethrowNested(); }));
    QVERIFY(scripted.errors.isEmpty());
}

void TestPlatform::outermostErrors_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("shown");
    // The kind selects the throw in the test: 0 is a std::exception, whose own text is shown, and
    // 1 is a type that carries no text, for which a fixed message is used.
    QTest::newRow("std exception") << 0 << "Floating point division by zero.";
    QTest::newRow("anything else") << 1 << "Unknown error.";
}

void TestPlatform::outermostErrors()
{
    QFETCH(int, kind);
    QFETCH(QString, shown);
    ScriptedDialogs scripted;
    QVERIFY(!guarded([kind] {
        if (kind == 0)
            throw std::runtime_error("Floating point division by zero");
        // An int does not derive from std::exception, so just a catch-all can stop it.
        throw 42;
    }));
    QCOMPARE(scripted.errors, QStringList{shown});
}

// The box is built and inspected but not executed, so no modal loop waits for a click. The markup
// in the text has to appear literally, which Qt's automatic format detection would not ensure.
void TestPlatform::errorBoxIsPlainText()
{
    auto box = makeErrorBox(QStringLiteral("<b>42."));
    QCOMPARE(box->windowTitle(), QStringLiteral("Ovarel"));
    QCOMPARE(box->icon(), QMessageBox::Critical);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), QStringLiteral("<b>42."));
    QCOMPARE(box->buttons().size(), 1);
    QCOMPARE(box->standardButton(box->buttons().first()), QMessageBox::Ok);
}

// The print preview, keys only: Tab goes round every button of the toolbar,
// and Ctrl+P is the toolbar's "Print".
void TestPlatform::printPreviewFromTheKeyboard()
{
    QPrinter printer(QPrinter::HighResolution);
    // PDF output lets the preview be built on a machine that has no printer set up.
    printer.setOutputFormat(QPrinter::PdfFormat);
    auto dialog = makePrintPreview(printer);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    // Keys below are sent to QApplication::focusWidget(), which is null while no window of the
    // program is active. The wait on the next line therefore has to succeed before any key is
    // typed.
    QApplication::setActiveWindow(dialog.get());
    QTRY_VERIFY(dialog->isActiveWindow());

    QList<QAction *> printKeys;
    QWidget *printButton = nullptr;
    QSet<QToolButton *> buttons;
    for (QToolBar *toolbar : dialog->findChildren<QToolBar *>()) {
        for (QAction *action : toolbar->actions()) {
            // The cast gives null for toolbar entries that are not tool buttons, such as
            // separators, and the checks below skip them.
            auto *button = qobject_cast<QToolButton *>(toolbar->widgetForAction(action));
            // The action is found by its key and not by its text, and the list must end with one
            // entry: two actions with the same shortcut would make the key ambiguous and trigger
            // neither.
            if (action->shortcut() == QKeySequence(QKeySequence::Print)) {
                printKeys.append(action);
                printButton = button;
            }
            if (button && button->isVisible())
                buttons.insert(button);
        }
    }
    // The toolbar has room for all its buttons: none waits behind its "»".
    for (QToolBar *toolbar : dialog->findChildren<QToolBar *>())
        for (QAction *action : toolbar->actions())
            if (QWidget *widget = toolbar->widgetForAction(action))
                QVERIFY2(widget->isVisible(), qPrintable(action->text()));
    QCOMPARE(buttons.size(), 15);
    QCOMPARE(printKeys.size(), 1);
    QAction *print = printKeys.first();
    QCOMPARE(print->text(), QStringLiteral("Print"));
    // If the action had no tool button, printButton would be null. The set holds no null pointers,
    // so this check also covers that case before the button is used.
    QVERIFY(buttons.contains(static_cast<QToolButton *>(printButton)));

    // Tab, from wherever the focus starts, reaches each button that works
    // (one page has no next page) once round.
    QSet<QToolButton *> working;
    // Tab passes over disabled buttons, so they are left out of the set that has to be reached.
    for (QToolButton *button : buttons)
        if (button->isEnabled())
            working.insert(button);
    QVERIFY(working.size() >= 10);
    QSet<QToolButton *> reached;
    // The limit of 60 steps, four times the 15 buttons, leaves room for other controls in the
    // focus chain. If the chain is broken the loop still ends and the comparison after it fails,
    // instead of the test hanging.
    for (int i = 0; i < 60 && reached.size() < working.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto *button = qobject_cast<QToolButton *>(QApplication::focusWidget()))
            reached.insert(button);
    }
    QCOMPARE(reached, working);

    // What "Print" does opens the system's print dialog, modal: the test takes
    // Qt's own handler away and counts the presses instead.
    QObject::disconnect(print, nullptr, dialog.get(), nullptr);
    QSignalSpy pressed(print, &QAction::triggered);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(pressed.size(), 1);
    // Space presses the button that Tab reached.
    for (int i = 0; i < 60 && QApplication::focusWidget() != printButton; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The loop above may also end because its limit ran out; this makes sure the space goes to the
    // intended button.
    QCOMPARE(QApplication::focusWidget(), printButton);
    QTest::keyClick(printButton, Qt::Key_Space);
    QCOMPARE(pressed.size(), 2);
}

// --- message dialog -----------------------------------------------------------

void TestPlatform::messageDialogCaptionAndIcon_data()
{
    QTest::addColumn<MsgKind>("kind");
    QTest::addColumn<QString>("caption");
    // The icon travels as an int, and the test casts it back to the style's enum.
    QTest::addColumn<int>("icon");
    QTest::newRow("warning") << MsgKind::Warning << "Warning" << int(QStyle::SP_MessageBoxWarning);
    QTest::newRow("error") << MsgKind::Error << "Error" << int(QStyle::SP_MessageBoxCritical);
    QTest::newRow("confirmation") << MsgKind::Confirmation << "Confirm"
                                  << int(QStyle::SP_MessageBoxQuestion);
}

void TestPlatform::messageDialogCaptionAndIcon()
{
    QFETCH(MsgKind, kind);
    QFETCH(QString, caption);
    QFETCH(int, icon);
    MessageDialog dialog(QStringLiteral("<b>x</b>"), kind, MsgButton::Ok);
    QCOMPARE(dialog.windowTitle(), caption);
    QCOMPARE(dialog.textLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.textLabel()->text(), QStringLiteral("<b>x</b>"));
    // The pixmap reports its size in device pixels, while the icon is asked for in logical ones.
    // At a pixel ratio of 2, a pixmap of 96 pixels has to be requested as 48 to get an image of
    // the same size.
    const QPixmap shown = dialog.iconLabel()->pixmap();
    const QPixmap wanted = dialog.style()
                               ->standardIcon(QStyle::StandardPixmap(icon), nullptr, &dialog)
                               .pixmap(shown.size() / shown.devicePixelRatio());
    // Checked before the comparison, since two null images would compare equal.
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.toImage(), wanted.toImage());
}

void TestPlatform::messageDialogButtons_data()
{
    // The flags are partly given in reverse, so the caption order Yes, No, OK, Cancel has to come
    // from the dialog. Enter prefers OK over Yes, as "all four" shows. Escape takes Cancel if
    // present, then No, and with OK alone it answers OK.
    QTest::addColumn<MsgButtons>("buttons");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<MsgButton>("enter");
    QTest::addColumn<MsgButton>("escape");
    QTest::newRow("OK") << MsgButtons(MsgButton::Ok) << QStringList{"OK"} << MsgButton::Ok
                        << MsgButton::Ok;
    QTest::newRow("Yes No") << (MsgButton::Yes | MsgButton::No) << QStringList{"&Yes", "&No"}
                            << MsgButton::Yes << MsgButton::No;
    QTest::newRow("Yes No Cancel")
        << (MsgButton::Cancel | MsgButton::No | MsgButton::Yes)
        << QStringList{"&Yes", "&No", "Cancel"} << MsgButton::Yes << MsgButton::Cancel;
    QTest::newRow("OK Cancel") << (MsgButton::Cancel | MsgButton::Ok) << QStringList{"OK", "Cancel"}
                               << MsgButton::Ok << MsgButton::Cancel;
    QTest::newRow("all four") << (MsgButton::Cancel | MsgButton::Ok | MsgButton::No |
                                  MsgButton::Yes)
                              << QStringList{"&Yes", "&No", "OK", "Cancel"} << MsgButton::Ok
                              << MsgButton::Cancel;
}

void TestPlatform::messageDialogButtons()
{
    QFETCH(MsgButtons, buttons);
    QFETCH(QStringList, captions);
    QFETCH(MsgButton, enter);
    QFETCH(MsgButton, escape);

    // Order and captions, left to right, in a centred row.
    {
        MessageDialog dialog(QStringLiteral("Question ?"), MsgKind::Confirmation, buttons);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QStringList shown;
        // Starts below zero so that a first button at x = 0 still passes.
        int lastX = -1;
        for (QPushButton *b : dialog.buttons()) {
            shown << b->text();
            QVERIFY(b->x() > lastX);
            lastX = b->x();
        }
        QCOMPARE(shown, captions);
        const int left = dialog.buttons().first()->geometry().left();
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1. In a dialog
        // 300 wide, a button at 200 with width 80 has right() = 279, which leaves 300 - 279 - 1 =
        // 20.
        const int right = dialog.width() - dialog.buttons().last()->geometry().right() - 1;
        // Two pixels of slack absorb the rounding when the free width does not divide evenly.
        QVERIFY2(qAbs(left - right) <= 2,
                 qPrintable(QStringLiteral("%1 / %2").arg(left).arg(right)));
        // Focus and the answer to Enter are separate: with all four buttons the focus is on Yes,
        // yet the loop below expects Enter to answer OK.
        QCOMPARE(QApplication::focusWidget(), dialog.buttons().first());
        dialog.close();
    }

    // Each way of closing it, with the keys typed on the focused button.
    struct Way
    {
        const char *name;
        int key; // 0: the close box
        // The close box row expects Cancel whatever buttons are shown. With OK alone, Escape
        // answers OK but closing the window answers Cancel.
        MsgButton answer;
    };
    const Way ways[] = {{"Enter", Qt::Key_Return, enter},
                        {"keypad Enter", Qt::Key_Enter, enter},
                        {"Escape", Qt::Key_Escape, escape},
                        {"close box", 0, MsgButton::Cancel}};
    for (const Way &way : ways) {
        MessageDialog dialog(QStringLiteral("Question ?"), MsgKind::Warning, buttons);
        // open() returns at once, so the test can go on and send the key; exec() would block here
        // until the dialog was closed.
        dialog.open();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        if (way.key != 0)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(way.key));
        else
            QVERIFY(dialog.close());
        QVERIFY2(!dialog.isVisible(), way.name);
        QVERIFY2(dialog.answer() == way.answer, way.name);
        // The same answer is also the dialog's result code, which is what a caller running it
        // modally gets back.
        QCOMPARE(dialog.result(), int(way.answer));
    }
}

void TestPlatform::messageDialogClickAnswersButton()
{
    const MsgButtons buttons = MsgButton::Yes | MsgButton::No | MsgButton::Cancel;
    for (MsgButton which : {MsgButton::Yes, MsgButton::No, MsgButton::Cancel}) {
        MessageDialog dialog(QStringLiteral("?"), MsgKind::Warning, buttons);
        dialog.open();
        // The click is sent straight to the button, so unlike the key tests this needs no wait for
        // the window to become active.
        QTest::mouseClick(dialog.button(which), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QVERIFY(dialog.answer() == which);
    }
    // Enter answers Yes even when the focus has moved to No.
    MessageDialog dialog(QStringLiteral("?"), MsgKind::Warning, buttons);
    dialog.open();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.button(MsgButton::No)->setFocus();
    // In a plain QDialog, Enter would press the focused auto-default button and answer No. The
    // message dialog has to handle the key itself to give Yes.
    QTest::keyClick(dialog.button(MsgButton::No), Qt::Key_Return);
    QVERIFY(dialog.answer() == MsgButton::Yes);
    // A button that was not asked for is reported as null, so callers have to check before using
    // it.
    QVERIFY(dialog.button(MsgButton::Ok) == nullptr);
}

void TestPlatform::inputDialogAnswers()
{
    const QString title = QStringLiteral("Donnez moi la nouvelle valeur");
    const QString prompt = QStringLiteral("Pourcentage de la part A");
    for (bool confirm : {true, false}) {
        auto dialog = makeInputDialog(title, prompt, QStringLiteral("42"));
        QCOMPARE(dialog->windowTitle(), title);
        QCOMPARE(dialog->labelText(), prompt);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowActive(dialog.get()));
        QCOMPARE(dialog->textValue(), QStringLiteral("42"));
        // The new text is entered in both rounds. Confirming returns 150; after Escape the field
        // still holds 150, and the answer must be the initial 42 all the same.
        dialog->setTextValue(QStringLiteral("150"));
        QTest::keyClick(QApplication::focusWidget(), confirm ? Qt::Key_Return : Qt::Key_Escape);
        QVERIFY(!dialog->isVisible());
        // The function gets the result code and the fallback from the caller, so it can be tested
        // without running the dialog modally.
        QCOMPARE(inputDialogAnswer(*dialog, dialog->result(), QStringLiteral("42")),
                 confirm ? QStringLiteral("150") : QStringLiteral("42"));
    }
}

void TestPlatform::defaultSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("result");
    QTest::newRow("no extension") << "/d/matiere"
                                  << "ref"
                                  << "/d/matiere.ref";
    QTest::newRow("suffix with point") << "/d/matiere"
                                       << ".ref"
                                       << "/d/matiere.ref";
    QTest::newRow("own extension kept") << "/d/matiere.dat"
                                        << "ref"
                                        << "/d/matiere.dat";
    // The extension is looked for in the last part of the path. The point in "/d.x" must not
    // count, or the file would be left without its suffix.
    QTest::newRow("point in folder only") << "/d.x/matiere"
                                          << "ref"
                                          << "/d.x/matiere.ref";
    // With no suffix the name stays untouched; in particular no lone point is added at its end.
    QTest::newRow("no default suffix") << "/d/matiere"
                                       << ""
                                       << "/d/matiere";
}

void TestPlatform::defaultSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    QFETCH(QString, result);
    QCOMPARE(withDefaultSuffix(name, suffix), result);
}

// --- controls -----------------------------------------------------------------

void TestPlatform::spinnerBounds_data()
{
    QTest::addColumn<StepDirection>("toward");
    QTest::newRow("upward to 100") << StepDirection::Up;
    QTest::newRow("downward to -100") << StepDirection::Down;
}

// Walks from the initial position 0 to one bound in single steps, pushes against it, then steps
// back and forth once. A report is due for each real move and for nothing else.
void TestPlatform::spinnerBounds()
{
    QFETCH(StepDirection, toward);
    const StepDirection back =
        toward == StepDirection::Up ? StepDirection::Down : StepDirection::Up;
    const int bound = toward == StepDirection::Up ? SpinButton::Max : SpinButton::Min;

    SpinButton spin;
    QList<StepDirection> reported;
    spin.OnClick = [&](QObject *sender, StepDirection d) {
        QCOMPARE(sender, &spin);
        reported << d;
    };
    for (int i = 0; i < 100; ++i)
        spin.step(toward);
    // All 100 steps moved the position, the last one onto the bound itself, so the bound is a
    // reachable value.
    QCOMPARE(reported.size(), 100);
    QCOMPARE(spin.position(), bound);

    spin.step(toward); // at the bound: nothing
    spin.step(toward);
    QCOMPARE(reported.size(), 100);
    QCOMPARE(spin.position(), bound);

    // The blocked steps must not have been counted somewhere: one step back moves at once, for
    // example from 100 to 99, and the next one returns to the bound.
    spin.step(back);
    QCOMPARE(reported.size(), 101);
    QVERIFY(reported.last() == back);
    spin.step(toward); // works again
    QCOMPARE(reported.size(), 102);
    QVERIFY(reported.last() == toward);
    QCOMPARE(spin.position(), bound);
}

void TestPlatform::spinnerArrowClicks()
{
    // Has to exist before the clicks, since each failing handler would otherwise open a real error
    // box and block the test.
    ScriptedDialogs scripted;
    SpinButton spin;
    spin.resize(17, 21);
    QCOMPARE(spin.focusPolicy(), Qt::NoFocus);
    QCOMPARE(spin.upArrow()->focusPolicy(), Qt::NoFocus);
    QVERIFY(spin.upArrow()->autoRepeat() && spin.downArrow()->autoRepeat());

    QList<StepDirection> reported;
    // Records first and then throws, so the list shows that a failed call does not stop later
    // clicks from being reported.
    spin.OnClick = [&](QObject *, StepDirection d) {
        reported << d;
        throw std::runtime_error("Integer overflow");
    };
    spin.show();
    // Stacked: up above down, together filling the spinner.
    QCOMPARE(spin.upArrow()->geometry().top(), 0);
    QCOMPARE(spin.upArrow()->geometry().bottom() + 1, spin.downArrow()->geometry().top());
    // A height of 21 has its last pixel row at 20, so the two arrows cover the spinner without gap
    // or overlap.
    QCOMPARE(spin.downArrow()->geometry().bottom(), 20);
    QCOMPARE(spin.upArrow()->width(), 17);
    QTest::mouseClick(spin.upArrow(), Qt::LeftButton);
    QTest::mouseClick(spin.downArrow(), Qt::LeftButton);
    QTest::mouseClick(spin.downArrow(), Qt::LeftButton);
    QCOMPARE(reported,
             (QList<StepDirection>{StepDirection::Up, StepDirection::Down, StepDirection::Down}));
    // One step up and two down from 0 give -1.
    QCOMPARE(spin.position(), -1); // the position moved though the handler failed
    QCOMPARE(scripted.errors.size(), 3);
}

void TestPlatform::percentBarClamps_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("shown");
    QTest::newRow("below") << -3 << 0;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("inside") << 42 << 42;
    QTest::newRow("full") << 100 << 100;
    QTest::newRow("above") << 150 << 100;
    // The smallest int has no positive counterpart, so a clamp that negated the value or did
    // arithmetic before comparing would overflow on it.
    QTest::newRow("far below") << INT_MIN << 0;
}

void TestPlatform::percentBarClamps()
{
    QFETCH(int, value);
    QFETCH(int, shown);
    PercentBar bar;
    bar.setProgress(value);
    QCOMPARE(bar.progress(), shown);
}

void TestPlatform::percentBarFillsInProportion()
{
    PercentBar bar;
    bar.resize(353, 20);
    bar.setForeColor(Qt::blue);
    bar.setProgress(25);
    // grab() paints the widget into a pixmap without showing it, so no window has to be exposed
    // first.
    const QImage image = bar.grab().toImage();
    const QColor blue(Qt::blue);
    // Away from the centred text: filled left of 25 %, empty right of it.
    QCOMPARE(image.pixelColor(20, 10), blue);
    QCOMPARE(image.pixelColor(80, 10), blue);
    // A quarter of 353 is about 88. The points at 80 and 95 lie close on either side of that edge,
    // and 20 and 330 lie well inside each part.
    QVERIFY(image.pixelColor(95, 10) != blue);
    QVERIFY(image.pixelColor(330, 10) != blue);

    // The text is drawn in the middle: something there differs from the empty part.
    bool textDrawn = false;
    const QColor empty = image.pixelColor(330, 10);
    // The text is centred around x = 176, in the part that 25 % leaves empty, so a pixel that
    // differs from the empty colour there comes from the text. The scan stops at the first one.
    for (int x = 160; x < 195 && !textDrawn; ++x)
        for (int y = 3; y < 17 && !textDrawn; ++y)
            textDrawn = image.pixelColor(x, y) != empty;
    QVERIFY(textDrawn);
}

void TestPlatform::colorShapeAndClickLabel()
{
    ColorShape shape;
    shape.resize(97, 113);
    shape.setBrushColor(Qt::red);
    QList<Qt::MouseButton> ups;
    shape.OnMouseUp = [&](QObject *sender, Qt::MouseButton b) {
        QCOMPARE(sender, &shape);
        ups << b;
    };
    shape.show();
    QTest::mouseClick(&shape, Qt::RightButton, {}, QPoint(40, 40));
    // The shape reports the button that was released and leaves the choice to the handler, unlike
    // ClickLabel below, which reacts to the left button alone.
    QCOMPARE(ups, QList<Qt::MouseButton>{Qt::RightButton});
    shape.setEnabled(false);
    QTest::mouseClick(&shape, Qt::LeftButton, {}, QPoint(40, 40));
    // The count stays at 1, because a disabled widget does not act on mouse input.
    QCOMPARE(ups.size(), 1);
    const QImage image = shape.grab().toImage();
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    // With a size of 97 by 113 the last pixel is (96, 112). Black in both opposite corners means
    // the outline lies fully inside the widget and is not cut off.
    QCOMPARE(image.pixelColor(96, 112), QColor(Qt::black));
    QCOMPARE(image.pixelColor(40, 40), QColor(Qt::red));

    // The tags must be shown as typed, so the label has to set plain text itself; the default
    // format of QLabel would detect them as markup.
    ClickLabel label(QStringLiteral("<b>A : </b>"));
    QCOMPARE(label.textFormat(), Qt::PlainText);
    int clicks = 0;
    label.OnClick = [&](QObject *) { ++clicks; };
    label.resize(27, 19);
    label.show();
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QTest::mouseClick(&label, Qt::RightButton);
    QCOMPARE(clicks, 1);
    label.setEnabled(false);
    QTest::mouseClick(&label, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void TestPlatform::radioGroup()
{
    RadioGroup group(QStringLiteral("Produit à mettre dans le bol superieur"), QStringLiteral("A"),
                     QStringLiteral("B"));
    group.resize(377, 49);
    group.show();
    // -1 means that neither button is chosen, which is the state before the first choice.
    QCOMPARE(group.itemIndex(), -1);
    group.setItemIndex(0);
    QCOMPARE(group.itemIndex(), 0);
    // On the button's indicator, at its left.
    QTest::mouseClick(group.item(1), Qt::LeftButton, {}, QPoint(5, group.item(1)->height() / 2));
    QCOMPARE(group.itemIndex(), 1);
    QVERIFY(!group.item(0)->isChecked());
    // Qt keeps one button of an exclusive group checked, so going back to no choice takes more
    // than unchecking the current one.
    group.setItemIndex(-1);
    QCOMPARE(group.itemIndex(), -1);
    // Side by side: "A" in the left half, "B" in the right, on one row.
    QCOMPARE(group.item(0)->y(), group.item(1)->y());
    QVERIFY(group.item(0)->x() < group.width() / 2);
    QVERIFY(group.item(1)->x() >= group.width() / 2);
}

void TestPlatform::memoDisplayedLines()
{
    const QString longLine = QStringLiteral("Pour moules de grande taille et de petite taille, "
                                            "coulee facile sous vide et bonne tenue");
    // Both rounds expect the same results: a memo that was never shown has to wrap its text to its
    // width too, though Qt has had no reason to lay it out for display.
    for (bool shown : {true, false}) {
        Memo memo;
        memo.resize(120, 200);
        if (shown) {
            memo.show();
            QVERIFY(QTest::qWaitForWindowExposed(&memo));
        }
        memo.setLines({QStringLiteral("Court."), longLine, QString(), QStringLiteral("Fin.")});
        const QStringList lines = memo.displayedLines();

        // Three of the four given lines take one row each, so more than 5 rows means the long one
        // was broken into at least 3 pieces.
        QVERIFY2(lines.size() > 5, qPrintable(lines.join('|')));
        QCOMPARE(lines.first(), QStringLiteral("Court."));
        QCOMPARE(lines.last(), QStringLiteral("Fin."));
        QVERIFY(lines.contains(QString())); // an empty line inside counts
        // The wrapped pieces come back whole, each ending with its blank.
        const int end = int(lines.indexOf(QString()));
        // Row 0 is "Court." and the empty line sits at index end, so the pieces are rows 1 to end
        // - 1. With end = 4 that is mid(1, 3). The last piece closes the text without a blank,
        // which is why the loop below stops before it.
        QCOMPARE(lines.mid(1, end - 1).join(QString()), longLine);
        for (int i = 1; i < end - 1; ++i)
            QVERIFY2(lines[i].endsWith(' '), qPrintable(lines[i]));

        // A last empty line is not counted.
        memo.appendPlainText(QString());
        QCOMPARE(memo.displayedLines(), lines);

        // A text document holds one empty block even when it has no text. That block is a last
        // empty line, so it must not be counted and the list comes back empty.
        memo.setLines({});
        QVERIFY(memo.displayedLines().isEmpty());
    }
    // A fresh memo, to check the defaults set by its constructor: wrapping follows the widget's
    // width, and the permanent scroll bar keeps that width from changing as text is added.
    Memo memo;
    QCOMPARE(memo.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(memo.lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

// Tab leaves an editable memo, and a line broken with Shift+Enter comes back as
// two lines without the break's own character (code page 1252 has none for it).
void TestPlatform::memoKeys()
{
    QWidget window;
    auto *memo = new Memo(&window);
    // Created after the memo, so it follows it in Qt's default tab order and is where Tab has to
    // arrive.
    auto *next = new QLineEdit(&window);
    memo->setGeometry(0, 0, 200, 100);
    next->setGeometry(0, 110, 200, 25);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    memo->setFocus();
    QTest::keyClicks(memo, QStringLiteral("Un"));
    // In a QPlainTextEdit this inserts a line separator inside the same block and not a new block,
    // so counting blocks alone would give one line here.
    QTest::keyClick(memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(memo, QStringLiteral("Deux"));
    QCOMPARE(memo->displayedLines(), QStringList({QStringLiteral("Un"), QStringLiteral("Deux")}));

    QTest::keyClick(memo, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    // Moving the focus is not enough: the key must not leave a tab character in the text as well.
    QVERIFY(!memo->toPlainText().contains(QLatin1Char('\t')));
}

void TestPlatform::standInFaces_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("drawn");

    // Holds several candidates at once, so the rows using it test the order of preference: "MS
    // Sans Serif" takes Liberation Sans although DejaVu Sans is listed too.
    const QStringList debian = {QStringLiteral("DejaVu Sans"),
                                QStringLiteral("DejaVu Serif"),
                                QStringLiteral("Liberation Sans"),
                                QStringLiteral("URW Bookman"),
                                QStringLiteral("Z003"),
                                QStringLiteral("Blankenburg_UNZ1A")};
    QTest::newRow("installed face kept")
        << "Arial" << QStringList{QStringLiteral("Liberation Sans"), QStringLiteral("arial")}
        << "Arial";
    QTest::newRow("first stand-in") << "MS Sans Serif" << debian << "Liberation Sans";
    QTest::newRow("next stand-in")
        << "MS Sans Serif" << QStringList{QStringLiteral("DejaVu Sans")} << "DejaVu Sans";
    QTest::newRow("serif stand-in") << "Bookman Old Style" << debian << "URW Bookman";
    QTest::newRow("serif next stand-in")
        << "Bookman Old Style" << QStringList{QStringLiteral("DejaVu Serif")} << "DejaVu Serif";
    QTest::newRow("black letter") << "Old English Text MT" << debian << "Blankenburg_UNZ1A";
    QTest::newRow("stand-in in other case")
        << "Arial" << QStringList{QStringLiteral("LIBERATION SANS")} << "Liberation Sans";
    // When no candidate is installed the face is returned unchanged, the same result as for a face
    // that has no candidates, so callers get a usable name in every row.
    QTest::newRow("no stand-in installed")
        << "Papyrus" << QStringList{QStringLiteral("DejaVu Sans")} << "Papyrus";
    QTest::newRow("face without stand-ins") << "Comic Sans MS" << debian << "Comic Sans MS";
    QTest::newRow("nothing installed") << "Arial" << QStringList{} << "Arial";
}

void TestPlatform::standInFaces()
{
    QFETCH(QString, face);
    QFETCH(QStringList, installed);
    QFETCH(QString, drawn);
    QCOMPARE(standInFace(face, installed), drawn);
}

// With the faces the program's packages install, each face of the layout is
// made with a family that Qt has under that very name: what is drawn is what
// the font names, and no look-alike search runs.
void TestPlatform::fonts()
{
    for (const char *face :
         {"MS Sans Serif", "Arial", "Bookman Old Style", "Old English Text MT", "Papyrus"}) {
        const QFont font = makeFont(QString::fromLatin1(face), 13, true);
        QVERIFY2(font.family() != QLatin1String(face), face);
        QVERIFY2(QFontDatabase::hasFamily(font.family()), face);
        // A family that several foundries make is reported as "URW Bookman [urw]".
        QCOMPARE(QFontInfo(font).family().section(QLatin1String(" ["), 0, 0), font.family());
    }
    const QFont font = makeFont(QStringLiteral("Arial"), 16, true);
    QCOMPARE(font.family(), layoutFace(QStringLiteral("Arial")));
    QCOMPARE(font.pixelSize(), 16);
    QVERIFY(font.bold());
    QVERIFY(!makeFont(QStringLiteral("Arial"), 11).bold());
}

// --- owned dialogs and the scripted seam ----------------------------------------

void TestPlatform::openDialogChangesFolder()
{
    // The current folder belongs to the whole process, so it has to be put back for the tests that
    // follow.
    const QString before = QDir::currentPath();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sous dossier")));
    const QString chosen = dir.filePath(QStringLiteral("sous dossier/matiere.ref"));

    ScriptedDialogs scripted;
    OpenDialog open;
    open.Filter = QStringLiteral("Fichiers de références de matière (*.ref)");
    open.DefaultExt = QStringLiteral("ref");
    // Answers are used up in the order they were queued: the first execute() is cancelled and the
    // second picks the file.
    scripted.answerOpenFile(std::nullopt);
    scripted.answerOpenFile(chosen);

    QVERIFY(!open.execute()); // cancelled: nothing changes
    QVERIFY(open.FileName.isEmpty());
    QCOMPARE(QDir::currentPath(), before);

    const bool picked = open.execute();
    const QString now = QDir::currentPath();
    // Restored before any check on the second call. A failing QVERIFY leaves the function at once,
    // and the process would stay in a temporary folder that is about to be removed.
    QDir::setCurrent(before);
    QVERIFY(picked);
    QCOMPARE(open.FileName, chosen);
    // Both sides are resolved first, because the temporary path may run through a symbolic link
    // that the current folder reports in resolved form.
    QCOMPARE(QFileInfo(now).canonicalFilePath(),
             QFileInfo(dir.filePath(QStringLiteral("sous dossier"))).canonicalFilePath());
    // The cancelled call is recorded as well, so index 0 holds its request.
    QCOMPARE(scripted.openFiles.size(), 2);
    QCOMPARE(scripted.openFiles[0].filter, open.Filter);
    QCOMPARE(scripted.openFiles[0].defaultSuffix, QStringLiteral("ref"));
}

void TestPlatform::colorDialogRemembersLastColour()
{
    ScriptedDialogs scripted;
    ColorDialog dialog;
    scripted.answerColor(QColor(Qt::red));
    scripted.answerColor(std::nullopt);
    scripted.answerColor(QColor(Qt::green));

    QVERIFY(dialog.execute());
    QVERIFY(!dialog.execute());
    QCOMPARE(dialog.Color, QColor(Qt::red)); // a cancel keeps the last colour
    QVERIFY(dialog.execute());
    QCOMPARE(dialog.Color, QColor(Qt::green));
    // Each request carries the colour the dialog starts from: black at first, red after the first
    // choice, and red once more because the cancel changed nothing.
    QCOMPARE(scripted.colorRequests,
             (QList<QColor>{QColor(Qt::black), QColor(Qt::red), QColor(Qt::red)}));
}

void TestPlatform::scriptedDialogsUnexpectedQuestion()
{
    {
        // The inner block ends the life of this object, which is what brings the real dialogs back
        // for the check after it.
        ScriptedDialogs scripted;
        QCOMPARE(&dialogs(), static_cast<Dialogs *>(&scripted));
        // By default an unscripted question counts as a failure. It is turned off here because
        // this test asks some on purpose.
        scripted.failOnUnexpected = false;
        scripted.answerMessage(MsgButton::No);

        QVERIFY(dialogs().messageDlg("a", MsgKind::Error, MsgButton::Yes | MsgButton::No) ==
                MsgButton::No);
        QVERIFY(scripted.unexpected.isEmpty());
        // Nothing scripted any more: the answer Escape would give, and a record.
        QVERIFY(dialogs().messageDlg("b", MsgKind::Warning,
                                     MsgButton::Yes | MsgButton::No | MsgButton::Cancel) ==
                MsgButton::Cancel);
        // Without a Cancel button the fallback is No, the same choice that Escape makes in the
        // real message dialog.
        QVERIFY(dialogs().messageDlg("c", MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) ==
                MsgButton::No);
        QCOMPARE(dialogs().inputBox("t", "p", "42"), QStringLiteral("42"));
        QVERIFY(!dialogs().openFileName("f", "ref"));
        QVERIFY(!dialogs().chooseColor(Qt::black));
        // The five are the messages "b" and "c", the input box, the file name and the colour. The
        // first message had an answer queued and is not among them.
        QCOMPARE(scripted.unexpected.size(), 5);
        // Messages are recorded whether scripted or not, so "a" is at index 0 and "b" at index 1.
        QCOMPARE(scripted.messages.size(), 3);
        QCOMPARE(scripted.messages[1].text, QStringLiteral("b"));
        QVERIFY(scripted.messages[1].kind == MsgKind::Warning);

        QDialog window;
        window.setObjectName(QStringLiteral("AboutBox"));
        QCOMPARE(dialogs().execModal(window), int(QDialog::Rejected)); // not a question
        scripted.answerModal(QDialog::Accepted);
        QCOMPARE(dialogs().execModal(window), int(QDialog::Accepted));
        // Both runs are recorded by the window's object name, so a window without one could not be
        // told apart in this list.
        QCOMPARE(scripted.modals, (QStringList{"AboutBox", "AboutBox"}));
        dialogs().beep();
        QCOMPARE(scripted.beeps, 1);
        QCOMPARE(scripted.unexpected.size(), 5);
        // No queued answer is left, so each one was really taken by a call.
        QCOMPARE(scripted.unusedAnswers(), 0);
    }
    QVERIFY(dynamic_cast<QtDialogs *>(&dialogs()) != nullptr); // the real ones are back
}

// Supplies main() with a QApplication, which the widgets above need. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
