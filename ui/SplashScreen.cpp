#include "SplashScreen.h"

TFormSplashScreen *FormSplashScreen = nullptr;

// Not written yet: the splash window.
TFormSplashScreen::TFormSplashScreen(QWidget *parent, int) : QDialog(parent), Image1(nullptr), Timer1(nullptr) {}
void TFormSplashScreen::Timer1Timer(QObject *) {}
