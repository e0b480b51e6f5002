#pragma once

// From the bytes a scale sends to its readings, for one protocol: the frames
// cut and put back together, each parsed, the test view kept. It never reads
// the port itself; the driver passes in each read with the time it returned.

#include "FrameSplitter.h"
#include "PlainFrames.h"
#include "ScaleProtocol.h"
#include "ScaleReading.h"
#include "TestView.h"

#include <cstddef>
#include <string_view>
#include <vector>

// Where the first bytes fall. A port opened on a scale that sends on its own
// can start in the middle of a frame, whose tail would read as another weight
// ("3.45 g" of "+   123.45 g", or "   123.45 g" without the sign of
// "-   123.45 g"): MidStream drops the first frame, whatever it reads, and
// shows it in the test view as such.
enum class TOpening
{
    AtFrameStart,
    MidStream
};

class TScaleReader
{
public:
    // `openedAt`: when the port was opened; silence is counted from there until
    // the first readable frame. `plain` is used by the plain continuous protocol
    // only; an out-of-range setting throws ScaleError.
    TScaleReader(TScaleProtocol protocol, TScaleTime openedAt, TPlainSettings plain = {},
                 TOpening opening = TOpening::AtFrameStart);

    // The readings of the frames these bytes complete, in order. A frame that
    // does not parse, or is cut off, gives none and is counted in ignoredFrames();
    // an empty line gives none and is not counted, nor does the first frame
    // that MidStream drops.
    std::vector<TScaleReading> feed(std::string_view bytes, TScaleTime now);

    // The line ended (hang-up, cable pulled, port closed): a frame left
    // unfinished is cut off and counted.
    void hangUp();

    // True once nothing readable has come for the protocol's Silence. Frames
    // that do not parse do not count: a scale at the wrong speed is as good as gone.
    bool silent(TScaleTime now) const;

    std::size_t ignoredFrames() const { return m_ignored; }
    const TTestView &testView() const { return m_view; }
    TScaleProtocol protocol() const { return m_protocol; }

private:
    std::optional<TScaleReading> parse(const TFrame &frame, TScaleTime now);
    void ignore(const TFrame &frame, const char *reason);

    TScaleProtocol m_protocol;
    TScaleTraffic m_traffic;
    TFrameSplitter m_splitter;
    TStabilityClock m_stability;
    TTestView m_view;
    TScaleTime m_lastHeard;
    std::size_t m_ignored = 0;
    bool m_dropFirst;
};
