#include "SplashScreen.h"

#include "StreamedPicture.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>

TFormSplashScreen *FormSplashScreen = nullptr;

namespace {

constexpr int ClientWidth = 792;
constexpr int ClientHeight = 586;

} // namespace

TFormSplashScreen::TFormSplashScreen(QWidget *parent, int interval)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FormSplashScreen"));
    setWindowTitle(QStringLiteral("FormSplashScreen"));
    setFixedSize(ClientWidth, ClientHeight);

    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    // Painted straight from its file each time the splash is drawn: nothing
    // decoded waits while the splash is hidden, nor stays after it closes.
    Image1 = new StreamedPicture(QStringLiteral(":/pictures/splash.jpg"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setScaledContents(false);
    Image1->setGeometry(22, 16, 750, 550);

    // The timer runs from the window's creation for the whole run: the splash
    // stays on screen only for what is left of the running period.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(false);
    Timer1->setInterval(interval);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
    Timer1->start();
}

// A close request ends a modal showing with Rejected (QDialog::closeEvent) and
// does nothing visible while the window is hidden.
void TFormSplashScreen::Timer1Timer(QObject *Sender)
{
    Q_UNUSED(Sender);
    close();
}

// Centred on the desktop (the area of all monitors) each time it is shown; a
// splash larger than the desktop is pinned to its top-left corner.
void TFormSplashScreen::showEvent(QShowEvent *event)
{
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect desktop = screen->virtualGeometry();
        move(std::max(0, (desktop.width() - ClientWidth) / 2),
             std::max(0, (desktop.height() - ClientHeight) / 2));
    }
    QDialog::showEvent(event);
}

// Only the timer closes the splash: Escape does nothing.
void TFormSplashScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel))
        return;
    QDialog::keyPressEvent(event);
}
