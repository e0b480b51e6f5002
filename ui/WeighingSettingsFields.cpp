/*
 * Connects the text rules of the weighing settings to Qt: a validator applies them to what is
 * typed, and two functions load and save the values, one key per setting. Values are stored as the
 * text weighingSettingText() makes, so a stored value is read back through the same check as a
 * typed one.
 */
#include "WeighingSettingsFields.h"

#include "UserSettings.h"

namespace {

QString keyOf(WeighingSetting setting)
{
    return QLatin1String(setting == WeighingSetting::Tolerance ? SettingKey::Tolerance
                                                               : SettingKey::Readability);
}

} // namespace

WeighingSettingValidator::WeighingSettingValidator(WeighingSetting setting, QObject *parent)
    : QValidator(parent), m_setting(setting)
{
}

QValidator::State WeighingSettingValidator::validate(QString &input, int &) const
{
    const NumberEntry entry = checkWeighingSettingEntry(m_setting, input.toStdString());
    // Invalid makes the line edit drop the keystroke; Intermediate, below, lets an unfinished
    // entry stand.
    if (entry.State == EntryState::Refused)
        return Invalid;
    // "," and "." are one character each: the caret stays where it was.
    input = QString::fromStdString(entry.Text);
    return entry.State == EntryState::Accepted ? Acceptable : Intermediate;
}

void WeighingSettingValidator::fixup(QString &input) const
{
    input = QString::fromStdString(
        weighingSettingText(m_setting, weighingSettingValue(m_setting, input.toStdString())));
}

WeighingSettings loadWeighingSettings()
{
    WeighingSettings loaded;
    const QSettings settings = userSettings();
    for (WeighingSetting setting : {WeighingSetting::Tolerance, WeighingSetting::Readability}) {
        // A value of another type reads as an empty text, which is not accepted.
        const std::string text = settings.value(keyOf(setting)).toString().toStdString();
        // A key that was never saved also reads as an empty text and so gives the default.
        setWeighingSettingValue(loaded, setting, weighingSettingValue(setting, text));
    }
    return loaded;
}

void saveWeighingSetting(WeighingSetting setting, double value)
{
    QSettings settings = userSettings();
    settings.setValue(keyOf(setting), QString::fromStdString(weighingSettingText(setting, value)));
}
