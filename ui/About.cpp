#include "About.h"

TAboutBox *AboutBox = nullptr;

// Not written yet: the About box's layout.
TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent) {}
void TAboutBox::keyPressEvent(QKeyEvent *event) { QDialog::keyPressEvent(event); }
void TAboutBox::showEvent(QShowEvent *event) { QDialog::showEvent(event); }
void TAboutBox::hideEvent(QHideEvent *event) { QDialog::hideEvent(event); }
