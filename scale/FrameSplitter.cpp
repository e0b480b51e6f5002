/*
 * Cuts incoming bytes into frames with a small state machine whose state lasts between calls: the
 * pending bytes, whether the last byte was a CR, and whether an overlong run is being dropped.
 */
#include "FrameSplitter.h"

std::vector<TFrame> TFrameSplitter::feed(std::string_view bytes)
{
    std::vector<TFrame> frames;
    for (const char c : bytes) {
        // Cleared at every byte, so only an LF directly after a CR counts as its second half.
        const AfterCR after = m_afterCR;
        m_afterCR = AfterCR::No;
        if (c == '\n' && after != AfterCR::No) {
            // The LF of a CR LF; after a dropped run there is nothing to end.
            if (after == AfterCR::Frame)
                frames.push_back({"", "\n", false, true});
        } else if (c == '\r' || c == '\n') {
            if (c == '\r')
                m_afterCR = m_dropping ? AfterCR::Dropped : AfterCR::Frame;
            if (!m_dropping)
                frames.push_back({std::move(m_pending), std::string(1, c), false, false});
            m_pending.clear();
            m_dropping = false;
        } else if (!m_dropping) {
            m_pending += c;
            if (m_pending.size() > MaxFrame) {
                // The 101st byte triggers the cut: 100 are given, and that byte is dropped with
                // the rest.
                m_pending.resize(MaxFrame);
                frames.push_back({std::move(m_pending), "", true, false});
                m_pending.clear();
                m_dropping = true;
            }
        }
    }
    return frames;
}

std::optional<TFrame> TFrameSplitter::finish()
{
    std::optional<TFrame> frame;
    if (!m_pending.empty())
        frame = TFrame{std::move(m_pending), "", true, false};
    m_pending.clear();
    m_afterCR = AfterCR::No;
    m_dropping = false;
    return frame;
}
