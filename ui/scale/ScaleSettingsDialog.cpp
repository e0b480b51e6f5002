/*
 * Lets the user choose the port, framing and protocol of the scale, try them on the real device,
 * and save them. The fields are the only copy of the choices: settings() reads them anew for the
 * test, for the saving and for the handlers that adjust other fields. A test runs on a
 * ScaleConnection of its own, m_test, whose signals fill the state label and the table of received
 * lines. Since a port is wanted by one connection at a time, editScaleSettings stops the live one
 * before the dialog opens and starts it again afterwards, and accept ends the test before checking
 * the port.
 */
#include "ScaleSettingsDialog.h"

#include "Dialogs.h"
#include "HandlerGuard.h"
#include "ScaleConnection.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPortInfo>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The /dev/serial/by-id/ name of a port when it has one: it survives replugging
// the adapter, where /dev/ttyUSB0 may become /dev/ttyUSB1.
QString stablePath(const QString &systemLocation)
{
    // The entries are links to device nodes, which the System filter lets in. Both sides are
    // resolved to the real device before comparing; without the directory or a matching link, the
    // system path is returned unchanged.
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QFileInfo &link : byId.entryInfoList(QDir::System | QDir::Files))
        if (link.canonicalFilePath() == QFileInfo(systemLocation).canonicalFilePath())
            return link.filePath();
    return systemLocation;
}

QString gramsText(double grams)
{
    // Up to four decimals, the trailing zeros left out: the test shows what was read.
    QString text = QString::number(grams, 'f', 4);
    // The decimal point stops the loop, so zeros of the whole part survive: 100 goes from
    // "100.0000" to "100." and then "100", and 12.5 from "12.5000" to "12.5". A tiny negative such
    // as -0.00001 ends as "-0", which the last line turns into "0".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == QStringLiteral("-0") ? QStringLiteral("0") : text;
}

void selectData(QComboBox *combo, const QVariant &data)
{
    // A value the list does not offer gives -1 and leaves the current choice, here the first item.
    const int index = combo->findData(data);
    if (index >= 0)
        combo->setCurrentIndex(index);
}

} // namespace

QString testReadingText(const TTestLine &line)
{
    // A line that gave no reading shows the reason instead.
    if (!line.Reading)
        return QString::fromStdString(line.Reason);
    const TScaleReading &r = *line.Reading;
    const QString message = QString::fromStdString(r.Message);
    if (r.Kind == TReadingKind::Weight && r.Grams)
        return QStringLiteral("%1 g, %2").arg(gramsText(*r.Grams), message);
    return message;
}

ScaleSettingsDialog::ScaleSettingsDialog(const ScaleSettings &settings, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ScaleSettingsDialog"));
    setWindowTitle(QStringLiteral("Balance"));

    ComboPort = new QComboBox(this);
    ComboPort->setObjectName(QStringLiteral("ComboPort"));
    ComboPort->setEditable(true);
    ComboPort->setInsertPolicy(QComboBox::NoInsert);
    ComboPort->setAccessibleName(QStringLiteral("Port"));
    ComboPort->lineEdit()->setPlaceholderText(QStringLiteral("/dev/serial/by-id/…"));
    LabelAdaptateur = new QLabel(this);
    LabelAdaptateur->setObjectName(QStringLiteral("LabelAdaptateur"));
    LabelAdaptateur->setTextFormat(Qt::PlainText);
    BtnActualiser = new QPushButton(QStringLiteral("&Actualiser"), this);
    BtnActualiser->setObjectName(QStringLiteral("BtnActualiser"));
    BtnActualiser->setToolTip(QStringLiteral("Chercher à nouveau les ports branchés"));

    ComboVitesse = new QComboBox(this);
    ComboVitesse->setObjectName(QStringLiteral("ComboVitesse"));
    ComboVitesse->setEditable(true);
    ComboVitesse->setInsertPolicy(QComboBox::NoInsert);
    // The bounds loadScaleSettings accepts, so a speed this field allows is read back.
    ComboVitesse->setValidator(new QIntValidator(50, 4000000, ComboVitesse));
    for (qint32 baud : ScaleBauds)
        ComboVitesse->addItem(QString::number(baud));
    // Set as text rather than picked from the list, so that a saved speed outside ScaleBauds still
    // shows.
    ComboVitesse->setEditText(QString::number(settings.Baud));

    ComboBits = new QComboBox(this);
    ComboBits->setObjectName(QStringLiteral("ComboBits"));
    // The enum goes in as an int because selectData searches for an int and settings() casts one
    // back; the lists below do the same.
    ComboBits->addItem(QStringLiteral("8"), int(QSerialPort::Data8));
    ComboBits->addItem(QStringLiteral("7"), int(QSerialPort::Data7));
    selectData(ComboBits, int(settings.DataBits));

    ComboParite = new QComboBox(this);
    ComboParite->setObjectName(QStringLiteral("ComboParite"));
    ComboParite->addItem(QStringLiteral("Aucune"), int(QSerialPort::NoParity));
    ComboParite->addItem(QStringLiteral("Paire"), int(QSerialPort::EvenParity));
    ComboParite->addItem(QStringLiteral("Impaire"), int(QSerialPort::OddParity));
    selectData(ComboParite, int(settings.Parity));

    ComboStop = new QComboBox(this);
    ComboStop->setObjectName(QStringLiteral("ComboStop"));
    ComboStop->addItem(QStringLiteral("1"), int(QSerialPort::OneStop));
    ComboStop->addItem(QStringLiteral("2"), int(QSerialPort::TwoStop));
    selectData(ComboStop, int(settings.StopBits));

    ComboProtocole = new QComboBox(this);
    ComboProtocole->setObjectName(QStringLiteral("ComboProtocole"));
    for (TScaleProtocol p : AllScaleProtocols)
        ComboProtocole->addItem(QString::fromUtf8(protocolLabel(p).data(),
                                                  static_cast<qsizetype>(protocolLabel(p).size())),
                                int(p));
    selectData(ComboProtocole, int(settings.Protocol));

    EditDuree = new QDoubleSpinBox(this);
    EditDuree->setObjectName(QStringLiteral("EditDuree"));
    EditDuree->setLocale(QLocale::c()); // the decimal point, as elsewhere in the program
    EditDuree->setRange(0.1, 10);
    EditDuree->setDecimals(1);
    EditDuree->setSingleStep(0.1);
    EditDuree->setSuffix(QStringLiteral(" s"));
    EditDuree->setValue(static_cast<double>(settings.Hold.count()) / 1000);
    EditDuree->setToolTip(
        QStringLiteral("Pour une balance qui ne signale pas la stabilité : durée pendant "
                       "laquelle le poids ne doit pas bouger de plus d'un échelon"));

    BtnTester = new QPushButton(QStringLiteral("&Tester"), this);
    BtnTester->setObjectName(QStringLiteral("BtnTester"));
    // A push button in a dialog is auto-default and would take Enter when focused; this keeps
    // Enter from starting a test.
    BtnTester->setAutoDefault(false);
    LabelEtat = new QLabel(this);
    LabelEtat->setObjectName(QStringLiteral("LabelEtat"));
    LabelEtat->setTextFormat(Qt::PlainText);
    LabelEtat->setWordWrap(true);
    LabelEtat->setTextInteractionFlags(Qt::TextSelectableByMouse);
    GrilleTest = new QTableWidget(0, 2, this);
    GrilleTest->setObjectName(QStringLiteral("GrilleTest"));
    GrilleTest->setHorizontalHeaderLabels({QStringLiteral("Reçu"), QStringLiteral("Lecture")});
    GrilleTest->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrilleTest->verticalHeader()->hide();
    GrilleTest->horizontalHeader()->setStretchLastSection(true);
    GrilleTest->setColumnWidth(0, 260);
    GrilleTest->setFont(QFont(QStringLiteral("Monospace")));

    auto *portRow = new QHBoxLayout;
    portRow->addWidget(ComboPort, 1);
    portRow->addWidget(BtnActualiser);
    auto *form = new QFormLayout;
    auto *portLabel = new QLabel(QStringLiteral("&Port :"), this);
    // QFormLayout ties a label to a field by itself only when the field is a widget; this row is a
    // layout, so the &P shortcut needs its buddy set by hand.
    portLabel->setBuddy(ComboPort);
    form->addRow(portLabel, portRow);
    form->addRow(QString(), LabelAdaptateur);
    form->addRow(QStringLiteral("&Vitesse (bauds) :"), ComboVitesse);
    form->addRow(QStringLiteral("&Bits de données :"), ComboBits);
    form->addRow(QStringLiteral("Pa&rité :"), ComboParite);
    form->addRow(QStringLiteral("Bits de &stop :"), ComboStop);
    form->addRow(QStringLiteral("Pr&otocole :"), ComboProtocole);
    form->addRow(QStringLiteral("&Durée de stabilité :"), EditDuree);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Enregistrer"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annuler"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ScaleSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ScaleSettingsDialog::reject);

    auto *testRow = new QHBoxLayout;
    testRow->addWidget(BtnTester);
    testRow->addWidget(LabelEtat, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(testRow);
    layout->addWidget(GrilleTest, 1);
    layout->addWidget(buttons);

    // listPorts empties the combo box, so the saved port is written after it. The signals are
    // connected further down, hence the two direct calls that bring the adapter text and the
    // duration field in line with the initial values.
    listPorts();
    ComboPort->setEditText(settings.Port);
    ComboPortTextChanged();
    ComboProtocoleChange();

    connect(ComboPort, &QComboBox::activated, this,
            [this](int index) { guarded([this, index] { ComboPortActivated(index); }); });
    connect(ComboPort, &QComboBox::editTextChanged, this,
            [this] { guarded([this] { ComboPortTextChanged(); }); });
    connect(ComboProtocole, &QComboBox::currentIndexChanged, this,
            [this] { guarded([this] { ComboProtocoleChange(); }); });
    connect(BtnActualiser, &QPushButton::clicked, this, [this] {
        guarded([this] {
            // Kept aside because clearing and refilling the list also replaces the text in the
            // field.
            const QString typed = ComboPort->currentText();
            listPorts();
            ComboPort->setEditText(typed);
        });
    });
    connect(BtnTester, &QPushButton::clicked, this,
            [this] { guarded([this] { BtnTesterClick(); }); });
    resize(620, 560);
}

ScaleSettingsDialog::~ScaleSettingsDialog()
{
    // m_test is a child of the dialog, but it is deleted here, while the labels and table its
    // signals write to still exist.
    stopTest();
}

void ScaleSettingsDialog::listPorts()
{
    ComboPort->clear();
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString path = stablePath(info.systemLocation());
        const QString text = info.description().isEmpty()
                                 ? path
                                 : QStringLiteral("%1 — %2").arg(path, info.description());
        // The item shows path and description but carries the path alone as data, which is what
        // ComboPortActivated and settings() take.
        ComboPort->addItem(text, path);
        ComboPort->setItemData(ComboPort->count() - 1, info.description(), Qt::ToolTipRole);
    }
}

ScaleSettings ScaleSettingsDialog::settings() const
{
    ScaleSettings s;
    s.Port = ComboPort->currentText().trimmed();
    // A port chosen from the list shows its description too: its path is the data.
    const int listed = ComboPort->findText(s.Port);
    // A typed path that matches no item is kept as typed, which allows ports the system does not
    // list, such as a pseudo-terminal.
    if (listed >= 0)
        s.Port = ComboPort->itemData(listed).toString();
    bool ok = false;
    const int baud = ComboVitesse->currentText().toInt(&ok);
    // An empty or unreadable speed leaves the struct's default of 9600.
    if (ok && baud > 0)
        s.Baud = baud;
    s.DataBits = static_cast<QSerialPort::DataBits>(ComboBits->currentData().toInt());
    s.Parity = static_cast<QSerialPort::Parity>(ComboParite->currentData().toInt());
    s.StopBits = static_cast<QSerialPort::StopBits>(ComboStop->currentData().toInt());
    s.Protocol = static_cast<TScaleProtocol>(ComboProtocole->currentData().toInt());
    // Rounded, not truncated, since tenths of a second are not exact in binary; 0.5 s gives 500
    // ms.
    s.Hold = std::chrono::milliseconds(std::lround(EditDuree->value() * 1000));
    return s;
}

void ScaleSettingsDialog::accept()
{
    guarded([this] {
        const ScaleSettings s = settings();
        stopTest(); // the port is free for the check below and for the window
        // An empty port means no scale and is saved without a check. For a port that does not
        // open, answering anything but Yes returns before saving and leaves the dialog open with
        // its fields intact; Yes allows saving the settings of a scale that is not plugged in yet.
        if (!s.Port.isEmpty()) {
            const QString reason = ScaleConnection::tryOpen(s);
            if (!reason.isEmpty() &&
                dialogs().messageDlg(reason + QStringLiteral("\n\nEnregistrer ces réglages "
                                                             "quand même ?"),
                                     MsgKind::Warning,
                                     MsgButton::Yes | MsgButton::No) != MsgButton::Yes)
                return;
        }
        saveScaleSettings(s);
        QDialog::accept();
    });
}

void ScaleSettingsDialog::ComboPortActivated(int index)
{
    // The list shows the description; the field keeps the path alone.
    ComboPort->setEditText(ComboPort->itemData(index).toString());
}

void ScaleSettingsDialog::ComboPortTextChanged()
{
    // Goes through settings() so that a list entry is reduced to its path. Either name of the
    // device may be in the field, so both are compared; with no match the description stays empty
    // and clears the label.
    const QString path = settings().Port;
    QString description;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        if (path == info.systemLocation() || path == stablePath(info.systemLocation()))
            description = info.description();
    LabelAdaptateur->setText(description);
}

void ScaleSettingsDialog::ComboProtocoleChange()
{
    // The hold time matters to plain continuous scales alone. Greyed out, the field keeps its
    // value, and settings() still returns it.
    EditDuree->setEnabled(settings().Protocol == TScaleProtocol::ContinuousPlain);
}

void ScaleSettingsDialog::BtnTesterClick()
{
    // The earlier test must release the port before a new one opens it.
    stopTest();
    GrilleTest->setRowCount(0);
    const ScaleSettings s = settings();
    if (s.Port.isEmpty()) {
        LabelEtat->setText(QStringLiteral("Aucun port choisi."));
        return;
    }
    m_test = new ScaleConnection(this);
    // Connected before start(), which opens the port at once and can already report a failure.
    connect(m_test, &ScaleConnection::received, this,
            [this] { guarded([this] { testReceived(); }); });
    connect(m_test, &ScaleConnection::readingChanged, this,
            [this](const ScaleLiveReading &r) { guarded([this, &r] { testReading(r); }); });
    connect(m_test, &ScaleConnection::openFailed, this, [this](const QString &reason) {
        guarded([this, &reason] { LabelEtat->setText(reason); });
    });
    // Written before start() so that a failure reported from inside it replaces this text instead
    // of being covered by it.
    LabelEtat->setText(QStringLiteral("Port ouvert, en attente de la balance…"));
    m_test->start(s);
}

void ScaleSettingsDialog::testReceived()
{
    // There is no view while the port has not been opened.
    const TTestView *view = m_test ? m_test->testView() : nullptr;
    if (!view)
        return;
    const auto &lines = view->lines();
    // The view holds the last lines, so a row's content can change as new ones arrive, and the
    // whole table is refilled. The table owns its items: setItem deletes the one it replaces.
    GrilleTest->setRowCount(static_cast<int>(lines.size()));
    int row = 0;
    for (const TTestLine &line : lines) {
        auto *received = new QTableWidgetItem(QString::fromStdString(visibleBytes(line.Received)));
        auto *reading = new QTableWidgetItem(testReadingText(line));
        GrilleTest->setItem(row, 0, received);
        GrilleTest->setItem(row, 1, reading);
        ++row;
    }
    GrilleTest->scrollToBottom();
}

void ScaleSettingsDialog::testReading(const ScaleLiveReading &r)
{
    // Grams is empty for an overload, a lost scale or a refused unit; the state then shows in
    // words, without a weight.
    if (r.Grams)
        LabelEtat->setText(QStringLiteral("%1 g, %2").arg(gramsText(*r.Grams), r.Text));
    else
        LabelEtat->setText(r.Text);
}

void ScaleSettingsDialog::stopTest()
{
    // Deleted at once rather than with deleteLater, so that the port is closed when this returns:
    // accept and BtnTesterClick open it right after. Calling it with no test running does nothing,
    // as when the destructor follows accept.
    delete m_test;
    m_test = nullptr;
}

bool editScaleSettings(QWidget *parent, ScaleConnection *live)
{
    // A copy, taken before stop(), to go back to if the dialog is cancelled.
    const ScaleSettings before = live ? live->settings() : loadScaleSettings();
    if (live)
        live->stop();
    ScaleSettingsDialog dialog(live ? before : loadScaleSettings(), parent);
    const bool saved = dialogs().execModal(dialog) == QDialog::Accepted;
    // Restarted on both paths, since it was stopped above: with what accept has just saved, or
    // with the settings it had before. Without a live connection, only the saved settings change.
    if (live)
        live->start(saved ? loadScaleSettings() : before);
    return saved;
}
