#pragma once

// The load on a simulated scale over time: pours at a set rate, a settling
// time, noise while the weight moves, the tare and zero keys, the capacity.

#include <chrono>
#include <random>

using TSimClock = std::chrono::steady_clock;
using TSimTime = TSimClock::time_point;

struct TModelSettings
{
    double Rate = 5;        // g/s, > 0
    double Noise = 0.05;    // g either way while the weight moves
    double Settle = 1.0;    // s from the end of a pour to a stable weight
    double Step = 0.01;     // the readability, g
    double Capacity = 2000; // g above the zero point; beyond it, overload
    bool NeverStable = false;
    unsigned Seed = 1;
};

struct TDisplay
{
    bool Overload = false;
    double Net = 0; // g, noise included, not yet rounded to the step
    bool Stable = false;
};

// What a tare or zero key did.
enum class TKeyResult
{
    Done,
    Busy,  // the weight moves
    Over,  // overload, or above the zero range
    Under, // below the zero range
};

class TScaleModel
{
public:
    TScaleModel(TModelSettings settings, TSimTime now);

    // Pours (or takes away) at the rate until the display shows `net` grams.
    void pourTo(double net, TSimTime now);
    // When the pour under way reaches half its way.
    TSimTime pourMidpoint() const;

    bool stable(TSimTime now) const;
    bool overloaded(TSimTime now) const;
    // What the display shows now; draws new noise while the weight moves.
    TDisplay display(TSimTime now);

    // The scale's tare: only when stable and not overloaded. `tare` gets the tare in g.
    TKeyResult tare(TSimTime now, double &tare);
    // The scale's zero: only when stable and within ±2 % of the capacity of the
    // zero point set at power-on.
    TKeyResult zero(TSimTime now);
    // The operator's tare key: takes the load as it is, moving or not.
    void tareNow(TSimTime now);

    const TModelSettings &settings() const { return m_settings; }

private:
    double load(TSimTime now) const; // g on the pan, from the power-on zero

    TModelSettings m_settings;
    std::mt19937 m_random;
    bool m_flip = false;
    double m_from = 0, m_to = 0;
    TSimTime m_start, m_end;
    double m_zero = 0; // load at the zero point
    double m_tare = 0; // load on the tare, from the zero point
};
