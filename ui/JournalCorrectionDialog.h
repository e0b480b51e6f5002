#pragma once

// « Corriger l'entrée »: the facts of an entry that a person may have got
// wrong (operator, lots and their opening dates, mould, note), edited to make
// the correction, a new entry that names the one it corrects. The weights,
// the material and the volume are what the program measured and computed:
// they are carried over as they are.

#include "JournalEntry.h"
#include "JournalFactsDialog.h"

#include <optional>

class JournalCorrectionDialog : public JournalFactsDialog
{
    Q_OBJECT
public:
    explicit JournalCorrectionDialog(const JournalEntry &original, QWidget *parent = nullptr);

    // The correction as the fields stand, not stamped yet; or nothing, with
    // the French reason in *error, when a date cannot be read.
    std::optional<JournalEntry> correction(QString *error) const;

private:
    JournalEntry m_original;
};
