#pragma once

// A picture label that holds nothing decoded: each paint decodes, from the
// file, the bands of rows it has to draw, one band at a time. For a large
// picture that is shown once, the splash: its decoded 1.6 MiB would otherwise
// stay in memory for the whole run, and while it shows it would sit beside
// the pixels of the splash window and the main window.
//
// Drawn where a QLabel holding the picture would draw it (alignment, margin,
// frame), at its own size: the contents are never scaled.

#include <QLabel>
#include <QString>

class StreamedPicture : public QLabel
{
    Q_OBJECT
public:
    // A band holds at most this many bytes of decoded pixels.
    static constexpr int BandBytes = 256 * 1024;

    explicit StreamedPicture(const QString &file, QWidget *parent = nullptr);

    QString file() const { return m_file; }
    // The picture's size as its file header gives it; empty when the file
    // cannot be read. Read once, at the first call.
    QSize pictureSize() const;
    // The rows of one band, for a picture `width` pixels wide.
    static int bandRows(int width);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_file;
    mutable QSize m_size;
    mutable bool m_sizeRead = false;
};
