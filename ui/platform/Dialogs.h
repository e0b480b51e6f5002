#pragma once

// The one seam through which every modal question, the error box and the alert
// sound pass. The program uses the real Qt dialogs (QtDialogs); the tests put a
// scripted Dialogs in its place, which answers from a script and records what
// was asked, so that no test ever runs a modal loop.

#include "MessageKinds.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

class Dialogs
{
public:
    virtual ~Dialogs() = default;

    // The modal message dialog. Returns the button that closed it: Enter answers
    // Ok if shown, else Yes; Escape answers Cancel if shown, else No, else Ok;
    // the close box answers Cancel, even when no Cancel button is shown.
    virtual MsgButton messageDlg(const QString &text, MsgKind kind, MsgButtons buttons) = 0;

    // The one-line input dialog. Returns the edited text on OK, and `text`
    // unchanged on Cancel, Escape or the close box.
    virtual QString inputBox(const QString &title, const QString &prompt, const QString &text) = 0;

    // The system's open-file dialog with one file type; returns the chosen
    // file's path, or nothing when cancelled. `filter` is a Qt name filter such
    // as "Fichiers de références de matière (*.ref)".
    virtual std::optional<QString> openFileName(const QString &filter,
                                                const QString &defaultSuffix) = 0;

    // The system's save-file dialog with one file type, opened on `suggested`
    // (a folder and a file name). Returns the chosen path, with `defaultSuffix`
    // added to a typed name that has none, or nothing when cancelled. It does not
    // ask before replacing a file (the caller does, through messageDlg), and the
    // working folder is the same after it as before.
    virtual std::optional<QString> saveFileName(const QString &filter, const QString &defaultSuffix,
                                                const QString &suggested) = 0;

    // The colour dialog opened on `initial`; the confirmed colour, or nothing.
    virtual std::optional<QColor> chooseColor(const QColor &initial) = 0;

    // The platform's print preview of what `paint` draws on `printer`; the user
    // prints from it, or chooses a PDF printer there. The working folder is the
    // same after it as before.
    virtual void printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint) = 0;

    // Runs a window of the program (splash, About box) modally; returns its result.
    virtual int execModal(QDialog &dialog) = 0;

    // The application's error box: caption "Ovarel", error icon, one OK button,
    // `message` shown as plain text and as given (see errorBoxText).
    virtual void showError(const QString &message) = 0;

    // The system's default alert sound.
    virtual void beep() = 0;
};

// The Dialogs in use: the real ones unless a test installed others.
Dialogs &dialogs();

// Installs `replacement` (not owned) in place of the real dialogs; nullptr
// restores them.
void setDialogs(Dialogs *replacement);

// The real dialogs of the program.
class QtDialogs : public Dialogs
{
public:
    MsgButton messageDlg(const QString &text, MsgKind kind, MsgButtons buttons) override;
    QString inputBox(const QString &title, const QString &prompt, const QString &text) override;
    std::optional<QString> openFileName(const QString &filter,
                                        const QString &defaultSuffix) override;
    std::optional<QString> saveFileName(const QString &filter, const QString &defaultSuffix,
                                        const QString &suggested) override;
    std::optional<QColor> chooseColor(const QColor &initial) override;
    void printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint) override;
    int execModal(QDialog &dialog) override;
    void showError(const QString &message) override;
    void beep() override;
};
