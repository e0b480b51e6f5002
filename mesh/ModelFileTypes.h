#pragma once

// The model files the reader knows, by extension, in the order the program
// names them to the user. A 3MF file names its own unit; the others are read
// in the unit chosen for them. The reader's check of a name, and the window's
// open-file filter, drops and hints, are all made from this list.

#include <string_view>

struct ModelFileType
{
    std::string_view extension; // lower case, without the dot
    bool namesItsUnit;
};

inline constexpr ModelFileType ModelFileTypes[] = {
    {"stl", false}, {"3mf", true}, {"obj", false}, {"ply", false}};
