#pragma once

// Reads the volume of a 3-D model file in a child process: the ovarel-volume
// command, installed beside the program. A file that crashes the model library
// then ends the child, never the window with its unsaved catalogue.

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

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

class ModelReader : public QObject
{
    Q_OBJECT
public:
    explicit ModelReader(QObject *parent = nullptr);
    ~ModelReader() override;

    // Starts reading `file` in `unit` (see volumeArguments); one of finished
    // or failed follows, unless cancelled.
    void start(const QString &file, const QString &unit);
    bool isRunning() const;
    // Stops the child at once; nothing follows.
    void cancel();

signals:
    void finished(const TModelVolume &volume);
    // `reason` is the French text shown after the file's name.
    void failed(const QString &reason);

private:
    void childEnded(int exitCode, QProcess::ExitStatus status);
    void childFailed(QProcess::ProcessError error);

    QProcess *m_process = nullptr;
    QString m_file;
};
