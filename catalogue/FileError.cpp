/*
 * Builds FileError objects from numeric codes, fixing the message at construction. fromErrno folds
 * several system numbers into one named code, whose text comes from messageOf; numbers it does not
 * list go through unnamed, which bypasses messageOf.
 */
#include "FileError.h"

#include <cerrno>

namespace {

std::string ioErrorMessage(int code)
{
    return "I/O error " + std::to_string(code);
}

std::string messageOf(int code)
{
    switch (code) {
    case FileErrorCode::NotFound:
        return "File not found";
    case FileErrorCode::InvalidName:
        return "Invalid filename";
    case FileErrorCode::TooManyOpenFiles:
        return "Too many open files";
    case FileErrorCode::AccessDenied:
        return "File access denied";
    case FileErrorCode::ReadBeyondEnd:
        return "Read beyond end of file";
    case FileErrorCode::DiskFull:
        return "Disk full";
    // IsAFolder and LockTimeout land here too, reading "I/O error 21" and "I/O error 32".
    default:
        return ioErrorMessage(code);
    }
}

} // namespace

FileError::FileError(int code) : CatalogueError(messageOf(code)), m_code(code)
{
}

FileError FileError::fromErrno(int error)
{
    switch (error) {
    case ENOENT:
        return FileError(FileErrorCode::NotFound);
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return FileError(FileErrorCode::InvalidName);
    case EMFILE:
    case ENFILE:
        return FileError(FileErrorCode::TooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EROFS:
        return FileError(FileErrorCode::AccessDenied);
    case EISDIR:
        return FileError(FileErrorCode::IsAFolder);
    case ENOSPC:
#ifdef EDQUOT
    // A used-up quota counts as a full disk; the guard is needed because not every platform
    // defines EDQUOT.
    case EDQUOT:
#endif
        return FileError(FileErrorCode::DiskFull);
    default:
        // The system's number as it is, even where it equals a named code (EIO is 5).
        return unnamed(error);
    }
}

FileError FileError::unnamed(int systemCode)
{
    // Passing the message skips messageOf: unnamed(5) reads "I/O error 5", while FileError(5)
    // reads "File access denied".
    return FileError(systemCode, ioErrorMessage(systemCode));
}
