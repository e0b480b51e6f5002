/*
 * Asks for a file name through the dialogs seam, completes its extension and confirms a
 * replacement before handing the path back.
 */
#include "SavePath.h"

#include "Dialogs.h"

#include <QFileInfo>

std::optional<QString> chooseSavePath(const QString &filter, const QString &suffix,
                                      const QString &suggested)
{
    const std::optional<QString> chosen = dialogs().saveFileName(filter, suffix, suggested);
    if (!chosen)
        return std::nullopt;
    QString path = *chosen;
    if (QFileInfo(path).suffix().compare(suffix, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + suffix;
    // Tested on the completed name: "plan.txt" chosen for the suffix "pdf" has become
    // "plan.txt.pdf". Any answer but Yes gives nothing back.
    if (QFileInfo::exists(path) &&
        dialogs().messageDlg(QStringLiteral("Le fichier \"%1\" existe déjà. Voulez-vous le "
                                            "remplacer ?")
                                 .arg(QFileInfo(path).fileName()),
                             MsgKind::Confirmation,
                             MsgButton::Yes | MsgButton::No) != MsgButton::Yes)
        return std::nullopt;
    return path;
}
