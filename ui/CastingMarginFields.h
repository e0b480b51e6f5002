#pragma once

// The three casting-margin fields of the result page: their entry check, and
// their values kept between runs in the user's settings.

#include "CastingMargins.h"

#include <QValidator>

class QLineEdit;

// Lets through the texts that checkMarginEntry accepts or finds incomplete, with
// "," taken as "."; a refused key leaves the text as it was and the line edit
// reports it (inputRejected). Left incomplete, a field falls back to its default.
class MarginValidator : public QValidator
{
public:
    explicit MarginValidator(MarginField field, QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;

    MarginField field() const { return m_field; }

private:
    MarginField m_field;
};

// The field of a line edit that has a MarginValidator.
MarginField marginFieldOf(const QLineEdit *line);

// The label of a field, "Pièces :", as the result page and the job sheet show it.
QString marginFieldLabel(MarginField field);

// The margins saved in the user's settings. A value that cannot be read, or that
// the field would refuse, gives that field's default, without a message.
CastingMargins loadCastingMargins();

// Saves one field's value. The settings are a convenience: a failed write is not
// reported and changes nothing else.
void saveCastingMargin(MarginField field, double value);

// The file (or, on Windows, the registry key) that holds the saved margins.
QString castingMarginsSettingsFile();
