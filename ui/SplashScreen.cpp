#include "SplashScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

TFormSplashScreen *FormSplashScreen = nullptr;

namespace {

constexpr int ClientWidth = 792;
constexpr int ClientHeight = 586;

// The splash's own show and key steps, kept beside the window so that its class
// stays as its layout describes it: it is centred on the desktop each time it is
// shown, and Escape does not close it (only its timer does).
class SplashBehaviour : public QObject
{
public:
    explicit SplashBehaviour(QWidget *splash) : QObject(splash), m_splash(splash)
    {
        splash->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_splash)
            return false;
        if (event->type() == QEvent::Show) {
            centreOnDesktop();
        } else if (event->type() == QEvent::KeyPress) {
            if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Cancel))
                return true;
        }
        return false;
    }

private:
    // The desktop is the area of all monitors; a splash larger than it is
    // pinned to its top-left corner.
    void centreOnDesktop()
    {
        const QScreen *screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect desktop = screen->virtualGeometry();
        const int left = std::max(0, (desktop.width() - ClientWidth) / 2);
        const int top = std::max(0, (desktop.height() - ClientHeight) / 2);
        m_splash->move(left, top);
    }

    QWidget *m_splash;
};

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

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QPixmap picture(QStringLiteral(":/pictures/splash.jpg"));
    Image1->setPixmap(picture);
    Image1->setScaledContents(false);
    Image1->setGeometry(22, 16, picture.isNull() ? 750 : picture.width(),
                        picture.isNull() ? 550 : picture.height());

    new SplashBehaviour(this);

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
