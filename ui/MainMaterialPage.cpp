// The material page: selecting, creating, editing, deleting and saving materials.
#include "Main.h"

// Not written yet: the material page's handlers.
void TMainForm::TabSheetMatiereShow(QObject *) {}
void TMainForm::ComboBoxMatiereChange(QObject *) {}
void TMainForm::setEditMode(bool) {}
void TMainForm::ButtonAjouterClick(QObject *) {}
void TMainForm::ButtonModifierClick(QObject *) {}
void TMainForm::ButtonEnregistrerClick(QObject *) {}
void TMainForm::ButtonSupprimerClick(QObject *) {}
void TMainForm::LabelAClick(QObject *) {}
void TMainForm::LabelBClick(QObject *) {}
void TMainForm::ShapeColorMouseUp(QObject *, Qt::MouseButton) {}
