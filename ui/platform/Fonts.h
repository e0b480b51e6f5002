#pragma once

// The program names the faces of its layout ("MS Sans Serif", "Arial",
// "Bookman Old Style", ...). Where a face is missing, Qt's font substitution maps
// it to an installed one (Liberation Sans, URW Bookman, ...).

#include <QColor>
#include <QFont>
#include <QString>

// Registers the substitutes of the faces that Linux lacks. Call once, after the
// application object exists.
void installFontSubstitutes();

// A font of `face`, `pixelSize` pixels high.
QFont makeFont(const QString &face, int pixelSize, bool bold = false);
