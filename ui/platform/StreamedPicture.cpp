/*
 * Paints a picture file band by band, straight from the disk. paintEvent() takes the size from
 * pictureSize(), cuts it into bands of bandRows() rows and reads those the event touches through
 * readPicturePart(). The pixels of one band are released before the next is read.
 */
#include "StreamedPicture.h"

#include "PictureFile.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>

StreamedPicture::StreamedPicture(const QString &file, QWidget *parent)
    : QLabel(parent), m_file(file)
{
    setTextFormat(Qt::PlainText);
}

QSize StreamedPicture::pictureSize() const
{
    if (!m_sizeRead) {
        // Marked before the reading, so that a file that cannot be read is not tried again at each
        // paint.
        m_sizeRead = true;
        m_size = pictureFileSize(m_file);
    }
    return m_size;
}

int StreamedPicture::bandRows(int width)
{
    // At 4 bytes a pixel, a width of 800 gives 262144 / 3200 = 81 rows. The outer max keeps one
    // row for very wide pictures, since the loop in paintEvent() would not advance on 0; the inner
    // one avoids a division by zero.
    return std::max(1, BandBytes / (std::max(1, width) * 4));
}

QSize StreamedPicture::sizeHint() const
{
    const QSize own = pictureSize();
    if (own.isEmpty())
        return QLabel::sizeHint();
    const int margins = 2 * margin();
    return own.grownBy(contentsMargins()) + QSize(margins, margins);
}

void StreamedPicture::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event); // the frame, as a QLabel draws it
    const QSize size = pictureSize();
    if (size.isEmpty())
        return;
    // Placed as QLabel places a pixmap: QStyle::drawItemPixmap in the
    // contents less the margin.
    const QRect contents = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const QRect target = QStyle::alignedRect(
        QGuiApplication::layoutDirection(), QStyle::visualAlignment(layoutDirection(), alignment()),
        size, contents);

    QPainter painter(this);
    const int rows = bandRows(size.width());
    for (int top = 0; top < size.height(); top += rows) {
        const QRect band(0, top, size.width(), std::min(rows, size.height() - top));
        if (!event->region().intersects(band.translated(target.topLeft())))
            continue;
        const QImage pixels = readPicturePart(m_file, band);
        if (pixels.isNull())
            return;
        painter.drawImage(target.topLeft() + band.topLeft(), pixels);
    }
}
