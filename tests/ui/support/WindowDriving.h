#pragma once

// Driving the real window as a user does: clicks and typed keys.

#include "PageControl.h"

#include <QLineEdit>
#include <QTabBar>
#include <QtTest>

#include <map>

// A left click in the middle of a widget.
inline void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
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
