#pragma once

// « Journal des coulées »: the entries of the casting journal, newest first,
// with filters (material, operator, days, free text in the lots, the mould
// and the note), the details of the entry selected, « Corriger… », the grams
// of A and B per material over the filter as a bar chart, and the export of
// the filtered entries as CSV.
//
// Nothing here waits for the journal: every read goes through a JournalReader
// (its own thread), and the table fetches its rows a page at a time as it is
// scrolled. Corrections are recorded through the function given, the
// program's one recorder.

#include "JournalEntry.h"
#include "JournalQuery.h"
#include "JournalStore.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTimer;

class JournalReader;
class JournalTableModel;
class JournalTotalsChart;

class JournalDialog : public QDialog
{
    Q_OBJECT
public:
    using RecordFunction = std::function<JournalEntry(const JournalEntry &)>;

    JournalDialog(const JournalStoreFactory &factory, RecordFunction record,
                  QWidget *parent = nullptr);
    ~JournalDialog() override;

    // ---- Controls
    QComboBox *ComboMatiere;   // "Toutes" first
    QComboBox *ComboOperateur; // "Tous" first
    QLineEdit *EditDu;
    QLineEdit *EditAu;
    QLineEdit *EditTexte;
    QTableView *Table;
    QPlainTextEdit *MemoDetails;
    JournalTotalsChart *Chart;
    QLabel *LabelEtat;
    QPushButton *ButtonCorriger;
    QPushButton *ButtonExporter;
    QCheckBox *CheckTableur;    // the French spreadsheet form of the CSV
    QPushButton *ButtonServeur; // the shop server's settings
    QPushButton *ButtonFermer;

    JournalTableModel *model() const { return m_model; }
    JournalReader *reader() const { return m_reader; }

    // The filter the fields show; nothing, with the French reason, while a
    // date cannot be read.
    std::optional<JournalFilter> filterFromFields(QString *error) const;

    // Reads the journal afresh with the filter of the fields.
    void reload();

    // Told by the journal's owner.
    void entryRecorded(const QUuid &id);
    void setPendingCount(int pending);
    // The entries waiting for the shop's server, and why it could not be used.
    void setServerWaiting(int waiting, const QString &reason);

    // ---- Handlers
    void ButtonCorrigerClick();
    void ButtonExporterClick();

signals:
    // « Serveur… » was clicked: the owner shows the server's settings.
    void serverSettingsAsked();
    // The count and the totals of the filter shown arrived.
    void summaryShown();
    // The export under way ended (written or not).
    void exportEnded();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void bindEvents();
    // The filter of the fields; nothing, with the reason shown, while a date
    // cannot be read.
    std::optional<JournalFilter> readFilter();
    void filterFieldsChanged();
    // Reads the journal afresh with `filter`.
    void showFilter(const JournalFilter &filter);
    void selectionChanged();
    void pageArrived();
    void updateStatus();
    void fillChoices(const QStringList &materials, const QStringList &operators);
    const JournalRow *selectedRow() const;

    RecordFunction m_record;
    JournalReader *m_reader;
    JournalTableModel *m_model;
    QTimer *m_filterTimer;

    quint64 m_summaryTicket = 0;
    quint64 m_exportTicket = 0;
    std::optional<qint64> m_count; // of the filter shown, once known
    QString m_problem;             // why the journal cannot be read, or a date is wrong
    QString m_exportNews;          // what the last export did
    int m_pending = 0;
    int m_serverWaiting = 0;
    QUuid m_selectAfterReload; // the correction just recorded
};
