/*
 * Builds a small fixed-size About dialog and remembers where it was left between showings. The
 * constructor lays everything out at fixed coordinates, but leaves two labels unsized until the
 * first show event, which fits them to their texts. Each hide stores the position in a dynamic
 * property of the dialog, and the next show reads it back; without one the box is centred. The
 * position is thus lost when the dialog object is destroyed.
 */
#include "About.h"

#include "Fonts.h"
#include "PictureFile.h"

#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>

// Starts null and is not set by the constructor, so whoever creates the box has to assign it.
TAboutBox *AboutBox = nullptr;

namespace {

// Where the box was when it was last closed; unset until its first showing.
const char *const LastPosition = "lastPosition";

// Plain text is forced because QLabel would otherwise guess, and could read a text with tags as
// rich text. The parent owns the label; the caller places it.
QLabel *makeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setFixedSize(298, 213);
    setFont(makeFont(QStringLiteral("MS Sans Serif"), 11));

    QPalette face = palette();
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);

    // A lowered outer bevel holding a raised inner one.
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(8, 8, 281, 161);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel1->setLineWidth(1);
    Panel1->setFocusPolicy(Qt::NoFocus);
    auto *innerBevel = new QFrame(Panel1);
    // Inset by the outer bevel's one-pixel line on each side: 281 - 2 = 279 and 161 - 2 = 159.
    // Being created first, this frame lies beneath the icon and labels that follow.
    innerBevel->setGeometry(1, 1, 279, 159);
    innerBevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    innerBevel->setLineWidth(1);
    innerBevel->setAttribute(Qt::WA_TransparentForMouseEvents);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setObjectName(QStringLiteral("ProgramIcon"));
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->setPixmap(
        QPixmap::fromImage(readPicture(QStringLiteral(":/pictures/program_icon.png"))));
    ProgramIcon->setScaledContents(true);

    // Sized to their texts at the first showing (fitLabelsToText): measuring
    // the version's face here would load it at start for a box that may
    // never open.
    ProductName = makeLabel(Panel1, "ProductName", QStringLiteral("Product Name"));
    ProductName->move(88, 16);

    Version = makeLabel(Panel1, "Version", QStringLiteral("version 1.0"));
    Version->setFont(makeFont(QStringLiteral("Old English Text MT"), 13));
    Version->move(88, 40);

    Comments = makeLabel(Panel1, "Comments",
                         QStringLiteral("Logiciel libre distribué sous licence MIT. "
                                        "Réalisé par l'atelier Ovarel — contact : "
                                        "atelier@ovarel.example. 2026."));
    Comments->setFont(makeFont(QStringLiteral("Papyrus"), 13));
    Comments->setWordWrap(true);
    // Wrapped inside a fixed area, so this label is not among those fitted later; a longer text
    // would be cut off.
    Comments->setGeometry(8, 72, 265, 81);
    QPalette black = Comments->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Comments->setPalette(black);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    // Centred in the box's width: (298 - 75) / 2 gives 111.
    OKButton->setGeometry(111, 180, 75, 25);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

// Esc does nothing in the box: only OK, Enter and the close box close it.
void TAboutBox::keyPressEvent(QKeyEvent *event)
{
    // Accepting the event without calling the base class is what keeps Esc from reaching QDialog,
    // which would reject the dialog.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAboutBox::fitLabelsToText()
{
    // Show events come again at each showing, while the texts stay the same, so one measuring is
    // enough.
    if (m_labelsFitted)
        return;
    m_labelsFitted = true;
    ProductName->adjustSize();
    Version->adjustSize();
}

// Centred on the primary screen the first time; afterwards where it was left.
void TAboutBox::showEvent(QShowEvent *event)
{
    fitLabelsToText();
    const QVariant last = property(LastPosition);
    if (last.isValid()) {
        move(last.toPoint());
    } else if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const QSize outer = frameGeometry().size();
        // An outer size of 298 x 213 on a 1920 x 1080 screen at the origin lands at 811, 433.
        // Adding the area's corner matters when the primary screen does not start at 0, 0.
        move(area.x() + (area.width() - outer.width()) / 2,
             area.y() + (area.height() - outer.height()) / 2);
    }
    QDialog::showEvent(event);
    OKButton->setFocus(Qt::OtherFocusReason);
}

void TAboutBox::hideEvent(QHideEvent *event)
{
    // For a window, pos() and move() both count the frame, so the stored point can be given back
    // unchanged.
    setProperty(LastPosition, pos());
    QDialog::hideEvent(event);
}
