#pragma once

// The user's settings of the program, in one place: where they are kept and
// every key. One QSettings file (`~/.config/Ovarel/Ovarel.conf` on Linux, the
// registry under Ovarel\Ovarel on Windows), its organisation and program
// names given here rather than to the application, so that no caption of the
// program changes.
//
// Keys are "Group/Key", each word of French starting with a capital:
// "MargesCoulee/Pertes", "Journal/Serveur/Hote". A key that an earlier
// version wrote under another name is still read (readSetting); it is never
// removed, so that an earlier version on the same account still finds it.
//
//     QSettings settings = userSettings();
//     settings.setValue(SettingKey::Tolerance, text);

#include "ServerSettings.h"

#include <QSettings>
#include <QString>
#include <QVariant>

QSettings userSettings();

namespace SettingKey {

// « Marges de coulée »: the texts of the three fields.
inline constexpr char MarginPieces[] = "MargesCoulee/Pieces";
inline constexpr char MarginLosses[] = "MargesCoulee/Pertes";
inline constexpr char MarginUpperResidue[] = "MargesCoulee/ResiduBolSuperieur";

// « Pesée guidée »: the tolerance and the scale's readability.
inline constexpr char Tolerance[] = "PeseeGuidee/Tolerance";
inline constexpr char Readability[] = "PeseeGuidee/Lisibilite";

// « Balance… »: the port and its framing, the protocol, the hold time.
inline constexpr char ScalePort[] = "Balance/Port";
inline constexpr char ScaleBaud[] = "Balance/Vitesse";
inline constexpr char ScaleDataBits[] = "Balance/BitsDeDonnees";
inline constexpr char ScaleParity[] = "Balance/Parite";
inline constexpr char ScaleStopBits[] = "Balance/BitsDeStop";
inline constexpr char ScaleProtocol[] = "Balance/Protocole";
inline constexpr char ScaleHoldMs[] = "Balance/DureeStabiliteMs";

// « Consigner la coulée »: the last operator, and per material (the group
// Journal/Lots/<the name's UTF-8 in hexadecimal>) the last lots and their dates.
inline constexpr char Operator[] = "Journal/Operateur";
inline constexpr char LotsGroup[] = "Journal/Lots";
inline constexpr char LotA[] = "LotA";
inline constexpr char LotAOpened[] = "OuvertureA";
inline constexpr char LotB[] = "LotB";
inline constexpr char LotBOpened[] = "OuvertureB";

// « Serveur… »: the shop's journal server.
inline constexpr char ServerHost[] = "Journal/Serveur/Hote";
inline constexpr char ServerPort[] = "Journal/Serveur/Port";
inline constexpr char ServerDatabase[] = "Journal/Serveur/Base";
inline constexpr char ServerRole[] = "Journal/Serveur/Role";
inline constexpr char ServerTimeoutS[] = "Journal/Serveur/DelaiS";

} // namespace SettingKey

// The value of `key`, else of the name an earlier version gave it, else `fallback`.
QVariant readSetting(const QSettings &settings, const char *key, const QVariant &fallback = {});

// The shop's journal server as the user last set it; no host is the
// workstation's own journal.
ServerSettings loadServerSettings();
void saveServerSettings(const ServerSettings &server);
