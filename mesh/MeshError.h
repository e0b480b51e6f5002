#pragma once

#include <stdexcept>
#include <string>

// The one error of the model reader. Its message is the French reason shown to
// the user after the file's name ("format non reconnu", "fichier vide"...).
class MeshError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

namespace meshmsg {
inline constexpr const char *Unrecognised = "format non reconnu";
inline constexpr const char *Empty = "fichier vide";
inline constexpr const char *NoTriangle = "aucun triangle";
inline constexpr const char *NotFound = "fichier introuvable";
inline constexpr const char *Unreadable = "lecture impossible";
inline constexpr const char *TooLarge = "modèle trop grand";
inline constexpr const char *BadUnit = "unité du fichier inconnue";
inline constexpr const char *NoVolume = "volume nul";
inline constexpr const char *TriangleStrips =
    "bandes de triangles (tristrips) non prises en charge : enregistrez le PLY en triangles";
inline constexpr const char *BeamLattice = "treillis de poutres 3MF non pris en charge";
inline constexpr const char *Extension = "extension 3MF non prise en charge";
inline constexpr const char *MissingPart = "partie du modèle introuvable";
inline constexpr const char *MissingObject = "objet du modèle introuvable";
inline constexpr const char *ComponentCycle = "composants du modèle en boucle";
inline constexpr const char *MixedUnits = "parties du modèle en unités différentes";
// The build without Assimp, minizip and expat (the Windows core) reads STL only.
inline constexpr const char *NeedsFullBuild =
    "format lu seulement par la version complète d'Ovarel : celle-ci ne lit que le STL";
// The mould box.
inline constexpr const char *FlatMaster = "modèle plat ou sans volume : rien à mouler";
inline constexpr const char *OverlappingMaster =
    "volume du modèle plus grand que sa boîte : maillage qui se recouvre";
inline constexpr const char *WallOutOfRange = "épaisseur de paroi hors limites (de 1 à 100 mm)";
inline constexpr const char *MarginOutOfRange = "marge hors limites (de 1 à 100 mm)";
inline constexpr const char *StepOutOfRange = "pas d'arrondi hors limites (de 0.1 à 100 mm)";
// Shown beside the volume of a mesh that is not closed.
inline constexpr const char *OpenMesh = "maillage ouvert : volume approximatif";
// Told by the window, which reads a model through the ovarel-volume command.
inline constexpr const char *ReaderMissing = "le programme ovarel-volume est introuvable";
inline constexpr const char *ReaderNotStarted = "le programme ovarel-volume ne peut pas être lancé";
inline constexpr const char *ReaderStopped =
    "la lecture du fichier a échoué (le lecteur de modèles s'est arrêté)";
inline constexpr const char *ReaderAnswerUnreadable = "réponse illisible du lecteur de modèles";
} // namespace meshmsg
