#pragma once

// The job sheet of the result shown: offered for a complete plan only, printed
// through the print preview or saved as a PDF. The window owns one, hands it
// each plan its result page shows, and forwards the clicks of the two buttons,
// whose state it keeps; it never calls the window.

#include "CastingPlan.h"
#include "JobSheet.h"

#include <QObject>

#include <optional>

class QPushButton;

class JobSheetOutput : public QObject
{
    Q_OBJECT
public:
    // `print` and `exportPdf` are enabled while a sheet is offered.
    JobSheetOutput(QPushButton *print, QPushButton *exportPdf, QObject *parent);

    // Offers the sheet of `plan` with `material` when the plan is complete;
    // withdraws any sheet otherwise, so that a sheet never carries numbers that
    // the result page does not show. A plan other than the weighed one clears
    // the weighing.
    void offer(const CastingPlan &plan, const JobSheetMaterial &material);
    void withdraw();

    bool ready() const { return m_offered.has_value(); }

    // A weighing ended: the sheet of its plan carries what was really weighed,
    // until another plan is offered. A record without a result is ignored.
    void setWeighing(const PourRecord &record);
    bool hasWeighing() const { return m_weighing.has_value(); }
    // An entry of `job` was recorded: while that job's sheet is offered it
    // carries the entry's operator and lots.
    void setRecordedFacts(const CastingJob &job, const QString &operatorName,
                          const QString &lotA, const QString &lotB);
    // The sheet offered, dated now. Only valid while ready().
    JobSheet sheet() const;

    // The print preview of the sheet; nothing while none is offered.
    void print();
    // Asks where to save the sheet as a PDF (always a ".pdf" file, replaced
    // only after a question) and writes it; nothing while none is offered.
    // Throws JobSheetError when the file cannot be written.
    void exportPdf();

private:
    struct Offered
    {
        CastingPlan plan;
        JobSheetMaterial material;
    };

    void enableButtons();

    QPushButton *m_print;
    QPushButton *m_exportPdf;
    std::optional<Offered> m_offered;
    std::optional<PourRecord> m_weighing;
    struct Facts
    {
        CastingJob job;
        QString operatorName;
        QString lotA;
        QString lotB;
    };
    std::optional<Facts> m_facts;
};
