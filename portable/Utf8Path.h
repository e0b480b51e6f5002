#pragma once

// Paths as the program's text. The program holds every name as UTF-8; a path
// is made from that text and turned back into it here only. On Windows a
// narrow std::filesystem::path is in the ANSI code page, which cannot hold
// « Résine » in a Cyrillic folder: the UTF-8 forms are used there. On POSIX
// the bytes pass as they are, valid UTF-8 or not.

#include <filesystem>
#include <string>
#include <string_view>

inline std::filesystem::path pathFromUtf8(std::string_view utf8)
{
#ifdef _WIN32
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
#else
    return std::filesystem::path(std::string(utf8));
#endif
}

inline std::string utf8Of(const std::filesystem::path &path)
{
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}
