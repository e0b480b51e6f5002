#include "Controls.h"

#include "HandlerGuard.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <qdrawutil.h>

#include <algorithm>

// --- SpinButton ---------------------------------------------------------------

SpinButton::SpinButton(QWidget *parent)
    : QWidget(parent), m_up(new QToolButton(this)), m_down(new QToolButton(this))
{
    setFocusPolicy(Qt::NoFocus);
    for (QToolButton *arrow : {m_up, m_down}) {
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAutoRepeat(true);
        arrow->setAutoRaise(false);
    }
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    connect(m_up, &QToolButton::clicked, this, [this] { step(StepDirection::Up); });
    connect(m_down, &QToolButton::clicked, this, [this] { step(StepDirection::Down); });
}

void SpinButton::step(StepDirection direction)
{
    const int next = m_position + (direction == StepDirection::Up ? 1 : -1);
    if (next < Min || next > Max)
        return;
    m_position = next;
    if (!OnClick)
        return;
    guarded([this, direction] {
        try {
            OnClick(this, direction);
        } catch (...) {
            // A held arrow would step again every 100 ms, each step opening
            // another error box over the first: an error releases the arrow
            // before its box shows, so the press ends with that one box.
            releaseArrows();
            throw;
        }
    });
}

void SpinButton::releaseArrows()
{
    for (QToolButton *arrow : {m_up, m_down})
        arrow->setDown(false); // also stops its repeat timer
}

void SpinButton::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int upHeight = height() / 2;
    m_up->setGeometry(0, 0, width(), upHeight);
    m_down->setGeometry(0, upHeight, width(), height() - upHeight);
}

// --- PercentBar ---------------------------------------------------------------

PercentBar::PercentBar(QWidget *parent) : QWidget(parent)
{
}

void PercentBar::setProgress(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == m_progress)
        return;
    m_progress = value;
    update();
}

void PercentBar::setForeColor(const QColor &color)
{
    m_foreColor = color;
    update();
}

void PercentBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), /*sunken=*/true, 1);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (inner.isEmpty())
        return;
    const int filledWidth = inner.width() * m_progress / 100;
    const QRect filled(inner.left(), inner.top(), filledWidth, inner.height());
    const QRect empty(inner.left() + filledWidth, inner.top(), inner.width() - filledWidth,
                      inner.height());
    painter.fillRect(empty, palette().base());
    painter.fillRect(filled, m_foreColor);

    // The text takes the colour of the other part where it crosses the bar, so
    // it reads over both.
    const QString text = QString::number(m_progress) + QLatin1Char('%');
    painter.setFont(font());
    painter.setClipRect(empty);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(inner, Qt::AlignCenter, text);
    painter.setClipRect(filled);
    painter.setPen(palette().color(QPalette::Base));
    painter.drawText(inner, Qt::AlignCenter, text);
}

// --- ColorShape ---------------------------------------------------------------

ColorShape::ColorShape(QWidget *parent) : QWidget(parent)
{
}

void ColorShape::setBrushColor(const QColor &color)
{
    m_brush = color;
    update();
}

void ColorShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_brush);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void ColorShape::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (!rect().contains(event->position().toPoint()))
        return;
    const Qt::MouseButton button = event->button();
    if (OnMouseUp)
        guarded([this, button] { OnMouseUp(this, button); });
}

// --- ClickLabel ---------------------------------------------------------------

ClickLabel::ClickLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

void ClickLabel::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click && OnClick)
        guarded([this] { OnClick(this); });
}

// --- RadioGroup ---------------------------------------------------------------

RadioGroup::RadioGroup(const QString &title, const QString &first, const QString &second,
                       QWidget *parent)
    : QGroupBox(title, parent), m_first(new QRadioButton(first, this)),
      m_second(new QRadioButton(second, this))
{
    for (QRadioButton *button : {m_first, m_second})
        connect(button, &QRadioButton::toggled, this, &RadioGroup::updateTabStop);
    updateTabStop();
}

// The group is one Tab stop, on its selected choice (the first when none is):
// Tab must not land on a choice that Space would then select unseen. The arrow
// keys still move between the choices.
void RadioGroup::updateTabStop()
{
    const int stop = std::max(itemIndex(), 0);
    for (int index : {0, 1})
        item(index)->setFocusPolicy(index == stop ? Qt::StrongFocus : Qt::ClickFocus);
}

int RadioGroup::itemIndex() const
{
    if (m_first->isChecked())
        return 0;
    if (m_second->isChecked())
        return 1;
    return -1;
}

void RadioGroup::setItemIndex(int index)
{
    if (index == 0 || index == 1) {
        item(index)->setChecked(true);
        return;
    }
    // No choice: auto-exclusive buttons cannot be unchecked otherwise.
    for (QRadioButton *button : {m_first, m_second}) {
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
    updateTabStop();
}

void RadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect contents =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    // Two columns of equal width, each item in its own, centred vertically.
    const int margin = 8;
    const int columnWidth = contents.width() / 2;
    int index = 0;
    for (QRadioButton *button : {m_first, m_second}) {
        const int h = std::min(button->sizeHint().height(), contents.height());
        const int top = contents.top() + (contents.height() - h) / 2;
        button->setGeometry(contents.left() + margin + index * columnWidth, top,
                            std::max(0, columnWidth - margin), h);
        ++index;
    }
}

// --- Memo ---------------------------------------------------------------------

Memo::Memo(QWidget *parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab moves on to the next control, as in every field of the window.
    setTabChangesFocus(true);
}

QStringList Memo::displayedLines() const
{
    // A memo resized while hidden has not laid out for its width yet: its own
    // resize places the viewport, the viewport's resize lays out the text.
    if (testAttribute(Qt::WA_PendingResizeEvent) ||
        viewport()->testAttribute(Qt::WA_PendingResizeEvent)) {
        auto *self = const_cast<Memo *>(this);
        QResizeEvent resize(size(), QSize());
        QCoreApplication::sendEvent(self, &resize);
        self->setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent viewportResize(viewport()->size(), QSize());
        QCoreApplication::sendEvent(viewport(), &viewportResize);
        viewport()->setAttribute(Qt::WA_PendingResizeEvent, false);
    }
    auto *layout = qobject_cast<QPlainTextDocumentLayout *>(document()->documentLayout());

    QStringList lines;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        if (layout)
            layout->ensureBlockLayout(block);
        const QString text = block.text();
        const QTextLayout *textLayout = block.layout();
        if (!textLayout || textLayout->lineCount() == 0) {
            lines.append(text);
            continue;
        }
        for (int i = 0; i < textLayout->lineCount(); ++i) {
            const QTextLine line = textLayout->lineAt(i);
            QString piece = text.mid(line.textStart(), line.textLength());
            // Shift+Enter breaks a line with U+2028, which ends that line's
            // piece; it is a line break, not a character of the text.
            if (piece.endsWith(QChar::LineSeparator))
                piece.chop(1);
            lines.append(piece);
        }
    }
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

void Memo::setLines(const QStringList &lines)
{
    clear();
    for (const QString &line : lines)
        appendPlainText(line);
}
