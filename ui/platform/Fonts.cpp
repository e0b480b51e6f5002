#include "Fonts.h"

#include <QStringList>

#include <fontconfig/fontconfig.h>

void installFontSubstitutes()
{
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("Bookman Old Style"),
                               {QStringLiteral("URW Bookman"), QStringLiteral("DejaVu Serif")});
    QFont::insertSubstitutions(QStringLiteral("Old English Text MT"),
                               {QStringLiteral("Blankenburg_UNZ1A")});
    QFont::insertSubstitutions(QStringLiteral("Papyrus"), {QStringLiteral("Z003")});
}

QFont makeFont(const QString &face, int pixelSize, bool bold)
{
    QFont font(face);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

FontConfigurationWarmer::FontConfigurationWarmer()
    : m_thread([] {
          // Fontconfig is thread-safe; Qt later finds it loaded and its font
          // list in memory.
          if (FcInit() == FcTrue)
              FcConfigGetFonts(FcConfigGetCurrent(), FcSetSystem);
      })
{
}

void FontConfigurationWarmer::join()
{
    if (m_thread.joinable())
        m_thread.join();
}
