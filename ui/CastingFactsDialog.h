#pragma once

// « Consigner la coulée »: what the operator says of a casting before it goes
// into the journal — who, the lots of A and of B with their opening dates, the
// mould and a note. Every field may be left empty. The operator is the login
// name until another is given, and the lots are those last given for the same
// material: both are remembered in the user's settings.

#include "JournalFactsDialog.h"

class CastingFactsDialog : public JournalFactsDialog
{
    Q_OBJECT
public:
    // `summary` says what is recorded ("Résine PU : A 330.00 g, B 220.00 g
    // prévus."); the fields start at `initial`.
    CastingFactsDialog(const QString &summary, const CastingFacts &initial,
                       QWidget *parent = nullptr);
};

// The user's login name, the operator's default.
QString loginName();

// The facts to start the dialog at for `material`: the operator last given
// (the login name when none was), the lots last given for that material; no
// mould nor note.
CastingFacts rememberedFacts(const QString &material);

// Keeps the operator, and the lots with their dates for `material`, for the
// next entry.
void rememberFacts(const QString &material, const CastingFacts &facts);
