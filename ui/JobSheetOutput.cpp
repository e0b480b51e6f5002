/*
 * Holds the plan whose job sheet may be printed or saved, with the weighing and the recorded facts
 * that go with it, and builds the sheet from them when one is asked for. offer() replaces the plan
 * and drops a weighing or facts of another job; sheet() lays what remains over the plan's numbers;
 * print() and exportPdf() start from that. The buttons mirror ready(), so a change to m_offered
 * must be followed by enableButtons().
 */
#include "JobSheetOutput.h"

#include "Dialogs.h"
#include "SavePath.h"

#include <QDir>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>

JobSheetOutput::JobSheetOutput(QPushButton *print, QPushButton *exportPdf, QObject *parent)
    : QObject(parent), m_print(print), m_exportPdf(exportPdf)
{
    setObjectName(QStringLiteral("FicheCoulee"));
    enableButtons();
}

void JobSheetOutput::offer(const CastingPlan &plan, const JobSheetMaterial &material)
{
    if (plan.complete())
        m_offered = Offered{plan, material};
    else
        m_offered.reset();
    // Offering the same job again keeps its weighing and facts, while an incomplete plan drops
    // both; withdraw() leaves them in place.
    if (m_weighing && !(plan.complete() && sameJob(plan.job, m_weighing->plan.job)))
        m_weighing.reset();
    if (m_facts && !(plan.complete() && sameJob(plan.job, m_facts->job)))
        m_facts.reset();
    enableButtons();
}

void JobSheetOutput::setWeighing(const PourRecord &record)
{
    if (record.result)
        m_weighing = record;
}

void JobSheetOutput::setRecordedFacts(const CastingJob &job, const QString &operatorName,
                                      const QString &lotA, const QString &lotB)
{
    m_facts = Facts{job, operatorName, lotA, lotB};
}

void JobSheetOutput::withdraw()
{
    m_offered.reset();
    enableButtons();
}

JobSheet JobSheetOutput::sheet() const
{
    if (!m_offered)
        return {};
    JobSheet sheet = makeJobSheet(m_offered->plan, m_offered->material);
    // setWeighing() and setRecordedFacts() do not compare their job with the one offered, so it is
    // done here.
    if (m_weighing && sameJob(m_weighing->plan.job, m_offered->plan.job))
        addWeighing(sheet, *m_weighing);
    if (m_facts && sameJob(m_facts->job, m_offered->plan.job))
        addRecordedFacts(sheet, m_facts->operatorName, m_facts->lotA, m_facts->lotB);
    return sheet;
}

void JobSheetOutput::print()
{
    if (!ready())
        return;
    const JobSheet sheet = this->sheet();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(jobSheetPageSize(QLocale()));
    // The sheet sets its own margins from the paper's edge.
    printer.setFullPage(true);
    printer.setDocName(QStringLiteral("Fiche de coulée - %1").arg(sheet.material));
    // The callback borrows the local sheet, so it must not outlive this call.
    dialogs().printPreview(printer, [&sheet](QPrinter &target) {
        QPainter painter;
        if (painter.begin(&target))
            paintJobSheet(painter, target.pageLayout().fullRect(QPageLayout::Millimeter).size(),
                          sheet);
    });
}

void JobSheetOutput::exportPdf()
{
    if (!ready())
        return;
    const JobSheet sheet = this->sheet();
    // The date is the sheet's own, so the name and the page agree even around midnight.
    const QString suggested =
        QDir::current().filePath(jobSheetFileName(sheet.material, sheet.madeAt.date()));
    const std::optional<QString> path =
        chooseSavePath(QStringLiteral("Documents PDF (*.pdf)"), QStringLiteral("pdf"), suggested);
    if (!path)
        return;
    writeJobSheetPdf(sheet, *path, jobSheetPageSize(QLocale()));
}

void JobSheetOutput::enableButtons()
{
    m_print->setEnabled(ready());
    m_exportPdf->setEnabled(ready());
}
