#pragma once

// The windows behind QtDialogs, built apart from their modal loops so that
// their buttons, keys and close box can be checked with open() or show().

#include "MessageKinds.h"

#include <QDialog>

#include <memory>
#include <optional>

class QInputDialog;
class QLabel;
class QMessageBox;
class QPrintPreviewDialog;
class QPrinter;
class QPushButton;

// The message dialog: caption and icon by kind, the asked buttons in the order
// Yes, No, OK, Cancel in a centred row, the focus on the first. answer() is the
// button that closed it.
class MessageDialog : public QDialog
{
    Q_OBJECT
public:
    MessageDialog(const QString &text, MsgKind kind, MsgButtons buttons, QWidget *parent = nullptr);

    MsgButton answer() const { return m_answer; }
    // The button for `which`, or nullptr when it is not shown.
    QPushButton *button(MsgButton which) const;
    // The shown buttons, left to right.
    QList<QPushButton *> buttons() const { return m_buttons; }
    QLabel *textLabel() const { return m_text; }
    QLabel *iconLabel() const { return m_icon; }

    static QString caption(MsgKind kind);
    static QString buttonText(MsgButton which);
    // What Enter and Escape answer for a set of buttons; nothing when the key
    // does not close the dialog.
    static std::optional<MsgButton> enterAnswer(MsgButtons buttons);
    static MsgButton escapeAnswer(MsgButtons buttons);

    // The close box, and anything else that rejects the dialog, answers Cancel.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void finish(MsgButton which);

    MsgButtons m_shown;
    MsgButton m_answer = MsgButton::Cancel;
    QList<QPushButton *> m_buttons;
    QList<MsgButton> m_which; // parallel to m_buttons
    QLabel *m_icon;
    QLabel *m_text;
};

// The error box: caption the application's display name ("Ovarel"), error
// icon, one OK button, the message as plain text.
std::unique_ptr<QMessageBox> makeErrorBox(const QString &message, QWidget *parent = nullptr);

// The one-line input dialog with its prompt shown as plain text.
std::unique_ptr<QInputDialog> makeInputDialog(const QString &title, const QString &prompt,
                                              const QString &text, QWidget *parent = nullptr);

// The print preview of `printer`, worked from the keyboard: Ctrl+P (the
// platform's print key) prints as the toolbar's "Print" does, and Tab reaches
// every button of the toolbar, which Space then presses.
std::unique_ptr<QPrintPreviewDialog> makePrintPreview(QPrinter &printer, QWidget *parent = nullptr);

// What the input dialog gives back once closed with `result`.
QString inputDialogAnswer(const QInputDialog &dialog, int result, const QString &original);

// A chosen file name with `defaultSuffix` ("ref" or ".ref") appended when the
// name has no extension of its own.
QString withDefaultSuffix(const QString &fileName, const QString &defaultSuffix);
