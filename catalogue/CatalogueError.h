#pragma once

// The one base type of every error the catalogue raises: its message is the
// text the user sees, as it stands. A refused operation of the table (no
// current material, a full table) is a CatalogueError itself; a file that
// cannot be read or written is a FileError, and a save that would overwrite
// another program's save a CatalogueChanged, both derived from it.

#include <stdexcept>

class CatalogueError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
