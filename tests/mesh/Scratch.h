#pragma once

// A fresh folder for the model tests, its paths given as texts (UTF-8, as the
// program holds them).

#include "ScratchFolder.h"
#include "Utf8Path.h"

#include <string>

class Scratch : public ScratchFolder
{
public:
    Scratch() : ScratchFolder("ovarel-mesh-") {}

    std::string operator/(const std::string &name) const
    {
        return utf8Of(path() / pathFromUtf8(name));
    }

    // Writes `bytes` into the file `name` of the folder; returns its path.
    std::string write(const std::string &name, const std::string &bytes) const
    {
        const std::string file = *this / name;
        writeBytes(pathFromUtf8(file), bytes);
        return file;
    }

    static std::string read(const std::string &file) { return readBytes(pathFromUtf8(file)); }
};
