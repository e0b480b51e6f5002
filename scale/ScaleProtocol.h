#pragma once

// The protocols a scale may speak, and what the serial driver sends to each.

#include <chrono>
#include <string>
#include <string_view>

enum class TScaleProtocol
{
    CommandResponse,  // polled with SI; T tares, Z zeroes
    ContinuousHeader, // sends ST,/US,/OL,/EC, frames on its own
    ContinuousPlain,  // sends a number and a unit on its own; stability decided by time
};

inline constexpr TScaleProtocol AllScaleProtocols[] = {TScaleProtocol::CommandResponse,
                                                       TScaleProtocol::ContinuousHeader,
                                                       TScaleProtocol::ContinuousPlain};

// What the driver sends to a scale of one protocol, and how long it waits.
struct TScaleTraffic
{
    // Sent every PollInterval; empty when the scale sends on its own. SI gives the
    // weight at once, settled or not (S would wait for stability, and a pour would
    // look like a dead scale).
    std::string Poll;
    std::chrono::milliseconds PollInterval{0};
    // Nothing readable for this long (see TScaleReader::silent): the scale is gone.
    std::chrono::milliseconds Silence{2000};
    // The commands of the « Tarer » and « Zéro » buttons; empty when the protocol
    // has none.
    std::string Tare;
    std::string Zero;
};

TScaleTraffic scaleTraffic(TScaleProtocol protocol);

// The name kept in the settings ("commande-reponse", "continu-entete",
// "continu-simple"), and back. An unknown name throws ScaleError.
std::string_view protocolKey(TScaleProtocol protocol);
TScaleProtocol protocolFromKey(std::string_view key);

// The French name shown in the settings dialog.
std::string_view protocolLabel(TScaleProtocol protocol);
