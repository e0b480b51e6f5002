#pragma once

// The buttons and kinds of the message dialog, shared by the dialogs seam and
// the dialog itself.

#include <QFlags>

// The buttons of the message dialog, in the order in which they stand in its row.
enum class MsgButton
{
    Yes = 0x1,
    No = 0x2,
    Ok = 0x4,
    Cancel = 0x8
};
Q_DECLARE_FLAGS(MsgButtons, MsgButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(MsgButtons)

// The kinds of message dialog, each with its caption and icon:
// Warning "Warning" (exclamation mark), Error "Error" (stop sign),
// Confirmation "Confirm" (question mark).
enum class MsgKind
{
    Warning,
    Error,
    Confirmation
};
