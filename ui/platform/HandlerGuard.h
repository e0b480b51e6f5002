#pragma once

// Every event handler runs through guarded(). An exception that escapes a
// handler ends it at once (nothing is rolled back) and is shown in the error
// box; the program goes on. Exceptions never cross Qt's event loop.
//
// Handlers may run nested: setting an edit's text from a handler runs the edit's
// change handler before the setting returns. The nested run keeps its error for
// the outer one, which the setter ends with it (setEditText), so an error is
// shown once, by the outermost handler.

#include <QString>

#include <functional>

class QLineEdit;

// Ends the running handler, and every handler it runs in, without an error
// box: the user chose not to go on. A close request it ends is refused.
class HandlerAbort
{
};

// Runs `handler` as an event handler. Returns true when it ended without error.
bool guarded(const std::function<void()> &handler);

// Ends the running handler with the error of a handler that ran nested inside
// it since the last call, if one raised.
void rethrowNested();

// Sets the text of an edit as the program does: when the text differs, the
// edit's change handler runs, nested, before this returns; an error it raised
// then ends the caller too. Setting the same text does nothing.
void setEditText(QLineEdit *edit, const QString &text);

// The text of the error box for an error message: a "." is appended when the
// message's last character has a code above that of ".".
QString errorBoxText(const QString &message);
