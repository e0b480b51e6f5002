#pragma once

// A fresh folder for the catalogue tests, and records to fill its files with.

#include "Matiere.h"
#include "ScratchFolder.h"

#include <cstring>
#include <string>
#include <vector>

class TempFolder : public ScratchFolder
{
public:
    TempFolder() : ScratchFolder("ovarel-cat-") {}
};

inline std::string bytesOf(const std::vector<TMatiere> &records)
{
    return {reinterpret_cast<const char *>(records.data()), records.size() * sizeof(TMatiere)};
}

// A material whose name and fields vary with `seed`, texts set by the program.
inline TMatiere sampleMatiere(const std::string &name, int seed = 0)
{
    TMatiere m = newMatiere();
    setShortText(m.Reference, name);
    setShortText(m.Description, "Résine " + std::to_string(seed) + ".");
    setShortText(m.Applications, "Prototypes.");
    m.Couleur = 0x102030u + static_cast<std::uint32_t>(seed);
    m.Transparent = static_cast<std::uint8_t>(seed % 2);
    m.AEnHaut = static_cast<std::uint8_t>((seed / 2) % 2);
    m.PartA = static_cast<std::int8_t>(seed % 101);
    m.PartB = static_cast<std::int8_t>(100 - seed % 101);
    m.Densite = 1.0 + seed / 100.0;
    return m;
}

// Records whose every byte differs from the others', stale bytes included, as a
// file written by another program may hold.
inline std::vector<TMatiere> noisyRecords(int count)
{
    std::vector<TMatiere> records(static_cast<std::size_t>(count));
    auto *bytes = reinterpret_cast<unsigned char *>(records.data());
    for (std::size_t i = 0; i < records.size() * sizeof(TMatiere); ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + i / 784) & 0xFF);
    for (TMatiere &m : records) {
        m.Transparent = 1;
        m.AEnHaut = 0;
    }
    return records;
}
