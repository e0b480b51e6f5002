#pragma once

// The program names the faces of its layout ("MS Sans Serif", "Arial",
// "Bookman Old Style", ...). Where a face is missing, Qt's font substitution maps
// it to an installed one (Liberation Sans, URW Bookman, ...).

#include <QColor>
#include <QFont>
#include <QString>

#include <thread>

// Registers the substitutes of the faces that Linux lacks. Call once, after the
// application object exists.
void installFontSubstitutes();

// A font of `face`, `pixelSize` pixels high.
QFont makeFont(const QString &face, int pixelSize, bool bold = false);

// Loads the system's font configuration on a thread of its own while the
// application connects to the display: the first text the window measures
// would otherwise wait for it (about 10 ms at start). Create it before the
// application object and join it before the first window is built.
class FontConfigurationWarmer
{
public:
    FontConfigurationWarmer();
    FontConfigurationWarmer(const FontConfigurationWarmer &) = delete;
    FontConfigurationWarmer &operator=(const FontConfigurationWarmer &) = delete;
    ~FontConfigurationWarmer() { join(); }
    void join();

private:
    std::thread m_thread;
};
