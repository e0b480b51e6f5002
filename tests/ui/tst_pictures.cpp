// The program's pictures:
// - each file is read by the reader its suffix names, with no other image
//   plugin loaded to guess, and gives the pixels Qt's own reading gives;
// - the picture label decodes its file the first time it is shown, once, and
//   never before: a label on a hidden page or in a hidden window holds nothing;
// - the streamed picture paints its file band by band, holds nothing decoded,
//   and draws what a QLabel holding the picture draws.

#include "LazyPicture.h"
#include "PictureFile.h"
#include "StreamedPicture.h"

#include <QPainter>
#include <QStackedWidget>
#include <QtTest>

#include <link.h>

#include <memory>

namespace {

// How the label comes to the screen.
enum class Arrangement
{
    Alone,         // it is a window of its own
    InWindow,      // a child of a window that is shown
    OnLaterPage,   // on the second page of a stack, shown when that page is chosen
    InHiddenPanel, // in a panel that stays hidden while its window is shown
};

QImage rgb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

QImage argb(const QImage &image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The file names of the image plugins loaded in this process.
QStringList loadedImagePlugins()
{
    QStringList plugins;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            const QString path = QString::fromLocal8Bit(info->dlpi_name);
            if (path.contains(QLatin1String("/imageformats/")))
                static_cast<QStringList *>(data)->append(path.section(QLatin1Char('/'), -1));
            return 0;
        },
        &plugins);
    plugins.sort();
    return plugins;
}

// What `widget` draws over a white ground, `region` alone if it is given.
QImage drawn(QWidget &widget, const QRegion &region = {})
{
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    // render() draws the region's bounding box at the offset given.
    const QRegion drawnRegion = region.isEmpty() ? QRegion(widget.rect()) : region;
    widget.render(&image, drawnRegion.boundingRect().topLeft(), drawnRegion, QWidget::DrawChildren);
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Arrangement)

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // First: it needs a process in which no picture was read yet.
    void readsWithItsOwnFormatsReaderAlone();
    void readsTheFilesPixels_data();
    void readsTheFilesPixels();
    void readsAPartOfAPicture_data();
    void readsAPartOfAPicture();

    void decodedWhenFirstShown_data();
    void decodedWhenFirstShown();
    void unreadableFileShowsNothing();

    void streamedDrawsAsALabelHoldingThePicture_data();
    void streamedDrawsAsALabelHoldingThePicture();
    void streamedRepaintsAPartAlone();
    void streamedBandsStayWithinTheirBytes_data();
    void streamedBandsStayWithinTheirBytes();
    void streamedUnreadableFileDrawsNothing();

private:
    // Copies of the logo under other names, on disk.
    QTemporaryDir m_copies;
};

void TestPictures::initTestCase()
{
    QVERIFY(m_copies.isValid());
    for (const char *name : {"LOGO.PNG", "logo"})
        QVERIFY(QFile::copy(QStringLiteral(":/pictures/logo.png"),
                            m_copies.filePath(QLatin1String(name))));
}

void TestPictures::readsWithItsOwnFormatsReaderAlone()
{
    QCOMPARE(loadedImagePlugins(), QStringList());
    // A PNG is read by Qt's own reader: asked to guess, Qt would load every
    // image plugin first.
    const QString png = QStringLiteral(":/pictures/logo.png");
    QCOMPARE(pictureFileSize(png), QSize(249, 169));
    QVERIFY(!readPicture(png).isNull());
    QVERIFY(!pictureIcon(QStringLiteral(":/pictures/ovarel.png")).isNull());
    QCOMPARE(loadedImagePlugins(), QStringList());
    // A JPEG loads the JPEG plugin, and that one alone.
    QVERIFY(!readPicture(QStringLiteral(":/pictures/bols.jpg")).isNull());
    QCOMPARE(loadedImagePlugins(), QStringList{QStringLiteral("libqjpeg.so")});
}

void TestPictures::readsTheFilesPixels_data()
{
    QTest::addColumn<QString>("file");
    for (const char *name :
         {"prisme.jpg", "cylindre.jpg", "volume_connu.jpg", "bols.jpg", "splash.jpg", "logo.png",
          "ovarel.png", "program_icon.png", "glyph_about.png", "glyph_quit.png", "glyph_print.png",
          "glyph_pdf.png"})
        QTest::newRow(name) << QStringLiteral(":/pictures/") + QLatin1String(name);
    QTest::newRow("upper-case suffix") << m_copies.filePath(QStringLiteral("LOGO.PNG"));
    QTest::newRow("no suffix, read by its content") << m_copies.filePath(QStringLiteral("logo"));
    QTest::newRow("missing") << QStringLiteral(":/pictures/no_such_picture.png");
}

// The same pixels, size and icon as Qt's own reading of the file.
void TestPictures::readsTheFilesPixels()
{
    QFETCH(QString, file);
    const QImage expected(file);
    QCOMPARE(pictureFileSize(file), expected.isNull() ? QSize() : expected.size());
    const QImage picture = readPicture(file);
    QCOMPARE(picture.isNull(), expected.isNull());
    QCOMPARE(argb(picture), argb(expected));

    const QIcon icon = pictureIcon(file);
    QCOMPARE(icon.isNull(), expected.isNull());
    for (int side : {16, 32}) {
        const QSize size(side, side);
        QCOMPARE(argb(icon.pixmap(size).toImage()), argb(QIcon(file).pixmap(size).toImage()));
    }
}

void TestPictures::readsAPartOfAPicture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QRect>("part");
    const QString jpeg = QStringLiteral(":/pictures/splash.jpg");
    const QString png = QStringLiteral(":/pictures/logo.png");
    QTest::newRow("jpeg, first rows") << jpeg << QRect(0, 0, 750, 87);
    QTest::newRow("jpeg, middle rows") << jpeg << QRect(0, 261, 750, 87);
    QTest::newRow("jpeg, last rows, short band") << jpeg << QRect(0, 522, 750, 28);
    QTest::newRow("jpeg, one pixel") << jpeg << QRect(749, 549, 1, 1);
    QTest::newRow("png, a block") << png << QRect(10, 20, 100, 50);
}

void TestPictures::readsAPartOfAPicture()
{
    QFETCH(QString, file);
    QFETCH(QRect, part);
    const QImage read = readPicturePart(file, part);
    QCOMPARE(read.size(), part.size());
    QCOMPARE(argb(read), argb(QImage(file).copy(part)));
}

void TestPictures::decodedWhenFirstShown_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<Arrangement>("arrangement");
    QTest::addColumn<bool>("shown"); // whether the label ends on the screen

    const QString drawing = QStringLiteral(":/pictures/prisme.jpg");
    const QString logo = QStringLiteral(":/pictures/logo.png");
    QTest::newRow("window of its own") << drawing << Arrangement::Alone << true;
    QTest::newRow("child of a shown window") << logo << Arrangement::InWindow << true;
    QTest::newRow("page chosen later") << drawing << Arrangement::OnLaterPage << true;
    QTest::newRow("panel left hidden") << logo << Arrangement::InHiddenPanel << false;
}

void TestPictures::decodedWhenFirstShown()
{
    QFETCH(QString, resource);
    QFETCH(Arrangement, arrangement);
    QFETCH(bool, shown);

    const QImage expected(resource);
    QVERIFY2(!expected.isNull(), qPrintable(resource));

    std::unique_ptr<QWidget> window;
    LazyPicture *picture = nullptr;
    QStackedWidget *stack = nullptr;
    switch (arrangement) {
    case Arrangement::Alone:
        window = std::make_unique<LazyPicture>(resource);
        picture = static_cast<LazyPicture *>(window.get());
        break;
    case Arrangement::InWindow:
        window = std::make_unique<QWidget>();
        picture = new LazyPicture(resource, window.get());
        break;
    case Arrangement::OnLaterPage:
        window = std::make_unique<QWidget>();
        stack = new QStackedWidget(window.get());
        stack->addWidget(new QWidget);
        stack->addWidget(picture = new LazyPicture(resource));
        break;
    case Arrangement::InHiddenPanel: {
        window = std::make_unique<QWidget>();
        auto *panel = new QWidget(window.get());
        panel->setVisible(false);
        picture = new LazyPicture(resource, panel);
        break;
    }
    }

    // Built, nothing decoded; the size comes from the file's header alone.
    QCOMPARE(picture->resource(), resource);
    QVERIFY(!picture->isLoaded());
    QVERIFY(picture->pixmap().isNull());
    QCOMPARE(picture->pictureSize(), expected.size());
    QCOMPARE(picture->sizeHint(), expected.size());

    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (stack) {
        // The page holding the picture is not the one on the screen yet.
        QVERIFY(!picture->isLoaded());
        stack->setCurrentIndex(1);
    }

    QCOMPARE(picture->isVisible(), shown);
    QCOMPARE(picture->isLoaded(), shown);
    if (!shown) {
        QVERIFY(picture->pixmap().isNull());
        return;
    }
    QCOMPARE(rgb(picture->pixmap().toImage()), rgb(expected));
    QCOMPARE(picture->sizeHint(), expected.size()); // the same before and after

    // Shown again, it keeps the picture it decoded the first time.
    const qint64 decoded = picture->pixmap().cacheKey();
    window->hide();
    window->show();
    picture->load();
    QCOMPARE(picture->pixmap().cacheKey(), decoded);
}

// A file that cannot be read leaves an empty label, as an empty QLabel would be.
void TestPictures::unreadableFileShowsNothing()
{
    const QString missing = QStringLiteral(":/pictures/no_such_picture.jpg");
    LazyPicture picture(missing);
    QVERIFY(picture.pictureSize().isEmpty());
    QCOMPARE(picture.sizeHint(), QLabel().sizeHint());
    picture.show();
    QVERIFY(picture.isLoaded());
    QVERIFY(picture.pixmap().isNull());
    QCOMPARE(picture.sizeHint(), QLabel().sizeHint());
}

void TestPictures::streamedDrawsAsALabelHoldingThePicture_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("margin");
    QTest::addColumn<bool>("framed");

    const QString splash = QStringLiteral(":/pictures/splash.jpg");
    const QString logo = QStringLiteral(":/pictures/logo.png");
    const int topLeft = Qt::AlignLeft | Qt::AlignTop;
    QTest::newRow("splash, its own size") << splash << QSize(750, 550) << topLeft << 0 << false;
    QTest::newRow("splash, QLabel's own alignment")
        << splash << QSize(750, 550) << int(Qt::AlignLeft | Qt::AlignVCenter) << 0 << false;
    QTest::newRow("larger, centred")
        << splash << QSize(800, 600) << int(Qt::AlignCenter) << 0 << false;
    QTest::newRow("larger, bottom right, margin, frame")
        << splash << QSize(800, 600) << int(Qt::AlignRight | Qt::AlignBottom) << 7 << true;
    QTest::newRow("smaller, cut") << splash << QSize(300, 200) << topLeft << 0 << false;
    QTest::newRow("png") << logo << QSize(260, 180) << int(Qt::AlignCenter) << 3 << true;
}

void TestPictures::streamedDrawsAsALabelHoldingThePicture()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    QFETCH(int, alignment);
    QFETCH(int, margin);
    QFETCH(bool, framed);

    StreamedPicture streamed(file);
    QLabel label;
    label.setPixmap(QPixmap(file));
    for (QLabel *each : {static_cast<QLabel *>(&streamed), &label}) {
        each->resize(size);
        each->setAlignment(Qt::Alignment(alignment));
        each->setMargin(margin);
        if (framed)
            each->setFrameStyle(QFrame::Box | QFrame::Plain);
    }
    QCOMPARE(streamed.file(), file);
    QCOMPARE(streamed.pictureSize(), QImage(file).size());
    QCOMPARE(streamed.sizeHint(), label.sizeHint());
    QCOMPARE(drawn(streamed), drawn(label));
    QVERIFY(streamed.pixmap().isNull());
}

// A repaint of a part draws that part as the whole picture has it, and
// leaves the rest alone.
void TestPictures::streamedRepaintsAPartAlone()
{
    const QString file = QStringLiteral(":/pictures/splash.jpg");
    StreamedPicture streamed(file);
    streamed.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    streamed.resize(750, 550);
    const QRegion part = QRegion(100, 200, 50, 40) + QRegion(600, 500, 150, 50);
    const QImage image = drawn(streamed, part);
    const QImage expected = rgb(QImage(file));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb want =
                part.contains(QPoint(x, y)) ? expected.pixel(x, y) : qRgb(255, 255, 255);
            if (image.pixel(x, y) != want)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 differs: %3 for %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(image.pixel(x, y), 0, 16)
                                     .arg(want, 0, 16)));
        }
}

void TestPictures::streamedBandsStayWithinTheirBytes_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("one pixel") << 1;
    QTest::newRow("the splash") << 750;
    QTest::newRow("a wide screen") << 3840;
    QTest::newRow("wider than a band's bytes") << StreamedPicture::BandBytes;
}

void TestPictures::streamedBandsStayWithinTheirBytes()
{
    QFETCH(int, width);
    const int rows = StreamedPicture::bandRows(width);
    QVERIFY(rows >= 1);
    // A band is as tall as its bytes allow: within them, or one row.
    QVERIFY(rows == 1 || qint64(rows) * width * 4 <= StreamedPicture::BandBytes);
    QVERIFY(qint64(rows + 1) * width * 4 > StreamedPicture::BandBytes);
}

void TestPictures::streamedUnreadableFileDrawsNothing()
{
    StreamedPicture streamed(QStringLiteral(":/pictures/no_such_picture.jpg"));
    QLabel empty;
    for (QLabel *each : {static_cast<QLabel *>(&streamed), &empty})
        each->resize(120, 80);
    QVERIFY(streamed.pictureSize().isEmpty());
    QCOMPARE(streamed.sizeHint(), empty.sizeHint());
    QCOMPARE(drawn(streamed), drawn(empty));
}

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
