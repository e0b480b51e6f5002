#pragma once

// Reading the program's pictures. Each is read by the image reader its file's
// suffix names: asked to guess, Qt would first load every image plugin
// installed (GIF, ICO, JPEG, and more on some systems) to ask each whether it
// reads the file, even for a PNG that its own reader handles. A file with no
// suffix is read by its content.

#include <QIcon>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

// The picture's size as its file header gives it, without decoding it; empty
// when the file cannot be read.
QSize pictureFileSize(const QString &file);

// The whole picture; null when the file cannot be read.
QImage readPicture(const QString &file);

// The rows and columns of `part` alone. A JPEG is decoded only down to the
// part's last row and keeps nothing else; other formats are decoded whole,
// then cut.
QImage readPicturePart(const QString &file, const QRect &part);

// An icon holding the picture at its own size.
QIcon pictureIcon(const QString &file);
