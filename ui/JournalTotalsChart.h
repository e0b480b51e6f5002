#pragma once

// The grams of A and B used per material over the journal's filter, as a
// small bar chart drawn with QPainter: one line per material, its name, then
// a bar for A and a bar for B, each with its grams, all on one scale.
// Screen readers read the same figures as its description.

#include "JournalQuery.h"

#include <QWidget>

class JournalTotalsChart : public QWidget
{
    Q_OBJECT
public:
    explicit JournalTotalsChart(QWidget *parent = nullptr);

    void setTotals(const QList<MaterialTotal> &totals);
    const QList<MaterialTotal> &totals() const { return m_totals; }

    // The chart's figures as text: "Résine PU : A 1234.50 g, B 823.00 g".
    static QString describe(const QList<MaterialTotal> &totals);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MaterialTotal> m_totals;
};
