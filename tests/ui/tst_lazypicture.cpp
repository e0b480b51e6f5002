// The picture label decodes its file the first time it is shown, once, and
// never before: a label on a hidden page or in a hidden window holds nothing.

#include "LazyPicture.h"

#include <QStackedWidget>
#include <QtTest>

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

} // namespace

Q_DECLARE_METATYPE(Arrangement)

class TestLazyPicture : public QObject
{
    Q_OBJECT

private slots:
    void decodedWhenFirstShown_data();
    void decodedWhenFirstShown();
    void unreadableFileShowsNothing();
};

void TestLazyPicture::decodedWhenFirstShown_data()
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

void TestLazyPicture::decodedWhenFirstShown()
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
void TestLazyPicture::unreadableFileShowsNothing()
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

QTEST_MAIN(TestLazyPicture)
#include "tst_lazypicture.moc"
