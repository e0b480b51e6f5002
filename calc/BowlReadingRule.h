#pragma once

// One reading, one bowl: a scale's weight is taken for a step only once the
// scale has shown that the bowl on its pan is another one than the bowl last
// weighed. Without this, the same stable reading pressed twice (« Valider »,
// then Enter) would give both bowls the same grams.
//
// A weight for step t is taken at once when t is the step last weighed (a
// short bowl topped up, a one-step weighing). Otherwise, since the last weight
// W was entered, the scale must have shown
//   - a stable reading of at most min(5 x readability, W / 2): the pan emptied
//     or tared (a tare pressed on a continuous scale shows as such a reading);
//   - an underload (the pan lifted);
//   - or, while t has no weight yet, a tare or a zero it acknowledged.
// Re-weighing the upper bowl after the lower one (the correction) weighs its
// total, so a tare there would lose what it held: a reading below its last
// weight minus the readability is refused whatever the scale showed.
//
// Every weight entered, typed or read, arms the rule; a typed weight itself is
// the operator's word and is never judged here.

#include <cstddef>
#include <optional>

class GuidedWeighing;

class BowlReadingRule
{
public:
    enum class Verdict
    {
        Take,
        PanNotCleared,  // the scale still shows the bowl last weighed
        UpperBowlTared, // less than the upper bowl held: tared with it on the pan
    };

    // « Recommencer »: nothing weighed, nothing asked of the scale.
    void reset();

    // A weight was entered for `step`, typed or read.
    void weightEntered(std::size_t step, double grams);

    // A reading of the scale: a stable weight, or an underload; `readability`
    // is the weighing's.
    void stableReading(double grams, double readability);
    void underload();
    // The scale acknowledged a tare or a zero.
    void tareAcknowledged();

    // Whether the scale's stable `grams` may be taken for `step` of `weighing`.
    Verdict judge(std::size_t step, double grams, const GuidedWeighing &weighing) const;

private:
    std::optional<std::size_t> m_lastStep;
    double m_lastGrams = 0;
    bool m_cleared = false; // an empty pan or an underload shown since
    bool m_tared = false;   // a tare or zero acknowledged since
};
