#pragma once

// The job sheet: one printed page with what the operator needs beside the
// casting machine. Its texts are made from the casting plan the result page
// shows, with the same number texts, so that every number on paper is the one
// shown on screen. Drawing needs no window and no printer: any paged device
// will do (a printer, a PDF writer).

#include "CastingPlan.h"
#include "PourRecord.h"

#include <QColor>
#include <QDateTime>
#include <QPageSize>
#include <QString>
#include <QStringList>

#include <stdexcept>

class QLocale;
class QPainter;

// What a bowl receives: the part's letter and its grams, as on screen.
struct JobSheetBowl
{
    QString part;  // "A" or "B"
    QString grams; // e.g. "3.96 g": the plan's, or after a weighing the real grams
    // After a weighing, the plan's grams, printed small beside the real ones
    // ("(B : 2.64 g au plan)"); empty before.
    QString planned{};
    // The lot of the part, once an entry of the plan was recorded with one.
    QString lot{};
};

// A labelled line of the sheet, e.g. "Pièces :" and "2".
struct JobSheetRow
{
    QString label;
    QString value;
};

struct JobSheet
{
    QDateTime madeAt;

    // The material.
    QString material; // its name
    QString density;  // e.g. "1.10 kg / dm^3"
    int percentA = 0; // by weight
    int percentB = 0;
    QColor colour = Qt::white;
    bool transparent = false;

    // The volume and where it comes from.
    QString volume;       // e.g. "6000.00 mm^3"
    QString volumeSource; // e.g. "Prisme : longueur 10 mm, ..."; empty = not shown
    QString modelFile;    // the 3-D model's file name; empty = not shown
    // The number of parts and the margins, one row each, the weight to
    // prepare with them last; empty = not shown.
    QList<JobSheetRow> marginRows;

    QString weight; // the weight to prepare, e.g. "6.60 g"
    // The grams of A and B together, a row of the margins; empty = not shown.
    QString total;
    JobSheetBowl upper;
    JobSheetBowl lower;

    // One sentence per entry, as the material page shows them.
    QStringList description;
    QStringList applications;
    QString reminder1;
    QString reminder2;

    // What was really weighed, once a weighing of this plan ended: the real
    // grams of each bowl, the ratio error and whether it is within the
    // tolerance; empty = not shown, the sheet then as without a weighing.
    QList<JobSheetRow> weighingRows;

    // Once an entry of this plan is recorded: who weighed, printed in
    // « Opérateur (initiales) : », and the lots; empty = the lines are left
    // blank, to be filled in by hand.
    QString operatorName;
};

// What the sheet carries besides the plan, as the window shows it: the
// material's colour, transparency, description and applications, and the
// reminder that does not depend on the plan.
struct JobSheetMaterial
{
    QColor colour = Qt::white;
    bool transparent = false;
    QStringList description;
    QStringList applications;
    QString otherReminder;
};

// The sheet of a complete plan, dated now. Its numbers are made from the
// plan's as the result page makes them; the volume and the density are the
// job's texts, as the result page shows them.
JobSheet makeJobSheet(const CastingPlan &plan, const JobSheetMaterial &material);

// The rows of a finished weighing, as the sheet carries them; none before
// « Terminer ».
QList<JobSheetRow> jobSheetWeighingRows(const PourRecord &record);

// A finished weighing on the sheet of its plan: its rows, and beside each
// bowl the grams really weighed in large type, the plan's in small type.
void addWeighing(JobSheet &sheet, const PourRecord &record);

// An entry of the sheet's plan recorded: its operator and lots on the sheet.
void addRecordedFacts(JobSheet &sheet, const QString &operatorName, const QString &lotA,
                      const QString &lotB);

// Where the volume came from, as the sheet says it ("Prisme : longueur 10 mm,
// largeur 20 mm, hauteur 30 mm", "Volume connu"...); empty when the volume page
// was never left. The mould of a master names its file and its box: "Moule
// silicone de « maitre.stl », boîte intérieure 70 × 60 × 40 mm".
QString volumeSourceText(const VolumeSource &source);

// A mould box's inner size as the window and the sheet show it: "70 × 60 × 40 mm".
QString mouldBoxText(const MouldBoxSides &box);

// The message of a sheet that could not be written; it is the text shown.
class JobSheetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The paper of the sheet: Letter where the locale's paper is Letter, A4 elsewhere.
QPageSize jobSheetPageSize(const QLocale &locale);

// The file name offered for the sheet's PDF: the material's name and the date,
// e.g. "Résine PU 60-40 2026-12-16.pdf". Characters that a file name cannot hold
// on any common system are replaced by "_", and a very long name is shortened
// so that the whole stays within 255 bytes.
QString jobSheetFileName(const QString &material, const QDate &date);

// How the sheet was laid out on its page.
struct JobSheetLayout
{
    // True when everything stood on the page with nothing cut off.
    bool complete = true;
    // The type size (points) that the description and applications got: they
    // shrink, down to 9 pt, to keep the sheet on one page; past that the
    // drawing of the bowls gives up room.
    qreal freeTextPoints = 0;
};

// Draws the sheet on the painter's device, whose whole page is `paperSize`
// (the painter starts in device pixels at the page's top-left corner).
JobSheetLayout paintJobSheet(QPainter &painter, const QSizeF &paperMillimetres,
                             const JobSheet &sheet);

// Writes the sheet as a one-page PDF at `path`. The file is replaced only once
// the whole PDF is written: on failure a file that was there is left as it was,
// and JobSheetError tells why.
void writeJobSheetPdf(const JobSheet &sheet, const QString &path, const QPageSize &pageSize);
