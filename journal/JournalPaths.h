#pragma once

#include <QString>

// The workstation's journal: $XDG_DATA_HOME/ovarel/journal.sqlite, where
// XDG_DATA_HOME is ~/.local/share when unset or not an absolute path.
QString defaultJournalPath();

// The folder that keeps the entries waiting to be written to the journal at
// `journalPath`: "journal-en-attente" beside it.
QString spoolFolderFor(const QString &journalPath);
