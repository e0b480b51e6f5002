#include "LazyPicture.h"

#include "PictureFile.h"

#include <QPixmap>

LazyPicture::LazyPicture(const QString &resource, QWidget *parent)
    : QLabel(parent), m_resource(resource)
{
    // A picture has no text; should one be set, it shows as given.
    setTextFormat(Qt::PlainText);
}

QSize LazyPicture::pictureSize() const
{
    return pictureFileSize(m_resource);
}

void LazyPicture::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    setPixmap(QPixmap::fromImage(readPicture(m_resource)));
}

QSize LazyPicture::sizeHint() const
{
    if (m_loaded)
        return QLabel::sizeHint();
    const QSize own = pictureSize();
    if (own.isEmpty())
        return QLabel::sizeHint();
    return own.grownBy(contentsMargins());
}

// The show event comes before the first paint: the picture is there when the
// label is first drawn.
void LazyPicture::showEvent(QShowEvent *event)
{
    load();
    QLabel::showEvent(event);
}
