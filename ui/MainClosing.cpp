// The first activation (splash), the About box and the closing question.
#include "Main.h"

// Not written yet: these handlers.
void TMainForm::FormActivate(QObject *) {}
void TMainForm::FormCloseQuery(QObject *, bool &) {}
void TMainForm::BitBtn1Click(QObject *) {}
