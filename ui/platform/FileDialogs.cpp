#include "FileDialogs.h"

#include "Dialogs.h"

#include <QDir>
#include <QFileInfo>

OpenDialog::OpenDialog(QObject *parent) : QObject(parent)
{
}

bool OpenDialog::execute()
{
    const std::optional<QString> chosen = dialogs().openFileName(Filter, DefaultExt);
    if (!chosen)
        return false;
    FileName = *chosen;
    // Later reads and saves of the catalogue refer to the chosen file's folder.
    QDir::setCurrent(QFileInfo(FileName).absolutePath());
    return true;
}

ColorDialog::ColorDialog(QObject *parent) : QObject(parent)
{
}

bool ColorDialog::execute()
{
    const std::optional<QColor> chosen = dialogs().chooseColor(Color);
    if (!chosen)
        return false;
    Color = *chosen;
    return true;
}
