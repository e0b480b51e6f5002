#pragma once

// A fresh folder for the model tests, its paths given as texts.

#include "ScratchFolder.h"

#include <string>

class Scratch : public ScratchFolder
{
public:
    Scratch() : ScratchFolder("ovarel-mesh-") {}

    std::string operator/(const std::string &name) const { return (path() / name).string(); }

    // Writes `bytes` into the file `name` of the folder; returns its path.
    std::string write(const std::string &name, const std::string &bytes) const
    {
        const std::string file = *this / name;
        writeBytes(file, bytes);
        return file;
    }

    static std::string read(const std::string &file) { return readBytes(file); }
};
