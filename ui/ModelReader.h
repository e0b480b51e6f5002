#pragma once

// Reads the volume of a 3-D model file in a child process: the ovarel-volume
// command, installed beside the program. A file that crashes the model library
// then ends the child, never the window with its unsaved catalogue.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

// The file types the reader knows, as the open-file dialog's filter:
// "Modèles 3D (*.stl *.3mf *.obj *.ply)".
extern const QString ModelFileFilter;
// Whether `path` names a file of one of those types (case ignored).
bool isModelFile(const QString &path);
// The hints that name those types: "Lit le volume dans un fichier STL, 3MF,
// OBJ ou PLY", and which of them take the chosen unit, "Unité des fichiers
// STL, OBJ et PLY ; un fichier 3MF donne la sienne".
QString modelFilesHint();
QString modelUnitHint();
// The names of the units of a model file, as the command takes them, in the
// order the unit lists show them: "mm", "pouce", "cm", "m".
QStringList modelUnitNames();

// A message of the reader as a sentence of its own: "Attention : …".
QString asSentence(QString text);

// The command's arguments for one file read in `unit` ("mm", "pouce", "cm" or
// "m", the names the command takes). The name always comes after "--", so
// that a file named "-x.stl" can never be taken for an option.
QStringList volumeArguments(const QString &file, const QString &unit);

// The address space, in bytes, that the command may take: half the machine's
// memory, at least 1 GiB, so that no model can push the workstation into swap;
// running out of it, the command reports the model as too big. 0 (no limit)
// in a build with sanitizers, whose shadow memory cannot start under a limit.
quint64 childMemoryLimit();

// The command: beside the program's executable, else found in PATH; empty when
// neither has it. A test may name another program in its place.
QString volumeProgram();
void setVolumeProgram(const QString &program); // empty: the usual search

// What the mould of a master is asked with: the wall, the margin above and
// below (nothing: the wall's), the rounding step, all in mm, and whether the
// box is the most compact one.
struct TMouldRequest
{
    double WallMm = 10;
    std::optional<double> MarginMm{};
    double StepMm = 1;
    bool Compact = false;
};

// The command's arguments for the mould of the master in `file`, read in `unit`
// (see volumeArguments). The lengths are written as numbers, never as the text
// typed for them.
QStringList mouldArguments(const QString &file, const QString &unit, const TMouldRequest &request);

struct TModelVolume
{
    QString VolumeText; // the volume in mm^3 as a two-decimal number text
    bool Closed = false;
    qint64 Triangles = 0;
    QString Warning{}; // the command's warning on the model's size, if any
    // The SHA-256 of the file's bytes (64 lower-case hex digits), made beside
    // the command by ModelFileReading; empty when the file could not be read.
    QString Sha256{};
};

// Reads the command's line for `file`: FILE<TAB>VOLUME mm^3<TAB>closed|open<TAB>TRIANGLES.
// The file's name may hold tabs itself, so the fields are taken from the right.
// False when the line is not of that form.
bool parseVolumeLine(const QString &output, const QString &file, TModelVolume &result);

// The mould of a master as the command gives it. The box's sides are the
// command's multiples of the step; the box's volume is their product, and the
// master's is the box's less the silicone, as the command makes the silicone.
struct TModelMould
{
    QString SiliconeText; // the silicone in mm^3 as a two-decimal number text
    double Silicone = 0;  // the same number
    double Length = 0;    // the box's inner sides in mm: L, l and h (its height)
    double Width = 0;
    double Height = 0;
    bool Closed = false;
    qint64 Triangles = 0;
    // The compact box only: the model's axis that stands up ("x", "y" or "z")
    // and the box's turn about it in degrees; empty otherwise.
    QString Upright{};
    double AngleDegrees = 0;
    QString Warning{}; // the command's warning on the model's size, if any
    // The wall asked for (TMouldRequest::WallMm), and the SHA-256 of the
    // master's bytes (64 lower-case hex digits), made beside the command by
    // ModelFileReading; empty when the file could not be read.
    double WallMm = 0;
    QString Sha256{};

    double boxVolume() const { return Length * Width * Height; }
    double masterVolume() const { return boxVolume() - Silicone; }
};

// Reads the command's line for the mould of `file`:
// FILE<TAB>SILICONE mm^3<TAB>L x l x h mm<TAB>closed|open<TAB>TRIANGLES, and
// with `compact` a last field "z 45.00°". False when the line is not of that form.
bool parseMouldLine(const QString &output, const QString &file, bool compact, TModelMould &result);

class ModelReader : public QObject
{
    Q_OBJECT
public:
    explicit ModelReader(QObject *parent = nullptr);
    ~ModelReader() override;

    // Starts reading `file` in `unit` (see volumeArguments); one of finished
    // or failed follows, unless cancelled.
    void start(const QString &file, const QString &unit);
    // Starts computing the mould of the master in `file`; one of mouldFinished
    // or failed follows, unless cancelled.
    void startMould(const QString &file, const QString &unit, const TMouldRequest &request);
    bool isRunning() const;
    // Stops the child at once; nothing follows.
    void cancel();

signals:
    void finished(const TModelVolume &volume);
    void mouldFinished(const TModelMould &mould);
    // `reason` is the French text shown after the file's name.
    void failed(const QString &reason);

private:
    void run(const QString &file, const QStringList &arguments);
    void childEnded(int exitCode, QProcess::ExitStatus status);
    void childFailed(QProcess::ProcessError error);

    QProcess *m_process = nullptr;
    QString m_file;
    std::optional<TMouldRequest> m_mould; // the mould asked, if it is one
};
