#include "ModelReader.h"

#include "HelperProgram.h"
#include "MeshError.h"
#include "ModelFileTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace {

// The types' names as the user reads them ("STL", "3MF"...): all of them, or
// those that name their own unit or not.
QStringList typeNames(std::optional<bool> namingTheirUnit = std::nullopt)
{
    QStringList names;
    for (const ModelFileType &type : ModelFileTypes)
        if (!namingTheirUnit || type.namesItsUnit == *namingTheirUnit)
            names.append(QString::fromLatin1(type.extension.data(),
                                             static_cast<qsizetype>(type.extension.size()))
                             .toUpper());
    return names;
}

// "STL, OBJ et PLY": the names joined as a French list.
QString listed(const QStringList &names, const QString &lastJoin)
{
    if (names.size() < 2)
        return names.join(QString());
    return names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + u' ' + lastJoin + u' ' +
           names.last();
}

QString filterOfTypes()
{
    QStringList patterns;
    for (const QString &name : typeNames())
        patterns.append(QStringLiteral("*.") + name.toLower());
    return QStringLiteral("Modèles 3D (%1)").arg(patterns.join(u' '));
}

} // namespace

const QString ModelFileFilter = filterOfTypes();

namespace {

QString &programOverride()
{
    static QString program;
    return program;
}

const QString CommandName = QStringLiteral("ovarel-volume");

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool Sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) ||                         \
    __has_feature(memory_sanitizer)
constexpr bool Sanitized = true;
#else
constexpr bool Sanitized = false;
#endif
#else
constexpr bool Sanitized = false;
#endif

// The reason after "FILE: " on a one-line output, or nothing.
std::optional<QString> reasonOf(const QString &output, const QString &file)
{
    const QString text = output.trimmed();
    const QString prefix = file + QStringLiteral(": ");
    if (!text.startsWith(prefix) || text.contains(u'\n'))
        return std::nullopt;
    return text.mid(prefix.size());
}

} // namespace

bool isModelFile(const QString &path)
{
    return typeNames().contains(QFileInfo(path).suffix().toUpper());
}

QString modelFilesHint()
{
    return QStringLiteral("Lit le volume dans un fichier ") +
           listed(typeNames(), QStringLiteral("ou"));
}

QString modelUnitHint()
{
    return QStringLiteral("Unité des fichiers %1 ; un fichier %2 donne la sienne")
        .arg(listed(typeNames(false), QStringLiteral("et")),
             listed(typeNames(true), QStringLiteral("ou")));
}

QStringList volumeArguments(const QString &file, const QString &unit)
{
    QStringList args;
    if (unit == QStringLiteral("pouce"))
        args << QStringLiteral("--inch");
    else if (unit != QStringLiteral("mm"))
        args << QStringLiteral("--unite") << unit;
    args << QStringLiteral("--") << file;
    return args;
}

quint64 childMemoryLimit()
{
    if (Sanitized)
        return 0;
    const quint64 memory = physicalMemory();
    return std::max<quint64>(memory / 2, quint64(1) << 30);
}

QString volumeProgram()
{
    if (!programOverride().isEmpty())
        return programOverride();
    const QFileInfo beside(
        QDir(QCoreApplication::applicationDirPath()).filePath(helperProgramFile(CommandName)));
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

void ModelReader::start(const QString &file, const QString &unit)
{
    cancel();
    m_file = file;
    const QString program = volumeProgram();
    if (program.isEmpty()) {
        emit failed(QString::fromUtf8(meshmsg::ReaderMissing));
        return;
    }
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(volumeArguments(file, unit));
    m_process->setStandardInputFile(QProcess::nullDevice());
    if (const quint64 limit = childMemoryLimit())
        limitAddressSpace(*m_process, limit);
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
        emit failed(QString::fromUtf8(meshmsg::ReaderStopped));
        return;
    }
    TModelVolume volume;
    if (exitCode == 0 && parseVolumeLine(out, m_file, volume)) {
        // A warning on the model's size, "FILE: attention : ...".
        volume.Warning = reasonOf(err, m_file).value_or(QString());
        emit finished(volume);
        return;
    }
    // The command's own reason, "FILE: reason".
    const std::optional<QString> reason = exitCode == 1 ? reasonOf(err, m_file) : std::nullopt;
    emit failed(reason.value_or(QString::fromUtf8(meshmsg::ReaderAnswerUnreadable)));
}

void ModelReader::childFailed(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !m_process)
        return; // a crash is told by finished
    m_process->deleteLater();
    m_process = nullptr;
    emit failed(QString::fromUtf8(meshmsg::ReaderNotStarted));
}
