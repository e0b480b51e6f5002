#pragma once

// Reading a 3-D model file for the sub-page "Volume connu", or the mould of a
// master for the dialog « Moule silicone »: the child process (ModelReader), a
// progress window once the reading lasts, Esc that cancels it, and the model
// files dropped on the drop target. While a model is read, the window takes no
// input but Esc. Each window owns one and hears its signals; it never calls
// the window.

#include "ModelReader.h"

#include <QObject>
#include <QString>

#include <optional>

class FileDigest;
class QProgressDialog;
class QTimer;
class QWidget;

class ModelFileReading : public QObject
{
    Q_OBJECT
public:
    // `window` is kept from input while a model is read; `dropTarget` takes
    // the model files dropped on it.
    ModelFileReading(QWidget *window, QWidget *dropTarget);
    ~ModelFileReading() override;

    // Starts reading `path` in `unit` (see volumeArguments), unless a reading
    // runs; finished or failed follows, unless it is cancelled.
    void read(const QString &path, const QString &unit);
    // The same for the mould of the master in `path`; mouldFinished or failed follows.
    void readMould(const QString &path, const QString &unit, const TMouldRequest &request);
    bool isRunning() const;
    // Stops the reading at once; nothing follows.
    void cancel();

    // The progress window, shown once the reading lasts past 0.2 s; none otherwise.
    QProgressDialog *progressDialog() const { return m_progress; }

signals:
    // One model file dropped on the drop target, while nothing is read.
    void dropped(const QString &path);
    // `fileName` is the name of the file read, without its folder; the
    // volume carries the SHA-256 of the file's bytes, made while the command
    // reads it.
    void finished(const QString &fileName, const TModelVolume &volume);
    // The same for a mould: it carries the SHA-256 of its master's bytes.
    void mouldFinished(const QString &fileName, const TModelMould &mould);
    // The text for the user: "boitier.stl : fichier vide".
    void failed(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Keeps the window from input and starts the progress's timer; false when
    // a reading runs already.
    bool begin(const QString &path);
    void end();
    void showProgress();
    // Emits finished or mouldFinished once both the command and the digest are done.
    void finishWhenDigested();

    QWidget *m_window;
    QWidget *m_dropTarget;
    ModelReader *m_reader;
    FileDigest *m_digest;
    std::optional<TModelVolume> m_volume; // the command's answer, waiting for the digest
    std::optional<TModelMould> m_mould;   // the same for a mould
    std::optional<QString> m_sha256;      // the digest, waiting for the command
    QTimer *m_progressTimer;
    QProgressDialog *m_progress = nullptr;
    QString m_fileName; // the name of the file being read
};
