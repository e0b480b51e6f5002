#pragma once

// The frames a simulated scale sends, each without its CR LF:
//
//   command–response  S S     100.00 g   S D     100.02 g   S +
//                     replies to T: T S      13.90 g / T I / T +
//                     replies to Z: Z A / Z I / Z + / Z -; any other command: ES
//   continu-entete    ST,+00123.45  g    US,+00123.40  g    OL,+99999.99  g
//   continu-simple    +   123.45 g       +   123.40 g ?     -OL-
//
// (the "?" only while moving, and not with --sans-marque; "-OL-" is what a
// display shows over range, and is no frame Ovarel reads).

#include "ScaleModel.h"
#include "ScaleProtocol.h"

#include <string>

struct TFrameFormat
{
    TScaleProtocol Protocol = TScaleProtocol::CommandResponse;
    std::string Unit = "g"; // g, kg, mg, oz, lb, or ct (which Ovarel refuses)
    double Step = 0.01;     // g
    bool MovingMark = true; // continu-simple: "?" while moving
};

// The units the simulator can send in.
bool simulatedUnit(const std::string &unit);

// The frame for what the scale displays.
std::string weightFrame(const TFrameFormat &format, const TDisplay &display);

// A command–response scale's reply to one command line (without its end).
std::string replyTo(const std::string &command, TScaleModel &model, const TFrameFormat &format,
                    TSimTime now);
