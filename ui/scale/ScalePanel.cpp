/*
 * Shows a scale's live reading against a target weight and hands a stable weight on through
 * weightValidated. The reading itself stays in the ScaleConnection: its signal prompts showReading
 * to fetch it again, while the panel keeps the target, the decimals and the acceptance test.
 * showReading ends in showButtons, so « Valider » follows both the reading and the target. The
 * message line is shared by the scale's answers and the reasons a port is closed; m_answerShown
 * tells which of the two it holds.
 */
#include "ScalePanel.h"

#include "Controls.h"
#include "Fonts.h"
#include "HandlerGuard.h"
#include "ScaleConnection.h"
#include "ScaleSettingsDialog.h"
#include "WeighingEntry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Plain text is forced because scale messages and port errors go into these labels: with Qt's
// automatic detection, one containing tags would be drawn as rich text.
QLabel *plainLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The bar counts in thousandths of the target: fine enough to move with each
// step of a 0.01 g scale on a few grams.
constexpr int BarSteps = 1000;

} // namespace

ScalePanel::ScalePanel(ScaleConnection *scale, QWidget *parent)
    : QGroupBox(QStringLiteral("Balance"), parent), m_scale(scale)
{
    setObjectName(QStringLiteral("GroupBoxBalance"));
    LabelPoidsBalance = plainLabel(this, QStringLiteral("LabelPoidsBalance"));
    LabelPoidsBalance->setFont(makeFont(QStringLiteral("Arial"), 34, true));
    // Measured in the font set just above, so the columns beside the weight do not shift as digits
    // come and go.
    LabelPoidsBalance->setMinimumWidth(LabelPoidsBalance->fontMetrics().horizontalAdvance(
        QStringLiteral("-00000.000 g")));
    LabelPoidsBalance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BarreObjectif = new QProgressBar(this);
    BarreObjectif->setObjectName(QStringLiteral("BarreObjectif"));
    BarreObjectif->setRange(0, BarSteps);
    BarreObjectif->setTextVisible(false);
    LabelEcartBalance = plainLabel(this, QStringLiteral("LabelEcartBalance"));
    LabelEcartBalance->setFont(makeFont(QStringLiteral("Arial"), 18, true));
    LabelStabilite = plainLabel(this, QStringLiteral("LabelStabilite"));
    LabelStabilite->setFont(makeFont(QStringLiteral("Arial"), 18, true));
    LabelReponse = plainLabel(this, QStringLiteral("LabelReponse"));
    LabelReponse->setWordWrap(true);
    // Room for two lines whether a message shows or not: the panel, and the
    // buttons under it, stay where they are when « tare faite » comes and goes.
    LabelReponse->setMinimumHeight(2 * LabelReponse->fontMetrics().lineSpacing());
    LabelReponse->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    ButtonTarer = quietButton(this, "ButtonTarer", QStringLiteral("T&arer"));
    ButtonZero = quietButton(this, "ButtonZero", QStringLiteral("&Zéro"));
    ButtonValider = quietButton(this, "ButtonValider", QStringLiteral("&Valider"));
    ButtonBalance = quietButton(this, "ButtonBalance", QStringLiteral("&Balance…"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(LabelPoidsBalance, 0, 0, 2, 1);
    grid->addWidget(BarreObjectif, 0, 1, 1, 2);
    grid->addWidget(LabelEcartBalance, 1, 1);
    grid->addWidget(LabelStabilite, 1, 2, Qt::AlignRight);
    grid->addWidget(LabelReponse, 2, 0, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonValider);
    buttons->addWidget(ButtonTarer);
    buttons->addWidget(ButtonZero);
    buttons->addStretch(1);
    buttons->addWidget(ButtonBalance);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);

    exposeAsText(LabelPoidsBalance, QStringLiteral("poids sur la balance"));
    exposeAsText(LabelEcartBalance, QStringLiteral("écart à l'objectif"));
    exposeAsText(LabelStabilite, QStringLiteral("état de la balance"));
    exposeAsText(LabelReponse, QStringLiteral("message de la balance"));
    BarreObjectif->setAccessibleName(QStringLiteral("Progression vers l'objectif"));
    ButtonValider->setAccessibleDescription(
        QStringLiteral("Prendre le poids stable de la balance pour le bol à peser"));

    connect(m_scale, &ScaleConnection::readingChanged, this,
            [this] { guarded([this] { showReading(); }); });
    connect(m_scale, &ScaleConnection::commandAnswered, this,
            [this](const QString &text) { guarded([&] { showAnswer(text); }); });
    connect(m_scale, &ScaleConnection::openFailed, this, [this](const QString &reason) {
        guarded([&] {
            // A reason is not an answer: with the flag down, neither a change of weight nor
            // clearAnswer removes it.
            m_answerShown = false;
            LabelReponse->setText(reason);
        });
    });
    // The scale back: why it was away is no longer news.
    connect(m_scale, &ScaleConnection::connectedChanged, this, [this](bool connected) {
        guarded([&] {
            if (connected) {
                m_answerShown = false;
                LabelReponse->clear();
            }
        });
    });
    connect(ButtonTarer, &QPushButton::clicked, this, [this] {
        guarded([this] {
            clearAnswer();
            m_scale->tare();
        });
    });
    connect(ButtonZero, &QPushButton::clicked, this, [this] {
        guarded([this] {
            clearAnswer();
            m_scale->zero();
        });
    });
    connect(ButtonValider, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonValiderClick(); }); });
    connect(ButtonBalance, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonBalanceClick(); }); });

    // The connection may have failed before this panel existed, and openFailed is sent once per
    // new reason, so the current one is fetched here.
    LabelReponse->setText(m_scale->openFailure());
    showReading();
}

void ScalePanel::setTarget(std::optional<double> targetGrams, double readabilityGrams)
{
    m_target = targetGrams;
    m_readability = readabilityGrams;
    showReading();
}

void ScalePanel::setAcceptance(std::function<bool(double)> accepts)
{
    m_accepts = std::move(accepts);
    showButtons();
}

void ScalePanel::refresh()
{
    showButtons();
}

bool ScalePanel::accepted() const
{
    const std::optional<double> grams = stableWeight();
    // The acceptance test runs only on a stable weight above 0 g; until one is set, any such
    // weight passes.
    return grams && (!m_accepts || m_accepts(*grams));
}

// An answer says what the scale did to the weight shown next; once another
// weight shows, it is old news.
void ScalePanel::showAnswer(const QString &text)
{
    LabelReponse->setText(text);
    m_answerShown = true;
    // The weight on show now may date from before the command, so it is not recorded: showReading
    // records the next one. If « tare faite » arrives at 12.3 g and 0.0 g comes next, 0.0 g is
    // recorded, and the answer stays until the text differs, say at 5.1 g.
    m_answerWeight.reset();
}

void ScalePanel::clearAnswer()
{
    if (m_answerShown)
        LabelReponse->clear();
    m_answerShown = false;
    m_answerWeight.reset();
}

std::optional<double> ScalePanel::stableWeight() const
{
    const ScaleLiveReading &r = m_scale->reading();
    // Written as !(x > 0) so that a NaN is refused along with 0 and the negative weights that
    // follow a tare.
    if (!r.Connected || !r.Stable || !r.Grams || !(*r.Grams > 0))
        return std::nullopt;
    return r.Grams;
}

void ScalePanel::showReading()
{
    const ScaleLiveReading &r = m_scale->reading();
    const std::optional<double> grams = r.Connected ? r.Grams : std::nullopt;
    LabelPoidsBalance->setText(grams ? fromUtf8(gramsText(*grams, m_readability))
                                     : QStringLiteral("—"));
    if (m_answerShown) {
        // The text shown is compared, not the value: a drift too small to change the displayed
        // decimals keeps the answer.
        if (!m_answerWeight)
            m_answerWeight = LabelPoidsBalance->text();
        else if (*m_answerWeight != LabelPoidsBalance->text())
            clearAnswer();
    }
    // The test on the target also avoids a division by zero. With 7.5 g for a target of 30 g the
    // fraction is 0.25, the bar 250 and the difference -22.5 g; at 36 g the bar stops at 1000
    // while the difference goes on to +6 g. A negative weight holds the bar at 0.
    if (grams && m_target && *m_target > 0) {
        const double fraction = std::clamp(*grams / *m_target, 0.0, 1.0);
        BarreObjectif->setValue(static_cast<int>(std::lround(fraction * BarSteps)));
        LabelEcartBalance->setText(fromUtf8(signedGramsText(*grams - *m_target, m_readability)));
    } else {
        BarreObjectif->setValue(0);
        LabelEcartBalance->clear();
    }
    if (!m_scale->isConfigured())
        LabelStabilite->setText(QStringLiteral("Aucune balance : tapez les poids"));
    else
        LabelStabilite->setText(r.Text);
    showButtons();
}

void ScalePanel::showButtons()
{
    // Commands the protocol lacks are hidden, while those of a scale that is merely silent stay in
    // place, greyed, until it speaks again.
    const bool connected = m_scale->isConnected();
    // Without a scale there is nothing to tare.
    ButtonTarer->setVisible(m_scale->isConfigured() && m_scale->canTare());
    ButtonZero->setVisible(m_scale->isConfigured() && m_scale->canZero());
    ButtonTarer->setEnabled(connected);
    ButtonZero->setEnabled(connected);
    ButtonValider->setEnabled(m_target.has_value() && accepted());
}

void ScalePanel::ButtonValiderClick()
{
    const std::optional<double> grams = stableWeight();
    // Checked again because the button's state dates from the last showButtons.
    if (!m_target || !grams || !accepted())
        return;
    emit weightValidated(*grams);
}

// The settings dialog takes the port while it is open; the connection starts
// again afterwards, with the settings saved or with its own.
void ScalePanel::ButtonBalanceClick()
{
    // Returns once the dialog is closed and the connection restarted, so openFailure below
    // reflects the new start. showReading is still needed: the port may now be empty or the
    // protocol another, which changes the state text and the buttons.
    editScaleSettings(window(), m_scale);
    m_answerShown = false;
    LabelReponse->setText(m_scale->openFailure());
    showReading();
}
