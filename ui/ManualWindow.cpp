/*
 * Shows the manual's pages in a browser that fills a window of its own. showPage() gives the
 * browser its source, and a followed link then changes that source without passing through this
 * class, so page() asks the browser rather than keep a copy. Pictures go through loadResource() on
 * their way to the document and are narrowed there; the window's width is set from the same
 * constant.
 */
#include "ManualWindow.h"

#include <QImage>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// The screenshots are taken at the window's full size: shown at most this
// wide, they fit the manual's window without a sideways scroll.
constexpr int PictureWidth = 640;

class ManualBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;

    QVariant loadResource(int type, const QUrl &name) override
    {
        QVariant resource = QTextBrowser::loadResource(type, name);
        if (type != QTextDocument::ImageResource)
            return resource;
        QImage picture = resource.value<QImage>();
        // The resource can also be the picture file's raw bytes, decoded here; what cannot be
        // decoded goes back as it came.
        if (picture.isNull())
            picture.loadFromData(resource.toByteArray());
        // A picture 1280 x 800 becomes 640 x 400; one 500 wide is left alone.
        if (picture.width() > PictureWidth)
            picture = picture.scaledToWidth(PictureWidth, Qt::SmoothTransformation);
        return picture.isNull() ? resource : QVariant(picture);
    }
};

} // namespace

ManualWindow::ManualWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ManualWindow"));
    setWindowTitle(QStringLiteral("Manuel d'Ovarel"));
    m_browser = new ManualBrowser(this);
    m_browser->setObjectName(QStringLiteral("ManualBrowser"));
    m_browser->setAccessibleName(QStringLiteral("Manuel"));
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    m_browser->document()->setDocumentMargin(12);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);
    resize(PictureWidth + 60, 640);
}

void ManualWindow::showPage(const QUrl &page)
{
    m_browser->setSource(page, QTextDocument::MarkdownResource);
}

QUrl ManualWindow::page() const
{
    return m_browser->source();
}
