/*
 * Binds the margin entry rules to Qt's line edits and to the user's settings. The validator
 * applies them while the user types, and the load and save functions exchange the same texts with
 * the settings, so a stored value passes the same check as a typed one.
 */
#include "CastingMarginFields.h"

#include "UserSettings.h"

#include <QLineEdit>

namespace {

QString keyOf(MarginField field)
{
    // There is no default label, so the compiler can warn of a field added without its key; it
    // would otherwise share the upper residue's.
    switch (field) {
    case MarginField::Pieces:
        return QLatin1String(SettingKey::MarginPieces);
    case MarginField::Losses:
        return QLatin1String(SettingKey::MarginLosses);
    case MarginField::UpperResidue:
        break;
    }
    return QLatin1String(SettingKey::MarginUpperResidue);
}

// A field missing from this list is not loaded.
constexpr MarginField AllFields[] = {MarginField::Pieces, MarginField::Losses,
                                     MarginField::UpperResidue};

} // namespace

MarginValidator::MarginValidator(MarginField field, QObject *parent)
    : QValidator(parent), m_field(field)
{
}

QValidator::State MarginValidator::validate(QString &input, int &) const
{
    const MarginEntry entry = checkMarginEntry(m_field, input.toStdString());
    switch (entry.State) {
    case EntryState::Refused:
        return Invalid;
    case EntryState::Incomplete:
        input = QString::fromStdString(entry.Text);
        return Intermediate;
    case EntryState::Accepted:
        break;
    }
    // "," and "." are one character each: the caret stays where it was.
    input = QString::fromStdString(entry.Text);
    return Acceptable;
}

// QLineEdit calls this when editing ends on a text that is not acceptable; the default is put in,
// formatted as the field shows it.
void MarginValidator::fixup(QString &input) const
{
    input = QString::fromStdString(
        marginFieldText(m_field, marginFieldValue(m_field, input.toStdString())));
}

MarginField marginFieldOf(const QLineEdit *line)
{
    // The cast is unchecked: the line must carry a MarginValidator, neither another validator nor
    // none.
    return static_cast<const MarginValidator *>(line->validator())->field();
}

QString marginFieldLabel(MarginField field)
{
    return QString::fromUtf8(marginFieldName(field)) + QStringLiteral(" :");
}

CastingMargins loadCastingMargins()
{
    CastingMargins margins;
    const QSettings settings = userSettings();
    for (MarginField field : AllFields) {
        // A value of another type reads as an empty text, which is not accepted.
        const std::string text = settings.value(keyOf(field)).toString().toStdString();
        setMarginValue(margins, field, marginFieldValue(field, text));
    }
    return margins;
}

void saveCastingMargin(MarginField field, double value)
{
    QSettings settings = userSettings();
    settings.setValue(keyOf(field), QString::fromStdString(marginFieldText(field, value)));
}

QString castingMarginsSettingsFile()
{
    return userSettings().fileName();
}
