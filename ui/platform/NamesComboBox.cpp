/*
 * Widens the popup after Qt has opened it and answers the tooltips of its rows. showPopup() lets
 * QComboBox lay the list out first, then asks fullListWidth() for the width and moves the popup
 * back inside the screen. The tooltips come through an event filter that the constructor puts on
 * the list's viewport.
 */
#include "NamesComboBox.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>

NamesComboBox::NamesComboBox(QWidget *parent) : QComboBox(parent)
{
    view()->viewport()->installEventFilter(this);
}

// Needs the popup laid out, since the extra width is measured from it: with no scroll bar due, a
// popup of 120 round a viewport of 116 gives 4, and a longest name of 200 then asks for 204.
int NamesComboBox::fullListWidth() const
{
    const QAbstractItemView *list = view();
    // What the open list holds round its names: the popup's frame and margins,
    // the list's frame, and the scroll bar when not every name shows at once.
    const QWidget *popup = list->parentWidget();
    int around = popup->width() - list->viewport()->width();
    if (!list->verticalScrollBar()->isVisible() && count() > maxVisibleItems())
        around += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    return list->sizeHintForColumn(modelColumn()) + around;
}

void NamesComboBox::showPopup()
{
    QComboBox::showPopup();
    QWidget *popup = view()->parentWidget();
    if (!popup || !popup->isVisible())
        return;
    QRect bounds = popup->geometry();
    const int wanted = std::max(bounds.width(), fullListWidth());
    if (wanted == bounds.width())
        return;
    const QRect screen = (popup->screen() ? popup->screen() : this->screen())->availableGeometry();
    bounds.setWidth(std::min(wanted, screen.width()));
    // Widened to the right, and moved left where the screen ends.
    if (bounds.right() > screen.right())
        bounds.moveRight(screen.right());
    // The width is already capped to the screen's, so this cannot push the right edge out again.
    if (bounds.left() < screen.left())
        bounds.moveLeft(screen.left());
    popup->setGeometry(bounds);
}

bool NamesComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && watched == view()->viewport()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = view()->indexAt(help->pos());
        if (index.isValid())
            QToolTip::showText(help->globalPos(), index.data(Qt::DisplayRole).toString(),
                               view()->viewport(), view()->visualRect(index));
        else
            QToolTip::hideText();
        return true;
    }
    return QComboBox::eventFilter(watched, event);
}
