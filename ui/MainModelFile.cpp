// The sub-page "Volume connu" reading the volume from a 3-D model file: the
// button, a dropped file, and what the reading gives or why it failed.

#include "Main.h"

#include "Dialogs.h"
#include "HandlerGuard.h"
#include "MeshError.h"
#include "ModelFileReading.h"
#include "SiliconeMould.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace {

// "1 204": groups of three digits, joined by a space that never breaks the line.
QString groupedCount(qint64 count)
{
    QString digits = QString::number(count);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0x00A0));
    return digits;
}

} // namespace

// This dialog goes straight through the seam: unlike the catalogue's, it leaves
// the working folder alone, since the catalogue is saved there.
void TMainForm::ButtonModele3DClick(QObject *)
{
    const std::optional<QString> chosen = dialogs().openFileName(ModelFileFilter, QString());
    if (chosen)
        LecteurModele->read(*chosen, ComboBoxUniteModele->currentText());
}

void TMainForm::LecteurModeleDropped(const QString &path)
{
    LecteurModele->read(path, ComboBoxUniteModele->currentText());
}

// The volume goes into the edit as if typed, so the page flow carries it on.
void TMainForm::LecteurModeleFinished(const QString &fileName, const TModelVolume &volume)
{
    m_modelSource.origin = VolumeOrigin::Model;
    m_modelSource.modelFile = fileName.toStdString();
    m_modelSource.triangles = static_cast<std::uint64_t>(volume.Triangles);
    m_modelSource.closed = volume.Closed;
    m_modelSource.modelSha256 = volume.Sha256.toStdString();
    m_modelVolumeText = volume.VolumeText;
    LabelModele3D->setText(
        fileName + QStringLiteral(" : ") + groupedCount(volume.Triangles) +
        (volume.Triangles == 1 ? QStringLiteral(" triangle") : QStringLiteral(" triangles")));
    LabelModeleOuvert->setText(volume.Closed ? QString()
                                             : asSentence(QString::fromUtf8(meshmsg::OpenMesh)));
    LabelModeleTaille->setText(asSentence(volume.Warning));
    setEditText(EditVolumeConnu, volume.VolumeText);
}

// The edit and the labels keep what they showed.
void TMainForm::LecteurModeleFailed(const QString &message)
{
    throw MeshError(message.toStdString());
}

void TMainForm::ButtonMouleSiliconeClick(QObject *)
{
    MouleSilicone->openWindow(ComboBoxUniteModele->currentText());
}

// The silicone goes into the edit as a model's volume does; the job sheet then
// names the mould's master and box.
void TMainForm::MouleSiliconeUsed(const QString &fileName, const TModelMould &mould)
{
    VolumeSource source{VolumeOrigin::Mould};
    source.modelFile = fileName.toStdString();
    source.triangles = static_cast<std::uint64_t>(mould.Triangles);
    source.closed = mould.Closed;
    source.mouldBox = {mould.Length, mould.Width, mould.Height};
    source.mouldWallMm = mould.WallMm;
    source.modelSha256 = mould.Sha256.toStdString();
    m_modelSource = source;
    m_modelVolumeText = mould.SiliconeText;
    LabelModele3D->setText(QStringLiteral("Moule silicone de ") + fileName);
    LabelModeleOuvert->setText(mould.Closed ? QString()
                                            : asSentence(QString::fromUtf8(meshmsg::OpenMesh)));
    LabelModeleTaille->setText(asSentence(mould.Warning));
    setEditText(EditVolumeConnu, mould.SiliconeText);
}
