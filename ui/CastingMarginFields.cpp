#include "CastingMarginFields.h"

#include <QLineEdit>
#include <QSettings>

namespace {

// Organisation and program names given here rather than to the application, so
// that no caption of the program changes.
QSettings userSettings()
{
    return QSettings(QSettings::UserScope, QStringLiteral("Ovarel"), QStringLiteral("Ovarel"));
}

QString keyOf(MarginField field)
{
    switch (field) {
    case MarginField::Pieces:
        return QStringLiteral("MargesCoulee/Pieces");
    case MarginField::Losses:
        return QStringLiteral("MargesCoulee/Pertes");
    case MarginField::UpperResidue:
        break;
    }
    return QStringLiteral("MargesCoulee/ResiduBolSuperieur");
}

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

void MarginValidator::fixup(QString &input) const
{
    input = QString::fromStdString(
        marginFieldText(m_field, marginFieldValue(m_field, input.toStdString())));
}

MarginField marginFieldOf(const QLineEdit *line)
{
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
