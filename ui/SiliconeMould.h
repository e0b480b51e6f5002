#pragma once

// The silicone mould as the main window owns it: the dialog « Moule silicone »,
// made at its first opening and kept with what it shows. The window hears
// `used` and puts the silicone's volume into « Volume connu ».

#include "ModelReader.h"

#include <QObject>
#include <QString>

class MouldDialog;
class QWidget;

class SiliconeMould : public QObject
{
    Q_OBJECT
public:
    // `window` is the main window, parent of the dialog.
    explicit SiliconeMould(QWidget *window);

    // Shows the dialog, window-modal, its files read in `unit` unless one is
    // chosen in it; returns at once.
    void openWindow(const QString &unit);
    // The dialog, once opened.
    MouldDialog *window() const { return m_dialog; }

signals:
    // « Utiliser ce volume »: the master's file name and its mould.
    void used(const QString &fileName, const TModelMould &mould);

private:
    QWidget *m_window;
    MouldDialog *m_dialog = nullptr;
};
