/*
 * Turns received bytes into text that can be read on a screen, and holds the latest received lines
 * in a deque that drops its oldest line when full.
 */
#include "TestView.h"

std::string visibleBytes(std::string_view bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(bytes.size());
    for (const char c : bytes) {
        // Where char is signed, 0xFF would be negative here, and the shift below would index Hex
        // out of its range.
        const auto b = static_cast<unsigned char>(c);
        if (b == '\r') {
            shown += "<CR>";
        } else if (b == '\n') {
            shown += "<LF>";
        } else if (b == '\t') {
            shown += "<TAB>";
        } else if (b < 0x20 || b >= 0x7f || b == '<') {
            shown += '<';
            shown += Hex[b >> 4];
            shown += Hex[b & 0xf];
            shown += '>';
        } else {
            shown += c;
        }
    }
    return shown;
}

void TTestView::add(TTestLine line)
{
    if (m_lines.size() == Capacity)
        m_lines.pop_front();
    m_lines.push_back(std::move(line));
}

void TTestView::endLast(std::string_view terminator)
{
    if (!m_lines.empty())
        m_lines.back().Received += terminator;
}
