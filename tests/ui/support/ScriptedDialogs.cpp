/*
 * Stands in for the program's dialogs and never opens one: each request is recorded first, then
 * answered from the queue of its kind. A question that finds its queue empty goes through
 * unexpectedQuestion() and gets a fallback value; previews and modal windows have a quiet default,
 * and errors and beeps are only recorded. The object is the current Dialogs from construction to
 * destruction, so it must outlive the windows that ask through it.
 */
#include "ScriptedDialogs.h"

#include <QDir>
#include <QPrinter>
#include <QTest>

ScriptedDialogs::ScriptedDialogs()
{
    setDialogs(this);
}

ScriptedDialogs::~ScriptedDialogs()
{
    // Another object may have been installed since; its registration must not be cleared.
    if (&dialogs() == this)
        setDialogs(nullptr);
}

int ScriptedDialogs::unusedAnswers() const
{
    // m_modalFills is left out: it grows with m_modalAnswers, so counting it would count one
    // answerModal() twice.
    return int(m_messageAnswers.size() + m_inputAnswers.size() + m_openAnswers.size() +
               m_colorAnswers.size() + m_modalAnswers.size() + m_saveAnswers.size() +
               m_previewAnswers.size());
}

void ScriptedDialogs::clearRecord()
{
    messages.clear();
    inputs.clear();
    openFiles.clear();
    saveFiles.clear();
    printPreviews = 0;
    colorRequests.clear();
    errors.clear();
    beeps = 0;
    modals.clear();
    unexpected.clear();
}

void ScriptedDialogs::unexpectedQuestion(const QString &what)
{
    unexpected.append(what);
    // qFail() records the failure and returns, so the caller still gets its fallback value.
    if (failOnUnexpected)
        QTest::qFail(qPrintable(QStringLiteral("unexpected question: ") + what), __FILE__,
                     __LINE__);
}

MsgButton ScriptedDialogs::messageDlg(const QString &text, MsgKind kind, MsgButtons buttons)
{
    messages.append({text, kind, buttons});
    if (m_messageAnswers.isEmpty()) {
        unexpectedQuestion(QStringLiteral("message \"%1\"").arg(text));
        // The order matters: with both Cancel and No offered the answer is Cancel, and Ok is left
        // for boxes that offer neither.
        if (buttons.testFlag(MsgButton::Cancel))
            return MsgButton::Cancel;
        if (buttons.testFlag(MsgButton::No))
            return MsgButton::No;
        return MsgButton::Ok;
    }
    return m_messageAnswers.dequeue();
}

QString ScriptedDialogs::inputBox(const QString &title, const QString &prompt, const QString &text)
{
    inputs.append({title, prompt, text});
    if (m_inputAnswers.isEmpty()) {
        unexpectedQuestion(QStringLiteral("input \"%1\" / \"%2\"").arg(title, prompt));
        return text;
    }
    return m_inputAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::openFileName(const QString &filter,
                                                     const QString &defaultSuffix)
{
    openFiles.append({filter, defaultSuffix});
    if (m_openAnswers.isEmpty()) {
        unexpectedQuestion(QStringLiteral("open file \"%1\"").arg(filter));
        return std::nullopt;
    }
    return m_openAnswers.dequeue();
}

std::optional<QString> ScriptedDialogs::saveFileName(const QString &filter,
                                                     const QString &defaultSuffix,
                                                     const QString &suggested)
{
    // The working folder is read now, since it may have changed by the time the test looks.
    saveFiles.append({filter, defaultSuffix, suggested, QDir::currentPath()});
    if (m_saveAnswers.isEmpty()) {
        unexpectedQuestion(QStringLiteral("save file \"%1\"").arg(suggested));
        return std::nullopt;
    }
    return m_saveAnswers.dequeue();
}

void ScriptedDialogs::printPreview(QPrinter &printer, const std::function<void(QPrinter &)> &paint)
{
    ++printPreviews;
    if (m_previewAnswers.isEmpty())
        return;
    // Format and file must be set before `paint` starts painting on the printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_previewAnswers.dequeue());
    paint(printer);
}

std::optional<QColor> ScriptedDialogs::chooseColor(const QColor &initial)
{
    colorRequests.append(initial);
    if (m_colorAnswers.isEmpty()) {
        unexpectedQuestion(QStringLiteral("colour from %1").arg(initial.name()));
        return std::nullopt;
    }
    return m_colorAnswers.dequeue();
}

int ScriptedDialogs::execModal(QDialog &dialog)
{
    modals.append(dialog.objectName());
    if (m_modalAnswers.isEmpty())
        return int(QDialog::Rejected);
    // The fill is dequeued even when it is empty, which keeps the two queues in step.
    if (const std::function<void(QDialog &)> fill = m_modalFills.dequeue())
        fill(dialog);
    return m_modalAnswers.dequeue();
}

void ScriptedDialogs::showError(const QString &message)
{
    errors.append(message);
}

void ScriptedDialogs::beep()
{
    ++beeps;
}
