/*
 * Makes the mould dialog when it is first asked for, shows that same one at later openings and
 * relays its volumeUsed as `used`.
 */
#include "SiliconeMould.h"

#include "MouldDialog.h"

#include <QComboBox>
#include <QPushButton>
#include <QWidget>

SiliconeMould::SiliconeMould(QWidget *window) : QObject(window), m_window(window)
{
    setObjectName(QStringLiteral("MouleSilicone"));
}

void SiliconeMould::openWindow(const QString &unit)
{
    if (!m_dialog) {
        m_dialog = new MouldDialog(m_window);
        // Set before show(), since a change of modality has no effect on a window already visible.
        m_dialog->setWindowModality(Qt::WindowModal);
        connect(m_dialog, &MouldDialog::volumeUsed, this, &SiliconeMould::used);
    }
    // The page's unit, unless the dialog shows a mould of its own.
    if (!m_dialog->ButtonUtiliser->isEnabled())
        m_dialog->ComboBoxUnite->setCurrentText(unit);
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}
