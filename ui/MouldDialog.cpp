/*
 * Builds the mould dialog, turns its fields into a TMouldRequest and shows the mould that comes
 * back. A master arrives by the choice button, by a drop or by a new calculation, and each way
 * goes through readMaster, which checks the options, clears the old result and hands the path to
 * m_reading. The answer returns by signal: mouldFinished leads to showResult, failed to an error
 * thrown inside guarded. m_fileName and m_mould hold the mould shown, and clearResult and
 * showResult keep them in step with the labels and ButtonUtiliser.
 */
#include "MouldDialog.h"

#include "Dialogs.h"
#include "HandlerGuard.h"
#include "JobSheet.h"
#include "MeshError.h"
#include "ModelFileReading.h"
#include "MouldBox.h"
#include "NumberText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFont>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The rounding steps offered, in mm.
constexpr double Steps[] = {1, 5};

QString volumeText(const QString &number)
{
    return number + QStringLiteral(" mm^3");
}

// A length typed in mm, "," taken as ".", within the wall's bounds; nothing
// when it does not read.
std::optional<double> typedLength(QString text)
{
    text.replace(u',', u'.');
    bool number = false;
    const double mm = text.toDouble(&number);
    if (!number || text.contains(u' ') || !std::isfinite(mm))
        return std::nullopt;
    return mm;
}

// Text that does not read and a number out of range get the same message, `outOfRange`. The bounds
// themselves are accepted, and the margin is held to the same two as the wall.
double boundedLength(const QString &text, const char *outOfRange)
{
    const std::optional<double> mm = typedLength(text.trimmed());
    if (!mm || *mm < SmallestWallMm || *mm > LargestWallMm)
        throw MeshError(asSentence(QString::fromUtf8(outOfRange)).toStdString());
    return *mm;
}

} // namespace

MouldDialog::MouldDialog(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MouldDialog"));
    setWindowTitle(QStringLiteral("Moule silicone"));

    // Hands back the pointer with its own type, so that a widget is made, named and stored in one
    // expression. The parent given to each constructor owns the widget.
    const auto named = [](auto *widget, const char *name) {
        widget->setObjectName(QLatin1String(name));
        return widget;
    };
    LabelFichierMaitre = named(new QLabel(QStringLiteral("aucun"), this), "LabelFichierMaitre");
    LabelFichierMaitre->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ButtonChoisirMaitre =
        named(new QPushButton(QStringLiteral("&Choisir le maître…"), this), "ButtonChoisirMaitre");
    ButtonChoisirMaitre->setToolTip(modelFilesHint());
    ComboBoxUnite = named(new QComboBox(this), "ComboBoxUnite");
    ComboBoxUnite->addItems(modelUnitNames());
    ComboBoxUnite->setToolTip(modelUnitHint());
    EditParoi = named(new QLineEdit(QStringLiteral("10"), this), "EditParoi");
    EditParoi->setToolTip(QStringLiteral("Silicone de chaque côté du maître, de 1 à 100 mm"));
    EditMarge = named(new QLineEdit(this), "EditMarge");
    // A placeholder is not part of text(): the field still reads as empty, which is how request()
    // knows that no margin was typed.
    EditMarge->setPlaceholderText(QStringLiteral("comme la paroi"));
    EditMarge->setToolTip(
        QStringLiteral("Silicone au-dessus et au-dessous du maître, de 1 à 100 mm"));
    ComboBoxPas = named(new QComboBox(this), "ComboBoxPas");
    // The items follow the order of Steps, because request() uses the chosen index directly as an
    // index into that array.
    for (const double step : Steps)
        ComboBoxPas->addItem(QString::fromStdString(realToStrTrimmed(step)) +
                             QStringLiteral(" mm"));
    ComboBoxPas->setToolTip(
        QStringLiteral("Chaque côté de la boîte arrondi au multiple supérieur"));
    CheckBoxCompact =
        named(new QCheckBox(QStringLiteral("&Boîte la plus compacte"), this), "CheckBoxCompact");
    CheckBoxCompact->setToolTip(
        QStringLiteral("La plus petite boîte, un axe du modèle debout et la boîte tournée autour"));
    ButtonCalculer = named(new QPushButton(QStringLiteral("C&alculer"), this), "ButtonCalculer");
    // Stays disabled until readMaster has a path to work on.
    ButtonCalculer->setEnabled(false);

    const auto value = [this, &named](const char *name) {
        auto *label = named(new QLabel(this), name);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    LabelBoite = value("LabelBoite");
    LabelVolumeBoite = value("LabelVolumeBoite");
    LabelVolumeMaitre = value("LabelVolumeMaitre");
    LabelSilicone = value("LabelSilicone");
    LabelOrientation = value("LabelOrientation");
    LabelAvertissement = value("LabelAvertissement");
    LabelAvertissement->setWordWrap(true);
    QPalette warning = LabelAvertissement->palette();
    warning.setColor(QPalette::WindowText, QColor(0xE0, 0x70, 0x00));
    LabelAvertissement->setPalette(warning);
    QFont bold = LabelSilicone->font();
    bold.setBold(true);
    LabelSilicone->setFont(bold);

    ButtonUtiliser =
        named(new QPushButton(QStringLiteral("&Utiliser ce volume"), this), "ButtonUtiliser");
    ButtonUtiliser->setEnabled(false);
    ButtonUtiliser->setToolTip(
        QStringLiteral("Met le volume de la silicone dans « Volume connu »"));
    ButtonFermer = named(new QPushButton(QStringLiteral("Fermer"), this), "ButtonFermer");

    auto *master = new QHBoxLayout;
    master->addWidget(LabelFichierMaitre, 1);
    master->addWidget(ButtonChoisirMaitre);
    auto *options = new QFormLayout;
    // The buddy gives the "&" letter its effect: Alt+P moves to EditParoi. The label is made
    // without a parent and gets one when the layouts are installed in the dialog.
    const auto row = [options](const QString &text, QWidget *field) {
        auto *label = new QLabel(text);
        label->setBuddy(field);
        options->addRow(label, field);
    };
    options->addRow(QStringLiteral("Maître :"), master);
    row(QStringLiteral("Unité du fichier :"), ComboBoxUnite);
    row(QStringLiteral("&Paroi (mm) :"), EditParoi);
    row(QStringLiteral("&Marge dessus et dessous (mm) :"), EditMarge);
    row(QStringLiteral("A&rrondi des côtés :"), ComboBoxPas);
    options->addRow(QString(), CheckBoxCompact);
    options->addRow(QString(), ButtonCalculer);

    auto *results = new QFormLayout;
    results->addRow(QStringLiteral("Boîte intérieure (L × l × h) :"), LabelBoite);
    results->addRow(QStringLiteral("Volume de la boîte :"), LabelVolumeBoite);
    results->addRow(QStringLiteral("Volume du maître :"), LabelVolumeMaitre);
    results->addRow(QStringLiteral("Silicone à couler :"), LabelSilicone);
    results->addRow(QStringLiteral("Orientation :"), LabelOrientation);
    // A row with a widget alone spans both columns, which gives the wrapped warnings the full
    // width.
    results->addRow(LabelAvertissement);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonUtiliser);
    buttons->addWidget(ButtonFermer);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addSpacing(8);
    layout->addLayout(results);
    layout->addStretch(1);
    layout->addLayout(buttons);
    setMinimumWidth(460);

    // The master's reading blocks this dialog only; a model file dropped on it
    // becomes the master.
    m_reading = new ModelFileReading(this, this);
    // request() may throw from within readMaster, and Qt does not support an exception leaving a
    // slot; hence guarded around this and the other handlers.
    connect(m_reading, &ModelFileReading::dropped, this,
            [this](const QString &path) { guarded([&] { readMaster(path); }); });
    connect(m_reading, &ModelFileReading::mouldFinished, this,
            [this](const QString &fileName, const TModelMould &mould) {
                guarded([&] { showResult(fileName, mould); });
            });
    // The message is thrown again as a MeshError so that a failed reading is reported by the same
    // route as a refused wall or margin.
    connect(m_reading, &ModelFileReading::failed, this, [](const QString &message) {
        guarded([&] { throw MeshError(message.toStdString()); });
    });

    connect(ButtonChoisirMaitre, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonChoisirMaitreClick(); }); });
    connect(ButtonCalculer, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonCalculerClick(); }); });
    connect(ButtonUtiliser, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonUtiliserClick(); }); });
    connect(ButtonFermer, &QPushButton::clicked, this, &QDialog::reject);
    // A mould shown is the options' own: any change clears it.
    const auto changed = [this] { guarded([this] { clearResult(); }); };
    // Connected last, once the fields are filled and the labels exist: adding the first item to a
    // combo box already emits currentIndexChanged, and clearResult would then touch labels not yet
    // made.
    connect(EditParoi, &QLineEdit::textChanged, this, changed);
    connect(EditMarge, &QLineEdit::textChanged, this, changed);
    connect(ComboBoxPas, &QComboBox::currentIndexChanged, this, changed);
    connect(ComboBoxUnite, &QComboBox::currentIndexChanged, this, changed);
    connect(CheckBoxCompact, &QCheckBox::toggled, this, changed);
}

MouldDialog::~MouldDialog() = default;

TMouldRequest MouldDialog::request() const
{
    TMouldRequest request;
    request.WallMm = boundedLength(EditParoi->text(), meshmsg::WallOutOfRange);
    // A blank margin leaves MarginMm as TMouldRequest sets it, which stands for the wall's
    // thickness.
    if (!EditMarge->text().trimmed().isEmpty())
        request.MarginMm = boundedLength(EditMarge->text(), meshmsg::MarginOutOfRange);
    // currentIndex() is -1 when nothing is selected; max turns that into index 0, the 1 mm step.
    // Index 1 gives 5 mm.
    request.StepMm = Steps[std::max(0, ComboBoxPas->currentIndex())];
    request.Compact = CheckBoxCompact->isChecked();
    return request;
}

void MouldDialog::readMaster(const QString &path)
{
    // The options are checked before the file is taken: a refused wall leaves
    // the dialog as it was.
    const TMouldRequest asked = request();
    // Kept before the outcome is known, so that « Calculer » can try the same file again after a
    // failed reading.
    m_path = path;
    LabelFichierMaitre->setText(QFileInfo(path).fileName());
    ButtonCalculer->setEnabled(true);
    // Cleared before the reading starts: if it fails, no earlier mould is left standing under the
    // new file's name.
    clearResult();
    m_reading->readMould(path, ComboBoxUnite->currentText(), asked);
}

void MouldDialog::ButtonChoisirMaitreClick()
{
    const std::optional<QString> chosen = dialogs().openFileName(ModelFileFilter, QString());
    if (chosen)
        readMaster(*chosen);
}

void MouldDialog::ButtonCalculerClick()
{
    if (!m_path.isEmpty())
        readMaster(m_path);
}

void MouldDialog::ButtonUtiliserClick()
{
    // An empty name means that no mould is shown. The handler is public and can be called without
    // the button, whose disabled state is then no protection.
    if (m_fileName.isEmpty())
        return;
    emit volumeUsed(m_fileName, m_mould);
    accept();
}

// accept() and reject() both end here, and so do Escape and the window's close button through
// reject(). One override therefore stops the reading on each of these ways out. The path and the
// mould shown are left for the next opening.
void MouldDialog::done(int result)
{
    m_reading->cancel();
    QDialog::done(result);
}

// Leaves m_path and the master's label alone: the file stays chosen, and only its figures are
// dropped.
void MouldDialog::clearResult()
{
    m_fileName.clear();
    m_mould = {};
    for (QLabel *label : {LabelBoite, LabelVolumeBoite, LabelVolumeMaitre, LabelSilicone,
                          LabelOrientation, LabelAvertissement})
        label->clear();
    ButtonUtiliser->setEnabled(false);
}

void MouldDialog::showResult(const QString &fileName, const TModelMould &mould)
{
    m_fileName = fileName;
    m_mould = mould;
    LabelBoite->setText(mouldBoxText({mould.Length, mould.Width, mould.Height}));
    // For a box of 70 × 60 × 40 mm this reads 168000.00 mm^3. With a master of 6000.00 the
    // silicone is 162000.00, a text that arrives ready made in SiliconeText and is not recomputed
    // here.
    LabelVolumeBoite->setText(volumeText(QString::fromStdString(realToStr(mould.boxVolume()))));
    LabelVolumeMaitre->setText(volumeText(QString::fromStdString(realToStr(mould.masterVolume()))));
    LabelSilicone->setText(volumeText(mould.SiliconeText));
    // An empty Upright means that there is no orientation to tell, and the label stays blank.
    // Otherwise "z" and 45 give "debout sur z, tournée de 45.00°".
    LabelOrientation->setText(
        mould.Upright.isEmpty()
            ? QString()
            : QStringLiteral("debout sur %1, tournée de %2°")
                  .arg(mould.Upright, QString::fromStdString(realToStr(mould.AngleDegrees))));
    // Both warnings may apply, one to a line; with neither, the joined text is empty and the label
    // shows nothing.
    QStringList warnings;
    if (!mould.Closed)
        warnings.append(asSentence(QString::fromUtf8(meshmsg::OpenMesh)));
    if (!mould.Warning.isEmpty())
        warnings.append(asSentence(mould.Warning));
    LabelAvertissement->setText(warnings.join(u'\n'));
    ButtonUtiliser->setEnabled(true);
    // From here Enter in a field uses the volume.
    ButtonUtiliser->setDefault(true);
}
