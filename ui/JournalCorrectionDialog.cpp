#include "JournalCorrectionDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

JournalCorrectionDialog::JournalCorrectionDialog(const JournalEntry &original, QWidget *parent)
    : QDialog(parent), m_original(original)
{
    setObjectName(QStringLiteral("JournalCorrectionDialog"));
    setWindowTitle(QStringLiteral("Corriger l'entrée n° %1 du poste %2")
                       .arg(original.sequence)
                       .arg(original.hostName));

    auto edit = [this](const char *name, const QString &text, const QString &accessible) {
        auto *line = new QLineEdit(text, this);
        line->setObjectName(QLatin1String(name));
        line->setAccessibleName(accessible);
        return line;
    };
    EditOperateur = edit("EditOperateur", original.operatorName, QStringLiteral("Opérateur"));
    EditLotA = edit("EditLotA", original.lotA, QStringLiteral("Lot A"));
    EditOuvertureA =
        edit("EditOuvertureA", dateText(original.lotAOpened), QStringLiteral("Ouverture du lot A"));
    EditLotB = edit("EditLotB", original.lotB, QStringLiteral("Lot B"));
    EditOuvertureB =
        edit("EditOuvertureB", dateText(original.lotBOpened), QStringLiteral("Ouverture du lot B"));
    EditMoule = edit("EditMoule", original.mould, QStringLiteral("Moule"));
    for (QLineEdit *date : {EditOuvertureA, EditOuvertureB})
        date->setPlaceholderText(QStringLiteral("AAAA-MM-JJ"));
    MemoNote = new QPlainTextEdit(original.note, this);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    MemoNote->setAccessibleName(QStringLiteral("Note"));
    MemoNote->setTabChangesFocus(true);
    LabelErreur = new QLabel(this);
    LabelErreur->setObjectName(QStringLiteral("LabelErreur"));
    LabelErreur->setTextFormat(Qt::PlainText);
    LabelErreur->setStyleSheet(QStringLiteral("color: #b00000"));

    auto *intro = new QLabel(
        QStringLiteral("La correction est une nouvelle entrée du journal, qui nomme celle-ci ; "
                       "les deux restent dans le journal. Les poids, la matière et le volume "
                       "sont repris tels quels."),
        this);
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
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Consigner la correction"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &JournalCorrectionDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &JournalCorrectionDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(LabelErreur);
    layout->addWidget(buttons);
    resize(460, sizeHint().height());
}

std::optional<QDate> JournalCorrectionDialog::readDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QDate();
    for (const QString &format : {QStringLiteral("yyyy-MM-dd"), QStringLiteral("dd/MM/yyyy")}) {
        const QDate date = QDate::fromString(trimmed, format);
        if (date.isValid())
            return date;
    }
    return std::nullopt;
}

std::optional<JournalEntry> JournalCorrectionDialog::correction(QString *error) const
{
    const std::optional<QDate> openedA = readDate(EditOuvertureA->text());
    const std::optional<QDate> openedB = readDate(EditOuvertureB->text());
    if (!openedA || !openedB) {
        if (error)
            *error = QStringLiteral("Date d'ouverture du lot %1 incorrecte : AAAA-MM-JJ ou "
                                    "JJ/MM/AAAA est attendu.")
                         .arg(openedA ? QLatin1Char('B') : QLatin1Char('A'));
        return std::nullopt;
    }
    // A new entry: its own UUID, time, workstation and number, given when recorded.
    JournalEntry e = m_original;
    e.id = QUuid();
    e.recordedAt = QDateTime();
    e.timeZoneId.clear();
    e.utcOffsetSeconds = 0;
    e.sequence = 0;
    e.hostName.clear();
    e.programVersion.clear();
    e.corrects = m_original.id;
    e.operatorName = EditOperateur->text();
    e.lotA = EditLotA->text();
    e.lotAOpened = *openedA;
    e.lotB = EditLotB->text();
    e.lotBOpened = *openedB;
    e.mould = EditMoule->text();
    e.note = MemoNote->toPlainText();
    return e;
}

void JournalCorrectionDialog::accept()
{
    QString error;
    if (!correction(&error)) {
        LabelErreur->setText(error);
        return;
    }
    QDialog::accept();
}
