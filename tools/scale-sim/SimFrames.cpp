/*
 * Turns a displayed weight into the text one of three protocols sends, and answers command lines
 * by driving the scale model. weightFrame() converts grams to the format's unit, picks the
 * decimals from the step, then lays out sign, width and stability mark by protocol. replyTo()
 * reuses it for weights and tares, so both print alike. Neither adds the line end; the caller
 * does.
 */
#include "SimFrames.h"

#include <cmath>
#include <cstdio>

namespace {

struct TSimUnit
{
    const char *Name;
    double Grams;     // one of the unit in grams
    int MoreDecimals; // than in grams, for the same readability
};

// The first entry is also what unitOf() falls back on for an unknown name, so grams must stay
// first.
constexpr TSimUnit Units[] = {{"g", 1, 0},          {"kg", 1000, 3},
                              {"mg", 0.001, -3},    {"oz", 28.349523125, 2},
                              {"lb", 453.59237, 3}, {"ct", 0.2, 1}};

const TSimUnit &unitOf(const std::string &name)
{
    for (const TSimUnit &u : Units)
        if (name == u.Name)
            return u;
    return Units[0];
}

int gramDecimals(double step)
{
    // A step of 0.01 gives 2 decimals, 0.05 also 2, and 1 or more gives 0. The 1e-9 keeps a
    // logarithm that lands a hair above 2 from being rounded up to 3.
    return std::max(0, static_cast<int>(std::ceil(-std::log10(step) - 1e-9)));
}

// The value in the format's unit, rounded to its decimals, never "-0".
double shown(const TFrameFormat &format, double grams, int &decimals)
{
    const TSimUnit &unit = unitOf(format.Unit);
    // A 0.01 g step gives 2 + 3 = 5 decimals in kg; in mg, 2 - 3 is raised to 0.
    decimals = std::max(0, gramDecimals(format.Step) + unit.MoreDecimals);
    const double scale = std::pow(10.0, decimals);
    const double v = std::round(grams / unit.Grams * scale) / scale;
    // Negative zero compares equal to zero, so it is replaced here; printf would otherwise show
    // its sign.
    return v == 0 ? 0.0 : v;
}

std::string printed(const char *pattern, int decimals, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, pattern, decimals, value);
    return text;
}

} // namespace

bool simulatedUnit(const std::string &unit)
{
    for (const TSimUnit &u : Units)
        if (unit == u.Name)
            return true;
    return false;
}

std::string weightFrame(const TFrameFormat &format, const TDisplay &display)
{
    int decimals = 0;
    const double value = shown(format, display.Net, decimals);
    switch (format.Protocol) {
    case TScaleProtocol::CommandResponse:
        if (display.Overload)
            return "S +";
        return std::string(display.Stable ? "S S " : "S D ") + printed("%10.*f", decimals, value) +
               " " + format.Unit;
    case TScaleProtocol::ContinuousHeader: {
        if (display.Overload)
            return "OL,+99999.99  g";
        std::string unit = format.Unit;
        // Pads the unit on the left to three characters: "  g", " kg".
        unit.insert(0, unit.size() < 3 ? 3 - unit.size() : 0, ' ');
        return std::string(display.Stable ? "ST," : "US,") + printed("%+09.*f", decimals, value) +
               unit;
    }
    case TScaleProtocol::ContinuousPlain:
        break;
    }
    if (display.Overload)
        return "-OL-";
    // The sign is written apart, ahead of the padding, so it stays in the first column: "+
    // 123.45 g".
    return std::string(value < 0 ? "-" : "+") + printed("%9.*f", decimals, std::abs(value)) + " " +
           format.Unit + (!display.Stable && format.MovingMark ? " ?" : "");
}

std::string replyTo(const std::string &command, TScaleModel &model, const TFrameFormat &format,
                    TSimTime now)
{
    if (command == "SI")
        return weightFrame(format, model.display(now));
    if (command == "T") {
        double tare = 0;
        switch (model.tare(now, tare)) {
        case TKeyResult::Done:
            // substr(4) drops the "S S " of a stable frame, leaving "     13.90 g" to follow "T S
            // ". This holds only for the command–response layout.
            return "T S " + weightFrame(format, {false, tare, true}).substr(4);
        case TKeyResult::Busy:
            return "T I";
        case TKeyResult::Over:
            return "T +";
        case TKeyResult::Under:
            return "T -";
        }
    }
    if (command == "Z") {
        switch (model.zero(now)) {
        case TKeyResult::Done:
            return "Z A";
        case TKeyResult::Busy:
            return "Z I";
        case TKeyResult::Over:
            return "Z +";
        case TKeyResult::Under:
            return "Z -";
        }
    }
    return "ES";
}
