#pragma once

// Where to save a file of one type, asked as the program asks it everywhere.

#include <QString>

#include <optional>

// The save dialog of the seam, opened on `suggested`; the chosen name gets
// ".<suffix>" when it has another extension, so that a name typed by mistake
// can never replace the catalogue, the journal or any other file of the
// workshop; an existing file is replaced only after a question. Nothing when
// the dialog was cancelled or the question answered No.
std::optional<QString> chooseSavePath(const QString &filter, const QString &suffix,
                                      const QString &suggested);
