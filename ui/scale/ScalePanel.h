#pragma once

// The scale as the weighing window shows it: the live weight, large, a bar
// from 0 to the step's target and the difference, « stable » or « en
// mouvement », « Tarer » and « Zéro » where the protocol has them, « Valider »,
// and « Balance… » for the settings. It shows a ScaleConnection's readings and
// forwards a stable weight; the weighing decides what the weight means.
//
// A scale lost (cable pulled, scale switched off) leaves the weighing as it
// was: the panel says « Balance déconnectée » and the weights are typed until
// the connection comes back by itself.

#include <QGroupBox>

#include <functional>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class ScaleConnection;
struct ScaleLiveReading;

class ScalePanel : public QGroupBox
{
    Q_OBJECT
public:
    // `scale` is the connection to show; it outlives the panel.
    ScalePanel(ScaleConnection *scale, QWidget *parent = nullptr);

    QLabel *LabelPoidsBalance; // the live weight, « — » without one
    QProgressBar *BarreObjectif;
    QLabel *LabelEcartBalance; // live weight - target
    QLabel *LabelStabilite;    // « stable », « en mouvement », « surcharge », « Balance déconnectée »...
    QLabel *LabelReponse;      // the answer to « Tarer » or « Zéro », or why the port is closed
    QPushButton *ButtonTarer;
    QPushButton *ButtonZero;
    QPushButton *ButtonValider;
    QPushButton *ButtonBalance;

    // The step now weighed: its target in grams, none once every step is
    // weighed (« Valider » then has nothing to take). `readabilityGrams` sets
    // the decimals shown.
    void setTarget(std::optional<double> targetGrams, double readabilityGrams);

    // The weight « Valider » and Enter take: the scale's, when it is connected,
    // stable and above 0 g; none otherwise.
    std::optional<double> stableWeight() const;

    // Whether the weighing would take a stable weight for the step now weighed
    // (one reading, one bowl); « Valider » is offered only for one it takes.
    // All are taken until it is set.
    void setAcceptance(std::function<bool(double grams)> accepts);
    // The acceptance changed without a new reading: « Valider » is set anew.
    void refresh();

    // Takes away the scale's answer (« tare faite »...): the step changed.
    // An answer goes by itself as soon as the weight shown changes.
    void clearAnswer();

signals:
    // « Valider »: the stable weight, above 0 g.
    void weightValidated(double grams);

private:
    void showReading();
    void showButtons();
    void ButtonValiderClick();
    void ButtonBalanceClick();
    void showAnswer(const QString &text);
    bool accepted() const;

    ScaleConnection *m_scale;
    std::optional<double> m_target;
    double m_readability = 0.1;
    std::function<bool(double)> m_accepts;
    // While a scale's answer shows: the weight shown with it, once one was.
    bool m_answerShown = false;
    std::optional<QString> m_answerWeight;
};
