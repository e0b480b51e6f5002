// One reading, one bowl: when the scale's weight may be taken for a step, from
// what the scale showed since the last weight was entered.

#include "BowlReadingRule.h"
#include "GuidedWeighing.h"

#include "CalcTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Verdict = BowlReadingRule::Verdict;

enum class What
{
    Enter,     // a weight entered for `step` (the weighing takes it too)
    Stable,    // a stable reading of `grams`
    Underload, // the pan lifted
    Tare,      // a tare or zero acknowledged
};

struct Event
{
    What what;
    // Read for Enter only; `grams` is read for Enter and Stable. Lifted and Tared leave both at
    // zero.
    std::size_t step = 0;
    double grams = 0;
};

struct RuleCase
{
    // Becomes part of the GoogleTest name through rowName, so it must be unique in the table and
    // hold only letters, digits and underscores.
    std::string Name;
    std::vector<Event> Events;
    // The step and weight put to judge() once all the events have been played.
    std::size_t Step;
    double Grams;
    Verdict Expected;
    bool AOnTop = true;
};

Event entered(std::size_t step, double grams)
{
    return {What::Enter, step, grams};
}
Event stable(double grams)
{
    return {What::Stable, 0, grams};
}
const Event Lifted{What::Underload};
const Event Tared{What::Tare};

class Rule : public testing::TestWithParam<RuleCase>
{
};

// 500 000 mm^3 at 1.10 and 60/40: 330 g of A in the upper bowl, 220 g of B;
// the scale reads 0.1 g, so an empty pan is at most 0.5 g.
TEST_P(Rule, Judges)
{
    // Plays the events in order on a fresh weighing and a fresh rule, then asks for one verdict.
    // Only that last question is checked, not the state between events.
    const RuleCase &c = GetParam();
    GuidedWeighing weighing(makeCastingPlan(job("500000", "1.10", 60, 40, c.AOnTop)), {});
    BowlReadingRule rule;
    for (const Event &e : c.Events) {
        switch (e.what) {
        case What::Enter:
            // Both objects must hear of an entry: judge() is handed the weighing as well, and a
            // correction is judged against a bowl that has already been weighed.
            weighing.enterWeight(e.step, e.grams, WeightSource::Scale);
            rule.weightEntered(e.step, e.grams);
            break;
        case What::Stable:
            rule.stableReading(e.grams, weighing.settings().readabilityGrams);
            break;
        case What::Underload:
            rule.underload();
            break;
        // A tare clears the pan for a step not yet weighed, but not for a correction: after 330 g
        // and 230 g are entered, a tare followed by 340 g for step 0 still gives PanNotCleared.
        case What::Tare:
            rule.tareAcknowledged();
            break;
        }
    }
    EXPECT_EQ(rule.judge(c.Step, c.Grams, weighing), c.Expected);
}

// The limit for an empty pan depends on the last weight entered: after 330 g, a stable 0.5 g
// clears it and 0.6 g does not; after 0.8 g, 0.4 g clears it and 0.5 g does not. The order of
// events matters, since a clearing seen before the entry does not count. The step just entered can
// be taken again at once, as when 300 g is topped up to 330 g. When an upper bowl of 330 g is
// corrected, 230 g or 3.4 g gives UpperBowlTared, while 329.9 g, one 0.1 g step under, is taken.
INSTANTIATE_TEST_SUITE_P(
    BowlReadingRule, Rule,
    testing::Values(
        RuleCase{"FirstWeightOfAll", {}, 0, 330, Verdict::Take},
        RuleCase{"SameReadingForTheNextBowl", {entered(0, 330), stable(330)}, 1, 330,
                 Verdict::PanNotCleared},
        RuleCase{"ATypedWeightArmsItToo", {entered(0, 330)}, 1, 330, Verdict::PanNotCleared},
        RuleCase{"PanEmptied", {entered(0, 330), stable(330), stable(0)}, 1, 220, Verdict::Take},
        RuleCase{"NegativeAfterLiftingATaredBowl", {entered(0, 330), stable(-12.3)}, 1, 220,
                 Verdict::Take},
        RuleCase{"FiveStepsIsEmpty", {entered(0, 330), stable(0.5)}, 1, 220, Verdict::Take},
        RuleCase{"MoreThanFiveStepsIsABowl", {entered(0, 330), stable(0.6)}, 1, 220,
                 Verdict::PanNotCleared},
        RuleCase{"HalfOfASmallWeightIsTheLimit", {entered(0, 0.8), stable(0.5)}, 1, 0.8,
                 Verdict::PanNotCleared},
        RuleCase{"UnderHalfOfASmallWeight", {entered(0, 0.8), stable(0.4)}, 1, 0.8,
                 Verdict::Take},
        RuleCase{"Underload", {entered(0, 330), Lifted}, 1, 220, Verdict::Take},
        RuleCase{"TareForAStepNotWeighed", {entered(0, 330), Tared}, 1, 220, Verdict::Take},
        RuleCase{"EmptiedBeforeTheWeightCountsNot", {stable(0), entered(0, 330)}, 1, 330,
                 Verdict::PanNotCleared},
        RuleCase{"TareBeforeTheWeightCountsNot", {Tared, entered(0, 330)}, 1, 330,
                 Verdict::PanNotCleared},
        RuleCase{"ShortBowlToppedUp", {entered(0, 330), stable(0), entered(1, 200)}, 1, 220,
                 Verdict::Take},
        RuleCase{"UpperBowlToppedUp", {entered(0, 300)}, 0, 330, Verdict::Take},
        // B poured over at 230 g: 3.33 g of A to add to the upper bowl.
        RuleCase{"CorrectionWithTheLowerBowlStillOn",
                 {entered(0, 330), stable(0), entered(1, 230)}, 0, 230, Verdict::UpperBowlTared},
        RuleCase{"CorrectionOnALowerBowlHeavierThanTheUpper",
                 {entered(0, 330), stable(0), entered(1, 340)}, 0, 340, Verdict::PanNotCleared},
        RuleCase{"CorrectionAfterATareCountsNot",
                 {entered(0, 330), stable(0), entered(1, 230), Tared}, 0, 340,
                 Verdict::PanNotCleared},
        RuleCase{"CorrectionTaredWithTheUpperBowlOn",
                 {entered(0, 330), stable(0), entered(1, 230), stable(0)}, 0, 3.4,
                 Verdict::UpperBowlTared},
        RuleCase{"CorrectionOneStepUnderIsTaken",
                 {entered(0, 330), stable(0), entered(1, 230), stable(0)}, 0, 329.9, Verdict::Take},
        RuleCase{"CorrectionPutBackAndAdded",
                 {entered(0, 330), stable(0), entered(1, 230), Lifted}, 0, 333.4, Verdict::Take}),
    rowName<RuleCase>);

// The weighing is never told of the 330 g, so the first verdict comes from what the rule itself
// remembers, which is what reset() has to clear.
TEST(BowlReadingRule, ResetForgetsEverything)
{
    GuidedWeighing weighing(makeCastingPlan(job("500000", "1.10", 60, 40, true)), {});
    BowlReadingRule rule;
    rule.weightEntered(0, 330);
    EXPECT_EQ(rule.judge(1, 330, weighing), Verdict::PanNotCleared);
    rule.reset();
    EXPECT_EQ(rule.judge(0, 330, weighing), Verdict::Take);
}

} // namespace
