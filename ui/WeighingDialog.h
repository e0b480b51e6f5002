#pragma once

// « Pesée guidée »: the operator weighs the plan's two products in pouring
// order (the upper bowl first) and types what each bowl holds. GuidedWeighing
// makes every decision (targets, states, corrections, warnings, summary); this
// window shows them and forwards the weights typed. It holds no number of its
// own: what it shows is made from the weighing's steps.
//
// A scale on a serial port shows its live weight in the panel « Balance »;
// « Valider », or Enter in an empty field, takes its stable weight, once the
// scale has shown that the bowl on the pan is not the one weighed last
// (BowlReadingRule): one reading is never taken for two bowls. Weights are
// typed by hand all the same, with a scale or without one, and a typed weight
// is taken as typed.
//
// The window is run without a loop of its own (show, never exec), so that the
// tests drive it as a user does. Closing it before « Terminer » asks first when
// a weight was entered, then discards the weighing.

#include "BowlReadingRule.h"
#include "CastingPlan.h"
#include "GuidedWeighing.h"
#include "PourRecord.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class ScaleConnection;
class ScalePanel;
struct ScaleLiveReading;

class WeighingDialog : public QDialog
{
    Q_OBJECT
public:
    // `plan` must be complete (CalcError otherwise, from GuidedWeighing).
    // `scale` is the connection the panel « Balance » shows; it outlives the window.
    WeighingDialog(const CastingPlan &plan, const WeighingSettings &settings,
                   ScaleConnection *scale, QWidget *parent = nullptr);
    // The connection speaks while the window goes (its stop() follows the
    // window's end): it is let go first.
    ~WeighingDialog() override;

    // The two steps in pouring order; the second is null for a material with
    // 0 % of one part, which has one step only.
    static constexpr std::size_t MaxSteps = 2;
    std::array<QGroupBox *, MaxSteps> GroupBoxEtape{};
    std::array<QLabel *, MaxSteps> LabelObjectif{};
    std::array<QLineEdit *, MaxSteps> EditPoids{};
    std::array<QLabel *, MaxSteps> LabelEcart{};
    std::array<QLabel *, MaxSteps> LabelEtat{};
    std::array<QLabel *, MaxSteps> LabelConseil{};

    QLabel *LabelMatiere;
    QLabel *LabelConsigne;       // what to do now
    QLabel *LabelAvertissements; // the readability and oversize warnings
    QLabel *LabelCorrection;     // the correction waiting, if any
    QLabel *LabelErreur;         // why the last weight typed was refused
    QLabel *LabelResume;         // the summary, once finished
    ScalePanel *GroupBoxBalance; // the live weight, « Valider », « Balance… »
    QLineEdit *EditTolerance;
    QLineEdit *EditLisibilite;
    QPushButton *ButtonRecommencer;
    QPushButton *ButtonTerminer;
    QPushButton *ButtonFermer;

    const GuidedWeighing &weighing() const { return *m_weighing; }

    // Asks before discarding a weighing begun and not finished; stays open on No.
    void reject() override;

signals:
    // « Terminer »: the record of the pour, its result set.
    void weighingFinished(const PourRecord &record);

private:
    void buildSteps(QWidget *stepsArea);
    void buildSettings(QWidget *settingsArea);
    void bindEvents();
    void setAccessibleNames();

    void EditPoidsReturnPressed(std::size_t step);
    // The scale's reading, before the panel shows it: what the rule learns from it.
    void ScaleReadingChange(const ScaleLiveReading &reading);
    // Once the panel shows it: the instruction, and the messages it made old.
    void ScaleReadingShown();
    // Why the scale's stable `grams` cannot be taken for `step`, as a sentence
    // for LabelErreur; empty when they can.
    QString refusal(std::size_t step, double grams) const;
    // The instruction while the stable weight shown cannot be taken, empty otherwise.
    QString refusedInstruction() const;
    // A message of LabelErreur about the scale's weight: it goes once that weight changes.
    void showScaleError(std::size_t step, const QString &text);
    void showInstruction();
    void ButtonValiderClick(double grams);
    // Runs `entry`, which gives `step` a weight: a weight refused shows why and
    // leaves the weighing as it was; a weight taken moves on to the next step.
    void enterWeight(std::size_t step, const std::function<void()> &entry);
    void ButtonRecommencerClick();
    void ButtonTerminerClick();
    void EditSettingChange();
    void EditSettingExit(QLineEdit *line);

    // The settings as their fields stand; a field left incomplete counts as its default.
    WeighingSettings fieldSettings() const;
    // Everything shown, from the weighing as it stands.
    void showWeighing();
    // The field of the step to weigh next, or « Terminer » once all are weighed.
    void focusNext();
    bool begun() const;

    CastingPlan m_plan;
    std::optional<GuidedWeighing> m_weighing;
    // Gone first when the main window ends with this window open.
    QPointer<ScaleConnection> m_scale;
    BowlReadingRule m_rule;
    // The step the instruction was last shown for: a new one clears the scale's messages.
    std::optional<std::size_t> m_shownStep;
    // The weight shown when LabelErreur said something about it.
    std::optional<QString> m_scaleErrorWeight;
};
