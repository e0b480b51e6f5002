// The volume page: prism, cylinder and known volume.
#include "Main.h"

// Not written yet: the volume page's handlers.
void TMainForm::EditChange(QObject *) {}
void TMainForm::EditCylindreChange(QObject *) {}
void TMainForm::EditVolumeConnuChange(QObject *) {}
void TMainForm::UpDownLongueurClick(QObject *, StepDirection) {}
void TMainForm::UpDownLargeurClick(QObject *, StepDirection) {}
void TMainForm::UpDownHauteurClick(QObject *, StepDirection) {}
void TMainForm::UpDownDiametreClick(QObject *, StepDirection) {}
void TMainForm::UpDownHauteurCyllindreClick(QObject *, StepDirection) {}
