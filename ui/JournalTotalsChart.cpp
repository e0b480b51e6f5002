/*
 * Draws the A and B totals of each material as paired horizontal bars and keeps a text version of
 * them for screen readers. setTotals stores the list, from which sizeHint derives the height and
 * paintEvent the picture, while describe turns the same list into the accessible description. Both
 * the height and the painting build on barHeight and the spacing constants, so a layout change
 * must be made in both.
 */
#include "JournalTotalsChart.h"

#include "NumberText.h"

#include <QPainter>

#include <algorithm>

namespace {

constexpr int Margin = 6;
constexpr int NameWidth = 150;
constexpr int ValueWidth = 110;
constexpr int MaterialGap = 8;

// A bar is as high as a line of its font, so that its grams fit beside it.
int barHeight(const QFontMetrics &metrics)
{
    return metrics.height() + 2;
}

const QColor ColourA(0x2F, 0x6D, 0xB5);
const QColor ColourB(0xD9, 0x82, 0x2B);

QString grams(double value)
{
    return QString::fromStdString(realToStr(value)) + QStringLiteral(" g");
}

} // namespace

JournalTotalsChart::JournalTotalsChart(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(QStringLiteral("Grammes de A et B par matière"));
    // Gives screen readers "Aucune entrée" until the first setTotals.
    setAccessibleDescription(describe({}));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString JournalTotalsChart::describe(const QList<MaterialTotal> &totals)
{
    if (totals.isEmpty())
        return QStringLiteral("Aucune entrée");
    QStringList lines;
    // The three-string arg fills its places in one pass, so a material name containing "%2" is
    // kept as typed.
    for (const MaterialTotal &t : totals)
        lines.append(
            QStringLiteral("%1 : A %2, B %3").arg(t.material, grams(t.gramsA), grams(t.gramsB)));
    return lines.join(QStringLiteral(" ; "));
}

void JournalTotalsChart::setTotals(const QList<MaterialTotal> &totals)
{
    m_totals = totals;
    setAccessibleDescription(describe(totals));
    // The vertical policy is Fixed, so the layout must ask for sizeHint again when the number of
    // materials changes.
    updateGeometry();
    update();
}

QSize JournalTotalsChart::sizeHint() const
{
    // An empty list still reserves one line, for the "Aucune entrée" text.
    const int lines = std::max<int>(1, int(m_totals.size()));
    const int lineHeight = 2 * barHeight(fontMetrics()) + MaterialGap;
    return {NameWidth + 2 * ValueWidth + 2 * Margin, 2 * Margin + lines * lineHeight};
}

void JournalTotalsChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().color(QPalette::Text));
    if (m_totals.isEmpty()) {
        painter.drawText(rect().adjusted(Margin, Margin, -Margin, -Margin),
                         Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Aucune entrée"));
        return;
    }
    double largest = 0;
    for (const MaterialTotal &t : m_totals)
        largest = std::max({largest, t.gramsA, t.gramsB});
    // Keeps ValueWidth free right of the longest bar for its grams; at the hinted width of 382
    // this leaves 110 pixels.
    const int barSpace = std::max(10, width() - NameWidth - ValueWidth - 2 * Margin);
    const QFontMetrics metrics(font());
    const int bar = barHeight(metrics);
    int y = Margin;
    for (const MaterialTotal &t : m_totals) {
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(QRect(Margin, y, NameWidth - Margin, 2 * bar),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(t.material, Qt::ElideRight, NameWidth - Margin));
        const struct
        {
            const char *part;
            double grams;
            QColor colour;
        } parts[] = {{"A", t.gramsA, ColourA}, {"B", t.gramsB, ColourB}};
        int barY = y;
        for (const auto &part : parts) {
            // Rounds to the nearest pixel: with 110 pixels and a largest of 1234.5 g, 823 g gives
            // 73. Negative grams count as 0, and an all-zero list skips the division.
            const int length =
                largest > 0 ? int(barSpace * std::max(0.0, part.grams) / largest + 0.5) : 0;
            // A zero amount still shows as a one-pixel mark.
            painter.fillRect(QRect(Margin + NameWidth, barY + 1, std::max(1, length), bar - 2),
                             part.colour);
            painter.setPen(palette().color(QPalette::Text));
            painter.drawText(
                QRect(Margin + NameWidth + length + 4, barY, ValueWidth, bar),
                Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("%1 %2").arg(QLatin1String(part.part), grams(part.grams)));
            barY += bar;
        }
        y += 2 * bar + MaterialGap;
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Text), 1, Qt::DotLine));
        // The outline is drawn one pixel beyond the rectangle's size, hence the -1 to keep it
        // inside the widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}
