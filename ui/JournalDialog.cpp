/*
 * Shows the journal in a window: a filtered table of entries, the chosen entry in full, totals by
 * material and a status line, with buttons to correct an entry or export the filtered ones. The
 * filter fields are read into a JournalFilter, which goes to the table model for the rows and to
 * the reader for the count and totals. Answers come back later as signals, matched by ticket with
 * the request still awaited. Handlers store what they learn in members, from which updateStatus()
 * writes the status line again. A correction is handed to m_record, and the next page that holds
 * it selects it.
 */
#include "JournalDialog.h"

#include "Controls.h"
#include "Dialogs.h"
#include "HandlerGuard.h"
#include "JournalCorrectionDialog.h"
#include "JournalDetails.h"
#include "JournalReader.h"
#include "JournalTableModel.h"
#include "JournalTotalsChart.h"
#include "SavePath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Typing in a filter field reads the journal once the typing pauses.
constexpr int FilterPauseMs = 300;

// French keeps the singular for one: 0 gives "Aucune entrée", 1 gives "1 entrée", 2 gives "2
// entrées".
QString entriesText(qint64 count)
{
    if (count == 0)
        return QStringLiteral("Aucune entrée");
    return QStringLiteral("%1 %2").arg(count).arg(count > 1 ? QStringLiteral("entrées")
                                                            : QStringLiteral("entrée"));
}

// The editable facts of an entry, which a correction must change one of.
bool sameFacts(const JournalEntry &a, const JournalEntry &b)
{
    // Whole entries could not be compared for this, as correction() clears the id, the time and
    // the number. A fact added to the correction form must be added here too, or changing it alone
    // would count as no change.
    return a.operatorName == b.operatorName && a.lotA == b.lotA && a.lotAOpened == b.lotAOpened &&
           a.lotB == b.lotB && a.lotBOpened == b.lotBOpened && a.mould == b.mould &&
           a.note == b.note;
}

// The "&" in the text makes a shortcut that moves the focus to the buddy, which a label cannot
// take itself.
QLabel *buddyLabel(QWidget *parent, const QString &text, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The model is given m_reader while the members are being initialised, so the class must declare
// m_reader before m_model: members are initialised in the order of their declaration. Nothing is
// read from the journal here; that waits for showEvent().
JournalDialog::JournalDialog(const JournalStoreFactory &factory, RecordFunction record,
                             QWidget *parent)
    : QDialog(parent), m_record(std::move(record)), m_reader(new JournalReader(factory, this)),
      m_model(new JournalTableModel(m_reader, this)), m_filterTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("JournalDialog"));
    setWindowTitle(QStringLiteral("Journal des coulées"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(FilterPauseMs);
    // The controls must exist before bindEvents() connects them. In this order, filling the lists
    // while building also sets off no filter handler.
    buildControls();
    bindEvents();
    resize(1000, 640);
}

JournalDialog::~JournalDialog() = default;

void JournalDialog::buildControls()
{
    ComboMatiere = new QComboBox(this);
    ComboMatiere->setObjectName(QStringLiteral("ComboMatiere"));
    ComboMatiere->setAccessibleName(QStringLiteral("Matière"));
    ComboOperateur = new QComboBox(this);
    ComboOperateur->setObjectName(QStringLiteral("ComboOperateur"));
    ComboOperateur->setAccessibleName(QStringLiteral("Opérateur"));
    // With no names yet, each list holds just its "all" choice at index 0, which
    // filterFromFields() takes as no restriction. The names come with choicesReady.
    fillChoices({}, {});
    for (QComboBox *combo : {ComboMatiere, ComboOperateur}) {
        // The lists widen as names arrive, and the minimum length keeps them from starting as
        // narrow as "Tous".
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        combo->setMinimumContentsLength(14);
    }
    auto dateEdit = [this](const char *name, const QString &accessible) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setAccessibleName(accessible);
        edit->setPlaceholderText(QStringLiteral("AAAA-MM-JJ"));
        edit->setMaximumWidth(110);
        return edit;
    };
    EditDu = dateEdit("EditDu", QStringLiteral("Du"));
    EditAu = dateEdit("EditAu", QStringLiteral("Au"));
    EditTexte = new QLineEdit(this);
    EditTexte->setObjectName(QStringLiteral("EditTexte"));
    EditTexte->setAccessibleName(QStringLiteral("Rechercher dans les lots, le moule et la note"));
    EditTexte->setPlaceholderText(QStringLiteral("lot, moule, note"));
    EditTexte->setClearButtonEnabled(true);

    Table = new QTableView(this);
    Table->setObjectName(QStringLiteral("Table"));
    Table->setAccessibleName(QStringLiteral("Entrées du journal"));
    Table->setModel(m_model);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->setSelectionMode(QAbstractItemView::SingleSelection);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the next control instead of going through the cells; the details pane below
    // does the same.
    Table->setTabKeyNavigation(false);
    Table->setWordWrap(false);
    Table->verticalHeader()->hide();
    // Rows of one height: the view never measures the rows it does not show.
    Table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    Table->horizontalHeader()->setStretchLastSection(true);
    Table->horizontalHeader()->setHighlightSections(false);
    // The date whole, whatever the font; the other columns at widths that fit
    // most entries, the texts cut beyond.
    const int widths[] = {
        Table->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00 00:00")) + 16,
        80,
        36,
        88,
        140,
        64,
        64,
        58,
        70,
        72,
        72,
        66,
        70};
    // Widths go to columns by position, so a column inserted in the model needs its width at the
    // same place, or those after it take their neighbour's. This has to follow setModel(): without
    // a model the header has no columns to size.
    for (int column = 0; column < int(std::size(widths)); ++column)
        Table->setColumnWidth(column, widths[column]);

    MemoDetails = new QPlainTextEdit(this);
    MemoDetails->setObjectName(QStringLiteral("MemoDetails"));
    MemoDetails->setAccessibleName(QStringLiteral("Détails de l'entrée"));
    MemoDetails->setReadOnly(true);
    MemoDetails->setTabChangesFocus(true);
    MemoDetails->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    Chart = new JournalTotalsChart(this);
    Chart->setObjectName(QStringLiteral("Chart"));
    auto *chartArea = new QScrollArea(this);
    chartArea->setWidget(Chart);
    // The chart follows the size of its area, and scrolls once it needs more room than there is.
    chartArea->setWidgetResizable(true);
    // The chart itself is a stop in the tab order below; a scroll area that took the focus would
    // add a second one.
    chartArea->setFocusPolicy(Qt::NoFocus);
    chartArea->setMinimumHeight(110);

    LabelEtat = new QLabel(this);
    LabelEtat->setObjectName(QStringLiteral("LabelEtat"));
    // The status can hold error messages and file paths, which must be shown letter for letter and
    // not read as rich text.
    LabelEtat->setTextFormat(Qt::PlainText);
    LabelEtat->setWordWrap(true);
    exposeAsText(LabelEtat);

    ButtonCorriger = quietButton(this, "ButtonCorriger", QStringLiteral("&Corriger…"));
    ButtonCorriger->setToolTip(QStringLiteral(
        "Consigne une correction de l'entrée choisie ; les deux restent au journal"));
    // selectionChanged() enables it once an entry is selected.
    ButtonCorriger->setEnabled(false);
    ButtonExporter = quietButton(this, "ButtonExporter", QStringLiteral("E&xporter en CSV…"));
    ButtonExporter->setToolTip(QStringLiteral("Enregistre les entrées filtrées en CSV"));
    CheckTableur =
        new QCheckBox(QStringLiteral("Tableur &français ( ; et virgule décimale)"), this);
    CheckTableur->setObjectName(QStringLiteral("CheckTableur"));
    ButtonServeur = quietButton(this, "ButtonServeur", QStringLiteral("&Serveur…"));
    ButtonServeur->setToolTip(QStringLiteral(
        "Le serveur PostgreSQL du journal de l'atelier, et le test de la connexion"));
    ButtonFermer = quietButton(this, "ButtonFermer", QStringLiteral("&Fermer"));

    auto *filters = new QHBoxLayout;
    filters->addWidget(buddyLabel(this, QStringLiteral("&Matière :"), ComboMatiere));
    filters->addWidget(ComboMatiere);
    filters->addWidget(buddyLabel(this, QStringLiteral("&Opérateur :"), ComboOperateur));
    filters->addWidget(ComboOperateur);
    filters->addWidget(buddyLabel(this, QStringLiteral("&Du :"), EditDu));
    filters->addWidget(EditDu);
    filters->addWidget(buddyLabel(this, QStringLiteral("&Au :"), EditAu));
    filters->addWidget(EditAu);
    filters->addWidget(buddyLabel(this, QStringLiteral("&Rechercher :"), EditTexte));
    filters->addWidget(EditTexte, 1);

    auto *lower = new QGridLayout;
    lower->addWidget(buddyLabel(this, QStringLiteral("Dé&tails :"), MemoDetails), 0, 0);
    lower->addWidget(MemoDetails, 1, 0);
    lower->addWidget(buddyLabel(this, QStringLiteral("&Grammes de A et B par matière :"), Chart), 0,
                     1);
    lower->addWidget(chartArea, 1, 1);
    lower->setColumnStretch(0, 1);
    lower->setColumnStretch(1, 1);
    auto *lowerPart = new QWidget(this);
    lowerPart->setLayout(lower);
    lower->setContentsMargins(0, 0, 0, 0);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(Table);
    splitter->addWidget(lowerPart);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // Neither the table nor the lower part can be dragged down to nothing.
    splitter->setChildrenCollapsible(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonCorriger);
    buttons->addWidget(ButtonExporter);
    buttons->addWidget(CheckTableur);
    buttons->addStretch(1);
    buttons->addWidget(ButtonServeur);
    buttons->addWidget(ButtonFermer);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(splitter, 1);
    layout->addWidget(LabelEtat);
    layout->addLayout(buttons);

    // The order in which Tab visits the controls. Each call below links one pair, so a new control
    // has to be put in this list at its place.
    const QList<QWidget *> order = {ComboMatiere,   ComboOperateur, EditDu,       EditAu,
                                    EditTexte,      Table,          MemoDetails,  Chart,
                                    ButtonCorriger, ButtonExporter, CheckTableur, ButtonServeur,
                                    ButtonFermer};
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

// Choosing in a list or pressing Enter applies the filter at once, while typing goes through the
// timer. What the reader and the model send back is connected here too, so this must run before
// the first request.
void JournalDialog::bindEvents()
{
    // Every handler runs through the guard: an error ends it and is shown once.
    connect(ComboMatiere, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { filterFieldsChanged(); }); });
    connect(ComboOperateur, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { filterFieldsChanged(); }); });
    for (QLineEdit *edit : {EditDu, EditAu, EditTexte}) {
        // Starting a running timer restarts it: keys at 0, 200 and 400 ms lead to one reading, at
        // 700 ms. The overload without arguments is named because textChanged carries a text,
        // which start() has no use for.
        connect(edit, &QLineEdit::textChanged, m_filterTimer, qOverload<>(&QTimer::start));
        connect(edit, &QLineEdit::returnPressed, this,
                [this] { guarded([this] { filterFieldsChanged(); }); });
    }
    connect(m_filterTimer, &QTimer::timeout, this,
            [this] { guarded([this] { filterFieldsChanged(); }); });

    // setModel() gives the table a new selection model, so this connection has to be made after
    // it.
    connect(Table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { guarded([this] { selectionChanged(); }); });
    connect(m_model, &JournalTableModel::pageArrived, this,
            [this] { guarded([this] { pageArrived(); }); });
    // A page that could not be read takes the place of the count in the status line, until
    // showFilter() clears the problem.
    connect(m_model, &JournalTableModel::failed, this, [this](const QString &message) {
        m_problem = message;
        updateStatus();
    });
    // A reset empties the selection without a selectionChanged signal. Without this connection the
    // details and the correction button would stay on an entry no longer selected.
    connect(m_model, &QAbstractItemModel::modelReset, this,
            [this] { guarded([this] { selectionChanged(); }); });

    connect(m_reader, &JournalReader::summaryReady, this,
            [this](quint64 ticket, qint64 count, const QList<MaterialTotal> &totals) {
                // A newer filter has replaced the awaited ticket, so this answer is out of date.
                // If 7 and then 8 were asked, the totals of 7 are dropped even when they arrive
                // last.
                if (ticket != m_summaryTicket)
                    return;
                // Zero stands for no request under way, here as for the export.
                m_summaryTicket = 0;
                m_count = count;
                Chart->setTotals(totals);
                updateStatus();
                emit summaryShown();
            });
    connect(m_reader, &JournalReader::choicesReady, this,
            [this](quint64, const QStringList &materials, const QStringList &operators) {
                // The ticket is not compared: the lists are asked for without a filter, so an
                // earlier answer does not belong to another question.
                fillChoices(materials, operators);
            });
    connect(m_reader, &JournalReader::exported, this,
            [this](quint64 ticket, qint64 entries, const QString &path) {
                if (ticket != m_exportTicket)
                    return;
                m_exportTicket = 0;
                m_exportNews = QStringLiteral("%1 exportée(s) dans « %2 ».")
                                   .arg(entriesText(entries), QDir::toNativeSeparators(path));
                ButtonExporter->setEnabled(true);
                updateStatus();
                emit exportEnded();
            });
    // The ticket tells what failed. An export was asked for by the user and gets a message box; a
    // summary gets the status line; a request no longer awaited is passed over in silence.
    connect(m_reader, &JournalReader::failed, this, [this](quint64 ticket, const QString &message) {
        if (ticket == m_exportTicket) {
            m_exportTicket = 0;
            m_exportNews.clear();
            ButtonExporter->setEnabled(true);
            updateStatus();
            // The ticket is cleared and the button enabled before the message is shown. Just the
            // message runs in the guard, so exportEnded() is still sent if showing it fails.
            guarded([&message] { dialogs().showError(message); });
            emit exportEnded();
        } else if (ticket == m_summaryTicket) {
            m_summaryTicket = 0;
            m_problem = message;
            updateStatus();
            emit summaryShown();
        }
    });

    connect(ButtonCorriger, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonCorrigerClick(); }); });
    connect(ButtonExporter, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonExporterClick(); }); });
    connect(ButtonServeur, &QPushButton::clicked, this, [this] { emit serverSettingsAsked(); });
    connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::close);
}

void JournalDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing reads the journal afresh: it may have grown meanwhile.
    // The first page is asked first: on a server each request waits for the last.
    guarded([this] {
        reload();
        m_reader->requestChoices();
    });
}

// Reads the fields without touching the window's state, so it can stay const; readFilter() is the
// one that reports the error. The first date that cannot be read ends it, and no half-filled
// filter is returned.
std::optional<JournalFilter> JournalDialog::filterFromFields(QString *error) const
{
    JournalFilter filter;
    // Index 0 is the "all" choice, and -1 is an empty list: both leave the filter open.
    if (ComboMatiere->currentIndex() > 0)
        filter.material = ComboMatiere->currentText();
    if (ComboOperateur->currentIndex() > 0)
        filter.operatorName = ComboOperateur->currentText();
    filter.text = EditTexte->text();
    // Pairs each date field with the bound it fills; the pointers lead into the local filter
    // above.
    const std::pair<QLineEdit *, std::optional<QDate> *> days[] = {{EditDu, &filter.from},
                                                                   {EditAu, &filter.to}};
    for (const auto &[edit, day] : days) {
        const std::optional<QDate> date = JournalCorrectionDialog::readDate(edit->text());
        // There are three outcomes: no value means that the text cannot be read, a value holding
        // an invalid date means that no day was given and leaves the bound open, and a valid date
        // sets it.
        if (!date) {
            if (error)
                *error = QStringLiteral("Date « %1 » incorrecte : AAAA-MM-JJ ou JJ/MM/AAAA est "
                                        "attendu.")
                             .arg(edit->text());
            return std::nullopt;
        }
        if (date->isValid())
            *day = *date;
    }
    return filter;
}

std::optional<JournalFilter> JournalDialog::readFilter()
{
    m_filterTimer->stop();
    QString error;
    std::optional<JournalFilter> filter = filterFromFields(&error);
    // The fields are wrong, so the table keeps the rows of the last good filter under the message.
    if (!filter) {
        m_problem = error;
        updateStatus();
    }
    return filter;
}

void JournalDialog::filterFieldsChanged()
{
    const std::optional<JournalFilter> filter = readFilter();
    // The same filter is not read twice, unless a problem is shown or the count has not come. So a
    // wrong date put back to its former value does read again, which clears the message.
    if (filter && !(*filter == m_model->filter() && m_problem.isEmpty() && m_count))
        showFilter(*filter);
}

// Unlike filterFieldsChanged(), reads even when the filter is the same, because here it is the
// journal that may have changed.
void JournalDialog::reload()
{
    if (const std::optional<JournalFilter> filter = readFilter())
        showFilter(*filter);
}

// The old problem and count go first, so the status says that the journal is being read until the
// new summary comes. Storing the new ticket is what makes the answer to an earlier summary request
// outdated.
void JournalDialog::showFilter(const JournalFilter &filter)
{
    m_problem.clear();
    m_count.reset();
    m_model->setFilter(filter);
    m_summaryTicket = m_reader->requestSummary(filter);
    updateStatus();
}

void JournalDialog::entryRecorded(const QUuid &)
{
    // A hidden window has nothing to refresh: showEvent() reads the journal when it is shown
    // again.
    if (!isVisible())
        return;
    m_reader->requestChoices();
    reload();
}

void JournalDialog::setPendingCount(int pending)
{
    m_pending = pending;
    updateStatus();
}

// The count goes into the status line and the reason into its tooltip; an empty reason removes the
// tooltip.
void JournalDialog::setServerWaiting(int waiting, const QString &reason)
{
    m_serverWaiting = waiting;
    LabelEtat->setToolTip(reason);
    updateStatus();
}

// Builds the whole line from the members, so whoever changes one of them has to call this. A
// problem comes before the count, and the count before the reading notice. With 12 entries, 2
// pending and an export running it reads "12 entrées. 2 entrées en attente d'écriture. Export en
// cours…".
void JournalDialog::updateStatus()
{
    QStringList parts;
    if (!m_problem.isEmpty())
        parts << m_problem;
    else if (m_count)
        parts << entriesText(*m_count) + QLatin1Char('.');
    else
        parts << QStringLiteral("Lecture du journal…");
    if (m_pending > 0)
        parts << QStringLiteral("%1 en attente d'écriture.").arg(entriesText(m_pending));
    if (m_serverWaiting > 0)
        parts << QStringLiteral("Journal hors ligne : %1 en attente.")
                     .arg(entriesText(m_serverWaiting));
    if (m_exportTicket != 0)
        parts << QStringLiteral("Export en cours…");
    else if (!m_exportNews.isEmpty())
        parts << m_exportNews;
    LabelEtat->setText(parts.join(QLatin1Char(' ')));
}

void JournalDialog::fillChoices(const QStringList &materials, const QStringList &operators)
{
    const std::pair<QComboBox *, std::pair<QString, QStringList>> combos[] = {
        {ComboMatiere, {QStringLiteral("Toutes"), materials}},
        {ComboOperateur, {QStringLiteral("Tous"), operators}}};
    for (const auto &[combo, choices] : combos) {
        // The choice made stays, even when the journal no longer names it.
        const QString chosen = combo->currentIndex() > 0 ? combo->currentText() : QString();
        // Clearing and refilling the list changes its current index several times, and each change
        // would otherwise start a reading of the journal. The blocker ends with this turn of the
        // loop.
        const QSignalBlocker blocker(combo);
        combo->clear();
        combo->addItem(choices.first);
        combo->addItems(choices.second);
        if (!chosen.isEmpty()) {
            int at = combo->findText(chosen, Qt::MatchExactly | Qt::MatchCaseSensitive);
            // A chosen material that the new list lacks is added at its end and selected again, so
            // the field still says what the table is filtered by.
            if (at < 0) {
                combo->addItem(chosen);
                at = combo->count() - 1;
            }
            combo->setCurrentIndex(at);
        }
    }
}

void JournalDialog::pageArrived()
{
    // The first page shows its first entry, or the correction just recorded.
    const int wanted = m_selectAfterReload.isNull() ? -1 : m_model->rowOf(m_selectAfterReload);
    if (wanted >= 0) {
        // Forgotten once found, so that later pages do not pull the selection back to it. Until a
        // page holds the entry, the id is kept.
        m_selectAfterReload = QUuid();
        Table->selectRow(wanted);
        Table->scrollTo(m_model->index(wanted, 0));
    } else if (!Table->selectionModel()->hasSelection() && m_model->rowCount() > 0) {
        Table->selectRow(0);
    }
    // Called even when the selection did not move, so that the details match the rows now in the
    // model.
    selectionChanged();
}

// The pointer leads into the model's rows, so it must not be kept across anything that may reload
// them. It is null when nothing is selected.
const JournalRow *JournalDialog::selectedRow() const
{
    const QModelIndexList rows = Table->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_model->rowAt(rows.first().row());
}

void JournalDialog::selectionChanged()
{
    const JournalRow *row = selectedRow();
    // The button stays enabled for an entry already corrected; the click then says which entry to
    // correct instead.
    ButtonCorriger->setEnabled(row != nullptr);
    MemoDetails->setPlainText(row ? journalDetailsText(*row) : QString());
}

void JournalDialog::ButtonCorrigerClick()
{
    const JournalRow *row = selectedRow();
    if (!row)
        return;
    // Corrections form a chain: once B corrects A, a further change is made to B. Correcting A
    // again would leave it with two rival corrections.
    if (row->isCorrected()) {
        dialogs().messageDlg(QStringLiteral("Cette entrée a déjà été corrigée. Corrigez plutôt sa "
                                            "correction la plus récente (l'entrée %1).")
                                 .arg(row->correctedBy.toString(QUuid::WithoutBraces)),
                             MsgKind::Warning, MsgButton::Ok);
        return;
    }
    // A copy, because entries can be recorded and the table reloaded while the form is open, and
    // the row pointer would then lead nowhere.
    const JournalEntry original = row->entry;
    JournalCorrectionDialog form(original, this);
    if (dialogs().execModal(form) != QDialog::Accepted)
        return;
    QString error;
    const std::optional<JournalEntry> correction = form.correction(&error);
    if (!correction) {
        dialogs().showError(error);
        return;
    }
    // The journal keeps both entries for good, so a correction identical to its original would
    // just add a duplicate.
    if (sameFacts(*correction, original)) {
        dialogs().messageDlg(QStringLiteral("Rien n'a été changé : aucune correction n'est "
                                            "consignée."),
                             MsgKind::Warning, MsgButton::Ok);
        return;
    }
    // The correction has no id of its own until it is recorded, so the one to select is taken from
    // the entry that m_record returns. If recording throws, the guard shows the error and the line
    // below is not reached.
    const JournalEntry recorded = m_record(*correction);
    m_selectAfterReload = recorded.id;
}

void JournalDialog::ButtonExporterClick()
{
    // There is room for one export ticket: a second request would overwrite it, and the end of the
    // first would go unnoticed.
    if (m_exportTicket != 0)
        return;
    const std::optional<JournalFilter> filter = readFilter();
    if (!filter)
        return;
    const QString suggested =
        QDir::current().filePath(QStringLiteral("Journal des coulées %1.csv")
                                     .arg(QDate::currentDate().toString(Qt::ISODate)));
    const std::optional<QString> path =
        chooseSavePath(QStringLiteral("Fichiers CSV (*.csv)"), QStringLiteral("csv"), suggested);
    if (!path)
        return;
    m_exportNews.clear();
    // The file is written later, and the exported or failed signal that carries this ticket
    // enables the button again. If the request itself throws, the ticket stays 0 and the button
    // stays enabled.
    m_exportTicket = m_reader->requestExport(
        *filter, CheckTableur->isChecked() ? CsvForm::French : CsvForm::Plain, *path);
    ButtonExporter->setEnabled(false);
    updateStatus();
}
