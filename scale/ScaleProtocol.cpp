/*
 * Holds what differs between protocols outside frame parsing: the commands to send with their
 * timing, and the names for settings and display. Both name lookups and the way back from a key
 * search one table.
 */
#include "ScaleProtocol.h"

#include "ScaleError.h"

using namespace std::chrono_literals;

namespace {

struct TProtocolNames
{
    TScaleProtocol Protocol;
    std::string_view Key;
    std::string_view Label;
};

// The keys are what the settings store, so changing one makes saved settings unknown. Rows are
// found by value, and their order is free.
constexpr TProtocolNames Names[] = {
    {TScaleProtocol::CommandResponse, "commande-reponse", "Commande–réponse (SI)"},
    {TScaleProtocol::ContinuousHeader, "continu-entete", "Continu, avec en-tête (ST, US)"},
    {TScaleProtocol::ContinuousPlain, "continu-simple", "Continu, simple"},
};

const TProtocolNames &namesOf(TScaleProtocol protocol)
{
    for (const TProtocolNames &n : Names)
        if (n.Protocol == protocol)
            return n;
    // Reached when a protocol has no row above, such as a newly added one.
    throw ScaleError(scalemsg::UnknownProtocol);
}

} // namespace

TScaleTraffic scaleTraffic(TScaleProtocol protocol)
{
    TScaleTraffic traffic;
    if (protocol == TScaleProtocol::CommandResponse) {
        // 8 polls a second; each reply arrives long before the next poll.
        traffic.Poll = "SI\r\n";
        // The default silence of 2000 ms thus spans 16 polls.
        traffic.PollInterval = 125ms;
        traffic.Tare = "T\r\n";
        traffic.Zero = "Z\r\n";
    }
    return traffic;
}

std::string_view protocolKey(TScaleProtocol protocol)
{
    return namesOf(protocol).Key;
}

std::string_view protocolLabel(TScaleProtocol protocol)
{
    return namesOf(protocol).Label;
}

TScaleProtocol protocolFromKey(std::string_view key)
{
    for (const TProtocolNames &n : Names)
        if (n.Key == key)
            return n.Protocol;
    throw ScaleError(scalemsg::UnknownProtocol);
}
