#include "GroupTitle.h"

#include <QEvent>
#include <QGroupBox>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionGroupBox>

namespace {

// What the box itself gives its style to draw its title.
QStyleOptionGroupBox titleOption(const QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isFlat())
        option.features |= QStyleOptionFrame::Flat;
    option.textColor = QColor::fromRgba(
        QRgb(box->style()->styleHint(QStyle::SH_GroupBox_TextLabelColor, &option, box)));
    return option;
}

class TitleAbove : public QWidget
{
public:
    explicit TitleAbove(QGroupBox *box) : QWidget(box), m_box(box)
    {
        setObjectName(QStringLiteral("TitleAbove"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
        box->installEventFilter(this);
    }

protected:
    // Measured only once the box shows: measuring loads the box's font, which
    // for a page hidden at start would be loaded before the window shows.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const bool changed =
            event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange;
        if (watched == m_box && (event->type() == QEvent::Show || (changed && m_box->isVisible())))
            place();
        return QWidget::eventFilter(watched, event);
    }

    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionGroupBox option = titleOption(m_box);
        QPainter painter(this);
        painter.fillRect(rect(), m_box->palette().brush(m_box->backgroundRole()));
        painter.translate(-pos());
        painter.setFont(m_box->font());
        option.subControls = QStyle::SC_GroupBoxLabel;
        m_box->style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, m_box);
    }

private:
    void place()
    {
        QStyleOptionGroupBox option = titleOption(m_box);
        const QRect title = m_box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                           QStyle::SC_GroupBoxLabel, m_box);
        // The frame's line stops 2 pixels either side of the title; so does this.
        setGeometry(title.isEmpty() ? QRect() : title.adjusted(-2, 0, 2, 0));
        setVisible(!title.isEmpty());
        raise();
    }

    QGroupBox *m_box;
};

} // namespace

void drawTitleAbove(QGroupBox *box)
{
    new TitleAbove(box);
}
