#pragma once

// « Serveur du journal »: where the shop's journal is kept, on its PostgreSQL
// server: host (a name, an address or a socket's folder), port, database and
// role. « Tester » tries them on a reader's thread of its own (no database
// call on the window's thread) and says what it found. The password is never
// asked nor kept: libpq reads it from ~/.pgpass or PGPASSWORD.
//
// « Enregistrer » hands the settings to the function given (the owner keeps
// them); they apply from the next start. An empty host uses the
// workstation's own journal.

#include "ServerSettings.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class JournalReader;

class JournalServerDialog : public QDialog
{
    Q_OBJECT
public:
    using SaveFunction = std::function<void(const ServerSettings &)>;

    JournalServerDialog(const ServerSettings &current, SaveFunction save,
                        QWidget *parent = nullptr);

    QLineEdit *EditHote;
    QSpinBox *EditPort;
    QLineEdit *EditBase;
    QLineEdit *EditRole;
    QLabel *LabelResultat;
    QPushButton *ButtonTester;
    QPushButton *ButtonEnregistrer;
    QPushButton *ButtonAnnuler;

    // The settings the fields show; nothing, with the French reason, while
    // a host is given without its database.
    std::optional<ServerSettings> settingsFromFields(QString *error) const;

    // ---- Handlers
    void ButtonTesterClick();
    void ButtonEnregistrerClick();

signals:
    // The test ended; `ok` when the server answered with the journal's schema.
    void tested(bool ok);

private:
    void testEnded(bool ok, const QString &text);

    SaveFunction m_save;
    JournalReader *m_tester = nullptr;
    quint64 m_ticket = 0;
};
