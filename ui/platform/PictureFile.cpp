#include "PictureFile.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace {

// The reader for the format the file's suffix names, with no plugin asked to
// guess; a file with no suffix is read by its content. False for a file that
// is not there.
bool openPicture(QImageReader &reader, const QString &file)
{
    const QFileInfo info(file);
    if (!info.exists())
        return false;
    const QByteArray format = info.suffix().toLower().toLatin1();
    if (!format.isEmpty()) {
        reader.setAutoDetectImageFormat(false);
        reader.setFormat(format);
    }
    reader.setFileName(file);
    return true;
}

} // namespace

QSize pictureFileSize(const QString &file)
{
    QImageReader reader;
    if (!openPicture(reader, file))
        return {};
    const QSize size = reader.size();
    return size.isValid() ? size : QSize();
}

QImage readPicture(const QString &file)
{
    QImageReader reader;
    return openPicture(reader, file) ? reader.read() : QImage();
}

QImage readPicturePart(const QString &file, const QRect &part)
{
    QImageReader reader;
    if (!openPicture(reader, file))
        return {};
    reader.setClipRect(part);
    return reader.read();
}

QIcon pictureIcon(const QString &file)
{
    const QImage picture = readPicture(file);
    return picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture));
}
