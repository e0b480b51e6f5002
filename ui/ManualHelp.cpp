/*
 * Gives windows a help key that opens the manual at the page matching the window it was pressed
 * in. An event filter on the whole application catches each top-level widget as it is shown and
 * attaches the shortcut once, with a property on the widget as the mark. The shortcut leads to the
 * page lookup, then to a single manual window that is reused or rebuilt under the asking window.
 */
#include "ManualHelp.h"

#include "ManualWindow.h"
#include "PageControl.h"

#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QShortcut>

namespace {

const char *const HasManualShortcut = "ovarelManualShortcut";

QUrl manualPage(const char *file)
{
    return QUrl(QStringLiteral("qrc:/manuel/") + QLatin1String(file));
}

// The page of the main window's manual: the material page is the catalogue's.
QUrl mainWindowPage(const QWidget *window)
{
    // Looked up at each request, so the answer follows the tab now in front; without a matching
    // child the general page is used.
    if (const auto *pages = window->findChild<const PageControl *>(QStringLiteral("PageControl"),
                                                                    Qt::FindDirectChildrenOnly)) {
        if (const QWidget *page = pages->currentWidget();
            page && page->objectName() == QLatin1String("TabSheetMatiere"))
            return manualPage("catalogue.md");
    }
    return manualPage("preparer-une-coulee.md");
}

} // namespace

ManualHelp::ManualHelp(QWidget *mainWindow) : QObject(mainWindow)
{
    setObjectName(QStringLiteral("Manuel"));
    // The property set here keeps the filter from adding a second shortcut when the main window
    // shows.
    giveShortcut(mainWindow);
    qApp->installEventFilter(this);
}

QUrl ManualHelp::contentsPage()
{
    return manualPage("README.md");
}

QUrl ManualHelp::pageFor(const QWidget *window)
{
    if (!window)
        return contentsPage();
    // By object name, or by class for the dialogs that have none.
    struct Page
    {
        const char *name;
        const char *file;
    };
    static constexpr Page Pages[] = {
        {"WeighingDialog", "peser.md"},
        {"ScaleSettingsDialog", "balance.md"},
        {"MouldDialog", "moule-silicone.md"},
        {"CastingFactsDialog", "consigner.md"},
        {"JournalFactsDialog", "consigner.md"},
        {"JournalDialog", "journal.md"},
        {"JournalServerDialog", "journal.md"},
        {"JournalCorrectionDialog", "journal.md"},
    };
    if (window->objectName() == QLatin1String("MainForm"))
        return mainWindowPage(window);
    for (const Page &page : Pages) {
        // The class name must match exactly: a subclass with its own meta-object needs its own
        // row.
        if (window->objectName() == QLatin1String(page.name) ||
            qstrcmp(window->metaObject()->className(), page.name) == 0)
            return manualPage(page.file);
    }
    return contentsPage();
}

void ManualHelp::openFor(QWidget *window)
{
    const QUrl page = pageFor(window);
    // A manual opened above another window would be blocked by a modal
    // dialog in front: it becomes that window's own.
    if (m_window && m_window->parentWidget() != window && window != m_window) {
        m_window->close();
        m_window->deleteLater();
        m_window = nullptr;
    }
    // Asked for from the manual itself, the page being read stays.
    if (window == m_window)
        return;
    if (!m_window) {
        m_window = new ManualWindow(window);
        m_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_window->showPage(page);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

bool ManualHelp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        // Windows can be shown many times; two shortcuts with the same key in one window would be
        // ambiguous and activated would not fire.
        if (widget->isWindow() && !widget->property(HasManualShortcut).toBool())
            giveShortcut(widget);
    }
    return QObject::eventFilter(watched, event);
}

void ManualHelp::giveShortcut(QWidget *window)
{
    window->setProperty(HasManualShortcut, true);
    if (qobject_cast<ManualWindow *>(window))
        return;
    // The window owns the shortcut, so the connection and its captured pointer go when the window
    // does.
    auto *shortcut = new QShortcut(QKeySequence::HelpContents, window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, window] { openFor(window); });
}
