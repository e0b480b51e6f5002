#include "Fonts.h"

#include <QFontDatabase>

#include <initializer_list>

#ifndef Q_OS_WIN
#include <fontconfig/fontconfig.h>
#endif

namespace {

struct StandIns
{
    const char *face;
    std::initializer_list<const char *> standIns;
};

// Best first.
const StandIns LayoutStandIns[] = {
    {"MS Sans Serif", {"Liberation Sans", "DejaVu Sans"}},
    {"Arial", {"Liberation Sans"}},
    {"Bookman Old Style", {"URW Bookman", "DejaVu Serif"}},
    {"Old English Text MT", {"Blankenburg_UNZ1A"}},
    {"Papyrus", {"Z003"}},
};

// Qt lists a family that several foundries make once per foundry, as
// "URW Bookman [urw]"; the family name alone selects it.
QStringList installedFamilies()
{
    QStringList families = QFontDatabase::families();
    for (QString &family : families) {
        const qsizetype foundry = family.indexOf(QLatin1String(" ["));
        if (foundry > 0 && family.endsWith(QLatin1Char(']')))
            family.truncate(foundry);
    }
    families.removeDuplicates();
    return families;
}

} // namespace

QString standInFace(const QString &face, const QStringList &installed)
{
    if (installed.contains(face, Qt::CaseInsensitive))
        return face;
    for (const StandIns &entry : LayoutStandIns) {
        if (face.compare(QLatin1String(entry.face), Qt::CaseInsensitive) != 0)
            continue;
        for (const char *standIn : entry.standIns) {
            if (installed.contains(QLatin1String(standIn), Qt::CaseInsensitive))
                return QString::fromLatin1(standIn);
        }
    }
    return face;
}

QString layoutFace(const QString &face)
{
    static const QStringList installed = installedFamilies();
    return standInFace(face, installed);
}

QFont makeFont(const QString &face, int pixelSize, bool bold)
{
    QFont font(layoutFace(face));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Windows has no fontconfig: nothing to load ahead there.
FontConfigurationWarmer::FontConfigurationWarmer()
#ifndef Q_OS_WIN
    : m_thread([] {
          // Fontconfig is thread-safe; Qt later finds it loaded and its font
          // list in memory.
          if (FcInit() == FcTrue)
              FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
      })
#endif
{
}

void FontConfigurationWarmer::join()
{
    if (m_thread.joinable())
        m_thread.join();
}
