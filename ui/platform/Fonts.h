#pragma once

// The program names the faces of its layout ("MS Sans Serif", "Arial",
// "Bookman Old Style", ...). Linux lacks them, so each font is made with the
// installed face that stands in for its face (Liberation Sans, URW Bookman, ...),
// named directly: Qt then finds it at once, where a name it lacks would first
// have it ask the system for look-alikes.

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <thread>

// The face drawn for the layout's `face`, among the `installed` families: the
// face itself when installed, else the first of its stand-ins that is, else the
// face itself (the system then draws its own look-alike).
QString standInFace(const QString &face, const QStringList &installed);

// The same among the families installed, read once at the first call; the
// application object must exist.
QString layoutFace(const QString &face);

// A font of `layoutFace(face)`, `pixelSize` pixels high.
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
