// The sub-page "Volume connu" reading the volume from a 3-D model file: the
// button, a dropped file, and what the reading gives or why it failed.

#include "Main.h"

#include "Dialogs.h"
#include "HandlerGuard.h"
#include "MeshError.h"
#include "ModelFileReading.h"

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

// A message of the reader as a sentence of its own: "Attention : …".
QString sentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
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
                                             : sentence(QString::fromUtf8(meshmsg::OpenMesh)));
    LabelModeleTaille->setText(sentence(volume.Warning));
    setEditText(EditVolumeConnu, volume.VolumeText);
}

// The edit and the labels keep what they showed.
void TMainForm::LecteurModeleFailed(const QString &message)
{
    throw MeshError(message.toStdString());
}
