/*
 * Carries the facts of a casting between the user's settings and the dialog that asks for them.
 * rememberedFacts reads the values to start at and rememberFacts writes back what was given, under
 * the same keys, so the two must change together. The operator is one value for all materials,
 * while lots and their dates sit in a group per material.
 */
#include "CastingFactsDialog.h"

#include "UserSettings.h"

namespace {

const QString OperatorKey = QLatin1String(SettingKey::Operator);

// A material's name may hold any character, "/" (a settings group) included,
// and two names may differ only in case (one key on Windows' registry): the
// key is its UTF-8 bytes in hex.
QString lotsGroup(const QString &material)
{
    // "PU" ends the group's name with "5055" and "pu" with "7075", so the two stay apart.
    return QLatin1String(SettingKey::LotsGroup) + u'/' +
           QString::fromLatin1(material.toUtf8().toHex());
}

QString dateText(const QDate &date)
{
    // An empty text reads back as a null date, so "not given" survives the round trip.
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

CastingFactsDialog::CastingFactsDialog(const QString &summary, const CastingFacts &initial,
                                       QWidget *parent)
    : JournalFactsDialog(QStringLiteral("Consigner la coulée"),
                         summary + QStringLiteral("\nTous les champs peuvent rester vides."),
                         initial, QStringLiteral("&Consigner"), parent)
{
    setObjectName(QStringLiteral("CastingFactsDialog"));
}

QString loginName()
{
    for (const char *variable : {"USER", "LOGNAME", "USERNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        // An empty variable is passed over like an unset one.
        if (!name.isEmpty())
            return name;
    }
    return {};
}

CastingFacts rememberedFacts(const QString &material)
{
    const QSettings settings = userSettings();
    CastingFacts f;
    f.operatorName = settings.value(OperatorKey).toString();
    // An operator saved as empty counts as none: the login name comes back next time.
    if (f.operatorName.isEmpty())
        f.operatorName = loginName();
    const QString group = lotsGroup(material) + u'/';
    // A date of another form reads as no date.
    auto date = [&](const char *key) {
        return QDate::fromString(settings.value(group + QLatin1String(key)).toString(),
                                 Qt::ISODate);
    };
    f.lotA = settings.value(group + QLatin1String(SettingKey::LotA)).toString();
    f.lotAOpened = date(SettingKey::LotAOpened);
    f.lotB = settings.value(group + QLatin1String(SettingKey::LotB)).toString();
    f.lotBOpened = date(SettingKey::LotBOpened);
    return f;
}

void rememberFacts(const QString &material, const CastingFacts &facts)
{
    QSettings settings = userSettings();
    settings.setValue(OperatorKey, facts.operatorName);
    const QString group = lotsGroup(material) + u'/';
    // Empty lots are written too, so a lot the user cleared does not come back.
    settings.setValue(group + QLatin1String(SettingKey::LotA), facts.lotA);
    settings.setValue(group + QLatin1String(SettingKey::LotAOpened), dateText(facts.lotAOpened));
    settings.setValue(group + QLatin1String(SettingKey::LotB), facts.lotB);
    settings.setValue(group + QLatin1String(SettingKey::LotBOpened), dateText(facts.lotBOpened));
}
