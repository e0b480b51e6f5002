/*
 * Shows the facts a person gives of a casting as fields, filled from the initial facts, and turns
 * them back into a CastingFacts. OK goes through accept(), which calls facts(), which reads both
 * opening dates with readDate(); an unreadable date keeps the dialog open with the reason shown.
 * Dates make the round trip as text: dateText() writes the ISO form that readDate() tries first.
 */
#include "JournalFactsDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// An absent date gives an empty field, which readDate() reads back as no date rather than as an
// error.
QString dateText(const QDate &date)
{
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

} // namespace

JournalFactsDialog::JournalFactsDialog(const QString &title, const QString &summary,
                                       const CastingFacts &initial, const QString &okText,
                                       QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(title);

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
    // Without this, Tab would type a tab character in the note instead of moving on to the
    // buttons.
    MemoNote->setTabChangesFocus(true);
    LabelErreur = new QLabel(this);
    LabelErreur->setObjectName(QStringLiteral("LabelErreur"));
    LabelErreur->setTextFormat(Qt::PlainText);
    LabelErreur->setStyleSheet(QStringLiteral("color: #b00000"));

    LabelResume = new QLabel(summary, this);
    LabelResume->setObjectName(QStringLiteral("LabelResume"));
    LabelResume->setTextFormat(Qt::PlainText);
    LabelResume->setWordWrap(true);

    // addRow() makes the field the buddy of its label, so the letter after & takes the focus
    // there.
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Opérateur :"), EditOperateur);
    form->addRow(QStringLiteral("Lot &A :"), EditLotA);
    form->addRow(QStringLiteral("Ouverture du lot A :"), EditOuvertureA);
    form->addRow(QStringLiteral("Lot &B :"), EditLotB);
    form->addRow(QStringLiteral("Ouverture du lot B :"), EditOuvertureB);
    form->addRow(QStringLiteral("&Moule :"), EditMoule);
    form->addRow(QStringLiteral("&Note :"), MemoNote);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(okText);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &JournalFactsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &JournalFactsDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelResume);
    layout->addLayout(form);
    layout->addWidget(LabelErreur);
    layout->addWidget(buttons);
    resize(460, sizeHint().height());
}

// Two kinds of nothing differ here: a blank text gives a null QDate inside the optional, an
// unreadable one gives nullopt. "05/03/2024" fails the first format and reads as 5 March by the
// second; "31/02/2024" fails both, as there is no such day.
std::optional<QDate> JournalFactsDialog::readDate(const QString &text)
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

std::optional<CastingFacts> JournalFactsDialog::facts(QString *error) const
{
    const std::optional<QDate> openedA = readDate(EditOuvertureA->text());
    const std::optional<QDate> openedB = readDate(EditOuvertureB->text());
    // Tests whether the texts could be read, not whether dates were given: an empty field passes.
    // When both are wrong the message names lot A, then lot B once A is right.
    if (!openedA || !openedB) {
        if (error)
            *error = QStringLiteral("Date d'ouverture du lot %1 incorrecte : AAAA-MM-JJ ou "
                                    "JJ/MM/AAAA est attendu.")
                         .arg(openedA ? QLatin1Char('B') : QLatin1Char('A'));
        return std::nullopt;
    }
    // The values follow the order of the fields in CastingFacts. Several are plain strings, so
    // swapping the operator and lot A would still compile.
    return CastingFacts{EditOperateur->text(),  EditLotA->text(), *openedA,
                        EditLotB->text(),       *openedB,         EditMoule->text(),
                        MemoNote->toPlainText()};
}

void JournalFactsDialog::accept()
{
    QString error;
    if (!facts(&error)) {
        LabelErreur->setText(error);
        return;
    }
    QDialog::accept();
}
