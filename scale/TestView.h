#pragma once

// The test view of the scale settings: the last lines exactly as received, and
// the reading of each, or why there is none.

#include "ScaleReading.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

struct TTestLine
{
    std::string Received; // the bytes as received, terminator included
    std::optional<TScaleReading> Reading;
    std::string Reason; // why there is no reading (French); empty when there is one
};

// The bytes with the invisible ones named: CR, LF and TAB as <CR>, <LF> and
// <TAB>, any other byte below 0x20 or from 0x7F on as two hex digits (<00>,
// <1B>, <FF>), and "<" itself as <3C>, so that every "<" shown opens a name.
// Other printable characters, spaces included, are shown as they are.
std::string visibleBytes(std::string_view bytes);

class TTestView
{
public:
    static constexpr std::size_t Capacity = 20;

    void add(TTestLine line);
    // The LF of a CR LF that arrived after its frame was given: it joins the last line.
    void endLast(std::string_view terminator);
    // Oldest first.
    const std::deque<TTestLine> &lines() const { return m_lines; }

private:
    std::deque<TTestLine> m_lines;
};
