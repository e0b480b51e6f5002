#pragma once

// The names and folders of the user's system, as the window hands them to the core.

#include <QString>

#include <filesystem>

// A file name of the window as the core's path: the file system's own bytes on
// POSIX, UTF-16 on Windows (never the ANSI code page, which loses names).
std::filesystem::path fsPath(const QString &path);

// The folder that holds the workshop folder of --atelier: the home folder on
// Linux, the Documents folder on Windows, where users look for their files.
QString workshopParentFolder();
