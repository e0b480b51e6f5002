// The first activation (splash), the About box and the closing question.
#include "Main.h"

#include "About.h"
#include "CastingJournal.h"
#include "CastingRecording.h"
#include "Dialogs.h"
#include "SplashScreen.h"

// The splash shows once per run, at the first activation; the flag is cleared
// before the showing so that activations during it show nothing.
void TMainForm::FormActivate(QObject *Sender)
{
    Q_UNUSED(Sender);
    if (!PremiereActivation)
        return;
    PremiereActivation = false;
    dialogs().execModal(*FormSplashScreen);
}

void TMainForm::BitBtn1Click(QObject *Sender)
{
    Q_UNUSED(Sender);
    dialogs().execModal(*AboutBox);
}

// Every close request of the main window comes here. Yes saves as "Enregistrer"
// does; when that save raises, the error leaves this handler and the close is
// refused, so the question comes again at the next close request. An ended
// weighing not recorded is asked about first; then the journal entries not
// written yet are tried: one that would be lost is asked about.
void TMainForm::FormCloseQuery(QObject *Sender, bool &CanClose)
{
    Consignation->closeQuery(CanClose);
    if (!CanClose)
        return;
    Journal->closeQuery(CanClose);
    if (!CanClose)
        return;
    if (!Catalogue.CatalogueModifie)
        return;
    const MsgButton answer = dialogs().messageDlg(
        QStringLiteral("Le fichier des Matières a été modifié, voulez-vous enregistrer ?"),
        MsgKind::Warning, MsgButton::Yes | MsgButton::No | MsgButton::Cancel);
    switch (answer) {
    case MsgButton::Yes:
        ButtonEnregistrerClick(Sender);
        break;
    case MsgButton::No:
        break;
    case MsgButton::Cancel:
    default:
        CanClose = false;
        break;
    }
}
