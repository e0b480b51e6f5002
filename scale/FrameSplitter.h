#pragma once

// Cuts the bytes of a serial line into frames. A frame ends at CR LF, LF or CR;
// a frame split across reads is put back together.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TFrame
{
    std::string Text;       // the bytes before the terminator, as received
    std::string Terminator; // "\r", "\n" or "\r\n"; empty for a frame cut off
    bool CutOff = false;    // too long, or left unfinished when the line ended
    // The LF of a CR LF whose CR already ended the frame before: not a frame,
    // only the rest of the previous one's terminator.
    bool EndsPrevious = false;
};

class TFrameSplitter
{
public:
    // No scale frame comes near this; a longer run of bytes without an end is noise.
    static constexpr std::size_t MaxFrame = 100;

    // The frames that `bytes` completes, in order. A frame is given at its CR
    // at once, without waiting to see whether a LF follows. Past MaxFrame bytes
    // without an end, the first MaxFrame are given as cut off and the rest up
    // to the next end are dropped.
    std::vector<TFrame> feed(std::string_view bytes);

    // The line ended (hang-up, port closed): an unfinished frame, cut off.
    std::optional<TFrame> finish();

private:
    enum class AfterCR
    {
        No,
        Frame,  // the CR ended a frame
        Dropped // the CR ended bytes dropped after a cut-off frame
    };
    std::string m_pending;
    AfterCR m_afterCR = AfterCR::No;
    bool m_dropping = false;
};
