#pragma once

// The splash window, shown modally once, at the main window's first activation.
// Its timer ticks every 4.5 s from the window's creation; each tick asks the
// window to close, which ends a modal showing and does nothing while hidden.

#include <QDialog>

class QLabel;
class QTimer;

class TFormSplashScreen : public QDialog
{
    Q_OBJECT
public:
    // `interval` is the tick period in milliseconds; the program always uses the
    // default, tests may shorten it.
    explicit TFormSplashScreen(QWidget *parent = nullptr, int interval = 4500);

    QLabel *Image1;
    QTimer *Timer1;

    void Timer1Timer(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

extern TFormSplashScreen *FormSplashScreen;
