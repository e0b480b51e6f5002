#pragma once

// The SHA-256 of a file's bytes, made on a thread of its own so that a large
// model never holds up the window. The journal records it beside the model's
// name, so that the file a volume came from can be told from any other.

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

class FileDigest : public QObject
{
    Q_OBJECT
public:
    explicit FileDigest(QObject *parent = nullptr);
    // Stops a digest under way and waits for its thread.
    ~FileDigest() override;

    // Starts the digest of `path`, stopping any under way; done follows,
    // unless it is cancelled.
    void start(const QString &path);
    bool isRunning() const { return m_thread != nullptr; }
    // Stops the digest under way (within one block read); nothing follows.
    void cancel();

    // The digest of `path` made on the calling thread: 64 lower-case hex
    // digits, or empty when the file cannot be read whole.
    static QString sha256Of(const QString &path, const std::atomic_bool *stop = nullptr);

signals:
    // 64 lower-case hex digits; empty when the file could not be read whole.
    void done(const QString &sha256);

private:
    QThread *m_thread = nullptr;
    std::shared_ptr<std::atomic_bool> m_stop;
};
