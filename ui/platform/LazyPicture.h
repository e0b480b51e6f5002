#pragma once

// A picture label that decodes its file the first time it is shown. The
// window builds every page at start but shows one; decoding the pictures of
// the others then would cost their full decoded size (5 MiB for a sub-page
// drawing) and start-up time for pages the user may never open.

#include <QLabel>
#include <QString>

class LazyPicture : public QLabel
{
    Q_OBJECT
public:
    // `resource` is the picture's file, such as ":/pictures/prisme.jpg".
    explicit LazyPicture(const QString &resource, QWidget *parent = nullptr);

    QString resource() const { return m_resource; }
    // The picture's size as its file header gives it, without decoding it;
    // empty when the file cannot be read.
    QSize pictureSize() const;
    // True once the picture has been decoded into the label.
    bool isLoaded() const { return m_loaded; }
    // Decodes the picture now, once; later calls do nothing.
    void load();

    // The picture's own size before it is decoded, as a label holding it gives.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_resource;
    bool m_loaded = false;
};
