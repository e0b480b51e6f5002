#include "CastingFactsDialog.h"

#include <QSettings>

namespace {

// The settings of the casting margins: the same organisation and program names.
QSettings userSettings()
{
    return QSettings(QSettings::UserScope, QStringLiteral("Ovarel"), QStringLiteral("Ovarel"));
}

const QString OperatorKey = QStringLiteral("Journal/Operateur");

// A material's name may hold any character, "/" (a settings group) included,
// and two names may differ only in case (one key on Windows' registry): the
// key is its UTF-8 bytes in hex.
QString lotsGroup(const QString &material)
{
    return QStringLiteral("Journal/Lots/") + QString::fromLatin1(material.toUtf8().toHex());
}

QString dateText(const QDate &date)
{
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
    if (f.operatorName.isEmpty())
        f.operatorName = loginName();
    const QString group = lotsGroup(material) + u'/';
    // A date of another form reads as no date.
    auto date = [&](const char *key) {
        return QDate::fromString(settings.value(group + QLatin1String(key)).toString(),
                                 Qt::ISODate);
    };
    f.lotA = settings.value(group + QStringLiteral("LotA")).toString();
    f.lotAOpened = date("OuvertureA");
    f.lotB = settings.value(group + QStringLiteral("LotB")).toString();
    f.lotBOpened = date("OuvertureB");
    return f;
}

void rememberFacts(const QString &material, const CastingFacts &facts)
{
    QSettings settings = userSettings();
    settings.setValue(OperatorKey, facts.operatorName);
    const QString group = lotsGroup(material) + u'/';
    settings.setValue(group + QStringLiteral("LotA"), facts.lotA);
    settings.setValue(group + QStringLiteral("OuvertureA"), dateText(facts.lotAOpened));
    settings.setValue(group + QStringLiteral("LotB"), facts.lotB);
    settings.setValue(group + QStringLiteral("OuvertureB"), dateText(facts.lotBOpened));
}
