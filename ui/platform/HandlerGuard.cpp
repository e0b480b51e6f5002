#include "HandlerGuard.h"

#include "Dialogs.h"

#include <QLineEdit>

#include <exception>

namespace {

// How many handlers are running, one inside the other.
int g_depth = 0;
// The first error of a nested handler that nobody has rethrown yet.
std::exception_ptr g_nested;

QString messageOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void showErrorBox(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HandlerAbort &) {
        return; // the user's own choice: nothing to show
    } catch (...) {
    }
    try {
        dialogs().showError(errorBoxText(messageOf(error)));
    } catch (...) {
        // The error box itself failed; nothing more can be shown.
    }
}

} // namespace

bool guarded(const std::function<void()> &handler)
{
    std::exception_ptr error;
    ++g_depth;
    try {
        handler();
    } catch (...) {
        error = std::current_exception();
    }
    --g_depth;

    if (g_depth > 0) {
        // Nested: the outer handler ends with this error when its setter returns.
        if (error && !g_nested)
            g_nested = error;
        return !error;
    }

    // Outermost: show one error. A kept nested error came first, so it wins.
    std::exception_ptr shown = g_nested ? g_nested : error;
    g_nested = nullptr;
    if (shown)
        showErrorBox(shown);
    return !error;
}

void rethrowNested()
{
    if (!g_nested)
        return;
    std::exception_ptr error = g_nested;
    g_nested = nullptr;
    std::rethrow_exception(error);
}

void setEditText(QLineEdit *edit, const QString &text)
{
    if (edit->text() == text)
        return;
    edit->setText(text);
    rethrowNested();
}

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}
