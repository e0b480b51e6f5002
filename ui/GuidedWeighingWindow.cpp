/*
 * Keeps at most one complete plan, and the button is enabled only while there is one. offer() and
 * withdraw() change that plan; open() starts the scale, then shows a single dialog built on both.
 * Closing the dialog deletes it, which stops the scale.
 */
#include "GuidedWeighingWindow.h"

#include "ScaleConnection.h"
#include "ScaleSettings.h"
#include "WeighingDialog.h"
#include "WeighingSettingsFields.h"

#include <QPushButton>

GuidedWeighingWindow::GuidedWeighingWindow(QPushButton *open, QWidget *window)
    : QObject(window), m_open(open), m_window(window), m_scale(new ScaleConnection(this))
{
    setObjectName(QStringLiteral("PeseeGuidee"));
    m_open->setEnabled(false);
}

void GuidedWeighingWindow::offer(const CastingPlan &plan)
{
    if (plan.complete())
        m_plan = plan;
    else
        m_plan.reset();
    m_open->setEnabled(ready());
}

void GuidedWeighingWindow::withdraw()
{
    m_plan.reset();
    m_open->setEnabled(false);
}

WeighingDialog *GuidedWeighingWindow::dialog() const
{
    return m_dialog;
}

void GuidedWeighingWindow::open()
{
    if (!ready())
        return;
    // The QPointer turns null once the closed dialog is deleted, so this branch runs only while
    // one still exists.
    if (m_dialog) {
        m_dialog->raise();
        m_dialog->activateWindow();
        return;
    }
    // Shown without a loop of its own: modal all the same, the plan cannot
    // change under the weighing.
    m_scale->start(loadScaleSettings());
    auto *dialog = new WeighingDialog(*m_plan, loadWeighingSettings(), m_scale, m_window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Tied to destruction, not to weighingFinished, so closing without finishing a weighing stops
    // the scale too.
    connect(dialog, &QObject::destroyed, m_scale, &ScaleConnection::stop);
    dialog->setWindowModality(Qt::ApplicationModal);
    connect(dialog, &WeighingDialog::weighingFinished, this,
            &GuidedWeighingWindow::weighingFinished);
    m_dialog = dialog;
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}
