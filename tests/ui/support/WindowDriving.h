#pragma once

// Driving the real window as a user does: clicks and typed keys.

#include "Main.h"
#include "PageControl.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTabBar>
#include <QtTest>

#include <map>

// The main window's pages and the volume page's sub-pages, by tab index.
enum Page
{
    VolumePage = 0,
    MaterialPage = 1,
    ResultPage = 2
};
enum SubPage
{
    Prism = 0,
    Cylinder = 1,
    KnownVolume = 2
};

// Waits until `window`, just opened over the main window, is shown and active.
// The offscreen platform may hand the activation back to the main window after
// the click that opened it; a window manager gives it to the new window, as
// this does.
inline bool activateOpenedWindow(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitForWindowActive(window) &&
           QTest::qWaitFor([window] { return window->isActiveWindow(); });
}

// A left click in the middle of a widget.
inline void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

// The mnemonic letter of each button of `window` that has one, in lower case.
inline QStringList mnemonicsOf(const QWidget *window)
{
    QStringList mnemonics;
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        const qsizetype at = button->text().indexOf(u'&');
        if (at >= 0 && at + 1 < button->text().size())
            mnemonics.append(button->text().mid(at + 1, 1).toLower());
    }
    return mnemonics;
}

// A click on the tab of page `index`.
inline void clickTab(PageControl *pages, int index)
{
    QTest::mouseClick(pages->tabBar(), Qt::LeftButton, Qt::NoModifier,
                      pages->tabBar()->tabRect(index).center());
}

// Types a key script into a widget: plain characters, and <Home>, <End>,
// <Left>, <Right>, <Backspace> for those keys.
inline void typeKeys(QWidget *widget, const QString &script)
{
    static const std::map<QString, Qt::Key> named = {{"Home", Qt::Key_Home},
                                                     {"End", Qt::Key_End},
                                                     {"Left", Qt::Key_Left},
                                                     {"Right", Qt::Key_Right},
                                                     {"Backspace", Qt::Key_Backspace}};
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script.at(i) == u'<') {
            const qsizetype end = script.indexOf(u'>', i);
            QVERIFY2(end > i, "unclosed key name in a key script");
            const auto key = named.find(script.mid(i + 1, end - i - 1));
            QVERIFY2(key != named.end(), "unknown key name in a key script");
            QTest::keyClick(widget, key->second);
            i = end;
        } else {
            QTest::keyClicks(widget, QString(script.at(i)));
        }
    }
}

// Replaces the whole text of an edit by typing over it.
inline void typeOver(QLineEdit *edit, const QString &script)
{
    edit->setFocus();
    edit->selectAll();
    typeKeys(edit, script);
}

// Types a volume on `subPage` of the volume page (the prism's three sides, the
// cylinder's two, or the known volume) and goes to the result page.
inline void carryToResult(TMainForm *w, SubPage subPage, const QStringList &values)
{
    clickTab(w->PageControl, VolumePage);
    clickTab(w->PageControlVolume, subPage);
    const QList<QLineEdit *> edits =
        subPage == Prism      ? QList<QLineEdit *>{w->EditLongueur, w->EditLargeur, w->EditHauteur}
        : subPage == Cylinder ? QList<QLineEdit *>{w->EditDiametre, w->EditHauteurCylindre}
                              : QList<QLineEdit *>{w->EditVolumeConnu};
    for (int i = 0; i < edits.size(); ++i)
        typeOver(edits[i], values[i]);
    clickTab(w->PageControl, ResultPage);
    QCOMPARE(w->PageControl->activePageIndex(), int(ResultPage));
}
