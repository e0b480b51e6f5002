/*
 * Computes a simulated weight from the time its caller passes in, keeping no clock of its own.
 * pourTo() sets a straight ramp from the present load to a target, and load() reads that ramp;
 * stability, overload, display, tare and zero all rest on it. Loads count from the power-on zero,
 * and m_zero and m_tare are the offsets that turn them into a net weight.
 */
#include "ScaleModel.h"

#include <algorithm>
#include <cmath>

namespace {

std::chrono::nanoseconds seconds(double s)
{
    return std::chrono::nanoseconds(static_cast<long long>(s * 1e9));
}

} // namespace

TScaleModel::TScaleModel(TModelSettings settings, TSimTime now)
    : m_settings(settings), m_random(settings.Seed), m_start(now - seconds(settings.Settle)),
      m_end(m_start)
{
    // Switched on long ago: empty and settled.
}

void TScaleModel::pourTo(double net, TSimTime now)
{
    // Read before the ramp changes, since load() uses m_to, m_start and m_end: a new pour goes on
    // from where a cut-short one had got.
    m_from = load(now);
    // With a 13.9 g tare, a net of 100 aims at 113.9 g on the pan.
    m_to = net + m_zero + m_tare;
    m_start = now;
    m_end = now + seconds(std::abs(m_to - m_from) / m_settings.Rate);
}

TSimTime TScaleModel::pourMidpoint() const
{
    return m_start + (m_end - m_start) / 2;
}

double TScaleModel::load(TSimTime now) const
{
    if (now >= m_end)
        return m_to;
    const double poured = std::chrono::duration<double>(now - m_start).count() * m_settings.Rate;
    return m_to >= m_from ? std::min(m_to, m_from + poured) : std::max(m_to, m_from - poured);
}

bool TScaleModel::stable(TSimTime now) const
{
    return !m_settings.NeverStable && now >= m_end + seconds(m_settings.Settle);
}

bool TScaleModel::overloaded(TSimTime now) const
{
    // The tare counts towards the capacity: with 2000 g and a 500 g tare, overload starts above
    // 1500 g net.
    return load(now) - m_zero > m_settings.Capacity;
}

TDisplay TScaleModel::display(TSimTime now)
{
    TDisplay d;
    d.Overload = overloaded(now);
    d.Stable = stable(now);
    d.Net = load(now) - m_zero - m_tare;
    if (m_settings.NeverStable) {
        // Two steps either way, by turns: never within one step for long.
        const double swing = std::max(m_settings.Noise, 2 * m_settings.Step);
        d.Net += (m_flip = !m_flip) ? swing : -swing;
    } else if (!d.Stable && m_settings.Noise > 0) {
        std::uniform_real_distribution<double> noise(-m_settings.Noise, m_settings.Noise);
        d.Net += noise(m_random);
    }
    return d;
}

TKeyResult TScaleModel::tare(TSimTime now, double &tare)
{
    if (overloaded(now))
        return TKeyResult::Over;
    if (!stable(now))
        return TKeyResult::Busy;
    tareNow(now);
    tare = m_tare;
    return TKeyResult::Done;
}

TKeyResult TScaleModel::zero(TSimTime now)
{
    if (!stable(now))
        return TKeyResult::Busy;
    // 2000 g of capacity gives 40 g either way, measured from power-on, so that repeated zeroing
    // cannot creep further.
    const double fromPowerOn = load(now), range = 0.02 * m_settings.Capacity;
    if (fromPowerOn > range)
        return TKeyResult::Over;
    if (fromPowerOn < -range)
        return TKeyResult::Under;
    m_zero = fromPowerOn;
    m_tare = 0;
    return TKeyResult::Done;
}

void TScaleModel::tareNow(TSimTime now)
{
    m_tare = load(now) - m_zero;
}
