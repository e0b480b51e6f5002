#pragma once

// Small text steps shared by the frame parsers. Frames are ASCII; any other
// byte makes a frame unreadable where it matters.

#include <string_view>

inline std::string_view trimEnd(std::string_view text)
{
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

inline std::string_view trimStart(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    return text;
}

inline bool isPrintableAscii(std::string_view text)
{
    for (const char c : text)
        if (c < ' ' || c > '~')
            return false;
    return true;
}
