// The sub-page "Volume connu" reading the volume from a 3-D model file: the
// button, a dropped file, the answer of the child process, the progress and Esc.

#include "Main.h"

#include "Dialogs.h"
#include "HandlerGuard.h"
#include "ModelReader.h"
#include "PageControl.h"

#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

#include <stdexcept>

namespace {

// "1 204": groups of three digits, joined by a space that never breaks the line.
QString groupedCount(qint64 count)
{
    QString digits = QString::number(count);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QChar(0x00A0));
    return digits;
}

// The one local model file that a drag carries, if it carries exactly that.
QString droppedModel(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().first();
    if (!url.isLocalFile() || !isModelFile(url.toLocalFile()))
        return {};
    return url.toLocalFile();
}

bool isInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

} // namespace

// This dialog goes straight through the seam: unlike the catalogue's, it leaves
// the working folder alone, since the catalogue is saved there.
void TMainForm::ButtonModele3DClick(QObject *)
{
    const std::optional<QString> chosen = dialogs().openFileName(ModelFileFilter, QString());
    if (chosen)
        readModelFile(*chosen);
}

void TMainForm::readModelFile(const QString &path)
{
    if (LecteurModele->isRunning())
        return;
    m_modelFile = path;
    qApp->installEventFilter(this);
    m_modelProgressTimer->start();
    LecteurModele->start(path, ComboBoxUniteModele->currentText());
}

// The volume goes into the edit as if typed, so the page flow carries it on.
void TMainForm::modelRead(const TModelVolume &volume)
{
    endModelRead();
    const QString name = QFileInfo(m_modelFile).fileName();
    m_modelSource.origin = VolumeOrigin::Model;
    m_modelSource.modelFile = name.toStdString();
    m_modelSource.triangles = static_cast<std::uint64_t>(volume.Triangles);
    m_modelSource.closed = volume.Closed;
    m_modelVolumeText = volume.VolumeText;
    LabelModele3D->setText(
        name + QStringLiteral(" : ") + groupedCount(volume.Triangles) +
        (volume.Triangles == 1 ? QStringLiteral(" triangle") : QStringLiteral(" triangles")));
    LabelModeleOuvert->setText(
        volume.Closed ? QString() : QStringLiteral("Maillage ouvert : volume approximatif"));
    // "attention : plus grand côté …" as a sentence of its own.
    QString warning = volume.Warning;
    if (!warning.isEmpty())
        warning[0] = warning[0].toUpper();
    LabelModeleTaille->setText(warning);
    setEditText(EditVolumeConnu, volume.VolumeText);
}

// The edit and the labels keep what they showed.
void TMainForm::modelFailed(const QString &reason)
{
    endModelRead();
    throw std::runtime_error(
        (QFileInfo(m_modelFile).fileName() + QStringLiteral(" : ") + reason).toStdString());
}

void TMainForm::cancelModelRead()
{
    LecteurModele->cancel();
    endModelRead();
}

void TMainForm::endModelRead()
{
    m_modelProgressTimer->stop();
    qApp->removeEventFilter(this);
    if (ProgressModele) {
        ProgressModele->disconnect(this);
        ProgressModele->hide();
        ProgressModele->deleteLater();
        ProgressModele = nullptr;
    }
}

// Shown once the reading lasts past 0.2 s; it blocks the window until the end.
void TMainForm::showModelProgress()
{
    if (!LecteurModele->isRunning() || ProgressModele)
        return;
    ProgressModele = new QProgressDialog(QStringLiteral("Lecture de %1…\nÉchap pour annuler.")
                                             .arg(QFileInfo(m_modelFile).fileName()),
                                         QStringLiteral("Annuler"), 0, 0, this);
    ProgressModele->setObjectName(QStringLiteral("ProgressModele"));
    ProgressModele->setWindowTitle(QStringLiteral("Ovarel"));
    ProgressModele->setWindowModality(Qt::WindowModal);
    ProgressModele->setAutoClose(false);
    ProgressModele->setAutoReset(false);
    ProgressModele->setMinimumDuration(0);
    connect(ProgressModele, &QProgressDialog::canceled, this, [this] { cancelModelRead(); });
    connect(ProgressModele, &QDialog::rejected, this, [this] { cancelModelRead(); });
    ProgressModele->show();
}

// Drops of a model file on the sub-page; while a model is read, no input
// reaches the window but Esc, which cancels.
bool TMainForm::filterModelEvent(QObject *watched, QEvent *event)
{
    if (LecteurModele->isRunning()) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || widget->window() != this || !isInput(event->type()))
            return false;
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            cancelModelRead();
        return true;
    }
    if (watched != TabSheetVolumeconn)
        return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDropEvent *>(event);
        if (droppedModel(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString file = droppedModel(drop->mimeData());
        if (file.isEmpty()) {
            drop->ignore();
        } else {
            drop->acceptProposedAction();
            guarded([&] { readModelFile(file); });
        }
        return true;
    }
    return false;
}
