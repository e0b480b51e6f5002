/*
 * Computes a file's SHA-256 on a worker thread and hands it over through done, one computation at
 * a time. Each run has its own stop flag, shared with its worker and its queued delivery, so
 * starting again cannot revive a cancelled run.
 */
#include "FileDigest.h"

#include <QCryptographicHash>
#include <QFile>
#include <QThread>

namespace {

constexpr qint64 BlockBytes = 1 << 20;

} // namespace

FileDigest::FileDigest(QObject *parent) : QObject(parent)
{
}

FileDigest::~FileDigest()
{
    cancel();
}

QString FileDigest::sha256Of(const QString &path, const std::atomic_bool *stop)
{
    QFile file(path);
    // An empty text stands for no digest: the file could not be read, or the run was stopped.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(BlockBytes, Qt::Uninitialized);
    for (;;) {
        if (stop && *stop)
            return {};
        const qint64 read = file.read(block.data(), block.size());
        if (read < 0)
            return {}; // a digest of part of the file would name another file
        if (read == 0)
            break;
        hash.addData(QByteArrayView(block.constData(), read));
    }
    return QString::fromLatin1(hash.result().toHex());
}

void FileDigest::start(const QString &path)
{
    cancel();
    auto stop = std::make_shared<std::atomic_bool>(false);
    m_stop = stop;
    m_thread = QThread::create([this, path, stop] {
        const QString sha256 = sha256Of(path, stop.get());
        // Delivered on the window's thread; a digest cancelled meanwhile is dropped.
        QMetaObject::invokeMethod(
            this,
            [this, sha256, stop] {
                // Tested first because after a cancel m_thread is null or belongs to a newer run.
                if (*stop)
                    return;
                QThread *thread = m_thread;
                // Cleared before done is emitted, so a receiver may call start again.
                m_thread = nullptr;
                // The worker may still be returning, and a running QThread must not be deleted.
                thread->wait();
                delete thread;
                emit done(sha256);
            },
            Qt::QueuedConnection);
    });
    m_thread->start();
}

void FileDigest::cancel()
{
    if (!m_thread)
        return;
    *m_stop = true;
    // Waits at most for the block being read and hashed, since the flag is tested between blocks.
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}
