#pragma once

// Frames of a scale that sends continuously without a header: a signed number
// and a unit, e.g. "+   123.45 g". While the weight moves, some scales add a "?"
// (before the number or after the unit); others never say, so stability is
// decided by time: a weight counts as stable once it has stayed within one
// readability step for the hold time, and never while a "?" is sent.

#include "ScaleReading.h"
#include "WeightField.h"

#include <chrono>
#include <optional>
#include <string_view>

struct TPlainFrame
{
    TWeightField Field;
    bool MovingMark = false; // the frame carried a "?"
    // Over the scale's range: "OL", "+OL" or "-OL-", spaces around; no weight.
    bool Overload = false;
};

// Reads `␣*[?]<weight>[?]␣*` (the weight as readWeightField reads it), or an
// overload, or nothing.
std::optional<TPlainFrame> parsePlainFrame(std::string_view frame);

struct TPlainSettings
{
    // How long the weight must hold to count as stable: 0.1 to 10 s.
    std::chrono::milliseconds Hold{500};
    // The readability step in grams; 0 takes one step of the last digit received.
    double StepGrams = 0;
};

// Throws ScaleError when a setting is out of its range.
void checkPlainSettings(const TPlainSettings &settings);

class TStabilityClock
{
public:
    explicit TStabilityClock(TPlainSettings settings = {});

    // One weight received at `now`, with the readability step of its frame;
    // true when it is stable. Times must not go backwards.
    bool weigh(double grams, double frameStepGrams, bool movingMark, TScaleTime now);

    // A frame that was not a weight: the next weight starts a new hold.
    void reset() { m_holding = false; }

private:
    TPlainSettings m_settings;
    bool m_holding = false;
    TScaleTime m_since{};
    double m_low = 0;
    double m_high = 0;
};
