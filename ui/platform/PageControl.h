#pragma once

// Tabbed pages whose changes by the user ask first. A tab click, Ctrl+Tab and
// Ctrl+Shift+Tab (from anywhere in the window, wrapping), and the tab bar's own
// keys all go through requestPage(): OnChanging may withdraw the permission;
// if it stands, the page is shown (its OnShow runs) and then OnChange runs.
// A page made current by the program raises nothing.

#include <QPointer>
#include <QTabWidget>

#include <functional>

// One page of a PageControl, with a show event.
class TabSheet : public QWidget
{
    Q_OBJECT
public:
    explicit TabSheet(QWidget *parent = nullptr);

    // Runs each time the page becomes visible (not for the window's own
    // spontaneous show events, such as a restore from the task bar).
    std::function<void(QObject *sender)> OnShow;

protected:
    void showEvent(QShowEvent *event) override;
};

class PageControl : public QTabWidget
{
    Q_OBJECT
public:
    explicit PageControl(QWidget *parent = nullptr);

    // Before a change; `allowChange` arrives true. Runs with the page being left
    // still active.
    std::function<void(QObject *sender, bool &allowChange)> OnChanging;
    // After a change, with the new page active.
    std::function<void(QObject *sender)> OnChange;

    // What a user's change does: asks OnChanging, changes, runs OnChange.
    // Returns whether the page changed.
    bool requestPage(int index);

    // Makes Ctrl+Tab and Ctrl+Shift+Tab anywhere in `window` change this
    // control's page (wrapping), as the user's own change. An inner page control
    // never takes these keys for itself.
    void takeWindowPageKeys(QWidget *window);

    int activePageIndex() const { return currentIndex(); }
    // A change made by the program: raises neither handler.
    void setActivePageIndex(int index);

    // The enabled page `step` places (+1 or -1) from the active one, wrapping;
    // -1 when there is none.
    int neighbourPageIndex(int step) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The keys of QTabWidget itself (Ctrl+Tab and the like) would change the
    // page without asking: they are left to the window.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPointer<QWidget> m_keyWindow;
};
