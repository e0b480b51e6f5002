#pragma once

// The guided weighing as the main window owns it: the button « Peser… », enabled
// while the result page shows a complete plan, and the window « Pesée guidée »
// opened on that plan. The window hands it each plan its result page shows, as
// it does to the job sheet; it never calls the window.
//
// It owns the scale's connection: the port is opened with the window and let go
// when it closes, so that no port is held and nothing runs between weighings.
//
// A weighing ended with « Terminer » comes out as weighingFinished, carrying the
// record of the pour (the job sheet and the casting journal take it from there).

#include "CastingPlan.h"
#include "PourRecord.h"

#include <QObject>
#include <QPointer>

#include <optional>

class QPushButton;
class QWidget;
class ScaleConnection;
class WeighingDialog;

class GuidedWeighingWindow : public QObject
{
    Q_OBJECT
public:
    // `open` is enabled while a plan is offered; `window` is the parent of the
    // weighing's window.
    GuidedWeighingWindow(QPushButton *open, QWidget *window);

    // Offers `plan` to weigh when it is complete; withdraws it otherwise.
    void offer(const CastingPlan &plan);
    void withdraw();
    bool ready() const { return m_plan.has_value(); }

    // Opens « Pesée guidée » on the plan offered, modal to the main window, with
    // the settings of the last run; nothing while none is offered.
    void open();
    // The window while it is open.
    WeighingDialog *dialog() const;
    // The scale's connection, started while the window is open.
    ScaleConnection *scale() const { return m_scale; }

signals:
    void weighingFinished(const PourRecord &record);

private:
    QPushButton *m_open;
    QWidget *m_window;
    std::optional<CastingPlan> m_plan;
    QPointer<WeighingDialog> m_dialog;
    ScaleConnection *m_scale;
};
