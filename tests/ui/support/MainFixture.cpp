/*
 * Isolates a window test from the user's machine and starts the program's windows in it. The
 * constructor moves the working folder, the settings and the data folder into one temporary
 * directory before any window exists, and the catalogue helpers then read and write files there. A
 * test writes its catalogue first and calls start afterwards; the destructor undoes the
 * redirections once the windows are gone.
 */
#include "MainFixture.h"

#include "CastingMarginFields.h"
#include "CatalogueFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

#include <filesystem>

namespace {

// Goes through the bytes Qt uses for file names, so accented names reach the same file from both
// libraries.
std::filesystem::path fsPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

} // namespace

TMatiere material(const std::string &name, double density, int partA, int partB, bool aEnHaut,
                  const std::string &description, const std::string &applications,
                  std::uint32_t couleur, bool transparent)
{
    TMatiere m = newMatiere();
    setShortText(m.Reference, name);
    setShortText(m.Description, description);
    setShortText(m.Applications, applications);
    m.Densite = density;
    // The parts are stored in eight signed bits, so a test value above 127 would not survive the
    // cast.
    m.PartA = static_cast<std::int8_t>(partA);
    m.PartB = static_cast<std::int8_t>(partB);
    m.AEnHaut = aEnHaut ? 1 : 0;
    m.Couleur = couleur;
    m.Transparent = transparent ? 1 : 0;
    return m;
}

MainFixture::MainFixture()
{
    if (!m_dir.isValid())
        qFatal("MainFixture: cannot create a temporary folder: %s",
               qPrintable(m_dir.errorString()));
    m_previousFolder = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    // The user's settings of this test live in its folder, never in the real ones.
    for (auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settingsFolder());
    // Nor the user's data: the journal of the test lives in its folder.
    m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    // An unset variable and an empty one both read as an empty array; the flag beside it tells the
    // destructor whether to restore or unset.
    m_previousDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataFolder()));
    resetModuleState();
}

MainFixture::~MainFixture()
{
    // Windows go first, while the state and folders they may use are still the test's.
    destroyWindows();
    resetModuleState();
    QDir::setCurrent(m_previousFolder);
    if (m_hadDataHome)
        qputenv("XDG_DATA_HOME", m_previousDataHome);
    else
        qunsetenv("XDG_DATA_HOME");
}

QString MainFixture::folder() const
{
    return m_dir.path();
}

QString MainFixture::settingsFolder() const
{
    return m_dir.filePath(QStringLiteral("settings"));
}

QString MainFixture::dataFolder() const
{
    return m_dir.filePath(QStringLiteral("data"));
}

QString MainFixture::settingsFile() const
{
    return castingMarginsSettingsFile();
}

QString MainFixture::path(const QString &name) const
{
    return m_dir.filePath(name);
}

void MainFixture::writeCatalogue(const std::vector<TMatiere> &materials, const QString &fileName)
{
    writeCatalogueFile(materials, fsPath(path(fileName)));
}

std::vector<TMatiere> MainFixture::readCatalogue(const QString &fileName) const
{
    std::vector<TMatiere> records;
    // The reader hands over records one at a time, and they are kept in file order.
    readCatalogueFile(fsPath(path(fileName)),
                      [&records](const TMatiere &m) { records.push_back(m); });
    return records;
}

TMainForm *MainFixture::start()
{
    createWindows();

    MainForm->show();
    if (!QTest::qWaitForWindowExposed(MainForm))
        qWarning("MainFixture: the main window was not exposed");
    MainForm->activateWindow();
    // Should the platform not report the activation, make it so by hand.
    if (!QTest::qWaitForWindowActive(MainForm))
        QApplication::setActiveWindow(MainForm);
    return MainForm;
}
