// The manual the program carries, and F1: every page's links and pictures are
// in the resources, F1 opens the page about the window in front (a modal
// dialog included), the manual follows its links and Esc closes it.
#include "MainFixture.h"
#include "WindowDriving.h"

#include "CastingJournal.h"
#include "JournalDialog.h"
#include "ManualHelp.h"
#include "ManualWindow.h"
#include "MouldDialog.h"
#include "PageControl.h"
#include "SiliconeMould.h"

#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QtTest>

#include <memory>

namespace {

// Both lists follow the order of the page. A link target appears once however often the page uses
// it; a picture gets an entry for each fragment that holds it. The targets stay as written:
// resolved() turns them into paths.
struct PageTargets
{
    QStringList links;
    QStringList pictures;
};

// The links and the pictures of a Markdown page, as written.
PageTargets targetsOf(const QString &markdown)
{
    // Qt's own Markdown reader finds the targets, so they come out as a QTextDocument sees them,
    // not as a text search would guess them.
    QTextDocument document;
    document.setMarkdown(markdown);
    PageTargets targets;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // A link whose text changes format, such as one half in bold, is split into several
            // fragments with the same address, hence the duplicate test below. The picture test
            // comes first, so a picture inside a link counts as a picture and its link is not
            // collected.
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat())
                targets.pictures << format.toImageFormat().name();
            else if (format.isAnchor() && !targets.links.contains(format.anchorHref()))
                targets.links << format.anchorHref();
        }
    }
    return targets;
}

// A file that cannot be opened gives an empty text, the same as an empty file, so a caller's test
// for emptiness covers both.
QString resourceText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// A link of the manual as the manual window resolves it: relative to its page.
QString resolved(const QString &page, const QString &target)
{
    // For ":/manuel/a.md" and "../b.md" the base is "qrc:/manuel/a.md", the resolved address
    // "qrc:/b.md" and the result ":/b.md". Only the path is kept, so an anchor after "#" is
    // dropped and does not spoil the file lookup.
    const QUrl url = QUrl(QStringLiteral("qrc") + page).resolved(QUrl(target));
    return QLatin1Char(':') + url.path();
}

} // namespace

class ManualTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<MainFixture> m_fixture;
    TMainForm *w = nullptr;

    void start()
    {
        // The catalogue has to be on disk before the window starts, since the window reads it
        // while starting.
        m_fixture->writeCatalogue({material("Silicone RTV 10:1", 1.10, 100, 10)});
        w = m_fixture->start();
    }

    // A known volume taken, and the result page shown.
    void toResultPage()
    {
        clickTab(w->PageControl, VolumePage);
        clickTab(w->PageControlVolume, KnownVolume);
        typeOver(w->EditVolumeConnu, QStringLiteral("1000"));
        clickTab(w->PageControl, ResultPage);
    }

    // F1 in `window`, and the manual it opened, shown and active.
    ManualWindow *pressF1(QWidget *window)
    {
        QTest::keyClick(window, Qt::Key_F1);
        // The help object hangs under the main window even when F1 is pressed in a dialog, so the
        // search starts from `w` and not from `window`. QVERIFY cannot be used in a function that
        // returns a value; a null result carries the failure to the caller, which checks it.
        auto *help = w->findChild<ManualHelp *>(QStringLiteral("Manuel"));
        if (!help || !help->manualWindow())
            return nullptr;
        ManualWindow *manual = help->manualWindow();
        if (!activateOpenedWindow(manual))
            return nullptr;
        return manual;
    }

private slots:
    void init() { m_fixture = std::make_unique<MainFixture>(); }
    void cleanup()
    {
        // The record of unexpected dialogs lives in the fixture, so it is checked before the
        // fixture goes.
        QVERIFY2(m_fixture->dialogs.unexpected.isEmpty(),
                 qPrintable(m_fixture->dialogs.unexpected.join(u'\n')));
        w = nullptr;
        m_fixture.reset();
    }

    // Every page's links reach a page of the resources, and its pictures a
    // picture there; the contents page links every page of the manual.
    void everyLinkAndPictureIsCarried()
    {
        // The pages come from the resource folder itself, so a page added there is checked without
        // a change here.
        const QStringList pages =
            QDir(QStringLiteral(":/manuel")).entryList({QStringLiteral("*.md")}, QDir::Files);
        // Without a minimum, an empty listing would let both loops below pass with nothing
        // checked.
        QVERIFY2(pages.size() >= 8, qPrintable(pages.join(u' ')));
        QStringList linkedFromContents;
        for (const QString &name : pages) {
            const QString page = QStringLiteral(":/manuel/") + name;
            const QString text = resourceText(page);
            QVERIFY2(!text.isEmpty(), qPrintable(page));
            // The title line is also what f1OnTheMainWindowOpensItsPage compares with the page
            // shown, after cutting these two characters off.
            QVERIFY2(text.startsWith(QLatin1String("# ")), qPrintable(page + ": no title"));
            const PageTargets targets = targetsOf(text);
            for (const QString &link : targets.links) {
                // Addresses on the web, "https" included, are not followed.
                if (link.startsWith(QLatin1String("http")))
                    continue;
                QVERIFY2(QFile::exists(resolved(page, link)),
                         qPrintable(page + QStringLiteral(" → ") + link));
                // The resolved path is kept, so that it can be compared with the names in the
                // folder however the contents page writes its links.
                if (name == QLatin1String("README.md"))
                    linkedFromContents << resolved(page, link);
            }
            for (const QString &picture : targets.pictures) {
                // Loading the picture checks more than its presence: a file that is there but
                // cannot be decoded gives a null image too.
                const QImage image(resolved(page, picture));
                QVERIFY2(!image.isNull(), qPrintable(page + QStringLiteral(" → ") + picture));
            }
        }
        for (const QString &name : pages) {
            if (name != QLatin1String("README.md"))
                QVERIFY2(linkedFromContents.contains(QStringLiteral(":/manuel/") + name),
                         qPrintable(name + QStringLiteral(" is not in the contents")));
        }
        // This page lies outside the manual's folder, so the loop above does not meet it.
        QVERIFY(linkedFromContents.contains(QStringLiteral(":/serveur.md")));
    }

    void f1OnTheMainWindowOpensItsPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("manualPage");
        QTest::newRow("volume page") << int(VolumePage) << "qrc:/manuel/preparer-une-coulee.md";
        QTest::newRow("material page") << int(MaterialPage) << "qrc:/manuel/catalogue.md";
        QTest::newRow("result page") << int(ResultPage) << "qrc:/manuel/preparer-une-coulee.md";
    }
    void f1OnTheMainWindowOpensItsPage()
    {
        QFETCH(int, page);
        QFETCH(QString, manualPage);
        start();
        // The material page needs no step of its own: the window starts on it, which the
        // comparison of the active page below confirms.
        if (page == VolumePage) {
            clickTab(w->PageControl, VolumePage);
            typeOver(w->EditVolumeConnu, QStringLiteral("1000"));
        }
        if (page == ResultPage)
            toResultPage();
        QCOMPARE(w->PageControl->activePageIndex(), page);
        ManualWindow *manual = pressF1(w);
        QVERIFY(manual);
        QCOMPARE(manual->page(), QUrl(manualPage));
        QCOMPARE(manual->windowTitle(), QStringLiteral("Manuel d'Ovarel"));
        // The page is shown, its title first.
        QVERIFY(manual->browser()->toPlainText().startsWith(
            resourceText(QLatin1Char(':') + QUrl(manualPage).path()).section(u'\n', 0, 0).mid(2)));
        // The main window is left as it was.
        QCOMPARE(w->PageControl->activePageIndex(), page);
    }

    // In a modal dialog, F1 opens the dialog's page in a window the dialog
    // does not block.
    void f1InTheMouldDialogOpensTheMouldPage()
    {
        start();
        clickTab(w->PageControl, VolumePage);
        clickTab(w->PageControlVolume, KnownVolume);
        // The click returns with the modal dialog still open, so the test can go on driving it.
        click(w->ButtonMouleSilicone);
        MouldDialog *dialog = w->MouleSilicone->window();
        QVERIFY(dialog && dialog->isVisible());
        QVERIFY(activateOpenedWindow(dialog));
        ManualWindow *manual = pressF1(dialog);
        QVERIFY(manual);
        QCOMPARE(manual->page(), QUrl(QStringLiteral("qrc:/manuel/moule-silicone.md")));
        // Qt lets a modal dialog's own child windows receive input while it blocks the others; the
        // parent is what keeps the manual usable here.
        QCOMPARE(manual->parentWidget(), dialog);
        QVERIFY(manual->isActiveWindow());
        QTest::keyClick(manual, Qt::Key_Escape);
        // The wait leaves the event loop time to finish the closing. The dialog checked next must
        // still be there: Escape closes the manual alone.
        QTRY_VERIFY(!w->findChild<ManualHelp *>()->manualWindow());
        QVERIFY(dialog->isVisible());
    }

    void f1InTheJournalOpensTheJournalPage()
    {
        start();
        toResultPage();
        click(w->BitBtnJournal);
        JournalDialog *journal = w->Journal->window();
        QVERIFY(journal);
        QVERIFY(activateOpenedWindow(journal));
        ManualWindow *manual = pressF1(journal);
        QVERIFY(manual);
        QCOMPARE(manual->page(), QUrl(QStringLiteral("qrc:/manuel/journal.md")));
    }

    // A link reached with Tab and opened with Enter; F1 again shows the
    // window's page in the manual already open.
    void theManualFollowsItsLinks()
    {
        start();
        clickTab(w->PageControl, VolumePage);
        clickTab(w->PageControlVolume, KnownVolume);
        typeOver(w->EditVolumeConnu, QStringLiteral("1000"));
        ManualWindow *manual = pressF1(w);
        QVERIFY(manual);
        QCOMPARE(manual->page(), QUrl(QStringLiteral("qrc:/manuel/preparer-une-coulee.md")));
        // In a QTextBrowser with the focus, Tab moves to the next link and Return opens it. The
        // test therefore relies on the first link of this page leading to the mould page.
        manual->browser()->setFocus();
        QTest::keyClick(manual->browser(), Qt::Key_Tab);
        QTest::keyClick(manual->browser(), Qt::Key_Return);
        QTRY_COMPARE(manual->page(), QUrl(QStringLiteral("qrc:/manuel/moule-silicone.md")));
        QVERIFY(manual->browser()->toPlainText().startsWith(QStringLiteral("Le moule silicone")));

        // The manual took the activation when it opened; the main window needs it back before it
        // is driven again.
        QVERIFY(activateOpenedWindow(w));
        clickTab(w->PageControl, MaterialPage);
        // The pointers are compared: a second F1 must reuse the open manual, not open another.
        QCOMPARE(pressF1(w), manual);
        QCOMPARE(manual->page(), QUrl(QStringLiteral("qrc:/manuel/catalogue.md")));
    }

    // The page of each window, by its name; any other window opens the contents.
    void pageForEachWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("manualPage");
        QTest::newRow("weighing") << "WeighingDialog" << "qrc:/manuel/peser.md";
        QTest::newRow("scale") << "ScaleSettingsDialog" << "qrc:/manuel/balance.md";
        QTest::newRow("mould") << "MouldDialog" << "qrc:/manuel/moule-silicone.md";
        QTest::newRow("recording") << "CastingFactsDialog" << "qrc:/manuel/consigner.md";
        QTest::newRow("journal") << "JournalDialog" << "qrc:/manuel/journal.md";
        QTest::newRow("server") << "JournalServerDialog" << "qrc:/manuel/journal.md";
        QTest::newRow("correction") << "JournalCorrectionDialog" << "qrc:/manuel/journal.md";
        QTest::newRow("about box") << "AboutBox" << "qrc:/manuel/README.md";
    }
    void pageForEachWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, manualPage);
        // A bare widget with the right object name is enough, since the page is chosen from that
        // name; no dialog has to be built. The "about box" row stands for a name with no page of
        // its own.
        QWidget widget;
        widget.setObjectName(window);
        QCOMPARE(ManualHelp::pageFor(&widget), QUrl(manualPage));
        // Without this, the table and the program could agree on a page that the resources do not
        // hold.
        QVERIFY(QFile::exists(QLatin1Char(':') + QUrl(manualPage).path()));
    }
};

QTEST_MAIN(ManualTest)
#include "tst_manual.moc"
