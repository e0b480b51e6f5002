#include "Controls.h"

#include "HandlerGuard.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionFocusRect>
#include <QStyleOptionGroupBox>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <qdrawutil.h>

#include <algorithm>

// --- What screen readers see --------------------------------------------------

namespace {

// The dynamic property that marks a plain QLabel as readable text.
const char ReadsAsTextProperty[] = "readsAsText";

// The keys that press a focused control, as they press a push button.
bool isPressKey(const QKeyEvent *event)
{
    if (event->isAutoRepeat() || event->modifiers() & ~Qt::KeypadModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return false;
    }
}

// A control drawn as a label or a shape that acts as a button: "press" does
// what Space does. The press runs from the event loop, not inside the screen
// reader's request, since it may open a modal dialog.
class PressableAccessible : public QAccessibleWidget
{
public:
    PressableAccessible(QWidget *widget, std::function<void()> press)
        : QAccessibleWidget(widget, QAccessible::Button), m_press(std::move(press))
    {
    }

    QStringList actionNames() const override
    {
        QStringList names;
        if (widget()->isEnabled())
            names << pressAction();
        return names + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        if (!widget()->isEnabled())
            return;
        QPointer<QWidget> target = widget();
        QMetaObject::invokeMethod(
            target,
            [target, press = m_press] {
                if (target)
                    press();
            },
            Qt::QueuedConnection);
    }

private:
    std::function<void()> m_press;
};

class PercentBarAccessible : public QAccessibleWidget, public QAccessibleValueInterface
{
public:
    explicit PercentBarAccessible(PercentBar *bar)
        : QAccessibleWidget(bar, QAccessible::ProgressBar)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return QString::number(bar()->progress()) + QStringLiteral(" %");
        return QAccessibleWidget::text(type);
    }

    QVariant currentValue() const override { return bar()->progress(); }
    // The bar only shows the value: the material's part label changes it.
    void setCurrentValue(const QVariant &) override {}
    QVariant maximumValue() const override { return 100; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

private:
    PercentBar *bar() const { return static_cast<PercentBar *>(widget()); }
};

// A label read as text. Its name is its text unless it was given one; the text
// is not selectable, so there is no selection and the caret stays at 0.
class TextLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TextLabelAccessible(QLabel *label) : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
            return label()->text();
        return QAccessibleWidget::text(type);
    }

    QString text(int startOffset, int endOffset) const override
    {
        return label()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(label()->text().size()); }

    void selection(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

private:
    QLabel *label() const { return static_cast<QLabel *>(widget()); }
};

QAccessibleInterface *controlsAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1String("PercentBar"))
        return new PercentBarAccessible(static_cast<PercentBar *>(object));
    if (className == QLatin1String("ClickLabel")) {
        auto *label = static_cast<ClickLabel *>(object);
        return new PressableAccessible(label, [label] { label->click(); });
    }
    if (className == QLatin1String("ColorShape")) {
        auto *shape = static_cast<ColorShape *>(object);
        return new PressableAccessible(shape, [shape] { shape->press(); });
    }
    if (className == QLatin1String("QLabel") && object->property(ReadsAsTextProperty).toBool())
        return new TextLabelAccessible(static_cast<QLabel *>(object));
    return nullptr;
}

// Installed by the first control that needs it; the interfaces are made when a
// screen reader (or a test) first asks for a control.
void installControlsAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(controlsAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void exposeAsText(QLabel *label, const QString &description)
{
    installControlsAccessibility();
    label->setProperty(ReadsAsTextProperty, true);
    // Setting a label's text announces it, which makes its interface as a plain
    // label's: that one is dropped, and the next request makes the text one.
    if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(label);
        made && !made->textInterface())
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    label->setAccessibleDescription(description);
}

QPushButton *quietButton(QWidget *parent, const char *objectName, const QString &caption)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(objectName));
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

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

void SpinButton::nameAfter(const QString &editName)
{
    setAccessibleName(editName);
    m_up->setAccessibleName(editName + QStringLiteral(" : augmenter"));
    m_down->setAccessibleName(editName + QStringLiteral(" : diminuer"));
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
    installControlsAccessibility();
}

void PercentBar::setProgress(int value)
{
    value = std::clamp(value, 0, 100);
    if (value == m_progress)
        return;
    m_progress = value;
    update();
    QAccessibleValueChangeEvent changed(this, m_progress);
    QAccessible::updateAccessibility(&changed);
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
    installControlsAccessibility();
    // The keyboard reaches it by Tab only: a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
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
    if (hasFocus()) {
        // Dotted, inside the outline, in black or white, whichever reads over the fill.
        const QColor ink = m_brush.lightness() > 127 ? Qt::black : Qt::white;
        painter.setPen(QPen(ink, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(3, 3, -4, -4));
    }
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

void ColorShape::press()
{
    if (isEnabled() && OnMouseUp)
        guarded([this] { OnMouseUp(this, Qt::LeftButton); });
}

void ColorShape::keyPressEvent(QKeyEvent *event)
{
    if (!isPressKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    press();
}

// --- ClickLabel ---------------------------------------------------------------

ClickLabel::ClickLabel(const QString &text, QWidget *parent) : QLabel(parent)
{
    installControlsAccessibility();
    setTextFormat(Qt::PlainText);
    setText(text);
    // The keyboard reaches it by Tab only: a click leaves the focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void ClickLabel::click()
{
    if (isEnabled() && OnClick)
        guarded([this] { OnClick(this); });
}

void ClickLabel::keyPressEvent(QKeyEvent *event)
{
    if (!isPressKey(event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    click();
}

void ClickLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.backgroundColor = palette().color(QPalette::Window);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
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
