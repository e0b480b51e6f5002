#include "VisualBell.h"

#include "Dialogs.h"

#include <QPainter>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int FrameWidth = 3;

// Drawn over the field, whose children it joins for the time of the flash; it
// takes neither the mouse nor the keyboard.
class FieldFlash : public QWidget
{
public:
    explicit FieldFlash(QWidget *field) : QWidget(field)
    {
        setObjectName(QStringLiteral("VisualBell"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        m_timer.setSingleShot(true);
        m_timer.setInterval(VisualBellMilliseconds);
        // Kept, hidden, for the field's next flash.
        QObject::connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    }

    void restart()
    {
        setGeometry(parentWidget()->rect());
        raise();
        show();
        m_timer.start();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // White minus each pixel: the field's own drawing, inverted.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(rect(), Qt::white);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        QPen pen(palette().color(QPalette::Highlight), FrameWidth);
        pen.setJoinStyle(Qt::MiterJoin);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal half = FrameWidth / 2.0;
        painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }

private:
    QTimer m_timer;
};

FieldFlash *flashOf(const QWidget *field)
{
    return field->findChild<FieldFlash *>(QStringLiteral("VisualBell"), Qt::FindDirectChildrenOnly);
}

} // namespace

void ringBell(QWidget *field)
{
    dialogs().beep();
    if (!field)
        return;
    FieldFlash *flash = flashOf(field);
    if (!flash)
        flash = new FieldFlash(field);
    flash->restart();
}

bool isFlashing(const QWidget *field)
{
    const FieldFlash *flash = flashOf(field);
    return flash && flash->isVisible();
}
