#pragma once

// What the window needs of the system to run a helper program (ovarel-volume)
// in a child process: its file name, and a bound on what the child may take.

#include <QProcess>
#include <QString>

// The file name of the command `name`: "name.exe" on Windows.
QString helperProgramFile(const QString &name);

// The machine's physical memory in bytes; 0 when unknown.
quint64 physicalMemory();

// Bounds the address space of the child that `process` starts to `bytes`, so
// that a model too large for the machine ends the child, never the machine's
// other programs. POSIX only: Windows has no such bound for one process, and
// there the command reports its own memory exhaustion as "modèle trop grand".
void limitAddressSpace(QProcess &process, quint64 bytes);
