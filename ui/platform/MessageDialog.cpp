/*
 * Builds the program's message, error, input and print preview windows without running them; the
 * caller shows them and reads the result. In MessageDialog the button clicks, Enter, Escape and
 * the close box all end in finish(), which stores the answer and closes the window. The static
 * functions that choose the answer for a key depend only on the set of buttons. The last two
 * functions are plain computations on what a dialog gave back.
 */
#include "MessageDialog.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Fixes the left-to-right order of the row, and with it which button gets the first focus.
constexpr MsgButton kButtonOrder[] = {MsgButton::Yes, MsgButton::No, MsgButton::Ok,
                                      MsgButton::Cancel};

} // namespace

// --- MessageDialog ----------------------------------------------------------

MessageDialog::MessageDialog(const QString &text, MsgKind kind, MsgButtons buttons, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_shown(buttons)
{
    setWindowTitle(caption(kind));
    setModal(true);

    // Warning is the starting value, so only the other two kinds need a test.
    QStyle::StandardPixmap pixmap = QStyle::SP_MessageBoxWarning;
    if (kind == MsgKind::Error)
        pixmap = QStyle::SP_MessageBoxCritical;
    else if (kind == MsgKind::Confirmation)
        pixmap = QStyle::SP_MessageBoxQuestion;
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon = new QLabel(this);
    m_icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(iconSize, iconSize));
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setText(text);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A question of one sentence reads on one line; only a longer text wraps.
    const int oneLine = m_text->fontMetrics().horizontalAdvance(text) + 2;
    // A word-wrapped label would otherwise settle for a narrower width. With 300 pixels of text
    // the minimum is 302, on one line; with 900 it is 480 and the text wraps.
    m_text->setMinimumWidth(std::min(oneLine, 480));

    auto *message = new QHBoxLayout;
    message->setSpacing(16);
    message->addWidget(m_icon, 0);
    message->addWidget(m_text, 1);

    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (MsgButton which : kButtonOrder) {
        if (!buttons.testFlag(which))
            continue;
        auto *button = new QPushButton(buttonText(which), this);
        // Enter is answered by the dialog's rule, not by Qt's default button.
        button->setAutoDefault(false);
        button->setDefault(false);
        // `which` is captured by value because the loop variable is gone by the time a click
        // arrives.
        connect(button, &QPushButton::clicked, this, [this, which] { finish(which); });
        row->addWidget(button);
        m_buttons.append(button);
        // Appended together with m_buttons: button() uses an index found in one list to read the
        // other.
        m_which.append(which);
    }
    row->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addSpacing(8);
    layout->addLayout(row);
    // The window keeps the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (!m_buttons.isEmpty())
        m_buttons.first()->setFocus();
}

QPushButton *MessageDialog::button(MsgButton which) const
{
    const auto at = m_which.indexOf(which);
    return at < 0 ? nullptr : m_buttons[at];
}

QString MessageDialog::caption(MsgKind kind)
{
    switch (kind) {
    case MsgKind::Warning:
        return QStringLiteral("Warning");
    case MsgKind::Error:
        return QStringLiteral("Error");
    case MsgKind::Confirmation:
        return QStringLiteral("Confirm");
    }
    return {};
}

QString MessageDialog::buttonText(MsgButton which)
{
    switch (which) {
    case MsgButton::Yes:
        return QStringLiteral("&Yes");
    case MsgButton::No:
        return QStringLiteral("&No");
    case MsgButton::Ok:
        return QStringLiteral("OK");
    case MsgButton::Cancel:
        return QStringLiteral("Cancel");
    }
    return {};
}

std::optional<MsgButton> MessageDialog::enterAnswer(MsgButtons buttons)
{
    if (buttons.testFlag(MsgButton::Ok))
        return MsgButton::Ok;
    if (buttons.testFlag(MsgButton::Yes))
        return MsgButton::Yes;
    // With No and Cancel, for instance, no answer is implied, and keyPressEvent turns to the
    // focused button.
    return std::nullopt;
}

// For Yes and No, Escape gives No, while the close box gives Cancel through reject().
MsgButton MessageDialog::escapeAnswer(MsgButtons buttons)
{
    if (buttons.testFlag(MsgButton::Cancel))
        return MsgButton::Cancel;
    if (buttons.testFlag(MsgButton::No))
        return MsgButton::No;
    return MsgButton::Ok;
}

void MessageDialog::reject()
{
    // QDialog's own reject() would close the window without passing through finish(). Plain Escape
    // does not come this way: keyPressEvent takes it first, which is what lets it answer something
    // other than Cancel.
    finish(MsgButton::Cancel);
}

void MessageDialog::keyPressEvent(QKeyEvent *event)
{
    // The Enter key of the numeric pad carries KeypadModifier; dropping it makes both Enter keys
    // count as plain. With Shift, Ctrl or another modifier the key goes to QDialog.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (auto answer = enterAnswer(m_shown)) {
                // The focus plays no part here: with Yes and No shown, the answer is Yes even
                // while No has the focus.
                finish(*answer);
            } else {
                // Neither OK nor Yes: Enter presses the button that has the focus.
                for (int i = 0; i < m_buttons.size(); ++i)
                    if (m_buttons[i]->hasFocus())
                        m_buttons[i]->click();
            }
            event->accept();
            return;
        case Qt::Key_Escape:
            finish(escapeAnswer(m_shown));
            event->accept();
            return;
        default:
            break;
        }
    }
    QDialog::keyPressEvent(event);
}

void MessageDialog::finish(MsgButton which)
{
    // Stored before done(), which emits the closing signals and ends a modal loop: whoever reads
    // answer() from then on must find it set.
    m_answer = which;
    done(static_cast<int>(which));
}

// --- factories ----------------------------------------------------------------

std::unique_ptr<QMessageBox> makeErrorBox(const QString &message, QWidget *parent)
{
    // The caller owns the box. A `parent` must outlive it, since a parent destroyed first would
    // delete the box too.
    auto box = std::make_unique<QMessageBox>(parent);
    box->setIcon(QMessageBox::Critical);
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    // Keeps a message that contains something like "<b>" from being read as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(message);
    box->setStandardButtons(QMessageBox::Ok);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    return box;
}

std::unique_ptr<QInputDialog> makeInputDialog(const QString &title, const QString &prompt,
                                              const QString &text, QWidget *parent)
{
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setInputMode(QInputDialog::TextInput);
    dialog->setWindowTitle(title);
    dialog->setLabelText(prompt);
    dialog->setTextValue(text);
    // Done after setLabelText, because findChildren sees only labels that already exist;
    // QInputDialog itself offers no setting for the format of its prompt.
    for (QLabel *label : dialog->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    return dialog;
}

std::unique_ptr<QPrintPreviewDialog> makePrintPreview(QPrinter &printer, QWidget *parent)
{
    // The dialog keeps a pointer to `printer`, which must therefore outlive it.
    auto dialog = std::make_unique<QPrintPreviewDialog>(&printer, parent);
    // Qt's toolbar buttons take no focus (nor does the button that shows the
    // ones the toolbar has no room for), and its "Print" has no key.
    const QString print = QCoreApplication::translate("QPrintPreviewDialog", "Print");
    for (QToolBar *toolbar : dialog->findChildren<QToolBar *>()) {
        for (QToolButton *button : toolbar->findChildren<QToolButton *>())
            button->setFocusPolicy(Qt::TabFocus);
        for (QAction *action : toolbar->actions()) {
            // The action is recognised by its text. `print` was translated in Qt's own context, so
            // the two still match when a Qt translation is installed.
            if (action->text() == print) {
                action->setShortcut(QKeySequence::Print);
                action->setShortcutContext(Qt::WindowShortcut);
            }
        }
    }
    // Qt opens it at two thirds of the screen, where the toolbar's last buttons,
    // "Print" among them, may have no room: as wide as its toolbar, screen allowing.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size();
        const QSize hint = dialog->sizeHint();
        // On a screen with 1440 pixels available, two thirds is 960; a hint of 1100 then wins.
        // With 1024 available the same hint is cut to 1024.
        dialog->resize(std::min(room.width(), std::max(hint.width(), room.width() * 2 / 3)),
                       std::min(room.height(), std::max(hint.height(), room.height() * 2 / 3)));
    }
    return dialog;
}

QString inputDialogAnswer(const QInputDialog &dialog, int result, const QString &original)
{
    // Anything but acceptance gives back `original`, whatever was typed meanwhile.
    return result == QDialog::Accepted ? dialog.textValue() : original;
}

QString withDefaultSuffix(const QString &fileName, const QString &defaultSuffix)
{
    QString suffix = defaultSuffix;
    while (suffix.startsWith(QLatin1Char('.')))
        suffix.remove(0, 1);
    // Any extension already there is kept, so "prisme.txt" stays as it is with the suffix "ref". A
    // name ending in a dot has an empty suffix and goes on.
    if (suffix.isEmpty() || !QFileInfo(fileName).suffix().isEmpty())
        return fileName;
    QString name = fileName;
    // Both "prisme" and "prisme." become "prisme.ref", without a doubled dot.
    if (!name.endsWith(QLatin1Char('.')))
        name += QLatin1Char('.');
    return name + suffix;
}
