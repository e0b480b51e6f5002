#pragma once

// The dialogs that ask what a person says of a casting (CastingFacts): the
// operator, the lots of A and of B with their opening dates, the mould and a
// note, under a few lines that say what is recorded, with OK and Cancel. Both
// the entry made from a result (CastingFactsDialog) and a correction
// (JournalCorrectionDialog) ask them so.

#include "CastingFacts.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

class JournalFactsDialog : public QDialog
{
    Q_OBJECT
public:
    QLineEdit *EditOperateur;
    QLineEdit *EditLotA;
    QLineEdit *EditOuvertureA;
    QLineEdit *EditLotB;
    QLineEdit *EditOuvertureB;
    QLineEdit *EditMoule;
    QPlainTextEdit *MemoNote;
    QLabel *LabelResume; // what is recorded
    QLabel *LabelErreur;

    // The facts as the fields stand, as typed; or nothing, with the French
    // reason in *error, when an opening date cannot be read.
    std::optional<CastingFacts> facts(QString *error) const;

    // A date as typed: "AAAA-MM-JJ" or "JJ/MM/AAAA"; empty reads as no date.
    static std::optional<QDate> readDate(const QString &text);

    // Refuses to close while a date cannot be read.
    void accept() override;

protected:
    // The fields start at `initial`; `okText` is the OK button's caption.
    JournalFactsDialog(const QString &title, const QString &summary, const CastingFacts &initial,
                       const QString &okText, QWidget *parent);
};
