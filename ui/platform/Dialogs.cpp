/*
 * Runs the program's modal dialogs behind one replaceable object. Callers go through dialogs(),
 * which hands out the replacement last given to setDialogs, or else the Qt implementation. The Qt
 * methods open their dialogs over the active window, block until they close, and turn the outcome
 * into a plain value. File choices end in chosenFile, where a cancelled dialog becomes an empty
 * optional.
 */
#include "Dialogs.h"

#include "MessageDialog.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace {

// Not owned: nothing here deletes it, so a replacement must stay alive until setDialogs is called
// again. Null selects the real dialogs.
Dialogs *g_replacement = nullptr;

QWidget *dialogParent()
{
    // Null when none of the program's windows is active; the dialog then opens without a parent.
    return QApplication::activeWindow();
}

// Puts the working folder back when it goes out of scope: the catalogue is read
// and saved there, and a platform dialog may move it (Windows' do).
class WorkingFolderKept
{
public:
    WorkingFolderKept() : m_folder(QDir::currentPath()) {}
    ~WorkingFolderKept()
    {
        if (QDir::currentPath() != m_folder)
            QDir::setCurrent(m_folder);
    }
    // A copy would put the folder back a second time, at the end of its own scope.
    WorkingFolderKept(const WorkingFolderKept &) = delete;
    WorkingFolderKept &operator=(const WorkingFolderKept &) = delete;

private:
    QString m_folder;
};

} // namespace

Dialogs &dialogs()
{
    static QtDialogs real;
    return g_replacement ? *g_replacement : real;
}

void setDialogs(Dialogs *replacement)
{
    g_replacement = replacement;
}

namespace {

// Runs a file dialog: the file chosen, with the default suffix where it has
// none, or nothing when the dialog was cancelled.
std::optional<QString> chosenFile(QFileDialog &dialog, const QString &defaultSuffix)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString chosen = dialog.selectedFiles().first();
    if (chosen.isEmpty())
        return std::nullopt;
    return withDefaultSuffix(chosen, defaultSuffix);
}

} // namespace

// --- QtDialogs ----------------------------------------------------------------

MsgButton QtDialogs::messageDlg(const QString &text, MsgKind kind, MsgButtons buttons)
{
    MessageDialog dialog(text, kind, buttons, dialogParent());
    dialog.exec();
    return dialog.answer();
}

QString QtDialogs::inputBox(const QString &title, const QString &prompt, const QString &text)
{
    auto dialog = makeInputDialog(title, prompt, text, dialogParent());
    const int result = dialog->exec();
    // The starting text goes in again beside the result code, so the answer can depend on how the
    // dialog was closed.
    return inputDialogAnswer(*dialog, result, text);
}

std::optional<QString> QtDialogs::openFileName(const QString &filter, const QString &defaultSuffix)
{
    QFileDialog dialog(dialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix); // QFileDialog drops a leading "." itself
    return chosenFile(dialog, defaultSuffix);
}

std::optional<QString> QtDialogs::saveFileName(const QString &filter, const QString &defaultSuffix,
                                               const QString &suggested)
{
    // Declared before the dialog, so destroyed after it: the folder is put back once the dialog is
    // gone, on every way out.
    WorkingFolderKept folder;
    QFileDialog dialog(dialogParent());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The caller asks before replacing, with the program's own question.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(defaultSuffix);
    const QFileInfo start(suggested);
    // A relative suggestion is resolved against the working folder: "out/a.txt" under /w opens
    // /w/out with a.txt filled in.
    dialog.setDirectory(start.absolutePath());
    dialog.selectFile(start.fileName());
    return chosenFile(dialog, defaultSuffix);
}

void QtDialogs::printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint)
{
    WorkingFolderKept folder;
    const auto dialog = makePrintPreview(printer, dialogParent());
    // The preview asks for the pages again when its layout changes, so paint must be able to run
    // several times. Capturing it by reference holds because exec returns before this method does.
    QObject::connect(dialog.get(), &QPrintPreviewDialog::paintRequested, dialog.get(),
                     [&paint](QPrinter *target) { paint(*target); });
    dialog->exec();
}

std::optional<QColor> QtDialogs::chooseColor(const QColor &initial)
{
    const QColor chosen = QColorDialog::getColor(initial, dialogParent());
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}

int QtDialogs::execModal(QDialog &dialog)
{
    // The dialog stays the caller's, which can still read its fields after this returns.
    return dialog.exec();
}

void QtDialogs::showError(const QString &message)
{
    makeErrorBox(message, dialogParent())->exec();
}

void QtDialogs::beep()
{
    QApplication::beep();
}
