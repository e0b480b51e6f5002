#include "CastingFactsDialog.h"

#include "JournalCorrectionDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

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
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CastingFactsDialog"));
    setWindowTitle(QStringLiteral("Consigner la coulée"));

    auto edit = [this](const char *name, const QString &text, const QString &accessible) {
        auto *line = new QLineEdit(text, this);
        line->setObjectName(QLatin1String(name));
        line->setAccessibleName(accessible);
        return line;
    };
    EditOperateur = edit("EditOperateur", initial.operatorName, QStringLiteral("Opérateur"));
    EditLotA = edit("EditLotA", initial.lotA, QStringLiteral("Lot A"));
    EditOuvertureA =
        edit("EditOuvertureA", dateText(initial.lotAOpened), QStringLiteral("Ouverture du lot A"));
    EditLotB = edit("EditLotB", initial.lotB, QStringLiteral("Lot B"));
    EditOuvertureB =
        edit("EditOuvertureB", dateText(initial.lotBOpened), QStringLiteral("Ouverture du lot B"));
    EditMoule = edit("EditMoule", initial.mould, QStringLiteral("Moule"));
    for (QLineEdit *date : {EditOuvertureA, EditOuvertureB})
        date->setPlaceholderText(QStringLiteral("AAAA-MM-JJ"));
    MemoNote = new QPlainTextEdit(initial.note, this);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    MemoNote->setAccessibleName(QStringLiteral("Note"));
    MemoNote->setTabChangesFocus(true);
    LabelErreur = new QLabel(this);
    LabelErreur->setObjectName(QStringLiteral("LabelErreur"));
    LabelErreur->setTextFormat(Qt::PlainText);
    LabelErreur->setStyleSheet(QStringLiteral("color: #b00000"));

    auto *intro =
        new QLabel(summary + QStringLiteral("\nTous les champs peuvent rester vides."), this);
    intro->setObjectName(QStringLiteral("LabelResume"));
    intro->setTextFormat(Qt::PlainText);
    intro->setWordWrap(true);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Opérateur :"), EditOperateur);
    form->addRow(QStringLiteral("Lot &A :"), EditLotA);
    form->addRow(QStringLiteral("Ouverture du lot A :"), EditOuvertureA);
    form->addRow(QStringLiteral("Lot &B :"), EditLotB);
    form->addRow(QStringLiteral("Ouverture du lot B :"), EditOuvertureB);
    form->addRow(QStringLiteral("&Moule :"), EditMoule);
    form->addRow(QStringLiteral("&Note :"), MemoNote);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Consigner"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CastingFactsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CastingFactsDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(LabelErreur);
    layout->addWidget(buttons);
    resize(460, sizeHint().height());
}

std::optional<CastingFacts> CastingFactsDialog::facts(QString *error) const
{
    const std::optional<QDate> openedA = JournalCorrectionDialog::readDate(EditOuvertureA->text());
    const std::optional<QDate> openedB = JournalCorrectionDialog::readDate(EditOuvertureB->text());
    if (!openedA || !openedB) {
        if (error)
            *error = QStringLiteral("Date d'ouverture du lot %1 incorrecte : AAAA-MM-JJ ou "
                                    "JJ/MM/AAAA est attendu.")
                         .arg(openedA ? QLatin1Char('B') : QLatin1Char('A'));
        return std::nullopt;
    }
    CastingFacts f;
    f.operatorName = EditOperateur->text().trimmed();
    f.lotA = EditLotA->text().trimmed();
    f.lotAOpened = *openedA;
    f.lotB = EditLotB->text().trimmed();
    f.lotBOpened = *openedB;
    f.mould = EditMoule->text().trimmed();
    f.note = MemoNote->toPlainText();
    return f;
}

void CastingFactsDialog::accept()
{
    QString error;
    if (!facts(&error)) {
        LabelErreur->setText(error);
        return;
    }
    QDialog::accept();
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
