/*
 * Edits the settings of the journal's server, tries them and hands them over to be saved. Testing
 * and saving both start from settingsFromFields(), so they work on the same trimmed values. A test
 * goes out as a summary request to a new JournalReader and comes back by signal to testEnded(),
 * which frees the button and emits tested(). m_ticket ties the answer to the request under way and
 * is 0 when none is. Saving does not require a test.
 */
#include "JournalServerDialog.h"

#include "Controls.h"
#include "HandlerGuard.h"
#include "JournalReader.h"
#include "PostgresJournal.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QLineEdit *textField(QWidget *parent, const char *name, const QString &accessible,
                     const QString &text)
{
    auto *edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setAccessibleName(accessible);
    return edit;
}

} // namespace

JournalServerDialog::JournalServerDialog(const ServerSettings &current, SaveFunction save,
                                         QWidget *parent)
    : QDialog(parent), m_save(std::move(save))
{
    setObjectName(QStringLiteral("JournalServerDialog"));
    setWindowTitle(QStringLiteral("Serveur du journal"));
    EditHote = textField(this, "EditHote", QStringLiteral("Hôte"), current.host);
    EditHote->setPlaceholderText(QStringLiteral("vide : le journal du poste"));
    EditPort = new QSpinBox(this);
    EditPort->setObjectName(QStringLiteral("EditPort"));
    EditPort->setAccessibleName(QStringLiteral("Port"));
    // The range must come before the value: a QSpinBox starts at 0 to 99 and would cut 5432 down
    // to 99. A stored port outside the range is brought to its nearest end, so 0 shows as 1.
    EditPort->setRange(1, 65535);
    EditPort->setValue(current.port);
    EditBase = textField(this, "EditBase", QStringLiteral("Base"), current.database);
    EditRole = textField(this, "EditRole", QStringLiteral("Rôle"), current.user);
    LabelResultat = new QLabel(this);
    LabelResultat->setObjectName(QStringLiteral("LabelResultat"));
    LabelResultat->setTextFormat(Qt::PlainText);
    LabelResultat->setWordWrap(true);
    LabelResultat->setMinimumWidth(420);
    exposeAsText(LabelResultat);
    auto *note =
        new QLabel(QStringLiteral("Le mot de passe n'est jamais enregistré ici : il est lu "
                                  "dans ~/.pgpass. Les réglages enregistrés valent dès "
                                  "le prochain démarrage d'Ovarel."),
                   this);
    note->setWordWrap(true);
    ButtonTester = quietButton(this, "ButtonTester", QStringLiteral("&Tester"));
    ButtonEnregistrer = quietButton(this, "ButtonEnregistrer", QStringLiteral("&Enregistrer"));
    ButtonAnnuler = quietButton(this, "ButtonAnnuler", QStringLiteral("Annuler"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Hôte :"), EditHote);
    form->addRow(QStringLiteral("&Port :"), EditPort);
    form->addRow(QStringLiteral("&Base :"), EditBase);
    form->addRow(QStringLiteral("&Rôle :"), EditRole);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonTester);
    buttons->addStretch(1);
    buttons->addWidget(ButtonEnregistrer);
    buttons->addWidget(ButtonAnnuler);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(LabelResultat);
    layout->addLayout(buttons);

    connect(ButtonTester, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonTesterClick(); }); });
    connect(ButtonEnregistrer, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonEnregistrerClick(); }); });
    connect(ButtonAnnuler, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty host is accepted whatever the other fields hold, while a host without a database is
// refused. Names are trimmed first, so a host of blanks counts as empty. The role may stay empty.
std::optional<ServerSettings> JournalServerDialog::settingsFromFields(QString *error) const
{
    ServerSettings s;
    s.host = EditHote->text().trimmed();
    s.port = EditPort->value();
    s.database = EditBase->text().trimmed();
    s.user = EditRole->text().trimmed();
    if (!s.host.isEmpty() && s.database.isEmpty()) {
        if (error)
            *error = QStringLiteral("Donnez la base du journal sur ce serveur.");
        return std::nullopt;
    }
    return s;
}

// Ends a test, including one refused before a request was made. With the ticket cleared, a late
// signal carrying the old number no longer matches. tested() goes out last, once the button and
// the text are up to date.
void JournalServerDialog::testEnded(bool ok, const QString &text)
{
    m_ticket = 0;
    ButtonTester->setEnabled(true);
    LabelResultat->setText(text);
    emit tested(ok);
}

// The count of the server's entries is read as the window reads them, by a
// reader of the test's own, replaced at each test.
void JournalServerDialog::ButtonTesterClick()
{
    QString error;
    const std::optional<ServerSettings> s = settingsFromFields(&error);
    // No value means the fields were refused and `error` says why; a value that is not set means
    // that no server is named.
    if (!s || !s->isSet()) {
        testEnded(false,
                  s ? QStringLiteral("Aucun serveur : le journal du poste est utilisé.") : error);
        return;
    }
    // At the first test m_tester is null and delete does nothing. The button is disabled while an
    // answer is awaited, so a click does not replace a reader still at work.
    delete m_tester;
    m_tester = new JournalReader(postgresJournalFactory(*s), this);
    connect(m_tester, &JournalReader::summaryReady, this,
            [this](quint64 ticket, qint64 count, const QList<MaterialTotal> &) {
                if (ticket == m_ticket)
                    testEnded(true, QStringLiteral("Connexion réussie : %1 entrée(s) au journal "
                                                   "du serveur.")
                                        .arg(count));
            });
    connect(m_tester, &JournalReader::failed, this, [this](quint64 ticket, const QString &message) {
        if (ticket == m_ticket)
            testEnded(false, message);
    });
    ButtonTester->setEnabled(false);
    LabelResultat->setText(QStringLiteral("Connexion à %1…").arg(s->shown()));
    // The slots above compare with m_ticket, so the answer has to reach them after this
    // assignment, not during the call.
    m_ticket = m_tester->requestSummary({});
}

void JournalServerDialog::ButtonEnregistrerClick()
{
    QString error;
    const std::optional<ServerSettings> s = settingsFromFields(&error);
    if (!s) {
        LabelResultat->setText(error);
        return;
    }
    // Saving comes before closing: if m_save throws, accept() is not reached and the dialog stays
    // open with the fields as typed.
    m_save(*s);
    accept();
}
