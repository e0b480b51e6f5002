/*
 * Reads header-less weight frames and decides by time whether the weight is stable. The parser
 * only reports a moving mark; the clock uses it, along with the range of weights seen during the
 * current hold.
 */
#include "PlainFrames.h"

#include "FrameText.h"
#include "ScaleError.h"

#include <algorithm>
#include <cmath>

std::optional<TPlainFrame> parsePlainFrame(std::string_view frame)
{
    std::string_view text = trimEnd(trimStart(frame));
    TPlainFrame plain;
    // The scales of this kind say an overload in one of these forms.
    if (text == "OL" || text == "+OL" || text == "-OL-") {
        plain.Overload = true;
        return plain;
    }
    if (!text.empty() && text.front() == '?') {
        plain.MovingMark = true;
        text.remove_prefix(1);
    } else if (!text.empty() && text.back() == '?') {
        plain.MovingMark = true;
        text.remove_suffix(1);
    }
    const std::optional<TWeightField> field = readWeightField(text);
    if (!field)
        return std::nullopt;
    plain.Field = *field;
    return plain;
}

void checkPlainSettings(const TPlainSettings &settings)
{
    using namespace std::chrono_literals;
    if (settings.Hold < 100ms || settings.Hold > 10s)
        throw ScaleError(scalemsg::HoldOutOfRange);
    // Written as a negated range so that NaN, for which both comparisons are false, is refused
    // too.
    if (!(settings.StepGrams >= 0 && settings.StepGrams <= 10))
        throw ScaleError(scalemsg::StepOutOfRange);
}

TStabilityClock::TStabilityClock(TPlainSettings settings) : m_settings(settings)
{
    checkPlainSettings(m_settings);
}

bool TStabilityClock::weigh(double grams, double frameStepGrams, bool movingMark, TScaleTime now)
{
    if (movingMark) {
        m_holding = false;
        return false;
    }
    const double step = m_settings.StepGrams > 0 ? m_settings.StepGrams : frameStepGrams;
    // These include the new weight, and mean something only while a hold is running; otherwise the
    // branch below starts the range afresh.
    const double low = std::min(m_low, grams), high = std::max(m_high, grams);
    // The step itself is a decimal that a double holds only nearly.
    if (!m_holding || high - low > step * (1 + 1e-9)) {
        // The whole hold's range counts, so slow drift is caught: with a step of 0.01, the weights
        // 10.00, 10.01, 10.02 span 0.02 and the hold restarts at 10.02.
        m_holding = true;
        m_since = now;
        m_low = m_high = grams;
    } else {
        m_low = low;
        m_high = high;
    }
    return now - m_since >= m_settings.Hold;
}
