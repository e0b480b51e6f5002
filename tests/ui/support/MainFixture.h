#pragma once

// A fresh start of the program for one window test: scripted dialogs, a
// temporary working folder (the program reads "matiere.ref" there) that holds
// the user's settings and data (XDG_DATA_HOME: the casting journal) too, the
// module state at its start values, and the three windows created in the
// program's order.
//
//     MainFixture f;
//     f.writeCatalogue({material("Résine PU", 1.10, 60, 40)});
//     TMainForm *w = f.start();

#include "Main.h"
#include "ScriptedDialogs.h"

#include <QString>
#include <QTemporaryDir>

#include <vector>

// A material for a test catalogue; the texts are UTF-8.
TMatiere material(const std::string &name, double density, int partA, int partB,
                  bool aEnHaut = true, const std::string &description = {},
                  const std::string &applications = {}, std::uint32_t couleur = 0xFFFFFF,
                  bool transparent = false);

class MainFixture
{
public:
    MainFixture();
    ~MainFixture(); // destroys the windows, restores the working folder

    ScriptedDialogs dialogs;

    // The temporary working folder, and a path inside it.
    QString folder() const;
    QString path(const QString &name) const;

    // The folder of the user's settings during the test, and the program's settings
    // file in it.
    QString settingsFolder() const;
    QString settingsFile() const;

    // The user's data folder during the test (XDG_DATA_HOME).
    QString dataFolder() const;

    // Writes "matiere.ref" (or `fileName`) in the working folder.
    void writeCatalogue(const std::vector<TMatiere> &materials,
                        const QString &fileName = QStringLiteral("matiere.ref"));
    // The records of "matiere.ref" in the working folder as they are on disk.
    std::vector<TMatiere>
    readCatalogue(const QString &fileName = QStringLiteral("matiere.ref")) const;

    // Creates MainForm, AboutBox and FormSplashScreen, then shows the main
    // window as the program does and waits until it is exposed and active.
    TMainForm *start();

    TMainForm *form() const { return MainForm; }

private:
    QTemporaryDir m_dir;
    QString m_previousFolder;
    QByteArray m_previousDataHome;
    bool m_hadDataHome = false;
};
