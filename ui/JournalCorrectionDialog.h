#pragma once

// « Corriger l'entrée »: the facts of an entry that a person may have got
// wrong (operator, lots and their opening dates, mould, note), edited to make
// the correction, a new entry that names the one it corrects. The weights,
// the material and the volume are what the program measured and computed:
// they are carried over as they are.

#include "JournalEntry.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class JournalCorrectionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit JournalCorrectionDialog(const JournalEntry &original, QWidget *parent = nullptr);

    QLineEdit *EditOperateur;
    QLineEdit *EditLotA;
    QLineEdit *EditOuvertureA;
    QLineEdit *EditLotB;
    QLineEdit *EditOuvertureB;
    QLineEdit *EditMoule;
    QPlainTextEdit *MemoNote;
    QLabel *LabelErreur;

    // The correction as the fields stand, not stamped yet; or nothing, with
    // the French reason in *error, when a date cannot be read.
    std::optional<JournalEntry> correction(QString *error) const;

    // A date as typed: "AAAA-MM-JJ" or "JJ/MM/AAAA"; empty reads as no date.
    static std::optional<QDate> readDate(const QString &text);

    // Refuses to close while a date cannot be read.
    void accept() override;

private:
    JournalEntry m_original;
};
