#pragma once

// The two dialogs that the main window owns, on top of the Dialogs seam.

#include <QColor>
#include <QObject>
#include <QString>

// The open-file dialog: one file type and a default extension. Choosing a file
// makes its folder the current working directory.
class OpenDialog : public QObject
{
    Q_OBJECT
public:
    explicit OpenDialog(QObject *parent = nullptr);

    QString Filter;     // e.g. "Fichiers de références de matière (*.ref)"
    QString DefaultExt; // e.g. "ref", appended to a typed name that has none
    QString FileName;   // the file chosen by the last execute() that returned true

    bool execute();
};

// The colour dialog: it opens on the colour it returned last (black the first
// time), not on the colour of the control that asks.
class ColorDialog : public QObject
{
    Q_OBJECT
public:
    explicit ColorDialog(QObject *parent = nullptr);

    QColor Color = Qt::black;

    bool execute();
};
