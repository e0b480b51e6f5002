/*
 * Shows a GuidedWeighing and feeds it weights: the constructor builds the widgets, and
 * showWeighing() then refreshes them from the weighing's steps. A weight comes from Enter in a
 * bowl's field or from the panel's button. One read off the scale must first pass refusal(), which
 * asks the BowlReadingRule, while typed text goes straight to the weighing; both end in
 * enterWeight(), which turns a CalcError into a message. A scale reading reaches the rule first,
 * then the panel, then the instruction, and that order rests on the order of the connect() calls.
 * A setting changed before the first weight replaces the GuidedWeighing, so references into it
 * must not be kept from one event to the next.
 */
#include "WeighingDialog.h"

#include "CalcError.h"
#include "Controls.h"
#include "Dialogs.h"
#include "Fonts.h"
#include "HandlerGuard.h"
#include "NumberText.h"
#include "ScaleConnection.h"
#include "ScalePanel.h"
#include "VisualBell.h"
#include "WeighingSettingsFields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Read from a metre away: the targets and the weights.
QFont largeFont()
{
    return makeFont(QStringLiteral("Arial"), 34, true);
}
QFont stateFont()
{
    return makeFont(QStringLiteral("Arial"), 18, true);
}
QFont instructionFont()
{
    return makeFont(QStringLiteral("Arial"), 16, true);
}

// Hands back the widget it was given, with its own type, so that creating and naming fit in one
// expression.
template <typename W> W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

QLabel *textLabel(QWidget *parent, const QString &name, bool wrap = true)
{
    auto *label = named(new QLabel(parent), name);
    // Left to itself QLabel guesses the format, and a material name or message that looks like
    // HTML would be rendered as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    return label;
}

void setColour(QLabel *label, const char *colour)
{
    label->setStyleSheet(QStringLiteral("color: %1").arg(QLatin1String(colour)));
}

// The state in colour; its words say it alone, for whoever cannot tell the colours.
QString stateStyle(StepState state)
{
    // The starting pair is the one for ToWeigh; the cases below change only what differs. Over,
    // for instance, sets both and gives "QLabel { background: #c62828; color: #ffffff; padding:
    // 4px 8px; }", while Short keeps the black text.
    const char *background = "#d8d8d8";
    const char *text = "#000000";
    switch (state) {
    case StepState::ToWeigh:
        break;
    case StepState::Short:
        background = "#f5b841";
        break;
    case StepState::InTolerance:
        background = "#1e7d32";
        text = "#ffffff";
        break;
    case StepState::Over:
        background = "#c62828";
        text = "#ffffff";
        break;
    case StepState::AboveFollowed:
        // No fault: the plan follows it.
        background = "#c9dcef";
        break;
    }
    return QStringLiteral("QLabel { background: %1; color: %2; padding: 4px 8px; }")
        .arg(QLatin1String(background), QLatin1String(text));
}

// "B, bol supérieur": what the screen reader says a step's controls are about.
QString stepWords(const PourTarget &target)
{
    return QStringLiteral("%1, %2").arg(QLatin1String(componentLetter(target.product)),
                                        QString::fromUtf8(bowlWords(target.bowl)));
}

// One line per entry, without a trailing line break; an empty list gives an empty text, which
// blanks the label.
QString joined(const std::vector<std::string> &lines)
{
    QStringList texts;
    for (const std::string &line : lines)
        texts.append(QString::fromStdString(line));
    return texts.join(QLatin1Char('\n'));
}

} // namespace

WeighingDialog::WeighingDialog(const CastingPlan &plan, const WeighingSettings &settings,
                               ScaleConnection *scale, QWidget *parent)
    : QDialog(parent), m_plan(plan), m_scale(scale)
{
    // Comes before any widget: buildSteps() makes one box per step of this weighing and
    // buildSettings() fills its fields from the weighing's settings. It is built from the member
    // copy of the plan, the same one EditSettingChange() uses to build it again.
    m_weighing.emplace(m_plan, settings);
    setObjectName(QStringLiteral("WeighingDialog"));
    setWindowTitle(QStringLiteral("Pesée guidée"));

    LabelMatiere = textLabel(this, QStringLiteral("LabelMatiere"));
    // Both texts go into a single arg() call: with two chained calls, a material name containing
    // "%2" would be taken for the second placeholder.
    LabelMatiere->setText(QStringLiteral("%1 : %2 à préparer")
                              .arg(QString::fromStdString(plan.job.materialName),
                                   QString::fromStdString(gramsText(plan.preparedWeight.value_or(0),
                                                                    settings.readabilityGrams))));
    LabelConsigne = textLabel(this, QStringLiteral("LabelConsigne"));
    LabelConsigne->setFont(instructionFont());
    LabelAvertissements = textLabel(this, QStringLiteral("LabelAvertissements"));
    setColour(LabelAvertissements, "#a04000");
    LabelCorrection = textLabel(this, QStringLiteral("LabelCorrection"));
    LabelCorrection->setFont(instructionFont());
    setColour(LabelCorrection, "#b00000");
    LabelErreur = textLabel(this, QStringLiteral("LabelErreur"));
    setColour(LabelErreur, "#b00000");
    LabelResume = textLabel(this, QStringLiteral("LabelResume"));
    LabelResume->setFrameShape(QFrame::StyledPanel);
    LabelResume->setMargin(6);
    LabelResume->hide();

    auto *stepsArea = new QWidget(this);
    buildSteps(stepsArea);
    // The rule learns of each reading before the panel shows it and offers
    // « Valider » for it.
    connect(scale, &ScaleConnection::readingChanged, this, [this](const ScaleLiveReading &r) {
        guarded([&] { ScaleReadingChange(r); });
    });
    connect(scale, &ScaleConnection::tareAcknowledged, this,
            [this] { guarded([this] { m_rule.tareAcknowledged(); }); });
    // Must stay below the two connections above. Qt runs slots in the order they were connected,
    // so whatever the panel connects while it is built runs after m_rule has learned from the
    // reading. Built earlier, the panel could ask about a new weight while the rule still stood at
    // the previous reading.
    GroupBoxBalance = new ScalePanel(scale, this);
    auto *settingsArea = new QWidget(this);
    buildSettings(settingsArea);

    ButtonRecommencer = quietButton(this, "ButtonRecommencer", QStringLiteral("&Recommencer"));
    ButtonTerminer = quietButton(this, "ButtonTerminer", QStringLiteral("&Terminer"));
    ButtonFermer = quietButton(this, "ButtonFermer", QStringLiteral("&Fermer"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ButtonRecommencer);
    buttons->addStretch(1);
    buttons->addWidget(ButtonTerminer);
    buttons->addWidget(ButtonFermer);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(LabelMatiere);
    layout->addWidget(LabelConsigne);
    layout->addWidget(LabelAvertissements);
    layout->addWidget(stepsArea);
    layout->addWidget(GroupBoxBalance);
    layout->addWidget(LabelCorrection);
    layout->addWidget(LabelErreur);
    layout->addWidget(LabelResume);
    layout->addWidget(settingsArea);
    layout->addLayout(buttons);

    // Tab: the weights, the scale's buttons, the window's, then the settings,
    // which are seldom changed.
    QWidget *previous = nullptr;
    const std::initializer_list<QWidget *> order = {
        EditPoids[0],      EditPoids[1],   GroupBoxBalance->ButtonValider,
        GroupBoxBalance->ButtonTarer, GroupBoxBalance->ButtonZero, ButtonRecommencer,
        ButtonTerminer,    ButtonFermer,   EditTolerance,
        EditLisibilite,    GroupBoxBalance->ButtonBalance};
    for (QWidget *next : order) {
        // EditPoids[1] is null when the plan has a single step. `previous` is then left alone, so
        // the chain goes from EditPoids[0] straight to ButtonValider.
        if (!next)
            continue;
        if (previous)
            setTabOrder(previous, next);
        previous = next;
    }

    setAccessibleNames();
    // Connected only once buildSettings() has filled the fields: its setText() calls would
    // otherwise run EditSettingChange(), which saves settings and replaces the weighing. The
    // acceptance test is also in place before showWeighing() gives the panel its first target.
    bindEvents();
    showWeighing();
    // Measured after showWeighing(), so that the first texts count in the size hint. A hint 500
    // wide opens at 640, one 720 wide at 720.
    resize(std::max(640, sizeHint().width()), sizeHint().height());
    EditPoids[0]->setFocus();
}

WeighingDialog::~WeighingDialog()
{
    // The panel asks this window whether a weight is taken: neither hears the
    // scale any more.
    if (m_scale) {
        // The panel is a child widget, deleted by the base class only after m_weighing and m_rule
        // are gone; a reading arriving in between could reach its acceptance test, which uses
        // both. A null m_scale means the connection was deleted first, and its signal connections
        // went with it.
        m_scale->disconnect(this);
        m_scale->disconnect(GroupBoxBalance);
    }
}

// Fills the widget arrays from index 0, so the weighing must not have more than MaxSteps steps.
// Entries without a step stay null, which code walking a whole array has to allow for. Object
// names count from 1: index 0 gives "EditPoids1".
void WeighingDialog::buildSteps(QWidget *stepsArea)
{
    auto *row = new QHBoxLayout(stepsArea);
    row->setContentsMargins(0, 0, 0, 0);
    for (std::size_t i = 0; i < m_weighing->steps().size(); ++i) {
        const QString n = QString::number(i + 1);
        auto *box = named(new QGroupBox(stepsArea), QStringLiteral("GroupBoxEtape") + n);
        GroupBoxEtape[i] = box;
        LabelObjectif[i] = textLabel(box, QStringLiteral("LabelObjectif") + n, false);
        LabelObjectif[i]->setFont(largeFont());
        EditPoids[i] = named(new QLineEdit(box), QStringLiteral("EditPoids") + n);
        EditPoids[i]->setFont(largeFont());
        EditPoids[i]->setMaxLength(32);
        EditPoids[i]->setPlaceholderText(QStringLiteral("g"));
        LabelEcart[i] = textLabel(box, QStringLiteral("LabelEcart") + n, false);
        LabelEcart[i]->setFont(stateFont());
        LabelEtat[i] = textLabel(box, QStringLiteral("LabelEtat") + n, false);
        LabelEtat[i]->setFont(stateFont());
        LabelEtat[i]->setAlignment(Qt::AlignCenter);
        LabelConseil[i] = textLabel(box, QStringLiteral("LabelConseil") + n);

        auto *poidsLabel = new QLabel(QStringLiteral("Poids du bol :"), box);
        poidsLabel->setBuddy(EditPoids[i]);
        auto *grid = new QGridLayout(box);
        grid->addWidget(new QLabel(QStringLiteral("Objectif :"), box), 0, 0);
        grid->addWidget(LabelObjectif[i], 0, 1);
        grid->addWidget(poidsLabel, 1, 0);
        grid->addWidget(EditPoids[i], 1, 1);
        grid->addWidget(new QLabel(QStringLiteral("Écart :"), box), 2, 0);
        grid->addWidget(LabelEcart[i], 2, 1);
        grid->addWidget(LabelEtat[i], 3, 0, 1, 2);
        grid->addWidget(LabelConseil[i], 4, 0, 1, 2);
        // The empty row 5 takes the spare height, which keeps the rows above it together at the
        // top when one box is taller than its content.
        grid->setRowStretch(5, 1);
        grid->setColumnStretch(1, 1);
        row->addWidget(box, 1);
    }
}

void WeighingDialog::buildSettings(QWidget *settingsArea)
{
    const WeighingSettings &settings = m_weighing->settings();
    auto field = [&](WeighingSetting setting, const char *name) {
        auto *line = named(new QLineEdit(settingsArea), QLatin1String(name));
        // The line owns its validator, so both go together. The validator judges keystrokes only;
        // setText() passes it by, which is why the text below is produced by
        // weighingSettingText().
        line->setValidator(new WeighingSettingValidator(setting, line));
        line->setText(QString::fromStdString(
            weighingSettingText(setting, weighingSettingValue(settings, setting))));
        line->setMaximumWidth(80);
        return line;
    };
    EditTolerance = field(WeighingSetting::Tolerance, "EditTolerance");
    EditLisibilite = field(WeighingSetting::Readability, "EditLisibilite");
    auto *toleranceLabel = new QLabel(QStringLiteral("T&olérance ± :"), settingsArea);
    toleranceLabel->setBuddy(EditTolerance);
    auto *readabilityLabel =
        new QLabel(QStringLiteral("&Lisibilité de la balance :"), settingsArea);
    readabilityLabel->setBuddy(EditLisibilite);
    auto *row = new QHBoxLayout(settingsArea);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(toleranceLabel);
    row->addWidget(EditTolerance);
    row->addWidget(new QLabel(QStringLiteral("%"), settingsArea));
    row->addSpacing(16);
    row->addWidget(readabilityLabel);
    row->addWidget(EditLisibilite);
    row->addWidget(new QLabel(QStringLiteral("g"), settingsArea));
    row->addStretch(1);
    const QString why =
        QStringLiteral("Se règle avant la première pesée ; gardé pour les pesées suivantes.");
    EditTolerance->setToolTip(why);
    EditLisibilite->setToolTip(why);
}

void WeighingDialog::setAccessibleNames()
{
    for (std::size_t i = 0; i < m_weighing->steps().size(); ++i) {
        // These names are set once and showWeighing() does not refresh them, so they are made from
        // the product and the bowl and carry no weight or state.
        const QString words = stepWords(m_weighing->steps()[i].planned);
        EditPoids[i]->setAccessibleName(QStringLiteral("Poids de ") + words);
        EditPoids[i]->setAccessibleDescription(
            QStringLiteral("Taper le poids du bol en grammes, puis Entrée ; Entrée dans un champ "
                           "vide prend le poids stable de la balance"));
        exposeAsText(LabelObjectif[i], QStringLiteral("objectif de ") + words);
        exposeAsText(LabelEcart[i], QStringLiteral("écart de ") + words);
        exposeAsText(LabelEtat[i], QStringLiteral("état de ") + words);
        exposeAsText(LabelConseil[i], words);
    }
    exposeAsText(LabelMatiere);
    exposeAsText(LabelConsigne, QStringLiteral("consigne"));
    exposeAsText(LabelAvertissements, QStringLiteral("avertissement"));
    exposeAsText(LabelCorrection, QStringLiteral("correction"));
    exposeAsText(LabelErreur, QStringLiteral("erreur"));
    exposeAsText(LabelResume, QStringLiteral("résumé de la pesée"));
    EditTolerance->setAccessibleName(QStringLiteral("Tolérance en pour cent"));
    EditLisibilite->setAccessibleName(QStringLiteral("Lisibilité de la balance en grammes"));
}

void WeighingDialog::bindEvents()
{
    // The index is captured by value: the loop variable is long gone when Enter is pressed.
    for (std::size_t i = 0; i < m_weighing->steps().size(); ++i)
        connect(EditPoids[i], &QLineEdit::returnPressed, this,
                [this, i] { guarded([&] { EditPoidsReturnPressed(i); }); });
    connect(GroupBoxBalance, &ScalePanel::weightValidated, this,
            [this](double grams) { guarded([&] { ButtonValiderClick(grams); }); });
    // Uses the same refusal() as ButtonValiderClick(), so what the panel offers and what the click
    // accepts agree. With no step left there is nothing to refuse and the answer is yes; the click
    // then does nothing.
    GroupBoxBalance->setAcceptance([this](double grams) {
        const std::optional<std::size_t> step = m_weighing->currentStep();
        return !step || refusal(*step, grams).isEmpty();
    });
    // Connected after the panel was built, hence run after the panel's own slot:
    // ScaleReadingShown() reads the panel's label and stable weight, which must already be those
    // of the new reading.
    connect(m_scale, &ScaleConnection::readingChanged, this,
            [this] { guarded([this] { ScaleReadingShown(); }); });
    connect(m_scale, &ScaleConnection::connectedChanged, this,
            [this] { guarded([this] { showInstruction(); }); });
    connect(ButtonRecommencer, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonRecommencerClick(); }); });
    connect(ButtonTerminer, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonTerminerClick(); }); });
    connect(ButtonFermer, &QPushButton::clicked, this, [this] { guarded([this] { reject(); }); });
    for (QLineEdit *line : {EditTolerance, EditLisibilite}) {
        connect(line, &QLineEdit::textChanged, this,
                [this] { guarded([this] { EditSettingChange(); }); });
        connect(line, &QLineEdit::editingFinished, this,
                [this, line] { guarded([&] { EditSettingExit(line); }); });
        connect(line, &QLineEdit::inputRejected, this,
                [line] { guarded([line] { ringBell(line); }); });
    }
}

// Enter takes the text the operator typed; a field left as it was (empty, or
// showing the weight taken before) takes the scale's stable weight when there
// is one and the bowl on the pan may be this step's, and is read as typed
// otherwise. A weight still moving is waited for.
void WeighingDialog::EditPoidsReturnPressed(std::size_t step)
{
    QLineEdit *line = EditPoids[step];
    // setText() resets the modified flag, and showWeighing() uses it to show a weight taken. So a
    // field where 250 was typed and accepted counts as untouched: Enter there again takes the
    // scale's stable weight if there is one. A refused text was not rewritten, stays modified, and
    // is read as typed again. Spaces alone count as empty.
    const bool typed = line->isModified() && !line->text().trimmed().isEmpty();
    const std::optional<double> scaleWeight = GroupBoxBalance->stableWeight();
    if (!typed && scaleWeight) {
        const QString refused = refusal(step, *scaleWeight);
        if (!refused.isEmpty()) {
            showScaleError(step, refused);
            return;
        }
        enterWeight(step, [&] { m_weighing->enterWeight(step, *scaleWeight, WeightSource::Scale); });
        return;
    }
    const ScaleLiveReading &reading = m_scale->reading();
    if (!typed && reading.Connected && reading.Grams && !reading.Stable) {
        showScaleError(step, QStringLiteral("Poids en mouvement : attendre « stable »."));
        return;
    }
    // Reached with typed text, or with an untouched field when the scale gives no stable weight
    // and none in motion, as when it is disconnected. The text goes on as it stands, even empty,
    // and enterTypedWeight() decides on it.
    enterWeight(step, [&] { m_weighing->enterTypedWeight(step, line->text().toStdString()); });
}

// « Valider »: the scale's stable weight for the step weighed now.
void WeighingDialog::ButtonValiderClick(double grams)
{
    const std::optional<std::size_t> step = m_weighing->currentStep();
    if (!step)
        return;
    // Judged again with the weight the click brought, so the decision does not depend on what the
    // panel offered earlier.
    const QString refused = refusal(*step, grams);
    if (!refused.isEmpty()) {
        showScaleError(*step, refused);
        return;
    }
    enterWeight(*step, [&] { m_weighing->enterWeight(*step, grams, WeightSource::Scale); });
}

// Tells the rule about two kinds of reading: an underload, which is tested first and so wins over
// a weight in the same reading, and a stable weight, passed with the readability it is to be
// compared at. A moving weight teaches nothing, and a reading without a connection leaves the rule
// as it was.
void WeighingDialog::ScaleReadingChange(const ScaleLiveReading &reading)
{
    if (!reading.Connected)
        return;
    if (reading.Underload)
        m_rule.underload();
    else if (reading.Stable && reading.Grams)
        m_rule.stableReading(*reading.Grams, m_weighing->settings().readabilityGrams);
}

void WeighingDialog::ScaleReadingShown()
{
    // Compares the text on display, so a change too small to show keeps the message. If a weight
    // was refused at 250 and the panel now shows 0, the message goes. Messages about typed text
    // leave m_scaleErrorWeight empty and are not touched here.
    if (m_scaleErrorWeight && *m_scaleErrorWeight != GroupBoxBalance->LabelPoidsBalance->text()) {
        LabelErreur->clear();
        m_scaleErrorWeight.reset();
    }
    showInstruction();
}

// Turns the rule's verdict into a sentence, and an empty string means the weight can be taken. It
// changes nothing, so the panel, the instruction and both ways of taking a scale weight can ask as
// often as they like.
QString WeighingDialog::refusal(std::size_t step, double grams) const
{
    const double readability = m_weighing->settings().readabilityGrams;
    const QString shown = QString::fromStdString(gramsText(grams, readability));
    switch (m_rule.judge(step, grams, *m_weighing)) {
    case BowlReadingRule::Verdict::Take:
        return {};
    case BowlReadingRule::Verdict::PanNotCleared:
        // A step that already has a weight is being weighed again: its bowl goes back with the
        // product in it, and taring would cancel that product. A step without one needs its own
        // bowl put down and tared.
        if (m_weighing->steps()[step].weight)
            return QStringLiteral("La balance indique encore le bol pesé avant (%1) : reposer le "
                                  "bol supérieur, sans tarer.")
                .arg(shown);
        return QStringLiteral("La balance indique encore le bol pesé avant (%1) : poser le bol "
                              "suivant et tarer.")
            .arg(shown);
    // The step's weight is read without a test, so judge() must give this verdict only for a step
    // that holds one. With 250 taken earlier and 40 on the scale, the sentence quotes both.
    case BowlReadingRule::Verdict::UpperBowlTared:
        return QStringLiteral("La balance indique %1, moins que les %2 du bol supérieur : le "
                              "reposer, sans tarer.")
            .arg(shown, QString::fromStdString(
                            gramsText(*m_weighing->steps()[step].weight, readability)));
    }
    // The switch has no default: a Verdict added without a case would end here and count as
    // accepted.
    return {};
}

// The short form of refusal() for LabelConsigne. It does not tell the verdicts apart: what matters
// is whether the step has a weight already, since that decides between putting the bowl back and
// taring the next one. No step or no stable weight gives an empty text.
QString WeighingDialog::refusedInstruction() const
{
    const std::optional<std::size_t> step = m_weighing->currentStep();
    const std::optional<double> grams = GroupBoxBalance->stableWeight();
    if (!step || !grams || refusal(*step, *grams).isEmpty())
        return {};
    const QString shown =
        QString::fromStdString(gramsText(*grams, m_weighing->settings().readabilityGrams));
    if (m_weighing->steps()[*step].weight)
        return QStringLiteral("Reposer le bol supérieur, sans tarer : la balance indique %1")
            .arg(shown);
    return QStringLiteral("Poser le bol suivant et tarer : la balance indique encore %1").arg(shown);
}

void WeighingDialog::showScaleError(std::size_t step, const QString &text)
{
    QLineEdit *line = EditPoids[step];
    LabelErreur->setText(text);
    // Ties the message to the weight now on display. m_scaleErrorWeight is set only here, and
    // ScaleReadingShown() uses it to know that the message may be cleared when the display
    // changes.
    m_scaleErrorWeight = GroupBoxBalance->LabelPoidsBalance->text();
    line->setFocus();
    line->selectAll();
    ringBell(line);
}

// What to do now: the weighing's instruction, said for a scale while one is
// connected; while the scale shows a bowl already weighed, what to do with it.
void WeighingDialog::showInstruction()
{
    const std::optional<std::size_t> step = m_weighing->currentStep();
    // Runs when the weighing moves to another step, including to none once the last is weighed.
    // The panel's answer and a scale message concerned the step before; a message about typed
    // text, which has no m_scaleErrorWeight, stays.
    if (step != m_shownStep) {
        m_shownStep = step;
        GroupBoxBalance->clearAnswer();
        if (m_scaleErrorWeight) {
            LabelErreur->clear();
            m_scaleErrorWeight.reset();
        }
    }
    const QString refused = refusedInstruction();
    LabelConsigne->setText(
        !refused.isEmpty()
            ? refused
            : QString::fromStdString(m_weighing->instruction(m_scale && m_scale->isConnected())));
}

// A weight refused leaves the weighing as it was: the message says why, the
// text stays selected to be typed over.
void WeighingDialog::enterWeight(std::size_t step, const std::function<void()> &entry)
{
    QLineEdit *line = EditPoids[step];
    try {
        entry();
    } catch (const CalcError &error) {
        LabelErreur->setText(QString::fromStdString(error.what()));
        // This message is about the entry and not about the display, so the next reading must not
        // erase it.
        m_scaleErrorWeight.reset();
        line->setFocus();
        line->selectAll();
        ringBell(line);
        return;
    }
    // Typed weights are reported too, since the bowl just weighed may still be on the pan. It has
    // to follow entry(), which stores the weight read here.
    m_rule.weightEntered(step, m_weighing->steps()[step].weight.value_or(0));
    LabelErreur->clear();
    m_scaleErrorWeight.reset();
    // The order counts: showWeighing() ends in showInstruction(), which asks the rule, so the rule
    // must already know of this weight. focusNext() comes last because it looks at whether
    // ButtonTerminer has just been enabled.
    showWeighing();
    focusNext();
}

// Asks before it wipes weights already taken.
void WeighingDialog::ButtonRecommencerClick()
{
    // Without a weight there is nothing to lose and no question is asked. An answer other than Yes
    // leaves everything in place.
    if (begun() &&
        dialogs().messageDlg(
            QStringLiteral("Recommencer la pesée et effacer les poids déjà saisis ?"),
            MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) != MsgButton::Yes)
        return;
    m_weighing->restart();
    m_rule.reset();
    LabelErreur->clear();
    // showWeighing() writes a field only for a step that has a weight, so the old texts would
    // remain without this. The second field is null for a plan with one step.
    for (QLineEdit *line : EditPoids)
        if (line)
            line->clear();
    showWeighing();
    focusNext();
}

void WeighingDialog::ButtonTerminerClick()
{
    if (!m_weighing->canFinish())
        return;
    const PourRecord &record = m_weighing->finish();
    LabelErreur->clear();
    showWeighing();
    ButtonFermer->setFocus();
    // Emitted last, when the window already shows the finished weighing. The record is passed by
    // reference: a slot that needs it later must keep a copy, as restarting may change it.
    emit weighingFinished(record);
}

// Escape and the window's close button come here as well as ButtonFermer, so the question cannot
// be missed by closing another way. A finished weighing closes at once, although its weights are
// still there.
void WeighingDialog::reject()
{
    if (!m_weighing->finished() && begun() &&
        dialogs().messageDlg(
            QStringLiteral("La pesée n'est pas terminée. Fermer la fenêtre et abandonner les "
                           "poids saisis ?"),
            MsgKind::Confirmation, MsgButton::Yes | MsgButton::No) != MsgButton::Yes)
        return;
    QDialog::reject();
}

WeighingSettings WeighingDialog::fieldSettings() const
{
    WeighingSettings settings;
    for (const auto &[line, setting] : {std::pair{EditTolerance, WeighingSetting::Tolerance},
                                        std::pair{EditLisibilite, WeighingSetting::Readability}})
        setWeighingSettingValue(settings, setting,
                                weighingSettingValue(setting, line->text().toStdString()));
    return settings;
}

// A complete value is kept for the next weighing; the weighing, not begun (the
// fields are read-only once it is), takes it at once.
void WeighingDialog::EditSettingChange()
{
    for (const auto &[line, setting] : {std::pair{EditTolerance, WeighingSetting::Tolerance},
                                        std::pair{EditLisibilite, WeighingSetting::Readability}}) {
        const std::string text = line->text().toStdString();
        if (checkWeighingSettingEntry(setting, text).State == EntryState::Accepted)
            saveWeighingSetting(setting, weighingSettingValue(setting, text));
    }
    if (begun())
        return;
    // No weight is lost, as begun() has just ruled that out, but references into the former
    // weighing end here. showWeighing() writes no text into the two setting fields, so this does
    // not set itself off again.
    m_weighing.emplace(m_plan, fieldSettings());
    showWeighing();
}

// A field left shows its value in full: "1" becomes "1.00", an empty field its default.
void WeighingDialog::EditSettingExit(QLineEdit *line)
{
    const WeighingSetting setting =
        line == EditTolerance ? WeighingSetting::Tolerance : WeighingSetting::Readability;
    const QString shown = QString::fromStdString(
        weighingSettingText(setting, weighingSettingValue(setting, line->text().toStdString())));
    // An unchanged text is left alone; rewriting one that differs changes the field, which brings
    // EditSettingChange() in again.
    if (shown != line->text())
        setEditText(line, shown);
}

// True from the first weight until a restart, finished or not. It locks the settings and decides
// whether restarting or closing has to ask.
bool WeighingDialog::begun() const
{
    return !m_weighing->record().weights.empty();
}

// Only reads the weighing, so it can be called after any change to it. Callers change the weighing
// and the rule first, then call this.
void WeighingDialog::showWeighing()
{
    const GuidedWeighing &w = *m_weighing;
    const bool finished = w.finished();
    for (std::size_t i = 0; i < w.steps().size(); ++i) {
        const WeighingStep &step = w.steps()[i];
        GroupBoxEtape[i]->setTitle(QString::fromStdString(step.heading));
        LabelObjectif[i]->setText(QString::fromStdString(step.targetText));
        // The field shows the weight taken; a refused text stays until retyped.
        if (step.weight)
            EditPoids[i]->setText(QString::fromStdString(step.weightText));
        EditPoids[i]->setReadOnly(finished);
        LabelEcart[i]->setText(QString::fromStdString(step.differenceText));
        LabelEtat[i]->setText(QString::fromStdString(step.stateText));
        LabelEtat[i]->setStyleSheet(stateStyle(step.state));
        LabelConseil[i]->setText(QString::fromStdString(step.advice));
    }
    LabelAvertissements->setText(joined(w.warnings()));
    LabelCorrection->setText(w.correction() ? QString::fromStdString(w.correction()->text)
                                            : QString());
    LabelResume->setText(joined(w.summary()));
    LabelResume->setVisible(finished);
    ButtonTerminer->setEnabled(w.canFinish());
    const std::optional<std::size_t> current = w.currentStep();
    // With no step left the panel is given no target, but still the readability.
    GroupBoxBalance->setTarget(current ? std::optional(w.steps()[*current].target) : std::nullopt,
                               w.settings().readabilityGrams);
    showInstruction();
    // The tolerance and readability judge every weight: set before the first.
    EditTolerance->setReadOnly(begun());
    EditLisibilite->setReadOnly(begun());
}

// Call it after showWeighing(), which enables or disables ButtonTerminer: a disabled button cannot
// take the focus, so ButtonFermer gets it instead. The text is selected because the current step
// may already hold a weight, which the next digits then replace.
void WeighingDialog::focusNext()
{
    const std::optional<std::size_t> current = m_weighing->currentStep();
    if (!current) {
        (ButtonTerminer->isEnabled() ? ButtonTerminer : ButtonFermer)->setFocus();
        return;
    }
    EditPoids[*current]->setFocus();
    EditPoids[*current]->selectAll();
}
