/*
 * Decides whether a scale reading may count for another bowl, from flags that each entered weight
 * clears and that later scale events set.
 */
#include "BowlReadingRule.h"

#include "GuidedWeighing.h"

#include <algorithm>

namespace {

// An empty pan reads at most this many readability steps.
constexpr double EmptyPanSteps = 5;
constexpr double Slack = 1e-9;

} // namespace

void BowlReadingRule::reset()
{
    m_lastStep.reset();
    m_lastGrams = 0;
    m_cleared = m_tared = false;
}

void BowlReadingRule::weightEntered(std::size_t step, double grams)
{
    m_lastStep = step;
    m_lastGrams = grams;
    m_cleared = m_tared = false;
}

// With a readability of 0.01 g the limit is 0.05 g after a 100 g bowl, but 0.03 g after one of
// 0.06 g: the half keeps a tiny bowl from passing for an empty pan.
void BowlReadingRule::stableReading(double grams, double readability)
{
    if (m_lastStep && grams <= std::min(EmptyPanSteps * readability, m_lastGrams / 2) + Slack)
        m_cleared = true;
}

void BowlReadingRule::underload()
{
    m_cleared = true;
}

void BowlReadingRule::tareAcknowledged()
{
    m_tared = true;
}

BowlReadingRule::Verdict BowlReadingRule::judge(std::size_t step, double grams,
                                                const GuidedWeighing &weighing) const
{
    if (!m_lastStep || step >= weighing.steps().size())
        return Verdict::Take;
    if (step == *m_lastStep)
        return Verdict::Take;
    const WeighingStep &target = weighing.steps()[step];
    const double readability = weighing.settings().readabilityGrams;
    // The upper bowl weighed again holds at least what it held.
    if (step == 0 && target.weight && grams < *target.weight - readability - Slack)
        return Verdict::UpperBowlTared;
    // Tested after the upper bowl's check, so that a cleared pan does not excuse a loss there. A
    // tare alone is not enough for a step that already has a weight.
    if (m_cleared || (m_tared && !target.weight))
        return Verdict::Take;
    return Verdict::PanNotCleared;
}
