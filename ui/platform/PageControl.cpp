/*
 * Runs a tab widget whose page changes by the user need permission. PageTabBar keeps mouse, wheel,
 * arrow and mnemonic events from QTabBar and calls requestPage() where a change is due; Ctrl+Tab
 * reaches the same method through an event filter on the application, set up by
 * takeWindowPageKeys(). requestPage() runs OnChanging, then setCurrentIndex(), which makes a
 * TabSheet run OnShow, then OnChange. A change by the program skips the two change handlers but
 * still fires OnShow. A shared proxy style fixes the tab height and the page margins.
 */
#include "PageControl.h"

#include "HandlerGuard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QShortcutEvent>
#include <QShowEvent>
#include <QStyleOption>
#include <QTabBar>
#include <QWheelEvent>

namespace {

// The page-change keys: +1 for Ctrl+Tab, -1 for Ctrl+Shift+Tab, 0 for any other.
int pageKeyStep(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (!(mods & Qt::ControlModifier) || (mods & (Qt::AltModifier | Qt::MetaModifier)))
        return 0;
    // Qt usually reports Shift+Tab as Key_Backtab; the Shift test below covers a Key_Tab that
    // arrives with Shift set.
    if (event->key() == Qt::Key_Backtab)
        return -1;
    if (event->key() == Qt::Key_Tab)
        return (mods & Qt::ShiftModifier) ? -1 : 1;
    return 0;
}

// The tab bar of a PageControl: every change the user makes on it asks first.
class PageTabBar : public QTabBar
{
public:
    explicit PageTabBar(PageControl *owner) : QTabBar(owner), m_owner(owner) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() != Qt::LeftButton) {
            event->ignore();
            return;
        }
        const int index = tabAt(event->position().toPoint());
        if (index >= 0 && index != currentIndex() && isTabEnabled(index))
            m_owner->requestPage(index);
        // Accepted even when the page stays, and not passed to QTabBar, which would switch tabs by
        // itself.
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent *event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }

    void keyPressEvent(QKeyEvent *event) override
    {
        if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
            event->ignore();
            return;
        }
        int target = -1;
        switch (event->key()) {
        case Qt::Key_Left:
        case Qt::Key_Up:
            // In a right-to-left layout Left moves on (+1) and Right moves back (-1); Up and Down
            // keep their direction.
            target = step(isRightToLeft() && event->key() == Qt::Key_Left ? 1 : -1);
            break;
        case Qt::Key_Right:
        case Qt::Key_Down:
            target = step(isRightToLeft() && event->key() == Qt::Key_Right ? -1 : 1);
            break;
        case Qt::Key_Home:
            target = firstEnabled(0, 1);
            break;
        case Qt::Key_End:
            target = firstEnabled(count() - 1, -1);
            break;
        default:
            event->ignore();
            return;
        }
        if (target >= 0 && target != currentIndex())
            m_owner->requestPage(target);
        event->accept();
    }

    // The wheel would flip through the pages without asking.
    void wheelEvent(QWheelEvent *event) override { event->ignore(); }

    bool event(QEvent *event) override
    {
        // A mnemonic in a tab caption asks too.
        if (event->type() == QEvent::Shortcut) {
            // QTabBar would switch straight to the tab, so the event ends here, matched or not.
            // The mnemonic of "&Page" is Alt+P.
            const auto *shortcut = static_cast<QShortcutEvent *>(event);
            for (int i = 0; i < count(); ++i) {
                if (isTabEnabled(i) && QKeySequence::mnemonic(tabText(i)) == shortcut->key()) {
                    if (i != currentIndex())
                        m_owner->requestPage(i);
                    return true;
                }
            }
            return true;
        }
        return QTabBar::event(event);
    }

private:
    // The next enabled tab from the current one, without wrapping.
    int step(int direction) const { return firstEnabled(currentIndex() + direction, direction); }

    // A start outside the tabs ends the loop at once: Right on the last of three tabs starts at 3
    // and gives -1, which keyPressEvent() takes as no move.
    int firstEnabled(int from, int direction) const
    {
        for (int i = from; i >= 0 && i < count(); i += direction)
            if (isTabEnabled(i))
                return i;
        return -1;
    }

    PageControl *m_owner;
};

// The page area of a page control lies 4 pixels in from its sides and bottom
// and 30 below its top edge, under tabs 30 pixels high, whatever the font of
// the captions: the pages are laid out by pixel for exactly that area (a page
// of a 792 x 566 window measures 784 x 532, a sub-page 776 x 498).
class PageControlStyle : public QProxyStyle
{
public:
    static constexpr int TabHeight = 30;
    static constexpr int Side = 4;

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        if (type == CT_TabBarTab)
            size.setHeight(TabHeight);
        return size;
    }

    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override
    {
        const QRect whole = option->rect;
        switch (element) {
        case SE_TabWidgetTabBar: {
            // The left edge and the width stay those of the base style. setTop() also changes the
            // height, so the height is set after it.
            QRect bar = QProxyStyle::subElementRect(element, option, widget);
            bar.setTop(whole.top());
            bar.setHeight(TabHeight);
            return bar;
        }
        case SE_TabWidgetTabPane:
            return whole.adjusted(0, TabHeight - 2, 0, 0);
        case SE_TabWidgetTabContents:
            return whole.adjusted(Side, TabHeight, -Side, -Side);
        default:
            return QProxyStyle::subElementRect(element, option, widget);
        }
    }
};

// One for all the page controls; the application deletes it at exit.
QStyle *pageControlStyle()
{
    // setStyle() takes no ownership, hence the application as parent. The QPointer turns null when
    // that parent deletes the style, so a later call does not use a dead pointer.
    static QPointer<QStyle> style;
    if (!style) {
        style = new PageControlStyle;
        style->setParent(QCoreApplication::instance());
    }
    return style;
}

} // namespace

TabSheet::TabSheet(QWidget *parent) : QWidget(parent)
{
}

void TabSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && OnShow)
        guarded([this] { OnShow(this); });
}

PageControl::PageControl(QWidget *parent) : QTabWidget(parent)
{
    setTabBar(new PageTabBar(this));
    // A widget's style is not handed on to its children, so the bar gets it too: the tab widget
    // places the bar and the pages with it, the bar sizes its tabs.
    setStyle(pageControlStyle());
    tabBar()->setStyle(pageControlStyle());
}

bool PageControl::requestPage(int index)
{
    if (index < 0 || index >= count() || index == currentIndex())
        return false;
    bool allowChange = true;
    // A false result from guarded() counts as a refusal, even with allowChange still true.
    if (OnChanging && !guarded([&] { OnChanging(this, allowChange); }))
        return false;
    if (!allowChange)
        return false;
    setCurrentIndex(index);
    if (OnChange)
        guarded([this] { OnChange(this); });
    return true;
}

void PageControl::takeWindowPageKeys(QWidget *window)
{
    // Key presses go to the focused widget, not to its window, so the filter sits on the
    // application. While the window lives, a later call just swaps m_keyWindow.
    if (!m_keyWindow)
        qApp->installEventFilter(this);
    m_keyWindow = window;
}

void PageControl::setActivePageIndex(int index)
{
    setCurrentIndex(index);
}

int PageControl::neighbourPageIndex(int step) const
{
    const int n = count();
    if (n == 0)
        return -1;
    int index = currentIndex();
    for (int pass = 0; pass < n; ++pass) {
        // Adding n before the second % keeps the index from going negative: with 4 pages, step -1
        // from page 0 gives -1, then 3. The last pass comes back to the active page, so a sole
        // enabled page is its own neighbour.
        index = ((index + step) % n + n) % n;
        if (isTabEnabled(index))
            return index;
    }
    return -1;
}

bool PageControl::eventFilter(QObject *watched, QEvent *event)
{
    // The application filter also sees events of objects that are not widgets; isWidgetType()
    // makes the cast below valid.
    if (event->type() == QEvent::KeyPress && m_keyWindow && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        const int step = pageKeyStep(static_cast<QKeyEvent *>(event));
        if (step != 0 && widget->window() == m_keyWindow) {
            const int target = neighbourPageIndex(step);
            if (target >= 0 && target != currentIndex())
                requestPage(target);
            // Swallowed even when there is no other page to go to, so that no focused widget or
            // inner page control acts on the key.
            return true;
        }
    }
    return QTabWidget::eventFilter(watched, event);
}

void PageControl::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}
