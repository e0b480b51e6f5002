#pragma once

// The Dialogs of the window tests: every question is answered from a script
// written in advance, and everything asked is recorded. A question with no
// answer left fails the running test and gets a safe answer (the one Escape
// would give), so that no test ever waits on a modal loop.

#include "Dialogs.h"

#include <QDialog>
#include <QList>
#include <QQueue>
#include <QStringList>

class ScriptedDialogs : public Dialogs
{
public:
    // Installs itself in place of the real dialogs; the destructor restores them.
    ScriptedDialogs();
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs &) = delete;
    ScriptedDialogs &operator=(const ScriptedDialogs &) = delete;

    // --- the script, answered first in, first out, per kind of question
    void answerMessage(MsgButton answer) { m_messageAnswers.enqueue(answer); }
    void answerInput(const QString &text) { m_inputAnswers.enqueue(text); }
    void answerOpenFile(const std::optional<QString> &path) { m_openAnswers.enqueue(path); }
    void answerColor(const std::optional<QColor> &color) { m_colorAnswers.enqueue(color); }
    void answerSaveFile(const std::optional<QString> &path) { m_saveAnswers.enqueue(path); }
    // The next print preview draws its pages into a PDF at `path`, as a user
    // choosing the PDF printer would; without one the preview draws nothing
    // (a preview is not a question, so it is never unexpected).
    void answerPrintPreview(const QString &path) { m_previewAnswers.enqueue(path); }
    // The result of the next execModal(); without one it gives QDialog::Rejected
    // (running a window modally is not a question, so it is never unexpected).
    void answerModal(int result)
    {
        m_modalAnswers.enqueue(result);
        m_modalFills.enqueue({});
    }
    // The same, after `fill` did to the window what the user would have done
    // in it (typed in its fields) before closing it.
    void answerModal(int result, const std::function<void(QDialog &)> &fill)
    {
        m_modalAnswers.enqueue(result);
        m_modalFills.enqueue(fill);
    }

    // Answers not used yet, of every kind.
    int unusedAnswers() const;

    // --- the record
    struct Message
    {
        QString text;
        MsgKind kind;
        MsgButtons buttons;
    };
    struct Input
    {
        QString title;
        QString prompt;
        QString text;
    };
    struct OpenFile
    {
        QString filter;
        QString defaultSuffix;
    };
    struct SaveFile
    {
        QString filter;
        QString defaultSuffix;
        QString suggested;
        QString workingFolder; // the working folder when the dialog opened
    };

    QList<Message> messages;
    QList<Input> inputs;
    QList<OpenFile> openFiles;
    QList<SaveFile> saveFiles;
    int printPreviews = 0;
    QList<QColor> colorRequests; // the colour each colour dialog opened on
    QStringList errors;          // the texts of the error boxes, as shown
    int beeps = 0;
    QStringList modals; // the object names of the windows run modally

    // Descriptions of the questions that came with no answer scripted.
    QStringList unexpected;
    // When true (the default), an unexpected question also fails the running
    // test at once; a test of this class itself turns it off.
    bool failOnUnexpected = true;

    // Forgets the record (not the script).
    void clearRecord();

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

private:
    void unexpectedQuestion(const QString &what);

    QQueue<MsgButton> m_messageAnswers;
    QQueue<QString> m_inputAnswers;
    QQueue<std::optional<QString>> m_openAnswers;
    QQueue<std::optional<QColor>> m_colorAnswers;
    QQueue<std::optional<QString>> m_saveAnswers;
    QQueue<QString> m_previewAnswers;
    QQueue<int> m_modalAnswers;
    QQueue<std::function<void(QDialog &)>> m_modalFills; // parallel to m_modalAnswers
};
