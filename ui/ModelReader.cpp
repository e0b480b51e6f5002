/*
 * Builds the command line for a volume or a mould, runs the command as a child process and turns
 * its single line of output into a result. start() and startMould() cancel a running child, record
 * in m_mould which answer is awaited and go through run(). childEnded() then picks the parser by
 * m_mould and emits one signal, while childFailed() deals only with a child that never started.
 * m_process is null whenever no reading runs. The parsers are strict: one bad field refuses the
 * whole line.
 */
#include "ModelReader.h"

#include "HelperProgram.h"
#include "MeshError.h"
#include "ModelFileTypes.h"
#include "ModelUnit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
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
    // An empty list gives an empty text and a single name stands alone. With three names and "et",
    // the first two are joined by a comma, then " et PLY" is added.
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

// Filled during static initialisation, so a static initialiser in another source file cannot count
// on it being ready.
const QString ModelFileFilter = filterOfTypes();

namespace {

// Empty means that no other program was named. volumeProgram() reads it at each run, so a change
// takes effect from the next reading.
QString &programOverride()
{
    static QString program;
    return program;
}

const QString CommandName = QStringLiteral("ovarel-volume");

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Some compilers announce a sanitizer by macros, others through __has_feature. The latter is
// called in an inner #if, because a preprocessor that lacks it could not parse the call.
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
    // From "a.stl: fichier vide" this leaves "fichier vide". Output of several lines gives
    // nothing, so it is never shown to the user as a reason.
    if (!text.startsWith(prefix) || text.contains(u'\n'))
        return std::nullopt;
    return text.mid(prefix.size());
}

// The fields of the command's one line for `file`, after the file's name. The
// name may hold tabs itself, so it is taken as the line's start.
std::optional<QStringList> fieldsOf(const QString &output, const QString &file)
{
    QString line = output;
    // A line without its newline may have been cut short, and a cut number could still look valid:
    // "12" out of "1250".
    if (!line.endsWith(u'\n'))
        return std::nullopt;
    line.chop(1);
    const QString prefix = file + u'\t';
    if (!line.startsWith(prefix))
        return std::nullopt;
    // Empty parts are kept by split(), so a doubled tab adds a field and the callers' count
    // refuses the line.
    return line.mid(prefix.size()).split(u'\t');
}

// A finite number with nothing around it.
std::optional<double> plainNumber(const QString &text)
{
    bool number = false;
    const double value = text.toDouble(&number);
    if (!number || text.contains(u' ') || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "6000.00 mm^3": the number's text.
std::optional<QString> volumeField(const QString &field)
{
    if (!field.endsWith(QStringLiteral(" mm^3")))
        return std::nullopt;
    // " mm^3" is five characters. The text is returned instead of the number, so the command's
    // decimals are kept as written.
    const QString volume = field.chopped(5);
    if (!plainNumber(volume))
        return std::nullopt;
    return volume;
}

// Three outcomes: true, false, or nothing for any other word.
std::optional<bool> closedField(const QString &field)
{
    if (field != QStringLiteral("closed") && field != QStringLiteral("open"))
        return std::nullopt;
    return field == QStringLiteral("closed");
}

std::optional<qint64> trianglesField(const QString &field)
{
    bool count = false;
    const qint64 triangles = field.toLongLong(&count);
    if (!count || triangles <= 0)
        return std::nullopt;
    return triangles;
}

// "30 x 40 x 50 mm": three sides above 0.
std::optional<QList<double>> sidesField(const QString &field)
{
    if (!field.endsWith(QStringLiteral(" mm")))
        return std::nullopt;
    // "30 x 40 x 50 mm" loses its last three characters and splits into 30, 40 and 50. Two or four
    // sides are refused.
    const QStringList texts = field.chopped(3).split(QStringLiteral(" x "));
    if (texts.size() != 3)
        return std::nullopt;
    QList<double> sides;
    for (const QString &text : texts) {
        const std::optional<double> side = plainNumber(text);
        if (!side || *side <= 0)
            return std::nullopt;
        sides.append(*side);
    }
    return sides;
}

// A length as the command takes it: the shortest text that reads back as the
// same number, with a decimal point.
QString lengthArgument(double mm)
{
    return QString::number(mm, 'g', 17);
}

} // namespace

bool isModelFile(const QString &path)
{
    // Goes by the name alone, after its last dot: "boitier.v2.stl" gives "STL". The file is not
    // opened.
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

QStringList modelUnitNames()
{
    QStringList names;
    for (TModelUnit unit : OfferedUnits)
        names << QString::fromUtf8(unitName(unit));
    return names;
}

QString asSentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QStringList volumeArguments(const QString &file, const QString &unit)
{
    QStringList args;
    const std::optional<TModelUnit> named = unitNamed(unit.toStdString());
    // Millimetres need no option and inches have their own. Another name follows --unite as it was
    // given, including one that unitNamed() does not know: "cm" for a.stl gives --unite cm --
    // a.stl.
    if (named == TModelUnit::Inch)
        args << QStringLiteral("--inch");
    else if (named != TModelUnit::Millimetre)
        args << QStringLiteral("--unite") << unit;
    args << QStringLiteral("--") << file;
    return args;
}

QStringList mouldArguments(const QString &file, const QString &unit, const TMouldRequest &request)
{
    QStringList args{QStringLiteral("--moule"), lengthArgument(request.WallMm)};
    if (request.MarginMm)
        args << QStringLiteral("--marge") << lengthArgument(*request.MarginMm);
    args << QStringLiteral("--pas") << lengthArgument(request.StepMm);
    if (request.Compact)
        args << QStringLiteral("--compact");
    // The file's part must come last, since its "--" ends the options. With the default request
    // plus Compact, a.stl in mm gives --moule 10 --pas 1 --compact -- a.stl.
    return args + volumeArguments(file, unit);
}

quint64 childMemoryLimit()
{
    if (Sanitized)
        return 0;
    const quint64 memory = physicalMemory();
    // 16 GiB of memory gives a limit of 8 GiB; 1.5 GiB gives 1 GiB, the floor, instead of 0.75.
    return std::max<quint64>(memory / 2, quint64(1) << 30);
}

QString volumeProgram()
{
    if (!programOverride().isEmpty())
        return programOverride();
    const QFileInfo beside(
        QDir(QCoreApplication::applicationDirPath()).filePath(helperProgramFile(CommandName)));
    // A folder of that name, or a file that cannot be executed, is passed over and the search goes
    // on in PATH.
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
    const std::optional<QStringList> fields = fieldsOf(output, file);
    if (!fields || fields->size() != 3)
        return false;
    const std::optional<QString> volume = volumeField((*fields)[0]);
    const std::optional<bool> closed = closedField((*fields)[1]);
    const std::optional<qint64> triangles = trianglesField((*fields)[2]);
    // These ask whether each field was read, not what it says: for an open mesh, closed holds
    // false and passes.
    if (!volume || !closed || !triangles)
        return false;
    // Filled by position, so the order of TModelVolume's first three members matters. The warning
    // and the digest are left empty for the callers to add.
    result = {*volume, *closed, *triangles};
    return true;
}

bool parseMouldLine(const QString &output, const QString &file, bool compact, TModelMould &result)
{
    const std::optional<QStringList> fields = fieldsOf(output, file);
    if (!fields || fields->size() != (compact ? 5 : 4))
        return false;
    const std::optional<QString> silicone = volumeField((*fields)[0]);
    const std::optional<QList<double>> sides = sidesField((*fields)[1]);
    const std::optional<bool> closed = closedField((*fields)[2]);
    const std::optional<qint64> triangles = trianglesField((*fields)[3]);
    if (!silicone || !sides || !closed || !triangles)
        return false;
    // Built apart and copied at the end, because the compact field can still be refused; on false,
    // result is untouched.
    TModelMould mould;
    mould.SiliconeText = *silicone;
    mould.Silicone = silicone->toDouble();
    mould.Length = (*sides)[0];
    mould.Width = (*sides)[1];
    mould.Height = (*sides)[2];
    mould.Closed = *closed;
    mould.Triangles = *triangles;
    if (compact) {
        // "z 45.00°"
        const QStringList turn = (*fields)[4].split(u' ');
        // "z 45.00°" splits into the axis and "45.00°", whose degree sign is then cut off. The
        // angle runs from 0 up to but not including 90.
        if (turn.size() != 2 ||
            !QStringList{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")}.contains(
                turn[0]) ||
            !turn[1].endsWith(u'°'))
            return false;
        const std::optional<double> angle = plainNumber(turn[1].chopped(1));
        if (!angle || *angle < 0 || *angle >= 90)
            return false;
        mould.Upright = turn[0];
        mould.AngleDegrees = *angle;
    }
    result = mould;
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
    // No request kept means that childEnded() expects a volume line.
    m_mould.reset();
    run(file, volumeArguments(file, unit));
}

void ModelReader::startMould(const QString &file, const QString &unit, const TMouldRequest &request)
{
    cancel();
    m_mould = request;
    run(file, mouldArguments(file, unit, request));
}

void ModelReader::run(const QString &file, const QStringList &arguments)
{
    m_file = file;
    const QString program = volumeProgram();
    if (program.isEmpty()) {
        // This signal goes out before start() returns, so the caller must be ready for it by then.
        emit failed(QString::fromUtf8(meshmsg::ReaderMissing));
        return;
    }
    m_process = new QProcess(this);
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // Has to be set before the process starts; 0 means no limit.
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
    // m_process is cleared and the signals are cut before the kill; otherwise the child's end
    // would reach childEnded() with no process to read. The wait then blocks the caller for one
    // second at most.
    m_process = nullptr;
    process->disconnect(this);
    process->kill();
    process->waitForFinished(1000);
    process->deleteLater();
}

void ModelReader::childEnded(int exitCode, QProcess::ExitStatus status)
{
    QProcess *process = m_process;
    // Cleared before any signal, so a listener finds isRunning() false and may start the next
    // reading. The deletion waits for the event loop, which leaves the output readable below.
    m_process = nullptr;
    process->deleteLater();
    // Decoded as UTF-8 before parsing, which compares the line's start with the file's name and
    // looks for the degree sign.
    const QString out = QString::fromUtf8(process->readAllStandardOutput());
    const QString err = QString::fromUtf8(process->readAllStandardError());
    if (status != QProcess::NormalExit) {
        emit failed(QString::fromUtf8(meshmsg::ReaderStopped));
        return;
    }
    // A warning on the model's size, "FILE: attention : ...".
    const QString warning = reasonOf(err, m_file).value_or(QString());
    if (m_mould) {
        TModelMould mould;
        if (exitCode == 0 && parseMouldLine(out, m_file, m_mould->Compact, mould)) {
            mould.Warning = warning;
            // The command's line does not carry the wall, so it is taken from the request.
            mould.WallMm = m_mould->WallMm;
            emit mouldFinished(mould);
            return;
        }
    } else {
        TModelVolume volume;
        if (exitCode == 0 && parseVolumeLine(out, m_file, volume)) {
            volume.Warning = warning;
            emit finished(volume);
            return;
        }
    }
    // The command's own reason, "FILE: reason".
    const std::optional<QString> reason = exitCode == 1 ? reasonOf(err, m_file) : std::nullopt;
    // A reason counts only with exit code 1. Another code, or code 0 with a line that does not
    // parse, gives the general message.
    emit failed(reason.value_or(QString::fromUtf8(meshmsg::ReaderAnswerUnreadable)));
}

void ModelReader::childFailed(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !m_process)
        return; // a crash is told by finished
    // finished() does not follow a failed start, so the process is released here; otherwise
    // isRunning() would stay true.
    m_process->deleteLater();
    m_process = nullptr;
    emit failed(QString::fromUtf8(meshmsg::ReaderNotStarted));
}
