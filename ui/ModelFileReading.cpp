/*
 * Runs two jobs on one model file, the command that measures it and the digest of its bytes, and
 * reports once both have answered. begin() refuses a second reading, puts an event filter on the
 * whole application and starts the progress timer. The answers wait in optionals until
 * finishWhenDigested() finds a digest and a volume or mould. Success, failure and cancelling all
 * go through end(), which clears what was kept, the filter and the progress window.
 */
#include "ModelFileReading.h"

#include "FileDigest.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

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

// ShortcutOverride is in the list because it comes ahead of the key press and its shortcuts.
// Painting, timers and the rest pass, so the window still redraws during a reading.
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

ModelFileReading::ModelFileReading(QWidget *window, QWidget *dropTarget)
    : QObject(window), m_window(window), m_dropTarget(dropTarget), m_reader(new ModelReader(this)),
      m_digest(new FileDigest(this)), m_progressTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("LecteurModele"));
    m_progressTimer->setObjectName(QStringLiteral("TimerProgressModele"));
    m_progressTimer->setSingleShot(true);
    m_progressTimer->setInterval(200);
    connect(m_progressTimer, &QTimer::timeout, this, [this] { showProgress(); });
    connect(m_reader, &ModelReader::finished, this, [this](const TModelVolume &volume) {
        m_volume = volume;
        finishWhenDigested();
    });
    connect(m_digest, &FileDigest::done, this, [this](const QString &sha256) {
        m_sha256 = sha256;
        finishWhenDigested();
    });
    connect(m_reader, &ModelReader::mouldFinished, this, [this](const TModelMould &mould) {
        m_mould = mould;
        finishWhenDigested();
    });
    connect(m_reader, &ModelReader::failed, this, [this](const QString &reason) {
        // The digest is stopped first, so that its answer is not kept for the next file. end()
        // leaves m_fileName alone, and the message still needs it.
        m_digest->cancel();
        end();
        emit failed(m_fileName + QStringLiteral(" : ") + reason);
    });
    m_dropTarget->setAcceptDrops(true);
    m_dropTarget->installEventFilter(this);
}

ModelFileReading::~ModelFileReading()
{
    qApp->removeEventFilter(this);
}

void ModelFileReading::read(const QString &path, const QString &unit)
{
    if (!begin(path))
        return;
    // The digest starts first because the reader can fail inside start(), when the command is not
    // found. The failed handler then cancels the digest; started afterwards, it would run on for a
    // reading already over.
    m_digest->start(path);
    m_reader->start(path, unit);
}

void ModelFileReading::readMould(const QString &path, const QString &unit,
                                 const TMouldRequest &request)
{
    if (!begin(path))
        return;
    m_digest->start(path);
    m_reader->startMould(path, unit, request);
}

bool ModelFileReading::begin(const QString &path)
{
    if (isRunning())
        return false;
    m_fileName = QFileInfo(path).fileName();
    qApp->installEventFilter(this);
    m_progressTimer->start();
    return true;
}

bool ModelFileReading::isRunning() const
{
    return m_reader->isRunning() || m_digest->isRunning();
}

void ModelFileReading::cancel()
{
    m_reader->cancel();
    m_digest->cancel();
    end();
}

void ModelFileReading::finishWhenDigested()
{
    if (!m_sha256)
        return;
    if (m_volume) {
        TModelVolume volume = *m_volume;
        volume.Sha256 = *m_sha256;
        // end() empties m_volume, hence the copy above. It runs before the signal, so that a
        // listener may start another reading without end() wiping it out.
        end();
        emit finished(m_fileName, volume);
    } else if (m_mould) {
        TModelMould mould = *m_mould;
        mould.Sha256 = *m_sha256;
        end();
        emit mouldFinished(m_fileName, mould);
    }
}

void ModelFileReading::end()
{
    m_volume.reset();
    m_mould.reset();
    m_sha256.reset();
    m_progressTimer->stop();
    // Only the application's filter goes; the one on the drop target was installed separately and
    // stays.
    qApp->removeEventFilter(this);
    if (m_progress) {
        // Disconnected first, so that nothing the dialog still emits calls cancel() again. Its
        // deletion is deferred because end() may be running inside one of the dialog's own
        // signals.
        m_progress->disconnect(this);
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}

// It blocks the window until the end.
void ModelFileReading::showProgress()
{
    if (!isRunning() || m_progress)
        return;
    // A range of 0 to 0 gives a busy indicator, as the length of the reading is not known.
    m_progress =
        new QProgressDialog(QStringLiteral("Lecture de %1…\nÉchap pour annuler.").arg(m_fileName),
                            QStringLiteral("Annuler"), 0, 0, m_window);
    m_progress->setObjectName(QStringLiteral("ProgressModele"));
    m_progress->setWindowTitle(QStringLiteral("Ovarel"));
    m_progress->setWindowModality(Qt::WindowModal);
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // The timer has already done the waiting, so the dialog adds no delay of its own.
    m_progress->setMinimumDuration(0);
    connect(m_progress, &QProgressDialog::canceled, this, [this] { cancel(); });
    connect(m_progress, &QDialog::rejected, this, [this] { cancel(); });
    m_progress->show();
}

// While a model is read, no input reaches the window but Esc, which cancels;
// otherwise the drop target takes the drags of one model file.
bool ModelFileReading::eventFilter(QObject *watched, QEvent *event)
{
    if (isRunning()) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // The filter sees the events of the whole application. The progress dialog is a window of
        // its own, so its button and keys still work.
        if (!widget || widget->window() != m_window || !isInput(event->type()))
            return false;
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape)
            cancel();
        return true;
    }
    if (watched != m_dropTarget)
        return false;
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
        auto *drag = static_cast<QDropEvent *>(event);
        if (droppedModel(drag->mimeData()).isEmpty())
            drag->ignore();
        else
            drag->acceptProposedAction();
        // Answered here whether taken or refused, so the drop target's own drag handling does not
        // run.
        return true;
    }
    if (event->type() == QEvent::Drop) {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString file = droppedModel(drop->mimeData());
        if (file.isEmpty()) {
            drop->ignore();
        } else {
            drop->acceptProposedAction();
            emit dropped(file);
        }
        return true;
    }
    return false;
}
