#pragma once

// The operators' manual, carried by the program as resources (":/manuel/"),
// and F1, which opens the page about the window or dialog in front.
//
// F1 is a shortcut that each window gets when it is first shown, not a key
// handler: it works as well in a modal dialog (the weighing, the mould, the
// journal's facts), whose shortcuts are the only ones live while it is open.
// The manual opens in a window of its own, a child of the window in front so
// that a modal dialog does not block it, and it follows the links between the
// manual's pages.

#include "ManualWindow.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class ManualHelp : public QObject
{
    Q_OBJECT
public:
    // Watches the application's windows for as long as `mainWindow` lives.
    explicit ManualHelp(QWidget *mainWindow);

    // The manual page about `window`, a top-level window of the program: a
    // resource URL ("qrc:/manuel/peser.md"). The contents page for any other.
    static QUrl pageFor(const QWidget *window);
    // The manual's contents page.
    static QUrl contentsPage();

    // Opens the manual on the page about `window` (the one in front), or shows
    // that page in the manual already open.
    void openFor(QWidget *window);
    // The manual's window, while it is open.
    ManualWindow *manualWindow() const { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void giveShortcut(QWidget *window);

    QPointer<ManualWindow> m_window;
};
