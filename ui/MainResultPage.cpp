// The page flow and the result page.
#include "Main.h"

// Not written yet: the page flow's handlers.
void TMainForm::PageControlChanging(QObject *, bool &) {}
void TMainForm::PageControlChange(QObject *) {}
