#include "ModelReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

const QString ModelFileFilter = QStringLiteral("Modèles 3D (*.stl *.3mf *.obj *.ply)");

namespace {

QString &programOverride()
{
    static QString program;
    return program;
}

const QString CommandName = QStringLiteral("ovarel-volume");

} // namespace

bool isModelFile(const QString &path)
{
    static const QStringList suffixes = {"stl", "3mf", "obj", "ply"};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

QStringList volumeArguments(const QString &file, bool inch)
{
    QStringList args;
    if (inch)
        args << QStringLiteral("--inch");
    args << QStringLiteral("--") << file;
    return args;
}

QString volumeProgram()
{
    if (!programOverride().isEmpty())
        return programOverride();
    const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()).filePath(CommandName));
    if (beside.isFile() && beside.isExecutable())
        return beside.absoluteFilePath();
    return QStandardPaths::findExecutable(CommandName);
}

void setVolumeProgram(const QString &program)
{
    programOverride() = program;
}

bool parseVolumeLine(const QString &output, const QString &file, TModelVolume &result)
{
    QString line = output;
    if (!line.endsWith(u'\n'))
        return false;
    line.chop(1);
    const QString prefix = file + u'\t';
    if (!line.startsWith(prefix))
        return false;
    const QStringList fields = line.mid(prefix.size()).split(u'\t');
    if (fields.size() != 3 || !fields[0].endsWith(QStringLiteral(" mm^3")))
        return false;
    const QString volume = fields[0].chopped(5);
    bool number = false;
    volume.toDouble(&number);
    if (!number || volume.contains(u' '))
        return false;
    if (fields[1] != QStringLiteral("closed") && fields[1] != QStringLiteral("open"))
        return false;
    bool count = false;
    const qint64 triangles = fields[2].toLongLong(&count);
    if (!count || triangles <= 0)
        return false;
    result = {volume, fields[1] == QStringLiteral("closed"), triangles};
    return true;
}

ModelReader::ModelReader(QObject *parent) : QObject(parent)
{
}

ModelReader::~ModelReader()
{
    cancel();
}

void ModelReader::start(const QString &file, bool inch)
{
    cancel();
    m_file = file;
    const QString program = volumeProgram();
    if (program.isEmpty()) {
        emit failed(QStringLiteral("le programme ovarel-volume est introuvable"));
        return;
    }
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(volumeArguments(file, inch));
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this, &ModelReader::childEnded);
    connect(m_process, &QProcess::errorOccurred, this, &ModelReader::childFailed);
    // Run directly, never through a shell: the file's name is one argument.
    m_process->start(QIODevice::ReadOnly);
}

bool ModelReader::isRunning() const
{
    return m_process != nullptr;
}

void ModelReader::cancel()
{
    if (!m_process)
        return;
    QProcess *process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    process->kill();
    process->waitForFinished(1000);
    process->deleteLater();
}

void ModelReader::childEnded(int exitCode, QProcess::ExitStatus status)
{
    QProcess *process = m_process;
    m_process = nullptr;
    process->deleteLater();
    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    const QString err = QString::fromUtf8(process->readAllStandardError());
    if (status != QProcess::NormalExit) {
        emit failed(QStringLiteral("la lecture du fichier a échoué (le lecteur de modèles s'est "
                                   "arrêté)"));
        return;
    }
    TModelVolume volume;
    if (exitCode == 0 && parseVolumeLine(out, m_file, volume)) {
        emit finished(volume);
        return;
    }
    // The command's own reason, "FILE: reason".
    QString reason = err.trimmed();
    const QString prefix = m_file + QStringLiteral(": ");
    if (exitCode == 1 && reason.startsWith(prefix) && !reason.contains(u'\n'))
        reason = reason.mid(prefix.size());
    else
        reason = QStringLiteral("réponse illisible du lecteur de modèles");
    emit failed(reason);
}

void ModelReader::childFailed(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !m_process)
        return; // a crash is told by finished
    m_process->deleteLater();
    m_process = nullptr;
    emit failed(QStringLiteral("le programme ovarel-volume ne peut pas être lancé"));
}
