#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

// The one error of the scale subsystem. Its message is the French text shown to
// the operator, as are the texts below: every status, error and reason the scale
// readers give comes from this one place.
class ScaleError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace scalemsg {
inline constexpr const char *Stable = "stable";
inline constexpr const char *Moving = "en mouvement";
inline constexpr const char *Busy = "balance occupée";
inline constexpr const char *Overload = "surcharge";
inline constexpr const char *Underload = "sous-charge";
inline constexpr const char *SyntaxError = "erreur de commande : commande inconnue (ES)";
inline constexpr const char *TransmissionError = "erreur de transmission (ET)";
inline constexpr const char *LogicalError = "erreur de commande : refusée par la balance (EL)";
inline constexpr const char *TareDone = "tare faite";
inline constexpr const char *TareBusy = "tare refusée : balance occupée";
inline constexpr const char *TareOver = "tare refusée : surcharge";
inline constexpr const char *TareUnder = "tare refusée : sous-charge";
inline constexpr const char *ZeroDone = "zéro fait";
inline constexpr const char *ZeroBusy = "zéro refusé : balance occupée";
inline constexpr const char *ZeroOver = "zéro refusé : au-dessus de la plage du zéro";
inline constexpr const char *ZeroUnder = "zéro refusé : au-dessous de la plage du zéro";
// Why a line of the test view gives no reading.
inline constexpr const char *Unreadable = "trame illisible";
inline constexpr const char *CutOff = "trame coupée";
inline constexpr const char *EmptyLine = "ligne vide";
inline constexpr const char *FirstAfterOpen =
    "première trame après l'ouverture du port, peut-être coupée : ignorée";
inline constexpr const char *UnknownProtocol = "protocole de balance inconnu";
inline constexpr const char *HoldOutOfRange =
    "la durée de stabilité doit être comprise entre 0.1 et 10 s";
inline constexpr const char *StepOutOfRange =
    "la précision de lecture doit être comprise entre 0 et 10 g";

// « unité non prise en charge « ct » »: the unit is named as it was received.
inline std::string unsupportedUnit(std::string_view unit)
{
    return "unité non prise en charge « " + std::string(unit) + " »";
}

// « erreur de la balance (E01) », for the error codes a scale sends on its own.
inline std::string scaleErrorCode(std::string_view code)
{
    return "erreur de la balance (" + std::string(code) + ")";
}
} // namespace scalemsg
